/*
 * Checks an INI reader that works directly on text in memory, from single scanning steps up to
 * writing values back to a file. A text is either attached from a buffer the test keeps alive or
 * loaded from a temporary file, and its section headers are indexed in both cases. SelectSection
 * then places a cursor that NextLine moves along, and the getters without a key read the line it
 * stands on, so they need those calls first. Lookups by section and key take both names in one
 * call. Several tests compare the live block count before and after to show that memory is given
 * back.
 */
#include "Dxtools/IniFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace {

// A text as the loader leaves it: the bytes and two zero bytes.
struct Text {
  std::vector<char> bytes;
  // The second zero keeps a two-character look-ahead that begins on the first zero inside the
  // buffer.
  explicit Text(const std::string& s) : bytes(s.begin(), s.end()) {
    bytes.push_back('\0');
    bytes.push_back('\0');
  }
  const char* c_str() const { return bytes.data(); }
};

std::string Name(int n, char c = 'S') { return std::string(static_cast<size_t>(n), c); }

// The value GetKeyString gives, or "<null>" when the key is not found.
std::string Lookup(IniFile& ini, const char* section, const char* key) {
  char buf[300];
  // GetKeyString returns a length, and 0 would not tell a missing key from an empty value, so
  // GetValue is asked first. The string is then built from the returned length, which exposes a
  // wrong count.
  if (!ini.GetValue(section, key)) return "<null>";
  int n = ini.GetKeyString(section, key, buf, 256);
  return std::string(buf, static_cast<size_t>(n));
}

struct RuleCase {
  const char* what;
  std::string text;
  const char* section;
  const char* key;
  std::string expected;
};

// Each RuleCase becomes a test of its own: attach the text, look up one key, compare the value or
// the null marker.
class IniRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(IniRules, ValueOfKey) {
  const RuleCase& c = GetParam();
  Text t(c.text);
  IniFile ini;
  ini.AttachText(t.c_str());
  EXPECT_EQ(Lookup(ini, c.section, c.key), c.expected) << c.what;
}

// Only a CR ends a line. In a text with bare LFs, L=2 is still part of the line that began with
// K=1, so L is not found as a key. A '/' ends a key as '=' does, which is why the line Count // c
// = 5 has the value "/ c = 5".
INSTANTIATE_TEST_SUITE_P(
    Table, IniRules,
    ::testing::Values(
        RuleCase{"CRLF line ends", "[A]\r\nK=1\r\nL=2\r\n", "A", "L", "2"},
        RuleCase{"CR line ends", "[A]\rK=1\rL=2\r", "A", "L", "2"},
        RuleCase{"bare LF ends no line", "[A]\nK=1\nL=2\n", "A", "L", "<null>"},
        RuleCase{"bare LF: second header unseen", "[A]\nK=1\n[B]\nL=2\n", "B", "L", "<null>"},
        RuleCase{"value stops at a comment, blanks before it dropped", "[Debug]\r\nSSFormat = BMP  // shot\r\n",
                 "Debug", "SSFormat", "BMP"},
        RuleCase{"comment lines are blanks", "[A]\r\n// note\r\n//\r\nK=3\r\n", "A", "K", "3"},
        RuleCase{"comment after a header", "[A] // the a section\r\nK=3\r\n", "A", "K", "3"},
        RuleCase{"key, TAB, '='", "[A]\r\nKey\t=7\r\n", "A", "Key", "7"},
        RuleCase{"key, three spaces, '='", "[A]\r\nKey   =8\r\n", "A", "Key", "8"},
        RuleCase{"value starts after the comment's first '/'", "[A]\r\nCount // c = 5\r\n", "A", "Count",
                 "/ c = 5"},
        RuleCase{"key with TAB but no '=' has no value", "[A]\r\nK\tv\r\n", "A", "K", "<null>"},
        RuleCase{"line without delimiter has no key", "[A]\r\nK\r\nK=4\r\n", "A", "K", "4"},
        RuleCase{"keys are case-sensitive", "[A]\r\nkey=1\r\n", "A", "Key", "<null>"},
        RuleCase{"section names are case-sensitive", "[A]\r\nK=1\r\n", "a", "K", "<null>"},
        RuleCase{"a section ends at the next header", "[A]\r\nX=1\r\n[B]\r\nK=2\r\n", "A", "K", "<null>"},
        RuleCase{"duplicated section: first header wins", "[A]\r\nK=1\r\n[A]\r\nK=2\r\n", "A", "K", "1"},
        RuleCase{"blank lines, TAB and space before a key", "[A]\r\n\r\n \t K=3\r\n", "A", "K", "3"},
        RuleCase{"value without trailing spaces and TABs", "[A]\r\nK=  abc \t \r\n", "A", "K", "abc"},
        RuleCase{"value at the end of the text", "[A]\r\nK=last", "A", "K", "last"},
        RuleCase{"first matching line wins", "[A]\r\nK=1\r\nK=2\r\n", "A", "K", "1"},
        RuleCase{"an empty value", "[A]\r\nK=\r\n", "A", "K", ""},
        RuleCase{"missing section", "[A]\r\nK=1\r\n", "B", "K", "<null>"}));

