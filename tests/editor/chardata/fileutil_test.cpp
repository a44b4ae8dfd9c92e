// The editor's file layer: streams, paths, the ini writer, text scanning,
// vector names, dialogs and the graphics accessors.
#include <sys/stat.h>

#include <cstring>

#include "editor/FileUtil.h"
#include "editor_fixture.h"
#include "support/text_token_cases.h"

namespace editortest {
namespace {

using namespace editor;

// Checks the editor's file layer against real files and scripted dialogs. Tests that touch the
// disk or a dialog use the fixture, whose SetUp makes a scratch folder current, so a bare name
// such as ten.bin given to the code under test finds the file the test wrote through Path. Tests
// of plain text or memory need neither and use TEST. Dialog answers are pushed into ui_ before the
// call that takes them, and an empty queue means cancel. Failure shows as false, 0 or null, and
// several tests also check that a failed call left its output alone.
class FileUtilTest : public EditorTest {};

TEST(PathTest, NamesAndExtensions) {
  struct Case {
    const char* path;
    const char* fileName;
    const char* withPal;
  };
  for (const Case& c : {Case{"c:\\chara\\ryu.dat", "ryu.dat", "c:\\chara\\ryu.pal"},
                        Case{"data.old\\chara", "chara", "data.pal"},  // the folder's dot counts
                        Case{"plain", "plain", "plain.pal"},
                        Case{"a.b.c", "a.b.c", "a.b.pal"},
                        Case{"dir\\", "", "dir\\.pal"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFileNamePart(c.path), c.fileName);
    EXPECT_EQ(SetExtension(c.path, ".pal"), c.withPal);
  }
  std::string base = "unchanged";
  // A name without a dot is a failure and leaves the output as it was, so the caller has to test
  // the result.
  EXPECT_FALSE(GetBaseName("noext", &base));
  EXPECT_EQ(base, "unchanged");
  EXPECT_TRUE(GetBaseName("ryu.v2.dat", &base));
  EXPECT_EQ(base, "ryu.v2");
}

TEST(PathTest, UpperCasingLeavesShiftJisTrailBytesAlone) {
  // "ヂ" is 83 61 and "ツ" 83 63: their second bytes are 'a' and 'c'.
  char text[] = "ab\x83\x61\x83\x63.bmp\xb1z";
  // Source and target are the same buffer. After a lead byte such as 83 the next byte is copied as
  // it is, so 61 survives although it equals 'a'. B1 is a complete single-byte character, so the z
  // behind it is raised.
  CopyUpper(text, text);
  EXPECT_STREQ(text, "AB\x83\x61\x83\x63.BMP\xb1Z");

  char target[32];
  CopyUpper(target, "x\x82\x60y");  // "Ａ" (82 60) then y
  EXPECT_STREQ(target, "X\x82\x60Y");

  // A lead byte at the very end has no trail to skip.
  char lone[] = "q\x83";
  // Taking the closing NUL for the trail byte of 83 would carry the copy past the end of the
  // array.
  CopyUpper(lone, lone);
  EXPECT_STREQ(lone, "Q\x83");

  // In place over a fixed field: nothing beyond it is touched.
  char field[6] = {'a', 'b', 'c', 'd', '\x83', 'a'};
  // The length 5 ends on the lead byte 83, so the byte that would be its trail is already outside
  // the field.
  UpperInPlace(field, 5);
  // The literal is split because an a directly after \x83 would be read as another hex digit.
  EXPECT_EQ(std::string(field, 6), std::string("ABCD\x83" "a", 6));
}

TEST_F(FileUtilTest, ReadWholeFileTakesARange) {
  ASSERT_TRUE(testsupport::WriteFile(Path("ten.bin"), std::string("0123456789")));
  ASSERT_TRUE(testsupport::WriteFile(Path("empty.bin"), std::string()));
  struct Case {
    uint32_t offset, length;
    const char* expected;  // null: no block
  };
  // Length 0 asks for everything from the offset on, and a length past the end is cut: 100 from
  // offset 8 of 10 bytes gives the last 2. An offset at or past the end fails, so 10 with length 0
  // gives no block rather than an empty one.
  for (const Case& c : {Case{0, 0, "0123456789"}, Case{3, 4, "3456"}, Case{8, 100, "89"},
                        Case{10, 0, nullptr}, Case{20, 5, nullptr}}) {
    SCOPED_TRACE(c.offset);
    HeapBlock b;
    bool ok = ReadWholeFile("ten.bin", c.offset, c.length, &b);
    ASSERT_EQ(ok, c.expected != nullptr);
    if (!ok) continue;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data()), b.size()), c.expected);
    EXPECT_EQ(b.data()[b.size()], 0);  // a NUL follows the bytes
  }
  HeapBlock b;
  // Offset 0 is already the end of an empty file, so it fails just like a missing one.
  EXPECT_FALSE(ReadWholeFile("empty.bin", 0, 0, &b));
  EXPECT_FALSE(ReadWholeFile("missing.bin", 0, 0, &b));
}

