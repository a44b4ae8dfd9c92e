// Real pixels through the draw lists on OpenGL (Mesa llvmpipe when headless).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"

namespace {

using gfx::Format;
using testsupport::GfxChannel;
using testsupport::GfxHex;
using testsupport::GfxNear;

// Draws through the real pipeline and reads the result back. A test usually makes a texture with
// Picture, binds and clears a target with Target, sets the Current state, submits, calls Render
// and compares what g.Read returns. State has to be set before submitting, because a command
// records it at that moment.
class Pixels : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body but still run TearDown, which is why
  // TearDown tests D3DDevice before using it.
  void SetUp() override { ASSERT_TRUE(g.ok()) << "no OpenGL device"; }
  void TearDown() override {
    if (D3DDevice) {
      // Every slot a test may have bound is released before the textures are freed, so the device
      // is not left pointing at a freed surface.
      D3DDevice->setRenderTarget(0, BackBufferSurface);
      D3DDevice->setRenderTarget(1, nullptr);
      D3DDevice->setRenderTarget(2, nullptr);
      D3DDevice->setTexture(0, nullptr);
    }
    for (TextureHandle h : handles_) FreeTexture(h);
    // These are globals and would otherwise carry over into the next test.
    CurrentBlendMode = CurrentTextureFilter = 1;
  }
  TextureHandle Keep(TextureHandle h) {
    handles_.push_back(h);
    return h;
  }
  // A render target bound as target 0 and cleared (depth too) to `colour`.
  TextureHandle Target(int w, int h, uint32_t colour, Format f = Format::A8R8G8B8) {
    // The allocation can be larger than the request: an 8 x 8 target has rows of 16 pixels. Code
    // that indexes the pixels read back must step by the allocated width.
    TextureHandle t = Keep(CreateRenderTarget(w, h, f));
    SetRenderTargetTexture(t);
    D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, colour, 1.0f, 0);
    return t;
  }
  // A managed texture whose top-left w x h texels are `argb`.
  TextureHandle Picture(int w, int h, const std::vector<uint32_t>& argb) {
    TextureHandle t = Keep(CreateTexture(w, h, Format::A8R8G8B8));
    auto* bits = static_cast<uint8_t*>(LockTexture(*t, nullptr));
    // Rows are copied one at a time because the pitch is in bytes and covers the allocated width.
    // argb must hold at least w * h values; texels outside that area are not written.
    for (int y = 0; y < h; ++y)
      std::copy_n(&argb[static_cast<size_t>(y) * w], w, reinterpret_cast<uint32_t*>(bits + y * GetTexturePitch(t)));
    UnlockTexture(*t);
    return t;
  }
  void Render() {
    // Null selects the default draw list. Rendering does not empty it, so it is cleared here to
    // keep one pass out of the next.
    RenderDrawList(nullptr);
    ClearDrawList(nullptr);
  }

  // As a member, the graphics object outlives TearDown, so the handles are freed while the device
  // still exists.
  testsupport::GfxTestGraphics g{64, 64};
  std::vector<TextureHandle> handles_;
};

// Sixteen opaque colours that all differ, so a shifted, swapped or mirrored texel cannot pass an
// exact comparison. Red climbs by 16, green falls by 16 and blue climbs by 5: entry 3 is
// 0xFF30CF0F.
std::vector<uint32_t> Sixteen() {
  std::vector<uint32_t> c(16);
  for (int i = 0; i < 16; ++i) c[i] = 0xFF000000u | static_cast<uint32_t>((i * 16) << 16 | (255 - i * 16) << 8 | i * 5);
  return c;
}

