// Glyphs written into textures, sheet texts on the draw list, and glyph pages
// rendered on OpenGL and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/BitmapFont.h"
#include "formats/fnt_writer.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"

namespace {

using testsupport::FntGlyph;
using testsupport::FntGlyphFromRows;
using testsupport::FntPlan;
using testsupport::GfxHex;
using testsupport::MakeFnt;

// A glyph of one level everywhere.
FntGlyph Solid(uint16_t code, int w, int h, uint8_t level) {
  // The plan's glyphs carry one level byte per pixel, so a 32 x 32 glyph gets 1024 entries, all
  // the same. The cast makes the product size_t before it is computed.
  FntGlyph g;
  g.code = code;
  g.levels.assign(static_cast<size_t>(w) * h, level);
  return g;
}

// The pixel is copied into a zeroed 32-bit value, so a 16-bit texel comes back in the low half, as
// 0xF11F does in the A4R4G4B4 test. Rows are stepped by the wrapper's lockedPitch, read after the
// lock, and not by width times pixel size. Formats other than A8R8G8B8 are read as two bytes.
uint32_t PixelAt(TextureHandle t, int x, int y) {
  TextureWrapper* w = *t;
  auto* bits = static_cast<uint8_t*>(LockTexture(w, nullptr));
  uint32_t v = 0;
  int bpp = w->desc.format == gfx::Format::A8R8G8B8 ? 4 : 2;
  std::memcpy(&v, bits + y * w->lockedPitch + x * bpp, bpp);
  return v;
}

// ---- glyphs into textures (CPU textures, no GL) ----

class GlyphTextures : public ::testing::Test {
 protected:
  // Both glyphs are 4 x 2 at two bits a pixel, levels 0 to 3. The space 0x8140 is level 1
  // everywhere, so it leaves a visible mark where it is drawn. The rows of 0x82A0 run in opposite
  // directions, so a flipped or swapped row changes the result.
  void SetUp() override {
    FntPlan plan;
    plan.width = 4;
    plan.height = 2;
    plan.bitsPerPixel = 2;
    plan.glyphs = {FntGlyphFromRows(0x8140, {"1111", "1111"}), FntGlyphFromRows(0x82A0, {"3210", "0123"})};
    file = MakeFnt(plan);
    ASSERT_EQ(MapBitmapFont(file.data(), file.size(), &font), 1);
  }
  // The canvas global may still name one of the handles just freed, even when a test stopped
  // early, so it is cleared here before the next test can draw into it.
  void TearDown() override {
    for (TextureHandle h : handles) FreeTexture(h);
    TextCanvasTexture = nullptr;
  }
  // The fixture owns what it hands out: each handle is remembered and freed in TearDown, so tests
  // do not free their textures.
  TextureHandle Make(int w, int h, gfx::Format f) {
    handles.push_back(CreateSystemMemTexture(w, h, f));
    return handles.back();
  }
  testsupport::GfxRecordingGraphics g;
  std::vector<uint8_t> file;
  BitmapFont font;
  std::vector<TextureHandle> handles;
};

// DrawFontGlyph returns the bytes consumed: 1 for "A", which draws the glyph of 0x8140, and 2 for
// a two-byte character. The glyph level sets the alpha and the colour's RGB is kept, so level 1 of
// 3 turns 0xFF102030 into 0x55102030. At 2,3 the 4 x 2 glyph covers x 2 to 5 and y 3 to 4, which
// leaves x 6 empty.
TEST_F(GlyphTextures, OneByteCharacterWritesTheFullWidthSpace) {
  TextureHandle t = Make(16, 16, gfx::Format::A8R8G8B8);
  EXPECT_EQ(DrawFontGlyph("A\x82\xA0", t, &font, 2, 3, 0xFF102030u), 1);
  EXPECT_EQ(PixelAt(t, 2, 3), 0x55102030u);  // level 1 of the space glyph
  EXPECT_EQ(PixelAt(t, 5, 4), 0x55102030u);
  EXPECT_EQ(PixelAt(t, 6, 3), 0u);
  // The literal is split because a hex escape takes in every hex digit after it; unsplit, the "A"
  // would become part of \xA0.
  EXPECT_EQ(DrawFontGlyph("\x82\xA0" "A", t, &font, 8, 8, 0xFFFFFFFFu), 2);
  EXPECT_EQ(PixelAt(t, 8, 8), 0xFFFFFFFFu);
  // Row 0 is "3210", so its fourth pixel is level 0 and stays zero; row 1 is "0123", so the pixel
  // below it is full.
  EXPECT_EQ(PixelAt(t, 11, 8), 0u);
  EXPECT_EQ(PixelAt(t, 11, 9), 0xFFFFFFFFu);
}

// The byte count is returned even when nothing is drawn, so a caller walking a text still moves
// on. A lone lead byte gives 1 and not 2, which keeps the walk from stepping over the terminator.
TEST_F(GlyphTextures, UnknownCodesAndOtherFormatsDrawNothing) {
  TextureHandle t = Make(16, 16, gfx::Format::A8R8G8B8);
  EXPECT_EQ(DrawFontGlyph("\x82\xA2", t, &font, 0, 0, 0xFFFFFFFFu), 2);  // no glyph
  EXPECT_EQ(DrawFontGlyph("\x0A\x41", t, &font, 0, 0, 0xFFFFFFFFu), 2);  // below the table
  EXPECT_EQ(DrawFontGlyph("\x82", t, &font, 0, 0, 0xFFFFFFFFu), 1);      // ends inside a character
  for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(t, x, 0), 0u);
  // R5G6B5 has no alpha bits to hold a glyph level. The call still reports 2 bytes and leaves the
  // pixels at zero, and so does a null texture.
  TextureHandle other = Make(16, 16, gfx::Format::R5G6B5);
  EXPECT_EQ(DrawFontGlyph("\x82\xA0", other, &font, 0, 0, 0xFFFFFFFFu), 2);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(other, x, 0), 0u);
  EXPECT_EQ(DrawFontGlyph("\x82\xA0", nullptr, &font, 0, 0, 0xFFFFFFFFu), 2);
}

