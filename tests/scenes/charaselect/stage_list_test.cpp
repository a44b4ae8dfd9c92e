// The stage list's input, fade, rows and the random stage draw.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpManager.h"
#include "_SrcOld/soundproc.h"
#include "app/PlayerInput.h"
#include "battle/Stage.h"
#include "scenes/StageSelect.h"
#include "support/cpu_texture_graphics.h"
#include "support/queued_draws.h"

namespace {

// Drives the stage list through its globals, which the fixture resets around each test. A test
// fills StageList with Make, writes a side's input with Press, then calls UpdateStageList for the
// selection and result or DrawStageList for the fade and scroll.
class StageListPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    Clear();
    ClearDrawList(&DefaultDrawList);
  }
  void TearDown() override {
    Clear();
    ClearDrawList(&DefaultDrawList);
  }
  // Also needed on the way out: Make stores pointers into entries_, which dies with the fixture,
  // so leftover slots would dangle.
  void Clear() {
    for (int i = 0; i < kStageListSize; ++i) ::StageList[i] = nullptr;
    std::memset(InputRecords, 0, sizeof InputRecords);
    for (uint8_t& e : SelectInputEnabled) e = 0;
    SelectedStage = 0;
    SelectedStageByte = 0;
    // Scroll comes first and fade second; fade 1 is fully hidden, 0 fully shown.
    StageListState = {0.0f, 1.0f};
    ClearSoundRequests();
  }
  void Make(std::initializer_list<int> stages) {
    for (int s : stages) ::StageList[s] = &entries_[s];
  }
  // Replaces the side's whole record, so an earlier press does not linger. Digit 0 gives no
  // direction and button -1 no button.
  static void Press(int side, uint8_t digit, int button = -1) {
    std::memset(&InputRecords[side], 0, sizeof InputRecords[side]);
    if (digit) InputRecords[side].menuDirection = static_cast<uint8_t>(digit | kInputChanged);
    if (button >= 0) InputRecords[side].buttons[button] = kInputPressed | kInputHeld;
  }
  StageListEntry entries_[kStageListSize] = {};
};

// The stops form a ring that includes 0, the random entry: digit 8 from 0 wraps to 97, and digit 2
// from 97 returns to 0. Fade is still 1 here, so stepping does not wait for it.
TEST_F(StageListPanel, StepsSkipUnavailableStagesAndWrap) {
  Make({2, 5, 40, 97});
  SelectInputEnabled[0] = 1;
  const struct {
    int from;
    uint8_t digit;
    int to;
    float scroll;
  } cases[] = {
      {0, 8, 97, 1.0f},  {97, 2, 0, -1.0f}, {0, 2, 2, -1.0f},  {2, 2, 5, -1.0f},
      {5, 8, 2, 1.0f},   {40, 2, 97, -1.0f}, {2, 8, 0, 1.0f},  {5, 4, 5, 0.0f},
  };
  for (const auto& c : cases) {
    SelectedStage = c.from;
    StageListState.scroll = 0.0f;
    ClearSoundRequests();
    Press(0, c.digit);
    EXPECT_EQ(UpdateStageList(), 0);
    EXPECT_EQ(SelectedStage, c.to) << c.from << " dir " << int(c.digit);
    EXPECT_EQ(StageListState.scroll, c.scroll) << c.from;
    EXPECT_EQ(SoundRequests[150] != 0, c.scroll != 0.0f) << c.from;
  }
}

TEST_F(StageListPanel, WithNoStageStepsLandOnRandom) {
  SelectInputEnabled[0] = 1;
  for (uint8_t digit : {uint8_t(8), uint8_t(2)}) {
    Press(0, digit);
    UpdateStageList();
    EXPECT_EQ(SelectedStage, 0);
  }
}

