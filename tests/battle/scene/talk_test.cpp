// The arcade battle's talk before its first round: whether one follows, the script's
// path, and the phase that goes on to the round call when the script is missing.
#include <gtest/gtest.h>

#include <string>

#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "formats/battle_tables_writer.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "support/test_env.h"

namespace {

// Covers the steps around an arcade battle's opening: the talk lookup, the phase change when the
// talk's script can't be found, the event zoom, and the tiles of the opening fade. HasStoryTalk
// and BuildStoryTalkPath read the human side's current row of the battle table, so the fixture
// supplies a one-entry character list and Row fills in that row. The tile test needs no fixture
// and reads the queued draws instead.
class BattleTalk : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::CharaSelectPlan list;
    list.entries = {testsupport::CharaSelectEntryPlan::Of(3, "Kestrel", "kestrel")};
    LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
    InitArcadeProgress();
    GameMode = GameMode::Arcade;
    HumanSide = 0;
    AttractBattle = 0;
    RoundIndex = 0;
    PlayerSetups[0].character = 3;
    // Stages 0 to 3 are battles, so a stage index of 4 stands for a finished run.
    SideArcadeProgress[0].battleCount = 4;
  }
  void TearDown() override {
    FreeCharaList();
    InitArcadeProgress();
    GameMode = 0;
    PlayerSetups[0] = {};
    BattlePhase = 0;
  }
  // Makes the stage the current one and fills its table row, since the lookups go through
  // stageIndex. A talk of -1 means none.
  static void Row(int stage, int talk, int opponent = 1) {
    SideArcadeProgress[0].stageIndex = stage;
    SideArcadeProgress[0].battleTable[stage].talk = talk;
    SideArcadeProgress[0].battleTable[stage].opponent = opponent;
  }
};

TEST_F(BattleTalk, ThePathNamesTheHumansCharacterAndTheBattle) {
  // The battle number is the stage plus one in two digits, so stage 2 gives 03. Talk 0 adds no
  // suffix, talk 3 adds _3, and the variant flag puts Ex after the name.
  struct Case {
    const char* what;
    int stage, talk, ex;
    size_t size;
    const char* path;  // null: no talk
  } cases[] = {
      {"the talk without a suffix", 0, 0, 0, 128, ".\\story\\battle\\Kestrel01.txt"},
      {"a numbered talk of the Ex run", 2, 3, 1, 128, ".\\story\\battle\\KestrelEx03_3.txt"},
      {"no talk", 1, -1, 0, 128, nullptr},
      {"a path longer than the buffer", 0, 0, 0, 16, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Row(c.stage, c.talk);
    SideArcadeProgress[0].exVariant = c.ex;
    char path[128] = {};
    // The first path has 28 characters and can't fit the 16 bytes of the last row, so the build
    // must report failure.
    EXPECT_EQ(BuildStoryTalkPath(path, c.size), c.path != nullptr);
    if (c.path) EXPECT_STREQ(path, c.path);
    // Depends on the table row alone: the row with the short buffer still has a talk.
    EXPECT_EQ(HasStoryTalk(), c.talk != -1);
  }
  Row(0, 0);
  AttractBattle = 1;
  EXPECT_FALSE(HasStoryTalk()) << "an attract battle has no talk";
  AttractBattle = 0;
  SideArcadeProgress[0].stageIndex = 4;
  EXPECT_FALSE(HasStoryTalk()) << "a finished run has no talk";
}

TEST_F(BattleTalk, AMissingScriptGoesOnToTheRoundCall) {
  // The working directory is new and empty, so the script named by the row can't be opened.
  testsupport::TempDir dir;
  testsupport::WorkingDir here(dir.path());
  Row(0, 0);
  BattlePhase = kPhaseSetUp;
  IntroFade = 1.0f;
  Paused = 0;
  SlowMotion = 0;
  CurrentScene = SceneId::Battle;
  // Each call takes one transition: the first enters the talk, and the second finds no script and
  // goes on to the round call.
  RunBattlePhase();
  EXPECT_EQ(BattlePhase, kPhaseTalk);
  RunBattlePhase();
  EXPECT_EQ(BattlePhase, kPhaseRoundCall);
  CurrentScene = SceneId::Boot;
}

TEST_F(BattleTalk, ABattleAgainstTheStoryCharacterZooms) {
  // Opponent 32 is what sets off the zoom; the row has no talk, so the two don't depend on each
  // other.
  Row(0, -1, 32);
  EventZoomActive = 0;
  StoryEvent = 1;
  ResetRoundStoryEvent();
  EXPECT_EQ(StoryEvent, 0);
  EXPECT_EQ(EventZoomActive, 1);
  EXPECT_FLOAT_EQ(EventZoom, 0.742459f);
  EventZoomActive = 0;
  EventZoom = 1.0f;
}

}  // namespace

#include "Dxtools/GrpManager.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"

namespace {

// Tiles drawn at an opening fade: those whose own fade has not yet reached 1.
TEST(BattleOpening, TheTilesShrinkFromTheTopLeftAndGo) {
  testsupport::GfxRecordingGraphics graphics;
  struct Case {
    float fade;
    size_t tiles;
    // A negative value means that the position isn't checked for that row.
    float firstX;  // the top-left tile's left edge: centred in its cell
  } cases[] = {{0.0f, 140, 0.0f}, {0.25f, 140, 12.0f}, {0.5f, 139, -1.0f}, {0.9f, 3, -1.0f}, {1.0f, 0, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fade);
    ClearDrawList(nullptr);
    IntroFade = c.fade;
    DrawIntroTiles();
    std::vector<testsupport::QueuedDraw> tiles = testsupport::QueuedOn(785);
    EXPECT_EQ(tiles.size(), c.tiles);
    if (c.firstX < 0.0f || tiles.empty()) continue;
    // Finds the top-left tile by its smallest x + y, so the test doesn't depend on the order of
    // drawing.
    const testsupport::QueuedDraw* first = &tiles.front();
    for (const testsupport::QueuedDraw& t : tiles)
      if (t.x0 + t.y0 < first->x0 + first->y0) first = &t;
    EXPECT_NEAR(first->x0, c.firstX, 1.0f);
    EXPECT_NEAR(first->y0, c.firstX, 1.0f);
  }
  ClearDrawList(nullptr);
  IntroFade = 0.0f;
}

}  // namespace
