/*
 * Checks a written sample folder for the sounds, texts, lists and glyphs that its own tables and
 * scripts call for. Folder indexes the disk once, and Checker looks names up in it and gathers
 * what is wrong. The order of steps matters: the music table is read before the story texts, which
 * are checked against its numbers, and the glyph check comes last because it needs the texts
 * collected from the scripts and command lists. Parts of the set that may not have been made yet,
 * such as fonts or stages, are noted as skipped instead of reported as problems.
 */
#include "MediaCheck.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "CommandLists.h"
#include "Figures.h"
#include "Music.h"
#include "SampleTree.h"
#include "Sounds.h"
#include "Story.h"
#include "StoryCheck.h"
#include "host/sjis.h"

namespace sampledata::media {
namespace {

namespace fs = std::filesystem;

// The files of a folder by folded game path ("se/normal_se/se000.wav").
class Folder {
 public:
  // Walks the folder once, so files added later are not seen. A folder that cannot be opened
  // leaves the index empty, and every lookup then fails.
  explicit Folder(const std::string& dir) : dir_(dir) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      const std::string rel = fs::relative(it->path(), dir).generic_string();
      files_[FoldCase(rel)] = it->path().string();
      std::string stem = rel;
      // A dot counts as the start of an extension only when no '/' follows it, so a dot in a
      // folder name does not cut the path there. Files without an extension enter files_ but not
      // stems_.
      if (size_t dot = stem.rfind('.'); dot != std::string::npos && stem.find('/', dot) == std::string::npos)
        stems_.insert(FoldCase(stem.substr(0, dot)));
    }
  }
  // Brings a game path to the form of the index keys: ".\Grp\X.bmp" becomes "grp/x.bmp". A path
  // SplitGamePath refuses gives "", which matches no file.
  static std::string Key(const std::string& gamePath) {
    std::vector<std::string> parts;
    if (!SplitGamePath(gamePath, parts)) return "";
    std::string k;
    for (const auto& p : parts) k += (k.empty() ? "" : "/") + p;
    return FoldCase(k);
  }
  bool Has(const std::string& gamePath) const { return files_.count(Key(gamePath)) != 0; }
  // A picture or sound named without its extension.
  bool HasStem(const std::string& gamePath) const { return stems_.count(Key(gamePath)) != 0; }
  // Keys sharing a prefix stand together in the sorted map, so looking at the first key not below
  // it is enough. The closing '/' keeps "story/st_face2" from passing for "story/st_face". Only
  // files are indexed, so an empty folder counts as absent.
  bool HasFolder(const std::string& gamePath) const {
    const std::string k = Key(gamePath) + "/";
    auto it = files_.lower_bound(k);
    return it != files_.end() && it->first.compare(0, k.size(), k) == 0;
  }
  // Leaves *out untouched when the index does not hold the file.
  bool Read(const std::string& gamePath, std::string* out) const {
    auto it = files_.find(Key(gamePath));
    if (it == files_.end()) return false;
    std::ifstream in(it->second, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
  }
  // Gives the files directly in `folder`, not those in its subfolders, as folded keys in sorted
  // order. Read accepts these keys as they are.
  std::vector<std::string> Matching(const std::string& folder, const std::string& suffix) const {
    std::vector<std::string> out;
    const std::string k = Key(folder) + "/", sfx = FoldCase(suffix);
    for (auto it = files_.lower_bound(k); it != files_.end() && it->first.compare(0, k.size(), k) == 0; ++it) {
      const std::string& f = it->first;
      if (f.find('/', k.size()) == std::string::npos && f.size() >= sfx.size() &&
          f.compare(f.size() - sfx.size(), sfx.size(), sfx) == 0)
        out.push_back(f);
    }
    return out;
  }

 private:
  std::string dir_;
  std::map<std::string, std::string> files_;
  std::set<std::string> stems_;
};

// Width and height of a PNG or BMP picture; false for another form.
bool PictureSize(const std::string& bytes, int* w, int* h) {
  auto u32be = [&](size_t o) {
    return static_cast<int>(static_cast<uint8_t>(bytes[o]) << 24 | static_cast<uint8_t>(bytes[o + 1]) << 16 |
                            static_cast<uint8_t>(bytes[o + 2]) << 8 | static_cast<uint8_t>(bytes[o + 3]));
  };
  // The top byte is widened to uint32_t before its shift, since a byte of 0x80 or more would not
  // fit a signed int there.
  auto i32le = [&](size_t o) {
    uint32_t v = static_cast<uint8_t>(bytes[o]) | static_cast<uint8_t>(bytes[o + 1]) << 8 |
                 static_cast<uint8_t>(bytes[o + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[o + 3])) << 24;
    return static_cast<int32_t>(v);
  };
  // 24 bytes cover the height field at 20 to 23. In a BMP the height ends at byte 25, hence 26
  // below.
  if (bytes.size() >= 24 && bytes.compare(1, 3, "PNG") == 0) {
    *w = u32be(16), *h = u32be(20);
    return true;
  }
  // A BMP stored top-down has a negative height, so its absolute value is taken.
  if (bytes.size() >= 26 && bytes.compare(0, 2, "BM") == 0) {
    *w = i32le(18), *h = std::abs(i32le(22));
    return true;
  }
  return false;
}

// The glyph table of a .fnt font: true when the two-byte code has a glyph.
bool FontHasGlyph(const std::string& font, int code) {
  // The table holds two bytes per code from byte 8 on, so 0x8140 is read at 8 + 2 * 64 = 136. Two
  // 0xFF bytes mean no glyph, and a table that ends too early counts the same.
  if (code < 0x8100 || code > 0xFFFE) return false;
  const size_t at = 8 + 2 * static_cast<size_t>(code - 0x8100);
  if (at + 1 >= font.size()) return false;
  return !(static_cast<uint8_t>(font[at]) == 0xFF && static_cast<uint8_t>(font[at + 1]) == 0xFF);
}

// State shared by all checks. It is filled by position in CheckMediaTree, so the order of the
// fields must match the braces there. It refers to the folder and the report without owning them,
// so both must outlive it.
struct Checker {
  const Folder& f;
  TreeReport& r;
  std::set<int> music;
  std::vector<std::string> texts;
  bool pictures, stages;
  std::string bgList;

