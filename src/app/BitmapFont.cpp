/*
 * Turns two-byte text into pixels and lays out sheets of characters. For direct drawing,
 * MapBitmapFont checks the font bytes and gives a view of them, ReadFontChar takes a code from the
 * text, FontGlyphNumber looks it up and WriteGlyphPixels writes the glyph into a pixel area. For
 * sheets, a WordCharset collects the distinct characters of the texts, and MakeWordTextureInfo
 * copies them into a description. The order of collection is the cell order that FindWordChar
 * returns and WordCellPlace turns into a position.
 */
#include "app/BitmapFont.h"

#include <cstring>
#include <new>

namespace {
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

int MapBitmapFont(const void* bytes, size_t size, BitmapFont* view) {
  if (!view) return 0;
  *view = BitmapFont{};
  if (!bytes || size < kFontGlyphOffset) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  // Filled as a local so that the caller's view stays cleared on each refusal below. The pointers
  // lead into the caller's bytes, which must outlive the view.
  BitmapFont f;
  f.header = ReadU16(b);
  f.glyphWidth = ReadU16(b + 2);
  f.glyphHeight = ReadU16(b + 4);
  f.pixelsPerByte = b[6];
  f.bitsPerPixel = b[7];
  if (f.glyphWidth == 0 || f.glyphHeight == 0 || f.pixelsPerByte == 0) return 0;
  if (f.bitsPerPixel != 1 && f.bitsPerPixel != 2 && f.bitsPerPixel != 4) return 0;
  if (f.pixelsPerByte * f.bitsPerPixel > 8) return 0;
  f.indexTable = b + kFontIndexOffset;
  f.glyphs = b + kFontGlyphOffset;
  f.glyphBytes = size - kFontGlyphOffset;
  *view = f;
  return 1;
}

int FontGlyphNumber(const BitmapFont* font, unsigned code) {
  if (!font || !font->indexTable || code < kFontFirstCode) return -1;
  unsigned entry = code - kFontFirstCode;
  if (entry >= kFontIndexEntries) return -1;
  uint16_t g = ReadU16(font->indexTable + 2 * entry);
  return g == kFontNoGlyph ? -1 : g;
}

int ReadFontChar(const char* text, unsigned* code) {
  unsigned c = 0;
  int used = 1;
  if (text) {
    uint8_t b0 = static_cast<uint8_t>(text[0]);
    if (b0 >= 0x20 && b0 <= 0x7E) {
      c = kFontSpaceCode;
    } else if (b0 != 0 && text[1] != 0) {
      // Any other non-zero byte is taken as the first of two: 0x82 0xA0 gives 0x82A0 and uses 2
      // bytes.
      c = (static_cast<unsigned>(b0) << 8) | static_cast<uint8_t>(text[1]);
      used = 2;
    }
  }
  if (code) *code = c;
  return used;
}

int WriteGlyphPixels(const GlyphTarget& target, const BitmapFont* font, int glyph, int x, int y, uint32_t colour) {
  if (!font || !font->glyphs || glyph < 0 || !target.bits) return 0;
  if (target.format != GlyphFormat::A8R8G8B8 && target.format != GlyphFormat::A4R4G4B4) return 0;
  const int width = font->glyphWidth, height = font->glyphHeight;
  const int ppb = font->pixelsPerByte, bpp = font->bitsPerPixel;
  if (width == 0 || height == 0 || ppb == 0 || ppb * bpp > 8) return 0;
  const uint64_t rowBytes = static_cast<uint64_t>(width / ppb);
  // For a 24 x 24 glyph at 4 pixels a byte, rowBytes is 6, glyph 10 starts at byte 1440 and its
  // last byte is 1583.
  const uint64_t start = static_cast<uint64_t>(glyph) * height * rowBytes;
  // The last byte the glyph reads must lie in the file.
  const uint64_t last = start + static_cast<uint64_t>(height - 1) * rowBytes + static_cast<uint64_t>((width - 1) / ppb);
  if (last >= font->glyphBytes) return 0;
  const uint8_t* bitmap = font->glyphs + start;

  const uint32_t mask = (1u << bpp) - 1;
  // The square equals the number of levels only for 2 and 4 bits (4 and 16). For 1 bit it is 1 and
  // the alpha formula would divide by zero, hence the separate case there. Level 2 of 4 gives 2 x
  // 255 / 3 = 170.
  const uint32_t levels = static_cast<uint32_t>(bpp * bpp);
  const uint32_t rgb = colour & 0x00FFFFFFu;
  const uint32_t r4 = ReduceChannelTo4Bits((colour >> 16) & 0xFF);
  const uint32_t g4 = ReduceChannelTo4Bits((colour >> 8) & 0xFF);
  const uint32_t b4 = ReduceChannelTo4Bits(colour & 0xFF);

  // The rows and columns that land inside the area.
  const int r0 = y < 0 ? -y : 0, c0 = x < 0 ? -x : 0;
  // Widened to 64 bits so that the subtraction cannot overflow. A 24-pixel glyph at x 90 in a
  // 100-pixel area writes columns 0-9; at x -3 it starts with column 3. A glyph wholly outside
  // writes nothing and still returns 1.
  const int64_t rEnd = static_cast<int64_t>(target.height) - y, cEnd = static_cast<int64_t>(target.width) - x;
  const int r1 = static_cast<int>(rEnd < height ? (rEnd < 0 ? 0 : rEnd) : height);
  const int c1 = static_cast<int>(cEnd < width ? (cEnd < 0 ? 0 : cEnd) : width);
  for (int r = r0; r < r1; ++r) {
    const uint8_t* row = bitmap + static_cast<uint64_t>(r) * rowBytes;
    uint8_t* line = static_cast<uint8_t*>(target.bits) + static_cast<int64_t>(y + r) * target.pitch;
    for (int c = c0; c < c1; ++c) {
      const int k = c % ppb;
      // With 2 bits per pixel, column 1 has k 1 and a shift of 4, which picks bits 5 and 4.
      const uint32_t level = (row[c / ppb] >> (8 - bpp * (k + 1))) & mask;
      if (level == 0) continue;
      const uint32_t alpha = bpp == 1 ? 255u : level * 255u / (levels - 1);
      const int px = x + c;
      if (target.format == GlyphFormat::A8R8G8B8) {
        uint32_t v = (alpha << 24) | rgb;
        std::memcpy(line + static_cast<int64_t>(px) * 4, &v, 4);
      } else {
        uint16_t v = static_cast<uint16_t>((ReduceChannelTo4Bits(alpha) << 12) | (r4 << 8) | (g4 << 4) | b4);
        std::memcpy(line + static_cast<int64_t>(px) * 2, &v, 2);
      }
    }
  }
  return 1;
}

// ---- glyph sheets ----

int WordCellsPerPage(int width, int height) {
  if (width <= 0 || height <= 0 || width > kWordPageSize || height > kWordPageSize) return 0;
  return (kWordPageSize / width) * (kWordPageSize / height);
}

int WordCellPlace(int width, int height, int n, int* page, int* x, int* y) {
  int cells = WordCellsPerPage(width, height);
  if (cells == 0 || n < 0) return 0;
  int columns = kWordPageSize / width;
  int m = n % cells;
  if (page) *page = n / cells;
  // Cells of 18 x 24 make 14 columns and 10 rows, 140 a page, so n 155 becomes cell 15 of page 1,
  // at (18, 24).
  if (x) *x = (m % columns) * width;
  if (y) *y = (m / columns) * height;
  return 1;
}

void FreeWordTextureInfo(WordTextureInfo* info) {
  if (!info) return;
  delete[] info->chars;
  delete info;
}

int FindWordChar(const char* text, const WordTextureInfo* info) {
  if (!text || !info || !info->chars) return -1;
  uint8_t b0 = static_cast<uint8_t>(text[0]);
  if (b0 == 0 || (b0 >= 0x20 && b0 <= 0x7E) || text[1] == 0) return -1;
  for (int i = 0; i < info->num; ++i) {
    const char* cell = info->chars + 2 * i;
    if (cell[0] == 0) break;  // a shorter text than Num says
    if (cell[0] == text[0] && cell[1] == text[1]) return i;
  }
  return -1;
}

void InitWordCharset(WordCharset* builder) {
  if (!builder) return;
  // Releases an earlier list first, so the builder must already be a constructed object. Its font
  // and fontSize are left as they are.
  FreeDynArrayStorage(&builder->chars);
  builder->cellWidth = 18;
  builder->cellHeight = 24;
  builder->pitch = 16;
  builder->chars.pointerMode = 0;
  builder->chars.elemSize = sizeof(uint16_t);
}

int HasWordChar(const WordCharset* builder, unsigned code) {
  if (!builder || !builder->chars.items) return 0;
  const uint16_t* codes = builder->chars.As<uint16_t>();
  for (unsigned i = 0; i < builder->chars.count; ++i) {
    if (codes[i] == code) return 1;
  }
  return 0;
}

void CollectWordChars(const char* text, WordCharset* builder) {
  if (!text || !builder) return;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  while (*p) {
    if (*p >= 0x20 && *p <= 0x7E) {
      ++p;
      continue;
    }
    if (p[1] == 0) break;  // the text ends inside a two-byte character
    uint16_t code = static_cast<uint16_t>((p[0] << 8) | p[1]);
    // Duplicates are left out, so the position of a code in the list is its cell number.
    if (!HasWordChar(builder, code)) builder->chars.Push(&code);
    p += 2;
  }
}

WordTextureInfo* MakeWordTextureInfo(const WordCharset* builder) {
  if (!builder) return nullptr;
  int cells = WordCellsPerPage(builder->cellWidth, builder->cellHeight);
  if (cells == 0) return nullptr;
  int num = static_cast<int>(builder->chars.count);
  WordTextureInfo* info = new (std::nothrow) WordTextureInfo;
  if (!info) return nullptr;
  info->chars = new (std::nothrow) char[static_cast<size_t>(num) * 2 + 1];
  if (!info->chars) {
    delete info;
    return nullptr;
  }
  info->width = builder->cellWidth;
  info->height = builder->cellHeight;
  info->pitch = builder->pitch;
  info->num = num;
  // There is at least one page, even for an empty list; with 140 cells a page, 150 characters make
  // 2.
  info->page = num / cells + 1;
  const uint16_t* codes = builder->chars.As<uint16_t>();
  for (int i = 0; i < num; ++i) {
    // The high byte goes first, which is the text order that FindWordChar compares.
    info->chars[2 * i] = static_cast<char>(codes[i] >> 8);
    info->chars[2 * i + 1] = static_cast<char>(codes[i] & 0xFF);
  }
  info->chars[2 * num] = 0;
  return info;
}

void FreeWordCharset(WordCharset* builder) {
  if (!builder) return;
  FreeDynArrayStorage(&builder->chars);
}
