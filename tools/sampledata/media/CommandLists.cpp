/*
 * Turns one table of moves per character and style into the command list texts, the glyph sheet
 * descriptions and the sheet pages. Entries is the single source: ListText prints it, and
 * WordSheetCharacters draws the distinct name characters from it. The description and the page
 * both take their order from WordSheetCharacters, so character n of the Char= line is cell n of
 * the page. The pages need the bytes of a finished font, which is why they are written by a
 * separate call.
 */
#include "CommandLists.h"

#include <algorithm>
#include <cstdio>

#include "Figures.h"
#include "Story.h"
#include "formats/image_writer.h"
#include "formats/story_script_writer.h"

namespace sampledata::media {
namespace {

struct Entry {
  std::string name;  // UTF-8
  int type = 0;
  std::string command;
  std::vector<std::string> tags;  // UTF-8 tag texts
  std::vector<int> children;
};

// The moves every fighter's command file holds, as the list shows them.
std::vector<Entry> Entries(int character, int style) {
  std::vector<Entry> e;
  e.push_back({"飛び道具", 0, "236A", {}, {}});
  e.push_back({"飛び道具（強）", 0, "236B", {}, {}});
  e.push_back({"対空技", 0, "623A", {}, {}});
  e.push_back({"突進技", 0, style == 2 ? "41236A" : "214A", {}, {1}});
  e.push_back({"追加攻撃", 0, "214B", {"追加入力有"}, {}});
  e.push_back({"超必殺技", 1, "236236C", {}, {}});
  // An entry added in the middle shifts the section numbers after it: the dash is [Com006], but
  // [Com007] in style 1.
  if (style == 1) e.push_back({"超必殺技・二", 1, "214214C", {}, {}});
  e.push_back({"ダッシュ", 2, "66", {"空中可"}, {}});
  e.push_back({"バックステップ", 2, "44", {}, {}});
  if (character == kBossCharacter) e.push_back({"王の一撃", 100, "236236C", {"HIT中"}, {}});
  return e;
}

std::string Sjis(const std::string& utf8) { return testsupport::ToSjis(utf8); }

// Sections are numbered from 000 in the order of Entries. Names and tags are converted to
// Shift-JIS, while the notation is plain ASCII and needs no conversion. An entry without tags or
// follow-ups gets no such lines.
std::string ListText(int character, int style) {
  std::string s = "[CommandList]\r\n// name, type (0 normal, 1 EX, 2 other, 100 LA), notation, tags, follow-ups\r\n\r\n";
  int n = 0;
  for (const Entry& e : Entries(character, style)) {
    char head[32];
    std::snprintf(head, sizeof head, "[Com%03d]\r\n", n++);
    s += head;
    s += "Name=" + Sjis(e.name) + "\r\n";
    s += "Type=" + std::to_string(e.type) + "\r\n";
    s += "Cmd=" + e.command + "\r\n";
    for (const auto& t : e.tags) s += "CmdSub=" + Sjis(t) + "\r\n";
    for (int c : e.children) s += "Child=" + std::to_string(c) + "\r\n";
    s += "\r\n";
  }
  return s;
}

}  // namespace

// Writers and checker both loop over this, so a style added here is written and then also
// expected.
std::vector<int> StylesOf(int character) {
  if (character == kBossCharacter) return {9};
  return {0, 1, 2};
}

std::string CommandListPath(const std::string& name, int style) {
  return ".\\grp\\command\\com_txt\\_cl_" + name + "_" + std::to_string(style) + ".txt";
}

std::string WordSheetPath(int character, int style, const char* extension) {
  char buf[96];
  std::snprintf(buf, sizeof buf, ".\\grp\\command\\com_wordtex\\_cl_%02d_%d%s", character, style, extension);
  return buf;
}

// Steps two bytes at a time, so entry names must hold only two-byte characters; a single-byte one
// would shift every pair after it. The first name gives four characters, and the second adds only
// its brackets and one more, making seven.
std::vector<uint16_t> WordSheetCharacters(int character, int style) {
  std::vector<uint16_t> chars;
  for (const Entry& e : Entries(character, style)) {
    const std::string s = Sjis(e.name);
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      // Without the casts a signed char would extend its sign into the high bits. Bytes 0x81 0x45
      // give 0x8145.
      const uint16_t c = static_cast<uint16_t>(static_cast<uint8_t>(s[i]) << 8 | static_cast<uint8_t>(s[i + 1]));
      if (std::find(chars.begin(), chars.end(), c) == chars.end()) chars.push_back(c);
    }
  }
  return chars;
}

