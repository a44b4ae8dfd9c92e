// Checkers of the sample set's text and binary tables, written from their formats
// (the game's readers of most of them come later): the character list, the
// vector table, the battle types, the finish list, the command files, the
// computer-player files, the sound lists, the shared effects and the previews;
// and no reference dangles: every pattern a table names exists in every fighter,
// every offered style has its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "../sample_set.h"
#include "Dxtools/CharacterDataSet.h"
#include "Dxtools/Kvt6Data.h"
#include "Dxtools/TarnelFiles.h"
#include "Dxtools/project/project_test_util.h"
#include "FighterFiles.h"
#include "SampleNumbers.h"
#include "SampleParts.h"

namespace {

namespace fs = std::filesystem;
using namespace sampledata::numbers;
using projecttest::GameKeepPixels;
using projecttest::WorkingDir;
using projecttest::Set;

// ---- a small ini reader: [section] then key=value lines ----
using Ini = std::map<std::string, std::map<std::string, std::string>>;
// Blank lines and lines starting with // are skipped. Keys before the first section go under the
// empty name, a repeated key keeps its last value, and spaces are not trimmed.
Ini ParseIni(const std::string& text) {
  Ini ini;
  std::string section;
  for (std::string line : sampletest::Lines(text)) {
    if (line.rfind("//", 0) == 0 || line.empty()) continue;
    if (line[0] == '[') {
      // The second argument is a length: in "[Ab]" the bracket is at 3, so two characters are
      // taken. Without a closing bracket the rest of the line becomes the name.
      section = line.substr(1, line.find(']') - 1);
      // Naming the section creates it, so one without keys can still be found with count.
      ini[section];
      continue;
    }
    size_t eq = line.find('=');
    // The line is split at its first equals sign, so a value may hold more of them. Lines without
    // one are passed over, which lets the same text carry command rows as well as sections.
    if (eq != std::string::npos) ini[section][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return ini;
}

// All or nothing: one bad word gives an empty list, so callers find a broken line by checking the
// number of values. A blank line gives an empty list too.
std::vector<int> Ints(const std::string& line) {
  std::vector<int> v;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    try {
      size_t used = 0;
      v.push_back(std::stoi(word, &used));
      // stoi reads "12x" as 12 and reports two characters used; comparing that with the word's
      // length refuses it.
      if (used != word.size()) return {};
    } catch (...) {
      // stoi throws on a word without digits and on a number too large for an int.
      return {};
    }
  }
  return v;
}

// The patterns every fighter body holds, read through the game's loader.
class SampleTables : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. It loads the first style of each fighter and
  // notes which pattern numbers below 1000 have a frame 0; the other tests look their patterns up
  // in that record.
  static void SetUpTestSuite() {
    // The project paths below are relative, so the set's folder has to be the current one while
    // they load.
    WorkingDir here(sampletest::SampleSetDir());
    GameKeepPixels keep;
    for (const sampledata::StemInfo& s : sampledata::Stems()) {
      Set set;
      ASSERT_EQ(LoadKvt6Project(&set, (".\\data\\" + s.stem + "_" + std::to_string(s.styles[0]) + ".txt").c_str()), 1);
      // Taking the reference adds the fighter even if no pattern is found, so such a fighter still
      // fails the checks instead of dropping out of them.
      std::set<int>& have = patterns_[s.stem];
      for (int n = 0; n < 1000; ++n) {
        if (GetKvt6Frame(set.data, n, 0)) have.insert(n);
      }
    }
  }
  // For patterns that any fighter may be put into, such as reactions; a miss names the fighter
  // that lacks it.
  static void ExpectPatternEverywhere(int pattern, const std::string& what) {
    for (const auto& [stem, have] : patterns_) EXPECT_TRUE(have.count(pattern)) << what << ": " << stem << " lacks " << pattern;
  }
  static std::map<std::string, std::set<int>> patterns_;
};
std::map<std::string, std::set<int>> SampleTables::patterns_;

// ---- the character list ----
TEST_F(SampleTables, TheCharacterListNamesEveryCharacterWithItsStyles) {
  Ini list = ParseIni(sampletest::SetFile("charaselect.txt"));
  // The select grid, the hidden two, the boss and the numbers other screens name.
  const int numbers[] = {22, 7, 15, 28, 8, 2, 0, 30, 11, 9, 31, 4, 3, 1, 12, 13, 14, 29, 17, 18,
                         33, 23, 10, 25, 35, 5, 20, 6, 34, 16, 19, 21, 24, 26, 27, 32, 51};
  std::set<std::string> names;
  for (int n : numbers) {
    char section[16];
    // The number is padded to three digits, so 7 gives CharaNo_007: eleven characters and the
    // closing zero, within the 16.
    std::snprintf(section, sizeof section, "CharaNo_%03d", n);
    SCOPED_TRACE(section);
    ASSERT_TRUE(list.count(section));
    auto& e = list[section];
    // Looking up a missing key gives an empty string, so this catches both an absent name and a
    // blank one.
    ASSERT_FALSE(e["Name"].empty());
    EXPECT_LE(e["Name"].size(), 32u);
    EXPECT_TRUE(names.insert(e["Name"]).second) << "a second " << e["Name"];
    ASSERT_FALSE(e["File1"].empty());
    EXPECT_LE(e["File1"].size(), 32u);
    EXPECT_EQ(e["File2"].substr(0, 1), "0");
    // The styles it offers (a style counts when its project exists) have every file.
    std::string stem = e["File1"];
    int offered = 0;
    for (int style : {0, 1, 2, 8, 9}) {
      std::string n0 = std::to_string(style);
      // A missing project only means that the style is not offered. Once the project exists, its
      // command file and both older counterparts must exist too.
      if (!fs::exists(sampletest::SampleSetDir() + "/data/" + stem + "_" + n0 + ".txt")) continue;
      ++offered;
      for (const std::string& f : {"data/" + stem + "_" + n0 + "_c.txt", "data/old/" + stem + "_" + n0 + ".txt",
                                   "data/old/" + stem + "_" + n0 + "_c.txt"}) {
        EXPECT_TRUE(fs::exists(sampletest::SampleSetDir() + "/" + f)) << f;
      }
    }
    EXPECT_GT(offered, 0);
    // The boss must have style 9 and must not have style 0.
    if (n == kBossNumber) {
      EXPECT_TRUE(fs::exists(sampletest::SampleSetDir() + "/data/" + stem + "_9.txt"));
      EXPECT_FALSE(fs::exists(sampletest::SampleSetDir() + "/data/" + stem + "_0.txt"));
    }
    // These files belong to the fighter as a whole, so their names carry no style number.
    for (const std::string& f : {"data/" + stem + ".pal", "data/" + stem + ".cpf", "data/" + stem + "_SeList.txt",
                                 "data/_csel/csel_" + stem + ".txt", "data/_csel/" + stem + ".pal"}) {
      EXPECT_TRUE(fs::exists(sampletest::SampleSetDir() + "/" + f)) << f;
    }
  }
}

// ---- the vector table ----
struct VectorFile {
  // Vector number to the four values that follow it on its line.
  std::map<int, std::vector<int>> vectors;
  struct Row {
    std::string name;
    std::vector<int> header;  // count, h1..h4
    std::vector<std::vector<int>> steps;
  };
  std::map<int, Row> rows;
  std::vector<int> hitStop;
  int airPush = -1, push98 = -1;
  // Stays empty when the whole table was read; callers must check it before they use the rest.
  std::string error;
};

// Reads three parts in order: vector lines up to END, reaction rows up to a second END, then the
// tail. The first line that does not fit ends the reading, with error set and the parts read so
// far kept.
VectorFile ParseVectors(const std::string& text) {
  VectorFile v;
  std::vector<std::string> lines;
  for (const std::string& l : sampletest::Lines(text)) {
    // With blank and comment lines gone, the parts below can step from one line to the next by
    // index alone.
    if (l.empty() || l.rfind("//", 0) == 0) continue;
    lines.push_back(l);
  }
  size_t i = 0;
  for (; i < lines.size() && lines[i].rfind("END", 0) != 0; ++i) {
    std::vector<int> n = Ints(lines[i]);
    // The comma operator sets the error and then returns v, both in one statement.
    if (n.size() != 5) return v.error = "vector line: " + lines[i], v;
    v.vectors[n[0]] = {n[1], n[2], n[3], n[4]};
  }
  // The first step passes over END. The loop has no step of its own, because each row takes as
  // many lines as its header says.
  for (++i; i < lines.size() && lines[i].rfind("END", 0) != 0;) {
    std::istringstream h(lines[i]);
    int id, count, a, b, c, d;
    std::string name;
    // The name has to be a single word, since the reading stops at white space. A missing or
    // non-numeric field makes the whole test false.
    if (!(h >> id >> name >> count >> a >> b >> c >> d)) return v.error = "reaction header: " + lines[i], v;
    VectorFile::Row& row = v.rows[id];
    row.name = name, row.header = {count, a, b, c, d};
    ++i;
    for (int s = 0; s < count; ++s, ++i) {
      if (i >= lines.size()) return v.error = "reaction steps run out", v;
      std::vector<int> step = Ints(lines[i]);
      if (step.size() != 6) return v.error = "step line: " + lines[i], v;
      row.steps.push_back(step);
    }
  }
  if (i + 3 >= lines.size() + 0 && i + 3 > lines.size()) return v.error = "no tail", v;
  v.hitStop = Ints(lines[i + 1]);
  std::vector<int> a = Ints(lines[i + 2]), b = Ints(lines[i + 3]);
  if (v.hitStop.size() != 7 || a.size() != 1 || b.size() != 1) return v.error = "bad tail", v;
  v.airPush = a[0], v.push98 = b[0];
  return v;
}

TEST_F(SampleTables, TheVectorTableHoldsEveryRowAndItsPatterns) {
  std::string text = sampletest::SetFile("data/vector.txt");
  EXPECT_EQ(sampletest::SetFile("data/old/vector.txt"), text);
  VectorFile v = ParseVectors(text);
  ASSERT_TRUE(v.error.empty()) << v.error;
  for (int row : {kRowQuickRise, kRowWallBounce, kRowHeld, kRowDownRecovery, 90, 91, 92, 93, 94, 95, kRowDown,
                  kRowKnockOut}) {
    EXPECT_TRUE(v.rows.count(row)) << "row " << row;
  }
  for (const auto& [id, row] : v.rows) {
    SCOPED_TRACE("row " + std::to_string(id));
    // The next checks index step 0, so an empty row has to stop the test here.
    ASSERT_FALSE(row.steps.empty());
    EXPECT_LE(row.steps.size(), 5u);
    EXPECT_NE(row.steps[0][1], 0) << "step 0 without a pattern makes the row invalid";
    EXPECT_LE(row.name.size(), 31u);
    for (const std::vector<int>& s : row.steps) {
      // A step starts with its vector, then the reaction pattern and the guard pattern; the vector
      // has to be defined in the table's first part.
      EXPECT_TRUE(v.vectors.count(s[0])) << "vector " << s[0];
      ExpectPatternEverywhere(s[1], "reaction pattern");
      ExpectPatternEverywhere(s[2], "guard pattern");
      // The value is a row of switches written as decimal digits, so 101 passes and 12 does not. A
      // minus sign fails as well.
      for (char c : std::to_string(s[5])) EXPECT_TRUE(c == '0' || c == '1');
    }
  }
  EXPECT_EQ(v.hitStop[0], 0);
  for (size_t k = 1; k < v.hitStop.size(); ++k) EXPECT_GT(v.hitStop[k], v.hitStop[k - 1]);
  // Every reaction an attack names is a row of the table.
  WorkingDir here(sampletest::SampleSetDir());
  GameKeepPixels keep;
  for (const sampledata::StemInfo& s : sampledata::Stems()) {
    Set set;
    ASSERT_EQ(LoadKvt6Project(&set, (".\\data\\" + s.stem + "_" + std::to_string(s.styles[0]) + ".txt").c_str()), 1);
    int hits = 0, damage = 0;
    for (int n = 0; n < 1000; ++n) {
      // Frames are walked until the loader returns null, so no frame count is needed.
      for (int f = 0; const Kvt6Frame* fr = GetKvt6Frame(set.data, n, f); ++f) {
        if (!fr->attack) continue;
        for (int k = 0; k < 3; ++k) {
          // Only the low byte names the row; higher bits are ignored, so 0x103 means row 3.
          EXPECT_TRUE(v.rows.count(fr->attack->ATHV[k] & 0xFF)) << s.stem << " pattern " << n;
          EXPECT_TRUE(v.rows.count(fr->attack->ATGV[k] & 0xFF)) << s.stem << " pattern " << n;
        }
        if (n >= 1 && n <= 9) {
          EXPECT_GT(fr->attack->ATAT, 0);
          damage += fr->attack->ATAT;
          ++hits;
        }
        EXPECT_LE(fr->attack->ATSP, 6);
      }
    }
    // Patterns 1 to 9 must hold nine attack frames in total, which keeps the average below
    // meaningful.
    EXPECT_EQ(hits, 9) << s.stem;
    // 10 to 20 clean normal hits take a round's life (11400).
    EXPECT_GE(damage / std::max(hits, 1), 11400 / 20) << s.stem;
    EXPECT_LE(damage / std::max(hits, 1), 11400 / 10) << s.stem;
  }
}

// An airborne frame that loops must come down somewhere: its landing either jumps
// to a pattern (landing flag), leads to a grounded frame, or takes the reaction it
// belongs to on to a further step.
TEST_F(SampleTables, NoFighterStaysAirborneOnTheGround) {
  VectorFile v = ParseVectors(sampletest::SetFile("data/vector.txt"));
  ASSERT_TRUE(v.error.empty()) << v.error;
  std::set<int> steppedOn;  // patterns of airborne steps that a later step follows
  for (const auto& [id, row] : v.rows) {
    // The last step of a row is left out because nothing follows it: of three steps, the patterns
    // of 0 and 1 are kept. Writing k + 1 on the left also avoids subtracting from an unsigned
    // size.
    for (size_t k = 0; k + 1 < row.steps.size(); ++k) steppedOn.insert(row.steps[k][1]);
  }
  WorkingDir here(sampletest::SampleSetDir());
  GameKeepPixels keep;
  for (const sampledata::StemInfo& s : sampledata::Stems()) {
    Set set;
    ASSERT_EQ(LoadKvt6Project(&set, (".\\data\\" + s.stem + "_" + std::to_string(s.styles[0]) + ".txt").c_str()), 1);
    for (int n = 0; n < 1000; ++n) {
      // These two object patterns are exempt from the landing rule.
      if (n == kProjectileObject || n == kSuperObject) continue;
      for (int f = 0; const Kvt6Frame* fr = GetKvt6Frame(set.data, n, f); ++f) {
        // Keeps only airborne frames (ASSS 1) that loop (AFFL 2) and whose landing does not jump
        // to a pattern (bit 0 of AFFE clear).
        if (!fr->status || fr->status->ASSS != 1 || fr->AFFL != 2 || (fr->AFFE & 1)) continue;
        const Kvt6Frame* landing = GetKvt6Frame(set.data, n, fr->AFJC);
        // AFJC picks the landing frame within the same pattern. If that frame is missing or has no
        // status, it does not count as grounded.
        bool down = landing && landing->status && landing->status->ASSS != 1;
        EXPECT_TRUE(down || steppedOn.count(n)) << s.stem << " pattern " << n << " frame " << f << " loops in the air";
      }
    }
  }
}

// ---- battle types and the finish list ----
TEST_F(SampleTables, TheBattleTypesHaveEveryKeyAndNoZeroDivisor) {
  std::string text = sampletest::SetFile("data/_Type.txt");
  EXPECT_EQ(sampletest::SetFile("data/old/_Type.txt"), text);
  Ini t = ParseIni(text);
  for (const char* key : {"FloatLimit", "FloatLimitHit", "UkemiTime_StartVal", "UkemiTime_MinusVal", "UkemiTime_LimitVal",
                          "MC_PlusHoseiStart", "MC_PlusHoseiMax", "MC_ChargeCntPlus", "MC_ChargePlus", "MC_ChargePlusMax"}) {
    EXPECT_TRUE(t["System"].count(key)) << key;
  }
  EXPECT_NE(std::stof(t["System"]["UkemiTime_StartVal"]), 1.0f);
  EXPECT_NE(std::stof(t["System"]["MC_PlusHoseiStart"]), 1.0f);
  for (int type = 0; type < 10; ++type) {
    auto& row = t["Type_" + std::to_string(type)];
    SCOPED_TRACE(type);
    // The count is exact, so a key added to or dropped from a type must be matched here.
    EXPECT_EQ(row.size(), 41u);
    for (const char* divisor : {"MagicCircuitMax", "GG_MaxVal", "GQ_MaxVal", "AttackRatio_Max", "MC_PlusVal"}) {
      // The key must be there before it is converted, since stof throws on the empty string a
      // missing key gives.
      ASSERT_TRUE(row.count(divisor)) << divisor;
      EXPECT_NE(std::stof(row[divisor]), 0.0f) << divisor;
    }
  }
  Ini finish = ParseIni(sampletest::SetFile("_FinishList.txt"));
  EXPECT_TRUE(finish.count("FinishList"));
  Ini list = ParseIni(sampletest::SetFile("charaselect.txt"));
  for (auto& [section, keys] : finish) {
    if (section == "FinishList") continue;
    ASSERT_TRUE(list.count(section)) << section;
    for (const char* k : {"AD", "LA"}) {
      std::string values = keys[k];
      // Commas become spaces so that Ints can split the list: "12,13" gives 12 and 13. A missing
      // key gives an empty list, which the next check reports.
      std::replace(values.begin(), values.end(), ',', ' ');
      std::vector<int> v = Ints(values);
      EXPECT_FALSE(v.empty()) << section << " " << k;
      for (int p : v) {
        EXPECT_GT(p, 0);
        // The pattern is looked for in every fighter, not only in the character the section names.
        ExpectPatternEverywhere(p, section + " " + k);
      }
    }
  }
}

// ---- command files ----
TEST_F(SampleTables, CommandFilesNameOnlyPatternsTheFighterHas) {
  for (const sampledata::StemInfo& s : sampledata::Stems()) {
    for (int style : s.styles) {
      for (const char* folder : {"data/", "data/old/"}) {
        std::string path = std::string(folder) + s.stem + "_" + std::to_string(style) + "_c.txt";
        SCOPED_TRACE(path);
        std::string text = sampletest::SetFile(path);
        ASSERT_FALSE(text.empty());
        std::vector<std::string> lines = sampletest::Lines(text);
        size_t i = 0;
        std::set<int> numbers;
        // Only the move rows before END are read here; the sections are taken from the whole text
        // by ParseIni further down.
        for (; i < lines.size() && lines[i].rfind("END", 0) != 0; ++i) {
          if (lines[i].empty() || lines[i].rfind("//", 0) == 0) continue;
          std::istringstream in(lines[i]);
          int number, pattern, cost, partner, use, air;
          std::string command, f1, f2;
          // All nine fields must be present and the numeric ones must parse; whatever follows the
          // ninth is not read.
          ASSERT_TRUE(in >> number >> command >> f1 >> f2 >> pattern >> cost >> partner >> use >> air) << lines[i];
          EXPECT_TRUE(numbers.insert(number).second) << "move " << number << " twice";
          EXPECT_LE(command.size(), 19u);
          EXPECT_EQ(command.find_first_not_of("0123456789ABCDEF+-|<>V^"), std::string::npos) << command;
          EXPECT_NE(command.back(), '+');
          EXPECT_LE(f1.size(), 8u);
          EXPECT_LE(f2.size(), 8u);
          EXPECT_TRUE(patterns_[s.stem].count(pattern)) << "move " << number << " pattern " << pattern;
        }
        // The loop also stops at the end of the text, so i tells whether END was really found.
        ASSERT_LT(i, lines.size()) << "no END";
        EXPECT_GE(numbers.size(), 8u);
        Ini ini = ParseIni(text);
        std::string ground = ini["ThrowParam"]["Ground"];
        ASSERT_FALSE(ground.empty());
        // Only the number before the first comma is a pattern; without a comma the whole value is
        // used.
        EXPECT_TRUE(patterns_[s.stem].count(std::stoi(ground.substr(0, ground.find(','))))) << "throw";
        for (const char* key : {"Ground", "Air", "Crouch"}) {
          // These keys may be absent and are checked only when given. Those of Status below are
          // required.
          if (ini["ShieldCounter"].count(key)) {
            EXPECT_TRUE(patterns_[s.stem].count(std::stoi(ini["ShieldCounter"][key])));
          }
        }
        for (const char* key : {"CancelDash_Ground", "CancelDash_Air", "CancelSparkPat_Ground", "CancelSparkPat_Air"}) {
          ASSERT_TRUE(ini["Status"].count(key)) << key;
          EXPECT_TRUE(patterns_[s.stem].count(std::stoi(ini["Status"][key]))) << key;
        }
        EXPECT_EQ(ini["Status"]["CharaGravity_AddY"], "150");
      }
    }
  }
}

// ---- computer-player files ----
int32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + k])) << (8 * k);
  return static_cast<int32_t>(v);
}

