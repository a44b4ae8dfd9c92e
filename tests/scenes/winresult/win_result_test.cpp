// The win result scene in-process on a simulated board: prepared battle results
// enter it, the credit loop runs beside it as in the game, and what it books, shows
// and chooses next is read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "_SrcOld/soundproc.h"
#include "arcade/Bookkeeping.h"
#include "arcade/GameSettings.h"
#include "arcade/PlayTimer.h"
#include "arcade/backup/board_fixture.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/RoundJudge.h"
#include "formats/battle_tables_writer.h"
#include "formats/story_script_writer.h"
#include "host/clock.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleResets.h"
#include "scenes/BattleServices.h"
#include "scenes/ContinueScreen.h"
#include "scenes/NameEntry.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/StoryPlayer.h"
#include "scenes/WinQuotes.h"
#include "scenes/WinResult.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace {

// The picture test's file name win_chara_0301.png follows from these: 03 is the hero's number and
// 01 the picture number of the quote.
constexpr int kHero = 3, kRival = 4;
// Frames until the quote starts typing (the presentation is ready after 2.5 s).
constexpr int kReadyFrames = 152;

// The board clock the play timers read: one frame a step.
int64_t g_ticks = 0;
// After SetUp this clock moves only in Step, so time in a test depends on the frames run and not
// on the speed of the machine.
int64_t Ticks() { return g_ticks; }

// The answer the scene gets when it asks for a new challenger. A test sets it to 1 before the
// frame on which a second player should come in.
int g_challengers = 0;
int NewChallenger() { return g_challengers; }
int g_versusSelects = 0;
// Counts the call and leaves CurrentScene alone, so the scene stays active and may call it again
// on a later frame.
void VersusSelect() { ++g_versusSelects; }

