// Glyph-sheet descriptions written and read back.
#include <gtest/gtest.h>

#include <string>

#include "app/BitmapFont.h"
#include "support/test_env.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Each test works in its own temporary folder, and Path places a file name inside it.
struct SheetFiles : ::testing::Test {
  TempDir dir;
  std::string Path(const std::string& name) { return dir / name; }
};

// One-byte characters are not collected, so the first text adds five characters; with the 143
// below that makes 148. A trail byte can equal an ASCII sign such as '{', and it must come back
// from the text file unchanged.
TEST_F(SheetFiles, SaveThenLoadGivesTheSameSheet) {
  WordCharset b;
  InitWordCharset(&b);
  b.cellWidth = 20;
  b.cellHeight = 22;
  b.pitch = 17;
  CollectWordChars("\x82\xA0\x82\xA2 A\x93\xFA\x96\x7B\x8C\xEA", &b);  // includes a '{' trail byte
  // 143 more, so the sheet needs two pages of 12 x 11 = 132 cells.
  for (int i = 0; i < 143; ++i) {
    char text[3] = {static_cast<char>(0x88 + i / 0xC0), static_cast<char>(0x40 + i % 0xC0), 0};
    CollectWordChars(text, &b);
  }
  ASSERT_EQ(SaveWordTexture(&b, Path("sheet.ini").c_str()), 1);
  std::string text = ReadFile(Path("sheet.ini"));
  EXPECT_NE(text.find("[Data]"), std::string::npos);
  EXPECT_NE(text.find("Page= 2"), std::string::npos);
  EXPECT_NE(text.find("Num= 148"), std::string::npos);

  // The description built in memory is the reference for the one read back. It needs the builder's
  // characters, so it is made before the builder is freed.
  WordTextureInfo* made = MakeWordTextureInfo(&b);
  WordTextureInfo* info = LoadWordTexture(Path("sheet.ini").c_str());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->page, 2);
  EXPECT_EQ(info->num, 148);
  EXPECT_EQ(info->width, 20);
  EXPECT_EQ(info->height, 22);
  EXPECT_EQ(info->pitch, 17);
  ASSERT_NE(info->chars, nullptr);
  EXPECT_EQ(std::string(info->chars), std::string(made->chars));
  // The result is the position in collection order, counted from 0 without the skipped space and
  // "A".
  EXPECT_EQ(FindWordChar("\x96\x7B", info), 3);
  FreeWordTextureInfo(made);
  FreeWordTextureInfo(info);

  // Saving again over the file replaces the values.
  FreeWordCharset(&b);
  // Starting over brings back the default cell width of 18, so a 20 left in the file would show
  // below.
  InitWordCharset(&b);
  CollectWordChars("\x82\xA4", &b);
  ASSERT_EQ(SaveWordTexture(&b, Path("sheet.ini").c_str()), 1);
  info = LoadWordTexture(Path("sheet.ini").c_str());
  EXPECT_EQ(info->num, 1);
  EXPECT_EQ(info->page, 1);
  EXPECT_EQ(info->width, 18);
  EXPECT_STREQ(info->chars, "\x82\xA4");
  FreeWordTextureInfo(info);
  FreeWordCharset(&b);
}

// An empty sheet still counts one page and has an empty, non-null text. That sets it apart from a
// refused sheet, whose text is null.
TEST_F(SheetFiles, AnEmptySheetRoundTrips) {
  WordCharset b;
  InitWordCharset(&b);
  ASSERT_EQ(SaveWordTexture(&b, Path("empty.ini").c_str()), 1);
  WordTextureInfo* info = LoadWordTexture(Path("empty.ini").c_str());
  EXPECT_EQ(info->num, 0);
  EXPECT_EQ(info->page, 1);
  ASSERT_NE(info->chars, nullptr);
  EXPECT_STREQ(info->chars, "");
  FreeWordTextureInfo(info);
}

// LoadWordTexture returns a description even when it refuses the file: its fields are zero and its
// text is null. Callers can therefore search it, getting -1, and must still free it.
TEST_F(SheetFiles, UnreadableOrRefusedSheetsGiveZeros) {
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"zero width", "[Data]\r\nPage=1\r\nNum=1\r\nWidth=0\r\nHeight=24\r\nPitch=16\r\nChar=\x82\xA0\r\n"},
      {"zero height", "[Data]\r\nNum=1\r\nWidth=18\r\nHeight=0\r\nChar=\x82\xA0\r\n"},
      {"no sizes", "[Data]\r\nNum=1\r\nChar=\x82\xA0\r\n"},
      {"cells wider than a page", "[Data]\r\nNum=1\r\nWidth=300\r\nHeight=24\r\nChar=\x82\xA0\r\n"},
      {"negative count", "[Data]\r\nNum=-4\r\nWidth=18\r\nHeight=24\r\nChar=\x82\xA0\r\n"},
      {"other section", "[Sheet]\r\nNum=1\r\nWidth=18\r\nHeight=24\r\nChar=\x82\xA0\r\n"},
  };
  for (const auto& c : cases) {
    // The same file is overwritten for each case, so a value from the previous case cannot be left
    // behind.
    WriteFile(Path("bad.ini"), std::string(c.text));
    WordTextureInfo* info = LoadWordTexture(Path("bad.ini").c_str());
    ASSERT_NE(info, nullptr) << c.what;
    EXPECT_EQ(info->num, 0) << c.what;
    EXPECT_EQ(info->width, 0) << c.what;
    EXPECT_EQ(info->page, 0) << c.what;
    EXPECT_EQ(info->chars, nullptr) << c.what;
    EXPECT_EQ(FindWordChar("\x82\xA0", info), -1) << c.what;
    FreeWordTextureInfo(info);
  }
  WordTextureInfo* missing = LoadWordTexture(Path("missing.ini").c_str());
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->num, 0);
  EXPECT_EQ(missing->chars, nullptr);
  FreeWordTextureInfo(missing);
}

// The count in the file is not taken at its word. The five bytes after Char hold two whole
// characters and a lone lead byte, so Num falls from 1000000 to 2 and the odd byte is dropped from
// the text.
TEST_F(SheetFiles, CountsBeyondTheCharacterTextAreCut) {
  WriteFile(Path("short.ini"), std::string("[Data]\r\nNum=1000000\r\nWidth=18\r\nHeight=24\r\nPitch=16\r\n"
                                           "Char=\x82\xA0\x82\xA2\x82\r\n"));
  WordTextureInfo* info = LoadWordTexture(Path("short.ini").c_str());
  EXPECT_EQ(info->num, 2);
  EXPECT_EQ(info->page, 1);  // missing: 1
  EXPECT_STREQ(info->chars, "\x82\xA0\x82\xA2");
  EXPECT_EQ(FindWordChar("\x82\xA2", info), 1);
  FreeWordTextureInfo(info);
}

TEST_F(SheetFiles, AFileThatCannotBeWrittenGivesZero) {
  WordCharset b;
  InitWordCharset(&b);
  CollectWordChars("\x82\xA0", &b);
  // A plain file stands where the path needs a folder, so opening the sheet below it fails.
  WriteFile(Path("plain.txt"), std::string("a file, not a folder"));
  EXPECT_EQ(SaveWordTexture(&b, Path("plain.txt/sheet.ini").c_str()), 0);
  EXPECT_EQ(SaveWordTexture(&b, nullptr), 0);
  // The path itself is writable here, so the 0 comes from the cell width.
  b.cellWidth = 0;
  EXPECT_EQ(SaveWordTexture(&b, Path("zero.ini").c_str()), 0);
  FreeWordCharset(&b);
}

}  // namespace
