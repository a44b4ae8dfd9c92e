/*
 * Loads files in three ways: a reader that fills a buffer on its own thread, byte streams over
 * files, mappings or memory, and tables of mapped data files that are closed together. A reader
 * goes through open, start, wait and close; the thread advances the offset and byte count, and the
 * wait judges the result after joining it. LoadWholeFile and LoadTextFile wrap that sequence and
 * hand the buffer to the caller. A stream's kind and write flag decide where its bytes come from
 * and who frees them. Buffers that are handed over come from the counted heap.
 */
#include "app/FileAccess.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "app/PackedFile.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/sync.h"

MappedDataFile MappedDataFiles[kMappedDataFileCount];
MappedDataFile MappedDataFilesExtra[kMappedDataFileExtraCount];

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kBufferSlack = 8;

// Opens an existing regular file for reading; -1 when there is none.
int OpenExistingFile(const char* path, host::ReadPattern pattern) {
  return path ? host::OpenForRead(path, pattern) : -1;
}

bool FileSizeOf(int fd, size_t* size) { return host::SizeOfOpenFile(fd, size); }

// Only sets fields and releases nothing, so the thread, mapping, buffer and file must be dealt
// with first. OpenFileReader gets here through CloseFileReader, so a chunkSize or sleepMs chosen
// before opening is lost; set them afterwards.
void ResetReader(AsyncFileReader* r) {
  r->file = -1;
  r->offset = 0;
  r->copyOut = 0;
  r->state = kReaderClosed;
  r->bytesRead = 0;
  r->bytesWanted = 0;
  r->fileSize = 0;
  r->fileSizeKnown = false;
  r->capacity = 0;
  r->buffer = nullptr;
  r->copyOutDestination = nullptr;
  r->thread = nullptr;
  r->threadResult = 0;
  r->mapping = nullptr;
  r->takenCount = 0;
  r->cancel.store(0);
  r->chunkSize = kDefaultChunkBytes;
  r->sleepMs = 0;
}

// Waits for the thread to finish. It does not raise cancel itself, so a long read is otherwise
// waited out in full.
void JoinReaderThread(AsyncFileReader* r) {
  if (!r->thread) return;
  r->thread->Join();
  delete r->thread;
  r->thread = nullptr;
}

// Frees the buffer when the reader still owns it.
void DropBuffer(AsyncFileReader* r) {
  // A heap buffer given out by TakeFileReaderBuffer belongs to its taker, and a mapped one to the
  // mapping; in both cases only the pointer is forgotten.
  if (r->buffer && !r->mapping && r->takenCount <= 0) HeapFreeCounted(r->buffer);
  r->buffer = nullptr;
  r->capacity = 0;
  r->takenCount = 0;
}

// Where a name's extension starts (a '.' after the last separator), or npos.
size_t ExtensionStart(const std::string& path) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return dot;
  // A dot in a directory name does not count: in "v1.2\data" the last dot lies before the
  // separator, so there is no extension.
  size_t sep = path.find_last_of("\\/");
  if (sep != std::string::npos && sep > dot) return std::string::npos;
  return dot;
}

bool CopyOut(const std::string& text, char* destination, size_t capacity) {
  if (!destination || capacity == 0) return false;
  // All or nothing: a text that does not fit with its NUL leaves an empty string, not a cut one.
  if (text.size() + 1 > capacity) {
    destination[0] = '\0';
    return false;
  }
  std::memcpy(destination, text.c_str(), text.size() + 1);
  return true;
}

ByteStream* NewStream() {
  void* mem = HeapAllocCounted(sizeof(ByteStream));
  return mem ? new (mem) ByteStream : nullptr;
}

// The stream was built by placement new in counted heap memory, so its destructor is called by
// hand and plain delete must not be used.
void FreeStream(ByteStream* s) {
  s->~ByteStream();
  HeapFreeCounted(s);
}

// Heap-owned data of a stream (a whole-file image or a write stream's buffer).
bool OwnsData(const ByteStream* s) {
  return s->kind == kStreamMemory || (s->write && s->kind == kStreamMapped);
}

bool WriteAll(int fd, const uint8_t* p, size_t n, size_t* written) {
  return host::WriteOpenFile(fd, p, n, written);
}

}  // namespace

