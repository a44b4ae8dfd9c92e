// The sample set's story texts and the checks that hold them to the story player's
// command table and to the files of the set.
#include <gtest/gtest.h>

#include <map>

#include "CommandLists.h"
#include "Figures.h"
#include "MediaCheck.h"
#include "Story.h"
#include "StoryCheck.h"
#include "formats/fnt_writer.h"
#include "formats/story_script_writer.h"
#include "media_fixture.h"

namespace {

using namespace sampledata::media;

// The written set passes every check; checks of parts not written yet say so.
TEST(MediaTree, EveryTextNamesOnlyWhatTheSetHolds) {
  TreeReport r = CheckMediaTree(mediatest::MediaDir());
  for (const auto& s : r.skipped) std::printf("skipped: %s\n", s.c_str());
  for (const auto& p : r.problems) ADD_FAILURE() << p;
}

bool HasProblem(const TextReport& r, const std::string& part) {
  for (const auto& p : r.problems)
    if (p.find(part) != std::string::npos) return true;
  return false;
}

// Faults a script can have, each caught with its line.
TEST(StoryCheck, ScriptFaultsAreFound) {
  const std::string longText(600, '\x82');
  struct Case {
    const char* what;
    std::string script;
    std::string problem;  // empty: none expected
  } cases[] = {
      {"a sound script", "// c\r\nBP 60\r\nMD 0 0\r\n\x82\xa0\\\r\nED\r\n", ""},
      {"unknown command", "ZZ 1\r\n", "line 1: unknown command ZZ"},
      {"missing argument", "FC 0 3\r\n", "line 1: FC takes 3 arguments"},
      {"word for a number", "NP ten\r\n", "not a number"},
      {"no separator", "NP10\r\n", "no separator"},
      {"unclosed message", "MD 0 0\r\n\x82\xa0\r\n", "no closing backslash"},
      {"long message", "MD 0 0\r\n" + longText + "\\\r\n", "longer than 512 bytes"},
      {"one-byte text", "MD 0 0\r\nabc\\\r\n", "not a two-byte character"},
      {"backslash trail byte", "MD 0 0\r\n\x83\x5c\x82\xa0\\\r\n", "ending in a backslash byte"},
      {"indented command", "  ED\r\n", "not a command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextReport r = CheckStoryScript(c.script);
    if (c.problem.empty()) {
      EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    } else {
      EXPECT_TRUE(HasProblem(r, c.problem)) << (r.problems.empty() ? "no problem" : r.problems.front());
    }
  }
}

// What a script names: music in both word forms, stages, faces and name plates,
// story sounds.
TEST(StoryCheck, ScriptReferencesAreCollected) {
  TextReport r = CheckStoryScript("BP 0a\r\nBP 12\r\nBP 0\r\nGB 7\r\nFC 1 20 2\r\nFC 0 -1 0\r\nSE st_wind\r\nED\r\n");
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.music, (std::set<int>{100, 12}));
  EXPECT_EQ(r.stages, (std::set<int>{7}));
  EXPECT_EQ(r.pictures, (std::set<std::string>{".\\story\\st_face\\st_face20_02", ".\\story\\st_name\\st_name00_20"}));
  EXPECT_EQ(r.sounds, (std::set<std::string>{".\\se\\story_se\\st_wind"}));
}

TEST(StoryCheck, QuoteFaultsAreFound) {
  struct Case {
    const char* what;
    std::string file;
    std::string problem;
  } cases[] = {
      {"sound", "-1 0 2 win000_0.ogg \x82\xa0\x81\xa1\x82\xa2\r\nEND\r\n", ""},
      {"four tokens", "-1 0 2 \x82\xa0\r\nEND\r\n", "five tokens"},
      {"picture out of range", "-1 0 3 v \x82\xa0\r\nEND\r\n", "picture 3"},
      {"opponent out of range", "300 0 0 v \x82\xa0\r\nEND\r\n", "opponent 300"},
      {"no end", "-1 0 0 v \x82\xa0\r\n", "no END line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextReport r = CheckWinQuotes(c.file);
    if (c.problem.empty()) {
      EXPECT_TRUE(r.problems.empty()) << r.problems.front();
      EXPECT_EQ(r.sounds, (std::set<std::string>{".\\se\\windemo_se\\win000_0"}));
    } else {
      EXPECT_TRUE(HasProblem(r, c.problem));
    }
  }
}

TEST(StoryCheck, CoveredCharacterSets) {
  struct Case {
    int code;
    bool covered;
  } cases[] = {
      {0x8140, true},   // ideographic space (row 1)
      {0x81A1, true},   // the black square that breaks quote lines
      {0x8260, true},   // full-width A (row 3)
      {0x82A0, true},   // hiragana (row 4)
      {0x8341, true},   // katakana (row 5)
      {0x8740, false},  // row 13, outside the standard sets
      {0x889F, true},   // the first level-1 kanji
      {0x9872, true},   // the last level-1 kanji
      {0x989F, false},  // the first level-2 kanji
      {0x8150, true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsCoveredCharacter(c.code), c.covered) << std::hex << c.code;
}

// The staff roll's table reads back as written; a line without a page ends it.
TEST(StoryCheck, StaffRollTableReadsBack) {
  bool hasData = false;
  double speed = 0;
  auto strips = ReadStaffRoll(StaffRollText(), &hasData, &speed);
  EXPECT_TRUE(hasData);
  EXPECT_DOUBLE_EQ(speed, kStaffRollSpeed);
  ASSERT_EQ(strips.size(), StaffRollLines().size());
  for (size_t i = 0; i < strips.size(); ++i) {
    EXPECT_EQ(strips[i].page, StaffRollLines()[i].page);
    EXPECT_EQ(strips[i].texV, StaffRollLines()[i].texV);
    EXPECT_LE(strips[i].texV + strips[i].texH, kStaffPageHeight);
  }
  strips = ReadStaffRoll("[Data]\r\nSpeed=2\r\n[a]\r\nTPage=0\r\nTexH=8\r\n[b]\r\nTexH=8\r\n[c]\r\nTPage=1\r\n", &hasData, &speed);
  EXPECT_EQ(strips.size(), 1u);
}

// Texts convert to Shift-JIS; a character it lacks is refused.
TEST(StoryWriter, TextsAreShiftJis) {
  EXPECT_EQ(testsupport::ToSjis("あ■"), "\x82\xa0\x81\xa1");
  EXPECT_EQ(testsupport::FullWidth("A1 "), "Ａ１\u3000");
  EXPECT_THROW(testsupport::ToSjis("\U0001F600"), std::invalid_argument);
  testsupport::StoryScriptBuilder b;
  b.Message("MD", "0 0", {"あ", "い"});
  EXPECT_EQ(b.Text(), "MD 0 0\r\n\x82\xa0\r\n\x82\xa2\\\r\n");
}

}  // namespace

namespace {

// The glyph sheet pages are drawn from a bitmap font: a character's glyph fills its
// cell, a character the font lacks leaves it blank.
TEST(CommandLists, WordPagesComeFromTheFont) {
  const auto chars = sampledata::media::WordSheetCharacters(0, 0);
  ASSERT_GE(chars.size(), 2u);
  testsupport::FntPlan plan;
  plan.width = 12, plan.height = 12, plan.bitsPerPixel = 1;
  testsupport::FntGlyph full;
  full.code = chars[0];
  full.levels.assign(144, 1);
  plan.glyphs.push_back(full);
  const std::vector<uint8_t> font = testsupport::MakeFnt(plan);
  std::map<std::string, std::vector<uint8_t>> files;
  ASSERT_TRUE(sampledata::media::WriteCommandWordPages(
      [&](const std::string& p, std::vector<uint8_t> b) {
        files[p] = std::move(b);
        return true;
      },
      font));
  const auto it = files.find(sampledata::media::WordSheetPath(0, 0, ".bmp"));
  ASSERT_NE(it, files.end());
  // A top-down reading of the 32-bit rows, bottom-up in the file.
  const std::vector<uint8_t>& bmp = it->second;
  const uint32_t offset = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | bmp[13] << 24;
  auto grey = [&](int x, int y) { return bmp[offset + (static_cast<size_t>(255 - y) * 256 + x) * 4]; };
  EXPECT_EQ(grey(3, 3), 255);                                  // cell 0: the glyph
  EXPECT_EQ(grey(sampledata::media::kWordCell + 3, 3), 0);     // cell 1: not in the font
}

}  // namespace

namespace {

bool Reports(const sampledata::media::TreeReport& r, const std::string& part) {
  for (const auto& p : r.problems)
    if (p.find(part) != std::string::npos) return true;
  return false;
}

// A list whose name uses a character its glyph sheet lacks, or a tag the list
// screen does not know, is reported; so is a list without its section.
TEST(CommandLists, ListFaultsAreFound) {
  const auto& first = sampledata::FigureCast::Entries().front();
  struct Case {
    const char* what;
    std::string list;
    std::string sheetChars;
    std::string problem;
  } cases[] = {
      {"a character missing from the sheet", "[CommandList]\r\n[a]\r\nName=\x82\xa0\x82\xa2\r\n", "\x82\xa0",
       "not in the glyph sheet"},
      {"an unknown tag", "[CommandList]\r\n[a]\r\nName=\x82\xa0\r\nCmdSub=xyz\r\n", "\x82\xa0", "unknown tag text"},
      {"no list section", "[a]\r\nName=\x82\xa0\r\n", "\x82\xa0", "no CommandList section"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::WriteFile(dir / "grp/command/com_txt/_cl_" + first.name + "_0.txt", c.list));
    char sheet[64];
    std::snprintf(sheet, sizeof sheet, "grp/command/com_wordtex/_cl_%02d_0.ini", first.number);
    ASSERT_TRUE(testsupport::WriteFile(dir / sheet, "[Data]\r\nChar=" + c.sheetChars + "\r\n"));
    EXPECT_TRUE(Reports(sampledata::media::CheckMediaTree(dir.path()), c.problem));
  }
}

}  // namespace