  void Problem(const std::string& where, const std::string& what) { r.problems.push_back(where + ": " + what); }

  bool HasSound(const std::string& pathNoExt) const {
    return f.Has(pathNoExt + ".ogg") || f.Has(pathNoExt + ".wav");
  }

  // Parses one story file, as win quotes or as a script, and checks all it refers to. `music` must
  // be filled before the first call, or every number is reported. The characters are only
  // collected here; their glyphs are checked at the end.
  void Text(const std::string& path, bool quotes) {
    std::string bytes;
    if (!f.Read(path, &bytes)) {
      Problem(path, "missing");
      return;
    }
    TextReport t = quotes ? CheckWinQuotes(bytes) : CheckStoryScript(bytes);
    for (const auto& p : t.problems) Problem(path, p);
    for (int m : t.music)
      if (!music.count(m)) Problem(path, "music " + std::to_string(m) + " is not in the music table");
    for (const auto& s : t.sounds)
      if (!HasSound(s)) Problem(path, "no sound " + s);
    if (pictures)
      for (const auto& p : t.pictures)
        if (!f.HasStem(p)) Problem(path, "no picture " + p);
    if (stages) {
      for (int s : t.stages) {
        // Stage 5 is looked for as "[Bg_005]" anywhere in the stage list.
        char section[24];
        std::snprintf(section, sizeof section, "[Bg_%03d]", s);
        if (bgList.find(section) == std::string::npos) Problem(path, std::string("no stage ") + section);
      }
    }
    texts.insert(texts.end(), t.texts.begin(), t.texts.end());
  }
};

}  // namespace

