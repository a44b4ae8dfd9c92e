#pragma once
// The editor's file layer: file streams, whole-file reads, the common dialogs,
// path functions, the ini writer, text scanning, the vector names and accessors
// into the loaded graphics. Paths are Shift-JIS strings in the Windows form
// (".\lastdata.dat"); the host layer resolves them. Nothing here shows a message:
// results tell the callers what happened.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "editor/CharacterStore.h"
#include "editor/EditorUi.h"

namespace host {
class MappedFile;
}

namespace editor {

// ---- File streams ----

enum FileStreamMode : int32_t {
  kStreamPlain = 0,   // plain file calls
  kStreamMemory = 1,  // reading: the whole file in memory; writing: a growing buffer
  kStreamMapped = 2,  // reading: a mapped view; writing: as kStreamMemory
};

struct FileStream {
  int32_t mode;
  int32_t writing;
  FILE* file;
  host::MappedFile* mapping;
  uint8_t* buffer;    // memory block, mapped view or write buffer
  uint32_t position;  // read position, or bytes in the write buffer
  uint32_t size;      // file size (reading) or buffer capacity (writing)
  HeapBlock block;    // owns the memory block of a kStreamMemory read stream
};

// Null when the file cannot be opened (or read, or mapped). Unknown modes become 0.
FileStream* OpenFileStream(const char* path, int mode);
// Creates (replaces) the file; buffered modes start with a 1,024-byte buffer.
FileStream* CreateFileStream(const char* path, int mode);
// Writes what a buffered write stream holds, closes and frees the stream (null
// is allowed). False when buffered bytes could not be written.
bool CloseFileStream(FileStream* stream);
// Reading streams only; origin 0 from the start, 1 from the position. Buffered
// modes keep the position inside the data (at most size - 1, at least 0).
int SeekFileStream(FileStream* stream, int32_t offset, int origin);
// Bytes read from the position, as far as the data goes.
uint32_t ReadFileStream(FileStream* stream, void* target, uint32_t length);
// Bytes written; 0 for a read stream or when the buffer cannot grow.
uint32_t WriteFileStream(FileStream* stream, const void* data, uint32_t length);

// `length` bytes from `offset` (0 = to the end; a range past the end is cut at
// the end) into a new block with a NUL after the bytes. False for an empty range
// or a file that cannot be read.
bool ReadWholeFile(const char* path, uint32_t offset, uint32_t length, HeapBlock* out);

// Clears a read-only attribute and deletes the file; false when nothing was deleted.
bool DeleteFileForce(const char* path);
// Renames a file; false when it did not move.
bool MoveFileTo(const char* from, const char* to);

// ---- Dialogs ----

constexpr size_t kDialogBufferSize = 1500;
constexpr size_t kPickerBufferSize = 300;

// The filter "All Files" (*.*).
FileFilter AllFilesFilter();

// The common dialogs. Each returns a pointer into one shared 1,500-byte buffer,
// valid until the next dialog, or null on cancel (or when the choice does not fit).
const char* OpenFileDialog(UiWindow owner, const FileFilter& filter);
// Several files: one path, or the folder followed by the names, each string
// NUL-terminated and the list ended by an empty string.
const char* OpenFilesDialog(UiWindow owner, const FileFilter& filter);
// Starts with an empty name, or with `initialName`.
const char* SaveFileDialog(UiWindow owner, const FileFilter& filter,
                           const char* initialName = nullptr);
// The n-th (from 0) file of a dialog buffer as a full path; false when there are fewer.
bool GetSelectedFile(const char* buffer, std::string* target, int n);
// True when a folder was chosen and its path is shorter than `targetSize` (then copied).
bool BrowseForFolder(UiWindow owner, char* target, size_t targetSize, const char* initialFolder);

// An open dialog with its own buffer (the compare dialog's file choice).
class FilePicker {
 public:
  // An empty filter label means "すべてのファイル (*.*)".
  explicit FilePicker(UiWindow owner, FileFilter filter = {});
  // True after OK.
  bool Run();
  // The next chosen path (directory prefix + name); false when none is left.
  bool Next(std::string* target);