// Enters the win scene from a made-up result and runs it frame by frame. A test calls Battle to
// fill the globals and request the scene, and the first Step after that does the booking. Most of
// the state is global, so SetUp gives it known values and TearDown puts it back for the tests that
// follow.
class WinScene : public BoardFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    // The clock starts at 60000 ticks, 1000 seconds at 60 ticks a second, so a time stamp taken in
    // a test is never zero.
    g_ticks = 1000 * 60;
    // With 60 ticks a second and one tick a step, 2.5 s of presentation are 150 steps. The source
    // is set before PowerOn so that the board starts on the same clock.
    host::SetCounterSource(Ticks, 60);
    PowerOn();
    LoadGameRecords();
    Frame();
    testsupport::MakeDirs(files_ / "story/battle");
    testsupport::MakeDirs(files_ / "data");
    // The hero alone gets a quote file. Its text is a single character, which is typed in one
    // frame and keeps the frame counts below exact.
    ASSERT_TRUE(testsupport::WriteFile(files_ / "story/battle/hero_win.txt",
                                       testsupport::WriteWinQuoteText({{-1, 0, 1, "v1", "あ"}})));
    testsupport::CharaSelectPlan list;
    list.entries.push_back(testsupport::CharaSelectEntryPlan::Of(kHero, "hero", "hero"));
    list.entries.push_back(testsupport::CharaSelectEntryPlan::Of(kRival, "rival", "rival"));
    LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
    InitArcadeProgress();
    for (auto& s : PlayerSetups) s = PlayerSetup{};
    PlayerSetups[0].character = kHero;
    PlayerSetups[1].character = kRival;
    std::memset(SideRecords, 0, sizeof SideRecords);
    savedMode_ = GameMode;
    // Both hooks are replaced so that a test decides when a challenger arrives and can see the
    // versus select being asked for. TearDown puts the game's own functions back.
    NewChallengerCheck = NewChallenger;
    WinVersusSelectEntry = VersusSelect;
    g_challengers = g_versusSelects = 0;
    LoadedSettings->VsModeType = 0;
    LoadedSettings->StageLimit = 0;
  }
  void TearDown() override {
    // The scene is left first, while the character list and the draw list still exist.
    LeaveScene();
    ResetStoryPlayer();
    FreeCharaList();
    ClearDrawList(&DefaultDrawList);
    GameMode = savedMode_;
    HumanSide = 0;
    Winner = 255;
    HumanLost = 0;
    TwoPlayerEntry = 0;
    SpecialArcade = 0;
    PracticeFlags = 0;
    SpecialFinishes = 0;
    NewChallengerCheck = CheckNewChallenger;
    WinVersusSelectEntry = EnterVersusSelect;
    for (auto& p : PlayerCredits) p = {};
    ClearSoundRequests();
    InitArcadeProgress();
    ResetSceneState();
    BoardFixture::TearDown();
    // The fake clock is removed last, so the board still shuts down on the clock it was started
    // with.
    host::SetCounterSource(nullptr, 0);
  }

  // The battle's result: the winner side (255 a draw); the human side is 0.
  void Battle(uint32_t mode, int winner, int stageIndex = 2, int battles = 8) {
    GameMode = mode;
    HumanSide = 0;
    Winner = static_cast<uint8_t>(winner);
    // Only a win of side 1 swaps the characters. A draw (255) therefore names the hero as winner
    // and the rival as loser.
    WinnerChara = winner == 1 ? kRival : kHero;
    LoserChara = winner == 1 ? kHero : kRival;
    // A draw is not a loss: of 0, 1 and 255 only 1 sets the flag.
    HumanLost = winner != 0 && winner != 255 ? 1 : 0;
    SideArcadeProgress[0].stageIndex = stageIndex;
    SideArcadeProgress[0].battleCount = battles;
    // The opening counts as seen, so an arcade win leads to the map. A test that wants the opening
    // must clear this after the call to Battle.
    SideArcadeProgress[0].openingShown = 1;
    PlayerCredits[0].playing = 1;
    PlayerCredits[1].playing = mode == GameMode::Arcade ? 0 : 1;
    ChangeScene(SceneId::WinResult);
  }

  // One frame as the game runs it: the board and credit loop, the inputs, the scene.
  void Step(uint32_t buttons = 0, uint8_t start = 0, int direction = 0) {
    // Time moves first, then the board and credits, then the inputs, then the scene, so the scene
    // sees a press on the frame it is given and with that frame's time.
    ++g_ticks;
    Frame();
    if (buttons || start || direction) {
      // The human side's panel (in the arcade only its player drives the screen).
      InputRecord& r = InputRecords[HumanSide & 1];
      // Bit b stands for button b, so a value of 1 presses the first button, A.
      for (int b = 0; b < 6; ++b)
        if (buttons & (1u << b)) r.buttons[b] = kInputPressed | kInputHeld;
      // The start argument counts sides from 1, with 0 for no press: 1 goes to record 0.
      if (start) InputRecords[start - 1].start = kInputPressed | kInputHeld;
      // The menu tests pass 2 to move down and 8 to move up.
      if (direction) r.menuDirection = static_cast<uint8_t>(0x80 | direction);
    }
    // Nothing here draws the list, so it is emptied before the scene adds the entries of a new
    // frame.
    ClearDrawList(&DefaultDrawList);
    RunWinResultScene();
  }
  // Runs until the scene is left or `frames` have passed -> frames run.
  int RunUntilLeft(int frames) {
    // The scene is checked before a step, so a scene already left gives 0, and the step that
    // leaves it is counted.
    int n = 0;
    while (n < frames && CurrentScene == SceneId::WinResult) {
      Step();
      ++n;
    }
    return n;
  }
  // Frees what the scene holds, as leaving it for the title does.
  void LeaveScene() {
    // A scene that has already gone through its own leaving is not left a second time.
    if (WinResult.subState == kWinLeave) return;
    // ChangeScene alone does not run the scene. The extra run lets it notice the change and give
    // up what it holds.
    ChangeScene(SceneId::Title, 0);
    RunWinResultScene();
  }
  // Past the presentation's start, then button A.
  void PressOnceReady() {
    // 156 idle frames: the 152 until typing starts and four more, in which the one-character quote
    // is finished. A loss ignores presses until then.
    for (int i = 0; i < kReadyFrames + 4; ++i) Step();
    Step(1);
  }

  testsupport::TempDir files_;
  // Must stay below files_, because its initializer reads files_.path() and members are built in
  // the order of declaration.
  testsupport::WorkingDir cwd_{files_.path()};
  testsupport::GfxRecordingGraphics g_;
  uint32_t savedMode_ = 0;
};