TEST_F(SampleTables, ComputerPlayerFilesHoldTheirPatterns) {
  for (const sampledata::StemInfo& s : sampledata::Stems()) {
    SCOPED_TRACE(s.stem);
    std::string cpf = sampletest::SetFile("data/" + s.stem + ".cpf");
    // A header of 188 bytes is followed by 1 to 100 records of 1892 bytes each: 188 + 100 * 1892 =
    // 189388, the upper limit below.
    ASSERT_GE(cpf.size(), 188u + 1892u);
    ASSERT_LE(cpf.size(), 189388u);
    ASSERT_EQ((cpf.size() - 188) % 1892, 0u);
    EXPECT_GT(Le32(cpf, 0), 0);
    EXPECT_LE(Le32(cpf, 0), 100);
    // The move numbers its steps check exist in the command file of style 0.
    std::set<int> moves;
    for (const std::string& line : sampletest::Lines(sampletest::SetFile("data/" + s.stem + "_" + std::to_string(s.styles[0]) + "_c.txt"))) {
      if (line.rfind("END", 0) == 0) break;
      // stoi stops at the first space, so it takes the move number from the front of the row;
      // comment lines are left out first.
      if (!line.empty() && line[0] != '/') moves.insert(std::stoi(line));
    }
    int weighted = 0;
    for (size_t base = 188; base + 1892 <= cpf.size(); base += 1892) {
      int weight = Le32(cpf, base + 1860), chance = Le32(cpf, base + 1780);
      // A record of weight 0 is an unused slot, so nothing else in it is checked.
      if (weight == 0) continue;
      ++weighted;
      EXPECT_GT(chance, 0);
      EXPECT_LE(Le32(cpf, base + 1760), Le32(cpf, base + 1764));
      bool ends = false;
      // Forty steps of 44 bytes fill 1760 bytes, just up to the first of the record's own fields
      // read above.
      for (int st = 0; st < 40; ++st) {
        size_t at = base + 44 * static_cast<size_t>(st);
        uint8_t code = static_cast<uint8_t>(cpf[at]);
        if (code == 16) {
          // The move number is a signed 16-bit value with its low byte first: 2C 01 in hex gives
          // 300.
          int16_t move = static_cast<int16_t>(static_cast<uint8_t>(cpf[at + 6]) | static_cast<uint8_t>(cpf[at + 7]) << 8);
          EXPECT_TRUE(moves.count(move)) << "move " << move;
        }
        EXPECT_NE(code, 19) << "no branches in the set";
        // A direction pressed for more than a few frames is held on: the press
        // itself lasts one frame.
        static const uint8_t kHeldOf[7] = {0, 1, 2, 4, 3, 7, 8};
        const int16_t duration = static_cast<int16_t>(static_cast<uint8_t>(cpf[at + 2]) | static_cast<uint8_t>(cpf[at + 3]) << 8);
        // Codes 1 to 6 are the directions, and the range check also keeps the table index in
        // bounds. A press of up to 4 frames needs no held direction.
        if (code >= 1 && code <= 6 && duration > 4) EXPECT_EQ(static_cast<uint8_t>(cpf[at + 32]), kHeldOf[code]) << "step " << st;
        // One step with either of the two low bits set is enough to end the pattern.
        ends |= (Le32(cpf, at + 24) & 3) != 0;
      }
      EXPECT_TRUE(ends) << "a pattern that never ends";
    }
    EXPECT_GE(weighted, 5) << "approach, poke, jump in, anti-air and projectile";
  }
}

