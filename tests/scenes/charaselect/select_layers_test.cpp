// The character select layers on the draw commands at chosen frames: the timer, the
// chains, streaks, rings and sparks, the icon reveal, the style disks, the colour
// grids and the opening of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpManager.h"
#include "app/AppFrame.h"
#include "app/Easing.h"
#include "app/SysFont.h"
#include "app/TextureFiles.h"
#include "arcade/GameSettings.h"
#include "formats/image_writer.h"
#include "scenes/BattleResets.h"
#include "scenes/CharaSelect.h"
#include "scenes/CharaSelectLayers.h"
#include "scenes/CharaSelectPortraits.h"
#include "scenes/SelectCursor.h"
#include "support/cpu_texture_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"
#include "support/test_fighter.h"

namespace {

using testsupport::QueuedDraw;
using testsupport::QueuedOn;

// Cells are numbered row by row, so Cell(1, 3) is kGridColumns + 3.
constexpr int Cell(int row, int column) { return row * kGridColumns + column; }

// The layers keep their state in globals, so the fixture puts known values there before a test and
// frees what was loaded afterwards. cwd_ is built from dir_.path(), so dir_ has to stay declared
// before it; reverse destruction then ends cwd_ while the directory object still exists.
class SelectLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here leaves SetUp, and GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(cwd_.entered());
    const struct {
      const char* name;
      int w, h;
    } pictures[] = {{"csel_bg00", 64, 64},     {"csel_bg01", 64, 64},     {"color_mask00", 32, 32},
                    {"color_mask01", 32, 32},  {"csel_Part00", 512, 256}, {"csel_Chain00", 32, 64},
                    {"csel_Chain01", 16, 64},  {"csel_Eg00", 512, 224},   {"csel_ef00", 128, 128},
                    {"csel_icon00", 480, 512}, {"csel_Cursor00", 512, 192}, {"csel_Disk00", 64, 64},
                    {"csel_Disk01", 64, 64},   {"csel_style00", 512, 332}};
    for (const auto& p : pictures) {
      std::string path = std::string(".\\grp\\c_sel_OS\\") + p.name + ".bmp";
      ASSERT_TRUE(testsupport::WriteGameFile(dir_.path(), path, testsupport::WriteBmp(testsupport::Picture(p.w, p.h))));
    }
    // A private copy lets a test change limits without touching DefaultGameSettings.
    // LoadedSettings then points into the fixture, which is why TearDown has to null it before the
    // fixture goes away.
    settings_ = DefaultGameSettings;
    settings_.HiddenChara = 1;
    LoadedSettings = &settings_;
    std::memset(SelectCursors, 0, sizeof SelectCursors);
    GridVisible = 0;
    TwoPlayerEntry = 0;
    // A negative time means no limit: it is not counted down, it formats as empty text and it is
    // drawn as the infinity sign.
    SelectTimer = -1.0f;
    CharaSelectFrameCount = 0;
    FillSelectGrid();
    ClearDrawList(&DefaultDrawList);
    SeedRandomStream(1234, kGlobalRandomStream);
  }
  // This runs after every test, so the free calls also meet layers that the test never loaded.
  void TearDown() override {
    FreeCselBackground();
    FreeChains();
    FreeStreaks();
    FreeFloorEffects();
    FreeIconGrid();
    FreeStyleDisks();
    // Only tests that call OwnSlots have this array. Nulling the pointer after the delete keeps
    // the next test from freeing it again.
    if (PortraitSlots) {
      delete[] PortraitSlots;
      PortraitSlots = nullptr;
    }
    if (SceneRenderTargets[3]) FreeTexture(SceneRenderTargets[3]);
    SceneRenderTargets[3] = nullptr;
    LoadedSettings = nullptr;
    GridVisible = 0;
    TwoPlayerEntry = 0;
    ClearDrawList(&DefaultDrawList);
  }
  // Allocates the two slots that TearDown deletes. Call it at most once per test, since a second
  // call would overwrite the pointer and leak the first array.
  void OwnSlots() {
    PortraitSlots = new PortraitSlot[2];
    for (int s = 0; s < 2; ++s) InitPortraitSlot(&PortraitSlots[s], s);
  }
  std::vector<QueuedDraw> On(int layer) { return QueuedOn(layer); }
  // Only empties the queue; the caller must call the draw function next. Without this, quads from
  // earlier draws would still be counted.
  static void Redraw() { ClearDrawList(&DefaultDrawList); }

  GameSettings settings_{};
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
  testsupport::CpuTextureGraphics graphics_;
};