TEST_F(GlyphTextures, SixteenBitTexturesAndEveryEdge) {
  TextureHandle t = Make(16, 16, gfx::Format::A4R4G4B4);
  // Levels 3, 2 and 1 become alpha nibbles F, A and 5. The colour channels are not merely cut to
  // four bits: red 0x08 becomes 1, where a plain shift would give 0, while blue 0xFF stays at F.
  // Level 0 gives a pixel of 0 with no colour bits.
  EXPECT_EQ(DrawFontGlyph("\x82\xA0", t, &font, 0, 0, 0xFF0814FFu), 2);
  EXPECT_EQ(PixelAt(t, 0, 0), 0xF11Fu);
  EXPECT_EQ(PixelAt(t, 1, 0), 0xA11Fu);
  EXPECT_EQ(PixelAt(t, 2, 0), 0x511Fu);
  EXPECT_EQ(PixelAt(t, 3, 0), 0u);
  // Glyphs over each edge of both formats (the pixel stores are sized exactly, so a
  // write outside shows under the address sanitizer).
  for (gfx::Format f : {gfx::Format::A8R8G8B8, gfx::Format::A4R4G4B4}) {
    TextureHandle e = Make(16, 16, f);
    // The 4 x 2 glyph is clipped on each side in turn. At -3,-1 just its column 3, row 1 lands
    // inside, on pixel 0,0; at 40,40 and -40,5 it misses the 16 x 16 texture altogether.
    const int places[][2] = {{-2, 0}, {14, 0}, {0, -1}, {0, 15}, {14, 15}, {-3, -1}, {40, 40}, {-40, 5}};
    for (const auto& p : places) DrawFontGlyph("\x81\x40", e, &font, p[0], p[1], 0xFFFFFFFFu);
    EXPECT_NE(PixelAt(e, 15, 15), 0u);  // the corner glyph's first pixel
    EXPECT_NE(PixelAt(e, 0, 0), 0u);
    EXPECT_NE(PixelAt(e, 1, 0), 0u);
  }
}

