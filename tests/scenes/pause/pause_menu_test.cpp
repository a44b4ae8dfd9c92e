// The battle pause menu over a stepped clock: opening, choices, hiding and coming
// back, and the closing animations with their dimming.
#include <gtest/gtest.h>

#include <cstring>

#include "app/PlayerInput.h"
#include "app/SpriteTask.h"
#include "host/clock.h"
#include "scenes/PauseMenu.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"

namespace {

// The menu's time comes from this counter and not from the real clock, so the animations advance
// by exactly the frames a test runs.
int64_t g_ticks = 0;
int64_t Counter() { return g_ticks; }

constexpr int kA = 0, kB = 1;

class PauseMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ticks = 1000;
    // At 60 counts a second, one count is one frame.
    host::SetCounterSource(Counter, 60);
    std::memset(InputRecords, 0, sizeof InputRecords);
    PausePlayer = 0;
    CommandListReload = 0;
    InitPauseMenu();
  }
  void TearDown() override {
    FreePauseMenu();
    std::memset(InputRecords, 0, sizeof InputRecords);
    ClearDrawList(&DefaultDrawList);
    host::SetCounterSource(nullptr, 0);
  }
  // One paused frame with a button pressed (-1 none) or a direction event.
  void Frame(int button = -1, int direction = 0, int player = 0) {
    std::memset(InputRecords, 0, sizeof InputRecords);
    if (button >= 0) InputRecords[player].buttons[button] = kInputPressed;
    if (direction) {
      InputRecords[player].direction = static_cast<uint8_t>(direction | kInputChanged);
      InputRecords[player].menuDirection = static_cast<uint8_t>(direction | kInputChanged);
    }
    // The clock moves before the tick, so each call sees one frame of elapsed time.
    ++g_ticks;
    TickPauseMenu();
  }
  void Open() {
    // Runs frames without input until the menu accepts it. The bound of 40 turns a menu that never
    // opens into a failure instead of a hang.
    for (int i = 0; i < 40 && !PauseInputEnabled; ++i) Frame();
    ASSERT_EQ(PauseInputEnabled, 1);
  }
  // Frames until the window reports closed.
  int CloseFrames() {
    int n = 0;
    // The bound ends the loop if the window never closes; the count of 100 then fails the callers'
    // range checks.
    while (!PauseClosed && n < 100) {
      Frame();
      ++n;
    }
    return n;
  }
  // The dim rectangle's alpha (the plain rectangle on the window's layer).
  int Dim() {
    ClearDrawList(&DefaultDrawList);
    DrawSpriteTasks();
    int dim = -1;
    for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(1008)) {
      if (!d.texture) dim = static_cast<int>(d.colour >> 24);
    }
    return dim;
  }

  testsupport::GfxRecordingGraphics g_;
};

TEST_F(PauseMenu, InputIsIgnoredWhileItOpens) {
  // Eight frames are still within the opening, so neither the press nor the direction may leave a
  // trace.
  for (int i = 0; i < 8; ++i) {
    Frame(kA);
    Frame(-1, 2);
  }
  EXPECT_EQ(PauseResult, -1);
  EXPECT_EQ(PauseClosing, 0);
  EXPECT_EQ(PauseCursor, 0);
  Open();
  Frame(kA);
  EXPECT_EQ(PauseResult, kPauseContinue) << "once the text has arrived";
}

TEST_F(PauseMenu, TheCursorWrapsBothWays) {
  Open();
  const struct {
    // There are four entries: up from 0 goes to 3 and down from 3 back to 0. A sideways direction
    // leaves the cursor alone.
    int direction, cursor;
  } moves[] = {{8, 3}, {8, 2}, {2, 3}, {2, 0}, {2, 1}, {6, 1}};
  for (const auto& m : moves) {
    Frame(-1, m.direction);
    EXPECT_EQ(PauseCursor, m.cursor) << m.direction;
  }
}

