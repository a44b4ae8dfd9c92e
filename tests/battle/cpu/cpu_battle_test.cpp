// The computer player inside whole battles: the battle scene's control pass runs
// its step, so a fighter of the computer presses what its pattern file gives and
// the ordinary move machinery turns the presses into attacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "support/battle_harness.h"

namespace {

using testsupport::BattleHarness;
using testsupport::BattleHarnessPlan;
using testsupport::CpfFilePlan;
using testsupport::CpfPatternPlan;
using testsupport::CpfStepPlan;

// Pattern 1: press A for two frames, then the pattern ends; chosen whenever free.
CpfFilePlan PressA() {
  CpfStepPlan a;
  a.action = 7;
  a.duration = 2;
  a.flags = 1;
  CpfPatternPlan p;
  p.index = 1;
  p.steps = {a};
  p.chance = 100;
  p.weight = 10;
  CpfFilePlan plan;
  plan.patterns = {p};
  return plan;
}

// The "fS=" field of a trace line: pattern/frame,x,y,life,...
std::vector<int> Fighter(const std::string& line, int slot) {
  std::vector<int> values;
  const std::string key = " f" + std::to_string(slot) + "=";
  size_t at = line.find(key);
  if (at == std::string::npos) return values;
  at += key.size();
  const size_t end = line.find(' ', at);
  std::string field = line.substr(at, end - at);
  for (char& c : field)
    if (c == '/') c = ',';
  size_t from = 0;
  while (from <= field.size()) {
    size_t comma = field.find(',', from);
    if (comma == std::string::npos) comma = field.size();
    values.push_back(std::stoi(field.substr(from, comma - from)));
    from = comma + 1;
  }
  return values;
}

TEST(CpuInBattle, TheComputerSidePressesItsPatternAndHitsAnIdlePlayer) {
  struct Case {
    const char* name;
    bool withFile;
    bool attacks;
  } cases[] = {
      {"pattern file pressing A", true, true},
      {"no pattern file: guards only", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleHarnessPlan plan;
    plan.mode = GameMode::VsCpu;
    plan.controllers[1] = 1;
    plan.winCount = 1;
    plan.damageLevel = 4;
    if (c.withFile) plan.fighters[1].cpu = PressA();
    BattleHarness h(plan);
    ASSERT_TRUE(h.loaded());
    for (int i = 0; i < 1500 && h.nextScene() == 0; ++i) h.Step();
    int strikes = 0, firstLife = -1, lastLife = -1;
    for (const std::string& line : h.trace()) {
      const std::vector<int> cpu = Fighter(line, 1), human = Fighter(line, 0);
      if (cpu.size() < 5 || human.size() < 5) continue;
      if (cpu[0] == 1 && cpu[1] == 0) ++strikes;
      if (firstLife < 0) firstLife = human[4];
      lastLife = human[4];
    }
    if (c.attacks) {
      EXPECT_GT(strikes, 0);
      EXPECT_LT(lastLife, firstLife);
    } else {
      EXPECT_EQ(strikes, 0);
      EXPECT_EQ(lastLife, firstLife);
    }
  }
}

}  // namespace
