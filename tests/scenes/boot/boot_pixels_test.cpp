// The pictures the boot scene draws text into, on the OpenGL device: the warning's
// nine lines and the first logo's MAIN ID line; and a canvas text that runs past the
// canvas edges.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "arcade/ArcadeLink.h"
#include "gfxx/font_canvas.h"
#include "scenes/BootScene.h"
#include "scenes/SceneManager.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace {

using testsupport::GfxChannel;

// Lit: the green channel above half (the warning is white on black).
bool Lit(uint32_t argb) { return GfxChannel(argb, 8) > 128; }
// A value of exactly 128 is neither lit nor dark. The logo test needs this opposite of Lit because
// its text is dark on a white picture.
bool Dark(uint32_t argb) { return GfxChannel(argb, 8) < 128; }

// These tests read pixels back from a real OpenGL device, since only drawn glyphs can show where
// the text lands.
class BootPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_.ok()) << "no OpenGL device";
    ASSERT_TRUE(cwd_.entered());
    ResetSceneState();
    ResetBootState();
  }
  void TearDown() override {
    ClearDrawList(&DefaultDrawList);
    ResetBootState();
    ResetSceneState();
    // A test may point Arcade at a context of its own, which doesn't outlive the test.
    Arcade = nullptr;
  }
  // The picture's pixels over the screen's 640 x 480 (the texture is larger).
  std::vector<uint32_t> Screen(TextureHandle picture) {
    std::vector<uint32_t> px = g_.Read(picture);
    const TextureWrapper* w = HandleWrapper(picture);
    std::vector<uint32_t> out;
    // Without a wrapper or pixels the result is empty, so callers check for 640 x 480 entries
    // before they index it.
    if (!w || px.empty()) return out;
    // Rows are as long as the allocated texture, not the screen. With a width of 1024, pixel (0,
    // 1) is at index 1024, and the columns from 640 on are dropped.
    int pitch = w->desc.width;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) out.push_back(px[static_cast<size_t>(y) * pitch + x]);
    return out;
  }

  testsupport::GfxTestGraphics g_{640, 480};
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

TEST_F(BootPixels, TheWarningLitsOnlyTheRowsOfItsNineLinesFromTheirColumns) {
  DrawWarningScreen();
  ASSERT_EQ(WarningShown, 1);
  std::vector<uint32_t> px = Screen(BootPicture);
  ASSERT_EQ(px.size(), 640u * 480u);
  // The leftmost lit column of each row, or -1 for a row with nothing lit.
  std::vector<int> firstLit(480, -1);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640 && firstLit[y] < 0; ++x)
      if (Lit(px[y * 640 + x])) firstLit[y] = x;
  for (int y = 0; y < 480; ++y) {
    bool inLine = false;
    // A line covers 28 rows, from its y to y + 27.
    for (const WarningLine& l : WarningLines) inLine = inLine || (y >= l.y && y < l.y + 28);
    if (!inLine) {
      EXPECT_EQ(firstLit[y], -1) << "row " << y << " lies between the lines";
    }
  }
  for (const WarningLine& l : WarningLines) {
    // 640 stands for nothing lit, so a line that was not drawn fails the upper bound below. The 6
    // pixels of play allow for the blank left edge of the first glyph.
    int first = 640;
    for (int y = l.y; y < l.y + 28; ++y)
      if (firstLit[y] >= 0 && firstLit[y] < first) first = firstLit[y];
    EXPECT_GE(first, l.x) << l.text;
    EXPECT_LE(first, l.x + 6) << l.text;
  }
}