// Checks two moments of each case: what the first frame books, and where the press leads once the
// presentation is ready.
TEST_F(WinScene, EntryBooksByModeAndPressLeadsOn) {
  struct Case {
    const char* name;
    uint32_t mode;
    // Inputs of the case. The hidden value goes into challengerShown, where 1 means that the
    // hidden challenger is the opponent of this battle.
    int winner, stage, vsModeType, stageLimit, hidden;
    // Expected after the first frame. winStreak belongs to the winner's side, specialTotal to side
    // 0.
    int resultMode, runEnds, creditMode, winStreak, specialTotal;
    int stateAfterPress;  // the sub-state the press leads to
    int stageAfter;
  };
  // The stage steps on with the press, not on entry: a win at 2 gives 3, and a win at 7 gives 8,
  // the battle count, which fades to white for the ending. Losing to the hidden challenger still
  // steps from 6 to 7, while the stage limit ends the game with the stage left at 4.
  const Case cases[] = {
      {"versus win", GameMode::VsPlayer, 0, 2, 0, 0, 0, 0, 0, 0, 1, 0, kWinMenu, 2},
      {"versus series won", GameMode::VsPlayer, 0, 2, 2, 0, 0, 0, 1, 1, 3, 0, kWinMenu, 2},
      {"versus event mode", GameMode::VsPlayer, 1, 2, 1, 0, 0, 0, 1, 1, 1, 0, kWinMenu, 2},
      {"arcade win", GameMode::Arcade, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, kWinFadeBlack, 3},
      {"arcade loss", GameMode::Arcade, 1, 2, 0, 0, 0, 0, 0, 2, 0, 0, kWinContinue, 2},
      {"loss to the hidden challenger", GameMode::Arcade, 1, 6, 0, 0, 1, 0, 0, 0, 0, 2, kWinFadeBlack, 7},
      {"last battle", GameMode::Arcade, 0, 7, 0, 0, 0, 0, 0, 1, 0, 2, kWinFadeWhite, 8},
      {"stage limit", GameMode::Arcade, 0, 4, 0, 1, 0, 0, 1, 1, 0, 2, kWinGameEnd, 4},
      {"one-round arcade", GameMode::OneRoundArcade, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, kWinGameEnd, 2},
      {"draw", GameMode::VsPlayer, 255, 2, 0, 0, 0, 0, 0, 0, 0, 0, kWinMenu, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitArcadeProgress();
    for (auto& p : PlayerCredits) p.creditMode = 0;
    LoadedSettings->VsModeType = c.vsModeType;
    LoadedSettings->StageLimit = c.stageLimit;
    SideArcadeProgress[0].challengerShown = c.hidden;
    // Sets the streak one win short of the expected value. The series row starts at 2, and its win
    // makes 3 and ends the run; an expected 1 or 0 starts at 0.
    SideArcadeProgress[0].winStreak = c.winStreak > 1 ? c.winStreak - 1 : 0;
    // Two special finishes wait in every case. They reach the run's total after an arcade win or a
    // loss to the hidden challenger, and not after versus battles, one-round arcade or an ordinary
    // loss.
    SpecialFinishes = 2;
    Battle(c.mode, c.winner, c.stage);
    Step();
    EXPECT_EQ(WinResult.resultMode, c.resultMode);
    EXPECT_EQ(WinResult.subState, kWinWaiting);
    EXPECT_EQ(WinResult.runEnds, c.runEnds);
    EXPECT_EQ(PlayerCredits[0].creditMode, c.creditMode);
    EXPECT_EQ(PlayerCredits[1].creditMode, c.creditMode);
    // A draw has no winner side, so side 0 is read, where the streak must be 0.
    const int winnerSide = c.winner == 255 ? 0 : c.winner;
    EXPECT_EQ(SideArcadeProgress[winnerSide].winStreak, c.winStreak);
    EXPECT_EQ(SideArcadeProgress[0].specialFinishTotal, c.specialTotal);
    PressOnceReady();
    EXPECT_EQ(WinResult.subState, c.stateAfterPress);
    EXPECT_EQ(SideArcadeProgress[0].stageIndex, c.stageAfter);
    // The press turns the mark from 1 to 255, a value with which CheckArcadeChallenger refuses to
    // bring the challenger again.
    if (c.hidden) EXPECT_EQ(SideArcadeProgress[0].challengerShown, 255);
    Step();
    // The scene is freed and the scene state reset here because the loop stays within one SetUp;
    // the next case must enter afresh.
    LeaveScene();
    ResetSceneState();
    ClearDrawList(&DefaultDrawList);
  }
}

// Follows the quote around the frame where typing starts.
TEST_F(WinScene, ThePresentationLoadsTheWinnersPicturesAndTypesTheQuote) {
  const std::string dir = files_ / "grp/win_os";
  testsupport::MakeDirs(dir + "/win_chara");
  // The quote's picture number 1 names the winner's picture.
  ASSERT_TRUE(testsupport::WriteFile(dir + "/win_chara/win_chara_0301.png",
                                     testsupport::GfxMakePng(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu))));
  Battle(GameMode::VsPlayer, 0);
  Step();
  EXPECT_EQ(WinResult.pictureNumber, 1);
  EXPECT_EQ(WinResult.winnerCharacter, kHero);
  EXPECT_EQ(WinResult.pictureSide, 0);
  EXPECT_EQ(WinQuoteCount, 1);
  // 150 steps after the first make 151 frames, the last moment at which neither text nor voice may
  // have begun.
  for (int i = 1; i < kReadyFrames - 1; ++i) Step();
  EXPECT_EQ(QuoteTypingCount, 0);
  EXPECT_EQ(WinResult.quoteDone, 0);
  EXPECT_EQ(WinResult.voiceState, 0);
  // Two further frames are enough for the voice to start and for the single character to be typed.
  Step();
  Step();
  EXPECT_GT(QuoteTypingCount, 0);
  EXPECT_EQ(WinResult.voiceState, 1);
  EXPECT_EQ(WinResult.quoteDone, 1);
}