TEST_F(FileUtilTest, StreamsReadSeekAndWrite) {
  ASSERT_TRUE(testsupport::WriteFile(Path("data.bin"), std::string("abcdefgh")));
  // 7 is not a known mode and falls back to kStreamPlain; the others keep their number.
  for (int mode : {0, 1, 2, 7}) {
    SCOPED_TRACE(mode);
    FileStream* s = OpenFileStream("data.bin", mode);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mode, mode == 7 ? kStreamPlain : mode);
    EXPECT_EQ(s->size, 8u);
    char buf[16] = {};
    EXPECT_EQ(ReadFileStream(s, buf, 3), 3u);
    EXPECT_STREQ(buf, "abc");
    // Origin 1 counts from the current position: 3 bytes read plus 2 is 5, so the next read starts
    // at f and returns 3 of the 16 bytes asked for.
    EXPECT_EQ(SeekFileStream(s, 2, 1), 1);
    EXPECT_EQ(ReadFileStream(s, buf, 16), 3u);
    EXPECT_EQ(std::string(buf, 3), "fgh");
    EXPECT_EQ(WriteFileStream(s, "x", 1), 0u);  // not a write stream
    if (mode != kStreamPlain && mode != 7) {
      // Buffered reads stay inside the data.
      EXPECT_EQ(SeekFileStream(s, 100, 0), 1);
      // A buffered seek is clamped to the last byte, not to the size: 100 in 8 bytes gives 7. The
      // backward seek stops at 0 instead of going below the start.
      EXPECT_EQ(s->position, 7u);
      EXPECT_EQ(SeekFileStream(s, -100, 1), 1);
      EXPECT_EQ(s->position, 0u);
    }
    EXPECT_TRUE(CloseFileStream(s));
  }
  EXPECT_EQ(OpenFileStream("missing.bin", kStreamMemory), nullptr);
  // Closing null counts as success, so a caller whose open failed may still close.
  EXPECT_TRUE(CloseFileStream(nullptr));

  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    FileStream* w = CreateFileStream("out.bin", mode);
    ASSERT_NE(w, nullptr);
    if (mode != kStreamPlain) {
      EXPECT_EQ(w->size, 1024u);
    }
    std::string chunk(700, 'k');
    EXPECT_EQ(WriteFileStream(w, chunk.data(), 700), 700u);
    EXPECT_EQ(WriteFileStream(w, chunk.data(), 700), 700u);  // grows the buffer
    if (mode != kStreamPlain) {
      // 700 + 700 = 1400 no longer fits the first 1024 bytes, and the new capacity is twice the
      // need, 2800. For a buffered write stream size is this capacity; for a read stream it is the
      // length of the file.
      EXPECT_EQ(w->size, 2800u);
    }
    // Write streams refuse to seek and return 0, where the read streams above return 1.
    EXPECT_EQ(SeekFileStream(w, 0, 0), 0);
    EXPECT_TRUE(CloseFileStream(w));
    // The file holds the 1400 bytes written, not the 2800 of the buffer.
    EXPECT_EQ(testsupport::ReadFile(Path("out.bin")), std::string(1400, 'k'));
  }
  // A missing folder has to show at creation, even in a memory mode; otherwise the caller would
  // fill the stream before learning that it cannot be saved.
  EXPECT_EQ(CreateFileStream("no_folder\\out.bin", kStreamMemory), nullptr);
}

