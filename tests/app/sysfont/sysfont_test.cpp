// The system font: advance modes, scaling, skipped bytes, measuring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SysFont.h"
#include "app/sysfont/glyph_reader.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

#include <unistd.h>

namespace {

// Fills font 0 by hand instead of loading it: 16 x 16 cells, 16 to a row, so a glyph's cell number
// is its byte minus 32. A, B and space get widths of their own, so a wrong width shows up as a
// wrong pen position.
class SystemFont : public ::testing::Test {
 protected:
  void SetUp() override {
    SysFont& f = SysFonts[0];
    f = {};
    for (int& w : f.widths) w = 16;
    f.widths['A'] = 12;
    f.widths['B'] = 10;
    f.widths[' '] = 8;
    f.FontWidth = 16;
    f.FontHeight = 16;
    f.FontWidthNum = 16;
    f.texture = CreateTexture(256, 256, gfx::Format::A8R8G8B8);
  }
  // The texture is freed first because clearing the entry drops the handle to it. Both entries are
  // cleared since SysFonts is global and outlives the test.
  void TearDown() override {
    FreeTexture(SysFonts[0].texture);
    SysFonts[0] = {};
    SysFonts[1] = {};
  }
  testsupport::GfxRecordingGraphics g;
};

// Mode 0 advances by the character's width scaled to the glyph size: A is 12 * 8 / 16 = 6, so B
// lands at 106. Mode 1 centres the scaled width in the advance: B, 10 wide in 16, starts (16 - 10)
// / 2 = 3 in. A skipped byte in mode 0 advances 16 even at glyph width 8, so B lands at 100 + 6 +
// 16 = 122. The literals are split after the escape because B is a hex digit and would be read
// into it.
TEST_F(SystemFont, AdvanceModes) {
  struct Case {
    const char* name;
    int mode, glyphWidth, glyphHeight, advance;
    std::string text;
    std::vector<int> xs;
    int width, height;  // of each quad
  } cases[] = {
      {"widths scaled by half", 0, 8, 8, 0, "AB", {100, 106}, 8, 8},
      {"centred in the fixed advance", 1, 16, -1, 16, "BB", {103, 119}, 16, 16},
      {"advance 0 is the glyph width", 1, 16, 16, 0, "B", {103}, 16, 16},
      {"fixed advance, not centred", 2, 16, 16, 16, "AB", {100, 116}, 16, 16},
      {"a lead byte draws nothing, advances the default width", 0, 8, 8, 0, "A\x82" "B", {100, 122}, 8, 8},
      {"a skipped byte takes the fixed advance", 1, 8, 8, 16, "A\x82" "B", {105, 137}, 8, 8},
      {"a control byte likewise", 0, 16, 16, 0, "A\x01" "B", {100, 128}, 16, 16},
      {"space", 0, 16, 16, 0, "A B", {100, 120}, 16, 16},
      {"the cell size when none is given", 0, -1, -1, 0, "A", {100}, 16, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDrawList(&DefaultDrawList);
    CurrentBlendMode = 3;
    EXPECT_EQ(DrawSysFontText(c.glyphWidth, 100, 0, 40, c.text.c_str(), 0x40, 0x80, 5, c.glyphHeight, c.advance,
                              c.mode),
              1);
    // Layer 5 of the call is looked up in bucket 5 + 256: text lands 256 buckets further on than
    // the number passed.
    std::vector<DrawnGlyph> glyphs = DrawnGlyphs(5 + 256);
    ASSERT_EQ(glyphs.size(), c.xs.size());
    size_t k = 0;
    for (char ch : c.text) {
      if (ch != 'A' && ch != 'B') continue;
      const DrawnGlyph& gl = glyphs[k];
      EXPECT_EQ(gl.x, c.xs[k]) << k;
      EXPECT_EQ(gl.y, 40);
      EXPECT_EQ(gl.width, c.width);
      EXPECT_EQ(gl.height, c.height);
      // 'A' is cell 33: column 1, row 2; 'B' cell 34.
      EXPECT_EQ(gl.sourceX, ch == 'A' ? 16 : 32);
      EXPECT_EQ(gl.sourceY, 32);
      EXPECT_EQ(gl.colour, 0x80404040u);
      EXPECT_EQ(gl.filter, 2);
      EXPECT_EQ(gl.texture, (*SysFonts[0].texture)->texture);
      ++k;
    }
    EXPECT_EQ(CurrentTextureFilter, 1);
    EXPECT_EQ(CurrentBlendMode, 1);
  }
}

// A bad font index, null text or a font with nothing loaded returns 0 and submits nothing, whereas
// an empty string on a loaded font counts as success and returns 1. The emptiness check has to
// come before the later draw into the same bucket.
TEST_F(SystemFont, WithoutAFontNothingIsDrawn) {
  ClearDrawList(&DefaultDrawList);
  EXPECT_EQ(DrawSysFontText(16, 0, 2, 0, "A", 255, 255, 5, 16, 0, 0), 0);
  EXPECT_EQ(DrawSysFontText(16, 0, -1, 0, "A", 255, 255, 5, 16, 0, 0), 0);
  EXPECT_EQ(DrawSysFontText(16, 0, 0, 0, nullptr, 255, 255, 5, 16, 0, 0), 0);
  EXPECT_EQ(DrawSysFontText(16, 0, 1, 0, "A", 255, 255, 5, 16, 0, 0), 0);  // font 1 never loaded
  EXPECT_TRUE(DrawnGlyphs(5 + 256).empty());
  EXPECT_EQ(DrawSysFontText(16, 0, 0, 0, "", 255, 255, 5, 16, 0, 0), 1);
  // A font whose cells have no width draws at the glyph size instead of dividing by 0.
  SysFonts[0].FontWidth = 0;
  EXPECT_EQ(DrawSysFontText(16, 0, 0, 0, "B", 255, 255, 5, 16, 0, 0), 1);
  ASSERT_EQ(DrawnGlyphs(5 + 256).size(), 1u);
  EXPECT_EQ(MeasureSysFontText(0, "B"), 10);
}

// A character's width is scaled by 16 / FontWidth: at cell width 8, A gives 12 * 16 / 8 = 24. For
// AA at 32 the total goes from 6.5 to 6, then from 12.5 to 12, not 13. A skipped byte adds 16
// unscaled, so A and 0x82 at 32 make 6 + 16 = 22.
TEST_F(SystemFont, MeasuringCountsAtAGlyphWidthOf16) {
  struct Case {
    int fontWidth;
    std::string text;
    int width;
  } cases[] = {
      {16, "AB", 22},  {16, "A B", 30}, {16, "A\x82", 28},  {16, "\x01", 16},   {16, "", 0},
      {32, "AA", 12},  // 6.5 each, the running total cut after each
      {32, "A\x82", 22}, {8, "A", 24},
  };
  for (const auto& c : cases) {
    SysFonts[0].FontWidth = c.fontWidth;
    SysFonts[0].widths['A'] = c.fontWidth == 32 ? 13 : 12;
    EXPECT_EQ(MeasureSysFontText(0, c.text.c_str()), c.width) << c.fontWidth << " \"" << c.text << '"';
  }
  EXPECT_EQ(MeasureSysFontText(2, "A"), 0);
  EXPECT_EQ(MeasureSysFontText(0, nullptr), 0);
}

// Loading from .\_sysfont.ini and the pictures, in a scratch working folder.
class SystemFontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::getcwd(cwd_, sizeof cwd_), cwd_);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    SysFonts[0] = SysFonts[1] = {};
  }
  // Textures are released while the entries still hold their handles, and the old working folder
  // is restored before dir_ is destroyed.
  void TearDown() override {
    ReleaseSysFonts();
    SysFonts[0] = SysFonts[1] = {};
    EXPECT_EQ(::chdir(cwd_), 0);
  }
  testsupport::GfxRecordingGraphics g;
  testsupport::TempDir dir_;
  char cwd_[4096] = {};
};

