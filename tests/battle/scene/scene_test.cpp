// The battle scene's timer step (pause, freeze, stops, finish hold, slow motion and
// the clocks) and its exit by game mode and end reason.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleServices.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/StoryPlayer.h"
#include "support/battle_objects.h"
#include "support/test_env.h"

namespace {

// Tests two functions of the battle scene by writing the global battle state, making one call and
// reading the globals back: TickBattleTimers, the per-frame step, and ExitBattleScene, which turns
// an end reason into the next scene. All of that state is shared between tests, so the fixtures
// reset it before and after each one, and loops over case tables call SetUp again for every row.
// The exit fixture builds on the timer fixture. The last tests call RecoverStuckState on fighters
// in a fresh BattleTestWorld, with no fixture.
class BattleTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBattleGlobals();
    std::memset(StopRecords, 0, sizeof StopRecords);
    InitArcadeProgress();
    HumanSide = 0;
    Paused = 0;
    Freeze = PendingFreeze = 0;
    SlowMotion = PendingSlowMotion = 0;
    PreFightLock = 0;
    JudgeState = 0;
    FinishHold = 0;
    BattleFrame = RoundFrames = MatchFrames = 0;
    BattleLogicFrames = 0;
  }
  void TearDown() override { SetUp(); }
};

TEST_F(BattleTimers, ClocksCountOnlyWhatTheFrameAllows) {
  struct Case {
    const char* what;
    uint8_t paused, lock, judge;
    int32_t battleFrame, roundFrames, advanced;
  } cases[] = {
      {"running", 0, 0, 0, 1, 1, 1},
      {"paused", 1, 0, 0, 0, 0, 0},
      {"before the fight", 0, 1, 0, 0, 0, 1},
      {"judging", 0, 0, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    // Each row starts from zeroed clocks, so the expected values are the effect of a single tick.
    // Without this call the counts of earlier rows would add up.
    SetUp();
    Paused = c.paused;
    PreFightLock = c.lock;
    JudgeState = c.judge;
    // Set beforehand so that the paused row proves the step clears it: 1 goes in and 0 comes out.
    BattleFrameAdvanced = 1;
    TickBattleTimers();
    EXPECT_EQ(BattleFrame, c.battleFrame) << c.what;
    EXPECT_EQ(RoundFrames, c.roundFrames) << c.what;
    EXPECT_EQ(MatchFrames, c.roundFrames) << c.what;
    // The arcade battle time follows the round clock, not BattleFrame: in the judging row
    // BattleFrame reaches 1 while this stays 0.
    EXPECT_EQ(SideArcadeProgress[0].battleTime, c.roundFrames) << c.what;
    EXPECT_EQ(BattleFrameAdvanced, c.advanced) << c.what;
  }
}

TEST_F(BattleTimers, SlowMotionAdvancesEveryThirdFrame) {
  SlowMotion = 100;
  int advanced = 0;
  for (int i = 0; i < 9; ++i) {
    TickBattleTimers();
    advanced += BattleFrameAdvanced;
    // BattleFrame has already been raised by the tick, so the nine passes see 1 to 9 and advance
    // at 3, 6 and 9. SlowMotion drops on the skipped frames as well, from 100 to 91.
    EXPECT_EQ(BattleFrameAdvanced, BattleFrame % 3 == 0) << BattleFrame;
  }
  EXPECT_EQ(advanced, 3);
  EXPECT_EQ(RoundFrames, 3);
  EXPECT_EQ(BattleLogicFrames, 3);
  EXPECT_EQ(SlowMotion, 91);
  // A pending slow motion replaces the running one.
  PendingSlowMotion = 20;
  TickBattleTimers();
  // The tick that takes over a pending slow motion doesn't also count it down, so this is 20 and
  // not 19. A pending freeze differs: the next test loads 3 and reads 2 after the same tick.
  EXPECT_EQ(SlowMotion, 20);
  EXPECT_EQ(PendingSlowMotion, 0);
}

TEST_F(BattleTimers, FreezeStopsAndFinishHold) {
  PendingFreeze = 3;
  StopRecords[0].stopFrames = 5;
  StopRecords[1].effectTimers[4] = 2;
  TickBattleTimers();
  EXPECT_EQ(Freeze, 2);
  EXPECT_EQ(StopActive, 1);
  EXPECT_EQ(StopRecords[0].stopFrames, 5);  // frozen: stops wait
  // Effect timers run on through a freeze. Each tick that finds one above 0 lowers it and raises
  // the counter of the same index, so a timer of 2 leaves its counter at 2.
  EXPECT_EQ(StopRecords[1].effectTimers[4], 1);
  EXPECT_EQ(StopRecords[1].effectCounters[4], 1);
  // Both are cleared so that the next tick runs unfrozen and the stop can drop from 5 to 4.
  PendingFreeze = 0;
  Freeze = 0;
  TickBattleTimers();
  EXPECT_EQ(StopRecords[0].stopFrames, 4);
  EXPECT_EQ(StopRecords[1].effectTimers[4], 0);
  EXPECT_EQ(StopRecords[1].effectCounters[4], 2);
  TickBattleTimers();
  EXPECT_EQ(StopRecords[1].effectCounters[4], 2);  // a timer at 0 stops counting

  // The finish hold keeps the first 32 timers and the slow motion.
  SetUp();
  FinishHold = 2;
  SlowMotion = 10;
  StopRecords[2].effectTimers[3] = 5;
  StopRecords[2].effectTimers[40] = 5;
  TickBattleTimers();
  // Indexes 3 and 40 lie on either side of the limit of 32: the hold keeps the first at 5 and lets
  // the second run to 4.
  EXPECT_EQ(StopRecords[2].effectTimers[3], 5);
  EXPECT_EQ(StopRecords[2].effectTimers[40], 4);
  EXPECT_EQ(FinishHold, 1);
  EXPECT_EQ(SlowMotion, 10);
  TickBattleTimers();
  EXPECT_EQ(FinishHold, 0);
  EXPECT_EQ(SlowMotion, 9);  // the hold ended in this step
  // Counters that only run down.
  JudgeWait = 2;
  ScreenShake = 1;
  // A negative value shows that the step lowers this timer only when it is above 0; a plain
  // decrement would give -2.
  StageFreezeTimer = -1;
  TickBattleTimers();
  EXPECT_EQ(JudgeWait, 1);
  EXPECT_EQ(ScreenShake, 0);
  EXPECT_EQ(StageFreezeTimer, -1);
}

class BattleExit : public BattleTimers {
 protected:
  void SetUp() override {
    BattleTimers::SetUp();
    CurrentScene = SceneId::Battle;
    SceneEnterFlag = 0;
    AttractBattle = 0;
    TitleSkipIntro = 0;
    Challenger = 0;
    PracticeFlags = 0;
    StoryKind = kStoryNone;
    GameMode = GameMode::Arcade;
    RoundIndex = 0;
    // With stage 2 of 8 battles the three outcomes can be told apart: 2 means untouched, 3 means
    // one stage on, and 8 means the run was ended.
    SideArcadeProgress[0].stageIndex = 2;
    SideArcadeProgress[0].battleCount = 8;
  }
  void TearDown() override {
    SetUp();
    // SetUp has just chosen the arcade mode, so the mode goes back to 0 only after that call.
    GameMode = 0;
    CurrentScene = SceneId::Battle;
  }
};

TEST_F(BattleExit, ByModeAndReason) {
  // The same reason leads to different scenes by mode. Reason 1 goes to the win screen in arcade,
  // to the ranking in an attract battle, and back to the battle in practice. In the one-round mode
  // it also depends on the winner: side 0 is the human side, so winner 0 moves stage 2 to 3 and
  // loads the next battle, while winner 1 ends at the win screen with the stage unchanged.
  struct Case {
    uint32_t mode;
    int32_t attract;
    uint8_t reason, winner;
    uint8_t challenger;
    SceneId scene;
    int32_t stageIndex;
  } cases[] = {
      {GameMode::Arcade, 0, 1, 0, 0, SceneId::WinResult, 2},
      {GameMode::Arcade, 0, 2, 0, 0, SceneId::CharaSelect, 2},
      {GameMode::Arcade, 0, 2, 0, 1, SceneId::WinResult, 8},  // the run is over
      {GameMode::Arcade, 0, 3, 0, 0, SceneId::NextStage, 3},
      {GameMode::Arcade, 0, 4, 0, 0, SceneId::VsLoading, 2},
      {GameMode::Arcade, 0, 13, 0, 0, SceneId::Story, 8},
      {GameMode::VsPlayer, 0, 1, 0, 0, SceneId::WinResult, 2},
      {GameMode::TeamBattle, 0, 3, 0, 0, SceneId::NextStage, 3},
      {GameMode::VsCpu, 1, 1, 0, 0, SceneId::Ranking, 2},
      {GameMode::VsCpu, 1, 100, 0, 0, SceneId::Title, 2},
      {GameMode::OneRoundArcade, 0, 1, 0, 0, SceneId::VsLoading, 3},
      {GameMode::OneRoundArcade, 0, 1, 1, 0, SceneId::WinResult, 2},  // the human side lost
      {GameMode::OneRoundArcade, 0, 2, 0, 0, SceneId::WinResult, 2},
      {GameMode::Practice, 0, 1, 0, 0, SceneId::Battle, 2},  // the battle restarts
  };
  for (const Case& c : cases) {
    SetUp();
    GameMode = c.mode;
    AttractBattle = c.attract;
    EndReason = c.reason;
    Winner = c.winner;
    Challenger = c.challenger;
    EXPECT_EQ(ExitBattleScene(), 1);
    EXPECT_EQ(CurrentScene, c.scene) << c.mode << "/" << int(c.reason);
    EXPECT_EQ(SceneEnterFlag, 1);
    EXPECT_EQ(SideArcadeProgress[0].stageIndex, c.stageIndex) << c.mode << "/" << int(c.reason);
    EXPECT_EQ(TitleSkipIntro, c.reason == 100 ? 1 : 0);
    EXPECT_EQ(StoryKind, c.reason == 13 ? kStoryEnding : kStoryNone);
  }
  // The last battle of a one-round run goes to the win screen.
  SetUp();
  GameMode = GameMode::OneRoundArcade;
  // Stage 7 is the last of 8 battles. The win raises it to 8, which equals battleCount, so no
  // further battle is loaded.
  SideArcadeProgress[0].stageIndex = 7;
  EndReason = 1;
  Winner = 0;
  ExitBattleScene();
  EXPECT_EQ(CurrentScene, SceneId::WinResult);
  EXPECT_EQ(SideArcadeProgress[0].stageIndex, 8);
}

// The last battle of a run with the ending flag loads the human side's ending text,
// which the story scene then plays; without it the story scene has nothing to play.
TEST_F(BattleExit, TheEndingReasonLoadsTheEndingText) {
  testsupport::TempDir dir;
  // The ending text is looked up by a relative path, so the test works inside the temporary
  // directory. Locals are destroyed in reverse order, so cwd goes before the directory it points
  // to.
  testsupport::WorkingDir cwd(dir.path());
  ASSERT_TRUE(cwd.entered());
  PlayerSetups[0].character = -1;  // no list entry: the name is empty
  ASSERT_TRUE(testsupport::WriteFile(dir / "story/battle/_ending.txt", "NP 30\r\nED\r\n"));
  EndReason = 13;
  EXPECT_EQ(ExitBattleScene(), 1);
  EXPECT_EQ(CurrentScene, SceneId::Story);
  EXPECT_EQ(StoryKind, kStoryEnding);
  ASSERT_NE(StoryScriptText, nullptr);
  EXPECT_STREQ(StoryScriptText, "NP 30\r\nED\r\n");
  ResetStoryPlayer();
}

TEST_F(BattleExit, NextRoundsWrapAndAChallengerGoesToTheSelect) {
  EndReason = 0;
  // Reason 0 means the battle goes on: the call returns 0 and requests no scene entry.
  EXPECT_EQ(ExitBattleScene(), 0);
  EXPECT_EQ(SceneEnterFlag, 0);
  // The round index wraps at 9: 0 becomes 1, 7 becomes 8, and 8 returns to 0. The reason must be
  // set again in each pass because the exit clears it.
  for (int32_t from : {0, 7, 8}) {
    RoundIndex = from;
    EndReason = 255;
    ExitBattleScene();
    EXPECT_EQ(RoundIndex, (from + 1) % 9);
    EXPECT_EQ(EndReason, 0);
    EXPECT_EQ(CurrentScene, SceneId::Battle);
    EXPECT_EQ(SceneEnterFlag, 1);
  }
  EndReason = 254;
  EXPECT_EQ(ExitBattleScene(), 1);
  EXPECT_EQ(GameMode, GameMode::VsPlayer);
  EXPECT_EQ(Challenger, 2);
  EXPECT_EQ(CurrentScene, SceneId::CharaSelect);
}

}  // namespace