// ---- the chunked reader ----

AsyncFileReader* InitFileReader(AsyncFileReader* reader) {
  if (reader) ResetReader(reader);
  return reader;
}

AsyncFileReader* NewFileReader() {
  auto* r = new (std::nothrow) AsyncFileReader;
  return InitFileReader(r);
}

void DeleteFileReader(AsyncFileReader* reader) {
  if (!reader) return;
  CloseFileReader(reader);
  delete reader;
}

int OpenFileReader(AsyncFileReader* reader, const char* path) {
  if (!reader) return 0;
  CloseFileReader(reader);
  int fd = OpenExistingFile(path, host::ReadPattern::kRandom);
  if (fd < 0) return 0;
  reader->file = fd;
  reader->state = kReaderOpen;
  reader->offset = 0;
  return 1;
}

int OpenFileReaderMapped(const char* path, AsyncFileReader* reader) {
  if (!OpenFileReader(reader, path)) return 0;
  auto* m = new (std::nothrow) host::MappedFile;
  if (!m || !m->Open(path)) {
    delete m;
    CloseFileReader(reader);
    return 0;
  }
  reader->mapping = m;
  // The buffer now points into the mapping: it must not be freed by itself, StartFileRead refuses
  // such a reader, and a pointer taken from it becomes invalid when the reader is closed.
  reader->buffer = const_cast<uint8_t*>(m->data());
  reader->capacity = m->size();
  reader->fileSize = m->size();
  reader->fileSizeKnown = true;
  return 1;
}

size_t FileReadBufferSize(size_t fileSize) {
  if (fileSize > SIZE_MAX - kPage - kBufferSlack) return 0;
  // Rounds up to whole pages and adds the slack: 5000 bytes give 8192 + 8 = 8200, and an empty
  // file gives 8. The check above returns 0 when the sum would overflow, which StartFileRead
  // treats as a failure.
  return (fileSize + kPage - 1) / kPage * kPage + kBufferSlack;
}

// Reads on a thread from where the last read stopped. A count of 0 asks for the whole file, and a
// request is cut to the bytes left: with 10000 bytes, offset 8192 and count 4096, 1808 are read.
// The thread works on the reader itself, so the reader must stay in place until it is joined. The
// previous buffer is freed unless it was taken.
int StartFileRead(AsyncFileReader* reader, size_t count) {
  if (!reader || reader->state != kReaderOpen || reader->file < 0 || reader->mapping) return 0;
  JoinReaderThread(reader);
  if (!reader->fileSizeKnown) {
    if (!FileSizeOf(reader->file, &reader->fileSize)) return 0;
    reader->fileSizeKnown = true;
  }
  size_t size = reader->fileSize;
  size_t left = reader->offset < size ? size - static_cast<size_t>(reader->offset) : 0;
  size_t wanted = count == 0 ? size : count;
  if (wanted > size) wanted = size;
  if (wanted > left) wanted = left;
  size_t cap = FileReadBufferSize(size);
  if (cap == 0) return 0;
  DropBuffer(reader);
  auto* buf = static_cast<uint8_t*>(HeapAllocCounted(cap));
  if (!buf) return 0;
  // Parsers may run past the data: everything after it reads as zero.
  std::memset(buf + wanted, 0, cap - wanted);
  reader->buffer = buf;
  reader->capacity = cap;
  reader->bytesWanted = wanted;
  reader->bytesRead = 0;
  reader->threadResult = 0;
  reader->cancel.store(0);
  auto* t = new (std::nothrow) host::Thread;
  if (!t) return 0;
  if (!t->Start([reader] { reader->threadResult = FileReaderThread(reader); })) {
    delete t;
    return 0;
  }
  reader->thread = t;
  return 1;
}

