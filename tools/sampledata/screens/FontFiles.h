#pragma once
// The bitmap fonts (.fnt) and the two system fonts, rendered from the installed faces.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/sysfont_writer.h"
#include "screens/Painter.h"

namespace sampledata::screens {

// The two-byte codes every bitmap font holds: the JIS X 0208 symbol rows, kana,
// full-width Latin and digits, Greek and Cyrillic, box pieces and the level-1 kanji,
// each with its Unicode character (first byte high).
struct FontCode {
  uint16_t code = 0;
  char32_t character = 0;
};
const std::vector<FontCode>& FontCodes();

// A font of `cell` x `cell` glyphs at `bitsPerPixel`, each glyph centred in its cell.
std::vector<uint8_t> MakeBitmapFont(testsupport::TextFace* face, int cell, int bitsPerPixel);

// One system font: its description and its glyph picture (white lettering on
// transparent cells, characters 0x20-0x7F from cell 0).
struct SystemFont {
  testsupport::SysFontPlan plan;
  Picture picture;
};
// `symbols` puts further glyphs in the cells of codes from 0x80 (the name entry's
// end and back marks), without widths.
SystemFont MakeSystemFont(testsupport::TextFace* face, int cellWidth, int cellHeight, int cellsPerRow,
                          const std::map<int, std::string>& symbols = {});

}  // namespace sampledata::screens