// Confirming needs a fade of exactly 0, as the 0.001 case shows, while button 1 leaves at 0 and
// 0.7 alike. Buttons 0, 2 and 3 confirm; button 4 does nothing.
TEST_F(StageListPanel, ConfirmOnlyOnceFadedInAndBackLeaves) {
  SelectInputEnabled[1] = 1;
  const struct {
    float fade;
    int button;
    int result;
  } cases[] = {{0.5f, 0, 0}, {0.001f, 2, 0}, {0.0f, 0, 255}, {0.0f, 2, 255}, {0.0f, 3, 255},
               {0.0f, 4, 0}, {0.0f, 1, -1},  {0.7f, 1, -1}};
  for (const auto& c : cases) {
    StageListState.fade = c.fade;
    ClearSoundRequests();
    Press(1, 0, c.button);
    EXPECT_EQ(UpdateStageList(), c.result) << c.fade << " button " << c.button;
    EXPECT_EQ(SoundRequests[151] != 0, c.result == 255);
  }
}

// The record is written once, so the press has to survive the frames that refuse it.
// DrawStageList(1) is what lowers the fade; without that call the loop would run to its limit of
// 200.
TEST_F(StageListPanel, APressHeldThroughTheFadeConfirmsOnceFaded) {
  SelectInputEnabled[0] = 1;
  Press(0, 0, 0);
  int frames = 0, result = 0;
  while (result == 0 && frames < 200) {
    result = UpdateStageList();
    DrawStageList(1);
    ++frames;
  }
  EXPECT_EQ(result, 255);
  EXPECT_GT(frames, 10);
  EXPECT_EQ(StageListState.fade, 0.0f);
}

TEST_F(StageListPanel, SidesWithoutInputAreSkipped) {
  Press(0, 0, 1);
  Press(1, 0, 1);
  EXPECT_EQ(UpdateStageList(), 0);
  SelectInputEnabled[1] = 1;
  EXPECT_EQ(UpdateStageList(), -1);
}

// One draw takes fade from 1 to 0.9275 and scroll from 1 to 0.9. Both stop at their limits: scroll
// -0.05 lands on 0, and fade reaches exactly 0, which confirming depends on.
TEST_F(StageListPanel, FadeAndScrollLaws) {
  StageListState = {1.0f, 1.0f};
  DrawStageList(1);
  EXPECT_FLOAT_EQ(StageListState.fade, 1.0f - 0.0625f - 0.01f);
  EXPECT_FLOAT_EQ(StageListState.scroll, 0.9f);
  StageListState = {-0.05f, 0.5f};
  DrawStageList(0);
  EXPECT_FLOAT_EQ(StageListState.fade, 0.5f + 0.0625f + 0.01f);
  EXPECT_FLOAT_EQ(StageListState.scroll, 0.0f);
  StageListState = {0.0f, 0.005f};
  DrawStageList(1);
  EXPECT_EQ(StageListState.fade, 0.0f);
  StageListState = {0.0f, 0.99f};
  DrawStageList(0);
  EXPECT_EQ(StageListState.fade, 1.0f);
}

// The values fit 255 * (1 - distance / 9) cut to a whole number, with distance k + scroll above
// and k - scroll below. Row 1 below at scroll -1 has distance 2, so 255 * 7 / 9 gives 198. Past 9
// the alpha stays 0, and distance 0 yields 254.
TEST_F(StageListPanel, RowAlphasFallWithDistanceAndFollowTheScroll) {
  const struct {
    int k, below;
    float scroll, visibility;
    int alpha;
  } cases[] = {
      {1, 0, 0.0f, 1.0f, 226}, {1, 1, 0.0f, 1.0f, 226}, {8, 0, 0.0f, 1.0f, 28}, {9, 1, 0.0f, 1.0f, 0},
      {1, 0, -1.0f, 1.0f, 254}, {1, 1, 1.0f, 1.0f, 254},   {1, 1, -1.0f, 1.0f, 198}, {9, 0, -1.0f, 1.0f, 28},
      {9, 1, -0.5f, 1.0f, 0},  {4, 0, 0.0f, 0.5f, 70},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StageRowAlpha(c.k, c.below, c.scroll, c.visibility), c.alpha)
        << c.k << (c.below ? " below " : " above ") << c.scroll;
  }
}