TEST_F(Pixels, AFourByFourTextureDrawsTexelExactAtOneToOne) {
  const std::vector<uint32_t> texels = Sixteen();
  TextureHandle tex = Picture(4, 4, texels);  // allocated 16 x 16
  // Mode 5 copies the source and mode 1 blends by source alpha. With every texel at alpha 0xFF
  // both must give the texel itself.
  for (uint8_t blend : {uint8_t{5}, uint8_t{1}}) {
    SCOPED_TRACE(static_cast<int>(blend));
    TextureHandle rt = Target(64, 64, 0xFF203040);
    CurrentTextureFilter = 1;
    CurrentBlendMode = blend;
    SubmitSprite(nullptr, tex, 10, 20, 4, 4, 0, 0, 4, 4, 0xFFFFFFFF, 0, 0);
    Render();
    std::vector<uint32_t> px = g.Read(rt);
    int pitch = (*rt)->desc.width;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(px[(20 + y) * pitch + 10 + x], texels[y * 4 + x]) << x << "," << y;
    // Nothing around it.
    for (int x = 9; x <= 14; ++x) {
      // The sprite fills columns 10 to 13 and rows 20 to 23, so rows 19 and 24 and columns 9 and
      // 14 are the first ones outside it.
      EXPECT_EQ(px[19 * pitch + x], 0xFF203040u) << x;
      EXPECT_EQ(px[24 * pitch + x], 0xFF203040u) << x;
    }
    EXPECT_EQ(px[20 * pitch + 9], 0xFF203040u);
    EXPECT_EQ(px[20 * pitch + 14], 0xFF203040u);
  }
}

TEST_F(Pixels, ANegativeSourceWidthMirrors) {
  const std::vector<uint32_t> texels = Sixteen();
  TextureHandle tex = Picture(4, 4, texels);
  TextureHandle rt = Target(16, 16, 0);
  CurrentTextureFilter = 1;
  // The source starts at texel 3 and runs 4 to the left. With the half-texel term on the starting
  // edge only, u goes from 3.5 texels to -1, so the four pixels sample at 3.5, 2.375, 1.25 and
  // 0.125, which are texels 3, 2, 1 and 0.
  SubmitSprite(nullptr, tex, 0, 0, 4, 4, 3, 0, -4, 4, 0xFFFFFFFF, 0, 0);
  Render();
  std::vector<uint32_t> px = g.Read(rt);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px[y * 16 + x], texels[y * 4 + 3 - x]) << x << "," << y;
}

TEST_F(Pixels, EachBlendModeFollowsItsFormulaOnEveryChannel) {
  // The four channels differ within each colour, so a formula that picks up the wrong channel or
  // swaps source and destination gives another number.
  const uint32_t D = 0x60A0C040, S = 0x80FF4020;
  auto ch = [](uint32_t c, int s) { return GfxChannel(c, s) / 255.0; };
  // Expected result per channel (colour channels at shifts 16, 8, 0; alpha at 24).
  auto expect = [&](int mode, int s) {
    // Factors run from 0 to 1. In mode 1 red is 1.0 x 0.502 + 0.627 x 0.498 = 0.814, or 208 of
    // 255, while alpha is 0.502 x 0.502 + 0.376 = 0.628, or 160.
    double sc = ch(S, s), dc = ch(D, s), sa = ch(S, 24), da = ch(D, 24);
    bool alpha = s == 24;
    double v = 0;
    switch (mode) {
      case 1: v = alpha ? sa * sa + da : sc * sa + dc * (1 - sa); break;
      case 2: v = alpha ? sa * sa + da : sc * sa + dc; break;
      case 3: v = alpha ? sa * sa + da : dc - sc * sa; break;
      case 4: v = alpha ? sa * sa + da : sc * (1 - dc); break;
      case 5: v = alpha ? sa : sc; break;
      case 6: v = alpha ? da * (1 - sa) : dc; break;
      case 7: v = 0; break;
    }
    // The clamp matters where a sum overshoots: red in mode 2 is 0.502 + 0.627 = 1.129 and has to
    // saturate at 255.
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  };
  for (int mode = 1; mode <= 7; ++mode) {
    SCOPED_TRACE(mode);
    TextureHandle rt = Target(8, 8, D);
    CurrentBlendMode = static_cast<uint8_t>(mode);
    SubmitColourRect(nullptr, 0, 0, 8, 8, S, S, S, S, 0);
    Render();
    // Pixel (3, 3) lies inside the rectangle; 16 is the allocated row width of the 8 x 8 target.
    uint32_t got = g.Read(rt)[3 * 16 + 3];
    for (int s : {24, 16, 8, 0}) EXPECT_NEAR(GfxChannel(got, s), expect(mode, s), 1) << "channel " << s << " " << GfxHex(got);
  }
}

