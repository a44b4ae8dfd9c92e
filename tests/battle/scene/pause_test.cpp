// The start press during a battle, and the battle phases up to the fight.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "app/PlayerInput.h"
#include "arcade/Credits.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/BattlePools.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleServices.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/PauseMenu.h"
#include "scenes/SceneManager.h"
#include "support/battle_objects.h"

namespace {

// Checks what a start press does during a battle, and how the battle phases lead to the fight.
// CheckBattlePause is called once per simulated frame: it reads the input and credit records and
// either opens the pause menu for the player who pressed, starts a challenger's join, or ends an
// attract battle on a credit. While Paused is set, further calls drive the menu or the challenger
// screen until it closes or sets EndReason. Challengers extends this fixture with an arcade game
// that a second player can join.
class BattlePause : public ::testing::Test {
 protected:
  void SetUp() override {
    for (InputRecord& r : InputRecords) r = {};
    for (PlayerCreditState& p : PlayerCredits) p.playing = 0;
    Paused = 0;
    PauseKind = 0;
    PauseOwner = 0;
    AttractBattle = 0;
    EndReason = 0;
    HumanSide = 0;
  }
  void TearDown() override {
    SetUp();
    GameMode = 0;
  }
};

TEST_F(BattlePause, AStartPressOpensTheMenuOfItsPlayer) {
  // Outside practice the press counts only for a player who is playing. Practice goes by HumanSide
  // instead: side 0 opens the menu, of kind 1, without playing set, and side 1 is refused although
  // it is set.
  struct Case {
    const char* what;
    uint32_t mode;
    int player;
    int32_t playing;
    uint8_t paused, kind;
  } cases[] = {
      {"playing player 1", GameMode::VsCpu, 0, 1, 1, 0},
      {"playing player 2", GameMode::VsPlayer, 1, 1, 1, 0},
      {"a player not in the game", GameMode::VsCpu, 1, 0, 0, 0},
      {"the human side in practice", GameMode::Practice, 0, 0, 1, 1},
      {"the other side in practice", GameMode::Practice, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    GameMode = c.mode;
    PlayerCredits[c.player].playing = c.playing;
    InputRecords[c.player].start = kInputHeld | kInputPressed;
    CheckBattlePause();
    EXPECT_EQ(Paused, c.paused);
    EXPECT_EQ(PauseKind, c.kind);
    // PauseOwner has a meaning only when a menu opened, so refused presses do not check it.
    if (c.paused) {
      EXPECT_EQ(PauseOwner, c.player);
    }
  }
}

TEST_F(BattlePause, AHeldStartOpensNothing) {
  GameMode = GameMode::VsCpu;
  PlayerCredits[0].playing = 1;
  // Held without the pressed bit is a button still down from an earlier frame; only a fresh press
  // may open the menu.
  InputRecords[0].start = kInputHeld;
  CheckBattlePause();
  EXPECT_EQ(Paused, 0);
}

TEST_F(BattlePause, AnAttractBattleEndsOnACreditInsteadOfPausing) {
  AttractBattle = 1;
  // This press would pause a normal battle, so the 0 below comes from AttractBattle alone.
  PlayerCredits[0].playing = 1;
  InputRecords[0].start = kInputHeld | kInputPressed;
  CheckBattlePause();
  EXPECT_EQ(Paused, 0);
  CreditAdded[1] = 1;
  CheckBattlePause();
  EXPECT_EQ(EndReason, 100);
  // The fixture does not reset CreditAdded, so the test does.
  CreditAdded[1] = 0;
}

TEST(BattlePhases, AttractEndsAfterItsFightOrBattleFrames) {
  // Both limits are exclusive: 1800 round frames and 4800 battle frames still run, and one more of
  // either ends the battle.
  struct Case {
    int32_t roundFrames, battleFrame;
    uint8_t end;
  } cases[] = {{1800, 4800, 0}, {1801, 0, 1}, {0, 4801, 1}};
  AttractBattle = 1;
  for (const Case& c : cases) {
    EndReason = 0;
    RoundFrames = c.roundFrames;
    BattleFrame = c.battleFrame;
    // The overlay call does more than draw; it also sets EndReason once a limit is passed.
    DrawAttractOverlay();
    EXPECT_EQ(EndReason, c.end) << c.roundFrames << " " << c.battleFrame;
  }
  AttractBattle = 0;
  EndReason = 0;
  RoundFrames = BattleFrame = 0;
}

TEST(BattlePhases, FromEntryToTheFight) {
  testsupport::BattleTestWorld world;
  GameMode = GameMode::VsCpu;
  RoundIndex = 1;
  IntroFade = 0;
  BattlePhase = kPhaseSetUp;
  PreFightLock = 2;
  int frames = 0;
  // The cap turns a phase that gets stuck into a failed check instead of an endless loop.
  while (BattlePhase != kPhaseFighting && frames < 200) {
    RunBattlePhase();
    ++frames;
  }
  EXPECT_EQ(BattlePhase, kPhaseFighting);
  EXPECT_GE(frames, 45) << "the round call waits for the opening fade";
  // The comparison is exact, so the fade has to stop on 1.0 and not step past it.
  EXPECT_EQ(IntroFade, 1.0f);
  RoundIndex = 0;
  GameMode = 0;
}

}  // namespace

namespace {

class Challengers : public BattlePause {
 protected:
  // The base SetUp clears the input records, so the start press has to be set after it. The result
  // is a game that can be joined: player 0 alone in arcade and a fresh start from player 1.
  void SetUp() override {
    BattlePause::SetUp();
    InitArcadeProgress();
    std::memset(SideRecords, 0, sizeof SideRecords);
    for (PlayerCreditState& p : PlayerCredits) p = {};
    PlayerCredits[0].playing = 1;
    GameMode = GameMode::Arcade;
    Challenger = 0;
    SpecialArcade = 0;
    PracticeFlags = 0;
    InputRecords[1].start = kInputHeld | kInputPressed;
  }
  // The base TearDown calls the virtual SetUp, which runs the version above and makes player 0
  // playing again; the credit states are therefore cleared after it.
  void TearDown() override {
    BattlePause::TearDown();
    Challenger = 0;
    for (PlayerCreditState& p : PlayerCredits) p = {};
  }
};

TEST_F(Challengers, TheOtherPlayersStartJoinsAnArcadeGame) {
  // The first row leaves the joinable game as it is, and each later row spoils one condition. In
  // "the run finished" the stage index has reached the battle count, 3 of 3, so no battle is left
  // to join.
  struct Case {
    const char* what;
    void (*set)();
    int joined;
  } cases[] = {
      {"a start of the other player", [] {}, 1},
      {"versus", [] { GameMode = GameMode::VsPlayer; }, 0},
      {"a challenger already", [] { Challenger = 1; }, 0},
      {"a special arcade", [] { SpecialArcade = 1; }, 0},
      {"the run finished", [] { SideArcadeProgress[0].battleCount = 3, SideArcadeProgress[0].stageIndex = 3; }, 0},
      {"the practice source", [] { PracticeFlags = 1; }, 0},
      {"please wait", [] { PlayerCredits[0].creditMode = 1; }, 0},
      {"no start", [] { InputRecords[1].start = kInputHeld; }, 0},
      {"the human side's start", [] { InputRecords[1].start = 0, InputRecords[0].start = kInputPressed; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // This has to follow SetUp, which would undo the row's change.
    c.set();
    EXPECT_EQ(CheckNewChallenger(), c.joined);
    EXPECT_EQ(PlayerCredits[1].playing, c.joined);
  }
}

TEST_F(Challengers, AJoinInTheContinueCountdownCountsAContinue) {
  PlayerCredits[1].entryState = 1;
  PlayerCredits[1].continueFrames = 300;
  // Starting at the limit shows that the added continue is held at 99 and does not become 100.
  SideRecords[1].continues = 99;
  ASSERT_EQ(CheckNewChallenger(), 1);
  EXPECT_EQ(PlayerCredits[1].entryState, 0);
  EXPECT_EQ(PlayerCredits[1].continueFrames, 0);
  EXPECT_EQ(SideRecords[1].continues, 99) << "at most 99";
}

TEST_F(Challengers, AChallengerPausesTheBattleForItsScreenThenTheSelectFollows) {
  // One call both accepts the challenger and pauses the battle; EndReason stays 0 until the screen
  // is done.
  CheckBattlePause();
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(Challenger, 1);
  EXPECT_EQ(EndReason, 0);
  // The screen is done after its five seconds; the battle then leaves for the select.
  int frames = 0;
  // Five seconds at 60 frames each are 300 calls, and the cap of 400 leaves some room before the
  // test fails.
  for (; frames < 400 && EndReason == 0; ++frames) CheckBattlePause();
  EXPECT_EQ(EndReason, 254);
  EXPECT_GE(frames, 300);
  // Moves Challenger from 1 to 2 and turns the arcade game into a versus one before the character
  // select.
  EnterVersusSelect();
  EXPECT_EQ(GameMode, static_cast<uint32_t>(GameMode::VsPlayer));
  EXPECT_EQ(Challenger, 2);
  EXPECT_EQ(CurrentScene, SceneId::CharaSelect);
  // No fixture resets the scene, so it is put back by hand.
  CurrentScene = SceneId::Boot;
}

}  // namespace

namespace {

TEST_F(BattlePause, TheMenuClosesOnItsOwnersStartOrReturnsToTheTitle) {
  struct Case {
    const char* what;
    bool returnTitle;
  } cases[] = {{"the owner's start: Continue", false}, {"Return Title", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    GameMode = GameMode::VsPlayer;
    CurrentScene = SceneId::Battle;
    PlayerCredits[1].playing = 1;
    InputRecords[1].start = kInputHeld | kInputPressed;
    CheckBattlePause();
    ASSERT_EQ(Paused, 1);
    ASSERT_EQ(PauseOwner, 1);
    // The menu's window moves on the real clock; it takes input once it is open.
    int frames = 0, pressAt = -1;
    for (; frames < 1000 && Paused; ++frames) {
      // Clearing the record each frame makes a press last a single frame, and keeps the start that
      // opened the menu from closing it again.
      InputRecords[1] = {};
      // Remembers the first frame on which the menu accepts input; a press before that would be
      // lost.
      if (pressAt < 0 && PauseInputEnabled) pressAt = frames;
      if (pressAt >= 0 && frames == pressAt) {
        if (c.returnTitle) {
          InputRecords[1].direction = 8 | kInputChanged;  // up from Continue: Return Title
          InputRecords[1].menuDirection = InputRecords[1].direction;
        } else {
          InputRecords[1].start = kInputHeld | kInputPressed;
        }
      }
      // The confirm comes two frames after the direction, with an empty frame between them, so the
      // cursor has moved to Return Title first.
      if (c.returnTitle && pressAt >= 0 && frames == pressAt + 2) InputRecords[1].buttons[0] = kInputHeld | kInputPressed;
      CheckBattlePause();
      // Without the pause the loop could use up its 1000 frames before the window has opened; with
      // it they last at least 4 seconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_EQ(Paused, 0) << "still paused after " << frames << " frames";
    EXPECT_EQ(PauseResult, c.returnTitle ? kPauseReturnTitle : kPauseContinue);
    // Continue leaves the scene at Battle, while Return Title also changes it.
    EXPECT_EQ(CurrentScene, c.returnTitle ? SceneId::Title : SceneId::Battle);
  }
  CurrentScene = SceneId::Boot;
}

}  // namespace