TEST_F(FileUtilTest, FilesAreDeletedAndMoved) {
  ASSERT_TRUE(testsupport::WriteFile(Path("ro.txt"), std::string("x")));
  ASSERT_EQ(::chmod(Path("ro.txt").c_str(), 0444), 0);
  // The read-only mode set above must not stop the delete.
  EXPECT_TRUE(DeleteFileForce("RO.TXT"));  // names resolve without case
  EXPECT_FALSE(Exists("ro.txt"));
  EXPECT_FALSE(DeleteFileForce("ro.txt"));

  ASSERT_TRUE(testsupport::WriteFile(Path("a.txt"), std::string("a")));
  ASSERT_TRUE(testsupport::WriteFile(Path("b.txt"), std::string("b")));
  // A refused move leaves the source in place, which the next move depends on. Once that one
  // succeeds a.txt is gone, so the last move fails.
  EXPECT_FALSE(MoveFileTo("a.txt", "b.txt"));  // an existing target stays
  EXPECT_TRUE(MoveFileTo("a.txt", "c.txt"));
  EXPECT_EQ(testsupport::ReadFile(Path("c.txt")), "a");
  EXPECT_FALSE(MoveFileTo("a.txt", "d.txt"));
}

TEST_F(FileUtilTest, IniWriterUpdatesInPlace) {
  const std::string before =
      "; kept\r\n[CgData]\r\nNo0001=OLD\r\nother = 5  \r\n\r\n[PartsData]\r\nno0003=X\r\n";
  ASSERT_TRUE(testsupport::WriteFile(Path("list.txt"), before));
  {
    IniWriter ini;
    ASSERT_TRUE(ini.Open("list.txt"));
    // A second Open is refused while a file is open and must not disturb the first, which the
    // writes below still update.
    EXPECT_FALSE(ini.Open("list.txt"));
    EXPECT_TRUE(ini.Write("CgData", "No0001", "NEW"));
    // Section names match without case too, so this key joins [CgData] instead of starting a new
    // section. It lands after the section's last entry, before the blank line.
    EXPECT_TRUE(ini.Write("cgdata", "No0002", "ADDED"));
    EXPECT_TRUE(ini.Write("PartsData", "NO0003", "Y"));  // key names compare without case
    EXPECT_TRUE(ini.Write("Extra", "k", "v"));
    EXPECT_TRUE(ini.Close());
    EXPECT_FALSE(ini.Write("Extra", "k", "w"));  // closed
  }
  // Lines that were not written keep their bytes, even the blanks after 5. A replaced key keeps
  // the file's spelling, no0003, and a missing section is added at the end.
  EXPECT_EQ(testsupport::ReadFile(Path("list.txt")),
            "; kept\r\n[CgData]\r\nNo0001=NEW\r\nother = 5  \r\nNo0002=ADDED\r\n\r\n"
            "[PartsData]\r\nno0003=Y\r\n[Extra]\r\nk=v\r\n");

  // A new file; LF line ends of an existing file are kept.
  {
    IniWriter ini;
    ASSERT_TRUE(ini.Open("new.txt"));
    // There is no Close here: the destructor writes the file, so the check has to stand outside
    // the block.
    ini.Write("S", "a", "1");
  }
  EXPECT_EQ(testsupport::ReadFile(Path("new.txt")), "[S]\r\na=1\r\n");
  ASSERT_TRUE(testsupport::WriteFile(Path("lf.txt"), std::string("[S]\na=1")));
  {
    IniWriter ini;
    ASSERT_TRUE(ini.Open("lf.txt"));
    ini.Write("S", "b", "2");
  }
  // The last line had no line end. One is supplied in the file's LF style, or b=2 would run on
  // from a=1.
  EXPECT_EQ(testsupport::ReadFile(Path("lf.txt")), "[S]\na=1\nb=2\n");
  IniWriter tooLong;
  EXPECT_FALSE(tooLong.Open(std::string(300, 'p').c_str()));
}

TEST(TextScanTest, LinesBlanksAndTokens) {
  // A carriage return ends the line and takes a following LF with it. Without one the scan stops
  // at the NUL and returns the empty rest.
  EXPECT_STREQ(SkipLine("ab\r\ncd"), "cd");
  EXPECT_STREQ(SkipLine("ab\ncd\rx"), "x");  // a lone LF does not end a line
  EXPECT_STREQ(SkipLine("abc"), "");
  EXPECT_STREQ(SkipBlanksAndComments("\r\n\t // note\r\n  \r\nword"), "word");
  EXPECT_STREQ(SkipBlanksAndComments("\n\nx"), "x");
  EXPECT_STREQ(SkipBlanksAndComments(""), "");

  for (const testsupport::TokenCase& c : testsupport::kNextTokenCases) {
    EXPECT_STREQ(NextToken(c.text), c.rest) << c.text;
  }

  char target[8] = "zzzzzzz";
  // The result counts the characters copied, without the delimiter or the NUL.
  EXPECT_EQ(CopyUntil(target, sizeof target, "name rest", ' '), 4u);
  EXPECT_STREQ(target, "name");
  std::strcpy(target, "keep");
  // Without the delimiter nothing is copied, and the target keeps its old text.
  EXPECT_EQ(CopyUntil(target, sizeof target, "nodelimiter", ' '), 0u);
  EXPECT_STREQ(target, "keep");
  // 8 bytes hold 7 characters and the NUL. The delimiter exists, so the cut name still counts as a
  // success.
  EXPECT_EQ(CopyUntil(target, sizeof target, "averylongname x", ' '), 7u);  // bounded
  EXPECT_STREQ(target, "averylo");
}

