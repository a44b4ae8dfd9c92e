// The practice overlays: the state bar's flags and colours, hurt-box counting, the
// input history's rows and the info panel's frame ranges and lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/Kvt6Data.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "scenes/Practice.h"
#include "scenes/PracticeDisplays.h"
#include "scenes/PracticeMenu.h"
#include "scenes/SceneManager.h"
#include "app/PlayerInput.h"
#include "battle/GameMode.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"

namespace {

// The constructor links object to frame and frame to status inside the same Fighter. Copying
// f.object into a player slot copies the pointer, so the slot still reads this Fighter's frame and
// the Fighter must outlive that use. Copying a whole Fighter would leave the copy pointing at the
// original.
struct Fighter {
  FrameStatus status{};
  Kvt6Frame frame{};
  BattleObject object{};
  Fighter() {
    frame.status = &status;
    object.currentFrame = &frame;
  }
};

TEST(PracticeStateBar, FlagsFromTheFrameStatus) {
  struct Case {
    uint8_t ascn, ascs, asmv;
    uint32_t asf1;
    int display;
    uint32_t flags;
  };
  // ASCN picks one bit of the low nibble and ASCS one of the next: 1 and 2 give 0x02 | 0x40 =
  // 0x42. Values above 3 give no bit, as 4 and 9 show. Bit 0 of ASF1 adds 0x100 and bit 2 adds
  // 0x200, so 5 adds 0x300. ASMV 1 clears everything while ASMV 2 does not, and statusDisplay 0
  // gives 0 whatever the frame says.
  const Case cases[] = {
      {0, 0, 0, 0, 1, 0x11},   {1, 2, 0, 0, 1, 0x42},    {3, 3, 0, 0, 1, 0x88},  {4, 9, 0, 0, 1, 0x00},
      {0, 1, 0, 1, 1, 0x121},  {2, 0, 0, 4, 1, 0x214},   {2, 0, 0, 5, 1, 0x314}, {2, 0, 1, 5, 1, 0},
      {2, 0, 0, 5, 0, 0},      {2, 0, 2, 0, 1, 0x14},
  };
  for (const Case& c : cases) {
    Fighter f;
    f.status.ASCN = c.ascn;
    f.status.ASCS = c.ascs;
    f.status.ASMV = c.asmv;
    f.status.ASF1 = c.asf1;
    TrainingSettings.statusDisplay = c.display;
    EXPECT_EQ(GetFighterStateFlags(&f.object), c.flags) << int(c.ascn) << " " << int(c.ascs) << " " << c.asf1;
  }
  TrainingSettings = {};
}

TEST(PracticeStateBar, HalvesTakeTheirNibblesColour) {
  testsupport::GfxRecordingGraphics g;
  struct Quad {
    float x0, x1;
    uint32_t colour;
  };
  struct Case {
    uint32_t flags;
    std::vector<Quad> quads;
  };
  // The low nibble colours the left half and the next one the right: 0x21 is red (1) on the left
  // and green (2) on the right. A nibble without exactly one known bit, such as 3 or 0, is drawn
  // black. In the split cases 80 / 3 is cut to 26, so the colour ends at 10 + 52 = 62 on the left
  // or 90 + 52 = 142 on the right, and the rest of that half is orange.
  const Case cases[] = {
      {0x21, {{10, 90, 0x80C80000}, {90, 170, 0x8000C800}}},
      {0x84, {{10, 90, 0x800000C8}, {90, 170, 0x80C8C800}}},
      {0x03, {{10, 90, 0x80000000}, {90, 170, 0x80000000}}},
      // 0x200 splits the left half, 0x100 the right: 2 x (80 / 3) = 52 pixels of colour.
      {0x211, {{10, 62, 0x80C80000}, {62, 90, 0x80C86432}, {90, 170, 0x80C80000}}},
      {0x111, {{10, 90, 0x80C80000}, {90, 142, 0x80C80000}, {142, 170, 0x80C86432}}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ClearDrawList(&DefaultDrawList);
    // The arguments are width 160, x 10, y 80 and height 12, which gives the halves 10-90 and
    // 90-170 and the rows 80 to 92 checked below.
    DrawStateBar(160, 10, 80, 12, c.flags);
    std::vector<testsupport::QueuedDraw> got = testsupport::QueuedOn(716);
    ASSERT_EQ(got.size(), c.quads.size()) << i;
    // Each quad may match any wanted one, so the order in which the halves are queued is free; the
    // size check above catches missing or extra quads.
    for (size_t q = 0; q < got.size(); ++q) {
      bool found = false;
      for (const Quad& want : c.quads)
        found = found || (want.x0 == got[q].x0 && want.x1 == got[q].x1 && want.colour == got[q].colour);
      EXPECT_TRUE(found) << i << ": quad at " << got[q].x0 << "-" << got[q].x1 << " colour " << std::hex
                         << got[q].colour;
      EXPECT_EQ(got[q].y0, 80.0f);
      EXPECT_EQ(got[q].y1, 92.0f);
    }
  }
  ClearDrawList(&DefaultDrawList);
}

TEST(PracticeHurtBoxes, CountsTheFilledSlotsAfterTheFirst) {
  FrameBox box{};
  struct Case {
    uint8_t count;
    std::vector<int> filled;
    int expected;
  };
  // Slot 0 is never counted and the scan ends at slot 8. For 12 slots with 1, 8, 9 and 11 filled
  // only 1 and 8 count, giving 2; nine slots with 1 to 8 filled give the largest result here, 8.
  const Case cases[] = {
      {0, {}, 0},           {1, {0}, 0},          {2, {0}, 0},         {2, {1}, 1},
      {5, {0, 1, 3, 4}, 3}, {12, {1, 8, 9, 11}, 2}, {9, {1, 2, 3, 4, 5, 6, 7, 8}, 8},
  };
  for (const Case& c : cases) {
    // One null entry is kept even for a count of 0, so HRNM_slots points at a real element.
    std::vector<FrameBox*> slots(std::max<int>(c.count, 1), nullptr);
    for (int s : c.filled) slots[static_cast<size_t>(s)] = &box;
    Kvt6Frame frame{};
    frame.HRNM_slotCount = c.count;
    frame.HRNM_slots = slots.data();
    EXPECT_EQ(CountHurtBoxes(frame), c.expected) << int(c.count);
  }
}

class PracticeInputHistory : public ::testing::Test {
 protected:
  void SetUp() override { ClearInputHistory(); }
  // One call stands for the same input held for that many frames, as PushInputHistoryRow is called
  // once per frame.
  void Hold(uint32_t buttons, int direction, int frames) {
    for (int i = 0; i < frames; ++i) PushInputHistoryRow(buttons, direction, 0);
  }
  const TrainingInputHistoryRecord& h = TrainingInputHistory;
};

// The row counts up to 180, and the next identical frame empties the list and starts a new row at
// 1. The last hold of 1500 frames passes that limit several times and must still leave one row.
TEST_F(PracticeInputHistory, HeldInputGrowsOneRowThenRestartsAfter180Frames) {
  Hold(1, 0, 179);
  ASSERT_EQ(h.count, 1);
  EXPECT_EQ(h.rows[0].holdFrames, 179);
  Hold(1, 0, 1);
  EXPECT_EQ(h.rows[0].holdFrames, 180);
  Hold(1, 0, 1);  // 180 frames after the row was made the list starts again
  ASSERT_EQ(h.count, 1);
  EXPECT_EQ(h.rows[0].holdFrames, 1);
  Hold(1, 0, 1500);
  EXPECT_EQ(h.count, 1) << "holding never adds a row: every 180 frames the list starts again";
}

TEST_F(PracticeInputHistory, TapsAndDirectionChangesMakeRows) {
  Hold(1, 0, 2);
  Hold(0, 0, 1);
  Hold(1, 0, 1);  // a second tap after a neutral frame
  // The neutral frame makes no row and adds nothing to the first tap's count, but it does separate
  // the taps: without it the third press would have extended the first row.
  EXPECT_EQ(h.count, 2);
  Hold(0, 6, 3);
  Hold(1, 6, 1);  // A while holding forward
  ASSERT_EQ(h.count, 4);
  // Row 0 is the newest. Reading back from it: A with forward, forward alone for 3 frames, the
  // second tap, and at index 3 the first tap with its 2 frames.
  EXPECT_EQ(h.rows[0].direction, 6);
  EXPECT_EQ(h.rows[0].buttons, 1u);
  EXPECT_EQ(h.rows[1].holdFrames, 3);
  EXPECT_EQ(h.rows[3].holdFrames, 2);
}

TEST_F(PracticeInputHistory, TheThirtyThirdRowPushesTheOldestOut) {
  // Consecutive pushes always differ in direction, so each makes a row. The newest comes from i =
  // 32 and has direction 1 + 5 = 6; the oldest kept comes from i = 1 and has direction 2, after i
  // = 0 fell out.
  for (int i = 0; i < 33; ++i) Hold(0, 1 + i % 9, 1);
  EXPECT_EQ(h.count, 32);
  EXPECT_EQ(h.rows[0].direction, 1 + 32 % 9);
  EXPECT_EQ(h.rows[31].direction, 2) << "the first row was pushed out";
}

TEST(PracticeInputHistoryDraw, ShowsThirteenRowsAndCapsTheCountAt999) {
  testsupport::GfxRecordingGraphics g;
  PlayerSlots[0].active = 1;
  Fighter f;
  PlayerSlots[0].object = f.object;
  SideRecords[0].currentMember = 0;
  HumanSide = 0;
  ClearInputHistory();
  // Buttons 1 and 2 alternate, so 20 separate rows exist, more than are shown. The last push is i
  // = 19 with buttons 2.
  for (int i = 0; i < 20; ++i) PushInputHistoryRow(static_cast<uint32_t>(1 + i % 2), 0, 0);
  TrainingInputHistory.rows[0].holdFrames = 5000;
  // Bit 13 of buttonState has to match the newest row's buttons value 2. Otherwise
  // DrawInputHistory would add a row instead of raising 5000 to 5001.
  PlayerSlots[0].object.buttonState = 1u << 13;  // B held: the row count grows
  PlayerSlots[0].object.displayDirection = 0;
  ClearDrawList(&DefaultDrawList);
  DrawInputHistory();
  EXPECT_EQ(TrainingInputHistory.rows[0].holdFrames, 5001) << "the stored count keeps rising";
  // Each shown row: a state bar of two halves on layer 716 plus its icons.
  int bars = 0;
  // The half-bar width of 80 tells bar quads from the icons that share layer 716.
  for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(716))
    if (d.x1 - d.x0 == 80.0f) ++bars;
  EXPECT_EQ(bars, 2 * kInputHistoryShown);
  PlayerSlots[0] = {};
  ClearInputHistory();
  ClearDrawList(&DefaultDrawList);
}

TEST(PracticeInfoPanel, StrikeInvulnerableStretchFromThreeToTen) {
  Fighter f;
  TrainingFrameCounter = 0;
  // The trackers and the frame counter are globals that live across tests, so they are reset both
  // before and after use.
  for (FrameRangeTracker& t : TrainingTrackers) t = {};
  Paused = 0;
  // Formats the whole panel from the current trackers and returns line i with its colour; it can
  // be called mid-run because UpdateTrainingFrameRanges does the advancing.
  auto Line = [&](int i) {
    TrainingInfoLines lines;
    FormatTrainingInfo(&f.object, 0, &lines);
    return std::make_pair(std::string(lines.text[i]), lines.colour[i]);
  };
  // "打撃無敵発生" in Shift-JIS.
  const std::string strike = "\x91\xC5\x8C\x82\x96\xB3\x93G\x94\xAD\x90\xB6";
  f.frame.HRNM_slotCount = 0;
  for (int frame = 0; frame < 14; ++frame) {
    // Frames count from 0 and both ends are included, so the timer is set for frames 3 to 10. At
    // frame 5 the range is still open, "3-" in red; once closed it reads "3-10F" in cyan.
    f.object.invulnTimer = frame >= 3 && frame <= 10 ? 1 : 0;
    UpdateTrainingFrameRanges(&f.object);
    if (frame == 5) {
      EXPECT_EQ(Line(5).first, strike + " 3-");
      EXPECT_EQ(Line(5).second, 0xFFFF0000u);
    }
  }
  EXPECT_EQ(Line(5).first, strike + "     3-10F");
  EXPECT_EQ(Line(5).second, 0xFF00FFFFu);
  // No hurt box the whole time: still running, red.
  EXPECT_EQ(Line(7).second, 0xFFFF0000u);
  // A frame whose status has ASMV resets the counter.
  f.status.ASMV = 1;
  UpdateTrainingFrameRanges(&f.object);
  EXPECT_EQ(TrainingFrameCounter, 0);
  // The fixed lines: no proration yet reads 100%.
  EXPECT_EQ(Line(3).first, std::string("\x95\xE2\x90\xAE\x92l            100%"));
  for (FrameRangeTracker& t : TrainingTrackers) t = {};
  TrainingFrameCounter = 0;
}

// The fighter's super-armour counter and reverse-penalty gauge as the panel shows them.
TEST(PracticeInfoPanel, SuperArmourAndReversePenaltyFromTheFighter) {
  Fighter f;
  TrainingFrameCounter = 0;
  for (FrameRangeTracker& t : TrainingTrackers) t = {};
  Paused = 0;
  f.frame.HRNM_slotCount = 0;
  // "スーパーアーマー" and "リバースペナルティ" in Shift-JIS.
  const std::string armour = "\x83X\x81[\x83p\x81[\x83""A\x81[\x83}\x81[";
  // The literal is broken before e and B because a hex escape swallows every hex digit after it:
  // \x83e would be read as one value, not as the byte 0x83 followed by the letter.
  const std::string reverse = "\x83\x8A\x83o\x81[\x83X\x83y\x83i\x83\x8B\x83""e\x83""B      ";
  struct Case {
    int16_t counter;
    int16_t penalty;
    std::string armourLine;
    uint32_t colour;
    std::string reverseLine;
  };
  // The rows depend on each other, since the trackers carry over from one to the next. The third
  // still reads 12F although the counter has dropped to 11, and the fourth keeps that text with
  // only the colour back to idle. The gauge is scaled so that 10000 reads 55.0%, hence 5000 reads
  // 27.5%.
  const Case cases[] = {
      {0, 0, armour, 0xFF00FFFFu, reverse + "0.0%"},
      // Armour begins: the range runs with the counter's value when it began.
      {12, 10000, armour + "\x94\xAD\x90\xB6 12F\x8Cp\x91\xB1", 0xFFFF0000u, reverse + "55.0%"},
      {11, 5000, armour + "\x94\xAD\x90\xB6 12F\x8Cp\x91\xB1", 0xFFFF0000u, reverse + "27.5%"},
      // Over: idle, the text kept with the value.
      {0, 0, armour + "\x94\xAD\x90\xB6 12F\x8Cp\x91\xB1", 0xFF00FFFFu, reverse + "0.0%"},
  };
  for (const Case& c : cases) {
    f.object.armourCounter = c.counter;
    f.object.reversePenalty = c.penalty;
    UpdateTrainingFrameRanges(&f.object);
    TrainingInfoLines lines;
    FormatTrainingInfo(&f.object, 0, &lines);
    EXPECT_EQ(std::string(lines.text[8]), c.armourLine) << c.counter;
    EXPECT_EQ(lines.colour[8], c.colour) << c.counter;
    EXPECT_EQ(std::string(lines.text[4]), c.reverseLine) << c.penalty;
  }
  for (FrameRangeTracker& t : TrainingTrackers) t = {};
  TrainingFrameCounter = 0;
}

TEST(PracticePauseCheck, DisplaysFollowTheirSettingsUntilStartOpensTheMenu) {
  testsupport::GfxRecordingGraphics g;
  GameMode = GameMode::Practice;
  CurrentScene = SceneId::Battle;
  HumanSide = 0;
  Paused = 0;
  PracticeFlags = 0;
  TrainingMenuOpen = 0;
  PlayerSlots[0].active = 1;
  Fighter f;
  PlayerSlots[0].object = f.object;
  SideRecords[0].currentMember = 0;
  std::memset(InputRecords, 0, sizeof InputRecords);
  TrainingSettings = {};
  TrainingSettings.attackDisplay = 2;  // HIT SKILL: nothing
  // A row is put in beforehand so that the empty history after CheckPracticePause proves it was
  // cleared.
  PushInputHistoryRow(1, 0, 0);
  ClearDrawList(&DefaultDrawList);
  CheckPracticePause();
  EXPECT_TRUE(testsupport::QueuedOn(510).empty());
  EXPECT_TRUE(testsupport::QueuedOn(716).empty());
  EXPECT_EQ(TrainingInputHistory.count, 0) << "the input display off empties the history";
  TrainingSettings.statusDisplay = 1;
  ClearDrawList(&DefaultDrawList);
  CheckPracticePause();
  // The zeroed frame status gives flags 0x11, which has no split, so one bar is exactly two quads.
  EXPECT_EQ(testsupport::QueuedOn(716).size(), 2u);
  // The status display is still switched on here, so the empty layer 716 below comes from the menu
  // opening and not from the settings.
  InputRecords[0].start = kInputPressed;
  ClearDrawList(&DefaultDrawList);
  CheckPracticePause();
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(TrainingMenuOpen, 1);
  EXPECT_NE(CurrentTrainingMenu, nullptr);
  EXPECT_TRUE(testsupport::QueuedOn(716).empty()) << "no displays under the visible menu";
  // Running the menu outside the battle scene ends it, so CurrentTrainingMenu does not leak into
  // the next test. The scene is put back afterwards.
  CurrentScene = SceneId::Title;
  RunTrainingMenu();
  CurrentScene = SceneId::Battle;
  Paused = 0;
  PlayerSlots[0] = {};
  TrainingSettings = {};
  std::memset(InputRecords, 0, sizeof InputRecords);
  ClearDrawList(&DefaultDrawList);
}

}  // namespace
