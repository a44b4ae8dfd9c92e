// Arcade games of the game program on the sample data set, headless on the fixed
// clock: a coin, START and a character at the title, then the first story battle
// opening with its talk; a game lost by an idle player, its continue count-down,
// the ranking and the booked game; a lost run continued once whose initials enter
// the ranking; a challenger joining during the arcade battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "arcade/BackupRecord.h"
#include "arcade/Bookkeeping.h"
#include "formats/backup_writer.h"
#include "formats/battle_tables_writer.h"
#include "formats/story_script_writer.h"
#include "support/game_run.h"
#include "support/golden.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::TempDir;

// A coin skips the logos, START on the title starts an arcade game; three presses
// confirm the first character, its style and its colour.
constexpr int kCharacterConfirm = 900;
constexpr int kLastConfirm = 940;

std::string SelectScript() {
  std::string s = "680 P1_COIN\n720 P1_START\n";
  for (int f : {kCharacterConfirm, 920, kLastConfirm}) s += std::to_string(f) + " P1_B1\n";
  return s;
}

// The first character's story: one table whose first battle opens with talk 0.
std::string StoryTable() {
  testsupport::StoryBattleFilePlan file;
  testsupport::StoryBattleTablePlan table;
  testsupport::StoryBattleRowPlan first;
  first.opponent = 1;
  first.stage = 1;
  first.flags = 1 | 4;  // on the route map, on to it after a win
  first.talkScript = 0;
  testsupport::StoryBattleRowPlan last = first;
  last.opponent = 2;
  last.flags = 1 | 16;  // the ending after a win
  last.talkScript = -1;
  table.rows = {first, last};
  file.tables = {table};
  return testsupport::WriteStoryBattleTableText(file);
}

std::string Talk() {
  testsupport::StoryScriptBuilder b;
  b.Command("FC", "0 1 0");
  b.Command("FC", "1 2 0");
  b.Message("MD", "1 0", {"あいう"});
  b.Command("KW");
  b.Message("MD", "0 0", {"えお"});
  b.Command("KW");
  b.Command("ED");
  return b.Text();
}

// Offset of the first trace line starting with `prefix` at or after `from`; npos
// when there is none.
size_t TraceAt(const std::string& trace, const std::string& prefix, size_t from = 0) {
  for (size_t at = from; at < trace.size();) {
    if (trace.compare(at, prefix.size(), prefix) == 0) return at;
    const size_t next = trace.find('\n', at);
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return std::string::npos;
}

TEST(SampleArcadeRun, TheFirstStoryBattleOpensWithItsTalkAndButtonsPageThroughIt) {
  TempDir dir;
  GameRunPlan plan;
  plan.endAfterFrames = 3000;
  plan.removeFiles = {"story/battle/Brakka_start.txt"};
  plan.files = {{"story/battle/Brakka_table.txt", StoryTable()}, {"story/battle/Brakka01.txt", Talk()}};
  std::string script = SelectScript();
  for (int f = kLastConfirm + 40; f < plan.endAfterFrames; f += 30) script += std::to_string(f) + " P1_B1\n";
  plan.inputScript = script;
  GameRun r = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(r.ok()) << r.run.output;
  const size_t load = TraceAt(r.trace, "story-load 1 ");
  ASSERT_NE(load, std::string::npos) << r.trace.substr(0, 6000);
  EXPECT_NE(r.trace.find("Brakka01.txt", load), std::string::npos);
  const size_t result = TraceAt(r.trace, "story-result ", load);
  ASSERT_NE(result, std::string::npos) << r.trace.substr(load, 4000);
  EXPECT_EQ(r.trace.compare(result, 17, "story-result 255\n"), 0) << r.trace.substr(result, 40);
  EXPECT_NE(TraceAt(r.trace, "round-call", result), std::string::npos) << r.trace.substr(result, 4000);
}

}  // namespace

