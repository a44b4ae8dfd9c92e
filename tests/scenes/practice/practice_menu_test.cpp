// The practice menu driven frame by frame over a paused practice battle: where it
// opens, the rows and their guards, the pages, the hidden and command-list views
// and the four ways out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/AppFrame.h"
#include "app/PlayerInput.h"
#include "battle/BattleState.h"
#include "battle/GameMode.h"
#include "scenes/CommandList.h"
#include "scenes/PauseMenu.h"
#include "scenes/Practice.h"
#include "scenes/PracticeMenu.h"
#include "scenes/SceneManager.h"
#include "support/gfx_test_graphics.h"

namespace {

// These are indexes into the button array of an input record. Start is a separate field of the
// record, so the tests that press it fill the record by hand instead of using a Press.
constexpr int kA = 0, kB = 1, kC = 2, kD = 3, kNext = 4, kPrevious = 5;

// One frame's input: a pressed button byte (-1 none) and/or a direction event.
struct Press {
  // The default has to be -1 because 0 is already a button, kA. A plain Press{} is therefore a
  // frame without input, which most waiting loops rely on.
  int button = -1;
  int direction = 0;
};
Press Button(int b) { return {b, 0}; }
Press Stick(int d) { return {-1, d}; }
// Directions are laid out like a number pad: 8 up, 2 down, 4 left, 6 right, and 0 for a centred
// stick.
const Press kUp = Stick(8), kDown = Stick(2), kLeft = Stick(4), kRight = Stick(6), kNone = {};

// Drives RunTrainingMenu through the same globals the battle uses. Open() sets the pause and
// request flags and runs the frame that creates the menu, To() and Edit() reach and change a row,
// and CloseFrames() waits for the end. The menu's state lives in globals that outlast a test, so
// SetUp and TearDown both put them back.
class PracticeMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameMode = GameMode::Practice;
    CurrentScene = SceneId::Battle;
    HumanSide = 0;
    TrainingSettings = {};
    PracticeFlags = 0;
    // The saved cursor and page survive the menu itself, so without this a test would open on the
    // row the previous one left.
    SavedTrainingCursor = SavedTrainingPage = 0;
    DummyRecordingDone = 0;
    FreeDummyRecording();
    Paused = 0;
    SceneEnterFlag = 0;
    FreezeRequest = 0;
    std::memset(InputRecords, 0, sizeof InputRecords);
  }
  void TearDown() override {
    if (CurrentTrainingMenu) {
      CurrentScene = SceneId::Title;  // a scene change ends the menu without a result
      Frame();
    }
    // The failed-allocation test replaces this factory with one that returns null. If it were not
    // put back, Open() would fail in the tests that run after it.
    NewTrainingMenu = saved_;
    FreeDummyRecording();
    TrainingSettings = {};
    PracticeFlags = 0;
    Paused = 0;
    TrainingMenuOpen = 0;
    TrainingMenuRequest = 0;
    std::memset(InputRecords, 0, sizeof InputRecords);
    ClearDrawList(&DefaultDrawList);
  }
  int Frame(Press p = {}) {
    // The record is rebuilt each frame, so a press lasts exactly one call and nothing stays held
    // into the next.
    std::memset(InputRecords, 0, sizeof InputRecords);
    if (p.button >= 0) InputRecords[0].buttons[p.button] = kInputPressed | kInputHeld;
    if (p.direction) {
      // The change bit marks the direction as new in this frame. The command-list scrolling test
      // leaves it out to imitate a stick that is simply held.
      InputRecords[0].direction = static_cast<uint8_t>(p.direction | kInputChanged);
      InputRecords[0].menuDirection = static_cast<uint8_t>(p.direction | kInputChanged);
    }
    ClearDrawList(&DefaultDrawList);
    return RunTrainingMenu();
  }
  void Run(const std::vector<Press>& presses) {
    for (const Press& p : presses) Frame(p);
  }
  // Pauses and opens the menu the way the battle does, past its opening frame.
  void Open() {
    Paused = 1;
    TrainingMenuRequest = 1;
    TrainingMenuOpen = 1;
    Frame();
    // A fatal assertion returns from this helper only. The calling test goes on, so a failed open
    // shows up here before anything dereferences the menu.
    ASSERT_NE(CurrentTrainingMenu, nullptr);
  }
  void ToEnemyPage() {
    Frame(Button(kNext));
    // The page slide begins on the frame after the press and lasts 16 frames. The seventeenth is
    // one ordinary frame on the new page, so the rows have been run there before a test touches
    // them.
    for (int i = 0; i < 17; ++i) Frame();
    ASSERT_EQ(CurrentTrainingMenu->pageIndex, 1);
    ASSERT_EQ(CurrentTrainingMenu->state.state, kTrainingActive);
  }
  // Moves the cursor to the row and lets the items see it.
  void To(int row) {
    while (CurrentTrainingMenu->cursor != row) Frame(kDown);
    // The loop only presses down and counts on the wrap to reach rows above the cursor, for
    // example from row 6 to row 1. A row number the page does not have would keep it looping for
    // ever.
    Frame();
  }
  // Sends one input to the cursor row and runs the frame its change operation sees it.
  void Edit(Press p) {
    Frame(p);
    Frame();
  }
  // There are two row lists. The active index picks the current page, and the other list holds the
  // page that is sliding out.
  TrainingMenuItem* Item(int row) { return CurrentTrainingMenu->lists[CurrentTrainingMenu->activeList][row]; }
  std::string Shown(int row) {
    char buffer[32];
    return TrainingRowValueText(Item(row), buffer, sizeof buffer);
  }
  // Frames until the menu was deleted.
  int CloseFrames() {
    int n = 0;
    // The limit of 60 turns a menu that never ends into a failed check instead of a hanging test.
    while (CurrentTrainingMenu && n < 60) {
      Frame();
      ++n;
    }
    return n;
  }

  testsupport::GfxRecordingGraphics g_;
  // Initialised when the fixture is constructed, which is before any test body can replace the
  // factory.
  TrainingMenu* (*saved_)() = NewTrainingMenu;
};

