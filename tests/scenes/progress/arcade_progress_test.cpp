// The sides' arcade progress: the reset, the cleared table, the finished run, the Ex
// choice, the story-text paths and the opening and ending starts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Dxtools/AppUtil.h"
#include "app/PlayerInput.h"
#include "battle/CharaList.h"
#include "battle/GameMode.h"
#include "formats/battle_tables_writer.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/StoryPlayer.h"
#include "support/test_env.h"
#include "support/test_fighter.h"

namespace {

// Every field set to a non-zero mark.
void Scribble(ArcadeProgress* p) {
  // A 32-bit field becomes 0x5A5A5A5A, which is neither 0 nor -1, so a field that the reset skips
  // cannot pass for a cleared one.
  std::memset(p, 0x5A, sizeof *p);
}

TEST(ArcadeProgressRecord, ResetClearsTheRunAndKeepsTheTable) {
  ArcadeProgress p;
  Scribble(&p);
  ArcadeProgress before = p;
  ResetArcadeProgress(&p);
  const struct {
    const char* field;
    int32_t value;
  } fields[] = {
      {"stageIndex", p.stageIndex},         {"battleCount", p.battleCount},
      {"exVariant", p.exVariant},           {"challengerShown", p.challengerShown},
      {"specialFinishTotal", p.specialFinishTotal}, {"spare", p.spare},
      {"judgeWins", p.judgeWins},           {"judgeOthers", p.judgeOthers},
      {"battleTime", p.battleTime},         {"winStreak", p.winStreak},
      {"pauseCycle", p.pauseCycle},         {"openingShown", p.openingShown},
      {"storedPalette", p.storedPalette},   {"storedStyle", p.storedStyle},
  };
  for (const auto& f : fields) EXPECT_EQ(f.value, 0) << f.field;
  // Zero is a real character number, so an empty slot needs -1.
  EXPECT_EQ(p.storedCharacter, -1);
  for (uint8_t n : p.QuoteUsageCounts) EXPECT_EQ(n, 0);
  // The battle table must still hold the scribbled bytes. Clearing it is left to
  // InitArcadeProgress, which the next test covers.
  EXPECT_EQ(std::memcmp(p.battleTable, before.battleTable, sizeof p.battleTable), 0);
}

TEST(ArcadeProgressRecord, ProgramStartClearsBothTables) {
  for (ArcadeProgress& p : SideArcadeProgress) Scribble(&p);
  InitArcadeProgress();
  for (const ArcadeProgress& p : SideArcadeProgress) {
    EXPECT_EQ(p.battleCount, 0);
    EXPECT_EQ(p.storedCharacter, -1);
    for (const StoryBattleRow& row : p.battleTable) {
      // 255 marks an empty opponent or partner, again because 0 names a character.
      EXPECT_EQ(row.opponent, 255);
      for (int32_t partner : row.partners) EXPECT_EQ(partner, 255);
      // Joining the five fields with OR gives 0 only when every one of them is 0.
      EXPECT_EQ(row.stage | row.extra1 | row.flags | row.talk | row.extra2, 0);
    }
  }
}

TEST(ArcadeProgressRecord, ARunIsFinishedOnceTheStageIndexReachesANonZeroCount) {
  const struct {
    // A count of 0 means there is no run to finish, so stage 3 of 0 is not finished. The
    // comparison is not for equality: stage 9 of 8 still counts as finished.
    int stage, count, finished;
  } cases[] = {{0, 0, 0}, {3, 0, 0}, {0, 1, 0}, {1, 1, 1}, {7, 8, 0}, {8, 8, 1}, {9, 8, 1}};
  for (const auto& c : cases) {
    ArcadeProgress p{};
    p.stageIndex = c.stage;
    p.battleCount = c.count;
    EXPECT_EQ(ArcadeRunFinished(p), c.finished) << c.stage << " of " << c.count;
  }
}

// Runs each test inside its own temporary directory, since story texts and battle tables are found
// by relative paths. The game mode and the human side are saved and restored because the tests
// overwrite both globals.
class SideProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so no test writes or reads
    // files in the wrong directory.
    ASSERT_TRUE(cwd_.entered());
    InitArcadeProgress();
    ResetSceneState();
    savedMode_ = GameMode;
    savedSide_ = HumanSide;
    for (auto& s : PlayerSetups) s = PlayerSetup{};
  }
  void TearDown() override {
    ResetStoryPlayer();
    GameMode = savedMode_;
    HumanSide = savedSide_;
    for (auto& s : PlayerSetups) s = PlayerSetup{};
    InitArcadeProgress();
    ResetSceneState();
  }
  void Write(const std::string& rel, const std::string& text) { ASSERT_TRUE(testsupport::WriteFile(dir_ / rel, text)); }

  testsupport::TempDir dir_;
  // Declared after dir_ because it is built from that path. Members are destroyed in reverse
  // order, so this one goes before the temporary directory does.
  testsupport::WorkingDir cwd_{dir_.path()};
  uint32_t savedMode_ = 0;
  uint8_t savedSide_ = 0;
};