namespace {

constexpr int kBattle = 1, kTitle = 2, kBoot = 3, kWinResult = 5, kVsLoading = 8, kNextStage = 10, kRanking = 11, kCharaSelect = 20;
constexpr int kWinContinueOffer = 11;  // the win scene's continue sub-state

// The board of a short game: the operator's settings for one round to win, the
// highest damage and computer difficulty and the fastest round clock in both copies
// of the EEPROM record of a board that has booted once, and that board's SRAM;
// with `lowRanking` the stored ranking's rows score -1 to -10 with the initials
// "NOA" to "NOJ", so any finished run places first.
struct Board {
  std::string eeprom, sram;
};

constexpr size_t RankingRowAt(size_t copy, int row) {
  return copy + sizeof(BackupRecordHeader) + offsetof(Bookkeeping, ranking) + offsetof(RankingTable, rows) +
         sizeof(RankingEntry) * static_cast<size_t>(row);
}

std::string LowRowInitials(int row) { return std::string("NO") + static_cast<char>('A' + row); }

Board ShortGameBoard(const TempDir& dir, bool lowRanking) {
  GameRunPlan boot;
  boot.endAfterFrames = 10;
  const GameRun first = testsupport::RunGame(dir, boot);
  if (!first.ok()) return {};
  int32_t values[15];
  std::copy(testsupport::kDefaultSettingsValues, testsupport::kDefaultSettingsValues + 15, values);
  values[1] = 4;  // Difficulty
  values[2] = 1;  // WinCount
  values[4] = 4;  // TimeSpeed
  values[5] = 4;  // DamageLevel
  const std::vector<uint8_t> settings = testsupport::SettingsCopy(values);
  std::vector<uint8_t> e = testsupport::ReadStore(first.file("board/eeprom.bin"), testsupport::kEepromSize, 0xFF);
  for (size_t at : {size_t{0x1000}, size_t{0x10C0}}) std::copy(settings.begin(), settings.end(), e.begin() + at);
  std::vector<uint8_t> sram = testsupport::ReadStore(first.file("board/sram.bin"), testsupport::kSramSize, 0);
  if (lowRanking) {
    for (size_t at : testsupport::kBookkeepingCopyAt) {
      std::vector<uint8_t> copy(sram.begin() + static_cast<long>(at),
                                sram.begin() + static_cast<long>(at + testsupport::kBookkeepingCopySize));
      if (testsupport::Get32(copy, 4) != testsupport::kGameTag) return {};
      for (int row = 0; row < kRankingRows; ++row) {
        testsupport::RankingRowPlan plan;
        plan.score = -1 - row;
        plan.initials = LowRowInitials(row);
        plan.character = row;
        testsupport::PutRankingRow(&copy, RankingRowAt(0, row), plan);
      }
      testsupport::SealCopy(&copy, true, testsupport::kGameTag);
      std::copy(copy.begin(), copy.end(), sram.begin() + static_cast<long>(at));
    }
  }
  return {std::string(e.begin(), e.end()), std::string(sram.begin(), sram.end())};
}

// The stored bookkeeping's first copy after a run.
std::vector<uint8_t> StoredSram(const GameRun& r) {
  return testsupport::ReadStore(r.file("board/sram.bin"), testsupport::kSramSize, 0);
}

uint32_t StoredGameCount(const GameRun& r) {
  return testsupport::Get32(StoredSram(r), kBookkeepingAddress + sizeof(BackupRecordHeader) +
                                               offsetof(Bookkeeping, GAME_COUNT));
}

// The scene numbers from the first battle on, each entry once.
std::vector<int> ScenesFromBattle(const GameRun& r) {
  std::vector<int> ids = r.sceneIds();
  const auto battle = std::find(ids.begin(), ids.end(), kBattle);
  return std::vector<int>(battle, ids.end());
}

// The frame a scene log entry of `scene` begins after frame `after`; -1 when none.
int SceneFrame(const GameRun& r, int scene, int after = -1) {
  for (const testsupport::SceneEntry& e : r.scenes())
    if (e.scene == scene && e.frame > after) return e.frame;
  return -1;
}

GameRunPlan LostRunPlan(const Board& board, const std::string& tail, int frames) {
  GameRunPlan plan;
  plan.endAfterFrames = frames;
  plan.removeFiles = {"story/battle/Brakka_start.txt"};
  plan.files = {{"board/eeprom.bin", board.eeprom}, {"board/sram.bin", board.sram}};
  std::string script = SelectScript();
  for (int f = kLastConfirm + 40; f < 1300; f += 30) script += std::to_string(f) + " P1_B1\n";
  plan.inputScript = script + tail;
  plan.timeoutSeconds = 900;
  return plan;
}

TEST(SampleArcadeRun, AnIdlePlayerLosesSitsOutTheContinueAndTheRankingFollows) {
  TempDir bootDir, dir;
  const Board board = ShortGameBoard(bootDir, false);
  ASSERT_FALSE(board.eeprom.empty());
  GameRun r = testsupport::RunGame(dir, LostRunPlan(board, "", 4700));
  ASSERT_TRUE(r.ok()) << r.run.output;
  // The battle, the win scene with its continue offer counted down to its end, the
  // ranking (a score of 0 does not place: no name entry), then the boot sequence.
  std::vector<int> scenes = ScenesFromBattle(r);
  scenes.resize(std::min<size_t>(scenes.size(), 4));
  EXPECT_EQ(scenes, (std::vector<int>{kBattle, kWinResult, kRanking, kBoot})) << r.trace.substr(0, 4000);
  EXPECT_NE(r.trace.find("win-state " + std::to_string(kWinContinueOffer) + "\n"), std::string::npos) << "no continue offer";
  EXPECT_TRUE(r.traceLines("name-entry-start").empty());
  EXPECT_EQ(r.traceLines("ranking-result"), (std::vector<std::string>{"ranking-result 1"}));
  EXPECT_EQ(StoredGameCount(r), 1u);
}


// A second player's coin and START during player 1's arcade battle: the challenger
// screen ends the battle, both players pick at character select, and the versus
// battle is loaded and called.
TEST(SampleArcadeRun, AChallengerJoinsDuringTheArcadeBattle) {
  TempDir bootDir, dir;
  const Board board = ShortGameBoard(bootDir, false);
  ASSERT_FALSE(board.eeprom.empty());
  std::string tail = "1400 P2_COIN\n1420 P2_START\n";
  for (int f = 1500; f < 2200; f += 20) tail += std::to_string(f) + " P2_B1\n" + std::to_string(f + 10) + " P1_B1\n";
  GameRun r = testsupport::RunGame(dir, LostRunPlan(board, tail, 2300));
  ASSERT_TRUE(r.ok()) << r.run.output;
  std::vector<int> scenes = ScenesFromBattle(r);
  EXPECT_EQ(scenes, (std::vector<int>{kBattle, kCharaSelect, kVsLoading, kBattle})) << r.trace.substr(0, 3000);
  const int versus = SceneFrame(r, kBattle, SceneFrame(r, kCharaSelect, SceneFrame(r, kBattle)));
  ASSERT_GT(versus, 0);
  // Player 1's battle was left for the pick; the versus battle is called.
  EXPECT_EQ(r.traceLines("release-battle").size(), 1u);
  std::vector<std::string> calls = r.traceLines("fight-call");
  ASSERT_EQ(calls.size(), 2u) << r.trace.substr(r.trace.find("release-battle"), 2000);
  EXPECT_GT(std::stoi(calls[1].substr(11)), versus);
}

// A coin during the first battle, then START now and then from the continue offer
// on (about frame 3000) until the continue is taken; character select follows, where
// START does nothing, and button A picks, skips the VS screen and reaches the second
// battle (START and A come before its fight starts).
constexpr int kCoin = 2700, kStartsFrom = 3000, kStartsTo = 3400, kPicksFrom = 3200, kPicksTo = 3560;
// The name entry starts during the second game over; its sixty seconds leave room.
constexpr int kInitials = 7000;
constexpr int kRankingShot = 7384;  // the ranking scene's entry frame + 180

// A lost run on a board whose stored ranking any run beats: continued once with a
// coin and START, lost again, the count-down runs out, player 1 enters "ABC" on the
// name-entry line, and the ranking follows with the run on top.
TEST(SampleArcadeRun, ALostRunContinuesLosesAgainAndEntersItsInitials) {
  TempDir bootDir, dir;
  const Board board = ShortGameBoard(bootDir, true);
  ASSERT_FALSE(board.eeprom.empty());
  std::string tail = std::to_string(kCoin) + " P1_COIN\n";
  for (int f = kStartsFrom; f < kStartsTo; f += 20) tail += std::to_string(f) + " P1_START\n";
  for (int f = kPicksFrom; f < kPicksTo; f += 30) tail += std::to_string(f) + " P1_B1\n";
  // "A" is under the cursor: A keeps it, right makes "B", A keeps it, right "C", A.
  tail += std::to_string(kInitials) + " P1_B1\n" + std::to_string(kInitials + 20) + " P1_RIGHT\n" +
          std::to_string(kInitials + 40) + " P1_B1\n" + std::to_string(kInitials + 60) + " P1_RIGHT\n" +
          std::to_string(kInitials + 80) + " P1_B1\n";
  GameRunPlan plan = LostRunPlan(board, tail, 8000);
  plan.captureFrames = std::to_string(kRankingShot) + "," + std::to_string(kRankingShot + 120);
  GameRun r = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(r.ok()) << r.run.output;
  std::vector<int> scenes = ScenesFromBattle(r);
  scenes.resize(std::min<size_t>(scenes.size(), 8));
  EXPECT_EQ(scenes, (std::vector<int>{kBattle, kWinResult, kCharaSelect, kNextStage, kVsLoading, kBattle, kWinResult,
                                      kRanking}));
  EXPECT_EQ(r.traceLines("name-entry-start"), (std::vector<std::string>{"name-entry-start 0 1"}));
  EXPECT_EQ(r.traceLines("name-entry-commit"), (std::vector<std::string>{"name-entry-commit ABC 1"}));
  EXPECT_EQ(r.traceLines("ranking-result"), (std::vector<std::string>{"ranking-result 1"}));
  // The run on top with its score (battle score x 100 plus continues; the player
  // hardly attacks), the stored rows one place down, the last one gone.
  const std::vector<uint8_t> sram = StoredSram(r);
  const size_t copy = testsupport::kBookkeepingCopyAt[0];
  const std::vector<std::string> battle = r.traceLines("battle frame=");
  ASSERT_FALSE(battle.empty());
  const std::string& last = battle.back();
  const size_t scores = last.find(" scores=");
  ASSERT_NE(scores, std::string::npos) << last;
  const int64_t battleScore = std::stoll(last.substr(scores + 8));
  EXPECT_EQ(testsupport::Get64(sram, RankingRowAt(copy, 0)), battleScore * 100 + 1) << last;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram.data() + RankingRowAt(copy, 0) + 8)), "ABC");
  for (int row = 1; row < kRankingRows; ++row) {
    EXPECT_EQ(testsupport::Get64(sram, RankingRowAt(copy, row)), -row) << row;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram.data() + RankingRowAt(copy, row) + 8)),
              LowRowInitials(row - 1))
        << row;
  }

  // Three seconds into the ranking screen the rows have arrived and the first place
  // begins to fade in; at five it stands with its portrait.
  ASSERT_EQ(SceneFrame(r, kRanking) + 180, kRankingShot) << "the run has changed: move the captures";
  for (const auto& [frame, golden] : {std::pair{kRankingShot, "sample_ranking_3s.png"},
                                      std::pair{kRankingShot + 120, "sample_ranking_5s.png"}}) {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    ASSERT_TRUE(r.capture(frame, &w, &h, &argb)) << frame;
    testsupport::MatchGolden(golden, w, h, argb);
  }
}

}  // namespace