TEST_F(PracticeMenuTest, OpensFirstOnContinueThenWhereItWasLeft) {
  Open();
  EXPECT_EQ(CurrentTrainingMenu->pageIndex, 0);
  EXPECT_EQ(CurrentTrainingMenu->cursor, 0);
  EXPECT_STREQ(Item(0)->row.caption, "CONTINUE");
  // The height is a running offset and not the row's own size: the first row has 21 and the fourth
  // has 21 + 21 + 21 + 17 = 80.
  EXPECT_EQ(Item(0)->row.height, 21);  // first row at y 8 + 21
  EXPECT_EQ(Item(3)->row.height, 21 + 21 + 21 + 17);
  EXPECT_EQ(CurrentTrainingMenu->rowCount, 15);
  EXPECT_EQ(TrainingMenuOpen, 1);
  Run({kDown, kDown, kDown, kUp, kNone});
  Frame(Button(kB));  // cancel resumes
  // Cancelling does not delete the menu at once, so the pause flags are checked after it has gone.
  CloseFrames();
  EXPECT_EQ(Paused, 0);
  EXPECT_EQ(TrainingMenuOpen, 0);
  Open();
  // Three downs and one up left the cursor on row 2. The three ups that follow go through 1 and 0
  // to 14, the last of the 15 rows.
  EXPECT_EQ(CurrentTrainingMenu->cursor, 2);
  Frame(kUp);
  Frame(kUp);
  Frame(kUp);  // wraps to EXIT
  EXPECT_EQ(CurrentTrainingMenu->cursor, 14);
}