TEST_F(SideProgress, CharacterTwentyPlaysTheExStoryAboutHalfTheTime) {
  const struct {
    // A fair choice over 1000 runs averages 500 with a deviation of about 16, so 400 to 600 is a
    // wide band. The other characters must give exactly 0, which also covers 19 and 21 on either
    // side of 20.
    int character, side, low, high;
  } cases[] = {{20, 0, 400, 600}, {20, 1, 400, 600}, {19, 0, 0, 0}, {21, 1, 0, 0}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    // A fixed seed makes the sequence of choices the same in each test run, so the band cannot
    // fail by chance.
    SeedRandomStream(12345 + c.character, kGlobalRandomStream);
    PlayerSetups[c.side].character = c.character;
    int ex = 0;
    for (int run = 0; run < 1000; ++run) {
      // The flag is set before each reset. If the reset left it alone for other characters, their
      // total would be 1000 and not 0.
      SideArcadeProgress[c.side].exVariant = 1;
      SideArcadeProgress[c.side].stageIndex = 5;
      StoryKind = kStoryOpening;
      ResetSideProgress(c.side);
      ex += SideArcadeProgress[c.side].exVariant;
      EXPECT_EQ(SideArcadeProgress[c.side].stageIndex, 0);
      EXPECT_EQ(StoryKind, kStoryNone);
    }
    EXPECT_GE(ex, c.low) << "character " << c.character;
    EXPECT_LE(ex, c.high) << "character " << c.character;
  }
}

// A new run's table is loaded into the side's own record, the one the route map, the
// loading scene and the battle read; the one-round arcade course loads none.
TEST_F(SideProgress, ANewRunLoadsTheCharactersTableIntoItsRecord) {
  testsupport::CharaSelectPlan list;
  list.entries = {testsupport::CharaSelectEntryPlan::Of(0, "Wren", "wren")};
  LoadCharaList(WriteCharaSelectText(list).c_str());
  testsupport::StoryBattleFilePlan file;
  // The first row's opponent is 4 and the second row's fifth value, the talk number, is 2.
  // Checking one from each row shows that both rows were read.
  file.tables = {{std::nullopt, {{4, 12, 0, 1, -1, 0}, {5, 0, 0, 16, 2, 0}}}};
  ASSERT_TRUE(testsupport::WriteGameFile(dir_.path(), testsupport::StoryBattleTablePath("Wren"),
                                         testsupport::WriteStoryBattleTableText(file)));
  const struct {
    uint32_t mode;
    int32_t count, firstOpponent, lastTalk;
  } cases[] = {{GameMode::Arcade, 2, 4, 2}, {GameMode::OneRoundArcade, 0, 255, 0}};
  for (const auto& c : cases) {
    // Empties both tables again, so the second mode cannot pass or fail on what the first one
    // loaded.
    InitArcadeProgress();
    GameMode = c.mode;
    PlayerSetups[1].character = 0;
    ResetSideProgress(1);
    const ArcadeProgress& run = SideArcadeProgress[1];
    EXPECT_EQ(run.battleCount, c.count) << c.mode;
    EXPECT_EQ(run.battleTable[0].opponent, c.firstOpponent) << c.mode;
    EXPECT_EQ(run.battleTable[1].talk, c.lastTalk) << c.mode;
    // Only side 1 was reset, so side 0 must still have no battles.
    EXPECT_EQ(SideArcadeProgress[0].battleCount, 0) << c.mode;
  }
  // The character list is global and TearDown does not free it.
  FreeCharaList();
}

