// Whole battles run headless: a one-round versus match won by standing A presses
// with a known damage sequence and outcome, deterministic by its seed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/RoundJudge.h"
#include "scenes/SceneManager.h"
#include "support/battle_harness.h"

namespace {

using testsupport::BattleHarness;
using testsupport::BattleHarnessPlan;

BattleHarnessPlan KnownOutcomePlan(int seed) {
  BattleHarnessPlan plan;
  plan.mode = GameMode::VsPlayer;
  plan.seed = seed;
  plan.damageLevel = 2;
  plan.winCountVS = 1;
  plan.inputs = testsupport::PressEvery(0, 0, 40, 0, 4000);
  return plan;
}

// The field `key=` of a trace line, up to the next blank.
std::string Field(const std::string& line, const std::string& key) {
  size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return {};
  at += key.size() + 2;
  return line.substr(at, line.find(' ', at) - at);
}

// Side 1's life as the trace shows it, frame by frame.
std::vector<int> LifeOfSide1(const std::vector<std::string>& trace) {
  std::vector<int> life;
  for (const std::string& line : trace) {
    std::string f = Field(line, "f1");
    if (f.empty()) continue;
    std::stringstream in(f);
    std::string part;
    std::vector<std::string> parts;
    while (std::getline(in, part, ',')) parts.push_back(part);
    if (parts.size() >= 4) life.push_back(std::stoi(parts[3]));
  }
  return life;
}

struct Outcome {
  std::vector<std::string> trace;
  std::vector<int> damage;  // each drop of side 1's life
  int winner, finishKind, mark, endReason, nextScene;
};

Outcome RunBattle(int seed) {
  BattleHarness h(KnownOutcomePlan(seed));
  EXPECT_TRUE(h.loaded());
  Outcome o{};
  // Capture what the judge leaves before the release clears the fighters.
  while (h.nextScene() == 0 && h.frame() < 3000) h.Step();
  o.winner = Winner;
  o.finishKind = PlayerSlots[1].object.finishKind;
  o.mark = WinMarks[0][0];
  o.endReason = EndReason;
  o.nextScene = h.nextScene();
  h.RunUntilLeft(10);
  o.trace = h.trace();
  std::vector<int> life = LifeOfSide1(o.trace);
  for (size_t i = 1; i < life.size(); ++i)
    if (life[i] < life[i - 1]) o.damage.push_back(life[i - 1] - life[i]);
  return o;
}

TEST(BattleOutcome, StandingAPressesKnockOutOnTheTwelfthHit) {
  Outcome o = RunBattle(1);
  ASSERT_EQ(o.damage.size(), 12u);
  // 1000 a hit while side 1 has three quarters of its life or more, then 31/32,
  // 30/32 and 29/32 of it as its life falls below each quarter.
  const std::vector<int> first11 = {1000, 1000, 1000, 968, 968, 968, 937, 937, 937, 906, 906};
  EXPECT_EQ(std::vector<int>(o.damage.begin(), o.damage.begin() + 11), first11);
  int lifeBefore12th = kLifeMax;
  for (int i = 0; i < 11; ++i) lifeBefore12th -= o.damage[i];
  EXPECT_EQ(lifeBefore12th, 873);
  EXPECT_EQ(o.winner, 0);
  EXPECT_EQ(o.finishKind, 3);
  EXPECT_EQ(o.mark, 0);  // won pending (100); the win-mark particle has shown it since
  EXPECT_EQ(o.endReason, 1);
  EXPECT_EQ(o.nextScene, static_cast<int>(SceneId::WinResult));
}

TEST(BattleOutcome, TheSeedDecidesTheTraceNotTheOutcome) {
  Outcome a = RunBattle(1), b = RunBattle(1), c = RunBattle(2);
  EXPECT_EQ(a.trace, b.trace);
  EXPECT_NE(a.trace, c.trace);
  EXPECT_EQ(a.damage, c.damage);
  EXPECT_EQ(a.winner, c.winner);
  EXPECT_EQ(a.endReason, c.endReason);
  EXPECT_EQ(a.nextScene, c.nextScene);
}

}  // namespace