TEST(SelectTimerText, CapsAtNinetyNineAndPulsesTowardRed) {
  const struct {
    float seconds;
    const char* text;
    int low;  // green and blue of the colour
  } cases[] = {
      {120.0f, "99.99", 255}, {20.0f, "20.00", 255}, {12.34f, "12.34", 255}, {10.0f, "10.00", 255},
      {9.5f, "09.50", 128},   {9.99f, "09.99", 3},    {9.0f, "09.00", 255},   {4.75f, "04.75", 128},
      {4.5f, "04.50", 255},   {0.0f, "00.00", 255},   {-1.0f, "", 255},
  };
  // Between 10 and 5 seconds the sampled colours fit one pulse a second: 9.99 is almost fully red,
  // 9.5 is halfway and 9.0 is white again. Below 5 they fit two: 4.75 is already halfway and 4.5
  // is white, where 9.5 was still at 128.
  for (const auto& c : cases) {
    char text[8];
    FormatTimerText(c.seconds, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.seconds;
    uint32_t colour = TimerColour(c.seconds, 1.0f);
    // Alpha and red stay full while green and blue drop together, so the text moves from white to
    // red without fading.
    EXPECT_EQ(colour >> 16, 0xFFFFu) << c.seconds;
    EXPECT_NEAR(static_cast<int>(colour & 0xFF), c.low, 1) << c.seconds;
    EXPECT_EQ((colour >> 8) & 0xFF, colour & 0xFF);
  }
  // The second argument scales the alpha, so zero makes the timer fully transparent.
  EXPECT_EQ(TimerColour(20.0f, 0.0f) >> 24, 0u);
}

TEST_F(SelectLayers, TheTimerShowsDigitsOrTheInfinitySignOnceTheGridIsVisible) {
  LoadCselBackground(0);
  SelectTimer = 120.0f;
  DrawCselBackground();
  // Layer 456 also carries other background quads. Counting them while the timer is hidden lets
  // the later checks measure only what the timer adds.
  size_t hidden = On(456).size();
  GridVisible = 1;
  CselBackground.timerAlpha = 1.0f;
  Redraw();
  DrawCselBackground();
  std::vector<QueuedDraw> draws = On(456);
  ASSERT_EQ(draws.size(), hidden + 6);  // the label, four digits and the point
  std::vector<float> xs;
  for (const QueuedDraw& d : draws) {
    // The digits and the point share y 336, which separates them from the label. Sorting makes the
    // check independent of draw order.
    if (d.y0 == 336.0f) xs.push_back(d.x0);
  }
  std::sort(xs.begin(), xs.end());
  // A digit advances 21 pixels and the point 12: 272, 293, then the point at 314, then 326 and
  // 347.
  EXPECT_EQ(xs, (std::vector<float>{272, 293, 314, 326, 347}));
  SelectTimer = -1.0f;
  Redraw();
  DrawCselBackground();
  draws = On(456);
  // Without a limit the timer adds just the label and one sign, 48 pixels wide from 296 to 344 and
  // so centred on 320.
  ASSERT_EQ(draws.size(), hidden + 2);
  bool infinity = false;
  for (const QueuedDraw& d : draws) infinity = infinity || (d.x0 == 296.0f && d.y0 == 336.0f && d.x1 == 344.0f);
  EXPECT_TRUE(infinity);
  // The colour pulses below 10 seconds.
  SelectTimer = 9.5f;
  Redraw();
  DrawCselBackground();
  bool pulsed = false;
  for (const QueuedDraw& d : On(456)) pulsed = pulsed || (d.y0 == 336.0f && d.colour == TimerColour(9.5f, 1.0f));
  EXPECT_TRUE(pulsed);
  // Shows that the compared colour really is tinted; if it were plain white, the match above would
  // prove nothing.
  EXPECT_NE(TimerColour(9.5f, 1.0f), 0xFFFFFFFFu);
}

TEST_F(SelectLayers, TheTimerFallsInTheBackgroundTickOnceTheGridIsVisible) {
  LoadCselBackground(0);
  SelectTimer = 1.0f;
  for (int i = 0; i < 10; ++i) TickCselBackground();
  EXPECT_EQ(SelectTimer, 1.0f);
  GridVisible = 1;
  // Each tick takes a sixtieth of a second, so 30 ticks turn 1.0 into 0.5. The next 40 would go
  // about 0.17 below zero, and the timer must stop at exactly 0 so that it never turns into the
  // negative no-limit value.
  for (int i = 0; i < 30; ++i) TickCselBackground();
  EXPECT_NEAR(SelectTimer, 0.5f, 0.001f);
  for (int i = 0; i < 40; ++i) TickCselBackground();
  EXPECT_EQ(SelectTimer, 0.0f);
  SelectTimer = -1.0f;
  TickCselBackground();
  EXPECT_EQ(SelectTimer, -1.0f);
}

TEST_F(SelectLayers, ChainsBounceAndWrap) {
  LoadChains();
  // Chain 0 bounces: 0.5 a frame up to 128, waits 91 frames, comes back.
  // Chain 2 wraps: 0.35 a frame past 102, back to 0, waits 61 frames.
  int frame = 0;
  // Ticks up to an absolute frame, not by a number of frames. The count lives outside the lambda,
  // so it has to be reset whenever the chains are loaded again.
  auto run = [&](int until) {
    while (frame < until) {
      TickChains();
      ++frame;
    }
  };
  // 256 steps of 0.5 reach exactly 128, but the chain still counts as moving (state 0). The limit
  // is noticed on tick 257, which starts the wait (state 1). That wait covers frames 257 to 347;
  // frame 348 only reverses the speed, and movement resumes on 349.
  run(256);
  EXPECT_EQ(Chains[0].scroll, 128.0f);
  EXPECT_EQ(Chains[0].state, 0);
  run(257);
  EXPECT_EQ(Chains[0].scroll, 128.0f);
  EXPECT_EQ(Chains[0].state, 1);
  run(347);
  EXPECT_EQ(Chains[0].state, 1);
  run(348);
  EXPECT_EQ(Chains[0].state, 0);
  EXPECT_EQ(Chains[0].speed, -0.5f);
  run(349);
  EXPECT_EQ(Chains[0].scroll, 127.5f);
  // Chain 2 passed its limit at frame 292 (0.35 x 292 > 102).
  TickChains();
  LoadChains();
  frame = 0;
  int wrapped = -1;
  // The bound of 400 ends the loop if the chain never wraps; wrapped then stays -1 and the check
  // below fails instead of the test hanging.
  while (frame < 400 && wrapped < 0) {
    TickChains();
    ++frame;
    if (Chains[2].state == 1) wrapped = frame;
  }
  // 291 steps give 101.85 and 292 give 102.2. One frame of slack allows for rounding in the
  // repeated float additions.
  EXPECT_NEAR(wrapped, 292, 1);
  EXPECT_EQ(Chains[2].scroll, 0.0f);
  run(wrapped + 60);
  EXPECT_EQ(Chains[2].state, 1);
  run(wrapped + 61);
  EXPECT_EQ(Chains[2].state, 0);
  // A wrapping chain keeps its direction, whereas the bouncing chain above came back with a
  // negative speed.
  EXPECT_GT(Chains[2].speed, 0.0f);
  // Drawn in grey of the fade level, one quad each, on layer 261.
  LoadChains();
  // After 150 ticks the grey is 0x7F, half of full brightness, while alpha stays at 0xFF: the
  // chains fade in from black, not from transparent.
  for (int i = 0; i < 150; ++i) TickChains();
  DrawChains();
  std::vector<QueuedDraw> draws = On(261);
  ASSERT_EQ(draws.size(), 7u);
  EXPECT_EQ(draws[0].colour, 0xFF7F7F7Fu);
  EXPECT_EQ(draws[0].filter, 2);
}

TEST_F(SelectLayers, StreaksRingsAndSparksFollowTheSeededStream) {
  LoadCselBackground(0);  // the sparks' sheet
  LoadStreaks();
  LoadFloorEffects();
  SeedRandomStream(99, kGlobalRandomStream);
  // Repeats the unsigned remainder that the layers take from the random stream, so a negative
  // random number still gives a result from 0 to n - 1.
  auto mod = [](int n) { return static_cast<int>(static_cast<unsigned>(NextRandom()) % static_cast<unsigned>(n)); };
  // The order of these draws is the rule under test: cell, x, y, hold, speed, then sign.
  // Declarators are evaluated left to right, so the order is fixed. y falls in 150 to 447 and hold
  // in 30 to 89.
  int cell = mod(7), x = mod(640), y = mod(298) + 150, hold = mod(60) + 30;
  float speed = 0.25f + 0.75f * static_cast<float>(NextRandomUnit());
  if (NextRandom() & 1) speed = -speed;
  // Rewinds the stream so that the tick consumes the same numbers that were just predicted.
  SeedRandomStream(99, kGlobalRandomStream);
  CharaSelectFrameCount = 0;
  TickStreaks();
  const StreakRecord& s = Streaks[0];
  ASSERT_EQ(s.state, 1);
  EXPECT_EQ(s.cell, cell);
  EXPECT_EQ(s.y, static_cast<float>(y));
  EXPECT_EQ(s.hold, hold);
  // A new streak already moves on the tick that creates it, so x is one step past its random
  // start.
  EXPECT_FLOAT_EQ(s.x, static_cast<float>(x) + speed);
  EXPECT_EQ(Streaks[1].state, 0);
  // With the first tick this makes 30, the length of the fade-in. The states run 0 free, 1 fading
  // in, 10 holding, 100 fading out, then 0 again.
  for (int f = 1; f < 30; ++f) {
    CharaSelectFrameCount = f;
    TickStreaks();
  }
  EXPECT_EQ(s.alpha, 255.0f);
  EXPECT_EQ(s.state, 10);
  for (int f = 30; f < 30 + hold; ++f) {
    // Frame 1 starts no new streak, so pinning the counter there leaves only the existing one to
    // age. Its age follows the number of ticks, not the frame counter.
    CharaSelectFrameCount = 1;
    TickStreaks();
  }
  EXPECT_EQ(s.state, 100);
  for (int f = 0; f < 30; ++f) TickStreaks();
  EXPECT_EQ(s.state, 0);
  // A streak is drawn additively on layer 266 with its alpha.
  CharaSelectFrameCount = 40;
  TickStreaks();
  Redraw();
  DrawStreaks();
  ASSERT_EQ(On(266).size(), 1u);
  // One tick of a 30-tick fade is 255 / 30 = 8.5, cut to 8.
  EXPECT_EQ(On(266)[0].colour >> 24, 8u);

  // Rings: every 60th frame, size grows by a shrinking step.
  CharaSelectFrameCount = 0;
  TickFloorEffects();
  EXPECT_EQ(Rings[0].state, 1);
  EXPECT_FLOAT_EQ(Rings[0].size, 0.15f);
  CharaSelectFrameCount = 1;
  // Ring alpha runs from 0 to 1, unlike the 0 to 255 of the streaks; both take 30 ticks to fill.
  for (int f = 1; f < 30; ++f) TickFloorEffects();
  EXPECT_EQ(Rings[0].state, 10);
  EXPECT_EQ(Rings[0].alpha, 1.0f);
  // Sparks: the first rises after 90 frames with a seeded cell, direction and speed.
  EXPECT_EQ(Sparks[0].inUse, 0);
  // Loading again restarts the 90-tick wait, which the ring checks had already partly used up.
  LoadFloorEffects();
  SeedRandomStream(5, kGlobalRandomStream);
  // The draws must stay in this order: cell, direction, rise, then the wait for the next spark,
  // which is 20 to 109 ticks.
  int sparkCell = mod(2);
  int direction = (NextRandom() & 1) ? 1 : -1;
  float rise = 0.8f + static_cast<float>(NextRandomUnit());
  int countdown = mod(90) + 20;
  SeedRandomStream(5, kGlobalRandomStream);
  CharaSelectFrameCount = 1;
  for (int f = 0; f < 89; ++f) TickFloorEffects();
  EXPECT_EQ(Sparks[0].inUse, 0);
  TickFloorEffects();
  ASSERT_EQ(Sparks[0].inUse, 1);
  EXPECT_EQ(Sparks[0].cell, sparkCell);
  EXPECT_EQ(Sparks[0].direction, direction);
  EXPECT_FLOAT_EQ(Sparks[0].rise, rise);
  // The phase starts at 0 or 1 depending on direction and has already taken one step of 0.005 on
  // the creating tick.
  EXPECT_FLOAT_EQ(Sparks[0].phase, direction > 0 ? 0.005f : 0.995f);
  EXPECT_EQ(SparkCountdown, countdown);
  Redraw();
  DrawFloorEffects();
  ASSERT_EQ(On(267).size(), 1u);
  // The spark starts at 412 and has risen once; the position is cut to a whole pixel, so a rise of
  // 1.5 gives 410.
  EXPECT_FLOAT_EQ(On(267)[0].y0, static_cast<float>(static_cast<int>(412.0f - rise)));
}

TEST_F(SelectLayers, TheIconRevealSetsGridVisibleOnItsFrame) {
  LoadIconGrid();
  // Nothing before frame 30; then the counter grows; the last cells (order 14) start
  // at counter 57 (frame 86) and lose their flash over 20 frames.
  for (int f = 0; f <= 104; ++f) {
    CharaSelectFrameCount = f;
    TickIconGrid();
    if (f == 29) {
      EXPECT_EQ(SelectGrid[0].flash, 1.0f);
    } else if (f == 30) {
      EXPECT_FLOAT_EQ(SelectGrid[0].flash, 0.95f);
    }
  }
  EXPECT_EQ(GridVisible, 0);
  EXPECT_GT(SelectGrid[Cell(6, 8)].flash, 0.0f);  // reveal order 14
  CharaSelectFrameCount = 105;
  TickIconGrid();
  EXPECT_EQ(GridVisible, 1);
  for (const SelectGridCell& c : SelectGrid) EXPECT_EQ(c.flash, 0.0f);
  // Every non-empty cell draws its icon; the cursors come once the grid is visible.
  DrawIconGrid();
  EXPECT_EQ(On(356).size(), 30u);
  // The grid is already visible here; the layer is empty because SetUp zeroed the cursors and
  // neither is choosing a character yet.
  EXPECT_EQ(On(357).size(), 0u);
  SelectCursors[0] = SelectCursor{0, kCursorCharacter, 0, -1, Cell(1, 3), 0, 0, 0, 0};
  SelectCursors[1] = SelectCursor{0, kCursorCharacter, kArcadeComputerPad, -1, Cell(1, 5), 11, 0, 0, 0};
  Redraw();
  DrawIconGrid();
  ASSERT_EQ(On(357).size(), 1u);
  EXPECT_EQ(On(357)[0].x0, 256.0f);
  EXPECT_EQ(On(358).size(), 1u);
  EXPECT_EQ(On(359).size(), 1u);
  EXPECT_EQ(On(358)[0].x0, 248.0f);
}


// Icon numbers don't follow character numbers: 16 maps to 33 while 17 maps to 16. Gaps, negative
// numbers and numbers past the end must all give -1.
TEST(SelectIcons, OnlyListedCharactersHaveIcons) {
  const struct {
    int character, icon;
  } cases[] = {{0, 0},   {15, 15},  {16, 33}, {17, 16}, {20, 19}, {21, -1}, {22, 20}, {23, 21},
               {24, -1}, {25, 23},  {28, 22}, {29, 24}, {33, 28}, {34, 31}, {35, 32}, {36, -1},
               {51, 34}, {52, -1},  {99, 29}, {98, -1}, {-1, -1}, {-7, -1}, {1000, -1}};
  for (const auto& c : cases) EXPECT_EQ(GetSelectIconIndex(c.character), c.icon) << c.character;
}

// The top-left corner to bottom-right diagonal of a square quad: its length and its
// angle less 45 degrees are the quad's width and turn.
void SquareOf(const QueuedDraw& d, float* width, float* turn) {
  // The formula needs (x0, y0) and (x1, y1) to be opposite corners. An upright 409 square has a
  // diagonal of 409 times the root of 2 at 45 degrees, giving width 409 and turn 0.
  float dx = d.x1 - d.x0, dy = d.y1 - d.y0;
  *width = std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0f);
  *turn = std::atan2(dy, dx) * 180.0f / 3.14159265f - 45.0f;
}