TEST_F(SideProgress, StoryTextPathsTakeTheExFormAndAtMost32Characters) {
  // Longer than the limit of 32 on purpose. The name is cut before the suffix is added, so the Ex
  // mark and the ending survive: 15 + 32 + 2 + 11 = 60 characters.
  const std::string long40(40, 'N');
  const struct {
    const char* name;
    int ex, ending;
    std::string path;
  } cases[] = {
      {"Aloe", 0, 0, ".\\story\\battle\\Aloe_start.txt"},
      {"Aloe", 1, 0, ".\\story\\battle\\AloeEx_start.txt"},
      {"Aloe", 0, 1, ".\\story\\battle\\Aloe_ending.txt"},
      {"Aloe", 1, 1, ".\\story\\battle\\AloeEx_ending.txt"},
      {"", 0, 0, ".\\story\\battle\\_start.txt"},
      {long40.c_str(), 1, 1, ".\\story\\battle\\" + std::string(32, 'N') + "Ex_ending.txt"},
  };
  for (const auto& c : cases) {
    char path[96];
    ASSERT_EQ(BuildStoryTextPath(path, sizeof path, c.name, c.ex, c.ending), 1);
    EXPECT_EQ(path, c.path);
  }
  // The path for Aloe needs 29 characters and a terminator, which 16 bytes cannot hold. The
  // starting text proves that a failure empties the buffer and does not leave old or cut-off text
  // in it.
  char small[16] = "untouched";
  EXPECT_EQ(BuildStoryTextPath(small, sizeof small, "Aloe", 0, 0), 0);
  EXPECT_STREQ(small, "");
}

TEST_F(SideProgress, TheOpeningEntersTheStoryWhenItsTextExistsElseTheRouteMap) {
  // The human side's character has no list entry: its Name is empty.
  HumanSide = 1;
  PlayerSetups[1].character = -1;
  StartStoryOpening();
  EXPECT_EQ(CurrentScene, SceneId::NextStage);
  EXPECT_EQ(SceneEnterFlag, 1);
  EXPECT_EQ(StoryKind, kStoryNone);

  Write("story/battle/_start.txt", "MS 0 hello\r\nED\r\n");
  // Drops the scene change made by the first call, so the checks below see only what the second
  // one does.
  ResetSceneState();
  StartStoryOpening();
  EXPECT_EQ(CurrentScene, SceneId::Story);
  EXPECT_EQ(SceneEnterFlag, 1);
  EXPECT_EQ(StoryKind, kStoryOpening);
  ASSERT_NE(StoryScriptText, nullptr);
  // The line ends come back as carriage return and line feed, so the text is loaded without
  // translation.
  EXPECT_STREQ(StoryScriptText, "MS 0 hello\r\nED\r\n");
}

