#pragma once
// The file system as the program sees it. Paths keep the Windows form the data
// uses (".\Grp\system\EFF00.bmp"): backslashes become slashes, and every component
// is matched case-insensitively against what is on disk; a component holding
// Shift-JIS bytes is also tried converted to UTF-8.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The native path of an existing file or folder; false when there is none.
bool ResolveExisting(std::string_view path, std::string* native);
// The native path to create or overwrite: existing components resolved as above,
// the missing rest kept as given (with slashes).
std::string ResolveForWrite(std::string_view path);

// fopen over the resolver ("r..." modes need an existing file).
FILE* OpenFile(std::string_view path, const char* mode);
bool FileExists(std::string_view path);
// The whole file; false when it cannot be read.
bool ReadWholeFile(std::string_view path, std::vector<uint8_t>* bytes);
// Writes all bytes through a temporary file renamed over the target, so a crash
// mid-write never leaves a half-written file.
bool WriteWholeFile(std::string_view path, const void* data, size_t size);
bool MakeDirectories(std::string_view path);

// Open files held by number, for readers that keep a file open (-1: no file).
enum class ReadPattern { kNormal, kSequential, kRandom };  // a hint to the system cache
// An existing regular file for reading (resolved as above); -1 when there is none.
int OpenForRead(std::string_view path, ReadPattern pattern = ReadPattern::kNormal);
// A file created or emptied for writing (resolved as ResolveForWrite); -1 on failure.
int OpenForWrite(std::string_view path);
bool SizeOfOpenFile(int file, size_t* size);
// Up to `count` bytes at `offset` (sequential reads: from the current position),
// retrying interrupted calls: the bytes read, 0 at the end, -1 on an error, whose
// code goes to *error when given.
long ReadOpenFileAt(int file, void* buffer, size_t count, uint64_t offset, int* error = nullptr);
long ReadOpenFile(int file, void* buffer, size_t count);
// Writes all bytes (or as many as it can: *written says how many); true when all went.
bool WriteOpenFile(int file, const void* data, size_t count, size_t* written);
void CloseOpenFile(int file);

bool IsDirectory(std::string_view path);
// Deletes an existing file, write-protected or not.
bool DeleteFileForced(std::string_view path);
// Renames an existing file to `to`, which must not exist yet.
bool RenameWithoutReplacing(std::string_view from, std::string_view to);
// The running program's own file (native path); empty when the system cannot say.
std::string ProgramFilePath();

// A read-only mapping of a whole file.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Close(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  bool Open(std::string_view path);
  void Close();
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Writes one key into an ini-style file: an existing key (names compared without
// case) is updated in place, a new key goes to the end of its section, a new
// section to the end of the file; other bytes and line ends stay as they were.
// A null value removes the key, a null key the whole section.
bool WriteProfileString(const char* section, const char* key, const char* value,
                        std::string_view path);

}  // namespace host
