// The challenger-approach animation: its clock, the values it derives, the
// silhouette order and the drawing of the emblem, ripples, flare, noise bursts,
// silhouette strip, title and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpManager.h"
#include "app/Easing.h"
#include "scenes/ChallengerScreen.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"

namespace {

// Plays the animation from generated pictures in a temporary working directory.
// StartChallengerScreen resets the clock, UpdateChallengerScreen advances it by a sixtieth of a
// second and derives the values, and DrawChallengerScreen queues the elements on layers 787 to
// 791, where the tests read positions, sizes and colours.
class ChallengerScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    SeedRandomStream(1234, kGlobalRandomStream);
    // Emblems 0-19, with 7 missing: 19 load and the count stops short of 19.
    for (int i = 0; i < 20; ++i) {
      if (i != 7) Picture("Emblem/cha_Emb" + Two(i), 128, 256);
    }
    Picture("cha_Flare00", 128, 128);
    Picture("cha_riple00", 256, 256);
    Picture("cha_Line00", 512, 32);
    // Silhouettes, noise, titles and fonts have no files yet, so tests that do not call
    // LoadLaterPictures run the screen with those pictures absent.
    LoadChallengerScreen();
    ClearDrawList(&DefaultDrawList);
  }
  void TearDown() override {
    ClearDrawList(&DefaultDrawList);
    FreeChallengerScreen();
  }
  static std::string Two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }
  void Picture(const std::string& name, int w, int h) {
    testsupport::MakeDirs(dir_ / "grp/challenger_OS/Emblem");
    ASSERT_TRUE(testsupport::WriteFile(dir_ / ("grp/challenger_OS/" + name + ".png"),
                                       testsupport::GfxMakePng(w, h, std::vector<uint32_t>(w * h, 0xFFFFFFFFu))));
  }
  // The pictures of the later elements, then the screen loaded again.
  void LoadLaterPictures() {
    testsupport::MakeDirs(dir_ / "grp/challenger_OS/silhouette");
    for (int i = 0; i < 24; ++i) Picture("silhouette/cha_silh" + Two(i), 256, 512);
    Picture("cha_noise00", 512, 512);
    for (int i = 0; i < 4; ++i) Picture("cha_Title" + Two(i), 512, 64);
    for (int i = 0; i < 4; ++i) Picture("cha_Font" + Two(i), i % 2 ? 512 : 256, 16);
    LoadChallengerScreen();
  }
  // The values come from the clock before the tick, so after n ticks they belong to (n - 1) / 60
  // seconds: RunTo(61) shows the frame at 1.0 s. The draw list is cleared before the one draw, so
  // counts cover a single frame.
  void RunTo(int ticks) {
    StartChallengerScreen();
    for (int i = 0; i < ticks; ++i) UpdateChallengerScreen();
    ClearDrawList(&DefaultDrawList);
    DrawChallengerScreen();
  }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

TEST_F(ChallengerScreen, DoneAtTheFirstTickAfterFiveSeconds) {
  StartChallengerScreen();
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(IsChallengerScreenDone(), 0) << i;
    UpdateChallengerScreen();
  }
  EXPECT_EQ(IsChallengerScreenDone(), 0) << "5.0 s is not past 5.0";
  UpdateChallengerScreen();
  EXPECT_EQ(IsChallengerScreenDone(), 1);
  StartChallengerScreen();
  EXPECT_EQ(IsChallengerScreenDone(), 0) << "a start begins again";
}

TEST_F(ChallengerScreen, EveryStartShufflesTheSilhouettesIntoAPermutation) {
  std::vector<std::vector<int>> orders;
  for (int k = 0; k < 4; ++k) {
    StartChallengerScreen();
    std::vector<int> order(ChallengerSilhouetteOrder, ChallengerSilhouetteOrder + 24);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 24; ++i) EXPECT_EQ(sorted[i], i);
    orders.push_back(order);
  }
  // Two starts may agree by chance, so this fails only if all four orders are the same.
  EXPECT_FALSE(orders[0] == orders[1] && orders[1] == orders[2] && orders[2] == orders[3]);
}

TEST_F(ChallengerScreen, DerivedValuesStartAtTheirTimes) {
  struct Case {
    int ticks;  // the tick computes from the clock before it
    float flare, ripple, noise, line, silhouette, title, squeeze;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 0, 0, 0, 0},
      {27, 0, 0, 0, 0, 0, 0, 0},  // 0.4333 s
      {31, Ease(1, 0.05f), 1.0f - 1.5f * 0.05f, 0, 0, 0, 0, 0},
      {61, Ease(1, 0.55f), 1.0f - 1.5f * 0.55f, 0.5f / 1.5f, 0.3f, 0.25f, 0, 1.0f},
      {241, 1.0f, 0, 3.5f / 1.5f, 3.3f, 3.25f, 3.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    RunTo(c.ticks);
    EXPECT_NEAR(ChallengerDerived.emblem, (c.ticks - 1) * 0.5f, 1e-3f);
    EXPECT_NEAR(ChallengerDerived.flare, c.flare, 1e-3f);
    EXPECT_NEAR(ChallengerDerived.rippleAlpha, c.ripple, 1e-3f);
    EXPECT_NEAR(ChallengerDerived.noiseTime, c.noise, 1e-3f);
    EXPECT_NEAR(ChallengerDerived.lineTime, c.line, 1e-3f);
    EXPECT_NEAR(ChallengerDerived.silhouetteTime, c.silhouette, 1e-3f);
    EXPECT_NEAR(ChallengerDerived.titleTime, c.title, 1e-3f);
    // Squeeze is 0 before the title starts, 1 at its start and 0 again once the title has come
    // together.
    EXPECT_NEAR(ChallengerDerived.titleSqueeze, c.squeeze, 1e-3f);
  }
}

