#include "host/files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "support/test_env.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

class WorkingDir : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_), 0); }
  TempDir dir_;
  char old_[4096] = {};
};

TEST_F(WorkingDir, ResolvesBackslashesAndCaseOfEveryComponent) {
  WriteFile("grp/System/eff00.BMP", "x");
  std::string native;
  ASSERT_TRUE(host::ResolveExisting(".\\Grp\\system\\EFF00.bmp", &native));
  EXPECT_EQ(native, "grp/System/eff00.BMP");
  EXPECT_TRUE(host::FileExists("GRP\\SYSTEM\\EFF00.BMP"));
  EXPECT_FALSE(host::FileExists(".\\grp\\system\\eff01.bmp"));
  EXPECT_FALSE(host::FileExists(".\\grp\\nothere\\eff00.bmp"));
}

TEST_F(WorkingDir, ShiftJisNamesFindTheirUtf8Files) {
  // "キャラ" in UTF-8 on disk, asked for in Shift-JIS.
  WriteFile("data/\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xA9.txt", "chara");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(host::ReadWholeFile(".\\data\\\x83\x4c\x83\x83\x83\x89.txt", &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "chara");
}

TEST_F(WorkingDir, TrailBytesAreNotFoldedAsLetters) {
  // 0x83 0x61 and 0x83 0x41 are different characters although 'a' and 'A' fold.
  WriteFile("\x83\x61.bin", "a");
  std::string native;
  EXPECT_FALSE(host::ResolveExisting("\x83\x41.bin", &native));
  EXPECT_TRUE(host::ResolveExisting("\x83\x61.BIN", &native));
}

TEST_F(WorkingDir, WritesGoToExistingFoldersWhateverTheirCase) {
  testsupport::MakeDirs("Save");
  FILE* f = host::OpenFile(".\\save\\new.dat", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(ReadFile("Save/new.dat"), "");
  EXPECT_TRUE(host::WriteWholeFile(".\\SAVE\\whole.dat", "abc", 3));
  EXPECT_EQ(ReadFile("Save/whole.dat"), "abc");
}

TEST_F(WorkingDir, ProfileWriterKeepsEverythingElse) {
  const struct {
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      // update in place, other lines and CRLF untouched
      {"[A]\r\nx=1\r\ny=2\r\n", "A", "x", "9", "[A]\r\nx=9\r\ny=2\r\n"},
      // names without case; the file's spelling of the key stays
      {"[Sec]\r\nKey = old\r\n", "SEC", "key", "new", "[Sec]\r\nKey =new\r\n"},
      // a new key goes after the last key of its section, before blank lines
      {"[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n"},
      // a new section goes at the end; LF files stay LF
      {"[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
      // no final line end: one is added before appending
      {"[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
      // a missing file is created
      {nullptr, "S", "k", "v", "[S]\r\nk=v\r\n"},
      // null value removes the key, null key the section
      {"[A]\r\nx=1\r\ny=2\r\n", "A", "x", nullptr, "[A]\r\ny=2\r\n"},
      {"[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "a", nullptr, nullptr, "[B]\r\ny=2\r\n"},
      // Shift-JIS bytes in values are kept as they are
      {"[A]\r\nname=\x83\x4c\r\n", "A", "name", "\x83\x89", "[A]\r\nname=\x83\x89\r\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string path = "p" + std::to_string(n++) + ".ini";
    if (c.before) WriteFile(path, c.before);
    ASSERT_TRUE(host::WriteProfileString(c.section, c.key, c.value, path));
    EXPECT_EQ(ReadFile(path), c.after) << "case " << n - 1;
  }
}

TEST_F(WorkingDir, MappedFileSeesTheBytes) {
  WriteFile("m.bin", "mapped");
  host::MappedFile m;
  ASSERT_TRUE(m.Open("M.BIN"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data()), m.size()), "mapped");
  EXPECT_FALSE(m.Open("missing.bin"));
  EXPECT_EQ(m.data(), nullptr);
}

}  // namespace