TEST_F(FileUtilTest, VectorNames) {
  const std::string text =
      "// header\r\n"
      "ignored 1 2 3\r\n"
      "END\r\n"
      "\r\n"
      "// first\r\n"
      "0 stand 1\r\n"
      "  data line\r\n"
      "5 kick\tz 0\r\n"  // a tab after the name: the name runs to the next blank
      "300 big 0\r\n"
      "\r\n"
      "7 " + std::string(90, 'L') + " 2\r\n"
      "a\r\n"
      "b\r\n"
      "  12 air 0\r\n"
      "END\r\n"
      "13 after 0\r\n";
  ASSERT_TRUE(testsupport::WriteFile(Path("vector.txt"), text));
  auto table = std::make_unique<VectorNameTable>();
  // With no name given, the vector.txt in the current folder is read. Text up to the first END is
  // passed over; then entries of number, name and count follow until the next END. The count tells
  // how many further lines belong to the entry: 7 has 2, so a and b are skipped and 12 is read
  // next.
  LoadVectorNames(*table);
  EXPECT_STREQ(table->names[0], "  0 : stand");
  EXPECT_STREQ(table->names[5], "  5 : kick\tz");
  // The number and colon take 6 characters, so 57 of the 90 letters bring the text to 63, or 64
  // bytes with the NUL.
  EXPECT_STREQ(table->names[7], ("  7 : " + std::string(57, 'L')).c_str());
  EXPECT_STREQ(table->names[12], " 12 : air");
  EXPECT_STREQ(table->names[13], " 13:");  // after the closing END
  // Entry 300 must not reach the table, yet the entries after it are still read.
  EXPECT_STREQ(table->names[255], "255:");
  EXPECT_STREQ(table->names[1], "  1:");

  // Without the file, or without any END, the defaults stay.
  ASSERT_TRUE(testsupport::WriteFile(Path("noend.txt"), std::string("0 a 0\r\n1 b 0")));
  // The table still holds the names loaded above, so finding the default shows that a load resets
  // it first.
  LoadVectorNames(*table, "noend.txt");
  EXPECT_STREQ(table->names[0], "  0:");
  LoadVectorNames(*table, "missing.txt");
  EXPECT_STREQ(table->names[0], "  0:");
  // A file ending right after the first END.
  ASSERT_TRUE(testsupport::WriteFile(Path("short.txt"), std::string("END")));
  LoadVectorNames(*table, "short.txt");
  EXPECT_STREQ(table->names[0], "  0:");
}

