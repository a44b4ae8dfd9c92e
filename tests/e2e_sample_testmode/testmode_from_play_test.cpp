// The operator's test mode reached from play on the sample data set, as a cabinet
// goes through it: TEST pressed on the title ends the game with the hand-over to the
// test mode; the test mode (the same program with /T on the same board) visits every
// page, sets VS MODE TYPE to one match and ends; the next game of two players goes
// from character select straight to the versus loading instead of the arcade story.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "arcade/BackupRecord.h"
#include "arcade/GameSettings.h"
#include "formats/backup_writer.h"
#include "formats/file_io.h"
#include "support/game_run.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::TempDir;

constexpr int kTitle = 2, kCharaSelect = 20, kVsLoading = 8, kStory = 9, kNextStage = 10;

// The board's memories of a run, to carry into the next run on the same board.
std::vector<std::pair<std::string, std::string>> BoardFiles(const GameRun& r) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* name : {"board/eeprom.bin", "board/sram.bin"})
    files.emplace_back(name, testsupport::ReadFile(r.file(name)));
  return files;
}

// An input script from (frame, input) steps; switches are held 2 frames.
std::string Script(const std::vector<std::pair<int, std::string>>& steps) {
  std::string s;
  for (const auto& [frame, input] : steps) {
    const bool push = input.find("TEST") != std::string::npos || input.find("SERVICE") == 0;
    s += std::to_string(frame) + " " + input + (push ? " 2" : "") + "\n";
  }
  return s;
}

// The main page opens on EXIT. Every page in turn: BOOKKEEPING 1/2 and 2/2,
// INPUT TEST (SERVICE and TEST together leave it), GAME ASSIGNMENTS with a visit of
// DEFAULT SETTING left by NO and VS MODE TYPE stepped to 1 MATCH, BACKUP DATA CLEAR
// left by NO, then EXIT.
std::string TestModeScript(int* lastFrame) {
  std::vector<std::pair<int, std::string>> steps;
  int f = 10;
  auto at = [&](const std::string& input, int gap = 12) {
    steps.emplace_back(f, input);
    f += gap;
  };
  at("SERVICE");  // BOOKKEEPING
  at("TEST");     // 1/2
  at("TEST");     // 2/2
  at("TEST");     // back on the main page
  at("SERVICE");  // INPUT TEST
  at("TEST");
  at("P1_B1", 20);
  at("SERVICE+TEST", 20);
  at("SERVICE");  // GAME ASSIGNMENTS, opening on its EXIT
  at("TEST");
  at("P1_UP");    // DEFAULT SETTING
  at("TEST");     // its page, on NO
  at("TEST");     // NO: back, nothing cleared
  for (int i = 0; i < 3; ++i) at("P1_UP");  // CHARACTER DATA TYPE, ADVERTISE SOUND, VS MODE TYPE
  at("TEST");     // NORMAL -> 1 MATCH(EVENT MODE)
  for (int i = 0; i < 4; ++i) at("P1_DOWN");  // on to EXIT
  at("TEST", 20);  // written as the page is left
  at("SERVICE");  // BACKUP DATA CLEAR
  at("TEST");
  at("TEST");     // NO
  at("SERVICE");  // EXIT
  at("TEST");
  *lastFrame = f;
  return Script(steps);
}

int32_t StoredVsModeType(const std::vector<uint8_t>& eeprom, size_t copyAt) {
  return static_cast<int32_t>(
      testsupport::Get32(eeprom, copyAt + sizeof(BackupRecordHeader) + offsetof(GameSettings, VsModeType)));
}