TEST(IniFile, HeaderNamesOf31AreIndexedAnd32FoundByScan) {
  std::string n31 = Name(31), n32 = Name(32, 'T'), n40 = Name(40, 'U');
  Text t("[" + n31 + "]\r\nK=31\r\n[" + n32 + "]\r\nK=32\r\n[" + n40 + "]\r\nK=40\r\n[]\r\nK=0\r\n");
  IniFile ini;
  ini.AttachText(t.c_str());
  // Of the four headers only the 31-character one enters the index. The longer names and the empty
  // one must be found by scanning the text, so all four lookups still succeed.
  ASSERT_EQ(ini.index->count, 1u);
  EXPECT_STREQ(static_cast<IniSectionEntry*>(ini.index->PointerAt(0))->name, n31.c_str());
  EXPECT_EQ(Lookup(ini, n31.c_str(), "K"), "31");
  EXPECT_EQ(Lookup(ini, n32.c_str(), "K"), "32");
  EXPECT_EQ(Lookup(ini, n40.c_str(), "K"), "40");  // any length, compared in place
  EXPECT_EQ(Lookup(ini, "", "K"), "0");
}

TEST(IniFile, SectionCache) {
  std::string n32 = Name(32);
  Text t("[A]\r\nK=1\r\n[B]\r\nK=2\r\n[" + n32 + "]\r\nK=3\r\n");
  IniFile ini;
  ini.AttachText(t.c_str());
  const char* a = ini.SelectSection("A");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(ini.cacheName, "A");
  EXPECT_EQ(ini.cachePosition, a);
  EXPECT_EQ(ini.cursor, a);

  // The cached name answers without the index and without the text scan.
  unsigned count = ini.index->count;
  // Emptying the index and overwriting the first '[' disables both other ways to find the section,
  // so a correct answer can only come from the cache. Both are restored before the next lookups
  // need them.
  ini.index->count = 0;
  t.bytes[0] = '#';
  EXPECT_EQ(ini.SelectSection("A"), a);
  t.bytes[0] = '[';
  ini.index->count = count;

  // An absent name is cached as null and then looked up again.
  EXPECT_EQ(ini.SelectSection("Z"), nullptr);
  EXPECT_STREQ(ini.cacheName, "Z");
  EXPECT_EQ(ini.cachePosition, nullptr);
  EXPECT_NE(ini.SelectSection("B"), nullptr);
  EXPECT_STREQ(ini.cacheName, "B");

  // A 32-character name is found by the scan but never cached.
  const char* s32 = ini.SelectSection(n32.c_str());
  ASSERT_NE(s32, nullptr);
  // The cursor moves to the long section while the cache still names B, so the two can refer to
  // different sections.
  EXPECT_STREQ(ini.cacheName, "B");
  EXPECT_EQ(ini.cursor, s32);

  ini.Clear();
  EXPECT_STREQ(ini.cacheName, "");
  EXPECT_EQ(ini.cachePosition, nullptr);
  EXPECT_EQ(ini.index->count, 0u);
}