int FileReaderThread(AsyncFileReader* reader) {
  int result = 0;
  uint32_t chunk = reader->chunkSize ? reader->chunkSize : kDefaultChunkBytes;
  while (reader->bytesRead < reader->bytesWanted && !reader->cancel.load()) {
    size_t n = reader->bytesWanted - reader->bytesRead;
    if (n > chunk) n = chunk;
    int error = EIO;
    long got = host::ReadOpenFileAt(reader->file, reader->buffer + reader->bytesRead, n, reader->offset, &error);
    if (got < 0) {
      result = error;
      break;
    }
    if (got == 0) {
      result = kReadEndedEarly;  // the file became shorter while it was read
      break;
    }
    reader->bytesRead += static_cast<size_t>(got);
    reader->offset += static_cast<uint64_t>(got);
    if (reader->sleepMs && reader->bytesRead < reader->bytesWanted) host::SleepMs(reader->sleepMs);
  }
  // A failed or cancelled read leaves a gap that StartFileRead did not clear, as it zeroed only
  // the bytes after the requested ones.
  if (reader->bytesRead < reader->bytesWanted) {
    std::memset(reader->buffer + reader->bytesRead, 0, reader->bytesWanted - reader->bytesRead);
  }
  return result;
}

int WaitFileReader(AsyncFileReader* reader) {
  if (!reader || !reader->thread) return 0;
  JoinReaderThread(reader);
  // The byte count is checked as well because a cancelled read can end with result 0. The join
  // removes the thread, so a second call returns 0.
  return reader->threadResult == 0 && reader->bytesRead == reader->bytesWanted ? 1 : 0;
}

int ReadFileAndWait(AsyncFileReader* reader, size_t count) {
  if (!StartFileRead(reader, count)) return 0;
  return WaitFileReader(reader);
}

void CloseFileReader(AsyncFileReader* reader) {
  if (!reader) return;
  // The thread uses the file and the buffer, so it must have finished before either is released.
  JoinReaderThread(reader);
  if (reader->file >= 0) host::CloseOpenFile(reader->file);
  reader->file = -1;
  if (reader->mapping) {
    delete reader->mapping;  // unmaps the view
    reader->mapping = nullptr;
    reader->buffer = nullptr;
  } else {
    DropBuffer(reader);
  }
  ResetReader(reader);
}

uint8_t* TakeFileReaderBuffer(AsyncFileReader* reader) {
  if (!reader || !reader->buffer) return nullptr;
  // Passes a heap buffer to the caller, who frees it with HeapFreeCounted. Wait for the read
  // first, since the thread fills the same memory.
  ++reader->takenCount;
  return reader->buffer;
}

// ---- whole files and names ----

uint8_t* LoadWholeFile(const char* path, size_t* size) {
  AsyncFileReader* r = NewFileReader();
  if (!r) return nullptr;
  uint8_t* out = nullptr;
  // An empty file gives a non-null buffer and size 0, whereas LoadFileStream gives null for it. On
  // failure `size` is not written.
  if (OpenFileReader(r, path) && ReadFileAndWait(r, 0)) {
    out = TakeFileReaderBuffer(r);
    if (size) *size = r->bytesRead;
  }
  DeleteFileReader(r);
  return out;
}

char* LoadTextFile(const char* path, size_t* size) {
  if (!path) return nullptr;
  std::string packed(path);
  packed.resize(packed.size() + 5);
  if (!MakePackedFileName(packed.data(), packed.size())) return nullptr;
  packed.resize(std::strlen(packed.c_str()));

  AsyncFileReader* r = NewFileReader();
  if (!r) return nullptr;
  char* out = nullptr;
  // A packed file that opens decides the outcome: if it cannot be read or unpacked, the result is
  // null and the plain file is not tried. The packed image stays with the reader, which frees it;
  // only the unpacked text goes to the caller.
  if (OpenFileReader(r, packed.c_str())) {
    if (ReadFileAndWait(r, 0)) {
      uint8_t* image = r->buffer;
      uint8_t* text = nullptr;
      int n = UnpackTextFile(image, &text, r->bytesRead);
      if (n > 0) {
        out = reinterpret_cast<char*>(text);
        if (size) *size = static_cast<size_t>(n);
      } else {
        HeapFreeCounted(text);
      }
    }
  } else if (OpenFileReader(r, path) && ReadFileAndWait(r, 0)) {
    out = reinterpret_cast<char*>(TakeFileReaderBuffer(r));
    if (size) *size = r->bytesRead;
  }
  DeleteFileReader(r);
  return out;
}