TEST_F(WinScene, WithoutInputItLeavesThreeHundredFramesAfterTheQuote) {
  Battle(GameMode::VsPlayer, 0);
  int frames = 0;
  do {
    Step();
    // The limit of 1000 frames ends the loop if the scene never moves on.
    ++frames;
  } while (WinResult.subState == kWinWaiting && frames < 1000);
  // Ready after 151 frames, the one-character quote done on the next, then 301 frames.
  EXPECT_GE(frames, kReadyFrames + 300);
  // The sum is 151 + 1 + 301 = 453 frames, and the accepted range is 452 to 455.
  EXPECT_LE(frames, kReadyFrames + 303);
  EXPECT_EQ(WinResult.subState, kWinMenu);
}

TEST_F(WinScene, AfterALossInputWaitsForTheQuote) {
  Battle(GameMode::Arcade, 1);
  // A and START are pressed on twenty frames well before the quote, and none of them may be
  // remembered.
  for (int i = 0; i < 20; ++i) Step(1, 1);
  EXPECT_EQ(WinResult.subState, kWinWaiting);
  PressOnceReady();
  EXPECT_EQ(WinResult.subState, kWinContinue);
  // The human who lost gets entry state 2 with the continue screen. The loser of a challenger
  // battle gets 1 instead.
  EXPECT_EQ(PlayerCredits[0].entryState, 2);
  // With no quote to type (one round, the special arcade) the loss still leads on.
  for (uint8_t special : {0, 1}) {
    // Value 0 runs the one-round mode and 1 the normal arcade mode with the special flag set. Both
    // must end the game without offering a continue.
    SpecialArcade = special;
    Battle(special ? GameMode::Arcade : GameMode::OneRoundArcade, 1);
    PressOnceReady();
    EXPECT_EQ(WinResult.subState, kWinGameEnd) << int{special};
  }
}