TEST_F(Pixels, TextureTimesDiffusePlusSpecular) {
  TextureHandle tex = Picture(1, 1, {0xFF80C0FF});
  TextureHandle rt = Target(16, 16, 0);
  // Mode 5 writes the shaded colour unblended, so the target shows the texture and colour
  // arithmetic alone.
  CurrentBlendMode = 5;
  CurrentTextureFilter = 1;
  // (0x80, 0xC0, 0xFF) x (0x80, 0x80, 0x40) + (0x10, 0x20, 0xF0), alpha 0xFF x 0x80.
  SubmitSprite(nullptr, tex, 0, 0, 2, 2, 0, 0, 1, 1, 0x80808040, 0x7F1020F0, 0);
  Render();
  uint32_t got = g.Read(rt)[0];
  // The specular alpha 0x7F takes no part in the result. Blue would reach 0x40 + 0xF0 = 0x130 and
  // saturates.
  const int want[4] = {0x80, 0x40 + 0x10, 0x60 + 0x20, 0xFF};  // alpha, red, green, blue (clamped)
  const int shifts[4] = {24, 16, 8, 0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(GfxChannel(got, shifts[i]), want[i], 1) << GfxHex(got);
}

TEST_F(Pixels, LinesDrawAlongTheirRow) {
  TextureHandle rt = Target(16, 16, 0xFF000000);
  SubmitLine(2, 5, 10, 5, 0xFFFFFFFF, 0xFFFFFFFF, 0);
  Render();
  std::vector<uint32_t> px = g.Read(rt);
  // Only columns 3 to 8 and then 12 are checked, which leaves open exactly which pixels at either
  // end belong to the line.
  for (int x = 3; x <= 8; ++x) {
    EXPECT_EQ(px[5 * 16 + x], 0xFFFFFFFFu) << x;
    EXPECT_EQ(px[4 * 16 + x], 0xFF000000u) << x;
    EXPECT_EQ(px[6 * 16 + x], 0xFF000000u) << x;
  }
  EXPECT_EQ(px[5 * 16 + 12], 0xFF000000u);
}

TEST_F(Pixels, AClearReachesEveryBoundTargetAndAPlainDrawOnlyTheFirst) {
  TextureHandle t[3];
  for (TextureHandle& h : t) h = Keep(CreateRenderTarget(32, 32, Format::A8R8G8B8));
  for (int i = 0; i < 3; ++i) D3DDevice->setRenderTarget(i, (*t[i])->surface);
  D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF102030, 1.0f, 0);
  for (int i = 0; i < 3; ++i) {
    std::vector<uint32_t> px = g.Read(t[i]);
    EXPECT_EQ(px.front(), 0xFF102030u) << i;
    EXPECT_EQ(px.back(), 0xFF102030u) << i;
  }
  // All three targets are still bound here, so the unchanged clear colour in the second and third
  // shows that the draw writes to the first alone.
  SubmitColourRect(nullptr, 0, 0, 32, 32, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0);
  Render();
  EXPECT_EQ(g.Read(t[0])[5 * 32 + 5], 0xFFFFFFFFu);
  EXPECT_EQ(g.Read(t[1])[5 * 32 + 5], 0xFF102030u);
  EXPECT_EQ(g.Read(t[2])[5 * 32 + 5], 0xFF102030u);
}

