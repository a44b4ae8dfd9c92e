// The continue count-down and game over on a simulated board, driven as the win
// screen drives it, with the credit loop running beside it.
#include <gtest/gtest.h>

#include "_SrcOld/soundproc.h"
#include "arcade/backup/board_fixture.h"
#include "battle/GameMode.h"
#include "board/control_panel.h"
#include "scenes/ContinueScreen.h"

namespace {

class ContinueScreen : public BoardFixture {
 protected:
  void SetUp() override {
    PowerOn();
    Frame();
    ClearSoundRequests();
    HumanSide = 0;
    ResetContinueScreen();
    SetPlayerEntry(0, 1, 1);
  }
  void TearDown() override {
    ClearSoundRequests();
    for (auto& p : PlayerCredits) p = {};
    BoardFixture::TearDown();
  }
  // One frame: the credit loop, then the screen with the win screen's inputs.
  void Step(int32_t input = 0, bool coin = false) {
    board::PanelState s;
    s.coin[0] = coin;
    board::OverridePanel(&s);
    Frame();
    board::PanelState none;
    board::OverridePanel(&none);
    ContinueInput = input;
    ContinueRestart = CreditAdded[HumanSide];
    TickContinueScreen();
  }
  void Credit() {
    Coin(0);
    Coin(0);
  }
};

TEST_F(ContinueScreen, OpensForASecondThenShowsTenForTheFirstEighthThenFalls) {
  Step();
  EXPECT_EQ(ContinueState, 0);
  EXPECT_EQ(ContinueMusicPending, 0);
  while (ContinueClock < 1.0f) Step();
  EXPECT_EQ(ContinueState, 0);
  Step();
  EXPECT_EQ(ContinueState, 1);
  EXPECT_EQ(ContinueRemaining, 1000);
  for (int i = 1; i < 8; ++i) {  // up to 0.1167 s into the count
    Step();
    EXPECT_EQ(ContinueRemaining, 1000) << i;
  }
  Step();  // 0.1333 s: still 10.00 to the hundredth
  Step();
  EXPECT_LT(ContinueRemaining, 1000);
  EXPECT_GT(ContinueRemaining, 990);
  // Ten seconds later it reads zero.
  int previous = ContinueRemaining;
  while (ContinueState == 1) {
    Step();
    EXPECT_LE(ContinueRemaining, previous);
    previous = ContinueRemaining;
  }
  EXPECT_EQ(ContinueRemaining, 0);
  EXPECT_NEAR(ContinueClock, 1.0f + 0.1333f + 10.0f, 0.05f);
}

// A tick at a chosen clock: the remaining time it computes and what the input does.
TEST_F(ContinueScreen, ButtonsAndStartByRemainingTime) {
  struct Case {
    int frames;
    int32_t input;
    bool credit;
    int remaining;
    int skip;
    int accepted;
  };
  const Case cases[] = {
      {222, kContinueButtonInput, false, 743, 44, 0},  // 7.43 jumps to 6.99
      {189, kContinueButtonInput, false, 798, 99, 0},
      {187, kContinueButtonInput, false, 801, 0, 0},   // 8.00 and more: ignored
      {85, kContinueButtonInput, false, 971, 0, 0},
      {87, kContinueStartInput, false, 968, 0, 0},     // refused: keeps counting
      // Credits live on in the board's memory: the paid cases come last.
      {85, kContinueStartInput, true, 971, 0, 0},      // 9.70 and more: START too
      {87, kContinueStartInput, true, 968, 0, 1},
      {300, kContinueStartInput | kContinueButtonInput, true, 613, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    SetUp();
    if (c.credit) Credit();
    SetPlayerEntry(0, 1, 1);
    HoldContinueCountdown(0, 300);
    ContinueState = 1;
    ContinueMusicPending = 0;
    ContinueFrames = c.frames;
    ContinueClock = c.frames / 60.0f;
    Step(c.input);
    EXPECT_EQ(ContinueRemaining, c.remaining);
    EXPECT_EQ(ContinueSkip, c.skip);
    EXPECT_EQ(ContinueAccepted, c.accepted);
    EXPECT_EQ(ContinueState, 1);
  }
}

TEST_F(ContinueScreen, TheSkipShowsOnTheNextTick) {
  ContinueState = 1;
  ContinueMusicPending = 0;
  ContinueFrames = 222;
  ContinueClock = 222 / 60.0f;
  Step(kContinueButtonInput);
  ASSERT_EQ(ContinueSkip, 44);
  Step();
  EXPECT_EQ(ContinueRemaining, 741 - 44);
  EXPECT_EQ(ContinueRemaining / 100, 6);
}

TEST_F(ContinueScreen, TheCreditLoopCountsWithTheScreenAndACoinRestartsBoth) {
  while (ContinueClock < 1.2f) Step();
  EXPECT_EQ(ContinueCost[0], 1) << "the continue price applies while the screen counts";
  EXPECT_GT(GetContinueTimer(0), 0);
  while (ContinueRemaining > 760) Step();
  Step(kContinueButtonInput);
  ASSERT_GT(ContinueSkip, 0);
  while (ContinueRemaining > 500) Step();
  EXPECT_NEAR(GetContinueTimer(0), ContinueRemaining * 60 / 100, 2) << "the credit text shows the screen's time";
  // The coin reaches the library after a frame, then both start again.
  Step(0, true);
  while (!CreditAdded[0]) Step();
  EXPECT_EQ(ContinueSkip, 0);
  Step();
  EXPECT_GE(ContinueRemaining, 995);
  EXPECT_GE(GetContinueTimer(0), kContinueFrames - 2);
  EXPECT_EQ(ContinueState, 1);
}

TEST_F(ContinueScreen, ZeroRequestsTheGameOverOnceAndTheCreditLoopEndsTheCountdown) {
  while (ContinueState < 2) Step();
  EXPECT_EQ(ContinueRemaining, 0);
  ClearSoundRequests();
  Step();
  EXPECT_EQ(ContinueState, 3);
  EXPECT_EQ(ContinuePanelVisible, 0);
  EXPECT_FLOAT_EQ(GameOverClock, 0.001f);
  EXPECT_EQ(SoundRequests[kGameOverSound], 1);
  ClearSoundRequests();
  Step();
  EXPECT_EQ(ContinueState, 3);
  EXPECT_EQ(SoundRequests[kGameOverSound], 0) << "requested once";
  EXPECT_NEAR(GameOverClock, 1.0f / 60.0f + 0.001f, 1e-4f);
  EXPECT_EQ(GetContinueTimer(0), 0);
  for (int i = 0; i < 300; ++i) Step();
  EXPECT_GT(GameOverClock, 5.0f);
}

TEST_F(ContinueScreen, AnAcceptedStartStopsTheCountdown) {
  Credit();
  SetPlayerEntry(0, 1, 1);
  while (ContinueRemaining >= 970 || ContinueState == 0) Step();
  Step(kContinueStartInput);
  EXPECT_EQ(ContinueAccepted, 1);
  for (int i = 0; i < 700; ++i) Step();
  EXPECT_EQ(ContinueState, 1) << "no game over once accepted";
  EXPECT_EQ(GetContinueTimer(0), 0);
}

TEST_F(ContinueScreen, StartGameOverScreenSkipsToTheGameOver) {
  StartGameOverScreen();
  EXPECT_EQ(ContinueState, 2);
  EXPECT_EQ(ContinuePanelVisible, 0);
  Step();
  EXPECT_EQ(ContinueState, 3);
  EXPECT_FLOAT_EQ(GameOverStart, 0.0f);
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_NEAR(GameOverClock, 30 / 60.0f + 0.001f, 1e-4f);
}

}  // namespace