// The draw of disk picture k on the disk layer.
QueuedDraw DiskDraw(int k) {
  // Both disk pictures share layer 346, so the texture tells them apart. The pictures must be
  // loaded before this is called.
  for (const QueuedDraw& d : QueuedOn(346)) {
    if (d.texture == (*CselPics.disk[k])->texture) return d;
  }
  ADD_FAILURE() << "no disk " << k;
  // ADD_FAILURE doesn't stop the test, so an empty draw is returned for the caller to go on with.
  return {};
}

// The disk comes in at nearly three times its size and shrinks over 16 ticks: the width after n
// ticks is 409 * (1 + 2 * (16 - n) / 16), so 8 ticks give 818.
TEST_F(SelectLayers, StyleDisksShrinkInTurnAndShrinkIntoTheBadge) {
  LoadStyleDisks();
  StyleDiskState& d = StyleDisks[0];
  d.state = kDiskChoosing;
  const struct {
    int ticks;
    float width;
  } coming[] = {{1, 409.0f * (1 + 2 * (15.0f / 16))}, {8, 818.0f}, {16, 409.0f}};
  int done = 0;
  for (const auto& c : coming) {
    // done carries over between cases, so the tick counts are totals since the disk began to
    // appear.
    for (; done < c.ticks; ++done) TickStyleDisks();
    Redraw();
    DrawStyleDisks();
    ASSERT_EQ(On(346).size(), 2u);
    float w, turn;
    SquareOf(DiskDraw(0), &w, &turn);
    EXPECT_NEAR(w, c.width, 1.5f) << c.ticks;
    EXPECT_NEAR(turn, 0.0f, 0.01f);
  }
  // A step forward eases the turn out over 12 frames.
  d.angle = 60.0f;
  d.turnOffset = 1.0f;
  Redraw();
  DrawStyleDisks();
  float w, turn;
  SquareOf(DiskDraw(0), &w, &turn);
  EXPECT_NEAR(turn, 0.0f, 0.01f);
  for (int i = 0; i < 6; ++i) TickStyleDisks();
  Redraw();
  DrawStyleDisks();
  SquareOf(DiskDraw(0), &w, &turn);
  // Six of twelve ticks leave an offset of 0.5, and the sine of 45 degrees is about 0.707: the
  // turn is 60 - 42.4 = 17.6 degrees, well past a quarter of the way in half the time.
  EXPECT_NEAR(turn, 60.0f - 60.0f * std::sin(3.14159265f / 4), 0.05f);
  for (int i = 0; i < 6; ++i) TickStyleDisks();
  EXPECT_EQ(d.turnOffset, 0.0f);
  // After the confirm the disk shrinks toward the badge at (151, 50).
  d.state = kDiskChosen;
  for (int i = 0; i < 15; ++i) TickStyleDisks();
  EXPECT_NEAR(d.level, 0.5f, 0.001f);
  Redraw();
  DrawStyleDisks();
  SquareOf(DiskDraw(0), &w, &turn);
  // The width runs from 409 down to 32, a span of 377, so half way it is 220.5. The centre is
  // likewise midway between (108, 372) and the badge, at about (129.5, 211).
  EXPECT_NEAR(w, 32.0f + 377.0f * 0.5f, 1.5f);
  QueuedDraw q = DiskDraw(0);
  EXPECT_NEAR((q.x0 + q.x1) / 2, (108.0f + 151.0f) / 2, 1.0f);
  EXPECT_NEAR((q.y0 + q.y1) / 2, (372.0f + 50.0f) / 2, 1.0f);
  for (int i = 0; i < 15; ++i) TickStyleDisks();
  EXPECT_EQ(d.state, kDiskBadgeOpening);
  for (int i = 0; i < 30; ++i) TickStyleDisks();
  EXPECT_EQ(d.state, kDiskBadgeShown);
  EXPECT_GT(d.badgeGlow, 0.9f);
  Redraw();
  DrawStyleDisks();
  // Once the badge is shown, nothing is left on the disk layer and the badge takes over on layer
  // 352.
  EXPECT_EQ(On(346).size(), 0u);
  EXPECT_GE(On(352).size(), 1u);
}

