// The title's mode menu as tables: START on the first row paid or refused, the
// one-match versus setting, the rows nothing reaches, cancel, the entry's resets,
// the idle limits and the fade to the scene manager.
#include <gtest/gtest.h>

#include "app/PlayerInput.h"
#include "arcade/CreditServices.h"
#include "arcade/GameSettings.h"
#include "battle/BattleCamera.h"
#include "battle/BattleState.h"
#include "arcade/PlayTimer.h"
#include "battle/GameMode.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/NameEntry.h"
#include "title_fixture.h"

namespace {

// Tests go in by two ways: whole frames through Tick and Press, where input crosses the board
// link, the credit loop and the input records, and direct calls of RunModeMenuRow and FindMenuRow.
// Both leave their outcome in shared globals such as TitleMode, ModeMenuTable, ModeMenuCursor and
// BattleKind, so a loop over cases has to put those back itself. The first Tick after StartGame is
// spent on the title's entry, which discards input, so a press comes in a later frame. A Tick
// result of 1 keeps the title running, while a row's result of -1 keeps the menu open.
class TitleMenu : public TitleFixture {};

TEST_F(TitleMenu, StartOnArcadeModePaysAndReachesTheManagerThirtyFramesLater) {
  const struct {
    int coinsP1, coinsP2;
    int player;  // who presses START
    int eventMode;
    bool paid;
    uint32_t gameMode;
    int humanSide;
    uint8_t twoPlayerEntry;
    int playing[2];
  } cases[] = {
      {1, 0, 0, 0, true, 16, 0, 0, {1, 0}},
      {0, 1, 1, 0, true, 16, 1, 0, {0, 1}},   // player 2 paying alone plays on side 1
      {0, 1, 0, 0, false, 0, 0, 0, {0, 0}},   // player 1 has nothing to pay with
      {1, 0, 0, 1, true, 1, 0, 255, {1, 1}},  // one-match versus: both play
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.player) + " " + std::to_string(c.eventMode));
    PowerOn();
    StartGame();
    LoadedSettings->VsModeType = c.eventMode;
    // Two cases in a row expect 16, so the value left by the earlier one must not be able to
    // satisfy the check.
    GameMode = 0;
    for (int i = 0; i < c.coinsP1; ++i) Coin(0);
    for (int i = 0; i < c.coinsP2; ++i) Coin(1);
    // START in this frame would be lost, because the entry discards its input.
    EXPECT_EQ(Tick(), 1);  // entry and the first frame
    EXPECT_EQ(TitleMode, 0);
    // The frame of the choice still returns 1, paid or refused; only TitleMode tells the two apart
    // until the fade has ended.
    int r = Tick(c.player == 0 ? kPanelStart : 0, c.player == 1 ? kPanelStart : 0);
    EXPECT_EQ(r, 1);
    if (!c.paid) {
      EXPECT_EQ(TitleMode, 0) << "a refused payment changes nothing";
      EXPECT_EQ(PlayerCredits[0].creditMode, 0);
      EXPECT_EQ(SoundRequests[151], 0);
      continue;
    }
    // 65535 is the mode that holds the choice through the fade; the idle timeout ends up in it
    // too.
    EXPECT_EQ(TitleMode, 65535);
    EXPECT_EQ(SoundRequests[151], 1);
    EXPECT_EQ(GameMode, c.gameMode);
    EXPECT_EQ(HumanSide, c.humanSide);
    EXPECT_EQ(TwoPlayerEntry, c.twoPlayerEntry);
    EXPECT_EQ(PlayerCredits[0].playing, c.playing[0]);
    EXPECT_EQ(PlayerCredits[1].playing, c.playing[1]);
    // Both sides get credit mode 1 even when one player pays and plays alone.
    EXPECT_EQ(PlayerCredits[0].creditMode, 1);
    EXPECT_EQ(PlayerCredits[1].creditMode, 1);
    EXPECT_EQ(AttractSoundMode, 0);
    EXPECT_EQ(GamePlayTimer.running, 1);
    EXPECT_EQ(PlayerPlayTimers[c.player].running, 1);
    // The case's eventMode serves as the expected value: at 0 only the timer of the player who
    // pressed runs, at 1 the other side's and the versus timer run as well.
    EXPECT_EQ(PlayerPlayTimers[1 - c.player].running, c.eventMode);
    EXPECT_EQ(VsGamePlayTimer.running, c.eventMode);
    int frames = -1;
    EXPECT_EQ(RunToResult(100, &frames), 255);
    // RunToResult gives a zero-based index, so a result on the 30th Tick comes back as 29.
    EXPECT_EQ(frames + 1, 30) << "30 frames after the frame of the choice";
  }
}