 private:
  UiWindow owner_;
  FileFilter filter_;
  char buffer_[kPickerBufferSize] = {};
  std::string prefix_;
  size_t cursor_ = 0;
};

// ---- Paths ----

// The text after the last backslash (the whole path when there is none).
std::string GetFileNamePart(std::string_view path);
// The text before the last '.'; false (target untouched) when there is none.
bool GetBaseName(std::string_view name, std::string* target);
// The path with its text from the last '.' replaced by `extension`, or with the
// extension appended when it has no '.'.
std::string SetExtension(std::string_view path, std::string_view extension);
// Upper-cases ASCII letters; the second byte of a Shift-JIS character is never
// changed. `target` and `source` may be the same.
void CopyUpper(char* target, const char* source);
// The same in place over at most `maxBytes` bytes (a fixed-size name field).
void UpperInPlace(char* text, size_t maxBytes);

// ---- Ini writer ----

// Writes keys into an ini file: an existing key (names compared without case) is
// updated in place, a new key goes to the end of its section, a new section to
// the end of the file; nothing else in the file changes and nothing is removed.
// The text is kept in memory while open and written by Close.
class IniWriter {
 public:
  IniWriter() = default;
  ~IniWriter() { Close(); }
  IniWriter(const IniWriter&) = delete;
  IniWriter& operator=(const IniWriter&) = delete;

  // False when the path does not fit (255 bytes) or the writer is already open.
  bool Open(const char* path);
  bool Write(const char* section, const char* key, const char* value);
  // Writes the file when anything changed; false when it could not be written.
  bool Close();
  bool isOpen() const { return open_; }

 private:
  struct Line {
    std::string text;
    std::string end;
  };
  bool open_ = false;
  bool dirty_ = false;
  char path_[256] = {};
  std::vector<Line> lines_;
  std::string eol_ = "\r\n";
};

// ---- Text scanning (over NUL-terminated text) ----

// After the next CR (and an LF right after it), or at the NUL; a lone LF does not
// end a line.
const char* SkipLine(const char* p);
// Skips line ends, tabs, blanks and "//" comment lines.
const char* SkipBlanksAndComments(const char* p);
// Past leading blanks and "//" comments (each through its CR LF), the word and the
// tabs and blanks after it; stays at a line end or a comment after the word, and at
// the word when the text ends inside it.
const char* NextToken(const char* p);
// Copies the text before the first `delimiter` into `target` (at most
// targetSize - 1 bytes, never half a two-byte character, terminated). Returns the
// bytes copied, or 0 without writing when the delimiter does not occur.
size_t CopyUntil(char* target, size_t targetSize, const char* p, char delimiter);

// ---- Vector names ----

constexpr int kVectorCount = 256;
constexpr int kVectorNameSize = 64;

struct VectorNameTable {
  char names[kVectorCount][kVectorNameSize];
};

// Defaults "%3d:", then the names read from the file (".\vector.txt").
void LoadVectorNames(VectorNameTable& table, const char* path = ".\\vector.txt");

// ---- Accessors into the loaded graphics (null when absent or outside the image) ----

constexpr uint32_t kCgHeaderSize = 20272;
constexpr uint32_t kCgPaletteOffset = 20;
constexpr uint32_t kCgImageOffsetsOffset = 8260;
constexpr uint32_t kCgCellTableOffset = 20260;
constexpr uint32_t kCgImageHeadSize = 72;
constexpr uint32_t kCgCellRecordSize = 24;
constexpr uint32_t kCgNameSize = 32;
constexpr uint32_t kPartsSetOffsetsOffset = 40;
constexpr uint32_t kPartsNamesOffset = 8040;
constexpr uint32_t kPartsHeaderSize = 40044;
constexpr uint32_t kPartsNameSize = 32;

// The sprite-cut header (the image itself), null when no whole header is loaded.
uint8_t* GetCgHeader(HeapBlock& cg);
// The 72-byte image head of a slot; null when the slot is empty or out of range.
uint8_t* GetCgImageHead(HeapBlock& cg, int slot);
// The n-th 24-byte cell record.
uint8_t* GetCgCellRecord(HeapBlock& cg, int n);
// The 32-byte name of a parts set that exists (set offset non-zero).
uint8_t* GetPartsSetName(HeapBlock& parts, int set);

}  // namespace editor
