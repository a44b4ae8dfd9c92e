/*
 * Checks the file layer against small files written into temporary folders: the chunked reader and
 * its mapped variant, whole-file and text loading, path helpers, byte streams and mapped data
 * files. A reader has to be open before a read can start, and its buffer is looked at once the
 * read has been waited for. Loaded buffers belong to the caller, who returns them through
 * HeapFreeCounted. Several tests therefore note LiveBlockCount first and expect the same number at
 * the end, after failed loads too.
 */
#include "app/FileAccess.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/files.h"
#include "formats/ex3_writer.h"
#include "support/test_env.h"

namespace {

// The same length and seed give the same bytes, so a failure repeats. The unsigned arithmetic
// wraps by design, and the byte is taken from bit 16 up because the low bits of such a generator
// repeat in short cycles.
std::string Bytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>(seed >> 16);
  }
  return s;
}

TEST(FileReader, WholeFileBufferIsRoundedUpAndZeroBeyondTheData) {
  struct Case {
    size_t size, capacity;
  };
  // The capacity is the size rounded up to a multiple of 4096, plus 8: 4096 gives 4104, while 4097
  // goes up to 8192 and gives 8200. An empty file still gets the 8 bytes, so a zero follows the
  // data at every size.
  const Case cases[] = {{0, 8}, {1, 4104}, {4095, 4104}, {4096, 4104}, {4097, 8200}, {5000, 8200}};
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    std::string data = Bytes(c.size, static_cast<uint32_t>(c.size));
    // Make the data end in non-zero bytes so the zero tail is the reader's doing.
    for (char& ch : data) {
      if (ch == 0) ch = 1;
    }
    ASSERT_TRUE(testsupport::WriteFile(dir / "f.bin", data));
    AsyncFileReader* r = NewFileReader();
    ASSERT_EQ(OpenFileReader(r, (dir / "f.bin").c_str()), 1);
    ASSERT_EQ(ReadFileAndWait(r, 0), 1);
    EXPECT_EQ(r->capacity, c.capacity) << c.size;
    EXPECT_EQ(FileReadBufferSize(c.size), c.capacity);
    EXPECT_EQ(r->bytesRead, c.size);
    ASSERT_EQ(std::memcmp(r->buffer, data.data(), c.size), 0);
    for (size_t i = c.size; i < r->capacity; ++i) ASSERT_EQ(r->buffer[i], 0) << "size " << c.size << " at " << i;
    DeleteFileReader(r);
  }
}

TEST(FileReader, ChunksSleepsAndOffsets) {
  testsupport::TempDir dir;
  std::string data = Bytes(10000, 7);
  ASSERT_TRUE(testsupport::WriteFile(dir / "f.bin", data));
  AsyncFileReader* r = NewFileReader();
  EXPECT_EQ(r->chunkSize, kDefaultChunkBytes);
  EXPECT_EQ(r->state, kReaderClosed);
  ASSERT_EQ(OpenFileReader(r, (dir / "f.bin").c_str()), 1);
  EXPECT_EQ(r->state, kReaderOpen);
  // Neither length is a multiple of 2048: 3000 bytes need two chunks and the remaining 7000 need
  // four, the last one partly filled each time.
  r->chunkSize = 2048;
  r->sleepMs = 1;
  // A part first, then the rest from where it stopped.
  ASSERT_EQ(ReadFileAndWait(r, 3000), 1);
  EXPECT_EQ(r->bytesRead, 3000u);
  EXPECT_EQ(r->offset, 3000u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r->buffer), 3000), data.substr(0, 3000));
  // A count of 0 asks for all that is left, 10000 - 3000 = 7000. The new data starts at the front
  // of the buffer and is not appended to the first part.
  ASSERT_EQ(ReadFileAndWait(r, 0), 1);
  EXPECT_EQ(r->bytesWanted, 7000u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r->buffer), 7000), data.substr(3000));
  ASSERT_EQ(ReadFileAndWait(r, 0), 1);  // nothing is left
  EXPECT_EQ(r->bytesWanted, 0u);
  CloseFileReader(r);
  EXPECT_EQ(r->state, kReaderClosed);
  EXPECT_EQ(r->chunkSize, kDefaultChunkBytes);
  EXPECT_EQ(StartFileRead(r, 0), 0);  // closed
  DeleteFileReader(r);
}