// Rows are run directly, without frames or credits. A row either ends the title with a result or
// returns -1 after changing the menu, as type 2 does by opening SuddenDeathMenuTable with battle
// kind 2.
TEST_F(TitleMenu, RowsNothingReachesActAsTheirTypesSay) {
  const struct {
    int type;
    int result;  // -1 none
    uint32_t gameMode;  // 0: unchanged
    const MenuRow* table;
    int cursor;
    // The 9 in the inputFlags column is the value put into PracticeFlags before the call, so it
    // means the row left the flags alone; 0, 1 and 2 were written by the row.
    int battleKind, suddenDeath, inputFlags, titleMode;
    int attractSound;
  } cases[] = {
      {1, -1, 0, VersusMenuTable, 0, 0, 0, 9, 0, 1},
      {2, -1, 0, SuddenDeathMenuTable, 0, 2, 0, 0, 0, 1},
      {3, -1, 0, SuddenDeathMenuTable, 0, 3, 0, 0, 0, 0},
      {4, 255, 48, MainMenuTable, 0, 0, 0, 9, 0, 0},
      {5, 255, 16, MainMenuTable, 0, 0, 0, 9, 0, 0},
      {6, 255, 1, MainMenuTable, 0, 0, 0, 2, 0, 1},
      {7, 255, 17, MainMenuTable, 0, 0, 0, 2, 0, 1},
      {8, -1, 0, MainMenuTable, 0, 0, 0, 1, 100, 1},
      {9, -1, 0, MainMenuTable, 2, 0, 0, 9, 0, 1},
      {12, -1, 0, VersusMenuTable, 0, 0, 0, 9, 0, 1},  // battle kind 0: no row, cursor 0
      {13, 255, 4112, MainMenuTable, 0, 0, 0, 9, 0, 0},
      {14, 250, 0, MainMenuTable, 0, 0, 0, 9, 0, 0},
      {15, 251, 0, MainMenuTable, 0, 0, 0, 9, 0, 1},
      {16, 252, 0, MainMenuTable, 0, 0, 0, 9, 0, 0},
      {17, 240, 0, MainMenuTable, 0, 0, 0, 9, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Rows leave the table, cursor and battle kind changed, and type 12 reads the battle kind, so
    // each case starts from the reset state.
    ResetTitleState();
    GameMode = 0;
    HumanSide = 0;
    PracticeFlags = 9;
    AttractSoundMode = 1;
    SpecialArcade = 0;
    // Nonzero on purpose: type 13 has to clear both, which the sum check below could not show from
    // zeros.
    TrainingSettings.airRecovery = 5;
    TrainingSettings.groundRecovery = 6;
    EXPECT_EQ(RunModeMenuRow(c.type, 1), c.result);
    EXPECT_EQ(GameMode, c.gameMode);
    EXPECT_EQ(ModeMenuTable, c.table);
    EXPECT_EQ(ModeMenuCursor, c.cursor);
    EXPECT_EQ(BattleKind, c.battleKind);
    EXPECT_EQ(SuddenDeath, c.suddenDeath);
    EXPECT_EQ(PracticeFlags, c.inputFlags);
    EXPECT_EQ(TitleMode, c.titleMode);
    EXPECT_EQ(AttractSoundMode, c.attractSound);
    // Types 14 to 17 end the title without choosing a game mode, so the side is checked only where
    // a mode was set; it must follow the player argument, 1.
    if (c.gameMode) {
      EXPECT_EQ(HumanSide, 1);
    }
    EXPECT_EQ(SpecialArcade, c.type == 5 ? 1 : 0);
    if (c.type == 13) {
      EXPECT_EQ(TrainingSettings.airRecovery + TrainingSettings.groundRecovery, 0);
    }
  }
}

// The battle kind picks the mode (2 gives 257, 3 gives 512) and the row type picks the rule (10
// sets SuddenDeath, 11 clears it).
TEST_F(TitleMenu, SuddenDeathRowsStartTagOrTeamBattles) {
  const struct {
    int kind, type;
    uint32_t gameMode;
    int suddenDeath, cursor;
  } cases[] = {{2, 10, 257, 1, 2}, {2, 11, 257, 0, 2}, {3, 10, 512, 1, 3}, {3, 11, 512, 0, 3}};
  for (const auto& c : cases) {
    ResetTitleState();
    // Set after the reset, which would otherwise put the battle kind back to 0.
    BattleKind = c.kind;
    // An arbitrary nonzero mode, so that the 0 expected below must have been written by the row.
    TitleMode = 77;
    EXPECT_EQ(RunModeMenuRow(c.type, 0), 255);
    EXPECT_EQ(GameMode, c.gameMode);
    EXPECT_EQ(SuddenDeath, c.suddenDeath);
    EXPECT_EQ(ModeMenuTable, VersusMenuTable);
    EXPECT_EQ(ModeMenuCursor, c.cursor) << "the cursor on the battle kind's row";
    EXPECT_EQ(TitleMode, 0);
  }
  ResetTitleState();
  // Type 12 goes back to the versus table like cancel does, with the cursor on the row of battle
  // kind 3 and no result.
  BattleKind = 3;
  EXPECT_EQ(RunModeMenuRow(12, 0), -1);
  EXPECT_EQ(ModeMenuTable, VersusMenuTable);
  EXPECT_EQ(ModeMenuCursor, 3);
}

TEST_F(TitleMenu, CancelReturnsFromTheVersusAndSuddenDeathTables) {
  const struct {
    const MenuRow* table;
    int cursor;
    int battleKind;
    const MenuRow* after;
    int afterCursor;
  } cases[] = {
      {VersusMenuTable, 0, 0, MainMenuTable, 2}, {VersusMenuTable, 4, 0, MainMenuTable, 2},
      {SuddenDeathMenuTable, 1, 2, VersusMenuTable, 2}, {SuddenDeathMenuTable, 2, 3, VersusMenuTable, 3},
      {MainMenuTable, 0, 0, MainMenuTable, 0},  // elsewhere cancel does nothing
      {MainMenuTable, 3, 0, MainMenuTable, 3},
  };
  // The entry has to be over before the loop sets the menu by hand, or it would reset the first
  // case's table and swallow its press.
  EXPECT_EQ(Tick(), 1);
  for (const auto& c : cases) {
    ModeMenuTable = c.table;
    ModeMenuCursor = c.cursor;
    BattleKind = c.battleKind;
    // Player 2 cancels here. Press also runs a released frame, so the next case gets a new press
    // and not a held button.
    EXPECT_EQ(Press(0, kPanelB), 1);
    EXPECT_EQ(ModeMenuTable, c.after);
    EXPECT_EQ(ModeMenuCursor, c.afterCursor);
    EXPECT_EQ(TitleMode, 0);
  }
  // A null table and an unknown type both give 0, which is also the index of a real first row, so
  // the return value alone does not reveal a miss.
  EXPECT_EQ(FindMenuRow(nullptr, 1), 0);
  EXPECT_EQ(FindMenuRow(MainMenuTable, 99), 0);
  EXPECT_EQ(FindMenuRow(MainMenuTable, 17), 6);
}

TEST_F(TitleMenu, EntryResetsWhatAPreviousGameLeft) {
  for (int flag : {1, 100}) {
    SCOPED_TRACE(flag);
    // The credits are carried over and the rest is filled by position, so reordering the members
    // of this struct would silently change what is seeded.
    for (int p = 0; p < 2; ++p) PlayerCredits[p] = {PlayerCredits[p].credits, 0, 1, 2, 1, 300, 1};
    NameEntrySlots[0].state = kNameDone;
    NameEntrySlots[1].state = kNameEntering;
    SideArcadeProgress[1].battleTime = 500;
    SideArcadeProgress[0].winStreak = 3;
    for (PlayTimer* t : {&PlayerPlayTimers[0], &PlayerPlayTimers[1], &VsGamePlayTimer, &GamePlayTimer}) StartPlayTimer(t);
    PracticeFlags = 2;
    AttractBattle = 1;
    Paused = 1;
    CameraX = CameraBaseY = CameraTargetX = 4 * 128;
    CameraZoom = 0.9f;
    CreditLineCentred = 0;
    DamageLevel = -1;
    // ChangeScene only requests the entry; the next Tick carries it out and clears SceneEnterFlag.
    ChangeScene(SceneId::Title, static_cast<uint8_t>(flag));
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(SceneEnterFlag, 0);
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(PlayerCredits[p].playing, 0);
      EXPECT_EQ(PlayerCredits[p].creditMode, 0);
      EXPECT_EQ(PlayerCredits[p].entryState, 0);
      EXPECT_EQ(PlayerCredits[p].continueFrames, 0);
      EXPECT_EQ(PlayerCredits[p].endOfGame, 0);
    }
    EXPECT_EQ(NameEntrySlots[0].state, kNameIdle);
    EXPECT_EQ(NameEntrySlots[1].state, kNameEntering) << "only a done entry becomes idle";
    EXPECT_EQ(SideArcadeProgress[1].battleTime, 0);
    EXPECT_EQ(SideArcadeProgress[0].winStreak, 0);
    for (PlayTimer* t : {&PlayerPlayTimers[0], &PlayerPlayTimers[1], &VsGamePlayTimer, &GamePlayTimer})
      EXPECT_EQ(t->running, 0);
    EXPECT_EQ(PracticeFlags, flag == 100 ? 2 : 0) << "the intro-run entry keeps the recording switch";
    EXPECT_EQ(AttractBattle, 0);
    EXPECT_EQ(Paused, 0);
    EXPECT_EQ(CameraX, 0);
    EXPECT_EQ(CameraBaseY, 0);
    EXPECT_EQ(CameraTargetX, 0);
    EXPECT_EQ(CameraZoom, 0.9f) << "the zoom is left for the next battle's reset";
    // Put back by hand, since the entry leaves the 0.9 in place.
    CameraZoom = 1.0f;
    EXPECT_EQ(CreditLineCentred, 1);
    EXPECT_EQ(TitleChosenResult, -1);
    EXPECT_EQ(TitleMode, 0) << "the entry frame discarded the input and opened the menu";
    EXPECT_EQ(DamageLevel, (LoadedSettings ? *LoadedSettings : DefaultGameSettings).DamageLevel)
        << "the match rules were set again";
  }
}