TEST_F(ChallengerScreen, TheEmblemRunsThroughTheLoadedCountAndSkipsAMissingOne) {
  // Nineteen of the twenty files load, so indices 0 to 18 are in range. Index 7 has no picture,
  // and 19 is not drawn though its file exists, because the limit is the number loaded and not the
  // highest index plus one.
  EXPECT_EQ(ChallengerEmblemCount, 19);
  struct Case {
    int ticks;
    bool drawn;
  };
  // Emblem index = (ticks - 1) / 2.
  const Case cases[] = {{1, true}, {13, true}, {15, false}, {17, true}, {37, true}, {39, false}, {41, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    RunTo(c.ticks);
    std::vector<testsupport::QueuedDraw> emblem = testsupport::QueuedOn(788);
    ASSERT_EQ(emblem.size(), c.drawn ? 1u : 0u);
    if (c.drawn) {
      EXPECT_FLOAT_EQ(emblem[0].x0, 224.0f);
      EXPECT_FLOAT_EQ(emblem[0].y0, 96.0f);
      EXPECT_FLOAT_EQ(emblem[0].x1 - emblem[0].x0, 192.0f);
    }
  }
}

TEST_F(ChallengerScreen, RipplesAndFlareGrowAroundTheCentre) {
  RunTo(58);  // clock 0.95: flare = Ease(1, 0.5), ripple alpha 0.25
  // Both begin at 0.45 s, so progress is 0.95 - 0.45 = 0.5 and the ripple alpha 1 - 1.5 * 0.5 =
  // 0.25.
  float flare = Ease(1, 0.5f);
  std::vector<float> sizes;
  for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(789)) {
    // Ripples and flare share layer 789 and are told apart by alpha: 32 for a ripple, which fits
    // 0.25 * 128, and 0xC8 for the flare.
    if (d.colour == (32u << 24 | 0xFFFFFFu)) {
      float size = d.x1 - d.x0;
      sizes.push_back(size);
      EXPECT_NEAR((d.x0 + d.x1) / 2, 320.0f, 1.0f);
      EXPECT_NEAR((d.y0 + d.y1) / 2, 256.0f, 1.0f);
    }
  }
  std::sort(sizes.begin(), sizes.end());
  ASSERT_EQ(sizes.size(), 3u);
  const float scale[3] = {2.0f, 3.5f, 6.0f};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(sizes[i], static_cast<int>(flare * scale[i] * 256.0f), 1.0f);
  int flares = 0;
  for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(789)) flares += d.colour == 0xC8FFFFFFu;
  EXPECT_EQ(flares, 1);
}

