// The challenger-approach animation: its clock, the values it derives, the
// silhouette order and the drawing of the emblem, ripples, flare and line.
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
    EXPECT_NEAR(ChallengerDerived.titleSqueeze, c.squeeze, 1e-3f);
  }
}

TEST_F(ChallengerScreen, TheEmblemRunsThroughTheLoadedCountAndSkipsAMissingOne) {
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
  float flare = Ease(1, 0.5f);
  std::vector<float> sizes;
  for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(789)) {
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

}  // namespace