size_t GetFileSizeByName(const char* path) {
  int fd = OpenExistingFile(path, host::ReadPattern::kNormal);
  if (fd < 0) return 0;
  size_t size = 0;
  if (!FileSizeOf(fd, &size)) size = 0;
  host::CloseOpenFile(fd);
  return size;
}

int GetFileNamePart(const char* path, char* destination, size_t capacity) {
  if (!path) return 0;
  const char* slash = std::strrchr(path, '\\');
  return CopyOut(slash ? slash + 1 : path, destination, capacity) ? 1 : 0;
}

int GetDirectoryPart(char* destination, size_t capacity, const char* path) {
  if (!path) return 0;
  const char* slash = std::strrchr(path, '\\');
  std::string dir = slash ? std::string(path, slash + 1) : std::string(".\\");
  return CopyOut(dir, destination, capacity) ? 1 : 0;
}

int MakePackedFileName(char* path, size_t capacity) {
  if (!path) return 0;
  std::string s(path);
  size_t ext = ExtensionStart(s);
  if (ext != std::string::npos) s.resize(ext);
  s += ".EX3";
  // Checked before anything is written, so a path whose new name does not fit stays unchanged.
  // "menu.txt" becomes "menu.EX3".
  if (s.size() + 1 > capacity) return 0;
  std::memcpy(path, s.c_str(), s.size() + 1);
  return 1;
}

// ---- byte streams ----

ByteStream* OpenByteStream(const char* path, int kind, int overlapped) {
  ByteStream* s = nullptr;
  if (kind == kStreamMemory) {
    size_t n = 0;
    uint8_t* image = LoadFileStream(path, &n);
    if (!image) return nullptr;
    s = NewStream();
    if (!s) {
      HeapFreeCounted(image);
      return nullptr;
    }
    s->kind = kStreamMemory;
    s->data = image;
    s->size = n;
  } else if (kind == kStreamMapped) {
    auto* m = new (std::nothrow) host::MappedFile;
    if (!m || !m->Open(path ? path : "")) {
      delete m;
      return nullptr;
    }
    s = NewStream();
    if (!s) {
      delete m;
      return nullptr;
    }
    s->kind = kStreamMapped;
    s->mapping = m;
    s->data = const_cast<uint8_t*>(m->data());
    s->size = m->size();
  } else {
    int fd = OpenExistingFile(path, host::ReadPattern::kSequential);
    if (fd < 0) return nullptr;
    size_t size = 0;
    if (!FileSizeOf(fd, &size) || !(s = NewStream())) {
      host::CloseOpenFile(fd);
      return nullptr;
    }
    s->kind = kStreamFile;
    s->file = fd;
    s->size = size;
  }
  s->overlapped = overlapped;
  return s;
}

ByteStream* OpenByteStreamOnBuffer(void* buffer, size_t size) {
  if (!buffer) return nullptr;
  ByteStream* s = NewStream();
  if (!s) return nullptr;
  s->kind = kStreamBuffer;
  s->data = static_cast<uint8_t*>(buffer);
  s->size = size;
  return s;
}

uint8_t* LoadFileStream(const char* path, size_t* outSize) {
  if (outSize) *outSize = 0;
  ByteStream* s = OpenByteStream(path, kStreamFile, 0);
  if (!s) return nullptr;
  size_t size = s->size;
  uint8_t* buf = nullptr;
  // The two extra bytes are zeroed below, so the data is followed by a terminator for one-byte or
  // two-byte characters. An empty file gets no buffer and gives null.
  if (size > 0 && size < SIZE_MAX - 2) buf = static_cast<uint8_t*>(HeapAllocCounted(size + 2));
  size_t got = buf ? ReadByteStream(size, s, buf) : 0;
  CloseByteStream(s);
  if (!buf) return nullptr;
  if (got == 0) {
    HeapFreeCounted(buf);
    return nullptr;
  }
  std::memset(buf + got, 0, size + 2 - got);
  if (outSize) *outSize = got;
  return buf;
}

