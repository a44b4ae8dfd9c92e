// The battle loading scene, the attract demo and the story intermission in-process:
// the match set-up by game mode, the loader thread's request and its ways out, the
// attract set-up and its coin, the story outcomes and the challenger.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "app/AppFrame.h"
#include "app/PlayerInput.h"
#include "arcade/Credits.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/Stage.h"
#include "formats/battle_tables_writer.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleLoading.h"
#include "scenes/BattleResets.h"
#include "scenes/BattleServices.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/StageSelect.h"
#include "scenes/CharaSelect.h"
#include "scenes/StoryPlayer.h"
#include "scenes/VsScreen.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace {

// A challenger that joins once when the test sets it.
int32_t PendingChallenger = 0;
// The pending challenger is used up by the call that reports it, and nobody joins while a second
// player is already entered.
int FakeChallengerCheck() {
  if (TwoPlayerEntry != 0 || !PendingChallenger) return 0;
  PendingChallenger = 0;
  return 1;
}

// A loader whose work waits until the test lets it finish.
std::atomic<bool> g_release{false};
// This runs on the loader thread, which is why the gate is atomic. While it is closed the work
// does not return, so whoever joins the thread must open it first.
int GatedWork() {
  while (!g_release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

// Placing this blank entry in StageList makes stage 3 count as present in the list.
StageListEntry g_stage3{};

// A story player that reports a chosen result and keeps the input it was handed.
int32_t StoryScriptResult = 255;
// The input is copied, so a test can inspect it after the scene call has returned.
StoryInput LastStoryInput = {};
int FakeStoryPlayer(const StoryInput& input) {
  LastStoryInput = input;
  return StoryScriptResult;
}

class Loading : public ::testing::Test {
 protected:
  // Several tests call SetUp and TearDown by hand to run more than one scenario, so both must
  // tolerate being repeated.
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    NewChallengerCheck = &FakeChallengerCheck;
    ResetSceneState();
    InitArcadeProgress();
    testsupport::CharaSelectPlan plan;
    for (int n = 0; n < 12; ++n) plan.entries.push_back(testsupport::CharaSelectEntryPlan::Of(n, "C" + std::to_string(n), "c" + std::to_string(n)));
    plan.entries[4].file2 = "c4b";  // the one character with a second member
    // The name is one character longer than the 31 that the VS screen entry keeps, which lets a
    // test see it cut.
    plan.entries[5].name = std::string(32, 'N');
    LoadCharaList(testsupport::WriteCharaSelectText(plan).c_str());
    // The values include controller, palette, character, side and style as the first, second,
    // third, fifth and sixth. Records 0 and 1 get characters 1 and 2, records 2 and 3 get none,
    // and the sides alternate 0, 1, 0, 1.
    for (int i = 0; i < 4; ++i) PlayerSetups[i] = {0, 0, i < 2 ? 1 + i : -1, 0, i % 2, 0, 0, 100, 0};
    StageList[3] = &g_stage3;
    SelectedStage = 5;
    TwoPlayerEntry = 0;
    StoryKind = kStoryNone;
    g_release = false;
    // The gated work replaces the real loading, so a test decides when the loader thread ends.
    BattleLoaderWork = &GatedWork;
    StoryIntermissionRunner = &FakeStoryPlayer;
    std::memset(InputRecords, 0, sizeof(InputRecord) * 4);
  }
  void TearDown() override {
    // The gate must open before the join. GatedWork would otherwise keep polling and
    // JoinBattleLoader would wait for it forever.
    g_release = true;
    JoinBattleLoader();
    FreeVsScreen();
    // The hooks go back to the real functions after the join, when no loader thread can be running
    // the replacement any more.
    BattleLoaderWork = &LoadBattleAssets;
    FailLoaderThreadStart = 0;
    PendingChallenger = 0;
    NewChallengerCheck = &CheckNewChallenger;
    StoryScriptResult = 255;
    StoryIntermissionRunner = &RunStoryScript;
    CreditAdded[0] = CreditAdded[1] = 0;
    Arcade = nullptr;
    StageList[3] = nullptr;
    TwoPlayerEntry = 0;
    AttractBattle = 0;
    FreeCharaList();
    ResetSceneState();
  }
  void Enter(uint32_t mode, SceneId scene = SceneId::VsLoading) {
    GameMode = mode;
    ChangeScene(scene);
  }
  // It opens the gate and polls for up to 5000 sleeps of 1 ms, so a stuck loader fails the test
  // instead of hanging it. The ASSERT returns from this helper, not from the calling test.
  void WaitLoaderEnded() {
    g_release = true;
    for (int i = 0; i < 5000 && !BattleLoaderEnded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(BattleLoaderEnded());
  }
  // The reference points into the side's battle table at its current stageIndex, so assigning to
  // it replaces the very row the set-up will read.
  StoryBattleRow& Row(int side) { return SideArcadeProgress[side].battleTable[SideArcadeProgress[side].stageIndex]; }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

// One row holds the state before the scene runs and the match expected after it. The expected
// values describe the side opposite humanSide.
struct SetUpCase {
  const char* name;
  uint32_t mode;
  int humanSide;
  int challengerShown;
  int rowOpponent, rowStage, rowMusic, rowFlags;
  int twoPlayerEntry;
  // Expected: the opponent record's character, style (-1 any), palette (-1 any 0-35),
  // its partner, the stage, the music, the hidden VS side.
  int character, style, palette, partner, stage, music, hidden;
};

// SetUp leaves SelectedStage at 5, which the arcade rows keep, and music 0 in a row yields the
// stage's number. Row music 42 replaces that in arcade mode but not in one-round mode. A flagged
// row hides the opponent's side, unless challengerShown is set: then character 51 with style 9
// appears on stage 18, not hidden.
TEST_F(Loading, SetsUpTheMatchByGameMode) {
  const SetUpCase cases[] = {
      {"arcade", GameMode::Arcade, 0, 0, 7, 0, 0, 0, 0, 7, -1, 0, 8, 5, 5, -1},
      {"arcade row music", GameMode::Arcade, 0, 0, 7, 0, 42, 0, 0, 7, -1, 0, 8, 5, 42, -1},
      {"arcade human right", GameMode::Arcade, 1, 0, 6, 0, 0, 0, 0, 6, -1, 0, 8, 5, 5, -1},
      {"arcade marked row", GameMode::Arcade, 0, 0, 7, 0, 0, 1, 0, 7, -1, 0, 8, 5, 5, 1},
      {"hidden boss", GameMode::Arcade, 0, 1, 7, 0, 0, 1, 0, 51, 9, 0, 255, 18, 18, -1},
      {"one round", GameMode::OneRoundArcade, 0, 0, 3, 0, 42, 0, 0, 3, -1, -1, 8, 5, 5, -1},
      {"one round outside the table", GameMode::OneRoundArcade, 0, 0, 40, 0, 0, 0, 0, 40, -1, -1, 8, 3, 3, -1},
      {"versus entry draws a versus stage", GameMode::VsPlayer, 0, 0, 7, 0, 0, 0, 255, 2, 0, 0, -1, 1, 1, -1},
      {"versus keeps its stage", GameMode::VsPlayer, 0, 0, 7, 0, 0, 0, 0, 2, 0, 0, -1, 5, 5, -1},
  };
  for (const SetUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs fresh setups and its own loader, since the scene changes the records and
    // starts a thread. The TearDown at the end of the loop body joins that thread before the next
    // case.
    SetUp();
    HumanSide = static_cast<uint8_t>(c.humanSide);
    // The opponent sits on the other side and its partner two records later: with the human on
    // side 0 these are records 1 and 3, on side 1 records 0 and 2.
    const int o = 1 - c.humanSide;
    SideArcadeProgress[c.humanSide].challengerShown = c.challengerShown;
    // The three values in braces are partner candidates. The first, 8, is the partner the arcade
    // cases expect.
    Row(c.humanSide) = {c.rowOpponent, {8, 255, 255}, c.rowStage, c.rowMusic, c.rowFlags, -1, 0};
    TwoPlayerEntry = static_cast<uint8_t>(c.twoPlayerEntry);
    Enter(c.mode);
    RunBattleLoadingScene();
    EXPECT_EQ(PlayerSetups[o].character, c.character);
    if (c.style >= 0) EXPECT_EQ(PlayerSetups[o].style, c.style);
    if (c.palette >= 0) EXPECT_EQ(PlayerSetups[o].palette, c.palette);
    EXPECT_GE(PlayerSetups[o].palette, 0);
    EXPECT_LT(PlayerSetups[o].palette, 36);
    if (c.partner >= 0) EXPECT_EQ(PlayerSetups[o + 2].character, c.partner);
    // This is a bit test, so it covers each mode that contains the Arcade bit, not just the plain
    // arcade mode.
    if (c.mode & GameMode::Arcade) EXPECT_EQ(PlayerSetups[o].controller, 1);
    EXPECT_EQ(SelectedStage, c.stage);
    EXPECT_EQ(BattleBgmNumber, c.music);
    // With hidden at -1 the comparison is false for both sides, so both entries must be visible.
    for (int side = 0; side < 2; ++side) EXPECT_EQ(VsScreenParams.entries[side].hidden, side == c.hidden ? 1 : 0);
    EXPECT_EQ(BattleLoaderExists(), 1);
    TearDown();
  }
}

TEST_F(Loading, VersusAndPracticeSetTheRecoveryValues) {
  // A stance other than 0 makes the reset visible that practice mode performs further down.
  TrainingSettings.dummyStance = 3;
  Enter(GameMode::VsCpu);
  RunBattleLoadingScene();
  EXPECT_EQ(AirRecoveryMode, 4);
  EXPECT_EQ(TrainingSettings.airRecovery, 4);
  EXPECT_EQ(TrainingSettings.groundRecovery, 4);
  // The first scene started a loader thread, so the fixture is taken down and set up again before
  // practice mode is entered.
  TearDown();
  SetUp();
  TrainingSettings.dummyStance = 3;
  Enter(GameMode::Practice);
  RunBattleLoadingScene();
  EXPECT_EQ(AirRecoveryMode, 0);
  EXPECT_EQ(DownRecoveryMode, 0);
  EXPECT_EQ(TrainingSettings.dummyStance, 0);
  EXPECT_EQ(TrainingSettings.airRecovery, 0);
  EXPECT_EQ(TrainingSettings.groundRecovery, 0);
}

TEST_F(Loading, TheRequestTakesASecondMemberOnlyWithASecondFileAndTheDemoMakesComputers) {
  // Read by position, this is palette 3, character 4, side 0 and style 2. The request passes the
  // style on as dataNumber, while its own style field says which of the two files a slot takes.
  PlayerSetups[0] = {0, 3, 4, 0, 0, 2, 0, 100, 0};  // character 4 has File2
  PlayerSetups[1] = {0, 5, 6, 0, 1, 1, 0, 100, 0};  // File2 "0"
  MatchLoadRequest r;
  BuildMatchLoadRequest(&r);
  EXPECT_EQ(r.first, 10);
  EXPECT_EQ(r.second, 0);
  EXPECT_EQ(r.slots[0].chara, 4);
  EXPECT_EQ(r.slots[0].palette, 3);
  EXPECT_EQ(r.slots[0].style, 0);       // File1
  EXPECT_EQ(r.slots[0].dataNumber, 2);  // the record's style
  // Slots 2 and 3 hold the second members of slots 0 and 1, so slot 2 repeats character 4 with the
  // other file.
  EXPECT_EQ(r.slots[2].chara, 4);
  EXPECT_EQ(r.slots[2].style, 1);  // File2
  EXPECT_EQ(r.slots[1].chara, 6);
  EXPECT_EQ(r.slots[3].chara, -1) << "File2 \"0\": no second member";
  EXPECT_EQ(r.slots[0].controller, 0);
  // The flag is raised for this one call and cleared before the checks. It turns both controllers
  // from 0 to 1 although the records still say 0.
  DemoLoadFlag = 1;
  BuildMatchLoadRequest(&r);
  DemoLoadFlag = 0;
  EXPECT_EQ(r.slots[0].controller, 1);
  EXPECT_EQ(r.slots[1].controller, 1);
  EXPECT_EQ(r.slots[2].side, 0);
  // The side is filled in even for slot 3, which has no character.
  EXPECT_EQ(r.slots[3].side, 1);
}

TEST_F(Loading, StartWaitsForTheThreadThenSkipsTheVsScreen) {
  Enter(GameMode::VsPlayer);
  // The press stays set for all 30 frames while the gate is closed, so the scene has 30 chances to
  // leave too early.
  InputRecords[0].start = kInputPressed;
  for (int i = 0; i < 30; ++i) RunBattleLoadingScene();
  EXPECT_EQ(CurrentScene, SceneId::VsLoading) << "START while the loader runs does nothing";
  EXPECT_EQ(BattleLoaderExists(), 1);
  WaitLoaderEnded();
  // The press must be cleared first, or the next frame would leave for the battle at once now that
  // the loader has ended.
  InputRecords[0].start = 0;
  RunBattleLoadingScene();
  EXPECT_EQ(CurrentScene, SceneId::VsLoading) << "no press, VS screen not done";
  // The second player's third button is used here, which shows that skipping is not tied to START
  // or to the first player.
  InputRecords[1].buttons[2] = kInputPressed;
  RunBattleLoadingScene();
  EXPECT_EQ(CurrentScene, SceneId::Battle);
  EXPECT_EQ(SceneEnterFlag, 1);
  EXPECT_EQ(BattleLoaderExists(), 0) << "joined on the way out";
  EXPECT_EQ(FreezeRequest, 1);
  // Entering the battle raised FreezeRequest. It is lowered by hand so that it does not carry over
  // into the next test.
  FreezeRequest = 0;
}

TEST_F(Loading, WithoutAPressTheBattleStartsWhenTheVsScreenIsDone) {
  // The gate is open from the start, so the loader can finish by itself and the VS screen is what
  // holds the scene back.
  g_release = true;
  Enter(GameMode::VsPlayer);
  // 563 calls stop one tick short of the end, and the single call after the checks is the 564th.
  for (int i = 0; i < 563; ++i) RunBattleLoadingScene();
  EXPECT_EQ(CurrentScene, SceneId::VsLoading);
  EXPECT_EQ(VsDone, 0);
  RunBattleLoadingScene();
  EXPECT_EQ(CurrentScene, SceneId::Battle) << "done after 564 ticks without a movie";
  FreezeRequest = 0;
}

TEST_F(Loading, AThreadThatCannotStartLeadsToTheTitleWithItsIntroSkipped) {
  FailLoaderThreadStart = 1;
  Enter(GameMode::VsPlayer);
  RunBattleLoadingScene();
  EXPECT_EQ(CurrentScene, SceneId::VsLoading);
  // The failed start shows one frame later: the first frame stays in the scene and the second
  // leaves for the title.
  RunBattleLoadingScene();
  EXPECT_EQ(CurrentScene, SceneId::Title);
  EXPECT_EQ(TitleSkipIntro, 1);
  FailLoaderThreadStart = 0;
  ResetSceneState();
  // The attract demo starts a loader of its own, so the failure has to be requested again for this
  // half. Its result changes from 0 to 1 on the frame that leaves.
  FailLoaderThreadStart = 1;
  ChangeScene(SceneId::AttractDemo);
  EXPECT_EQ(RunAttractDemoScene(), 0);
  EXPECT_EQ(RunAttractDemoScene(), 1);
  EXPECT_EQ(CurrentScene, SceneId::Title);
  EXPECT_EQ(TitleSkipIntro, 1);
  FreezeRequest = 0;
}

TEST_F(Loading, ASceneChangeFromElsewhereJoinsAndLeavesForTheTitle) {
  Enter(GameMode::VsPlayer);
  RunBattleLoadingScene();
  CurrentScene = SceneId::Option;  // someone else changed the scene
  // The next frame joins the loader on the test's own thread. With the gate still closed that join
  // would not return.
  g_release = true;
  RunBattleLoadingScene();
  EXPECT_EQ(CurrentScene, SceneId::Title);
  EXPECT_EQ(BattleLoaderExists(), 0);
  FreezeRequest = 0;
}

TEST_F(Loading, AnArcadeErrorWaitsForTheLoaderAndFreesIt) {
  ArcadeContext context{};
  Enter(GameMode::VsPlayer);
  RunBattleLoadingScene();
  context.errorFlag = 1;
  Arcade = &context;
  // The main thread is about to block inside the scene, so a second thread has to open the gate.
  // The 50 ms delay gives the frame time to reach the wait while the loader is still running.
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g_release = true;
  });
  RunBattleLoadingScene();
  release.join();
  EXPECT_EQ(BattleLoaderExists(), 0) << "the frame waited for the thread and joined it";
  EXPECT_EQ(LoadProgress.load(), kLoaderDone);
  // Without a loader there is nothing to wait for.
  EXPECT_EQ(WaitLoaderOnArcadeError(), 1);
  // With the error flag down the same call returns 0, so its result tells whether an error is
  // pending, not whether it waited.
  context.errorFlag = 0;
  EXPECT_EQ(WaitLoaderOnArcadeError(), 0);
}

TEST_F(Loading, TheLoaderWorkStepsItsProgressAndLoadsNoStageMissingFromTheList) {
  BattleLoaderWork = &LoadBattleAssets;
  SelectedStage = 1;  // not in the list: nothing to load
  LoadProgress = 0;
  // The work is called directly on the test's thread, so its progress can be read without a join.
  EXPECT_EQ(LoadBattleAssets(), 1);
  // The mask keeps the upper 12 bits and drops the lower 20, so just the whole steps are compared.
  // Both stage steps are counted although no stage was loaded.
  EXPECT_EQ(LoadProgress.load() & 0xFFF00000u, 2 * kLoaderSoundStep + 2 * kLoaderStageStep);
  EXPECT_FALSE(IsStageLoaded(1));
}

TEST_F(Loading, VsParamsTakeTheRecordOfEachSideAndABoundedName) {
  // The two records are stored in crossed order: record 0 belongs to side 1 and record 1 to side
  // 0. The entries must follow the side, so the left one reports recordIndex 1.
  PlayerSetups[0] = {1, 3, 5, 0, 1, 2, 0, 100, 0};  // side 1's record
  PlayerSetups[1] = {0, 9, 7, 0, 0, 8, 0, 100, 0};
  // The argument is the side to hide. Side 0 makes the left entry hidden, and the later call with
  // -1 hides neither.
  BuildVsScreenParams(0);
  EXPECT_EQ(VsScreenParams.entryCount, 2);
  const VsScreenEntry& left = VsScreenParams.entries[0];
  const VsScreenEntry& right = VsScreenParams.entries[1];
  EXPECT_EQ(left.character, 7);
  EXPECT_EQ(left.recordIndex, 1);
  EXPECT_EQ(left.palette, 9);
  EXPECT_EQ(left.style, 8);
  EXPECT_EQ(left.hidden, 1);
  EXPECT_STREQ(left.name, "C7");
  EXPECT_EQ(right.character, 5);
  EXPECT_EQ(right.controller, 1);
  EXPECT_EQ(right.hidden, 0);
  EXPECT_EQ(std::string(right.name), std::string(31, 'N')) << "a 32-character Name is cut and terminated";
  // Number 150 is outside the twelve-character list, so the name must come out empty instead of
  // keeping the earlier text.
  PlayerSetups[0].character = 150;
  BuildVsScreenParams(-1);
  EXPECT_STREQ(VsScreenParams.entries[1].name, "");
}

TEST_F(Loading, StageOfCharacterCoversOpponents0To36Only) {
  EXPECT_EQ(StageOfCharacter(0), 2);
  EXPECT_EQ(StageOfCharacter(14), 23);
  EXPECT_EQ(StageOfCharacter(34), 1);
  // The last covered opponent also yields 0, the same value as numbers outside the range, so a
  // result of 0 does not tell the two apart.
  EXPECT_EQ(StageOfCharacter(36), 0);
  EXPECT_EQ(StageOfCharacter(37), 0);
  EXPECT_EQ(StageOfCharacter(-1), 0);
  EXPECT_EQ(StageOfCharacter(255), 0);
}

TEST_F(Loading, TheAttractDemoSetsUpARandomComputerMatch) {
  // Mode and side start with values other than the expected ones, so the checks prove that the
  // set-up writes them.
  GameMode = GameMode::Arcade;
  HumanSide = 1;
  SetupAttractDemo();
  EXPECT_EQ(GameMode, GameMode::VsPlayer);
  EXPECT_EQ(HumanSide, 0);
  EXPECT_EQ(AttractBattle, 1);
  EXPECT_EQ(RoundsToWin, 2);
  EXPECT_EQ(Difficulty, 4);
  EXPECT_EQ(AirRecoveryMode, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(PlayerSetups[i].controller, 1);
    EXPECT_EQ(PlayerSetups[i].sizePercent, 100);
    if (i < 2) {
      // A character of the select grid (the random pick of character select).
      const int8_t* grid = ActiveSelectGridTable();
      bool onGrid = false;
      // A cell counts when it holds the character and is not the random marker, so picking the
      // marker itself would fail.
      for (int c = 0; c < kGridCells; ++c) onGrid = onGrid || (grid[c] == PlayerSetups[i].character && grid[c] != kGridRandom);
      EXPECT_TRUE(onGrid) << PlayerSetups[i].character;
      EXPECT_EQ(PlayerSetups[i].playerIndex, i);
      EXPECT_GE(PlayerSetups[i].palette, 0);
      EXPECT_LT(PlayerSetups[i].palette, 36);
    } else {
      // The demo is one against one: the two partner records must be emptied, not left with
      // earlier values.
      EXPECT_EQ(PlayerSetups[i].character, -1);
      EXPECT_EQ(PlayerSetups[i].palette, -1);
    }
  }
}

TEST_F(Loading, ACoinDuringTheDemoLeavesForTheTitleOnceTheThreadEnded) {
  ChangeScene(SceneId::AttractDemo);
  EXPECT_EQ(RunAttractDemoScene(), 0);
  EXPECT_EQ(DemoLoadFlag, 1);
  CreditAdded[0] = 1;
  // The coin is noticed on these frames, but the closed gate keeps the loader running, so the
  // scene stays and returns 0 each time.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(RunAttractDemoScene(), 0);
  CreditAdded[0] = 0;
  // The request outlives the coin. CreditAdded is already back at 0, and the demo still leaves
  // once the loader has ended.
  EXPECT_EQ(DemoSkipRequested, 1);
  EXPECT_EQ(CurrentScene, SceneId::AttractDemo);
  // No arcade error is set, so this call returns at once even though the gate is still closed.
  WaitLoaderOnArcadeError();
  WaitLoaderEnded();
  EXPECT_EQ(RunAttractDemoScene(), 1);
  EXPECT_EQ(CurrentScene, SceneId::Title);
  EXPECT_EQ(TitleSkipIntro, 1);
  EXPECT_EQ(BattleLoaderExists(), 0);
  FreezeRequest = 0;
}

TEST_F(Loading, TheDemoBattleFollowsTheVsScreen) {
  BattleLoaderWork = &LoadBattleAssets;  // the real work on the thread, beside the VS screen
  ChangeScene(SceneId::AttractDemo);
  int result = 0, frames = 0;
  while (result == 0 && frames < 600) result = RunAttractDemoScene(), ++frames;
  // The scene manager turns a result of -1 from the attract demo into a change to the battle. The
  // frame that returns it is counted too, which makes 564.
  EXPECT_EQ(result, -1);
  EXPECT_EQ(frames, 564);
  EXPECT_EQ(BattleLoaderExists(), 0);
  FreezeRequest = 0;
}

// The result is what the replaced story player reports. The other fields are the scene, flag and
// credit mode expected after one frame.
struct StoryCase {
  const char* name;
  int32_t kind;
  int result;
  SceneId next;
  int openingShown;
  int creditMode;
};

// Result 1 keeps the story running, while 254 and 255 both end an ending. An opening marks
// openingShown when it ends, not while it runs, and its credit mode changes from 0 to 1 at the
// same moment. Kind 7 has no rule of its own and falls back to the title.
TEST_F(Loading, TheStoryEndsByItsKind) {
  const StoryCase cases[] = {
      {"running", kStoryOpening, 1, SceneId::Story, 0, 0},
      {"running ending", kStoryEnding, 1, SceneId::Story, 0, 1},
      {"ending after the staff roll", kStoryEnding, 254, SceneId::WinResult, 0, 1},
      {"ending without a staff roll", kStoryEnding, 255, SceneId::WinResult, 0, 1},
      {"opening", kStoryOpening, 255, SceneId::NextStage, 1, 1},
      {"battle talk stays", kStoryNone, 256, SceneId::Story, 0, 1},
      {"other kinds", 7, 256, SceneId::Title, 0, 1},
  };
  for (const StoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    StoryKind = c.kind;
    StoryScriptResult = c.result;
    ChangeScene(SceneId::Story);
    RunStoryIntermissionScene();
    EXPECT_EQ(CurrentScene, c.next);
    EXPECT_EQ(SideArcadeProgress[0].openingShown, c.openingShown);
    EXPECT_EQ(PlayerCredits[0].creditMode, c.creditMode);
    EXPECT_EQ(PlayerCredits[1].creditMode, c.creditMode);
    TearDown();
  }
}

TEST_F(Loading, TheStoryReadsTheHumanSidesButtons) {
  // Only the second record gets input, so a scene reading side 0 would report no presses at all.
  HumanSide = 1;
  StoryKind = kStoryEnding;
  StoryScriptResult = 1;
  ChangeScene(SceneId::Story);
  InputRecords[1].buttons[0] = kInputPressed;
  InputRecords[1].start = kInputPressed;
  RunStoryIntermissionScene();
  EXPECT_EQ(LastStoryInput.ending, 1);
  EXPECT_EQ(LastStoryInput.advance, 1);
  EXPECT_EQ(LastStoryInput.next, 1);
  EXPECT_EQ(LastStoryInput.skip, 1);
  EXPECT_EQ(LastStoryInput.fast, 0);
  // Button 0 is still marked as pressed from before, so the 0 in next comes from the held button
  // and not from a missing press.
  InputRecords[1].buttons[3] = kInputHeld;
  RunStoryIntermissionScene();
  EXPECT_EQ(LastStoryInput.fast, 1);
  EXPECT_EQ(LastStoryInput.next, 0) << "held D reads no page press";
  // The buttons stay set, so the zeros that follow show that a second player's entry cuts off the
  // input. The ending flag is no input and survives.
  TwoPlayerEntry = 1;
  RunStoryIntermissionScene();
  EXPECT_EQ(LastStoryInput.ending, 1);
  EXPECT_EQ(LastStoryInput.advance + LastStoryInput.fast + LastStoryInput.skip + LastStoryInput.next, 0);
}

TEST_F(Loading, AChallengerDuringTheStoryLeadsToVersusSelectAfterFiveSeconds) {
  StoryKind = kStoryOpening;
  StoryScriptResult = 1;
  GameMode = GameMode::Arcade;
  ChangeScene(SceneId::Story);
  PendingChallenger = 1;
  RunStoryIntermissionScene();
  EXPECT_EQ(TwoPlayerEntry, 1);
  // The call that accepted the challenger is counted, so 301 means 300 further frames, which is 5
  // seconds at 60 frames a second. The limit of 400 stops the loop if the scene never changes.
  int frames = 1;
  while (CurrentScene == SceneId::Story && frames < 400) RunStoryIntermissionScene(), ++frames;
  EXPECT_EQ(CurrentScene, SceneId::CharaSelect);
  EXPECT_EQ(frames, 301) << "the challenger screen ran more than 5 s";
  EXPECT_EQ(GameMode, GameMode::VsPlayer);
  // The entry moves from 1, while the challenger screen runs, to 2 once versus select is reached.
  EXPECT_EQ(TwoPlayerEntry, 2);
  EXPECT_EQ(FreezeRequest, 1);
  FreezeRequest = 0;
}

}  // namespace