// Stops at the first refused file; those already accepted stay with the sink.
bool WriteCommandLists(const FileSink& sink) {
  auto put = [&](const std::string& path, const std::string& text) {
    if (sink(path, std::vector<uint8_t>(text.begin(), text.end()))) return true;
    std::fprintf(stderr, "sample data: cannot write %s\n", path.c_str());
    return false;
  };
  for (const CastEntry& c : FigureCast::Entries()) {
    for (int style : StylesOf(c.number)) {
      if (!put(CommandListPath(c.name, style), ListText(c.number, style))) return false;
      const std::vector<uint16_t> chars = WordSheetCharacters(c.number, style);
      std::string list;
      // High byte first, undoing the packing of WordSheetCharacters.
      for (uint16_t ch : chars) list += static_cast<char>(ch >> 8), list += static_cast<char>(ch & 0xFF);
      char head[160];
      std::snprintf(head, sizeof head, "[Data]\r\nPage= 1\r\nNum= %d\r\nWidth= %d\r\nHeight= %d\r\nPitch= %d\r\nChar=",
                    static_cast<int>(chars.size()), kWordCell, kWordCell, kWordPitch);
      if (!put(WordSheetPath(c.number, style, ".ini"), head + list + "\r\n")) return false;
    }
  }
  return put(".\\grp\\command\\CommandCfg.ini",
             "[Data]\r\nCol_Normal=255,255,255,255\r\nCol_EX=120,140,255,255\r\nCol_AD=255,120,255,255\r\n"
             "Col_AAD=255,150,230,255\r\nCol_LA=255,110,100,255\r\nCol_ETC=130,255,140,255\r\n");
}

bool WriteCommandWordPages(const FileSink& sink, const std::vector<uint8_t>& font) {
  // 65030 is the 8 header bytes plus two for each code from 0x8100 to 0xFFFE; the glyph bits start
  // there.
  if (font.size() < 65030) return false;
  const int gw = font[2] | font[3] << 8, gh = font[4] | font[5] << 8;
  const int bpp = font[7] ? font[7] : 1;
  // Zero fields fall back to 1 bit per pixel and 8 / bpp pixels per byte. A depth above 8 makes
  // that quotient 0, which the next line refuses.
  const int ppb = font[6] ? font[6] : 8 / bpp;
  if (gw <= 0 || gh <= 0 || ppb <= 0) return false;
  const int rowBytes = (gw + ppb - 1) / ppb, maxLevel = (1 << bpp) - 1;
  // Reads one pixel, the leftmost sitting in the highest bits: at 2 bits, x = 1 shifts by 4. Rows
  // are padded to whole bytes, so 20 pixels at 8 per byte take 3. Past the end of the font a pixel
  // counts as blank.
  auto level = [&](int glyph, int x, int y) {
    const size_t at = 65030 + static_cast<size_t>(glyph) * gh * rowBytes + static_cast<size_t>(y) * rowBytes + x / ppb;
    if (at >= font.size()) return 0;
    const int shift = 8 - bpp * (x % ppb + 1);
    return (font[at] >> shift) & maxLevel;
  };
  for (const CastEntry& c : FigureCast::Entries()) {
    for (int style : StylesOf(c.number)) {
      testsupport::Picture page(256, 256, {0, 0, 0, 0});
      const std::vector<uint16_t> chars = WordSheetCharacters(c.number, style);
      for (size_t n = 0; n < chars.size(); ++n) {
        const size_t entry = 8 + 2 * static_cast<size_t>(chars[n] - 0x8100);
        const int glyph = font[entry] | font[entry + 1] << 8;
        // The cell stays empty but keeps its place, so later characters still match the
        // description.
        if (glyph == 0xFFFF) continue;
        // Ten cells fit in a row, so n = 13 goes to (72, 24). A page holds ten rows, 100
        // characters at most.
        const int cx = static_cast<int>(n % (256 / kWordCell)) * kWordCell, cy = static_cast<int>(n / (256 / kWordCell)) * kWordCell;
        for (int y = 0; y < kWordCell; ++y) {
          for (int x = 0; x < kWordCell; ++x) {
            // Takes the nearest font pixel and spreads the levels over 0 to 255: level 1 of 3
            // becomes 85.
            const int v = level(glyph, x * gw / kWordCell, y * gh / kWordCell) * 255 / maxLevel;
            page.at(cx + x, cy + y) = {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)};
          }
        }
      }
      if (!sink(WordSheetPath(c.number, style, ".bmp"), testsupport::WriteBmp(page, testsupport::BmpKind::Rgb32))) return false;
    }
  }
  return true;
}

}  // namespace sampledata::media