TEST_F(Pixels, PreparedQuadsWithRhwSamplePerspectiveCorrectly) {
  TextureHandle tex = Picture(2, 1, {0xFFFF0000, 0xFF0000FF});  // allocated 16 x 16
  TextureHandle rt = Target(64, 4, 0);
  CurrentTextureFilter = 1;
  DrawCommand q{};
  const float xs[4] = {0, 40, 0, 40}, ys[4] = {0, 0, 4, 4}, us[4] = {0, 2.0f / 16, 0, 2.0f / 16};
  // rhw is 1 / w, so w goes from 1 on the left to 4 on the right. At fraction t of the width u is
  // 0.5t / (1 - 0.75t) texels, which reaches the second texel at t = 0.8, pixel 32. Pixels 31 and
  // 32 are left unchecked for rounding.
  const float rhw[4] = {1, 0.25f, 1, 0.25f};
  for (int i = 0; i < 4; ++i) q.vertices[i] = ScreenVertex{xs[i], ys[i], 0, rhw[i], 0xFFFFFFFF, 0, us[i], 0.5f / 16};
  q.texture = (*tex)->texture;
  SubmitPreparedQuad(nullptr, &q, 0);
  Render();
  std::vector<uint32_t> px = g.Read(rt);
  for (int x = 0; x <= 30; ++x) EXPECT_EQ(px[64 + x], 0xFFFF0000u) << x;  // affine would turn at 20
  for (int x = 33; x < 40; ++x) EXPECT_EQ(px[64 + x], 0xFF0000FFu) << x;
}

TEST_F(Pixels, ATextureMadeAndFilledOnAnotherThreadDraws) {
  TextureHandle made = nullptr;
  std::thread loader([&] {
    // The device lock is held from creation through unlocking, so the other thread's device calls
    // form one unbroken stretch.
    EnterDeviceLock();
    made = CreateTexture(4, 4, Format::A8R8G8B8);
    if (made) {
      auto* bits = static_cast<uint8_t*>(LockTexture(*made, nullptr));
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
          reinterpret_cast<uint32_t*>(bits + y * GetTexturePitch(made))[x] = x < 2 ? 0xFFFFFF00u : 0xFF00FFFFu;
      UnlockTexture(*made);
    }
    LeaveDeviceLock();
  });
  loader.join();
  ASSERT_NE(made, nullptr);
  // The handle is registered only after the join, because handles_ has no lock of its own.
  Keep(made);
  TextureHandle rt = Target(8, 8, 0);
  CurrentTextureFilter = 1;
  SubmitSprite(nullptr, made, 0, 0, 4, 4, 0, 0, 4, 4, 0xFFFFFFFF, 0, 0);
  Render();
  std::vector<uint32_t> px = g.Read(rt);
  int pitch = (*rt)->desc.width;
  EXPECT_EQ(px[0], 0xFFFFFF00u);
  EXPECT_EQ(px[3 * pitch + 3], 0xFF00FFFFu);
}

TEST_F(Pixels, TheSceneTargetStretchesOntoTheBackBuffer) {
  // As the frame composes: a 640 x 480 scene (allocated 1024 x 512) onto the back buffer.
  TextureHandle scene = Target(640, 480, 0xFF0000FF);
  SubmitColourRect(nullptr, 0, 0, 320, 240, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0);
  Render();
  // The scene stops being the render target before it is drawn from; a surface cannot sensibly be
  // written and sampled in the same draw.
  D3DDevice->setRenderTarget(0, BackBufferSurface);
  D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000, 1.0f, 0);
  // The source rectangle names the 640 x 480 used part, so the padding of the 1024 x 512
  // allocation stays out of the picture.
  SubmitSprite(nullptr, scene, 0, 0, 64, 64, 0, 0, 640, 480, 0xFFFFFFFF, 0, 0);
  CurrentTextureFilter = 1;
  Render();
  std::vector<uint32_t> px = g.Read(nullptr);
  ASSERT_EQ(px.size(), 64u * 64u);
  EXPECT_TRUE(GfxNear(px[0], 0xFFFF0000)) << GfxHex(px[0]);
  EXPECT_TRUE(GfxNear(px[63 * 64 + 63], 0xFF0000FF)) << GfxHex(px[63 * 64 + 63]);
  // Pixel (20, 20) maps to scene position (200, 150), inside the red 320 x 240 quarter; red ends
  // at pixel 32 both ways.
  EXPECT_TRUE(GfxNear(px[20 * 64 + 20], 0xFFFF0000)) << GfxHex(px[20 * 64 + 20]);
}

}  // namespace
