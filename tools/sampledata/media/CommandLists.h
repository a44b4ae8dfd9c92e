#pragma once
// The command lists of every character and style: the entry lists, their colour
// file and the glyph sheets of the entry names.
#include <cstdint>
#include <string>
#include <vector>

#include "sampledata/SampleOutput.h"

namespace sampledata::media {

// The styles a character offers (the boss only its own).
std::vector<int> StylesOf(int character);
std::string CommandListPath(const std::string& name, int style);   // .\grp\command\com_txt\_cl_%s_%d.txt
std::string WordSheetPath(int character, int style, const char* extension);  // com_wordtex\_cl_%02d_%d + ext
constexpr int kWordCell = 24, kWordPitch = 22;

// The two-byte characters (first byte high) of one list's entry names, in order
// of first appearance: the glyph sheet's characters.
std::vector<uint16_t> WordSheetCharacters(int character, int style);

// Entry lists, word-sheet descriptions and the colour file.
bool WriteCommandLists(const FileSink& sink);
// The glyph sheets' pages, drawn from a bitmap font (.fnt bytes): white glyphs on
// black, one 256 x 256 page a list. Written once the set's fonts exist.
bool WriteCommandWordPages(const FileSink& sink, const std::vector<uint8_t>& font);

}  // namespace sampledata::media
