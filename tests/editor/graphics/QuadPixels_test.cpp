// Sprite quads drawn on llvmpipe through the editor's layer: texels, blend modes
// over a known background, filters, a full batch, and scenes from two threads.
#include <atomic>
#include <cmath>
#include <thread>

#include "editor/SpriteQuads.h"
#include "graphics_fixture.h"

namespace editortest {
namespace {

using namespace editor;

// Each test starts with slot 3 filled with 0, which Pixels reads back as 0xFF000000. The tests use
// that value as "nothing was drawn here".
class QuadPixels : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_EQ(SetUpAsTheDialog(), 1);
    MakePreviewSlots();
    ASSERT_EQ(FillSurfaceSlot(3, nullptr, 0), 1);
  }
  // A texture page in slot 12 whose top-left 4 x 4 texels are given.
  void FourByFour(const uint32_t texels[16]) {
    ASSERT_EQ(CreateTextureSlot(12, 256, 256, 0), 1);
    ASSERT_NE(LockSurfaceSlot(12), nullptr);
    // Texel i goes to column i % 4 and row i / 4, so texel 6 lands at (2, 1). It is encoded in the
    // slot's own format, so the tests can give plain 32-bit colours.
    for (int i = 0; i < 16; ++i)
      edgfx::EncodePixel(Graphics().table.slots[12].desc.format, texels[i], PixelAt(12, i % 4, i / 4));
    ASSERT_EQ(UnlockSurfaceSlot(12), 1);
  }
  // One quad into slot 3 as the preview renderers draw it.
  void Draw(const SpriteQuad& q, int texture, int blend, int filter) {
    // The target is chosen before the scene begins, and the quad is flushed before the scene ends.
    // SetRenderTargetSlot is expected to answer 1 here and 3 at the end, the slot that was the
    // target before the call, so a draw that leaves slot 3 selected fails the next one.
    ASSERT_EQ(SetRenderTargetSlot(3), 1);
    ASSERT_EQ(BeginPreviewScene(), 1);
    SetTextureSlot(texture);
    SetEditorBlendMode(blend);
    SetFilterMode(filter);
    AddQuad(&q);
    FlushQuads();
    EXPECT_EQ(EndPreviewScene(), 1);
    EXPECT_EQ(SetRenderTargetSlot(1), 3);
  }
};

// The sixteen colours all differ, so a row or column off by one shows up. Alpha is 0xFF
// throughout, so blend mode 1 leaves them exact.
const uint32_t kTexels[16] = {
    0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF800000u, 0xFF008000u, 0xFF000080u, 0xFF808080u,
    0xFF123456u, 0xFF654321u, 0xFFABCDEFu, 0xFFFEDCBAu, 0xFF010203u, 0xFF0A0B0Cu, 0xFFA0B0C0u, 0xFF102030u};

