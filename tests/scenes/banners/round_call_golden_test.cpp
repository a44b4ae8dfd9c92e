// The round call at 1.6 s rendered on the real device over a plain grey scene, with
// fixture pictures whose cells are filled and labelled where the drawing cuts them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpSprite.h"
#include "battle/Stage.h"
#include "formats/image_writer.h"
#include "formats/text_raster.h"
#include "scenes/Banners.h"
#include "scenes/RoundCall.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace {

using testsupport::Picture;
using testsupport::Rgba;

// Paints boxes and labels into fixture pictures.
class Painter {
 public:
  // The face is borrowed and has to outlive the painter. With a null face, Label returns early,
  // while Cell still paints its fill and frame.
  explicit Painter(testsupport::TextFace* face) : face_(face) {}
  // Overwrites pixels, alpha included, instead of blending. Only the right and bottom edges are
  // clipped, so x and y must not be negative.
  void Fill(Picture* p, int x, int y, int w, int h, Rgba c) const {
    for (int j = y; j < y + h && j < p->height; ++j)
      for (int i = x; i < x + w && i < p->width; ++i) p->at(i, j) = c;
  }
  // A filled cell with a one-pixel darker frame and its label centred.
  void Cell(Picture* p, int x, int y, int w, int h, Rgba fill, const std::string& label, Rgba ink) const {
    // The dark frame is the whole cell at half brightness; the second fill, inset by one pixel,
    // leaves just its rim showing.
    Fill(p, x, y, w, h, {static_cast<uint8_t>(fill.r / 2), static_cast<uint8_t>(fill.g / 2),
                         static_cast<uint8_t>(fill.b / 2), fill.a});
    Fill(p, x + 1, y + 1, w - 2, h - 2, fill);
    Label(p, x, y, w, h, label, ink);
  }
  // Text size follows the box height: 56 gives 42 pixels, 16 gives 12. Text wider than the box
  // starts at its left edge, and whatever passes the right edge is cut, so a label cannot spill
  // into the neighbouring cell.
  void Label(Picture* p, int x, int y, int w, int h, const std::string& text, Rgba ink) const {
    if (text.empty() || !face_) return;
    face_->SetPixelSize(std::max(6, h * 3 / 4));
    const int width = face_->Measure(text);
    testsupport::GreyBitmap g(w, h);
    face_->Draw(&g, text, std::max(0, (w - width) / 2), h - std::max(1, h / 6));
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const int a = g.at(i, j);
        if (a == 0 || x + i >= p->width || y + j >= p->height) continue;
        Rgba& d = p->at(x + i, y + j);
        // Coverage acts as the blend weight. On a clear pixel, ink 120 at coverage 128 gives 60
        // with alpha 128; on an opaque cell the alpha stays 255.
        d.r = static_cast<uint8_t>((ink.r * a + d.r * (255 - a)) / 255);
        d.g = static_cast<uint8_t>((ink.g * a + d.g * (255 - a)) / 255);
        d.b = static_cast<uint8_t>((ink.b * a + d.b * (255 - a)) / 255);
        d.a = static_cast<uint8_t>(std::max<int>(d.a, a));
      }
  }

 private:
  testsupport::TextFace* face_;
};

const Rgba kNavy{40, 60, 140, 255}, kGold{230, 190, 60, 255}, kWhite{255, 255, 255, 255}, kInk{20, 20, 30, 255},
    kSky{120, 200, 255, 255}, kClear{0, 0, 0, 0};

