#pragma once
// Writer of .fnt bitmap fonts: a header (u16 header word, u16 glyph width, u16 glyph
// height, u8 pixels per byte, u8 bits per pixel), the u16 glyph index table of the
// two-byte codes 0x8100-0xFFFE (0xFFFF for none) up to offset 65030, then the glyph
// bitmaps, rows of width / pixels-per-byte bytes with the leftmost pixel in a byte's
// highest bits.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct FntGlyph {
  uint16_t code = 0;            // two-byte Shift-JIS code, first byte high
  std::vector<uint8_t> levels;  // width x height pixel values, rows top first
};

struct FntPlan {
  uint16_t header = 0;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 1;
  int pixelsPerByte = 0;  // 0: 8 / bitsPerPixel
  std::vector<FntGlyph> glyphs;  // glyph numbers in this order
};

// The file's bytes. A code outside 0x8100-0xFFFE gets a bitmap but no table entry.
std::vector<uint8_t> MakeFnt(const FntPlan& plan);

// A glyph from rows of hex digits (the pixel values) or '.' (0), e.g. {"3210", "0..3"}.
FntGlyph FntGlyphFromRows(uint16_t code, const std::vector<std::string>& rows);

}  // namespace testsupport