// Default fills the widths that have no line of their own, so Z and 0x82 get 12. The tab before
// the equals sign and the trailing text on the B line must not disturb its 7.
TEST_F(SystemFontFiles, BothFontsComeFromTheIniAndTheirPictures) {
  testsupport::WriteFile(dir_ / "_sysfont.ini",
                         "[DATA00]\r\nTexWidth=256\r\nTexHeight=128\r\nFontWidth=16\r\nFontHeight=16\r\n"
                         "FontWidthNum=16\r\nFontStartU=3\r\nFontStartV=4\r\nDefault=12\r\n<A>=9\r\n< >=5\r\n"
                         "<B>\t= 7 // narrow\r\n"
                         "[DATA01]\r\nFontWidth=8\r\nFontHeight=8\r\n");
  testsupport::MakeDirs(dir_ / "grp/system");
  testsupport::WriteFile(dir_ / "grp/system/DBGFNT00.png",
                         testsupport::GfxMakePng(256, 128, std::vector<uint32_t>(256 * 128, 0xFFFFFFFFu)));
  LoadSysFonts();
  const SysFont& f = SysFonts[0];
  EXPECT_EQ(f.TexWidth, 256);
  EXPECT_EQ(f.TexHeight, 128);
  EXPECT_EQ(f.FontWidth, 16);
  EXPECT_EQ(f.FontHeight, 16);
  EXPECT_EQ(f.FontWidthNum, 16);
  EXPECT_EQ(f.FontStartU, 3);
  EXPECT_EQ(f.FontStartV, 4);
  EXPECT_EQ(f.widths[0], 12);
  EXPECT_EQ(f.widths['A'], 9);
  EXPECT_EQ(f.widths['B'], 7);
  EXPECT_EQ(f.widths[' '], 5);
  EXPECT_EQ(f.widths['Z'], 12);
  EXPECT_EQ(f.widths[0x82], 12);
  ASSERT_NE(f.texture, nullptr);
  EXPECT_NE(*f.texture, nullptr);
  // Font 1: what is missing takes its default, and without its picture no texture.
  const SysFont& h = SysFonts[1];
  EXPECT_EQ(h.FontWidthNum, 1);
  EXPECT_EQ(h.TexWidth, 0);
  EXPECT_EQ(h.widths[0], 16);
  EXPECT_EQ(h.widths['A'], 16);
  EXPECT_EQ(h.texture, nullptr);
  ClearDrawList(&DefaultDrawList);
  EXPECT_EQ(DrawSysFontText(-1, 0, 0, 0, "AB", 255, 255, 7, -1, 0, 0), 1);
  std::vector<DrawnGlyph> glyphs = DrawnGlyphs(7 + 256);
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[1].x, 9);
  EXPECT_EQ(glyphs[0].texture, (*f.texture)->texture);
  // A font without a picture still counts as loaded: its quad is submitted with a null texture. A
  // bucket of its own keeps the count at 1.
  EXPECT_EQ(DrawSysFontText(-1, 0, 1, 0, "A", 255, 255, 8, -1, 0, 0), 1);
  ASSERT_EQ(DrawnGlyphs(8 + 256).size(), 1u);
  EXPECT_EQ(DrawnGlyphs(8 + 256)[0].texture, nullptr);
  ReleaseSysFonts();
  EXPECT_EQ(SysFonts[0].texture, nullptr);
}

TEST_F(SystemFontFiles, WithoutTheIniNothingChangesAndNothingIsDrawn) {
  LoadSysFonts();
  EXPECT_EQ(SysFonts[0].FontWidthNum, 0);
  EXPECT_EQ(SysFonts[1].FontWidthNum, 0);
  ClearDrawList(&DefaultDrawList);
  for (int font = 0; font < 2; ++font) {
    EXPECT_EQ(DrawSysFontText(14, 10, font, 1, "CREDIT(S) 1", 255, 255, 999, 24, 11, 1), 0);
  }
  EXPECT_TRUE(DrawnGlyphs(999 + 256).empty());
  // Fonts loaded before stay as they were.
  SysFonts[1].FontWidthNum = 4;
  SysFonts[1].widths['C'] = 3;
  LoadSysFonts();
  EXPECT_EQ(SysFonts[1].FontWidthNum, 4);
  EXPECT_EQ(SysFonts[1].widths['C'], 3);
}

}  // namespace