TEST_F(PracticeMenuTest, EnemyStatusWrapsAndGuardsTheRowsItDisables) {
  Open();
  ToEnemyPage();
  To(0);
  // The stance has the six values 0 to 5, so one step left from 0 gives 5 and one step right from
  // there returns to 0.
  Edit(kLeft);
  EXPECT_EQ(TrainingSettings.dummyStance, 5);
  EXPECT_EQ(Shown(0), "DUMMY");
  Edit(kRight);
  EXPECT_EQ(TrainingSettings.dummyStance, 0);

  struct Case {
    int stance;
    int row;
    int32_t TrainingSettingsRecord::*field;
    bool changes;
    bool dashed;
  };
  // Stance 3 locks rows 1 to 3 and leaves 4 to 6 editable. Stance 5 on row 6 still changes the
  // value although the row shows dashes, which is why the guard and the text are expected
  // separately. The last case, stance 0, shows that the same edit works on an unguarded row.
  const Case cases[] = {
      {3, 1, &TrainingSettingsRecord::dummyAction, false, true},
      {3, 2, &TrainingSettingsRecord::guardSetting, false, true},
      {3, 3, &TrainingSettingsRecord::guardMode, false, true},
      {3, 4, &TrainingSettingsRecord::airRecovery, true, false},
      {3, 5, &TrainingSettingsRecord::groundRecovery, true, false},
      {3, 6, &TrainingSettingsRecord::throwEscapeTiming, true, false},
      {4, 1, &TrainingSettingsRecord::dummyAction, false, true},
      {4, 4, &TrainingSettingsRecord::airRecovery, false, true},
      {5, 5, &TrainingSettingsRecord::groundRecovery, false, true},
      {5, 6, &TrainingSettingsRecord::throwEscapeTiming, true, true},
      {0, 1, &TrainingSettingsRecord::dummyAction, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stance " << c.stance << " row " << c.row);
    TrainingSettings = {};
    // The stance is written straight into the settings, not through row 0. To() runs at least one
    // frame afterwards, so the rows have met the new stance before the edit.
    TrainingSettings.dummyStance = c.stance;
    To(c.row);
    Edit(kRight);
    // The settings were just cleared, so one step right gives 1 where the row accepts it and
    // leaves 0 where it is guarded.
    EXPECT_EQ(TrainingSettings.*c.field, c.changes ? 1 : 0);
    EXPECT_EQ(Shown(c.row) == "--------", c.dashed);
  }
}

TEST_F(PracticeMenuTest, ValuesWrapAtTheirHighestCaption) {
  Open();
  struct Case {
    int row;
    int32_t TrainingSettingsRecord::*field;
    int highest;
    const char* caption;
  };
  const Case cases[] = {
      {2, &TrainingSettingsRecord::knockOutSetting, 4, "NO RECOVER"},
      {3, &TrainingSettingsRecord::circuitSetting, 3, "UNLIMITED"},
      {6, &TrainingSettingsRecord::attackDisplay, 2, "HIT SKILL"},
      {7, &TrainingSettingsRecord::inputDisplay, 1, "NORMAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    To(c.row);
    // Left from 0 must land on the highest value and right from there must return to 0, so two
    // edits test both ends of the range. For row 2 that is 0, 4, 0.
    Edit(kLeft);
    EXPECT_EQ(TrainingSettings.*c.field, c.highest);
    EXPECT_EQ(Shown(c.row), c.caption);
    Edit(kRight);
    EXPECT_EQ(TrainingSettings.*c.field, 0);
  }
}

TEST_F(PracticeMenuTest, DefaultResetsItsOwnPageAndCResetsOneRow) {
  // Both pages get values other than the default before opening, so a reset that reaches too far
  // would be seen.
  TrainingSettings.knockOutSetting = 2;
  TrainingSettings.circuitSetting = 1;
  TrainingSettings.counterHit = 3;
  Open();
  To(2);
  Edit(Button(kC));
  EXPECT_EQ(TrainingSettings.knockOutSetting, 0);
  EXPECT_EQ(TrainingSettings.circuitSetting, 1);  // C touches its own row only
  To(9);                                          // DEFAULT
  Edit(Button(kA));
  EXPECT_EQ(TrainingSettings.circuitSetting, 0);
  EXPECT_EQ(TrainingSettings.counterHit, 3);  // the enemy page keeps its values
  EXPECT_EQ(CurrentTrainingMenu->state.state, kTrainingActive);
}

TEST_F(PracticeMenuTest, ControllerSettingDoesNothingAndViewScreenHidesUntilAButton) {
  Open();
  To(11);
  Frame(Button(kA));
  EXPECT_EQ(CurrentTrainingMenu->state.state, kTrainingActive);
  EXPECT_EQ(CurrentTrainingMenu->visible, 1);
  To(12);
  EXPECT_EQ(Frame(Button(kA)), 0);
  EXPECT_EQ(CurrentTrainingMenu->state.state, kTrainingHidden);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(kDown), 0) << "a direction is no button";
  EXPECT_EQ(CurrentTrainingMenu->cursor, 12);
  // B normally cancels the menu, which makes it the strictest choice here: the press must be used
  // up by showing the menu again.
  EXPECT_EQ(Frame(Button(kB)), 1);
  EXPECT_EQ(CurrentTrainingMenu->state.state, kTrainingActive);
  EXPECT_EQ(Paused, 1);  // the button that brings the menu back does not close it
  Frame(Button(9));      // the hide button
  EXPECT_EQ(CurrentTrainingMenu->state.state, kTrainingHidden);
}

TEST_F(PracticeMenuTest, PageSlideTakesSixteenFramesWithItsOffsets) {
  Open();
  To(3);
  Frame(Button(kPrevious));  // the slide starts next frame
  EXPECT_EQ(CurrentTrainingMenu->state.state, kTrainingPageSlide);
  Frame();
  EXPECT_EQ(CurrentTrainingMenu->pageIndex, 1) << "page -1 wraps to the last";
  EXPECT_EQ(CurrentTrainingMenu->cursor, 0);
  // The slide starts at 1 and loses 1/16 a frame, so the first frame leaves 0.9375 and nine frames
  // leave 0.4375. Sixteenths are exact in binary floating point, so no error builds up.
  EXPECT_FLOAT_EQ(CurrentTrainingMenu->slide, 1.0f - 0.0625f) << "its first frame counts";
  TrainingMenuItem* in = Item(0);
  TrainingMenuItem* out = CurrentTrainingMenu->lists[CurrentTrainingMenu->activeList ^ 1][0];
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(in->slideDirection, 0);
  EXPECT_EQ(out->slideDirection, -1);
  EXPECT_EQ(out->selected, 0);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_FLOAT_EQ(CurrentTrainingMenu->slide, 1.0f - 9 * 0.0625f);
  // Pressed in the middle of a slide, after nine of its sixteen frames. The new slide must run its
  // full length again and not continue the old one.
  Frame(Button(kNext));  // starts it again
  Frame();
  EXPECT_EQ(CurrentTrainingMenu->pageIndex, 0);
  // The Frame() call above was already the first frame of the new slide, so the count starts at 1.
  int frames = 1;
  while (CurrentTrainingMenu->state.state == kTrainingPageSlide && frames < 40) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 16);
  EXPECT_FLOAT_EQ(CurrentTrainingMenu->slide, 0.0f);
}