// The first argument is a length, and 0 means the whole text. With glyphs 4 wide the three
// characters start at x 0, 4 and 8, on the canvas row passed as the third argument, and x 12 is
// the first untouched column.
TEST_F(GlyphTextures, TextIntoTheCanvasAdvancesByTheGlyphWidth) {
  TextCanvasTexture = Make(512, 512, gfx::Format::A8R8G8B8);
  DrawFontText(0, &font, 128, "A\x82\xA0" "B", 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(TextCanvasTexture, 0, 128), 0x55FFFFFFu);   // space at x 0
  EXPECT_EQ(PixelAt(TextCanvasTexture, 4, 128), 0xFFFFFFFFu);   // the glyph at x 4
  EXPECT_EQ(PixelAt(TextCanvasTexture, 7, 129), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(TextCanvasTexture, 8, 128), 0x55FFFFFFu);   // "B" at x 8
  EXPECT_EQ(PixelAt(TextCanvasTexture, 12, 128), 0u);
  // A length stops the text; a text ending inside a two-byte character stops at its end.
  DrawFontText(1, &font, 200, "\x82\xA0\x82\xA0", 0xFFFFFFFFu);
  // A length of 1 still draws the whole two-byte character, and the second one at x 4 is left out.
  EXPECT_EQ(PixelAt(TextCanvasTexture, 0, 200), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(TextCanvasTexture, 4, 200), 0u);
  // The length of 50 is more than the text holds, so the end of the text has to stop the loop. The
  // lone lead byte after "A" draws nothing at x 4.
  DrawFontText(50, &font, 300, "A\x82", 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(TextCanvasTexture, 0, 300), 0x55FFFFFFu);
  EXPECT_EQ(PixelAt(TextCanvasTexture, 4, 300), 0u);
  TextCanvasTexture = nullptr;
  DrawFontText(0, &font, 0, "A", 0xFFFFFFFFu);  // no canvas: nothing
}

// ---- sheet texts on the draw list ----

class SheetText : public ::testing::Test {
 protected:
  // Cells of 18 x 24 fit 14 across and 10 down on a 256 x 256 page, 140 in all. Just page 0 is
  // pushed, so character 140 belongs to a page that does not exist yet.
  void SetUp() override {
    info.width = 18;
    info.height = 24;
    info.pitch = 16;
    // 141 characters: the last one is the first cell of page 1.
    for (int i = 0; i < 141; ++i) {
      chars += static_cast<char>(0x88 + i / 0xC0);
      chars += static_cast<char>(0x40 + i % 0xC0);
    }
    info.num = 141;
    // The pointer is taken after the loop because appending to the string can move its storage.
    info.chars = chars.data();
    pages.pointerMode = 1;
    pages.elemSize = sizeof(TextureHandle);
    page0 = CreateTexture(256, 256, gfx::Format::A8R8G8B8);
    pages.Push(page0);
  }
  // page1 is still null in tests that did not create it. The textures are freed through their own
  // handles, and the array's storage is released separately.
  void TearDown() override {
    FreeTexture(page0);
    FreeTexture(page1);
    FreeDynArrayStorage(&pages);
  }
  // Walks one layer of the list, from its table entry to the next layer's header, the end marker
  // or null. The newest command comes first in the chain, so inserting at the front turns the
  // order round.
  std::vector<DrawCommand*> On(int layer) {
    std::vector<DrawCommand*> out;
    for (DrawLink* l = DefaultDrawList.table[layer].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader;
         l = l->next)
      out.insert(out.begin(), static_cast<DrawCommand*>(l));  // in submission order
    return out;
  }
  // Gives the two bytes of the n-th sheet character, to be joined into test texts.
  std::string Cell(int n) { return chars.substr(static_cast<size_t>(n) * 2, 2); }
  testsupport::GfxRecordingGraphics g;
  WordTextureInfo info;
  std::string chars;
  DynArray pages;
  TextureHandle page0 = nullptr, page1 = nullptr;
};

