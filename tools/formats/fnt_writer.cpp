/*
 * Lays out a bitmap font in one buffer sized up front: header, index table, then equally large
 * glyph bitmaps. A glyph's position in the plan is its number, and the table maps its code to that
 * number.
 */
#include "formats/fnt_writer.h"

namespace testsupport {

namespace {
constexpr size_t kIndexOffset = 8;
constexpr size_t kGlyphOffset = 65030;

void PutU16(std::vector<uint8_t>* out, size_t at, unsigned v) {
  (*out)[at] = static_cast<uint8_t>(v & 0xFF);
  (*out)[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
}  // namespace

std::vector<uint8_t> MakeFnt(const FntPlan& plan) {
  const int bpp = plan.bitsPerPixel;
  const int ppb = plan.pixelsPerByte ? plan.pixelsPerByte : (bpp > 0 ? 8 / bpp : 0);
  const size_t rowBytes = ppb > 0 ? static_cast<size_t>(plan.width / ppb) : 0;
  const size_t glyphBytes = rowBytes * static_cast<size_t>(plan.height);

  std::vector<uint8_t> out(kGlyphOffset + glyphBytes * plan.glyphs.size(), 0);
  PutU16(&out, 0, plan.header);
  PutU16(&out, 2, static_cast<unsigned>(plan.width));
  PutU16(&out, 4, static_cast<unsigned>(plan.height));
  out[6] = static_cast<uint8_t>(ppb);
  out[7] = static_cast<uint8_t>(bpp);
  // Marks all codes as having no glyph before the loop enters the real ones. The last code,
  // 0xFFFE, sits at 65028, right before the bitmaps.
  for (size_t at = kIndexOffset; at + 1 < kGlyphOffset; at += 2) PutU16(&out, at, 0xFFFF);

  for (size_t g = 0; g < plan.glyphs.size(); ++g) {
    const FntGlyph& glyph = plan.glyphs[g];
    if (glyph.code >= 0x8100 && glyph.code <= 0xFFFE) {
      PutU16(&out, kIndexOffset + 2 * static_cast<size_t>(glyph.code - 0x8100), static_cast<unsigned>(g));
    }
    if (ppb == 0 || bpp <= 0) continue;
    uint8_t* bitmap = out.data() + kGlyphOffset + g * glyphBytes;
    const unsigned mask = (1u << bpp) - 1;
    for (int r = 0; r < plan.height; ++r) {
      for (int c = 0; c < plan.width; ++c) {
        size_t byte = static_cast<size_t>(c / ppb);
        // Row bytes are rounded down, so pixels past the last whole byte are dropped: width 10 at
        // 4 per byte keeps 8.
        if (byte >= rowBytes) continue;
        size_t i = static_cast<size_t>(r) * plan.width + c;
        unsigned level = i < glyph.levels.size() ? (glyph.levels[i] & mask) : 0;
        // The leftmost pixel gets the highest bits: at 2 bits per pixel the shifts are 6, 4, 2, 0.
        int shift = 8 - bpp * (c % ppb + 1);
        if (shift < 0) continue;
        bitmap[r * rowBytes + byte] |= static_cast<uint8_t>(level << shift);
      }
    }
  }
  return out;
}

FntGlyph FntGlyphFromRows(uint16_t code, const std::vector<std::string>& rows) {
  FntGlyph g;
  g.code = code;
  for (const std::string& row : rows) {
    // Rows are joined without padding, so each needs the font's full width or later pixels move.
    // Other characters, capital letters included, count as 0.
    for (char ch : row) {
      uint8_t v = 0;
      if (ch >= '0' && ch <= '9') v = static_cast<uint8_t>(ch - '0');
      if (ch >= 'a' && ch <= 'f') v = static_cast<uint8_t>(ch - 'a' + 10);
      g.levels.push_back(v);
    }
  }
  return g;
}

}  // namespace testsupport