TEST_F(SelectLayers, ColourGridSlotsPlacesAndTheTwelveFrameSlide) {
  ColourGridState g{};
  // Colours form six columns of six, and the target's column is rotated to the front while rows
  // stay put. Colour 14 is in column 2, so colour 12 gets slot 0 and colour 0 wraps round to slot
  // 24.
  SetColourGridTarget(14, &g);
  for (int colour = 0; colour < 36; ++colour) {
    int column = colour / 6, row = colour % 6;
    int expected = ((column - 2 + 6) % 6) * 6 + row;
    EXPECT_EQ(g.slots[colour][1], expected) << colour;
    EXPECT_EQ(g.slots[colour][0], 0);
  }
  SetColourGridTarget(0, &g);
  // Index 0 holds the slot a colour leaves and index 1 the one it goes to. A new target moves the
  // old destination into index 0, which is where the slide starts.
  EXPECT_EQ(g.slots[12][0], 0);
  EXPECT_EQ(g.slots[12][1], 12);
  const struct {
    int side, slot;
    float x, y;
  } places[] = {{0, 0, -128, 290}, {0, 5, -108, 370}, {0, 7, -108, 309}, {0, 35, -28, 385},
                {1, 0, 464, 290},  {1, 7, 444, 309},  {1, 35, 364, 385}};
  // The grid is skewed: a row adds 4 to x and 16 to y, a column adds 16 to x and 3 to y. Slot 7 is
  // one of each, so (-128, 290) becomes (-108, 309). Side 1 starts at 464 and takes the x steps
  // leftward.
  for (const auto& p : places) {
    float x, y;
    ColourSlotPlace(p.side, p.slot, &x, &y);
    EXPECT_EQ(x, p.x) << p.side << " " << p.slot;
    EXPECT_EQ(y, p.y) << p.side << " " << p.slot;
  }

  LoadCselBackground(0);
  OwnSlots();
  SelectCursors[0].colour = 0;
  ResetColourGrid(0);
  ColourGridState& grid = PortraitSlots[0].colourGrid;
  EXPECT_EQ(grid.transition, 1.0f);
  // Puts the grid at rest and fully open, so the only movement measured below comes from the
  // colour change.
  grid.transition = 0.0f;
  grid.level = 1.0f;
  SelectCursors[0].state = kCursorColour;
  // One column right: colour 7 slides from slot 7 to slot 1.
  EXPECT_EQ(UpdateColourChoice(6, 0, 0), 0);
  EXPECT_EQ(SelectCursors[0].colour, 6);
  EXPECT_EQ(grid.transition, 1.0f);
  float fromX, fromY, toX, toY;
  ColourSlotPlace(0, 7, &fromX, &fromY);
  ColourSlotPlace(0, 1, &toX, &toY);
  for (int frame = 1; frame <= 13; ++frame) {
    Redraw();
    DrawColourGrid(0, 1);
    // DrawColourGrid advances the slide itself, 0.08 per draw. Twelve draws leave 0.04, and the
    // thirteenth is held at 0 instead of going negative.
    float t = std::max(1.0f - 0.08f * static_cast<float>(frame), 0.0f);
    float ex = fromX * t + toX * (1 - t), ey = fromY * t + toY * (1 - t);
    bool found = false;
    for (const QueuedDraw& d : On(352)) {
      found = found || (std::fabs(d.x0 - static_cast<int>(ex)) < 1.0f && std::fabs(d.y0 - static_cast<int>(ey)) < 1.0f);
    }
    EXPECT_TRUE(found) << frame;
  }
  EXPECT_EQ(grid.transition, 0.0f);
  // Hidden, the fan slides out to the left.
  for (int i = 0; i < 60; ++i) DrawColourGrid(0, 0);
  EXPECT_EQ(grid.level, 0.0f);
  Redraw();
  DrawColourGrid(0, 0);
  EXPECT_EQ(On(352).size(), 0u);
}