// The character's index in the sheet picks the cell: 15 is column 1, row 1, at 18,24, and 139 is
// column 13, row 9, at 234,216. The quads are 18 wide but the pen moves 16, so neighbours overlap
// by two pixels.
TEST_F(SheetText, CellsAtThePenWhichMovesByThePitch) {
  std::string text = Cell(15) + "A" + Cell(0) + "\x82\xA0" + Cell(139);
  DrawWordText(&info, &pages, 100, 50, text.c_str(), 0xFF00FF00u, 9);
  std::vector<DrawCommand*> cmds = On(9);
  ASSERT_EQ(cmds.size(), 3u);
  const struct {
    float x, sx, sy;
  } expect[] = {{100, 18, 24}, {116, 0, 0}, {132, 234, 216}};  // "A" and the unknown code leave the pen
  for (size_t i = 0; i < 3; ++i) {
    const ScreenVertex* v = cmds[i]->vertices;
    EXPECT_EQ(v[0].x, expect[i].x) << i;
    EXPECT_EQ(v[0].y, 50.0f);
    EXPECT_EQ(v[3].x, expect[i].x + 18) << i;
    EXPECT_EQ(v[3].y, 74.0f);
    // The near edge is moved in by half a texel and the far edge is not: cell 15 spans u from
    // 18.5/256 to 36/256.
    EXPECT_FLOAT_EQ(v[0].u, (expect[i].sx + 0.5f) / 256) << i;
    EXPECT_FLOAT_EQ(v[0].v, (expect[i].sy + 0.5f) / 256) << i;
    EXPECT_FLOAT_EQ(v[3].u, (expect[i].sx + 18) / 256) << i;
    EXPECT_EQ(v[0].diffuse, 0xFF00FF00u);
    EXPECT_EQ(cmds[i]->texture, (*page0)->texture);
  }
}

// Index 140 divided by 140 cells a page gives page 1. While that page is missing no command is
// made, yet the pen still moves, so the next cell stands at x 16.
TEST_F(SheetText, CellsOnMissingPagesAreSkippedButTakeTheirPlace) {
  std::string text = Cell(140) + Cell(1);
  DrawWordText(&info, &pages, 0, 0, text.c_str(), 0xFFFFFFFFu, 4);
  std::vector<DrawCommand*> cmds = On(4);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0]->vertices[0].x, 16.0f);
  page1 = CreateTexture(256, 256, gfx::Format::A8R8G8B8);
  pages.Push(page1);
  // Without this the command from the first call would still be on layer 4 and the count below
  // would be 3.
  ClearDrawList(nullptr);
  DrawWordText(&info, &pages, 0, 0, text.c_str(), 0xFFFFFFFFu, 4);
  cmds = On(4);
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0]->texture, (*page1)->texture);
  // Cell 140 is the first cell of its own page, so u starts again at the left edge.
  EXPECT_FLOAT_EQ(cmds[0]->vertices[0].u, 0.5f / 256);
}

TEST_F(SheetText, NothingWithoutSheetTextPagesOrCells) {
  std::string text = Cell(0);
  DrawWordText(nullptr, &pages, 0, 0, text.c_str(), 0xFFFFFFFFu, 2);
  DrawWordText(&info, nullptr, 0, 0, text.c_str(), 0xFFFFFFFFu, 2);
  DrawWordText(&info, &pages, 0, 0, nullptr, 0xFFFFFFFFu, 2);
  DrawWordText(&info, &pages, 0, 0, "", 0xFFFFFFFFu, 2);
  // Neither width leaves a usable column count: 0 cannot divide the page width, and 300 fits zero
  // times into 256.
  for (int w : {0, 300}) {
    WordTextureInfo bad = info;
    bad.width = w;
    DrawWordText(&bad, &pages, 0, 0, text.c_str(), 0xFFFFFFFFu, 2);
  }
  WordTextureInfo flat = info;
  flat.height = 0;
  DrawWordText(&flat, &pages, 0, 0, text.c_str(), 0xFFFFFFFFu, 2);
  EXPECT_TRUE(On(2).empty());
}

// ---- glyph pages on OpenGL ----