// The cursor starts on character select, followed by once again, return title and save replay. It
// wraps, so two steps up go from 0 to 3 and then to 2, the title.
TEST_F(WinScene, TheMenuChoosesTheNextScene) {
  struct Case {
    const char* name;
    int downs, ups;
    uint8_t practice;
    SceneId next;
    uint8_t enterFlag;
  };
  const Case cases[] = {
      {"character select", 0, 0, 0, SceneId::CharaSelect, 1},
      {"once again", 1, 0, 0, SceneId::Battle, 1},
      {"return title", 2, 0, 0, SceneId::Title, 1},
      {"wrap-around up to title", 0, 2, 0, SceneId::Title, 1},
      {"practice", 1, 0, kPracticePlayback, SceneId::Title, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // During practice playback the press leaves for the title without a menu, so cursor moves and
    // the confirming press are skipped below.
    PracticeFlags = c.practice;
    // A round win is planted so that the reset done by once again can be seen.
    RoundWins[0] = 1;
    Battle(GameMode::VsPlayer, 0);
    PressOnceReady();
    if (!c.practice) ASSERT_EQ(WinResult.subState, kWinMenu);
    for (int i = 0; i < c.downs && !c.practice; ++i) Step(0, 0, 2);
    for (int i = 0; i < c.ups; ++i) Step(0, 0, 8);
    if (!c.practice) Step(1);
    // The fade out must be over within 32 frames; the limit of 40 leaves room to notice a longer
    // one.
    EXPECT_LE(RunUntilLeft(40), 32);
    EXPECT_EQ(CurrentScene, c.next);
    EXPECT_EQ(SceneEnterFlag, c.enterFlag);
    if (c.next == SceneId::Battle) EXPECT_EQ(RoundWins[0], 0);  // ResetMatchState
    PracticeFlags = 0;
  }
}

// Saving a replay is a side trip: the request is raised, one frame passes in its own sub-state,
// and the menu comes back without a scene change.
TEST_F(WinScene, SaveReplayReturnsToTheMenuAfterOneDimmedFrame) {
  Battle(GameMode::VsPlayer, 0);
  PressOnceReady();
  ASSERT_EQ(WinResult.subState, kWinMenu);
  Step(0, 0, 8);  // up from the first item wraps to "Save Replay"
  ASSERT_EQ(WinResult.menuCursor, 3);
  Step(1);
  EXPECT_EQ(WinResult.subState, kWinReplaySave);
  EXPECT_EQ(WinResult.replayRequest, 1);
  Step();
  EXPECT_EQ(WinResult.subState, kWinMenu);
  EXPECT_EQ(CurrentScene, SceneId::WinResult);
}

TEST_F(WinScene, ArcadeLeadsToTheMapTheOpeningOrTheEnding) {
  // The opening and the ending need their script files to exist. The next test leaves them out and
  // gets a different end.
  ASSERT_TRUE(testsupport::WriteFile(files_ / "story/battle/hero_start.txt", "start"));
  ASSERT_TRUE(testsupport::WriteFile(files_ / "story/battle/hero_ending.txt", "end"));
  struct Case {
    const char* name;
    int stage, opening;
    SceneId next;
    int32_t storyKind;
  };
  const Case cases[] = {
      {"route map", 2, 1, SceneId::NextStage, kStoryNone},
      {"opening first", -1, 0, SceneId::Story, kStoryOpening},
      {"ending", 7, 1, SceneId::Story, kStoryEnding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the route map row shows that no story was started.
    StoryKind = kStoryNone;
    // A stage index of -1 reaches 0 with the press.
    Battle(GameMode::Arcade, 0, c.stage);
    // Set after Battle, which marks the opening as shown.
    SideArcadeProgress[0].openingShown = c.opening;
    PressOnceReady();
    RunUntilLeft(40);
    EXPECT_EQ(CurrentScene, c.next);
    EXPECT_EQ(StoryKind, c.storyKind);
    ResetStoryPlayer();
  }
}

// The stage steps from 7 to 8 and asks for the ending, but SetUp writes no ending script. The
// scene then stays active and goes on to wait for the ranking.
TEST_F(WinScene, AnEndingThatIsMissingEndsTheGame) {
  Battle(GameMode::Arcade, 0, 7);
  PressOnceReady();
  RunUntilLeft(40);
  EXPECT_EQ(CurrentScene, SceneId::WinResult);
  EXPECT_EQ(WinResult.subState, kWinRankingWait);
}

TEST_F(WinScene, AChallengerBattleReturnsTheWinnerToTheArcade) {
  // The counts are copied, because the booking changes the records behind these pointers.
  CharaPlayCounts before[2] = {*GetCharaPlayCounts(kHero), *GetCharaPlayCounts(kRival)};
  // With the value 2 the versus battle counts as a challenger's, and the winner goes on in the
  // arcade.
  TwoPlayerEntry = 2;
  Battle(GameMode::VsPlayer, 1);
  Step();
  const CharaPlayCounts* hero = GetCharaPlayCounts(kHero);
  const CharaPlayCounts* rival = GetCharaPlayCounts(kRival);
  EXPECT_EQ(hero->vsBattles, before[0].vsBattles + 1);
  EXPECT_EQ(hero->vsLosses, before[0].vsLosses + 1);
  EXPECT_EQ(rival->vsBattles, before[1].vsBattles + 1);
  EXPECT_EQ(rival->vsWins, before[1].vsWins + 1);
  EXPECT_EQ(PlayerCredits[0].playing, 0);
  EXPECT_EQ(PlayerCredits[0].entryState, 1);
  // The loser has nearly ten seconds at 60 frames a second to continue. The margin allows for
  // frames already counted down.
  EXPECT_GT(PlayerCredits[0].continueFrames, 590);
  // The arcade run passes to the winner on side 1. The loss flag is cleared too, so the press
  // leads to the map and not to the continue screen.
  EXPECT_EQ(HumanSide, 1);
  EXPECT_EQ(GameMode, GameMode::Arcade);
  EXPECT_EQ(TwoPlayerEntry, 0);
  EXPECT_EQ(HumanLost, 0);
  EXPECT_EQ(WinResult.challengerBattleDone, 1);
  // The new human side's run goes on to the map without a stage step.
  SideArcadeProgress[1].stageIndex = 3;
  SideArcadeProgress[1].battleCount = 8;
  SideArcadeProgress[1].openingShown = 1;
  PressOnceReady();
  EXPECT_EQ(SideArcadeProgress[1].stageIndex, 3);
  RunUntilLeft(40);
  EXPECT_EQ(CurrentScene, SceneId::NextStage);
}

TEST_F(WinScene, ASecondPlayersStartBringsTheChallengerThenTheVersusSelect) {
  Battle(GameMode::Arcade, 0);
  Step();
  // Set after the entry frame, so the challenger arrives on a scene that is already waiting.
  g_challengers = 1;
  Step();
  EXPECT_EQ(WinResult.subState, kWinChallenger);
  EXPECT_EQ(TwoPlayerEntry, 1);
  EXPECT_EQ(WinResult.graphicsActive, 0);
  // The challenger notice stays for five seconds, 300 frames, before the versus select is asked
  // for.
  for (int i = 0; i < 5 * 60; ++i) Step();
  EXPECT_EQ(g_versusSelects, 0);
  for (int i = 0; i < 3; ++i) Step();
  // More than one call is accepted, since the counting hook does not change the scene.
  EXPECT_GE(g_versusSelects, 1);

  // Not after a loss, and not without battles left.
  g_challengers = 1;
  TwoPlayerEntry = 0;
  Battle(GameMode::Arcade, 1);
  Step();
  Step();
  EXPECT_EQ(WinResult.subState, kWinWaiting);
  // At stage 7 of 8 the win ends the run, so no challenger is let in.
  Battle(GameMode::Arcade, 0, 7);
  Step();
  Step();
  EXPECT_EQ(WinResult.subState, kWinWaiting);
}

// Without a continue the lost game runs through count-down and game over to the ranking, and is
// booked on the way.
TEST_F(WinScene, ALostArcadeGameCountsDownThenBooksOnceIntoTheRanking) {
  // Both timers must run before the battle is entered, or no play time could be booked.
  StartPlayTimer(&GamePlayTimer);
  StartPlayTimer(&PlayerPlayTimers[0]);
  const int32_t games = LoadedBookkeeping->GAME_COUNT, seconds = LoadedBookkeeping->GAME_TIME;
  Battle(GameMode::Arcade, 1);
  PressOnceReady();
  ASSERT_EQ(WinResult.subState, kWinContinue);
  // Read after the press, so the single write expected below belongs to the end of the game.
  const int writes = BookkeepingGoodWrites;
  int frames = 0;
  while (CurrentScene == SceneId::WinResult && frames < 2000) {
    Step();
    ++frames;
  }
  EXPECT_EQ(CurrentScene, SceneId::Ranking);
  EXPECT_EQ(PlayerCredits[0].creditMode, 2);
  EXPECT_EQ(PlayerCredits[0].playing, 0);
  EXPECT_EQ(AttractSoundMode, 1);
  EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, games + 1);
  // Presentation and count-down and five seconds of game over: about 19 s.
  EXPECT_GE(LoadedBookkeeping->GAME_TIME - seconds, 17);
  // The press comes after 157 frames, about 2.6 s. With 5 s of game over, that leaves some 11 s
  // for the count-down.
  EXPECT_LE(LoadedBookkeeping->GAME_TIME - seconds, 20);
  EXPECT_EQ(BookkeepingGoodWrites, writes + 1);
  EXPECT_EQ(GamePlayTimer.running, 0);
}

TEST_F(WinScene, AContinueBooksTheGameAndGoesBackToTheSelect) {
  // The credits must be there before START is pressed, since the continue is paid from them.
  for (int i = 0; i < 4; ++i) Coin(0);
  StartPlayTimer(&GamePlayTimer);
  const int32_t games = LoadedBookkeeping->GAME_COUNT;
  Battle(GameMode::Arcade, 1);
  PressOnceReady();
  ASSERT_EQ(WinResult.subState, kWinContinue);
  const int writes = BookkeepingGoodWrites;
  // Past the opening and the first 0.3 s of the count, START pays.
  for (int i = 0; i < 90; ++i) Step();
  Step(0, 1);
  EXPECT_EQ(WinResult.continueAccepted, 1);
  EXPECT_EQ(SideRecords[0].continues, 1);
  EXPECT_EQ(PlayerCredits[0].playing, 1);
  // A continue closes the old game in the books at once, while the play timer keeps running for
  // the player who goes on.
  EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, games + 1);
  EXPECT_EQ(BookkeepingGoodWrites, writes + 1);
  EXPECT_EQ(GamePlayTimer.running, 1);
  RunUntilLeft(40);
  EXPECT_EQ(CurrentScene, SceneId::CharaSelect);
}