TEST_F(SelectLayers, AChallengerFromABattleBreaksTheLastPictureIntoQuarters) {
  // Serves as the last picture of the battle; TearDown frees it through the same global.
  SceneRenderTargets[3] = LoadTextureFile(0, 0, ".\\grp\\c_sel_OS\\csel_bg00");
  ASSERT_NE(SceneRenderTargets[3], nullptr);
  for (uint8_t entry : {uint8_t{0}, uint8_t{2}, uint8_t{255}}) {
    // Set before the load, so each round opens the screen with its own entry value. Only 2 gives
    // the break into quarters; the others get a black cover.
    TwoPlayerEntry = entry;
    LoadCselBackground(0);
    for (int i = 0; i < 15; ++i) TickCselBackground();
    Redraw();
    DrawCselBackground();
    float o = CselBackground.o;
    // The expected place comes from the current o instead of a fixed number. If e were 0.5, the
    // top-left quarter would have moved from (0, 0) to (-160, -120).
    float e = Ease(2, 1.0f - o);
    int quarters = 0;
    bool topLeft = false;
    for (const QueuedDraw& d : On(456)) {
      if (d.texture != (*SceneRenderTargets[3])->texture) continue;
      ++quarters;
      topLeft = topLeft || (std::fabs(d.x0 + 320.0f * e) < 1.0f && std::fabs(d.y0 + 240.0f * e) < 1.0f);
    }
    EXPECT_EQ(topLeft, entry == 2);
    std::vector<QueuedDraw> black = On(512);
    if (entry == 2) {
      EXPECT_EQ(quarters, 4);
      EXPECT_TRUE(black.empty());
    } else {
      EXPECT_EQ(quarters, 0);
      ASSERT_EQ(black.size(), 1u);
      // The cover's alpha is o scaled to 255 and cut to a whole number, so it thins out as o
      // falls.
      EXPECT_EQ(black[0].colour >> 24, static_cast<uint32_t>(o * 255.0f));
    }
  }
  // Once open, neither.
  for (int i = 0; i < 20; ++i) TickCselBackground();
  Redraw();
  DrawCselBackground();
  EXPECT_TRUE(On(512).empty());
}