TEST_F(StageListPanel, LabelsMarkTheStagesKeptOutOfVersus) {
  const struct {
    int stage;
    const char* label;
  } cases[] = {{0, "RANDOM"}, {1, "BG 1"}, {3, "BG 3 ( not use VS )"}, {22, "BG 22"}, {99, "BG 99 ( not use VS )"}};
  for (const auto& c : cases) {
    char label[40];
    FormatStageLabel(c.stage, label, sizeof label);
    EXPECT_STREQ(label, c.label);
  }
  int excluded = 0;
  for (int s = 0; s < kStageListSize; ++s) excluded += IsVersusStage(s) == 0;
  // Counted over the whole table, so an added or dropped exclusion fails here even when the labels
  // above still match.
  EXPECT_EQ(excluded, 21);
}

TEST_F(StageListPanel, PanelDrawsBarAndShadeOnlyWhileNotHidden) {
  testsupport::CpuTextureGraphics graphics;
  Make({1, 2});
  StageListState = {0.0f, 1.0f};
  DrawStageList(0);
  EXPECT_TRUE(testsupport::QueuedDraws().empty());
  StageListState = {0.0f, 0.5f};
  DrawStageList(1);
  // Read after the draw, because DrawStageList moves the fade first and draws with the new value.
  float v = 1.0f - StageListState.fade;
  auto shade = testsupport::QueuedOn(486);
  ASSERT_EQ(shade.size(), 1u);
  EXPECT_EQ(shade[0].colour >> 24, static_cast<uint32_t>(v * 100.0f));
  auto bar = testsupport::QueuedOn(487);
  ASSERT_EQ(bar.size(), 3u);
  std::set<std::pair<float, float>> spans;
  for (const auto& d : bar) spans.insert({d.x0, d.y0});
  EXPECT_TRUE(spans.count({64.0f, 200.0f}) && spans.count({96.0f, 200.0f}) && spans.count({416.0f, 200.0f}));
}

// The pool is the present stages minus the listed ones, in ascending order. A random number of 6
// with the four versus stages gives 6 % 4 = 2, hence stage 22. Seeding twice lets PickRandomStage
// see the number the expectation used.
TEST_F(StageListPanel, RandomDrawTakesTheEntryOfTheModuloRule) {
  Make({1, 3, 4, 10, 22, 57, 60});
  const struct {
    const int* list;
    std::vector<int> pool;
  } cases[] = {{VersusStageExclusions, {1, 10, 22, 60}},
               {StoryStageExclusions, {1, 3, 4, 10, 22, 60}},
               {nullptr, {1, 3, 4, 10, 22, 57, 60}}};
  for (const auto& c : cases) {
    for (int seed : {1, 77, 4242}) {
      SeedRandomStream(seed, kGlobalRandomStream);
      int expected = c.pool[static_cast<unsigned>(NextRandom()) % c.pool.size()];
      SeedRandomStream(seed, kGlobalRandomStream);
      PickRandomStage(c.list);
      EXPECT_EQ(SelectedStage, expected) << seed;
      EXPECT_EQ(SelectedStageByte, expected);
    }
  }
  for (int i = 0; i < 50; ++i) {
    PickRandomVersusStage();
    EXPECT_EQ(IsVersusStage(SelectedStage), 1) << SelectedStage;
    PickRandomStoryStage();
    EXPECT_NE(SelectedStage, 57);
  }
}

// Stages 3 and 99 are both barred from versus, which leaves an empty pool; the fallback is 1 even
// though slot 1 is null.
TEST_F(StageListPanel, RandomDrawWithoutStagesLeavesStageOne) {
  Make({3, 99});
  SelectedStage = 42;
  PickRandomVersusStage();
  EXPECT_EQ(SelectedStage, 1);
  EXPECT_EQ(SelectedStageByte, 1);
}

}  // namespace