TEST(ArcadeChallenger, OncePerRunAtTheSeventhBattleWithEnoughSpecialFinishes) {
  struct Case {
    uint32_t mode;
    int flag, stage, runCounter, finishes, rounds;
    int result;
  };
  // With two rounds to win, 6 + 2 = 8 finishes are enough and 6 + 1 = 7 are not; with one round, 5
  // are enough and 4 are not. The last three rows have plenty of finishes but fail on the stage,
  // the used-up mark or the mode.
  const Case cases[] = {
      {GameMode::Arcade, 0, 6, 6, 2, 2, 1},  {GameMode::Arcade, 0, 6, 6, 1, 2, 0},
      {GameMode::Arcade, 0, 6, 4, 1, 1, 1},  {GameMode::Arcade, 0, 6, 4, 0, 1, 0},
      {GameMode::Arcade, 0, 5, 9, 0, 2, 0},  {GameMode::Arcade, 255, 6, 9, 0, 2, 0},
      {GameMode::VsPlayer, 0, 6, 9, 0, 2, 0},
  };
  const uint32_t saved = GameMode;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stage << " " << c.runCounter << "+" << c.finishes);
    GameMode = c.mode;
    HumanSide = 0;
    RoundsToWin = c.rounds;
    SpecialFinishes = c.finishes;
    SideArcadeProgress[0].challengerShown = c.flag;
    SideArcadeProgress[0].stageIndex = c.stage;
    SideArcadeProgress[0].specialFinishTotal = c.runCounter;
    EXPECT_EQ(CheckArcadeChallenger(), c.result);
    // Success sets the mark to 1. A refusal leaves it as it was, so 255 stays 255.
    EXPECT_EQ(SideArcadeProgress[0].challengerShown, c.result ? 1 : c.flag);
    EXPECT_EQ(IsHiddenChallengerPending(), c.result || c.flag == 1 ? 1 : 0);
    // The mark set by the first call blocks the second.
    if (c.result) EXPECT_EQ(CheckArcadeChallenger(), 0);  // once
  }
  GameMode = saved;
  SpecialFinishes = 0;
  InitArcadeProgress();
}

}  // namespace