TEST(IniFile, LineWalkerAndGetters) {
  Text t(
      "[Walk]\r\n"
      "Count=12\r\n"
      "NoValue\r\n"
      "// comment\r\n"
      "\tRate = 1.5 // per frame\r\n"
      "Name=  Hello World  \r\n"
      "Note // later = 5\r\n"
      "Big=99999999999\r\n"
      "[Next]\r\n"
      "Other=1\r\n");
  IniFile ini;
  ini.AttachText(t.c_str());
  ASSERT_NE(ini.SelectSection("Walk"), nullptr);
  // NextLine writes at most kIniKeyChars characters and a terminator, so the buffer needs the one
  // extra place.
  char key[kIniKeyChars + 1] = "unset";
  std::vector<std::string> keys;
  std::vector<int> ints;
  while (ini.NextLine(key)) {
    keys.push_back(key);
    // NoValue has no delimiter and returns the default -1. Reading 1.5 as an integer stops at the
    // point and gives 1, text without leading digits gives 0, and a number too large for an int
    // gives the largest int.
    ints.push_back(ini.GetInt(-1));
    if (keys.back() == "Rate") {
      EXPECT_FLOAT_EQ(ini.GetFloat(0.0f), 1.5f);
    }
    if (keys.back() == "Name") {
      // The first argument counts characters without the terminator, so a limit of 5 needs a
      // buffer of 6.
      char buf[6];
      EXPECT_EQ(ini.GetString(5, buf), 5);
      EXPECT_STREQ(buf, "Hello");
      char all[64];
      EXPECT_EQ(ini.GetString(63, all), 11);
      EXPECT_STREQ(all, "Hello World");
    }
  }
  // The keyless line leaves the buffer as it was ("Count").
  EXPECT_EQ(keys, (std::vector<std::string>{"Count", "Count", "Rate", "Name", "Note", "Big"}));
  EXPECT_EQ(ints, (std::vector<int>{12, -1, 1, 0, 0, 2147483647}));
  // The walk ends at the [Next] header, so Other is not returned, and further calls keep answering
  // 0.
  EXPECT_EQ(ini.NextLine(key), 0);  // stays at the end of the section

  // A key longer than 64 characters is cut to 64.
  std::string longKey = Name(70, 'k');
  Text t2("[A]\r\n" + longKey + "=1\r\n");
  IniFile ini2;
  ini2.AttachText(t2.c_str());
  ini2.SelectSection("A");
  ASSERT_EQ(ini2.NextLine(key), 1);
  EXPECT_EQ(std::string(key), longKey.substr(0, 64));
}

TEST(IniFile, ScanningSteps) {
  EXPECT_STREQ(SkipIniBlanks("\r\n\t // c\r\n  x"), "x");
  EXPECT_STREQ(SkipIniBlanks("\n\n\nx"), "x");
  EXPECT_STREQ(SkipIniBlanks("// only a comment"), "");
  // The result is the offset of the delimiter, which is also the key length. A '/' stops the
  // search even when it is not in the set, and 0 stands both for no delimiter before the line end
  // and for an empty key.
  EXPECT_EQ(FindIniDelimiter("Key\t=1", "\t="), 3);
  EXPECT_EQ(FindIniDelimiter("Key//=1", "="), 3);
  EXPECT_EQ(FindIniDelimiter("Key\r\n=1", "="), 0);
  EXPECT_EQ(FindIniDelimiter("=1", "="), 0);
  // A value ends at a CR or at "//", with blanks before that dropped. A single '/' belongs to the
  // value, as in a/b.
  EXPECT_EQ(IniValueLength("BMP // x"), 3);
  EXPECT_EQ(IniValueLength("a b\t \r\nc"), 3);
  EXPECT_EQ(IniValueLength("a/b"), 3);
}

TEST(IniFile, LoadsFilesAndFailsCleanly) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFile(dir / "a.ini", std::string("[S]\r\nK=5\r\n")));
  // The count is taken before the inner scope, whose end destroys the object, so any block it kept
  // would show in the comparison.
  int live = LiveBlockCount;
  {
    IniFile ini;
    ASSERT_EQ(ini.Load((dir / "a.ini").c_str()), 1);
    EXPECT_EQ(ini.mode, kIniModeRead);
    EXPECT_EQ(ini.textNotOwned, 0);
    EXPECT_EQ(Lookup(ini, "S", "K"), "5");
    EXPECT_STREQ(ini.path, (dir / "a.ini").c_str());
    // A failed load leaves the object empty.
    EXPECT_EQ(ini.Load((dir / "missing.ini").c_str()), 0);
    EXPECT_EQ(ini.text, nullptr);
    EXPECT_EQ(ini.SelectSection("S"), nullptr);
    EXPECT_EQ(ini.GetInt(3), 3);
    std::string tooLong = dir.path() + "/" + Name(300, 'p') + ".ini";
    // A path of more than 300 characters is refused for reading and for writing alike.
    EXPECT_EQ(ini.Load(tooLong.c_str()), 0);
    EXPECT_EQ(ini.OpenForWrite(tooLong.c_str()), 0);
  }
  EXPECT_EQ(LiveBlockCount, live);
}