TEST_F(FileUtilTest, DialogsAndSelections) {
  EXPECT_EQ(OpenFileDialog(nullptr, AllFilesFilter()), nullptr);  // cancelled

  ui_.openAnswers.push_back({"c:\\data\\one.dat"});
  const char* one = OpenFilesDialog(nullptr, AllFilesFilter());
  ASSERT_NE(one, nullptr);
  std::string path;
  EXPECT_TRUE(GetSelectedFile(one, &path, 0));
  EXPECT_EQ(path, "c:\\data\\one.dat");
  EXPECT_FALSE(GetSelectedFile(one, &path, 1));

  // Several files still come back as one pointer, from which GetSelectedFile rebuilds the full
  // path for an index. The buffer is shared, so read a selection before opening the next dialog.
  // An index past the last file returns false, which can end a loop.
  ui_.openAnswers.push_back({"c:\\data\\a.dat", "c:\\data\\b.dat", "c:\\data\\c.dat"});
  const char* three = OpenFilesDialog(nullptr, FileFilter{"dat file", "*.dat"});
  ASSERT_NE(three, nullptr);
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(GetSelectedFile(three, &path, n));
    EXPECT_EQ(path, std::string("c:\\data\\") + static_cast<char>('a' + n) + ".dat");
  }
  EXPECT_FALSE(GetSelectedFile(three, &path, 3));

  // A choice that does not fit the shared buffer counts as none.
  ui_.openAnswers.push_back({std::string(1600, 'p')});
  EXPECT_EQ(OpenFileDialog(nullptr, AllFilesFilter()), nullptr);
  ui_.saveAnswers.push_back(std::string(1600, 'p'));
  EXPECT_EQ(SaveFileDialog(nullptr, AllFilesFilter()), nullptr);
  ui_.saveAnswers.push_back("c:\\out.dat");
  const char* saved = SaveFileDialog(nullptr, AllFilesFilter(), "start.dat");
  ASSERT_NE(saved, nullptr);
  EXPECT_STREQ(saved, "c:\\out.dat");
  EXPECT_EQ(ui_.saveInitialNames.back(), "start.dat");

  char folder[8];
  ui_.folderAnswers.push_back("c:\\abc");
  EXPECT_TRUE(BrowseForFolder(nullptr, folder, sizeof folder, nullptr));
  EXPECT_STREQ(folder, "c:\\abc");
  ui_.folderAnswers.push_back("c:\\abcde");  // 8 characters: no room for the NUL
  // The refused answer is used up all the same, so the queue is empty and the next call is a
  // cancel.
  EXPECT_FALSE(BrowseForFolder(nullptr, folder, sizeof folder, nullptr));
  EXPECT_FALSE(BrowseForFolder(nullptr, folder, sizeof folder, nullptr));  // cancelled

  FilePicker picker(nullptr);
  EXPECT_FALSE(picker.Run());
  ui_.openAnswers.push_back({"c:\\x\\first.dat"});
  ASSERT_TRUE(picker.Run());
  EXPECT_TRUE(picker.Next(&path));
  EXPECT_EQ(path, "c:\\x\\first.dat");
  // Next hands out the chosen files in turn and returns false after the last.
  EXPECT_FALSE(picker.Next(&path));
}

TEST(GraphicsAccessTest, SpriteCutAndPartsEntriesStayInsideTheImage) {
  std::vector<uint8_t> cg = testsupport::MakeKvt4CgFile({{0, "zero"}, {2999, "last"}});
  HeapBlock block;
  ASSERT_TRUE(block.Assign(cg.data(), cg.size()));
  EXPECT_EQ(GetCgHeader(block), block.data());
  EXPECT_STREQ(reinterpret_cast<char*>(GetCgImageHead(block, 2999)), "last");
  // An unused slot, an index past the 3000 entries and a negative index give the same null.
  EXPECT_EQ(GetCgImageHead(block, 1), nullptr);
  EXPECT_EQ(GetCgImageHead(block, 3000), nullptr);
  EXPECT_EQ(GetCgImageHead(block, -1), nullptr);
  EXPECT_EQ(GetCgCellRecord(block, 0), nullptr);  // the cell table is empty

  // An image offset pointing past the end names nothing.
  testsupport::PutLe32(cg, 8260 + 4 * 7, static_cast<uint32_t>(cg.size()) - 10);
  // This word follows the 3000 offsets, at 8260 + 12000. With 20272 in it record 0 is found there,
  // while record 100000 would lie beyond the image.
  testsupport::PutLe32(cg, 20260, 20272);
  ASSERT_TRUE(block.Assign(cg.data(), cg.size()));
  EXPECT_EQ(GetCgImageHead(block, 7), nullptr);
  EXPECT_EQ(GetCgCellRecord(block, 0), block.data() + 20272);
  EXPECT_EQ(GetCgCellRecord(block, 100000), nullptr);

  HeapBlock small;
  ASSERT_TRUE(small.Allocate(100));
  // 100 bytes are less than the header, so the offset table must not be read at all.
  EXPECT_EQ(GetCgHeader(small), nullptr);
  EXPECT_EQ(GetCgImageHead(small, 0), nullptr);
  HeapBlock none;
  EXPECT_EQ(GetCgImageHead(none, 0), nullptr);

  std::vector<uint8_t> parts = testsupport::MakeKvt4PartsFile({{3, "arm"}});
  HeapBlock pb;
  ASSERT_TRUE(pb.Assign(parts.data(), parts.size()));
  EXPECT_STREQ(reinterpret_cast<char*>(GetPartsSetName(pb, 3)), "arm");
  EXPECT_EQ(GetPartsSetName(pb, 4), nullptr);
  EXPECT_EQ(GetPartsSetName(pb, 1000), nullptr);
  EXPECT_EQ(GetPartsSetName(small, 0), nullptr);
}

}  // namespace
}  // namespace editortest
