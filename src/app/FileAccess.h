#pragma once
// Reading the files beside the program: the chunked reader that runs on its own
// thread (every caller waits for it at once), whole-file loads, the packed-copy
// preference of text files, byte streams and the mapped data files.
//
// Buffers of whole files end in zero bytes so parsers can run over them in place;
// whoever takes a buffer frees it with HeapFreeCounted.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Dxtools/AppUtil.h"

namespace host {
class MappedFile;
class Thread;
}  // namespace host

constexpr int kReaderOpen = 0;
constexpr int kReaderClosed = 2;
constexpr uint32_t kDefaultChunkBytes = 0x80000;
// The reader thread's result when the file ended before the bytes wanted were read.
constexpr int kReadEndedEarly = -1;

struct AsyncFileReader {
  int file = -1;         // descriptor, -1 when none
  uint64_t offset = 0;   // file position of the next chunk; advances as chunks are read
  int copyOut = 0;
  int state = kReaderClosed;
  size_t bytesRead = 0;
  size_t bytesWanted = 0;
  size_t fileSize = 0;
  bool fileSizeKnown = false;
  size_t capacity = 0;   // bytes of the buffer
  uint8_t* buffer = nullptr;
  void* copyOutDestination = nullptr;
  host::Thread* thread = nullptr;
  int threadResult = 0;  // 0, an errno value of a failed read, or kReadEndedEarly
  host::MappedFile* mapping = nullptr;
  int takenCount = 0;    // callers that took the buffer over; a taken buffer stays at close
  std::atomic<int> cancel{0};
  uint32_t chunkSize = kDefaultChunkBytes;
  uint32_t sleepMs = 0;
};

// Resets every field (chunk size 0x80000, closed) and returns the reader.
AsyncFileReader* InitFileReader(AsyncFileReader* reader);
// A reader made with new; DeleteFileReader closes and deletes it.
AsyncFileReader* NewFileReader();
void DeleteFileReader(AsyncFileReader* reader);
// Opens an existing file for reading (closing what was open); 1 on success.
int OpenFileReader(AsyncFileReader* reader, const char* path);
// Opens the file and maps it whole; the view becomes the buffer. 1 on success.
int OpenFileReaderMapped(const char* path, AsyncFileReader* reader);
// Starts reading `count` bytes (0: the whole file) from the reader's offset on the
// reader thread into a fresh buffer; 1 when the thread started.
int StartFileRead(AsyncFileReader* reader, size_t count);
// Waits for the reader thread; 1 when the read it ran completed.
int WaitFileReader(AsyncFileReader* reader);
// StartFileRead, then WaitFileReader.
int ReadFileAndWait(AsyncFileReader* reader, size_t count);
// Waits for the thread, closes the file and the mapping, frees the buffer unless it
// was taken, and leaves the reader closed.
void CloseFileReader(AsyncFileReader* reader);
// The body of the reader thread; returns the thread's result.
int FileReaderThread(AsyncFileReader* reader);
// Takes the buffer over (it is no longer freed at close) and returns it.
uint8_t* TakeFileReaderBuffer(AsyncFileReader* reader);
// Bytes of the buffer of a whole-file read of `fileSize` bytes.
size_t FileReadBufferSize(size_t fileSize);

// The whole file in a buffer of FileReadBufferSize bytes, zero after the data; null
// when it cannot be read. `size` (optional) receives the bytes of the file.
uint8_t* LoadWholeFile(const char* path, size_t* size = nullptr);
// The text of a file, preferring its packed copy (the name with ".EX3" in place of
// its extension): a packed copy that opens is unpacked (null when that fails), else
// the plain file is read. Zero-terminated; `size` (optional) receives the bytes.
char* LoadTextFile(const char* path, size_t* size = nullptr);
// The size of the file, 0 when it cannot be opened.
size_t GetFileSizeByName(const char* path);
// The part after the last backslash (the whole path when there is none); 0 when it
// does not fit into `capacity` bytes.
int GetFileNamePart(const char* path, char* destination, size_t capacity);
// The path up to and including its last backslash, or ".\" when there is none; 0
// when it does not fit.
int GetDirectoryPart(char* destination, size_t capacity, const char* path);
// Replaces the extension of the name (the text from a '.' after the last separator)
// with ".EX3", or appends ".EX3"; 0 when the result does not fit into `capacity`.
int MakePackedFileName(char* path, size_t capacity);

// A byte source over a file, a whole file in memory, a mapped file or a caller's
// buffer; or a write stream on a file.
enum ByteStreamKind { kStreamFile = 0, kStreamMemory = 1, kStreamMapped = 2, kStreamBuffer = 3 };

struct ByteStream {
  int kind = kStreamFile;
  int write = 0;
  int file = -1;
  host::MappedFile* mapping = nullptr;
  uint8_t* data = nullptr;  // memory image, view or caller's buffer; a write stream's buffer
  size_t position = 0;
  size_t size = 0;          // bytes of data; for a write stream the capacity
  int overlapped = 0;
  int ioState = 0;
  uint64_t offset = 0;
};

// Kind 1 loads the whole file, kind 2 maps it, any other kind reads it sequentially.
// Null on any failure.
ByteStream* OpenByteStream(const char* path, int kind, int overlapped);
// A kind-3 stream over a caller's buffer; null for a null buffer.
ByteStream* OpenByteStreamOnBuffer(void* buffer, size_t size);
// The whole file in a counted buffer of size + 2 bytes, zero after the data; null for
// an empty or unreadable file.
uint8_t* LoadFileStream(const char* path, size_t* outSize);
// Copies up to `count` bytes to `destination`; the number copied.
size_t ReadByteStream(size_t count, ByteStream* stream, void* destination);
// A write stream on ".\_Sysinfo.txt", created anew; null when it cannot be created.
ByteStream* CreateSysinfoWriter();
// The number of bytes accepted; 0 for a read stream.
size_t WriteByteStream(ByteStream* stream, const void* buffer, size_t count);
void CloseByteStream(ByteStream* stream);

// One object of a mapped data file's item list.
struct MappedDataItem {
  virtual ~MappedDataItem() = default;
};

struct MappedDataFile {
  int file = -1;
  host::MappedFile* mapping = nullptr;
  const uint8_t* view = nullptr;
  int itemCount = 0;
  DynArray* items = nullptr;  // pointer mode, MappedDataItem objects made with new
};

constexpr int kMappedDataFileCount = 15;
constexpr int kMappedDataFileExtraCount = 5;
extern MappedDataFile MappedDataFiles[kMappedDataFileCount];
extern MappedDataFile MappedDataFilesExtra[kMappedDataFileExtraCount];

// Closes an opened mapped data file; nothing for one never opened.
void CloseMappedDataFile(MappedDataFile* file);
// Closes both arrays (at shutdown and before the opening movie).
void CloseMappedDataFiles();