TEST(SampleTestModeRun, TestFromPlayEveryPageASettingChangedAndSeenInTheNextGame) {
  // Play: a coin skips the logos to the title, where TEST ends the game for the
  // test mode.
  TempDir playDir;
  GameRunPlan play;
  play.endAfterFrames = 900;
  play.inputScript = Script({{680, "P1_COIN"}, {760, "TEST"}});
  const GameRun game = testsupport::RunGame(playDir, play);
  ASSERT_TRUE(game.ok()) << game.run.output;
  ASSERT_FALSE(game.scenes().empty());
  EXPECT_EQ(game.scenes().back().scene, kTitle) << game.trace.substr(0, 2000);
  EXPECT_LT(game.scenes().back().frame, 760);
  EXPECT_EQ(testsupport::ReadFile(game.file("board/master.log")), "next-process 3\n\n");
  const std::vector<uint8_t> before =
      testsupport::ReadStore(game.file("board/eeprom.bin"), testsupport::kEepromSize, 0xFF);
  ASSERT_EQ(StoredVsModeType(before, 0x1000), 0);

  // The test mode on that board.
  TempDir testDir;
  GameRunPlan test;
  int last = 0;
  test.inputScript = TestModeScript(&last);
  test.endAfterFrames = last + 120;  // ended by EXIT long before
  test.args = {"/T"};
  test.files = BoardFiles(game);
  const GameRun menu = testsupport::RunGame(testDir, test);
  ASSERT_TRUE(menu.ok()) << menu.run.output;
  EXPECT_EQ(testsupport::ReadFile(menu.file("board/master.log")), "next-process 3\n\n")
      << "the test mode did not end by its EXIT";
  std::set<std::string> entered, left;
  for (const std::string& line : menu.traceLines("testmenu enter ")) entered.insert(line.substr(15));
  for (const std::string& line : menu.traceLines("testmenu leave ")) left.insert(line.substr(15));
  for (const char* page : {"BOOKKEEPING 1/2", "BOOKKEEPING 2/2", "INPUT TEST", "GAME ASSIGNMENTS", "DEFAULT SETTING",
                           "BACKUP DATA CLEAR"}) {
    bool in = false, out = false;
    for (const std::string& e : entered) in = in || e.find(page) == 0;
    for (const std::string& l : left) out = out || l.find(page) == 0;
    EXPECT_TRUE(in && out) << page << " not visited:\n" << menu.trace;
  }
  const std::vector<uint8_t> after =
      testsupport::ReadStore(menu.file("board/eeprom.bin"), testsupport::kEepromSize, 0xFF);
  for (size_t copy : {size_t{0x1000}, size_t{0x10C0}}) EXPECT_EQ(StoredVsModeType(after, copy), 1) << copy;
  // DEFAULT SETTING and BACKUP DATA CLEAR were left by NO: the other settings stay.
  const size_t body = 0x1000 + sizeof(BackupRecordHeader);
  for (size_t at = body; at < body + sizeof(GameSettings); at += 4) {
    if (at == body + offsetof(GameSettings, VsModeType)) continue;
    EXPECT_EQ(testsupport::Get32(after, at), testsupport::Get32(before, at)) << at - body;
  }

  // The next game: two players pay and start; with one-match versus both pick and
  // the versus match loads at once, no arcade story or route map between.
  TempDir nextDir;
  GameRunPlan next;
  next.endAfterFrames = 1000;
  next.files = BoardFiles(menu);
  std::vector<std::pair<int, std::string>> steps = {
      {680, "P1_COIN"}, {690, "P2_COIN"}, {720, "P1_START"}, {730, "P2_START"}};
  for (int f : {900, 920, 940}) {
    steps.emplace_back(f, "P1_B1");
    steps.emplace_back(f + 5, "P2_B1");
  }
  next.inputScript = Script(steps);
  const GameRun versus = testsupport::RunGame(nextDir, next);
  ASSERT_TRUE(versus.ok()) << versus.run.output;
  const std::vector<int> ids = versus.sceneIds();
  const auto select = std::find(ids.begin(), ids.end(), kCharaSelect);
  ASSERT_NE(select, ids.end()) << versus.trace.substr(0, 3000);
  ASSERT_NE(select + 1, ids.end()) << "character select never ended";
  EXPECT_EQ(select[1], kVsLoading) << versus.trace.substr(0, 3000);
  EXPECT_EQ(std::find(ids.begin(), ids.end(), kStory), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), kNextStage), ids.end());
}

}  // namespace
