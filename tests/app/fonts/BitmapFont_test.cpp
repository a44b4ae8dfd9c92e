/*
 * Checks bitmap fonts from file bytes to pixels, and the character sheets built from text.
 * MapBitmapFont lays a view over the file, FontGlyphNumber turns a two-byte code into a glyph
 * number, and WriteGlyphPixels draws that glyph into a target, here a guarded canvas that shows
 * writes outside the area. For sheets, a charset is initialised, filled from one or more texts and
 * turned into a description in which characters are looked up by cell. The view borrows the file's
 * bytes, so these must outlive it, whereas charset and description are each freed by the caller.
 */
#include "app/BitmapFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/fnt_writer.h"

namespace {

using testsupport::FntGlyphFromRows;
using testsupport::FntPlan;
using testsupport::MakeFnt;

// A pixel area with guard bytes on every side, filled with a known pattern.
struct Canvas {
  static constexpr int kGuard = 16;  // bytes before and after each row, rows above and below
  Canvas(int w, int h, GlyphFormat f) : width(w), height(h), format(f) {
    bpp = f == GlyphFormat::A8R8G8B8 ? 4 : 2;
    // Needs bpp from the line above. An 8 x 4 canvas of 4-byte pixels has a pitch of 16 + 32 + 16
    // = 64 bytes and, with a guard row above and below, 6 rows.
    pitch = kGuard * 2 + w * bpp;
    bytes.assign(static_cast<size_t>(pitch) * (h + 2), 0xCD);
  }
  // Describes the inner area: bits skips one guard row and the left guard, and the pitch includes
  // both side guards, so writing slightly past a row's end hits guard bytes and not the next row.
  // The target points into bytes, so the canvas must outlive it.
  GlyphTarget target() {
    GlyphTarget t;
    t.bits = bytes.data() + pitch + kGuard;
    t.pitch = pitch;
    t.width = width;
    t.height = height;
    t.format = format;
    return t;
  }
  uint32_t At(int x, int y) const {
    const uint8_t* p = bytes.data() + static_cast<size_t>(pitch) * (y + 1) + kGuard + x * bpp;
    uint32_t v = 0;
    // Copies 2 or 4 bytes into a zeroed value, so on a little-endian machine a 16-bit pixel fills
    // the low half and compares directly with Background().
    std::memcpy(&v, p, bpp);
    return v;
  }
  uint32_t Background() const { return bpp == 4 ? 0xCDCDCDCDu : 0xCDCDu; }
  // Every byte outside the area still holds the fill.
  bool GuardsIntact() const {
    for (int row = 0; row < height + 2; ++row) {
      for (int i = 0; i < pitch; ++i) {
        // Rows 0 and height + 1 are guards throughout; the rows between have guards at both ends
        // only.
        bool inside = row >= 1 && row <= height && i >= kGuard && i < kGuard + width * bpp;
        if (!inside && bytes[static_cast<size_t>(row) * pitch + i] != 0xCD) return false;
      }
    }
    return true;
  }
  int width, height, bpp = 4, pitch;
  GlyphFormat format;
  std::vector<uint8_t> bytes;
};

// Returns a view whose indexTable and glyphs point into file. Callers therefore keep the vector in
// a named variable for as long as the font is used.
BitmapFont Map(const std::vector<uint8_t>& file) {
  BitmapFont f;
  EXPECT_EQ(MapBitmapFont(file.data(), file.size(), &f), 1);
  return f;
}
// A temporary selects this overload, so Map(MakeFnt(plan)) does not compile.
BitmapFont Map(std::vector<uint8_t>&&) = delete;  // the view needs the bytes to stay

TEST(FntFile, MapsTheHeaderAndTables) {
  FntPlan plan;
  plan.header = 0x1234;
  plan.width = 16;
  plan.height = 12;
  plan.bitsPerPixel = 2;
  // Glyph numbers follow the order of this list, not the codes: 0x8100 is the lowest code but gets
  // number 3.
  plan.glyphs = {FntGlyphFromRows(0x8140, {}), FntGlyphFromRows(0x82A0, {}), FntGlyphFromRows(0xFFFE, {}),
                 FntGlyphFromRows(0x8100, {})};
  std::vector<uint8_t> file = MakeFnt(plan);
  // 65030 is the 8-byte header plus 65022 bytes of index, two for each of the 32511 codes 0x8100
  // to 0xFFFE. Each glyph adds 12 rows of 4 bytes, as 16 pixels at 4 per byte need 4.
  ASSERT_EQ(file.size(), 65030u + 4 * 12 * 4);
  BitmapFont f = Map(file);
  EXPECT_EQ(f.header, 0x1234);
  EXPECT_EQ(f.glyphWidth, 16);
  EXPECT_EQ(f.glyphHeight, 12);
  EXPECT_EQ(f.pixelsPerByte, 4);
  EXPECT_EQ(f.bitsPerPixel, 2);
  EXPECT_EQ(f.indexTable, file.data() + 8);
  EXPECT_EQ(f.glyphs, file.data() + 65030);

  const struct {
    unsigned code;
    int glyph;
  } cases[] = {{0x8140, 0}, {0x82A0, 1}, {0xFFFE, 2}, {0x8100, 3}, {0x8141, -1},
               {0xFFFF, -1}, {0x80FF, -1}, {0x0041, -1}, {0, -1}, {0x10000, -1}};
  for (const auto& c : cases) EXPECT_EQ(FontGlyphNumber(&f, c.code), c.glyph) << std::hex << c.code;
}

TEST(FntFile, RefusesFontsOutsideTheModel) {
  FntPlan good;
  good.width = 8;
  good.height = 8;
  good.glyphs = {FntGlyphFromRows(0x8140, {})};
  const std::vector<uint8_t> base = MakeFnt(good);
  const struct {
    const char* what;
    size_t offset;
    uint8_t value;
  } cases[] = {
      {"zero width", 2, 0},          {"zero height", 4, 0},  {"zero pixels per byte", 6, 0},
      {"3 bits per pixel", 7, 3},    {"8 bits per pixel", 7, 8}, {"0 bits per pixel", 7, 0},
      {"16 bits in a byte", 6, 16},  // 1 bit x 16 pixels
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file = base;
    file[c.offset] = c.value;
    // Width and height are two-byte fields, so the second byte is cleared as well to make the
    // value zero.
    if (c.offset == 2 || c.offset == 4) file[c.offset + 1] = 0;
    BitmapFont f;
    // A value no failed call should leave behind: reading 0 afterwards proves that the refusal
    // cleared the font.
    f.glyphWidth = 99;
    EXPECT_EQ(MapBitmapFont(file.data(), file.size(), &f), 0) << c.what;
    EXPECT_EQ(f.glyphWidth, 0) << c.what;
    EXPECT_EQ(f.glyphs, nullptr) << c.what;
  }
  BitmapFont f;
  EXPECT_EQ(MapBitmapFont(nullptr, 70000, &f), 0);
  EXPECT_EQ(MapBitmapFont(base.data(), 65029, &f), 0);  // shorter than its index table
  EXPECT_EQ(MapBitmapFont(base.data(), 65030, &f), 1);  // a table without bitmaps
  EXPECT_EQ(MapBitmapFont(base.data(), base.size(), nullptr), 0);
}

TEST(FntText, OneByteCharactersDrawTheFullWidthSpace) {
  // Bytes from space to ~ count as one character; the others tried, even 0x7F and 0x0A, begin a
  // pair. A lead byte without a partner gives code 0. The empty string also reports 1 byte used,
  // so a loop that steps by the result must test for the terminator first. The literal is split
  // before "A" because the hex escape would otherwise take it in as a digit.
  const struct {
    const char* text;
    int used;
    unsigned code;
  } cases[] = {
      {"A\x82\xA0", 1, 0x8140}, {"\x82\xA0" "A", 2, 0x82A0}, {" ", 1, 0x8140}, {"~", 1, 0x8140},
      {"\x7F\x40", 2, 0x7F40},  {"\x82", 1, 0},               {"", 1, 0},      {"\x0A\x41", 2, 0x0A41},
  };
  for (const auto& c : cases) {
    // Starts at 1 so that an expected code of 0 must really have been written.
    unsigned code = 1;
    EXPECT_EQ(ReadFontChar(c.text, &code), c.used) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }
}

TEST(GlyphPixels, TwoBitLevelsGiveGradedAlpha) {
  FntPlan plan;
  plan.width = 4;
  plan.height = 1;
  plan.bitsPerPixel = 2;
  plan.glyphs = {FntGlyphFromRows(0x8140, {"3210"})};
  std::vector<uint8_t> file = MakeFnt(plan);
  // The first pixel sits in the highest bits: 3 << 6 | 2 << 4 | 1 << 2 | 0 = 0xE4.
  ASSERT_EQ(file[65030], 0xE4);  // levels 3, 2, 1, 0 in one byte
  BitmapFont f = Map(file);
  Canvas c(8, 4, GlyphFormat::A8R8G8B8);
  ASSERT_EQ(WriteGlyphPixels(c.target(), &f, 0, 1, 2, 0x80102030u), 1);
  EXPECT_EQ(c.At(1, 2), 0xFF102030u);  // the colour's own alpha is not used
  // Alpha is level x 255 / 3, so level 2 gives 170 (0xAA) and level 1 gives 85 (0x55).
  EXPECT_EQ(c.At(2, 2), 0xAA102030u);
  EXPECT_EQ(c.At(3, 2), 0x55102030u);
  EXPECT_EQ(c.At(4, 2), c.Background());  // level 0 leaves the pixel
  EXPECT_EQ(c.At(0, 2), c.Background());
  EXPECT_TRUE(c.GuardsIntact());
}

TEST(GlyphPixels, OneBitGlyphSetsItsPixelsAtFullAlpha) {
  FntPlan plan;
  plan.width = 8;
  plan.height = 3;
  plan.bitsPerPixel = 1;
  plan.glyphs = {FntGlyphFromRows(0x8140, {"........", "........", "........"}),
                 FntGlyphFromRows(0x82A0, {"1......1", ".1.11...", "11111111"})};
  std::vector<uint8_t> fFile = MakeFnt(plan);
  BitmapFont f = Map(fFile);
  Canvas c(8, 3, GlyphFormat::A8R8G8B8);
  // Drawing the second glyph also checks the step from one bitmap to the next, since the first is
  // blank. The colour's alpha is 0, yet set pixels come out opaque.
  ASSERT_EQ(WriteGlyphPixels(c.target(), &f, FontGlyphNumber(&f, 0x82A0), 0, 0, 0x00336699u), 1);
  const char* expect[] = {"1......1", ".1.11...", "11111111"};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(c.At(x, y), expect[y][x] == '1' ? 0xFF336699u : c.Background()) << x << "," << y;
    }
  }
  EXPECT_TRUE(c.GuardsIntact());
}