TEST_F(QuadPixels, AFourByFourTextureLandsTexelExact) {
  FourByFour(kTexels);
  // The left and top bias differ (half a texel and a fifth of one), so the
  // texel rows and columns change at different pixels when stretched.
  struct Case {
    int size;
    // At size 64 the columns fit 3.5 texels spread over 64 pixels, 18.29 pixels each: column 1
    // begins at 0.5 x 18.29 = 9.14, so its first pixel is 10. The rows fit 3.8 texels at 16.84
    // pixels each, and row 1 begins at 0.8 x 16.84 = 13.47, so at pixel 14.
    int columns[3];  // first pixel of texel columns 1, 2, 3
    int rows[3];
  } cases[] = {{4, {1, 2, 3}, {1, 2, 3}}, {64, {10, 28, 46}, {14, 31, 48}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_EQ(FillSurfaceSlot(3, nullptr, 0), 1);
    SpriteQuad q{};
    SetUpQuad(&q, 100, 50, c.size, c.size, 0, 0, 4, 4, 0xFFFFFFFFu);
    Draw(q, 12, 1, 1);
    std::vector<uint32_t> px = Pixels(3);
    // Counts the bounds already reached: offset 30 with bounds 10, 28, 46 gives texel 2.
    auto texel = [](int i, const int* bounds) {
      int t = 0;
      while (t < 3 && i >= bounds[t]) ++t;
      return t;
    };
    // The ten pixels of margin on each side catch a quad that is drawn too large or shifted.
    for (int y = 40; y < 50 + c.size + 10; ++y)
      for (int x = 90; x < 100 + c.size + 10; ++x) {
        bool in = x >= 100 && x < 100 + c.size && y >= 50 && y < 50 + c.size;
        uint32_t want = in ? kTexels[texel(y - 50, c.rows) * 4 + texel(x - 100, c.columns)] : 0xFF000000u;
        ASSERT_EQ(px[y * 640 + x], want) << x << "," << y;
      }
  }
}

TEST_F(QuadPixels, BlendModesPerChannelOverAKnownBackground) {
  const uint32_t background = 0x004080C0u;
  const uint32_t colour = 0x80FF4000u;  // alpha 0x80
  auto ch = [](uint32_t c, int shift) { return ((c >> shift) & 0xFF) / 255.0; };
  struct Case {
    // Mode 4 has to stay last in the table, because the mode 6 check after the loop relies on its
    // factors still being set.
    int mode;
    double (*rule)(double src, double alpha, double dst);
  } cases[] = {
      {1, [](double s, double a, double d) { return s * a + d * (1 - a); }},
      {2, [](double s, double a, double d) { return std::min(1.0, s * a + d); }},
      {3, [](double s, double, double d) { return d * (1 - s); }},
      {5, [](double s, double, double d) { return d * (1 - s); }},
      {4, [](double s, double, double d) { return s * (1 - d); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(FillSurfaceSlot(3, nullptr, background), 1);
    SpriteQuad q{};
    SetUpQuad(&q, 10, 10, 20, 20, 0, 0, 0, 0, colour);
    Draw(q, 0xFFFF, c.mode, 1);
    std::vector<uint32_t> px = Pixels(3);
    uint32_t got = px[15 * 640 + 15];
    for (int shift : {16, 8, 0}) {
      // For mode 1 the red channel is 255 x 0.502 + 64 x 0.498, about 160. The tolerance allows
      // one step of 8-bit rounding.
      double want = c.rule(ch(colour, shift), ch(colour, 24), ch(background, shift)) * 255.0;
      EXPECT_NEAR(static_cast<double>((got >> shift) & 0xFF), want, 1.01) << "channel " << shift;
    }
    EXPECT_EQ(px[5 * 640 + 5], 0xFF000000u | background);
  }
  // Mode 6 changes no factor: the last one set (mode 4's) stays.
  ASSERT_EQ(FillSurfaceSlot(3, nullptr, background), 1);
  SpriteQuad q{};
  SetUpQuad(&q, 10, 10, 20, 20, 0, 0, 0, 0, colour);
  Draw(q, 0xFFFF, 6, 1);
  uint32_t got = Pixels(3)[15 * 640 + 15];
  // Green tells the modes apart: mode 4 gives about 32, modes 1, 3 and 5 about 96, and mode 2
  // about 160.
  EXPECT_NEAR(static_cast<double>((got >> 8) & 0xFF), 0x40 * (1 - 0x80 / 255.0), 1.01);
  uint32_t on = 0;
  edgfx::GetRenderState(Graphics().device, edgfx::RenderState::AlphaBlendEnable, &on);
  EXPECT_EQ(on, 1u);
}

TEST_F(QuadPixels, LinearFilteringMixesNeighbouringTexels) {
  const uint32_t bw[16] = {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu,
                           0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu,
                           0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu};
  FourByFour(bw);
  SpriteQuad q{};
  SetUpQuad(&q, 0, 0, 64, 64, 0, 0, 4, 4, 0xFFFFFFFFu);
  Draw(q, 12, 1, 1);
  // The rows of the texture are identical, so one pixel row is enough. The second draw covers the
  // same opaque quad, so no clearing is needed between them.
  std::vector<uint32_t> pointPx = Pixels(3);
  Draw(q, 12, 1, 2);
  std::vector<uint32_t> linearPx = Pixels(3);
  int greys = 0;
  for (int x = 0; x < 64; ++x) {
    uint32_t p = pointPx[32 * 640 + x] & 0xFF;
    EXPECT_TRUE(p == 0 || p == 0xFF) << x;
    uint32_t l = linearPx[32 * 640 + x] & 0xFF;
    // Near-black and near-white are left out, so only real mixtures of two texels count.
    if (l > 0x20 && l < 0xE0) ++greys;
  }
  EXPECT_GT(greys, 8);
}

TEST_F(QuadPixels, ASpriteQuadAtDepthFiveHundredIsDrawnWithItsColour) {
  FourByFour(kTexels);
  SpriteQuad q{};
  // One texel (1, 1) stretched over a 20 x 10 sprite, mirrored left-right about x 320.
  SetUpSpriteQuad(&q, 12, 330, 200, 0, 20, 10, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0xFFFFFFFFu, 0, 1);
  Draw(q, 12, 1, 1);
  std::vector<uint32_t> px = Pixels(3);
  // The span 330 to 350 mirrors to 640 - 350 = 290 up to 640 - 330 = 310. Pixels 289 and 311 lie
  // just outside it, and an unmirrored sprite would leave pixel 300 black.
  EXPECT_EQ(px[205 * 640 + 300], kTexels[5]);
  EXPECT_EQ(px[205 * 640 + 309], kTexels[5]);
  EXPECT_EQ(px[205 * 640 + 311], 0xFF000000u);
  EXPECT_EQ(px[205 * 640 + 299], kTexels[5]);
  EXPECT_EQ(px[205 * 640 + 289], 0xFF000000u);
}

TEST_F(QuadPixels, AFullBatchIsDrawnBeforeTheNextQuad) {
  ASSERT_EQ(SetRenderTargetSlot(3), 1);
  ASSERT_EQ(BeginPreviewScene(), 1);
  SetTextureSlot(0xFFFF);
  SpriteQuad q{};
  SetUpQuad(&q, 0, 0, 4, 4, 0, 0, 0, 0, 0xFF00FF00u);
  for (int i = 0; i < kMaxBatchQuads; ++i) AddQuad(&q);
  SetUpQuad(&q, 8, 0, 4, 4, 0, 0, 0, 0, 0xFFFF0000u);
  AddQuad(&q);
  // Only the red quad is still waiting, with 4 vertices and 6 indices, so adding it must have
  // drawn the full batch first. The green pixel below confirms that batch reached the target.
  EXPECT_EQ(Pipeline().batch.vertexCount, 4);
  EXPECT_EQ(Pipeline().batch.indexCount, 6);
  FlushQuads();
  EXPECT_EQ(EndPreviewScene(), 1);
  std::vector<uint32_t> px = Pixels(3);
  EXPECT_EQ(px[1 * 640 + 1], 0xFF00FF00u);
  EXPECT_EQ(px[1 * 640 + 9], 0xFFFF0000u);
}

TEST_F(QuadPixels, AFailingSceneGivesTheFlagBack) {
  hooks::FailCall("BeginScene", edgfx::kErrGeneric, 1);
  EXPECT_EQ(BeginPreviewScene(), 0);
  EXPECT_EQ(Graphics().lastDirect3DError.code, edgfx::kErrGeneric);
  // Ending a scene that never began also answers 0, and the busy flag must be clear afterwards.
  EXPECT_EQ(EndPreviewScene(), 0);
  EXPECT_EQ(Pipeline().sceneBusy.load(), 0);
  hooks::FailCall("EndScene", edgfx::kErrGeneric, 1);
  EXPECT_EQ(BeginPreviewScene(), 1);
  EXPECT_EQ(EndPreviewScene(), 0);
  // The hook fails a single call, so this pair succeeds only if the failed end released the scene.
  EXPECT_EQ(BeginPreviewScene(), 1);
  EXPECT_EQ(EndPreviewScene(), 1);
}

TEST_F(QuadPixels, ScenesFromTwoThreadsTakeTurns) {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> failures{0};
  auto painter = [&](int column, uint32_t colour) {
    for (int i = 0; i < 12; ++i) {
      SetRenderTargetSlot(3);
      if (BeginPreviewScene() != 1) ++failures;
      // The counter rises after the scene begins and falls before it ends, so a nonzero old value
      // means both threads were inside a scene together.
      if (inside.fetch_add(1) != 0) ++overlaps;
      SetTextureSlot(0xFFFF);
      SetEditorBlendMode(1);
      SpriteQuad q{};
      SetUpQuad(&q, column, i * 8, 8, 8, 0, 0, 0, 0, colour);
      AddQuad(&q);
      FlushQuads();
      inside.fetch_sub(1);
      if (EndPreviewScene() != 1) ++failures;
    }
  };
  std::thread a(painter, 0, 0xFFFF0000u);
  std::thread b(painter, 100, 0xFF0000FFu);
  a.join();
  b.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(failures.load(), 0);
  std::vector<uint32_t> px = Pixels(3);
  for (int i = 0; i < 12; ++i) {
    // The 8 x 8 squares never cover each other, so a quad lost by either thread leaves its own
    // centre black.
    EXPECT_EQ(px[(i * 8 + 4) * 640 + 4], 0xFFFF0000u) << i;
    EXPECT_EQ(px[(i * 8 + 4) * 640 + 104], 0xFF0000FFu) << i;
  }
}

}  // namespace
}  // namespace editortest