TEST(FileReader, AFileShorterThanItsSizeEndsTheReadAsAFailure) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFile(dir / "f.bin", std::string(1000, 'x')));
  AsyncFileReader* r = NewFileReader();
  ASSERT_EQ(OpenFileReader(r, (dir / "f.bin").c_str()), 1);
  // As if the file had shrunk after its size was taken.
  r->fileSize = 5000;
  r->fileSizeKnown = true;
  r->chunkSize = 2048;
  ASSERT_EQ(StartFileRead(r, 0), 1);
  // Starting succeeds, since only the reading itself finds the file too short, and the wait
  // reports it. The 1000 bytes that arrived stay counted, and the buffer sized for 5000 is zero
  // after them.
  EXPECT_EQ(WaitFileReader(r), 0);
  EXPECT_EQ(r->threadResult, kReadEndedEarly);
  EXPECT_EQ(r->bytesRead, 1000u);
  for (size_t i = 1000; i < r->capacity; ++i) ASSERT_EQ(r->buffer[i], 0) << i;
  DeleteFileReader(r);
}

TEST(FileReader, TakenBufferOutlivesTheReaderAndMissingFilesFail) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFile(dir / "f.txt", std::string("hello")));
  ASSERT_TRUE(testsupport::MakeDirs(dir / "folder"));
  int live = LiveBlockCount;
  AsyncFileReader* r = NewFileReader();
  ASSERT_EQ(OpenFileReader(r, (dir / "f.txt").c_str()), 1);
  ASSERT_EQ(ReadFileAndWait(r, 0), 1);
  // Taking the buffer makes it the caller's, so closing the reader must leave it alone and the
  // test frees it. The zero tail lets it be read as a string.
  uint8_t* taken = TakeFileReaderBuffer(r);
  EXPECT_EQ(r->takenCount, 1);
  CloseFileReader(r);
  EXPECT_STREQ(reinterpret_cast<char*>(taken), "hello");
  HeapFreeCounted(taken);
  EXPECT_EQ(OpenFileReader(r, (dir / "missing").c_str()), 0);
  EXPECT_EQ(OpenFileReader(r, (dir / "folder").c_str()), 0);
  EXPECT_EQ(OpenFileReader(r, nullptr), 0);
  EXPECT_EQ(ReadFileAndWait(r, 0), 0);
  DeleteFileReader(r);
  EXPECT_EQ(LoadWholeFile((dir / "missing").c_str()), nullptr);
  EXPECT_EQ(LiveBlockCount, live);
}

TEST(FileReader, MappedReaderUsesTheView) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFile(dir / "m.bin", std::string("mapped bytes")));
  int live = LiveBlockCount;
  AsyncFileReader* r = NewFileReader();
  ASSERT_EQ(OpenFileReaderMapped((dir / "m.bin").c_str(), r), 1);
  ASSERT_NE(r->buffer, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r->buffer), 12), "mapped bytes");
  EXPECT_EQ(StartFileRead(r, 0), 0);  // the view is the buffer already
  // Opening again lets go of the old view even when the new file is missing, hence the closed
  // state and the unchanged block count after deletion.
  EXPECT_EQ(OpenFileReaderMapped((dir / "none").c_str(), r), 0);
  EXPECT_EQ(r->state, kReaderClosed);
  DeleteFileReader(r);
  EXPECT_EQ(LiveBlockCount, live);
}

TEST(WholeFiles, LoadWholeFileAndNames) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::MakeDirs(dir / "Sub"));
  ASSERT_TRUE(testsupport::WriteFile(dir / "Sub/Data.TXT", std::string("abc")));
  size_t size = 0;
  // Backslashes and case do not matter.
  std::string winPath = dir.path() + "\\sub\\data.txt";
  uint8_t* buf = LoadWholeFile(winPath.c_str(), &size);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(size, 3u);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "abc");
  HeapFreeCounted(buf);
  EXPECT_EQ(GetFileSizeByName(winPath.c_str()), 3u);
  EXPECT_EQ(GetFileSizeByName((dir / "none").c_str()), 0u);

  char out[16];
  EXPECT_EQ(GetFileNamePart(".\\Grp\\a.bmp", out, sizeof out), 1);
  EXPECT_STREQ(out, "a.bmp");
  EXPECT_EQ(GetFileNamePart("plain", out, sizeof out), 1);
  EXPECT_STREQ(out, "plain");
  // The path comes last here but first in GetFileNamePart. The folder keeps its closing backslash,
  // so a name can be added directly, and a bare name gets the current folder.
  EXPECT_EQ(GetDirectoryPart(out, sizeof out, ".\\Grp\\a.bmp"), 1);
  EXPECT_STREQ(out, ".\\Grp\\");
  EXPECT_EQ(GetDirectoryPart(out, sizeof out, "plain"), 1);
  EXPECT_STREQ(out, ".\\");
  // The name has 18 characters and needs 19 bytes with its terminator. The 16-byte buffer gets an
  // empty string, not a cut name.
  EXPECT_EQ(GetFileNamePart("a\\sixteen-chars-long", out, sizeof out), 0);  // does not fit
  EXPECT_STREQ(out, "");
}