TEST(GlyphPixels, FourBitLevels) {
  FntPlan plan;
  plan.width = 4;
  plan.height = 1;
  plan.bitsPerPixel = 4;
  plan.glyphs = {FntGlyphFromRows(0x8140, {"f81."})};
  std::vector<uint8_t> file = MakeFnt(plan);
  ASSERT_EQ(file[65030], 0xF8);
  // Two pixels share a byte: the third pixel's level 1 is in the high half, the blank fourth in
  // the low half.
  ASSERT_EQ(file[65031], 0x10);
  BitmapFont f = Map(file);
  Canvas c(4, 1, GlyphFormat::A8R8G8B8);
  ASSERT_EQ(WriteGlyphPixels(c.target(), &f, 0, 0, 0, 0xFFFFFFFFu), 1);
  EXPECT_EQ(c.At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(c.At(1, 0), 0x88FFFFFFu);  // 8 x 255 / 15
  EXPECT_EQ(c.At(2, 0), 0x11FFFFFFu);
  EXPECT_EQ(c.At(3, 0), c.Background());
}

TEST(GlyphPixels, SixteenBitReduction) {
  const struct {
    uint32_t in, out;
  } channels[] = {{0, 0}, {1, 1}, {8, 1}, {15, 1}, {16, 1}, {20, 1}, {31, 1}, {32, 2}, {170, 10}, {255, 15}};
  // The results match a shift right by four, except that a nonzero input never falls to 0: 8 >> 4
  // is 0 but gives 1.
  for (const auto& c : channels) EXPECT_EQ(ReduceChannelTo4Bits(c.in), c.out) << c.in;

  FntPlan plan;
  plan.width = 4;
  plan.height = 1;
  plan.bitsPerPixel = 2;
  plan.glyphs = {FntGlyphFromRows(0x8140, {"3210"})};
  std::vector<uint8_t> fFile = MakeFnt(plan);
  BitmapFont f = Map(fFile);
  Canvas c(4, 1, GlyphFormat::A4R4G4B4);
  ASSERT_EQ(WriteGlyphPixels(c.target(), &f, 0, 0, 0, 0xFF0814FFu), 1);  // colour (8, 20, 255)
  // Alpha 255 gives F, red 8 and green 20 give 1 each, blue 255 gives F: 0xF11F.
  EXPECT_EQ(c.At(0, 0), 0xF11Fu);
  EXPECT_EQ(c.At(1, 0), 0xA11Fu);  // alpha 170
  EXPECT_EQ(c.At(2, 0), 0x511Fu);  // alpha 85
  EXPECT_EQ(c.At(3, 0), c.Background());
  EXPECT_TRUE(c.GuardsIntact());
}

TEST(GlyphPixels, ClippedOnEveryEdgeInEveryFormat) {
  FntPlan plan;
  plan.width = 4;
  plan.height = 4;
  plan.bitsPerPixel = 1;
  plan.pixelsPerByte = 4;  // half-used bytes
  plan.glyphs = {FntGlyphFromRows(0x8140, {"1111", "1111", "1111", "1111"})};
  std::vector<uint8_t> fFile = MakeFnt(plan);
  BitmapFont f = Map(fFile);
  // Covers the four corners, single edges, positions that just miss the 8 x 8 area such as (-4, 0)
  // and (8, 0), far-off ones, and one fully inside.
  const struct {
    int x, y;
  } places[] = {{-2, -2}, {6, -2}, {-2, 6}, {6, 6}, {-2, 3}, {3, -3}, {7, 7},
                {-4, 0},  {8, 0},  {0, 8},  {0, -4}, {100000, 5}, {-100000, -100000}, {2, 2}};
  for (GlyphFormat format : {GlyphFormat::A8R8G8B8, GlyphFormat::A4R4G4B4}) {
    for (const auto& p : places) {
      Canvas c(8, 8, format);
      // The result is not checked here, as some positions draw nothing; the pixels alone decide.
      WriteGlyphPixels(c.target(), &f, 0, p.x, p.y, 0xFFFFFFFFu);
      EXPECT_TRUE(c.GuardsIntact()) << p.x << "," << p.y;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          bool covered = x >= p.x && x < p.x + 4 && y >= p.y && y < p.y + 4;
          // Opaque white differs from the 0xCD fill in both formats, so a changed pixel is a drawn
          // one.
          EXPECT_EQ(c.At(x, y) != c.Background(), covered) << p.x << "," << p.y << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(GlyphPixels, GlyphsOutsideTheFileOrTheFormatsWriteNothing) {
  FntPlan plan;
  plan.width = 8;
  plan.height = 2;
  plan.glyphs = {FntGlyphFromRows(0x8140, {"11111111", "11111111"}),
                 FntGlyphFromRows(0x8141, {"11111111", "11111111"})};
  std::vector<uint8_t> file = MakeFnt(plan);
  file.pop_back();  // the second glyph's last byte is missing
  BitmapFont f = Map(file);
  Canvas c(8, 2, GlyphFormat::A8R8G8B8);
  // A glyph must lie wholly within the file before anything is drawn. Its first row is still
  // present here, so drawing up to the gap would show in the row 0 check below.
  EXPECT_EQ(WriteGlyphPixels(c.target(), &f, 1, 0, 0, 0xFFFFFFFFu), 0);
  EXPECT_EQ(WriteGlyphPixels(c.target(), &f, 2, 0, 0, 0xFFFFFFFFu), 0);
  EXPECT_EQ(WriteGlyphPixels(c.target(), &f, 60000, 0, 0, 0xFFFFFFFFu), 0);
  EXPECT_EQ(WriteGlyphPixels(c.target(), &f, -1, 0, 0, 0xFFFFFFFFu), 0);
  GlyphTarget other = c.target();
  other.format = GlyphFormat::None;
  EXPECT_EQ(WriteGlyphPixels(other, &f, 0, 0, 0, 0xFFFFFFFFu), 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(c.At(x, 0), c.Background());
  // The first glyph is complete and still draws, so a short file costs only the glyphs it cuts
  // into.
  EXPECT_EQ(WriteGlyphPixels(c.target(), &f, 0, 0, 0, 0xFFFFFFFFu), 1);
  EXPECT_EQ(c.At(7, 1), 0xFFFFFFFFu);

  // A width that is no multiple of the pixels per byte reads the next row's byte;
  // the last glyph's last row would reach past the file.
  FntPlan odd;
  odd.width = 10;
  odd.height = 2;
  odd.glyphs = {FntGlyphFromRows(0x8140, {"1111111111", "1111111111"})};
  std::vector<uint8_t> oFile = MakeFnt(odd);
  BitmapFont o = Map(oFile);
  Canvas d(10, 2, GlyphFormat::A8R8G8B8);
  EXPECT_EQ(WriteGlyphPixels(d.target(), &o, 0, 0, 0, 0xFFFFFFFFu), 0);
}

// ---- glyph sheets ----

TEST(WordSheet, CellsOfAPage) {
  // Cells are counted in whole columns and rows of a 256 x 256 page: 256 / 18 = 14 and 256 / 24 =
  // 10 give 140. A side that is zero, negative or over 256 gives no cells.
  const struct {
    int w, h, cells;
  } cases[] = {{18, 24, 140}, {16, 16, 256}, {256, 256, 1}, {257, 24, 0}, {18, 300, 0},
               {0, 24, 0},    {18, 0, 0},    {-18, 24, 0}};
  for (const auto& c : cases) EXPECT_EQ(WordCellsPerPage(c.w, c.h), c.cells) << c.w << "x" << c.h;

  const struct {
    // Cells run left to right, then down, then to the next page. Number 155 is cell 15 of page 1,
    // which is column 1, row 1, at (18, 24).
    int n, page, x, y;
  } places[] = {{0, 0, 0, 0}, {1, 0, 18, 0}, {13, 0, 234, 0}, {14, 0, 0, 24}, {139, 0, 234, 216},
                {140, 1, 0, 0}, {155, 1, 18, 24}, {280, 2, 0, 0}};
  for (const auto& p : places) {
    int page = -1, x = -1, y = -1;
    ASSERT_EQ(WordCellPlace(18, 24, p.n, &page, &x, &y), 1);
    EXPECT_EQ(page, p.page) << p.n;
    EXPECT_EQ(x, p.x) << p.n;
    EXPECT_EQ(y, p.y) << p.n;
  }
  int page = 7;
  // A refused size leaves page at 7, and the outputs may be null.
  EXPECT_EQ(WordCellPlace(0, 24, 3, &page, nullptr, nullptr), 0);
  EXPECT_EQ(WordCellPlace(300, 24, 3, &page, nullptr, nullptr), 0);
  EXPECT_EQ(page, 7);
}

// Writes each code high byte first, the order its bytes have in the text, so results compare with
// string literals.
std::string Codes(const WordCharset& b) {
  std::string s;
  const uint16_t* codes = b.chars.As<uint16_t>();
  for (unsigned i = 0; i < b.chars.count; ++i) {
    s += static_cast<char>(codes[i] >> 8);
    s += static_cast<char>(codes[i] & 0xFF);
  }
  return s;
}

TEST(WordSheet, CollectsTwoByteCharactersInOrderOfFirstAppearance) {
  WordCharset b;
  InitWordCharset(&b);
  EXPECT_EQ(b.cellWidth, 18);
  EXPECT_EQ(b.cellHeight, 24);
  EXPECT_EQ(b.pitch, 16);
  CollectWordChars("AB\x82\xA0 \x82\xA2\x82\xA0" "C\x93\xFA", &b);
  // The set grows over several calls: 0x82A2 is already known from the first text and is not added
  // again, so just 0x889F is new.
  CollectWordChars("\x82\xA2~\x88\x9F\x82", &b);  // the last lead byte has no second byte
  EXPECT_EQ(Codes(b), "\x82\xA0\x82\xA2\x93\xFA\x88\x9F");
  EXPECT_EQ(HasWordChar(&b, 0x82A2), 1);
  EXPECT_EQ(HasWordChar(&b, 0x82A4), 0);
  // A null text adds nothing; the count of 4 below confirms it.
  CollectWordChars(nullptr, &b);

  WordTextureInfo* info = MakeWordTextureInfo(&b);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->num, 4);
  EXPECT_EQ(info->page, 1);
  EXPECT_EQ(info->width, 18);
  EXPECT_EQ(info->height, 24);
  EXPECT_EQ(info->pitch, 16);
  EXPECT_STREQ(info->chars, "\x82\xA0\x82\xA2\x93\xFA\x88\x9F");

  const struct {
    // Only the first character of the text is looked up, so "A" before a known one gives -1. The
    // bytes A0 82 do occur in chars, but across cells 0 and 1; the search has to step by whole
    // pairs to reject them.
    const char* text;
    int cell;
  } finds[] = {{"\x82\xA0", 0}, {"\x93\xFA" "A", 2}, {"\x88\x9F", 3}, {"A\x82\xA0", -1},
               {"\x82\xA4", -1}, {"\x82", -1},       {"", -1},        {"\xA0\x82", -1}};
  for (const auto& f : finds) EXPECT_EQ(FindWordChar(f.text, info), f.cell) << f.text;
  // The description and the charset are separate allocations, and each needs its own free call.
  FreeWordTextureInfo(info);
  FreeWordCharset(&b);
  EXPECT_EQ(b.chars.count, 0u);
}

TEST(WordSheet, PageCountOfTheDescription) {
  const struct {
    // The page count is num / 140 + 1 for the default 18 x 24 cell, so exactly 140 characters
    // already give 2 pages.
    int num, page;
  } cases[] = {{0, 1}, {1, 1}, {139, 1}, {140, 2}, {141, 2}, {280, 3}};
  for (const auto& c : cases) {
    WordCharset b;
    InitWordCharset(&b);
    for (int i = 0; i < c.num; ++i) {
      // Makes distinct codes without a zero byte: the second byte runs from 0x40 to 0xFF, then the
      // first goes up by one. A zero byte would end chars early and spoil the strlen check.
      uint16_t code = static_cast<uint16_t>(((0x88 + i / 0xC0) << 8) | (0x40 + i % 0xC0));
      b.chars.Push(&code);
    }
    WordTextureInfo* info = MakeWordTextureInfo(&b);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->num, c.num);
    EXPECT_EQ(info->page, c.page) << c.num;
    EXPECT_EQ(std::strlen(info->chars), static_cast<size_t>(c.num) * 2);
    FreeWordTextureInfo(info);
    FreeWordCharset(&b);
  }
}

TEST(WordSheet, CellSizesWithoutCellsAreRefused) {
  for (int w : {0, 18, 257}) {
    for (int h : {0, 24, 300}) {
      // Skips the one valid pair; the other eight have at least one side that yields no cells.
      if (w == 18 && h == 24) continue;
      WordCharset b;
      InitWordCharset(&b);
      b.cellWidth = w;
      b.cellHeight = h;
      // With a character collected, the null result must come from the cell size and not from an
      // empty set.
      CollectWordChars("\x82\xA0", &b);
      EXPECT_EQ(MakeWordTextureInfo(&b), nullptr) << w << "x" << h;
      FreeWordCharset(&b);
    }
  }
}

}  // namespace