// ---- sound lists, previews and the shared effects ----
TEST_F(SampleTables, SoundListsAndPreviews) {
  WorkingDir here(sampletest::SampleSetDir());
  GameKeepPixels keep;
  for (const sampledata::StemInfo& s : sampledata::Stems()) {
    SCOPED_TRACE(s.stem);
    Ini se = ParseIni(sampletest::SetFile("data/" + s.stem + "_SeList.txt"));
    ASSERT_TRUE(se.count("SeList"));
    EXPECT_GE(se["SeList"].size(), 4u);
    for (auto& [key, value] : se["SeList"]) {
      // The keys are the sound numbers. One that does not start with a number makes stoi throw,
      // which fails the test.
      int n = std::stoi(key);
      EXPECT_GE(n, 0);
      EXPECT_LT(n, 250);
      EXPECT_FALSE(value.empty());
      EXPECT_LE(value.size(), 64u);
    }
    std::string pal = sampletest::SetFile("data/_csel/" + s.stem + ".pal");
    // A four-byte count and then 36 palettes of 1024 bytes, 36868 bytes in all.
    ASSERT_EQ(pal.size(), 4u + 36u * 1024u);
    EXPECT_EQ(Le32(pal, 0), 36);
    Set set;
    ASSERT_EQ(LoadKvt6Project(&set, (".\\data\\_csel\\csel_" + s.stem + ".txt").c_str()), 1);
    for (int p : {0, 1, 2}) EXPECT_NE(GetKvt6Frame(set.data, p, 0), nullptr) << "preview pattern " << p;
  }
}