TEST_F(BootPixels, TheFirstLogoGetsTheMainIdLineCentredAtRow412) {
  testsupport::MakeDirs(dir_ / "grp/logo");
  // The logo is plain white, so each dark pixel found later must belong to the text.
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "grp/logo/vane_logo00.png",
                                     testsupport::GfxMakePng(640, 480, std::vector<uint32_t>(640 * 480, 0xFFFFFFFFu))));
  auto ctx = std::make_unique<ArcadeContext>();
  std::memset(ctx.get(), 0, sizeof(ArcadeContext));
  // The identifier starts at byte 8 of its record; the zeros from the memset above terminate it.
  std::memcpy(&ctx->platformRecords.records0to3[2][8], "SIMBOARD-0001", 13);
  Arcade = ctx.get();
  BootRestart = 1;
  ASSERT_EQ(RunLogoSequence(), 0);
  std::vector<uint32_t> px = Screen(BootPicture);
  ASSERT_EQ(px.size(), 640u * 480u);
  // The box starts inside out. If no pixel is dark, right stays -1 and the check on the
  // identifier's right end fails.
  int top = 480, bottom = -1, left = 640, right = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (Dark(px[y * 640 + x])) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  // "   MAIN ID: SIMBOARD-0001" is 25 characters from x = 320 - 125; the three
  // blanks show nothing.
  EXPECT_GE(top, 412);
  EXPECT_LE(bottom, 412 + 16);
  // The line starts at 195, and its three blanks are taken as 6 to 10 pixels wide each. The first
  // visible glyph must therefore start between 213 and 229, the upper bound having 4 pixels to
  // spare.
  EXPECT_GE(left, 195 + 3 * 6);
  EXPECT_LE(left, 195 + 3 * 10 + 4);
  // The centring assumes 10-pixel glyphs; the face advances by about 8.
  EXPECT_GT(right, 195 + 22 * 7) << "the identifier is drawn";
  // 25 characters of 10 pixels from 195 would end at 445, the widest the line may get.
  EXPECT_LT(right, 195 + 25 * 10);
}

TEST_F(BootPixels, CanvasTextPastTheEdgesStaysInsideTheCanvas) {
  gfxx::FontCanvas* canvas = gfxx::CreateFontCanvas(nullptr, D3DDevice, 64, 32, gfx::Format::X8R8G8B8,
                                                    gfxx::CanvasFontDesc(28, 400));
  ASSERT_TRUE(canvas && canvas->font && canvas->surface);
  // A guard texture beside it must keep its colour.
  TextureHandle guard = CreateRenderTarget(64, 32, gfx::Format::X8R8G8B8);
  ASSERT_TRUE(HandleWrapper(guard));
  // The guard is filled before the canvas becomes the target, so a later change of its colour can
  // only come from the text draws.
  D3DDevice->setRenderTarget(0, HandleWrapper(guard)->surface);
  D3DDevice->clear(gfx::kClearTarget, 0xFF0000FFu, 1.0f, 0);
  D3DDevice->setRenderTarget(0, canvas->surface);
  D3DDevice->clear(gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
  D3DDevice->beginScene();
  // The texts cross the left and top edges, then the right and bottom ones; the third starts far
  // to the left, and the last lies wholly above the canvas, as its font is only 28 pixels high.
  for (const auto& at : {std::pair{-20, -10}, std::pair{40, 20}, std::pair{-300, 5}, std::pair{50, -200}})
    gfxx::DrawCanvasText(canvas, at.first, at.second, "WWWWWWWWWWWW", 0xFFFFFFFFu);
  // A null and an empty text must both be accepted without a crash.
  gfxx::DrawCanvasTextCentred(canvas, nullptr, 0, 0xFFFFFFFFu, 10);
  gfxx::DrawCanvasTextCentred(canvas, "", 0, 0xFFFFFFFFu, 10);
  D3DDevice->endScene();
  // The canvas stops being the render target before its surface is read.
  SetRenderTargetTexture(nullptr);
  std::vector<uint32_t> px;
  ASSERT_EQ(D3DDevice->readSurface(canvas->surface, &px), gfx::kResultOk);
  int lit = 0;
  for (uint32_t p : px) lit += Lit(p) ? 1 : 0;
  EXPECT_GT(lit, 0) << "the texts that reach into the canvas show";
  for (uint32_t p : g_.Read(guard)) EXPECT_EQ(p, 0xFF0000FFu);
  FreeTexture(guard);
  gfxx::DeleteFontCanvas(canvas);
  gfxx::DeleteFontCanvas(nullptr);
}

}  // namespace
