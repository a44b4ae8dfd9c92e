// The wipes of a skipped intro: the picture of the skip is captured and pushed off by
// the black panel, then the panel slides off the new round.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "app/AppFrame.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/BattleWipe.h"
#include "support/battle_harness.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"

namespace {

using testsupport::QueuedDraw;

constexpr int kWipeLayer = 762;
constexpr uint32_t kBlack = 0xFF000000u;

bool Near(float a, float b) { return std::fabs(a - b) <= 1.0f; }

// Frees the capture target it made when it goes.
struct CaptureTarget {
  CaptureTarget() { SceneRenderTargets[3] = CreateRenderTarget(640, 480, gfx::Format::A8R8G8B8); }
  ~CaptureTarget() {
    ClearDrawList(nullptr);
    FreeTexture(SceneRenderTargets[3]);
    SceneRenderTargets[3] = nullptr;
    FreezeRequest = 0;
  }
};

TEST(BattleWipe, ASkippedIntroIsCapturedAndPushedOffByThePanel) {
  testsupport::BattleHarnessPlan plan;
  for (testsupport::HarnessFighterPlan& f : plan.fighters) {
    f.intro = true;
    f.poseFrames = 400;  // the intros still play when the press skips them
  }
  plan.inputs = {{60, 0, 0, 0, 1}};
  testsupport::BattleHarness h(plan);
  ASSERT_TRUE(h.loaded());
  CaptureTarget capture;
  ASSERT_NE(SceneRenderTargets[3], nullptr);
  gfx::Texture* const picture = (*SceneRenderTargets[3])->texture;
  FreezeRequest = 0;
  while (h.frame() < 200 && BattlePhase != kPhaseWipeIn) h.Step();
  ASSERT_EQ(BattlePhase, kPhaseWipeIn);
  // The frame of the press asks for its picture.
  EXPECT_EQ(FreezeRequest, 1);
  FreezeRequest = 0;

  for (int step = 0; step < 16; ++step) {
    SCOPED_TRACE(step);
    ClearDrawList(nullptr);
    h.Step();
    const float edge = std::min(64 * step, 640);
    int panels = 0, pictures = 0;
    for (const QueuedDraw& d : testsupport::QueuedOn(kWipeLayer)) {
      if (d.texture == picture) {
        ++pictures;
        EXPECT_TRUE(Near(d.x0, edge) && Near(d.x1, 640.0f)) << d.x0 << ".." << d.x1;
        EXPECT_TRUE(Near(d.u, 0.0f) && Near(d.v, 0.0f));
        EXPECT_EQ(d.colour, 0xFFFFFFFFu);
      } else {
        ++panels;
        EXPECT_EQ(d.texture, nullptr);
        EXPECT_EQ(d.colour, kBlack);
        EXPECT_TRUE(Near(d.x0, 0.0f) && Near(d.x1, edge)) << d.x0 << ".." << d.x1;
      }
    }
    EXPECT_EQ(panels, step > 0 ? 1 : 0);
    EXPECT_EQ(pictures, edge < 640 ? 1 : 0);
    EXPECT_EQ(FreezeRequest, 0) << "one capture a wipe";
  }
  ASSERT_EQ(BattlePhase, kPhaseWipeOut);

  // Back into the round: the panel slides off to the right over the live picture.
  for (int step = 0; step < 16; ++step) {
    SCOPED_TRACE(step);
    ClearDrawList(nullptr);
    h.Step();
    const std::vector<QueuedDraw> wipe = testsupport::QueuedOn(kWipeLayer);
    const float edge = std::min(64 * step, 640);
    ASSERT_EQ(wipe.size(), edge < 640 ? 1u : 0u);
    if (wipe.empty()) continue;
    EXPECT_EQ(wipe[0].texture, nullptr);
    EXPECT_TRUE(Near(wipe[0].x0, edge) && Near(wipe[0].x1, 640.0f)) << wipe[0].x0 << ".." << wipe[0].x1;
  }
  EXPECT_EQ(BattlePhase, kPhaseRoundCall);
}

// The freeze-frame copy of the scene target, drawn by the wipe over a new picture:
// real pixels. Without the target the captured part stays black.
TEST(BattleWipe, TheWipeShowsTheCapturedPixels) {
  testsupport::GfxTestGraphics graphics;
  ASSERT_TRUE(graphics.ok());
  SceneRenderTargets[0] = CreateRenderTarget(640, 480, gfx::Format::A8R8G8B8);
  {
    CaptureTarget capture;
    ASSERT_TRUE(SceneRenderTargets[0] && SceneRenderTargets[3]);
    auto bindScene = [](uint32_t colour) {
      D3DDevice->setRenderTarget(0, (*SceneRenderTargets[0])->surface);
      D3DDevice->clear(gfx::kClearTarget, colour, 1.0f, 0);
    };
    auto wipe = [&](int step, bool out) {
      bindScene(0xFF00FF00u);  // the live picture
      ClearDrawList(nullptr);
      DrawBattleWipe(step, out);
      RenderDrawList(nullptr);
      ClearDrawList(nullptr);
      return graphics.Read(SceneRenderTargets[0]);
    };
    const int stride = static_cast<int>((*SceneRenderTargets[0])->desc.width);
    auto at = [&](const std::vector<uint32_t>& px, int x) { return px[static_cast<size_t>(240 * stride + x)]; };

    bindScene(0xFFFF0000u);  // the picture of the skip
    FreezeRequest = 1;
    CopySceneToFreezeTarget();
    EXPECT_EQ(FreezeRequest, 0);

    constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
    struct Case {
      int step;
      bool out;
      uint32_t left, right;  // 10 pixels either side of the panel's edge
    } cases[] = {
        {4, true, kBlack, kRed},    // the panel to 256, then the captured picture
        {8, true, kBlack, kRed},    // the panel to 512
        {4, false, kGreen, kBlack},  // back into the round: the panel from 256 on
        {8, false, kGreen, kBlack},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "step " << c.step << (c.out ? " out" : " in"));
      const std::vector<uint32_t> px = wipe(c.step, c.out);
      ASSERT_FALSE(px.empty());
      EXPECT_EQ(at(px, 64 * c.step - 10), c.left);
      EXPECT_EQ(at(px, 64 * c.step + 10), c.right);
    }
    EXPECT_EQ(at(wipe(12, true), 630), kBlack) << "all covered";
    EXPECT_EQ(at(wipe(12, false), 10), kGreen) << "the panel gone";
    FreeTexture(SceneRenderTargets[3]);
    SceneRenderTargets[3] = nullptr;
    const std::vector<uint32_t> px = wipe(4, true);
    EXPECT_EQ(at(px, 400), kBlack) << "no capture target";
    D3DDevice->setRenderTarget(0, BackBufferSurface);
  }
  FreeTexture(SceneRenderTargets[0]);
  SceneRenderTargets[0] = nullptr;
}

}  // namespace