TEST(IniFile, WriteIntGoesThroughTheProfileWriter) {
  testsupport::TempDir dir;
  std::string path = dir / "w.ini";
  ASSERT_TRUE(testsupport::WriteFile(path, std::string("[S]\r\nK=1\r\n")));
  IniFile ini;
  ASSERT_EQ(ini.Load(path.c_str()), 1);
  EXPECT_EQ(ini.WriteInt("S", "K", 9), 0);  // read mode writes nothing
  ASSERT_EQ(ini.OpenForWrite(path.c_str()), 1);
  EXPECT_EQ(ini.mode, kIniModeWrite);
  EXPECT_EQ(ini.WriteInt("S", "K", 5), 1);
  EXPECT_EQ(ini.WriteInt("S", "New", -3), 1);
  EXPECT_EQ(ini.WriteInt("T", "X", 0), 1);
  // Read getters answer 0 in write mode.
  EXPECT_EQ(ini.GetInt(7), 0);
  EXPECT_EQ(ini.GetFloat(7.0f), 0.0f);
  char buf[8];
  EXPECT_EQ(ini.GetKeyString("S", "K", buf, 7), 0);

  std::string written = testsupport::ReadFile(path);
  // The writer puts a space after '='. The reader drops leading blanks, so the value reads back as
  // plain 5.
  EXPECT_NE(written.find("K= 5"), std::string::npos) << written;
  EXPECT_NE(written.find("New= -3"), std::string::npos) << written;
  EXPECT_NE(written.find("[T]"), std::string::npos) << written;
  IniFile back;
  ASSERT_EQ(back.Load(path.c_str()), 1);
  EXPECT_EQ(Lookup(back, "S", "K"), "5");
  EXPECT_EQ(Lookup(back, "S", "New"), "-3");
}

TEST(IniFile, IndexGrowth) {
  std::string text;
  // Seventeen sections are one more than the initial index capacity of 16, which forces exactly
  // one doubling.
  for (int i = 0; i < 17; ++i) text += "[S" + std::to_string(i) + "]\r\nK=" + std::to_string(i) + "\r\n";
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFile(dir / "many.ini", text));
  int live = LiveBlockCount;

  IniFile ini;
  ASSERT_EQ(ini.Load((dir / "many.ini").c_str()), 1);
  EXPECT_EQ(ini.index->count, 17u);
  EXPECT_EQ(ini.index->capacity, 32u);  // doubled from 16

  HeapIniFile* heap = NewHeapIniFile();
  ASSERT_NE(heap, nullptr);
  ASSERT_EQ(heap->Load((dir / "many.ini").c_str()), 1);
  EXPECT_EQ(heap->index->count, 17u);
  // The heap variant grows by a different rule, ending with room for 22 entries because 17 x 1.3 =
  // 22.1 is cut.
  EXPECT_EQ(heap->index->capacity, 22u);  // trunc(17 x 1.3)
  char buf[8];
  EXPECT_EQ(heap->GetKeyString("S16", "K", buf, 7), 2);
  EXPECT_STREQ(buf, "16");
  EXPECT_EQ(heap->GetValue("S3", "Nope"), nullptr);
  // With a null key, an existing section is enough for a non-null result, whereas an unknown key
  // in the same section gives null.
  EXPECT_NE(heap->GetValue("S3", nullptr), nullptr);
  EXPECT_EQ(heap->Load((dir / "missing.ini").c_str()), 0);
  EXPECT_EQ(heap->index->count, 0u);
  // An object from NewHeapIniFile goes back through its own delete function, even after a failed
  // load has emptied it.
  DeleteHeapIniFile(heap);
  // ini is still in scope at the comparison, so it has to be cleared by hand for its blocks to
  // leave the count.
  ini.Clear();
  EXPECT_EQ(LiveBlockCount, live);
}

}  // namespace