TEST(WholeFiles, MakePackedFileName) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a.txt", "a.EX3"},
      {".\\data\\cmd.txt", ".\\data\\cmd.EX3"},
      {".\\data\\cmd", ".\\data\\cmd.EX3"},    // the '.' of ".\" is no extension
      {".\\v1.2\\cmd", ".\\v1.2\\cmd.EX3"},    // nor is one in a folder name
      {"noext", "noext.EX3"},
      {"a.b.c", "a.b.EX3"},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::strcpy(buf, c.in);
    EXPECT_EQ(MakePackedFileName(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  char small[8] = "abc.t";
  EXPECT_EQ(MakePackedFileName(small, 8), 1);  // "abc.EX3" fits exactly
  // The result would need 12 bytes, and a refusal must leave the old name whole because the change
  // is made in place.
  char tiny[8] = "abcdefg";
  EXPECT_EQ(MakePackedFileName(tiny, 8), 0);
  EXPECT_STREQ(tiny, "abcdefg");
}

class TextFiles : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  std::string Path(const std::string& name) { return dir / name; }
  // Copies the text and frees the block, so the live count in the tests stays even. The "<null>"
  // mark keeps a failed load apart from an empty text.
  std::string Load(const std::string& name, size_t* size = nullptr) {
    char* t = LoadTextFile(Path(name).c_str(), size);
    if (!t) return "<null>";
    std::string s(t);
    HeapFreeCounted(t);
    return s;
  }
};

TEST_F(TextFiles, PrefersThePackedCopyAndFallsBack) {
  int live = LiveBlockCount;
  ASSERT_TRUE(testsupport::WriteFile(Path("a.txt"), std::string("plain text")));
  EXPECT_EQ(Load("a.txt"), "plain text");
  ASSERT_TRUE(testsupport::WriteFile(Path("a.EX3"), testsupport::PackEx3(std::string("packed text"))));
  size_t size = 0;
  // With both files present the packed one wins, and the size is that of the unpacked text, not of
  // the file.
  EXPECT_EQ(Load("a.txt", &size), "packed text");
  EXPECT_EQ(size, 11u);
  // Only the packed copy there.
  std::remove(Path("a.txt").c_str());
  EXPECT_EQ(Load("a.txt"), "packed text");
  // Neither.
  EXPECT_EQ(Load("b.txt"), "<null>");
  // A packed copy that opens but cannot be unpacked gives nothing, as an empty one.
  ASSERT_TRUE(testsupport::WriteFile(Path("c.txt"), std::string("plain")));
  // The packed file's presence decides, not whether it unpacks: the readable c.txt beside it is
  // not tried afterwards.
  ASSERT_TRUE(testsupport::WriteFile(Path("c.EX3"), std::string("short")));
  EXPECT_EQ(Load("c.txt"), "<null>");
  ASSERT_TRUE(testsupport::WriteFile(Path("d.EX3"), testsupport::PackEx3(std::string())));
  EXPECT_EQ(Load("d.txt"), "<null>");
  EXPECT_EQ(LiveBlockCount, live);
}

TEST_F(TextFiles, PlainTextEndsInZeros) {
  ASSERT_TRUE(testsupport::WriteFile(Path("t.txt"), std::string("abc")));
  size_t size = 0;
  char* t = LoadTextFile(Path("t.txt").c_str(), &size);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(t[3], 0);
  EXPECT_EQ(t[4], 0);
  HeapFreeCounted(t);
}