TEST_F(SampleTables, SharedEffectsEndThemselves) {
  WorkingDir here(sampletest::SampleSetDir());
  GameKeepPixels keep;
  Set set;
  ASSERT_EQ(LoadKvt6Project(&set, ".\\data\\effect.txt"), 1);
  // Pattern 0 shows nothing.
  const Kvt6Frame* empty = GetKvt6Frame(set.data, 0, 0);
  ASSERT_NE(empty, nullptr);
  // The number is used as an index on the next line, so a negative one must stop the test here.
  ASSERT_GE(empty->AFGP_number, 0);
  // A negative slot means that no sprite is behind the number, which is how the frame comes to
  // show nothing.
  EXPECT_LT(set.sprites->slots[empty->AFGP_number], 0);
  // The numbers the battle spawns.
  std::set<int> wanted = {4, 5, 18, 50, 53, 67, 85, 92, 93, 94, 100, 104, 105, 106, 107, 108, 110, 111, 112, 113,
                          115, 116, 117, 118, 130, 135, 137, 140, 141, 151, 170, 172, 196};
  // Being a set, it drops numbers that both lists name.
  for (int n : sampledata::SystemEffectNumbers()) wanted.insert(n);
  for (int n : wanted) {
    SCOPED_TRACE("effect " + std::to_string(n));
    const Kvt6Frame* last = nullptr;
    for (int f = 0; const Kvt6Frame* fr = GetKvt6Frame(set.data, n, f); ++f) {
      last = fr;
      EXPECT_GE(set.sprites->slots[fr->AFGP_number], 0);
      bool ends = false;
      for (int c = 0; c < fr->conditionSlotCount; ++c) {
        const FrameCondition* cond = fr->conditionSlots[c];
        // A condition of type 2 ends the object when its third parameter is not zero. Slots may be
        // null, so the pointer is tested first.
        ends |= cond && cond->IFTP == 2 && cond->IFPR[2] != 0;
      }
      EXPECT_TRUE(ends) << "frame " << f << " has no ending condition";
    }
    // An effect without any frame never enters the loop, so it is caught here and not before.
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->AFFL, 0) << "the last frame must jump (and so end the object)";
  }
}

}  // namespace
