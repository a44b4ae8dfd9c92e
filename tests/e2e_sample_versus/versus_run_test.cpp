// The game program on the sample data set, headless on the fixed clock, with the
// operator's settings for one-match versus (one round, damage 4): a coin and START
// for each player, both confirm a character, a style and a colour, the versus screen
// leads into the battle and its calls come in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/backup_writer.h"
#include "support/game_run.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::TempDir;

constexpr int kBoot = 3, kTitle = 2, kCharaSelect = 20, kVsLoading = 8, kBattle = 1;

// The EEPROM of a first short run, with the settings record put into both copies.
std::string Eeprom() {
  TempDir first;
  GameRunPlan plan;
  plan.endAfterFrames = 10;
  GameRun r = testsupport::RunGame(first, plan);
  EXPECT_TRUE(r.ok()) << r.run.output;
  std::vector<uint8_t> e = testsupport::ReadStore(r.file("board/eeprom.bin"), testsupport::kEepromSize, 0xFF);
  int32_t values[15];
  std::copy(testsupport::kDefaultSettingsValues, testsupport::kDefaultSettingsValues + 15, values);
  values[3] = 1;  // WinCountVS
  values[5] = 4;  // DamageLevel
  values[8] = 1;  // VsModeType: one match
  std::vector<uint8_t> copy = testsupport::SettingsCopy(values);
  for (size_t at : {0x1000u, 0x10C0u}) std::copy(copy.begin(), copy.end(), e.begin() + at);
  return std::string(e.begin(), e.end());
}

// Coins and STARTs, both sides confirm character, style and colour; at `attackFrom`
// player 1 walks in, then presses A every 40 frames.
std::string Script(int attackFrom, int attackTo) {
  std::string s = "680 P1_COIN\n690 P2_COIN\n720 P1_START\n730 P2_START\n";
  for (int f : {900, 920, 940}) s += std::to_string(f) + " P1_B1\n" + std::to_string(f + 5) + " P2_B1\n";
  s += std::to_string(attackFrom) + " P1_RIGHT 150\n";
  for (int f = attackFrom + 150; f < attackTo; f += 40) s += std::to_string(f) + " P1_B1\n";
  return s;
}

GameRunPlan VersusPlan(int frames, const std::string& script) {
  GameRunPlan plan;
  plan.endAfterFrames = frames;
  plan.files = {{"board/eeprom.bin", Eeprom()}};
  plan.inputScript = script;
  return plan;
}

// Index of the first trace line starting with `word` at or after `from`; npos if none.
size_t Find(const std::vector<std::string>& lines, const std::string& word, size_t from) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind(word + " ", 0) == 0) return i;
  return std::string::npos;
}

TEST(SampleRunVersus, BothPickAndTheBattleCallsComeInOrder) {
  TempDir dir;
  GameRun r = testsupport::RunGame(dir, VersusPlan(1900, Script(1345, 1900)));
  ASSERT_TRUE(r.ok()) << r.run.output;
  EXPECT_EQ(r.sceneIds(), (std::vector<int>{kBoot, kTitle, kCharaSelect, kVsLoading, kBattle})) << r.trace.substr(0, 3000);
  std::vector<std::string> lines = r.traceLines("");  // every line
  size_t at = 0;
  for (const char* word : {"round-call", "fight-call", "fight-release"}) {
    at = Find(lines, word, at);
    ASSERT_NE(at, std::string::npos) << word << " missing or out of order";
  }
  // The first round is called.
  const std::string call = r.traceLines("round-call").front();
  EXPECT_EQ(call.substr(call.rfind(' ')), " 1") << call;
}

}  // namespace