TEST(ByteStreams, ReadKindsAndBuffers) {
  testsupport::TempDir dir;
  std::string data = Bytes(300, 3);
  ASSERT_TRUE(testsupport::WriteFile(dir / "s.bin", data));
  int live = LiveBlockCount;
  for (int kind : {kStreamFile, kStreamMemory, kStreamMapped}) {
    ByteStream* s = OpenByteStream((dir / "s.bin").c_str(), kind, 0);
    ASSERT_NE(s, nullptr) << kind;
    EXPECT_EQ(s->size, 300u);
    std::string got(400, '\0');
    EXPECT_EQ(ReadByteStream(100, s, got.data()), 100u);
    // Asking for 400 with 200 left gives a short count, and a read at the end gives 0.
    EXPECT_EQ(ReadByteStream(400, s, got.data() + 100), 200u);
    EXPECT_EQ(ReadByteStream(10, s, got.data()), 0u);
    got.resize(300);
    EXPECT_EQ(got.substr(100), data.substr(100)) << kind;
    EXPECT_EQ(WriteByteStream(s, "x", 1), 0u);  // a read stream
    CloseByteStream(s);
    EXPECT_EQ(OpenByteStream((dir / "none").c_str(), kind, 0), nullptr);
  }
  EXPECT_EQ(LiveBlockCount, live);

  char buf[4] = {'a', 'b', 'c', 'd'};
  // The stream borrows this stack array, so closing must not free it. A length of 0 still makes a
  // valid stream that ends at once, while a null buffer is refused.
  ByteStream* b = OpenByteStreamOnBuffer(buf, 4);
  char out[8] = {};
  EXPECT_EQ(ReadByteStream(8, b, out), 4u);
  EXPECT_STREQ(out, "abcd");
  CloseByteStream(b);
  ByteStream* empty = OpenByteStreamOnBuffer(buf, 0);
  EXPECT_EQ(ReadByteStream(8, empty, out), 0u);
  CloseByteStream(empty);
  EXPECT_EQ(OpenByteStreamOnBuffer(nullptr, 4), nullptr);
  EXPECT_EQ(ReadByteStream(1, nullptr, out), 0u);
  EXPECT_EQ(LiveBlockCount, live);
}

TEST(ByteStreams, LoadFileStream) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFile(dir / "s.bin", std::string("xyz")));
  ASSERT_TRUE(testsupport::WriteFile(dir / "empty.bin", std::string()));
  size_t n = 0;
  uint8_t* buf = LoadFileStream((dir / "s.bin").c_str(), &n);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(buf[3], 0);
  HeapFreeCounted(buf);
  // An empty file gives null just as a missing one does, so callers cannot tell the two apart.
  EXPECT_EQ(LoadFileStream((dir / "empty.bin").c_str(), &n), nullptr);
  EXPECT_EQ(LoadFileStream((dir / "none").c_str(), &n), nullptr);
}

TEST(ByteStreams, SysinfoWriter) {
  testsupport::TempDir dir;
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // The writer takes no path and creates _Sysinfo.txt in the working folder, so the test moves
  // there first. That folder is shared by the whole process and is put back for later tests.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ByteStream* w = CreateSysinfoWriter();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(WriteByteStream(w, "line 1\r\n", 8), 8u);
  EXPECT_EQ(WriteByteStream(w, "line 2\r\n", 8), 8u);
  char c;
  EXPECT_EQ(ReadByteStream(1, w, &c), 0u);  // a write stream
  CloseByteStream(w);
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(testsupport::ReadFile(dir / "_Sysinfo.txt"), "line 1\r\nline 2\r\n");
}

TEST(MappedDataFiles, ClosingANeverOpenedFileDoesNothing) {
  MappedDataFile f;
  CloseMappedDataFile(&f);
  EXPECT_EQ(f.file, -1);
  EXPECT_EQ(f.items, nullptr);
  CloseMappedDataFile(nullptr);

  f.items = new DynArray;
  // The array holds pointers to items, so an element is pointer-sized. Closing must delete the
  // items and the array and reset the fields, but not free f, which is on the stack.
  f.items->pointerMode = 1;
  f.items->elemSize = sizeof(void*);
  ASSERT_EQ(f.items->Push(new MappedDataItem), host::kResultOk);
  f.itemCount = 1;
  CloseMappedDataFile(&f);  // items deleted without a leak
  EXPECT_EQ(f.items, nullptr);
  EXPECT_EQ(f.itemCount, 0);
  CloseMappedDataFiles();
}

}  // namespace