// The tick and draw functions must cope with nothing loaded, including DrawColourGrid while
// PortraitSlots is null.
TEST_F(SelectLayers, LayersThatAreNotLoadedTickAndDrawNothing) {
  TickCselBackground();
  TickChains();
  TickStreaks();
  TickFloorEffects();
  TickIconGrid();
  TickStyleDisks();
  DrawCselBackground();
  DrawChains();
  DrawStreaks();
  DrawFloorEffects();
  DrawIconGrid();
  DrawStyleDisks();
  DrawColourGrid(0, 1);
  EXPECT_TRUE(testsupport::QueuedDraws().empty());
  // Loaded without their pictures, they draw nothing either.
  testsupport::TempDir empty;
  // Moves to an empty directory, so the loads below find no pictures.
  testsupport::WorkingDir there(empty.path());
  LoadCselBackground(0);
  LoadChains();
  LoadIconGrid();
  LoadStyleDisks();
  StyleDisks[0].state = kDiskChoosing;
  // 200 frames run past frame 105, where the icon reveal ends, so the icons are also tried after
  // their reveal.
  for (int i = 0; i < 200; ++i) {
    CharaSelectFrameCount = i;
    TickCselBackground();
    TickChains();
    TickIconGrid();
    TickStyleDisks();
  }
  DrawChains();
  DrawIconGrid();
  DrawStyleDisks();
  EXPECT_TRUE(testsupport::QueuedDraws().empty());
}