TEST_F(PracticeMenuTest, FourResults) {
  struct Case {
    int row;
    int paused;
    int enter;
    int freeze;
    SceneId scene;
  };
  const Case cases[] = {
      {0, 0, 0, 0, SceneId::Battle},
      {1, 0, 1, 1, SceneId::Battle},
      {13, 0, 1, 0, SceneId::CharaSelect},
      {14, 0, 1, 0, SceneId::Title},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Each case ends the menu and changes the scene, the enter flag or the freeze request, so the
    // whole fixture state is set again before the next.
    SetUp();
    // A value other than -1, so that the reset on the way to character select can be seen.
    LastDummyStance = 2;
    // Opening on the saved row reaches each exit directly, without moving the cursor.
    SavedTrainingCursor = c.row;
    Open();
    for (int i = 0; i < 15; ++i) Frame();  // faded in
    Frame(Button(kA));
    EXPECT_GT(CloseFrames(), 10) << "the menu fades out";
    EXPECT_EQ(Paused, c.paused);
    EXPECT_EQ(SceneEnterFlag, c.enter);
    EXPECT_EQ(FreezeRequest, c.freeze);
    EXPECT_EQ(CurrentScene, c.scene);
    EXPECT_EQ(TrainingMenuOpen, 0);
    if (c.scene == SceneId::CharaSelect) {
      EXPECT_EQ(GameMode, GameMode::Practice);
      EXPECT_EQ(LastDummyStance, -1);
    }
  }
}

TEST_F(PracticeMenuTest, CommandListViewStartResumesAndDReturns) {
  Open();
  To(10);
  EXPECT_EQ(Frame(Button(kA)), 0);
  EXPECT_EQ(CurrentTrainingMenu->state.state, kTrainingCommandListView);
  // Entering the view asks for a reload, and the next frame carries it out and clears the request.
  EXPECT_EQ(CommandListReload, 1);
  Frame();
  EXPECT_EQ(CommandListReload, 0);
  Frame(Button(kD));
  EXPECT_EQ(CurrentTrainingMenu->state.state, kTrainingActive);
  EXPECT_EQ(Frame(), 1);
  Frame(Button(kA));
  Frame();
  std::memset(InputRecords, 0, sizeof InputRecords);
  InputRecords[0].start = kInputPressed;
  RunTrainingMenu();
  // One call is enough here, while the exits chosen from a row take more than ten frames to fade.
  EXPECT_EQ(CurrentTrainingMenu, nullptr) << "start closes straight away";
  EXPECT_EQ(Paused, 0);
}