TEST_F(PauseMenu, ContinueClosesInSixteenFramesByAButtonBOrThePauseInput) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    SetUp();
    Open();
    Frame(-1, 2);  // the cursor elsewhere: B and the pause input still choose Continue
    if (way == 0) {
      // Button A takes the entry under the cursor, so here the cursor has to go back to Continue
      // first.
      Frame(-1, 8);
      Frame(kA);
    } else if (way == 1) {
      Frame(kB);
    } else {
      PauseCloseRequest = 1;
      Frame();
      PauseCloseRequest = 0;
    }
    EXPECT_EQ(PauseResult, kPauseContinue);
    EXPECT_EQ(PauseClosing, 1);
    int frames = CloseFrames();
    EXPECT_GE(frames, 16);
    EXPECT_LE(frames, 18);
    EXPECT_EQ(PauseResult, kPauseContinue);
    EXPECT_EQ(Dim(), 0);
  }
}

TEST_F(PauseMenu, ReturnTitleClosesInThirtyFramesDimmedToFull) {
  Open();
  // Up from the first entry wraps to the last, Return Title.
  Frame(-1, 8);
  Frame(kA);
  EXPECT_EQ(PauseResult, kPauseReturnTitle);
  Frame();
  EXPECT_EQ(Dim(), 180);
  // The frame run before the first dim check belongs to the closing as well, hence the + 1.
  int frames = CloseFrames() + 1;
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 32);
  EXPECT_EQ(Dim(), 255);
}

TEST_F(PauseMenu, ViewScreenComesBackOnAnyInputWithTheCursorKept) {
  Open();
  Frame(-1, 2);
  Frame(-1, 2);
  Frame(kA);
  EXPECT_EQ(PauseResult, kPauseViewScreen);
  EXPECT_EQ(PauseMenuVisible, 0);
  // Without input the menu stays hidden for as long as the frames go on.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(PauseMenuVisible, 0);
  Frame(4);  // any button
  EXPECT_EQ(PauseMenuVisible, 1);
  EXPECT_EQ(PauseInputEnabled, 1);
  EXPECT_EQ(PauseResult, -1);
  EXPECT_EQ(PauseCursor, kPauseViewScreen);
  EXPECT_EQ(PauseClosing, 0);
}

TEST_F(PauseMenu, CommandListAsksForTheListAndComesBackWhenTheViewLeaves) {
  Open();
  Frame(-1, 2);
  Frame(kA);
  EXPECT_EQ(PauseResult, kPauseCommandList);
  EXPECT_EQ(PauseMenuVisible, 0);
  EXPECT_EQ(CommandListReload, 1);
  // Button A belongs to the command list while it is shown, so repeated presses must not bring the
  // menu back.
  for (int i = 0; i < 5; ++i) Frame(kA);
  EXPECT_EQ(PauseMenuVisible, 0) << "the view runs on";
  Frame(3);  // D leaves the view
  EXPECT_EQ(PauseMenuVisible, 1);
  EXPECT_EQ(PauseCursor, kPauseCommandList);
  EXPECT_EQ(PauseClosing, 0) << "the D that left the view is not the menu's";
}

TEST_F(PauseMenu, APlayerOutsideTheFourReadsNoInput) {
  for (int player : {-1, 4, 99}) {
    SCOPED_TRACE(player);
    SetUp();
    PausePlayer = player;
    Open();
    Frame(kA);
    EXPECT_EQ(PauseResult, -1);
    // The close request does not depend on a player's input record, so it works even when
    // PausePlayer is out of range.
    PauseCloseRequest = 1;
    Frame();
    PauseCloseRequest = 0;
    EXPECT_EQ(PauseResult, kPauseContinue) << "the pause input still closes";
  }
}

TEST_F(PauseMenu, FreeingTwiceIsHarmless) {
  FreePauseMenu();
  FreePauseMenu();
  EXPECT_EQ(PauseTaskList, nullptr);
  // With the task list gone, a tick has to do nothing. TearDown then frees once more.
  TickPauseMenu();
}

}  // namespace