// The limit is 480 frames without credit and 2400 when either player has one. The loop's cap of
// 3000 lies above both, so a title that never times out leaves chosenAt at -1 and fails instead of
// hanging.
TEST_F(TitleMenu, WithoutAMovieTheIdleCountRunsFromTheFirstFrame) {
  const struct {
    int coinsP1, coinsP2;
    int limit;
  } cases[] = {{0, 0, 480}, {1, 0, 2400}, {0, 1, 2400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    PowerOn();
    StartGame();
    for (int i = 0; i < c.coinsP1; ++i) Coin(0);
    for (int i = 0; i < c.coinsP2; ++i) Coin(1);
    int chosenAt = -1;
    for (int f = 0; f < 3000 && chosenAt < 0; ++f) {
      Tick();
      if (TitleMode == 65535) chosenAt = f;
    }
    // Frame 0 is the entry and the count must pass the limit, so without credit the choice falls
    // on f = 481.
    EXPECT_EQ(chosenAt, c.limit + 1) << "the idle count exceeds the limit";
    EXPECT_EQ(TitleChosenResult, 253);
    EXPECT_EQ(SoundRequests[151], 0) << "the timeout confirms nothing";
    int frames = -1;
    EXPECT_EQ(RunToResult(100, &frames), 253);
    EXPECT_EQ(frames + 1, 30);
  }
}

TEST_F(TitleMenu, ACoinRestartsTheIdleCount) {
  // 400 frames stay below the 480 limit, so the title is still in its menu when the coin drops.
  for (int f = 0; f < 400; ++f) Tick();
  EXPECT_GT(TitleIdleFrames, 390);
  Tick(0, 0, 1);
  // The credit arrives some frames after the coin. The flag is tested before each further Tick, so
  // the loop stops on the very frame that added the credit; one Tick more would raise the idle
  // count past 1.
  int f = 0;
  while (!CreditAdded[1] && f++ < 5) Tick();
  ASSERT_TRUE(CreditAdded[1]);
  EXPECT_EQ(TitleIdleFrames, 1) << "cleared by the menu, then this frame's count";
}

TEST_F(TitleMenu, TheFadeDarkensOverThirtyFrames) {
  Coin(0);
  Tick();
  EXPECT_EQ(Tick(kPanelStart), 1);
  for (int f = 1; f <= 30; ++f) {
    int r = Tick();
    std::vector<testsupport::QueuedDraw> fade;
    for (const auto& d : testsupport::QueuedDraws())
      if (d.layer == 511) fade.push_back(d);
    ASSERT_EQ(fade.size(), 1u) << f;
    // Black with integer alpha: frame 1 gives 8, frame 15 gives 127 and frame 30 gives 255, the
    // same frame that returns the result.
    EXPECT_EQ(fade[0].colour, static_cast<uint32_t>(f * 255 / 30) << 24) << f;
    EXPECT_EQ(r, f == 30 ? 255 : 1);
  }
}

TEST_F(TitleMenu, ModesNothingEnters) {
  EXPECT_EQ(Tick(), 1);
  // The mode is written directly; row type 8 sets the same value.
  TitleMode = 100;
  for (int f = 0; f < 100; ++f) {
    ASSERT_EQ(Tick(), 1);
    std::vector<testsupport::QueuedDraw> dim = testsupport::QueuedOn(506);
    ASSERT_EQ(dim.size(), 1u) << f;
    EXPECT_EQ(dim[0].colour, 0xB4000000u);
  }
  EXPECT_EQ(TitleMode, 100) << "never left";

  TitleMode = 255;
  EXPECT_EQ(Tick(0, kPanelStart), 1);
  EXPECT_EQ(TitleMode, 0) << "the frame's input was discarded";
  EXPECT_EQ(PlayerCredits[1].playing, 0);

  const struct {
    int pressAt;  // a button during the hold, -1 none
    // A press at index 100 is the 101st Tick: 30 frames before the hold plus 71 of it, then 30 to
    // leave, 131 in all against 360 without a press.
    int frames;   // until the title is entered again
  } pictures[] = {{-1, 30 + 300 + 30}, {100, 30 + 71 + 30}};
  for (const auto& c : pictures) {
    SCOPED_TRACE(c.pressAt);
    TitleMode = 10000;
    // The index is compared before it is incremented, so after the loop f is the number of Ticks
    // run.
    int f = 0;
    while (SceneEnterFlag == 0 && f < 1000) Tick(f++ == c.pressAt ? kPanelA : 0);
    EXPECT_EQ(f, c.frames);
    EXPECT_EQ(CurrentScene, SceneId::Title);
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(TitleMode, 0) << "entered again";
  }
}

// The same colour as the dim of mode 100, but on layer 1022 instead of 506.
TEST_F(TitleMenu, TheDimUsedByTheWinScreen) {
  EXPECT_EQ(DrawScreenDim(), 0);
  std::vector<testsupport::QueuedDraw> d = testsupport::QueuedDraws();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].layer, 1022);
  EXPECT_EQ(d[0].colour, 0xB4000000u);
}

}  // namespace
