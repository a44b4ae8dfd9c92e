/*
 * Turns outline faces into two kinds of bitmap font. FontCodes builds one shared list of two-byte
 * codes with their characters; MakeBitmapFont draws each into a square cell, reduces the coverage
 * to a few bits and passes the finished plan to MakeFnt. MakeSystemFont instead stamps one-byte
 * characters and extra symbols into a grid on one picture and notes the widths in its plan. Both
 * set the pixel size of the caller's face and read its metrics only afterwards, since these depend
 * on the size.
 */
#include "screens/FontFiles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "formats/fnt_writer.h"
#include "host/sjis.h"

namespace sampledata::screens {

namespace {
// Tests byte ranges only. A code that passes may still be unassigned; FontCodes drops it when the
// conversion fails.
bool InSet(unsigned lead, unsigned trail) {
  if (trail < 0x40 || trail > 0xFC || trail == 0x7F) return false;
  if (lead >= 0x81 && lead <= 0x84) return true;  // symbols, digits, Latin, kana, Greek, Cyrillic, box
  if (lead >= 0x88 && lead <= 0x97) return lead > 0x88 || trail >= 0x9F;  // level-1 kanji from 0x889F
  return lead == 0x98 && trail <= 0x72;  // the last level-1 kanji is 0x9872
}
}  // namespace

const std::vector<FontCode>& FontCodes() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<FontCode> codes = [] {
    std::vector<FontCode> out;
    for (unsigned lead = 0x81; lead <= 0x98; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (!InSet(lead, trail)) continue;
        std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
        std::string utf8;
        if (!host::SjisToUtf8(sjis, &utf8)) continue;
        std::u32string u = testsupport::DecodeUtf8(utf8);
        // The full-width space is skipped because it is put in front after the loops; keeping it
        // here would list it twice.
        if (u.size() != 1 || u[0] == 0xFFFD || u[0] == 0x3000) continue;
        out.push_back({static_cast<uint16_t>(lead << 8 | trail), u[0]});
      }
    }
    // The full-width space: the glyph one-byte characters draw, blank.
    out.insert(out.begin(), FontCode{0x8140, 0x3000});
    return out;
  }();
  return codes;
}

std::vector<uint8_t> MakeBitmapFont(testsupport::TextFace* face, int cell, int bitsPerPixel) {
  testsupport::FntPlan plan;
  plan.width = cell;
  plan.height = cell;
  plan.bitsPerPixel = bitsPerPixel;
  // The highest level a pixel can hold: 15 at 4 bits, 3 at 2 bits.
  const int top = (1 << bitsPerPixel) - 1;
  // Leaves about a twelfth of the cell free, at least one pixel: a cell of 24 gives size 22, one
  // of 12 gives 11.
  face->SetPixelSize(std::max(4, cell - std::max(1, cell / 12)));
  const int ascent = face->Ascender();
  const int line = face->LineHeight();
  const int baseline = (cell - line) / 2 + ascent;
  for (const FontCode& fc : FontCodes()) {
    testsupport::FntGlyph glyph;
    glyph.code = fc.code;
    glyph.levels.assign(static_cast<size_t>(cell) * cell, 0);
    if (fc.character != 0x3000) {
      std::string text = testsupport::EncodeUtf8(fc.character);
      int l = 0, t = 0, r = 0, b = 0;
      face->InkBox(text, &l, &t, &r, &b);
      testsupport::GreyBitmap cover(cell, cell);
      // Centre the ink across; keep the common baseline unless the ink would leave the cell.
      int x = (cell - (r - l)) / 2 - l;
      int base = baseline;
      // The ink bounds are relative to the pen, with t negative above the baseline. The bottom
      // test runs last, so ink taller than the cell loses its top.
      if (base + t < 0) base = -t;
      if (base + b > cell) base = cell - b;
      face->Draw(&cover, text, x, base);
      if (std::all_of(cover.values.begin(), cover.values.end(), [](uint8_t v) { return v == 0; })) {
        // A character the face draws without ink (a hairline above the em): a bar.
        for (int x = cell / 6; x < cell - cell / 6; ++x) cover.at(x, std::max(1, cell / 10)) = 255;
      }
      // With 2 bits, coverage 128 gives (384 + 127) / 255 = 2, while 20 gives 0 and is raised to
      // 1.
      for (size_t i = 0; i < glyph.levels.size(); ++i)
        // Faint ink keeps the lowest level, so thin strokes survive few bits.
        glyph.levels[i] = cover.values[i] == 0 ? 0 : static_cast<uint8_t>(std::max(1, (cover.values[i] * top + 127) / 255));
    }
    plan.glyphs.push_back(std::move(glyph));
  }
  return testsupport::MakeFnt(plan);
}

SystemFont MakeSystemFont(testsupport::TextFace* face, int cellWidth, int cellHeight, int cellsPerRow,
                          const std::map<int, std::string>& symbols) {
  SystemFont out;
  // The map is sorted, so its last key is the highest code. With 0x85 there are 102 cells, which
  // take 7 rows of 16.
  const int last = symbols.empty() ? 0x7F : std::max(0x7F, symbols.rbegin()->first);
  const int cells = last + 1 - 0x20;
  const int rows = (cells + cellsPerRow - 1) / cellsPerRow;
  int texWidth = 1, texHeight = 1;
  while (texWidth < cellWidth * cellsPerRow) texWidth *= 2;
  while (texHeight < cellHeight * rows) texHeight *= 2;
  // Transparent texels are white as well, so mixing neighbours at a glyph's edge changes alpha but
  // not colour.
  out.picture = Picture(texWidth, texHeight, {255, 255, 255, 0});
  face->SetPixelSize(cellHeight * 3 / 4);
  const int baseline = (cellHeight - face->LineHeight()) / 2 + face->Ascender();
  testsupport::SysFontPlan& plan = out.plan;
  plan.texWidth = texWidth;
  plan.texHeight = texHeight;
  plan.fontWidth = cellWidth;
  plan.fontHeight = cellHeight;
  plan.fontWidthNum = cellsPerRow;
  plan.defaultWidth = face->Advance(U' ');
  for (int c = 0x20; c < 0x7F; ++c) {
    const int n = c - 0x20;
    // 'A' (0x41) is cell 33: with 16 cells of 32 x 32 to a row it lands at 32, 64.
    const int cx = (n % cellsPerRow) * cellWidth, cy = (n / cellsPerRow) * cellHeight;
    testsupport::GreyBitmap cover(cellWidth, cellHeight);
    std::string text(1, static_cast<char>(c));
    face->Draw(&cover, text, 0, baseline);
    Stamp(&out.picture, cover, cx, cy, {255, 255, 255, 255});
    // Capped at the cell, so a wide letter's width never reaches into its neighbour's cell.
    plan.widths[static_cast<unsigned char>(c)] = std::min(face->Advance(static_cast<char32_t>(c)), cellWidth);
  }
  for (const auto& [code, utf8] : symbols) {
    // Codes must be 0x20 or more, or the cell number turns negative.
    const int n = code - 0x20;
    testsupport::GreyBitmap cover(cellWidth, cellHeight);
    int l = 0, t = 0, r = 0, b = 0;
    face->InkBox(utf8, &l, &t, &r, &b);
    face->Draw(&cover, utf8, (cellWidth - (r - l)) / 2 - l, baseline);
    Stamp(&out.picture, cover, (n % cellsPerRow) * cellWidth, (n / cellsPerRow) * cellHeight, {255, 255, 255, 255});
  }
  return out;
}

}  // namespace sampledata::screens