size_t ReadByteStream(size_t count, ByteStream* stream, void* destination) {
  if (!stream || stream->write || !destination) return 0;
  if (stream->kind == kStreamFile) {
    size_t total = 0;
    auto* d = static_cast<uint8_t*>(destination);
    // One read may return fewer bytes than asked, so it repeats. A short total means the end of
    // the file or an error, which the caller cannot tell apart.
    while (total < count) {
      long got = host::ReadOpenFile(stream->file, d + total, count - total);
      if (got <= 0) break;
      total += static_cast<size_t>(got);
    }
    stream->position += total;
    return total;
  }
  size_t left = stream->position < stream->size ? stream->size - stream->position : 0;
  size_t n = count < left ? count : left;
  if (n) std::memcpy(destination, stream->data + stream->position, n);
  stream->position += n;
  return n;
}

ByteStream* CreateSysinfoWriter() {
  int fd = host::OpenForWrite(".\\_Sysinfo.txt");
  if (fd < 0) return nullptr;
  ByteStream* s = NewStream();
  if (!s) {
    host::CloseOpenFile(fd);
    return nullptr;
  }
  s->kind = kStreamFile;
  s->write = 1;
  s->file = fd;
  return s;
}

size_t WriteByteStream(ByteStream* stream, const void* buffer, size_t count) {
  if (!stream || !stream->write || (!buffer && count)) return 0;
  switch (stream->kind) {
    case kStreamBuffer:
      return count;
    case kStreamMemory:
    case kStreamMapped: {
      // Keeps the needed size within half the range of size_t so that the doubling below cannot
      // wrap round.
      if (count > SIZE_MAX / 2 - stream->position) return 0;
      size_t need = stream->position + count;
      if (need > stream->size) {
        // While writing, `size` is the capacity and `position` the length. The capacity doubles
        // from 256 until it suffices, so a first write of 1000 bytes allocates 1024.
        size_t cap = stream->size ? stream->size : 256;
        while (cap < need) cap *= 2;
        auto* grown = static_cast<uint8_t*>(HeapAllocCounted(cap));
        if (!grown) return 0;
        if (stream->position) std::memcpy(grown, stream->data, stream->position);
        HeapFreeCounted(stream->data);
        stream->data = grown;
        stream->size = cap;
      }
      if (count) std::memcpy(stream->data + stream->position, buffer, count);
      stream->position += count;
      return count;
    }
    default: {
      size_t written = 0;
      WriteAll(stream->file, static_cast<const uint8_t*>(buffer), count, &written);
      stream->position += written;
      return written;
    }
  }
}

void CloseByteStream(ByteStream* stream) {
  if (!stream) return;
  // Output collected in memory reaches its file only here, so this must come before the data is
  // freed and the file closed.
  if (stream->write && stream->kind != kStreamFile && stream->kind != kStreamBuffer && stream->file >= 0 &&
      stream->position > 0) {
    size_t written = 0;
    WriteAll(stream->file, stream->data, stream->position, &written);
  }
  if (stream->mapping) {
    delete stream->mapping;
    stream->mapping = nullptr;
    if (!stream->write) stream->data = nullptr;
  }
  if (stream->kind != kStreamBuffer) {
    if (OwnsData(stream)) HeapFreeCounted(stream->data);
    stream->data = nullptr;
    if (stream->file >= 0) host::CloseOpenFile(stream->file);
    stream->file = -1;
  }
  FreeStream(stream);
}

// ---- mapped data files ----

void CloseMappedDataFile(MappedDataFile* file) {
  // Makes a call on an already closed entry do nothing.
  if (!file || (file->file < 0 && !file->mapping && !file->items)) return;
  if (file->mapping) {
    delete file->mapping;
    file->mapping = nullptr;
  }
  file->view = nullptr;
  if (file->file >= 0) host::CloseOpenFile(file->file);
  file->file = -1;
  file->itemCount = 0;
  if (file->items) {
    for (unsigned i = 0; i < file->items->count; ++i) {
      // The array holds untyped pointers, so each item is deleted as its real type before the
      // array itself goes.
      delete static_cast<MappedDataItem*>(file->items->PointerAt(i));
    }
    DeleteDynArray(file->items);
    file->items = nullptr;
  }
}

void CloseMappedDataFiles() {
  for (auto& f : MappedDataFiles) CloseMappedDataFile(&f);
  for (auto& f : MappedDataFilesExtra) CloseMappedDataFile(&f);
}