TEST_F(PracticeMenuTest, CommandListScrollsWithTheHeldStickAndClamps) {
  CommandListReload = 0;
  CommandEntryCount = 10;
  CommandListScroll = 0;
  CommandListSide = 0;
  struct Case {
    int direction;
    bool holdA;
    int scroll;
  };
  // Each case starts from the scroll the previous one left, so their order matters: 0, 1, 2, 3, 2,
  // 0, 0. The diagonals 3 and 9 count as down and up, and with A held a single up frame goes from
  // 2 straight to 0.
  const Case cases[] = {{2, false, 1}, {3, false, 2}, {2, true, 3}, {8, false, 2}, {9, true, 0}, {0, false, 0}};
  for (const Case& c : cases) {
    std::memset(InputRecords, 0, sizeof InputRecords);
    InputRecords[0].menuDirection = static_cast<uint8_t>(c.direction);  // held, no change event
    if (c.holdA) InputRecords[0].buttons[kA] = kInputHeld;
    EXPECT_EQ(RunTrainingCommandList(0), 1);
    EXPECT_EQ(CommandListScroll, c.scroll) << c.direction;
    EXPECT_EQ(CommandListTopRow, c.scroll);
  }
  std::memset(InputRecords, 0, sizeof InputRecords);
  InputRecords[0].buttons[kD] = kInputPressed;
  InputRecords[0].start = kInputPressed;
  EXPECT_EQ(RunTrainingCommandList(0), 0) << "D wins over start";
  std::memset(InputRecords, 0, sizeof InputRecords);
  InputRecords[0].menuDirection = 6;
  RunTrainingCommandList(0);
  EXPECT_EQ(CommandListSide, 1);
  // Changing sides requests a reload with 2, while entering from the menu requests it with 1.
  EXPECT_EQ(CommandListReload, 2);
  // The fixture does not reset the command-list globals, so the test clears these two itself.
  CommandListReload = 0;
  CommandEntryCount = 0;
}

TEST_F(PracticeMenuTest, DummyRecordingRowStartsARecordingAndShowsItsLength) {
  Open();
  ToEnemyPage();
  To(11);
  EXPECT_EQ(Shown(11), "--\"--");
  Frame(Button(kA));
  EXPECT_EQ(PracticeFlags, kPracticeDummyRecord);
  ASSERT_NE(DummyRecording.buffer, nullptr);
  EXPECT_EQ(DummyRecording.buffer->count, 901u);
  CloseFrames();
  EXPECT_EQ(Paused, 0);
  // 900 frames later the recording limit opens the menu.
  for (int i = 0; i < 900; ++i) AppendDummyFrame();
  EXPECT_EQ(AppendDummyFrame(), 0) << "never past 900 frames";
  EXPECT_EQ(DummyRecording.frameCount, 900u);
  DrawRecordingStatus();
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(TrainingMenuRequest, 1);
  // This frame answers the request: it ends the recording, rewinds playback and opens on the enemy
  // page, where the menu was left.
  Frame();
  EXPECT_EQ(PracticeFlags, 0);
  EXPECT_EQ(DummyRecordingDone, 1);
  EXPECT_EQ(DummyRecording.playPosition, 0u);
  EXPECT_EQ(CurrentTrainingMenu->pageIndex, 1);
  EXPECT_EQ(Shown(11), "15\"00");
}

TEST_F(PracticeMenuTest, AFailedAllocationResumesTheBattle) {
  NewTrainingMenu = [] { return static_cast<TrainingMenu*>(nullptr); };
  // The flags are set by hand because Open() asserts that a menu exists.
  Paused = 1;
  TrainingMenuRequest = 1;
  TrainingMenuOpen = 1;
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(CurrentTrainingMenu, nullptr);
  EXPECT_EQ(Paused, 0);
  EXPECT_EQ(TrainingMenuOpen, 0);
  // The failed request is spent. The next frame finds nothing to do and does not try the
  // allocation again.
  EXPECT_EQ(Frame(), 0);
}

}  // namespace