class GlyphPageRender : public ::testing::Test {
 protected:
  // A missing device ends the test here, since the page builder needs a real one to render on.
  void SetUp() override {
    ASSERT_TRUE(g.ok()) << "no OpenGL device";
    InitWordCharset(&builder);
  }
  // pages belongs to the fixture. A test that frees it itself must set it back to null, or it
  // would be freed twice here.
  void TearDown() override {
    FreeWordPages(pages);
    FreeWordCharset(&builder);
  }
  // The builder points at the bytes in file, so they must stay alive while pages are built.
  // Replacing the font means setting pointer and size again, as the old storage may be gone.
  void UseFont(const FntPlan& plan) {
    file = MakeFnt(plan);
    builder.font = file.data();
    builder.fontSize = file.size();
  }
  // Splits the code into lead byte, trail byte and terminator, so 0x8840 becomes the text 88 40.
  void Collect(uint16_t code) {
    char text[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
    CollectWordChars(text, &builder);
  }
  testsupport::GfxTestGraphics g{64, 64};
  WordCharset builder;
  std::vector<uint8_t> file;
  DynArray* pages = nullptr;
};

// The expected texel for a glyph level is white with alpha 85 times the level: 1 gives 0x55FFFFFF
// and 3 gives 0xFFFFFFFF. Level 0 is zero throughout, not white with no alpha.
uint32_t LevelColour(int level) { return level == 0 ? 0u : (static_cast<uint32_t>(level * 85) << 24) | 0xFFFFFFu; }

TEST_F(GlyphPageRender, PagesHoldEachCellsGlyphAtItsPlace) {
  // 32 x 32 glyphs into 32 x 32 cells: 64 cells a page, 70 characters on 2 pages.
  FntPlan plan;
  plan.width = 32;
  plan.height = 32;
  plan.bitsPerPixel = 2;
  const int kNum = 70;
  auto code = [](int n) { return static_cast<uint16_t>(0x8840 + n); };
  for (int n = 0; n < kNum; ++n) {
    if (n == 5) continue;  // a character without a glyph: its cell stays empty
    plan.glyphs.push_back(Solid(code(n), 32, 32, static_cast<uint8_t>(n % 4)));
  }
  // Cell 9: the left half set, so a mirrored or shifted copy shows.
  FntGlyph half = Solid(code(9), 32, 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) half.levels[static_cast<size_t>(y) * 32 + x] = 3;
  for (FntGlyph& gl : plan.glyphs)
    if (gl.code == code(9)) gl = half;
  UseFont(plan);
  builder.cellWidth = 32;
  builder.cellHeight = 32;
  for (int n = 0; n < kNum; ++n) Collect(code(n));
  ASSERT_EQ(builder.chars.count, static_cast<unsigned>(kNum));

  // The baseline is taken before the build, so the rise of exactly two shows that just the
  // finished pages stay alive.
  int textures = LiveTextureCount;
  pages = BuildGlyphPages(&builder);
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count, 2u);
  EXPECT_EQ(LiveTextureCount, textures + 2);  // scratch, targets and copies are gone
  EXPECT_EQ(CurrentBlendMode, 1);
  EXPECT_EQ(CurrentTextureFilter, 1);
  gfx::Surface* bound = nullptr;
  ASSERT_TRUE(gfx::Succeeded(D3DDevice->getRenderTarget(0, &bound)));
  EXPECT_EQ(bound, BackBufferSurface);  // the scene target again (none here: the back buffer)
  // getRenderTarget hands out a reference of its own, which has to be given back.
  bound->release();