TEST_F(SelectLayers, LimitCaptionsFollowTheSettings) {
  // The font is a global that TearDown doesn't reset, so the test frees its texture and clears it
  // at the end.
  SysFont& font = SysFonts[1];
  font = {};
  for (int& w : font.widths) w = 16;
  font.FontWidth = 16;
  font.FontHeight = 16;
  font.FontWidthNum = 16;
  font.texture = CreateTexture(256, 256, gfx::Format::A8R8G8B8);
  // A lone caption sits at y 454. When the stage limit is shown too, it takes that line and the VS
  // caption moves up 18 pixels to 436.
  const struct {
    int stageLimit, vsMode;
    std::vector<std::pair<std::string, float>> lines;  // text and y
  } cases[] = {
      {0, 0, {}},
      {0, 1, {{"EVENT MODE", 454}}},
      {0, 3, {{"VS 5WIN LIMIT", 454}}},
      {0, 5, {{"VS 10WIN LIMIT", 454}}},
      {1, 2, {{"5 STAGE LIMIT", 454}, {"VS 3WIN LIMIT", 436}}},
      {1, 0, {{"5 STAGE LIMIT", 454}}},
  };
  for (const auto& c : cases) {
    settings_.StageLimit = c.stageLimit;
    settings_.VsModeType = c.vsMode;
    Redraw();
    DrawLimitCaptions();
    std::vector<QueuedDraw> glyphs = On(900);
    size_t expected = 0;
    for (const auto& [text, y] : c.lines) {
      size_t letters = 0;
      float left = 1e9f;
      // Spaces queue no glyph, so only the other characters are counted.
      for (char ch : text) letters += ch != ' ';
      for (const QueuedDraw& d : glyphs) {
        if (d.y0 == y) left = std::min(left, d.x0);
      }
      expected += letters;
      // Centred at 320 by 12 pixels a character; each glyph centred in its 11.
      EXPECT_NEAR(left, 320.0f - 6.0f * static_cast<float>(text.size()), 2.0f) << text;
    }
    // The total also catches captions that should not appear, which is all that the empty first
    // case can test.
    EXPECT_EQ(glyphs.size(), expected) << c.stageLimit << " " << c.vsMode;
  }
  FreeTexture(font.texture);
  font = {};
}

}  // namespace