TreeReport CheckMediaTree(const std::string& dir) {
  TreeReport r;
  Folder f(dir);
  Checker c{f, r, {}, {}, f.HasFolder(".\\story\\st_face"), f.Has(".\\Bg\\BgList.ini"), {}};
  if (!c.pictures) r.skipped.push_back("story pictures: the set has no .\\story\\st_face yet");
  if (c.stages) f.Read(".\\Bg\\BgList.ini", &c.bgList);
  else r.skipped.push_back("stages: the set has no .\\Bg\\BgList.ini yet");

  // The music table and its files.
  std::string table;
  // A missing table leaves the text empty, so each expected music number is reported below as
  // well.
  if (!f.Read(".\\bgm\\bgm.txt", &table)) c.Problem(".\\bgm\\bgm.txt", "missing");
  {
    std::istringstream in(table);
    std::string line;
    // Holds the number of the latest [BGM_n] header; -1 makes a File= line before the first header
    // count for nothing.
    int number = -1;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (std::sscanf(line.c_str(), "[BGM_%d]", &number) == 1) continue;
      if (line.compare(0, 5, "File=") == 0 && number >= 0) {
        // A number is accepted only when its .ogg exists, so a script using music without a file
        // is reported too.
        if (f.Has(".\\bgm\\" + line.substr(5) + ".ogg")) c.music.insert(number);
        else c.Problem(".\\bgm\\bgm.txt", "no file for music " + std::to_string(number));
      }
    }
  }
  for (const auto& t : MusicTracks())
    for (int n : t.numbers)
      if (!c.music.count(n)) c.Problem(".\\bgm\\bgm.txt", "music " + std::to_string(n) + " missing");

  // Sounds: the system bank, and what the sound lists name.
  for (int n : SystemSoundNumbers()) {
    char p[48];
    std::snprintf(p, sizeof p, ".\\se\\normal_se\\SE%03d", n);
    if (!c.HasSound(p)) c.Problem(p, "missing");
  }
  // The suffix and the keys are both folded, so the spelling on disk does not matter. While no
  // list exists, the battle sounds are checked by their expected names instead.
  const std::vector<std::string> lists = f.Matching(".\\data", "_selist.txt");
  if (lists.empty()) {
    r.skipped.push_back("sound lists: the set has no .\\data\\*_SeList.txt yet; the battle sounds are checked by name");
    for (const auto& stem : BattleStems())
      for (const auto& b : BattleSounds(stem))
        if (!c.HasSound(".\\se\\battle_se\\" + b.name)) c.Problem(".\\se\\battle_se\\" + b.name, "missing");
  }
  for (const auto& list : lists) {
    std::string text;
    f.Read(list, &text);
    std::istringstream in(text);
    std::string line;
    bool inList = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') {
        // Any other section header ends the list, so entries of later sections are not taken for
        // sounds.
        inList = line.compare(0, 8, "[SeList]") == 0;
        continue;
      }
      const size_t eq = line.find('=');
      if (!inList || eq == std::string::npos || line.compare(0, 2, "//") == 0) continue;
      // All after the first '=' is the name: "3=hit01" asks for .\se\battle_se\hit01 with either
      // extension.
      const std::string name = line.substr(eq + 1);
      if (!c.HasSound(".\\se\\battle_se\\" + name)) c.Problem(list, "no sound .\\se\\battle_se\\" + name + " (.ogg or .wav)");
    }
  }

  // The story texts of every character, and the talks its battle tables call for.
  for (const CastEntry& e : FigureCast::Entries()) {
    // Only kExCharacter gets a second round, with ex = 1, for its other set of story files.
    for (int ex = 0; ex < (e.number == kExCharacter ? 2 : 1); ++ex) {
      c.Text(StartScriptPath(e.name, ex), false);
      c.Text(EndingScriptPath(e.name, ex), false);
      c.Text(QuotePath(e.name, ex), true);
      // The expected battles serve only while the character has no battle table; a table that can
      // be read replaces them entirely.
      std::set<int> talks(TalkBattles(ex).begin(), TalkBattles(ex).end());
      std::string tables;
      const std::string tablePath = ".\\story\\battle\\" + e.name + (ex ? "Ex" : "") + "_table.txt";
      if (f.Read(tablePath, &tables)) {
        talks.clear();
        std::istringstream in(tables);
        int n = 0;
        in >> n;
        // Reads a count of tables, then for each a count of battles and six numbers per battle. A
        // 0 in the fifth number calls for the talk of that battle, counted from 1, so one in the
        // second row asks for script 2. The set checks a battle named by several tables once.
        for (int t = 0; t < n && in; ++t) {
          int count = 0;
          in >> count;
          for (int b = 0; b < count && in; ++b) {
            int v[6] = {};
            for (int& x : v) in >> x;
            if (v[4] == 0) talks.insert(b + 1);
            if (v[4] > 0) c.Problem(tablePath, "talk " + std::to_string(v[4]) + " has no script");
          }
        }
      }
      for (int b : talks) c.Text(TalkScriptPath(e.name, ex, b), false);
    }
  }

  // The command lists: every name's characters are in its glyph sheet, every tag
  // text is one the list screen knows.
  const std::set<std::string> tagTexts = {"HIT中", "掴み中", "設置後", "着地時", "BEMAX", "ガード中追",
                                          "バックダッシュ中追", "空中可", "ホールド可", "追加入力有", "100%", "150%",
                                          "Aに移行", "Bに移行", "空中", "MH", "BH", "MHB", "HEAT", "ガード中",
                                          "バックダッシュ中", "LA", "LA空中", "ナイフの近くで", "空中受身可能時"};
  // The lists on disk are Shift-JIS, so the known tags are converted once and compared byte for
  // byte.
  std::set<std::string> tags;
  for (const auto& t : tagTexts) {
    std::string sj;
    host::Utf8ToSjis(t, &sj);
    tags.insert(sj);
  }
  // One missing page is enough to clear this, and all of them together give a single skipped note.
  bool wordPages = true;
  for (const CastEntry& e : FigureCast::Entries()) {
    for (int style : StylesOf(e.number)) {
      const std::string path = CommandListPath(e.name, style);
      std::string list, sheet;
      if (!f.Read(path, &list)) {
        c.Problem(path, "missing");
        continue;
      }
      if (list.find("[CommandList]") == std::string::npos) c.Problem(path, "no CommandList section");
      if (!f.Read(WordSheetPath(e.number, style, ".ini"), &sheet)) c.Problem(path, "no glyph sheet description");
      if (!f.Has(WordSheetPath(e.number, style, ".bmp"))) wordPages = false;
      const size_t at = sheet.find("Char=");
      // The line ends at '\r', which cannot occur inside a two-byte character. Without one, substr
      // simply runs to the end of the text. A missing sheet leaves `chars` empty, so every name
      // character is reported.
      const std::string chars = at == std::string::npos ? "" : sheet.substr(at + 5, sheet.find('\r', at) - at - 5);
      std::istringstream in(list);
      std::string line;
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, 5, "Name=") == 0) {
          const std::string name = line.substr(5);
          std::string bad;
          for (int ch : TwoByteCharacters(name, &bad)) {
            bool found = false;
            // Steps by whole characters, so the second byte of one and the first of the next
            // cannot pass for a match.
            for (size_t i = 0; i + 1 < chars.size() && !found; i += 2)
              found = (static_cast<uint8_t>(chars[i]) << 8 | static_cast<uint8_t>(chars[i + 1])) == ch;
            if (!found) c.Problem(path, "a name character is not in the glyph sheet");
          }
          if (!bad.empty()) c.Problem(path, "name: " + bad);
          // Names join the story texts for the glyph check at the end.
          c.texts.push_back(name);
        } else if (line.compare(0, 7, "CmdSub=") == 0 && !tags.count(line.substr(7))) {
          c.Problem(path, "unknown tag text");
        }
      }
    }
  }
  if (!wordPages) r.skipped.push_back("glyph sheet pages: drawn once the set's fonts exist");

  // The staff roll.
  std::string staff;
  if (!f.Read(".\\grp\\ending\\staffroll.txt", &staff)) {
    c.Problem(".\\grp\\ending\\staffroll.txt", "missing");
  } else {
    bool hasData = false;
    double speed = 0;
    std::vector<StaffStrip> strips = ReadStaffRoll(staff, &hasData, &speed);
    if (!hasData) c.Problem(".\\grp\\ending\\staffroll.txt", "no Data section");
    if (strips.empty()) c.Problem(".\\grp\\ending\\staffroll.txt", "no lines");
    bool pages = false;
    for (const StaffStrip& s : strips) {
      char page[48];
      std::snprintf(page, sizeof page, ".\\grp\\ending\\ed_staff%02d", s.page);
      // Used while no readable picture exists, since PictureSize writes its results only on
      // success. If both .png and .bmp are present, the later .bmp decides the size.
      int w = 512, h = kStaffPageHeight;
      std::string bytes;
      for (const char* ext : {".png", ".bmp"}) {
        if (f.Read(std::string(page) + ext, &bytes) && PictureSize(bytes, &w, &h)) pages = true;
      }
      // A strip must lie wholly on a page from 0 to 9: texV 500 with texH 20 ends at 520 and fails
      // on a page 512 high.
      if (s.page > 9 || s.texH <= 0 || s.texV < 0 || s.texV + s.texH > h || w < 512)
        c.Problem(".\\grp\\ending\\staffroll.txt", std::string("a strip lies outside ") + page);
    }
    if (!pages) r.skipped.push_back("staff pages: no .\\grp\\ending\\ed_staff pictures yet; strips checked against 512 x 512");
  }

  // Every character shown has a glyph.
  std::vector<std::pair<std::string, std::string>> fonts;
  for (const char* name : {".\\fontl.fnt", ".\\fonts.fnt", ".\\font.fnt"}) {
    std::string bytes;
    if (f.Read(name, &bytes)) fonts.push_back({name, bytes});
  }
  if (fonts.empty()) r.skipped.push_back("glyphs: the set has no fonts yet; characters checked against the covered sets");
  // Shared by all texts, so a character used many times is checked and reported once.
  std::set<int> seen;
  for (const std::string& t : c.texts) {
    for (int ch : TwoByteCharacters(t, nullptr)) {
      if (!seen.insert(ch).second) continue;
      char code[16];
      std::snprintf(code, sizeof code, "0x%04X", ch);
      // Checked with or without fonts, so a character outside the sets shows up before the fonts
      // are made.
      if (!IsCoveredCharacter(ch)) c.Problem("texts", std::string("character ") + code + " is outside the fonts' sets");
      for (const auto& [name, bytes] : fonts)
        if (!FontHasGlyph(bytes, ch)) c.Problem(name, std::string("no glyph for ") + code);
    }
  }
  return r;
}

}  // namespace sampledata::media