namespace {

namespace kvt6 = testsupport::kvt6;
using testsupport::FileOf;
using testsupport::MakePattern;
using testsupport::StatusFrame;

// The first row meets every condition for recovery and the other rows each break one. Recovery
// requests pattern 26 with priority 0. A request priority of -1 means that nothing is waiting, so
// the 7 in the second row must survive untouched.
TEST(StuckState, AFighterStuckInTheAirFallsAgain) {
  struct Case {
    const char* what;
    int32_t reactionTimer, vx;
    uint8_t stance;
    int16_t pendingPriority;
    int16_t pattern, priority;
  } cases[] = {
      {"stuck", -5, 0, kStanceAirborne, -1, 26, 0},
      {"a request waits", -5, 0, kStanceAirborne, 7, -1, 7},
      {"still moving", -5, 300, kStanceAirborne, -1, -1, -1},
      {"standing", -5, 0, kStanceStanding, -1, -1, -1},
      {"in a ground stun", 10, 0, kStanceAirborne, -1, -1, -1},
  };
  for (const Case& c : cases) {
    testsupport::BattleTestWorld world;
    // The stance comes from the status of the pattern's frame, so each row builds its own data
    // instead of setting a field on the fighter.
    BattleObject* f = world.AddFighter(0, FileOf({MakePattern(0, {StatusFrame(10, 1, c.stance, 0)})}), 0);
    ASSERT_NE(f, nullptr);
    f->reactionTimer = c.reactionTimer;
    f->vx = c.vx;
    f->requestedPattern = -1;
    f->requestPriority = c.pendingPriority;
    RecoverStuckState(f);
    EXPECT_EQ(f->requestedPattern, c.pattern) << c.what;
    EXPECT_EQ(f->requestPriority, c.priority) << c.what;
  }
}

TEST(StuckState, AnEffectsHoldEndsOnceItsHolderStandsFree) {
  struct Case {
    const char* what;
    uint8_t holderFree;
    bool holderIsFighter;
    bool released;
  } cases[] = {
      {"free holder", 1, false, true},
      {"busy holder", 0, false, false},
      {"held by a fighter", 1, true, false},
  };
  for (const Case& c : cases) {
    testsupport::BattleTestWorld world;
    const kvt6::File data = FileOf({MakePattern(0, {StatusFrame(10, 1, kStanceStanding, c.holderFree)})});
    BattleObject* f = world.AddFighter(0, data, 0, 5000);
    BattleObject* other = world.AddFighter(1, data, 1, -5000);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(other, nullptr);
    // The effect belongs to the other fighter. In the last row that fighter is the holder itself,
    // and the hold stays although its frame is marked free.
    BattleObject* holder = c.holderIsFighter ? other : world.AddEffect(data, other);
    ASSERT_NE(holder, nullptr);
    f->heldByThrow = 1;
    f->spawner = holder;
    f->y = -200;
    f->holdOffsetX = 1000;
    f->holdOffsetY = 500;
    // A marker that differs from 26, so the check shows whether the release changed the pattern.
    f->pattern = 3;
    RecoverStuckState(f);
    // A release adds the hold offset to the position: 5000 + 1000 gives x 6000. For y, -200 + 500
    // would be 300, which lies below the ground at 0 and is cut to 0.
    EXPECT_EQ(f->x, c.released ? 6000 : 5000) << c.what;
    EXPECT_EQ(f->y, c.released ? 0 : -200) << c.what;  // not below the ground
    EXPECT_EQ(f->holdOffsetX, c.released ? 0 : 1000) << c.what;
    EXPECT_EQ(f->pattern, c.released ? 26 : 3) << c.what;
  }
}

}  // namespace