TEST_F(SideProgress, AMissingEndingChangesNothing) {
  HumanSide = 0;
  PlayerSetups[0].character = -1;
  ChangeScene(SceneId::WinResult);
  // Cleared by hand after the scene change, so a flag found set later can only come from
  // StartStoryEnding. Unlike the opening, a missing ending has no scene to fall back to.
  SceneEnterFlag = 0;
  StoryKind = kStoryNone;
  StartStoryEnding();
  EXPECT_EQ(CurrentScene, SceneId::WinResult);
  EXPECT_EQ(SceneEnterFlag, 0);
  EXPECT_EQ(StoryKind, kStoryNone);

  Write("story/battle/_ending.txt", "ED\r\n");
  StartStoryEnding();
  EXPECT_EQ(CurrentScene, SceneId::Story);
  EXPECT_EQ(SceneEnterFlag, 1);
  EXPECT_EQ(StoryKind, kStoryEnding);
}

TEST_F(SideProgress, TheHumanSidesExFlagPicksTheExText) {
  HumanSide = 1;
  // Only the Ex text exists, so the start succeeds exactly when the Ex form was chosen.
  Write("story/battle/AloeEx_start.txt", "ED\r\n");
  EXPECT_EQ(StartStoryText("Aloe", 0), 0);
  SideArcadeProgress[0].exVariant = 1;
  EXPECT_EQ(StartStoryText("Aloe", 0), 0) << "side 0's flag is not the human side's";
  SideArcadeProgress[1].exVariant = 1;
  EXPECT_EQ(StartStoryText("Aloe", 0), 1);
}

TEST_F(SideProgress, TheBattleTableMenuSetsTheStageOfTheChosenItem) {
  // Three battles; six items: table, start, ending, then the three battle lines.
  // The selection stays between calls: each step moves on from the last one.
  HumanSide = 0;
  SideArcadeProgress[0].battleCount = 3;
  // Runs one menu frame with a fresh record. A digit of 0 leaves the stick centred, and a step is
  // a change event, so repeated calls move one item each.
  auto frame = [](int digit, int confirm) {
    InputRecord& in = InputRecords[0];
    in = InputRecord{};
    in.menuDirection = static_cast<uint8_t>(digit ? (digit | kInputChanged) : 0);
    in.buttons[0] = static_cast<uint8_t>(confirm ? (kInputHeld | kInputPressed) : 0);
    return RunBattleTableMenu();
  };
  // Counting the items from 0, the selection goes 1, 2, 3, 5, then two downs short of nothing: one
  // down wraps from 5 to 0, and one up returns to 5. A battle line sets the stage to its item
  // number less 3, so item 5 gives stage 2.
  const struct {
    int moves;  // positive: down, negative: up
    int result, stageIndex, count;
  } steps[] = {
      {1, 1, 0, 3},   // start message
      {1, 2, 3, 3},   // ending message: the stage index becomes the battle count
      {1, 3, 0, 3},   // first battle
      {2, 3, 2, 3},   // third battle
      {1, 0, 7, 1},   // wrapped to the table item: no result; the side's table is
                      // loaded again (no file here: one battle)
      {-1, 3, 2, 3},  // up wraps to the last battle
  };
  EXPECT_EQ(frame(0, 0), 0);
  for (const auto& s : steps) {
    // No item sets stage 7, so finding it afterwards means the stage was left alone, as the table
    // item does.
    SideArcadeProgress[0].stageIndex = 7;
    // Reloading the table leaves a count of 1, which would shorten the list to four items.
    // Restoring 3 keeps the wrap of the last step at item 5.
    SideArcadeProgress[0].battleCount = 3;
    // A negative move count skips this loop and a positive one skips the next, so each step moves
    // in one direction.
    for (int i = 0; i < s.moves; ++i) EXPECT_EQ(frame(2, 0), 0);
    for (int i = 0; i < -s.moves; ++i) EXPECT_EQ(frame(8, 0), 0);
    EXPECT_EQ(frame(0, 1), s.result) << s.moves;
    EXPECT_EQ(SideArcadeProgress[0].stageIndex, s.stageIndex) << s.moves;
    EXPECT_EQ(SideArcadeProgress[0].battleCount, s.count) << s.moves;
  }
}

}  // namespace