  std::vector<uint32_t> px[2];
  for (int p = 0; p < 2; ++p) {
    TextureHandle page = static_cast<TextureHandle>(pages->PointerAt(p));
    ASSERT_NE(HandleWrapper(page), nullptr);
    EXPECT_EQ((*page)->desc.pool, gfx::Pool::Managed);
    EXPECT_EQ((*page)->desc.width, 256);
    px[p] = g.Read(page);
    ASSERT_EQ(px[p].size(), 256u * 256u);
  }
  int wrong = 0;
  // Runs over all 128 cells of both pages, so the 58 unused ones are checked to be empty too.
  // Character 70 would be on page 1, cell 6, at 192,0.
  for (int n = 0; n < 128; ++n) {
    int page = n / 64, cx = (n % 64) % 8 * 32, cy = (n % 64) / 8 * 32;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        uint32_t want = n >= kNum || n == 5 ? 0u : LevelColour(n % 4);
        if (n == 9) {
          if (x == 15 || x == 16) continue;  // the filtered edge between the halves
          want = x < 16 ? LevelColour(3) : 0u;
        }
        uint32_t got = px[page][static_cast<size_t>(cy + y) * 256 + cx + x];
        // Each wrong pixel is counted but just the first ten are reported, so a broken page does
        // not flood the log.
        if (got != want && wrong++ < 10) ADD_FAILURE() << "cell " << n << " at " << x << "," << y << ": " << GfxHex(got)
                                                       << " wanted " << GfxHex(want);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Character 0x82A0 is collected twice but gets one cell. A second copy would start at x 40, and
// the scan up to x 49 expects nothing there.
TEST_F(GlyphPageRender, GlyphsAreScaledToTheCell) {
  FntPlan plan;
  plan.width = 8;
  plan.height = 8;
  plan.bitsPerPixel = 1;
  plan.glyphs = {Solid(0x82A0, 8, 8, 1), Solid(0x82A2, 8, 8, 0)};
  UseFont(plan);
  builder.cellWidth = 20;
  builder.cellHeight = 30;
  CollectWordChars("\x82\xA0\x82\xA2\x82\xA0", &builder);
  pages = BuildGlyphPages(&builder);
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count, 1u);
  std::vector<uint32_t> px = g.Read(static_cast<TextureHandle>(pages->PointerAt(0)));
  ASSERT_EQ(px.size(), 256u * 256u);
  // The first cell is the full glyph over 20 x 30 pixels; its last column and row
  // are filtered with the empty glyph beside it in the scratch texture.
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 50; ++x) {
      uint32_t got = px[static_cast<size_t>(y) * 256 + x];
      if (x < 20 && y < 30 && (x == 19 || y == 29)) {
        EXPECT_NE(got, 0u) << x << "," << y;
        continue;
      }
      uint32_t want = x < 20 && y < 30 ? 0xFFFFFFFFu : 0u;
      ASSERT_EQ(got, want) << x << "," << y;
    }
  }
}

// An empty sheet gives an array with no pages, while null means the input was refused. Cell height
// and glyph width are put back after their checks, so that each of these refusals has a single
// cause.
TEST_F(GlyphPageRender, RefusedFontsAndCellsAndTheEmptySheet) {
  FntPlan plan;
  plan.width = 8;
  plan.height = 8;
  plan.glyphs = {Solid(0x82A0, 8, 8, 1)};
  UseFont(plan);
  pages = BuildGlyphPages(&builder);  // no characters: no pages
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->count, 0u);
  FreeWordPages(pages);
  pages = nullptr;

  CollectWordChars("\x82\xA0", &builder);
  builder.cellHeight = 0;
  EXPECT_EQ(BuildGlyphPages(&builder), nullptr);
  builder.cellHeight = 24;
  // The builder points into file, so changing the byte here changes the font it sees without
  // another UseFont.
  file[2] = 0;  // zero glyph width
  EXPECT_EQ(BuildGlyphPages(&builder), nullptr);
  file[2] = 8;
  builder.fontSize = 100;  // shorter than the index table
  EXPECT_EQ(BuildGlyphPages(&builder), nullptr);
  builder.font = nullptr;
  EXPECT_EQ(BuildGlyphPages(&builder), nullptr);
  EXPECT_EQ(BuildGlyphPages(nullptr), nullptr);

  FntPlan wide;
  wide.width = 520;  // wider than a scratch texture
  wide.height = 8;
  wide.glyphs = {Solid(0x82A0, 520, 8, 1)};
  // Also replaces the null font and short size left by the checks above, so the glyph width is
  // what gets refused.
  UseFont(wide);
  EXPECT_EQ(BuildGlyphPages(&builder), nullptr);
}

}  // namespace