// The line starts at 0.7 s, which tick 43 reads as time 0 and does not draw. Tick 49 is 0.1 s in:
// 0.8 * 256 + 512 = 716.8, cut to 716. The extra width is used up after 0.5 s, leaving 512.
TEST_F(ChallengerScreen, TheLineNarrowsFromItsStart) {
  struct Case {
    int ticks;
    int width;  // 0: not drawn
  };
  const Case cases[] = {{43, 0}, {49, static_cast<int>((1 - 2 * 0.1f) * 256 + 512)}, {121, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    RunTo(c.ticks);
    std::vector<testsupport::QueuedDraw> line = testsupport::QueuedOn(791);
    ASSERT_EQ(line.size(), c.width ? 1u : 0u);
    if (c.width) {
      EXPECT_NEAR(line[0].x1 - line[0].x0, c.width, 1.0f);
      EXPECT_FLOAT_EQ(line[0].y0, 249.0f);
    }
  }
}

// Ticks after which the silhouette time is s: the values come from the clock
// before the tick, (ticks - 1) / 60.
int TicksAtSilhouetteTime(float s) { return static_cast<int>((s + 0.75f) * 60.0f + 0.5f) + 1; }

// The widths fit 32 * s plus an eased 144: 144 + 16 = 160 at 0.5 and 144 + 48 = 192 at 1.5. The
// alphas fit 300 - 150 * s capped at 255: 225 at 0.5, 75 at 1.5, and 270 brought down to 255 at
// 0.2.
TEST_F(ChallengerScreen, SilhouettesFlashInTurnIntoAWideningStrip) {
  LoadLaterPictures();
  struct Case {
    float s;
    int silhouettes;  // flashing: 0 < a < 1
    float width;
    int alpha;
  } cases[] = {
      {0.2f, 2, Ease(1, 0.75f) * 144.0f + 6.4f, 255},
      {0.5f, 2, 160.0f, 225},
      {1.5f, 3, 192.0f, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    StartChallengerScreen();
    for (int i = 0, n = TicksAtSilhouetteTime(c.s); i < n; ++i) UpdateChallengerScreen();
    ClearDrawList(&DefaultDrawList);
    // Silhouettes are rendered into a target, so they are counted in the device record and not in
    // the draw list. Clearing it here leaves out anything recorded before this frame.
    g_.device.ClearRecord();
    DrawChallengerScreen();
    int quads = 0;
    for (const testsupport::GfxRecordedDraw& d : g_.device.draws) {
      if (d.texture && d.texture->desc().width == 256 && d.texture->desc().height == 512) {
        quads += static_cast<int>(d.vertexCount / 4);
      }
    }
    EXPECT_EQ(quads, c.silhouettes) << "rendered into the target";
    std::vector<testsupport::QueuedDraw> strip = testsupport::QueuedOn(790);
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_NEAR(strip[0].x1 - strip[0].x0, c.width, 1.0f);
    EXPECT_NEAR((strip[0].x0 + strip[0].x1) / 2, 435.0f, 1.0f);
    EXPECT_NEAR(strip[0].u, strip[0].x0 + 0.5f, 1.0f) << "the strip shows the same columns of the target";
    EXPECT_NEAR(static_cast<int>(strip[0].colour >> 24), c.alpha, 1);
  }
}

// The first burst falls from full at noise time 1.5 to nothing at 2.0. At 1.7 that leaves 0.3 /
// 0.5 = 0.6, and 255 * 0.6 * 0.75 = 114.75 is cut to 114. A burst still at full value queues no
// bands, which is why the first case expects none.
TEST_F(ChallengerScreen, NoiseBurstsFadeOverAQuarterOfTheirTime) {
  LoadLaterPictures();
  struct Case {
    int ticks;  // noise time (clock - 0.5) / 1.5
    int bands;
    int alpha;
  } cases[] = {
      {166, 0, 0},    // 1.5: every burst still at 255, none drawn
      {184, 15, 114},  // 1.7: the first at 0.6, three quarters of it
      {211, 15, 0},    // 2.0: the first has ended (0 is not 255: drawn, transparent), the others still at 255
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    RunTo(c.ticks);
    std::vector<testsupport::QueuedDraw> bands = testsupport::QueuedOn(787);
    ASSERT_EQ(bands.size(), static_cast<size_t>(c.bands));
    for (const testsupport::QueuedDraw& d : bands) {
      EXPECT_NEAR(static_cast<int>(d.colour >> 24), c.alpha, 1);
      EXPECT_FLOAT_EQ(d.x1 - d.x0, 640.0f);
    }
  }
}

TEST_F(ChallengerScreen, TheTitleSlidesTogetherAndFadesIn) {
  LoadLaterPictures();
  RunTo(85);  // title time 0.4: squeeze 0.86, Z 27
  std::vector<testsupport::QueuedDraw> titles, fonts;
  for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(791)) {
    // The line shares layer 791 with the title but is 32 high, so height alone picks out titles
    // and fonts.
    if (d.textureHeight == 64) titles.push_back(d);
    if (d.textureHeight == 16) fonts.push_back(d);
  }
  // Both pairs complete: each second picture opaque and its first drawn over it.
  ASSERT_EQ(titles.size(), 4u);
  int left = 0, right = 0;
  for (const testsupport::QueuedDraw& d : titles) {
    EXPECT_EQ(d.colour >> 24, 255u);
    // Z moves the two halves in opposite directions: 64 - 27 = 37 on the left and 144 + 27 = 171
    // on the right. Each spot is hit twice because both pictures of a pair lie on it.
    left += d.x0 == 37.0f && d.y0 == 203.0f;
    right += d.x0 == 171.0f && d.y0 == 241.0f;
  }
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, 2);
  // Four font rows, odd rows shifted right and even rows left by Z / 2.
  ASSERT_EQ(fonts.size(), 4u);
  std::sort(fonts.begin(), fonts.end(), [](const auto& a, const auto& b) { return a.y0 < b.y0; });
  // Half of 27 is 13 in whole numbers. The 256-wide fonts of rows 0 and 2 are centred at 192 and
  // move to 192 - 13 = 179; the 512-wide ones of rows 1 and 3 go from 64 to 64 + 13 = 77.
  const float xs[4] = {179, 77, 179, 77};
  for (int row = 0; row < 4; ++row) {
    EXPECT_FLOAT_EQ(fonts[row].x0, xs[row]) << row;
    EXPECT_FLOAT_EQ(fonts[row].y0, 289.0f + 10 * row) << row;
  }
  EXPECT_EQ(fonts[0].colour >> 24, 255u);
  EXPECT_LT(fonts[3].colour >> 24, 255u) << "the last row is still fading in";
}

}  // namespace