class RoundCallGolden : public ::testing::Test {
 protected:
  // A fatal failure here, even one inside Write, keeps the test body from running, but TearDown
  // still runs.
  void SetUp() override {
    ASSERT_TRUE(g_.ok());
    ASSERT_TRUE(cwd_.entered());
    std::string error;
    face_ = testsupport::TextFace::Open("DejaVu Sans", &error);
    ASSERT_TRUE(face_) << error;
    Painter paint(face_.get());
    const std::string round = "grp/RoundCall_OS/round/";
    {
      Picture p(576, 496, kClear);
      const std::string letters = "ROUNDFIAL";  // glyphs 0-8
      for (int g = 0; g < 9; ++g) paint.Cell(&p, 56 * g, 0, 56, 56, kNavy, letters.substr(g, 1), kWhite);
      for (int n = 0; n < 10; ++n) paint.Cell(&p, 56 * n, 56, 56, 56, kNavy, std::to_string(n), kWhite);
      // The highlighted form of a glyph sits one cell further on than its plain one: N, glyph 3,
      // lands at (224, 112), and L, glyph 8, wraps to (0, 168).
      for (int i = 1; i <= 9; ++i)
        paint.Cell(&p, 56 * (i % 9), 112 + 56 * (i / 9), 56, 56, kGold, letters.substr(i - 1, 1), kInk);
      for (int d = 0; d < 10; ++d) {
        paint.Cell(&p, 8 * d, 282, 8, 16, kSky, std::to_string(d), kInk);
        paint.Cell(&p, 80 + 8 * d, 282, 8, 16, kWhite, std::to_string(d), kInk);
      }
      for (int r = 1; r <= 3; ++r) paint.Cell(&p, 16 * r - 16, 298, 16, 16, kGold, std::to_string(r), kInk);
      paint.Label(&p, 80, 298, 248, 16, "MATCH 2 ROUNDS  SYSTEM READY", kSky);
      paint.Label(&p, 0, 314, 438, 15, "LINK 07 SYNC  PHASE 3  BANK CHECK PASS  SIGNAL CLEAR  GRID 44", kWhite);
      // The zero is the blank in the caption, so L follows directly at x 168. The loop adds the
      // width before it steps i, which keeps x at the start of the current cell.
      const int widths[12] = {24, 24, 24, 24, 24, 24, 24, 0, 32, 32, 32, 32};
      const std::string caption = "CONNECT LINK";
      for (int i = 0, x = 0; i < 12; x += widths[i], ++i)
        if (widths[i]) paint.Cell(&p, x, 328, widths[i], 32, kWhite, caption.substr(i, 1), kInk);
      // Four whole captions, one for each glitch step, from y 360 to 456; the white one is step 3,
      // the resting state.
      for (int step = 0; step < 4; ++step)
        paint.Cell(&p, 0, 360 + 32 * step, 288, 32, step == 3 ? kWhite : kSky, caption, kInk);
      Write(round + "rd_font00_00", p);
    }
    {
      Picture p(480, 480, kClear);
      // The numbers in these labels are twice the side of their cell, as 608 is for 304.
      paint.Cell(&p, 0, 0, 304, 304, {90, 150, 230, 200}, "BASE 608", kWhite);
      paint.Cell(&p, 304, 0, 176, 176, {230, 160, 60, 200}, "RING 352", kInk);
      paint.Cell(&p, 304, 176, 80, 80, {200, 90, 200, 220}, "160", kWhite);
      paint.Cell(&p, 384, 176, 48, 48, {240, 240, 240, 230}, "96", kInk);
      paint.Cell(&p, 0, 304, 176, 176, {80, 200, 120, 200}, "SPIN A", kInk);
      paint.Cell(&p, 176, 304, 176, 176, {200, 200, 80, 200}, "SPIN B", kInk);
      Write(round + "rd_disk00", p);
    }
    for (int k = 0; k < 2; ++k) {
      Picture p(512, 512, kClear);
      // Each row has its own text, so a shift of the strip by whole rows shows up in the image.
      for (int row = 0; row < 32; ++row)
        paint.Label(&p, 8, 16 * row, 400, 16, "STRIP " + std::to_string(k) + " ROW " + std::to_string(row), kSky);
      Write(round + "rd_program0" + std::to_string(k), p);
    }
    {
      Picture p(256, 16, kClear);
      paint.Cell(&p, 0, 0, 256, 16, {60, 60, 60, 255}, "STAGE 03 NAME", kGold);
      Write(round + "rd_stage/rd_st03", p);
    }
    for (const char* name : {"rd_disk01", "rd_noise00", "rd_Flare00", "rd_eff01", "rd_black00", "rd_font00_01"})
      Write(round + name, Picture(16, 16, kWhite));
    LoadBannerTargets();
    // A fixed seed makes draws from this stream repeat from run to run, which an image comparison
    // needs.
    SeedRandomStream(5, kGlobalRandomStream);
    BannerLayer = 756;
    CurrentStage = 3;
  }
  void TearDown() override {
    // Queued quads can refer to the target textures, so the list is emptied before those are
    // freed.
    ClearDrawList(&DefaultDrawList);
    FreeBannerTargets();
    CurrentStage = -1;
  }
  // The name is relative to the temporary folder, has no extension and must contain a slash, since
  // the part before the last one becomes the folder to create.
  void Write(const std::string& name, const Picture& p) {
    testsupport::MakeDirs(dir_ / name.substr(0, name.rfind('/')));
    ASSERT_TRUE(testsupport::WriteFile(dir_ / (name + ".png"), testsupport::WritePng(p)));
  }

  testsupport::GfxTestGraphics g_;
  testsupport::TempDir dir_;
  // Declared after dir_ because it is built from its path; destruction runs in reverse, so this
  // goes first.
  testsupport::WorkingDir cwd_{dir_.path()};
  std::unique_ptr<testsupport::TextFace> face_;
};

TEST_F(RoundCallGolden, RoundTwoAtOnePointSixSecondsLooksAsReviewed) {
  // The start comes before the number is stored, so it still sees the number left from earlier.
  StartRoundCall();
  RoundCallNumber = 2;
  RoundCallFirstFlag = 0;
  RoundCallRoundsToWin = 2;
  // Each update works from the clock before its own step: the last one computes the state for
  // 95/60 s and leaves the clock at 1.6 s. By then all twelve caption characters are typed.
  for (int i = 0; i < 96; ++i) {
    UpdateRoundCall();
    UpdateRoundCallCaption();
  }
  ClearDrawList(&DefaultDrawList);
  SubmitColourRect(nullptr, 0, 0, 640, 480, 0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u, 0);
  DrawRoundCall();
  DrawRoundCallCaption();
  // Drawing the round call renders into its own targets, so the back buffer is selected again
  // before the clear and the final pass.
  SetRenderTargetTexture(nullptr);
  D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  RenderDrawList(nullptr);
  ClearDrawList(nullptr);
  std::vector<uint32_t> px = g_.Read(nullptr);
  // Guards the indexing below, which reaches 478 * 640 + 638.
  ASSERT_EQ(px.size(), 640u * 480u);
  // Half size: every other pixel of every other row.
  std::vector<uint32_t> half(320 * 240);
  // Pixels are picked, not averaged, so a detail lying only on odd rows or columns never reaches
  // the golden image.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) half[y * 320 + x] = px[(2 * y) * 640 + 2 * x];
  std::string result = testsupport::GfxCompareGolden("round_call_1600ms.png", 320, 240, half);
  // A run that has just written the golden compared nothing, so it counts as skipped, not passed.
  // An empty result is a match; other text appears in the failure.
  if (result == "written") GTEST_SKIP() << "wrote tests/golden/round_call_1600ms.png";
  EXPECT_EQ(result, "");
}

}  // namespace
