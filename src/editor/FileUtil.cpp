/*
 * Moves bytes between disk, memory and dialogs for the editor and reports failure through return
 * values. A FileStream comes from OpenFileStream or CreateFileStream, takes the calls its
 * `writing` flag admits, and has to end in CloseFileStream, where buffered output first reaches
 * the disk. The dialog functions pack choices into NUL-separated lists that GetSelectedFile and
 * FilePicker::Next unpack; the free functions share one static buffer, so a result has to be
 * copied before the next dialog. IniWriter edits a list of lines between Open and Close, and the
 * text scanners walk the vector file for LoadVectorNames.
 */
#include "editor/FileUtil.h"


#include <cstdlib>
#include <cstring>
#include <new>

#include "editor/EditorTexts.h"
#include "host/files.h"
#include "host/sjis.h"

namespace editor {

// ---- File streams ----

namespace {

constexpr uint32_t kInitialWriteCapacity = 1024;

// The parentheses value-initialize the struct, so the pointers, position and size start as zero.
// The error paths and CloseFileStream rely on that when they test or free members that were not
// set.
FileStream* NewStream() {
  FileStream* s = new (std::nothrow) FileStream();
  return s;
}

// Measures by seeking to the end and leaves the file at its start, so a plain read stream can be
// read right after opening.
bool FileSize(FILE* f, uint64_t* size) {
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  long end = std::ftell(f);
  if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;
  *size = static_cast<uint64_t>(end);
  return true;
}

// Only buffered write streams have anything to flush; the others report success. For them
// `position` is the number of pending bytes, and it is reset even after a short write.
bool FlushBuffer(FileStream* s) {
  if (!s->writing || s->mode == kStreamPlain || !s->file || s->position == 0) return true;
  bool ok = std::fwrite(s->buffer, 1, s->position, s->file) == s->position;
  s->position = 0;
  return ok;
}

}  // namespace

FileStream* OpenFileStream(const char* path, int mode) {
  if (!path) return nullptr;
  if (mode != kStreamMemory && mode != kStreamMapped) mode = kStreamPlain;
  FileStream* s = NewStream();
  if (!s) return nullptr;
  s->mode = mode;
  if (mode == kStreamMemory) {
    // ReadWholeFile refuses an empty range, so an empty file cannot be opened in this mode, while
    // plain mode opens it with size 0.
    if (!ReadWholeFile(path, 0, 0, &s->block)) {
      delete s;
      return nullptr;
    }
    s->buffer = s->block.data();
    s->size = s->block.size();
    return s;
  }
  if (mode == kStreamMapped) {
    s->mapping = new (std::nothrow) host::MappedFile();
    // Position and size are 32-bit fields, so a larger file is refused instead of having its size
    // cut.
    if (!s->mapping || !s->mapping->Open(path) || s->mapping->size() >= UINT32_MAX) {
      delete s->mapping;
      delete s;
      return nullptr;
    }
    // The cast only fits the shared `buffer` field: `writing` stays 0 here, and WriteFileStream
    // turns such streams away before touching the buffer.
    s->buffer = const_cast<uint8_t*>(s->mapping->data());
    s->size = static_cast<uint32_t>(s->mapping->size());
    return s;
  }
  s->file = host::OpenFile(path, "rb");
  uint64_t size = 0;
  if (!s->file || !FileSize(s->file, &size) || size >= UINT32_MAX) {
    if (s->file) std::fclose(s->file);
    delete s;
    return nullptr;
  }
  s->size = static_cast<uint32_t>(size);
  return s;
}

FileStream* CreateFileStream(const char* path, int mode) {
  if (!path) return nullptr;
  if (mode != kStreamMemory && mode != kStreamMapped) mode = kStreamPlain;
  FileStream* s = NewStream();
  if (!s) return nullptr;
  s->mode = mode;
  s->writing = 1;
  // The buffer is allocated before the file is opened, because "wb" empties an existing file at
  // once; when the allocation fails, the old file is still whole.
  if (mode != kStreamPlain) {
    s->buffer = static_cast<uint8_t*>(std::malloc(kInitialWriteCapacity));
    if (!s->buffer) {
      delete s;
      return nullptr;
    }
    s->size = kInitialWriteCapacity;
  }
  s->file = host::OpenFile(path, "wb");
  if (!s->file) {
    std::free(s->buffer);
    delete s;
    return nullptr;
  }
  return s;
}

// The flush comes first because it needs both the buffer and the open file. Ownership then decides
// the release: a mapping is closed and deleted, a write buffer is freed, and the memory of a
// kStreamMemory reader goes with its `block` when the stream is deleted.
bool CloseFileStream(FileStream* s) {
  if (!s) return true;
  bool ok = FlushBuffer(s);
  if (s->mapping) {
    s->mapping->Close();
    delete s->mapping;
  } else if (s->writing) {
    std::free(s->buffer);
  }
  // Plain writes may still sit in the C library's own buffer, so a failing fclose counts as a
  // failed write; for a reader it does not matter.
  if (s->file && std::fclose(s->file) != 0 && s->writing) ok = false;
  delete s;
  return ok;
}

int SeekFileStream(FileStream* s, int32_t offset, int origin) {
  if (!s || s->writing) return 0;
  if (s->mode == kStreamPlain) {
    return std::fseek(s->file, offset, origin == 1 ? SEEK_CUR : SEEK_SET) == 0 ? 1 : 0;
  }
  // The sum is made in 64 bits so that position plus offset cannot wrap. With 100 bytes of data,
  // an offset of 250 from the start ends at 99 and a negative result ends at 0.
  int64_t pos = (origin == 1 ? static_cast<int64_t>(s->position) : 0) + offset;
  if (pos < 0) pos = 0;
  // Without this case `size - 1` would wrap for an empty file.
  if (s->size == 0) {
    pos = 0;
  } else if (pos >= s->size) {
    pos = s->size - 1;
  }
  s->position = static_cast<uint32_t>(pos);
  return 1;
}

uint32_t ReadFileStream(FileStream* s, void* target, uint32_t length) {
  if (!s || s->writing || !target) return 0;
  if (s->mode == kStreamPlain) return static_cast<uint32_t>(std::fread(target, 1, length, s->file));
  if (s->position >= s->size) return 0;
  // Cuts the request to what is left: at position 90 of 100, a request for 32 bytes copies 10.
  // Reading can bring the position to `size`, after which calls return 0.
  uint32_t n = s->size - s->position;
  if (length < n) n = length;
  std::memcpy(target, s->buffer + s->position, n);
  s->position += n;
  return n;
}

uint32_t WriteFileStream(FileStream* s, const void* data, uint32_t length) {
  if (!s || !s->writing || (!data && length)) return 0;
  if (s->mode == kStreamPlain) return static_cast<uint32_t>(std::fwrite(data, 1, length, s->file));
  uint64_t need = static_cast<uint64_t>(s->position) + length;
  if (need > s->size) {
    // Grows to twice the need so that small writes seldom reallocate: at position 1000 of 1024,
    // writing 100 bytes needs 1100 and allocates 2200. The doubled value has to stay below
    // UINT32_MAX, so a stream holds less than 2 GiB.
    uint64_t capacity = need * 2;
    if (capacity >= UINT32_MAX) return 0;
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(s->buffer, capacity));
    // A failed realloc leaves the old block valid, so the stream keeps its earlier bytes and can
    // still be closed normally.
    if (!grown) return 0;
    s->buffer = grown;
    s->size = static_cast<uint32_t>(capacity);
  }
  if (length) std::memcpy(s->buffer + s->position, data, length);
  s->position += length;
  return length;
}

bool ReadWholeFile(const char* path, uint32_t offset, uint32_t length, HeapBlock* out) {
  // The old block is dropped before any check, so after a failure the caller never sees earlier
  // data in `out`.
  out->Release();
  if (!path) return false;
  FILE* f = host::OpenFile(path, "rb");
  if (!f) return false;
  uint64_t size = 0;
  bool ok = FileSize(f, &size);
  uint64_t count = 0;
  // For a 100-byte file, offset 80 with length 50 gives 20 bytes, and length 0 gives the same 20.
  // An offset at or past the end leaves the count at 0, which fails below.
  if (ok && offset < size) {
    count = size - offset;
    if (length != 0 && length < count) count = length;
  }
  ok = ok && count > 0 && count < UINT32_MAX && std::fseek(f, offset, SEEK_SET) == 0 &&
       out->Allocate(count) && std::fread(out->data(), 1, count, f) == count;
  std::fclose(f);
  if (!ok) out->Release();
  return ok;
}

bool DeleteFileForce(const char* path) { return path && host::DeleteFileForced(path); }

// Like the Windows call, an existing target is not replaced.
bool MoveFileTo(const char* from, const char* to) { return from && to && host::RenameWithoutReplacing(from, to); }

// ---- Dialogs ----

namespace {

// Shared by the three file dialog functions, so each successful call overwrites the path returned
// by the one before.
char g_dialogBuffer[kDialogBufferSize];

// The folder part of a path (before its last backslash) and the name after it.
void SplitFolder(const std::string& path, std::string* folder, std::string* name) {
  size_t cut = path.rfind('\\');
  if (cut == std::string::npos) {
    folder->clear();
    *name = path;
  } else {
    *folder = path.substr(0, cut);
    *name = path.substr(cut + 1);
  }
}

// Packs the choice the way the common dialog does: one path, or the folder and
// the names, each string terminated, the list ended by an empty string.
bool PackSelection(const std::vector<std::string>& paths, char* buffer, size_t size) {
  // Choosing a.dat and b.dat in C:\d packs as "C:\d", "a.dat", "b.dat" and an empty string, each
  // with its NUL. The two closing NULs let readers find the end without knowing the buffer size.
  std::string packed;
  if (paths.empty()) return false;
  if (paths.size() == 1) {
    packed = paths[0];
    packed.push_back('\0');
  } else {
    std::string folder, name;
    SplitFolder(paths[0], &folder, &name);
    packed = folder;
    packed.push_back('\0');
    for (const std::string& p : paths) {
      std::string f;
      SplitFolder(p, &f, &name);
      // The packed form has room for one folder only, so a choice spread over several folders
      // cannot be expressed and fails.
      if (f != folder || name.empty()) return false;
      packed += name;
      packed.push_back('\0');
    }
  }
  packed.push_back('\0');
  // Checked before copying, so the buffer keeps its old content on failure. A single path needs
  // two extra bytes: 1498 bytes is the longest that fits in 1500.
  if (packed.size() > size) return false;
  std::memcpy(buffer, packed.data(), packed.size());
  return true;
}

}  // namespace

FileFilter AllFilesFilter() { return FileFilter{"All Files", "*.*"}; }

const char* OpenFileDialog(UiWindow owner, const FileFilter& filter) {
  std::vector<std::string> paths;
  if (!Ui().ChooseFilesToOpen(owner, filter, false, &paths) || paths.size() != 1) return nullptr;
  if (!PackSelection(paths, g_dialogBuffer, sizeof g_dialogBuffer)) return nullptr;
  return g_dialogBuffer;
}

const char* OpenFilesDialog(UiWindow owner, const FileFilter& filter) {
  std::vector<std::string> paths;
  if (!Ui().ChooseFilesToOpen(owner, filter, true, &paths)) return nullptr;
  if (!PackSelection(paths, g_dialogBuffer, sizeof g_dialogBuffer)) return nullptr;
  return g_dialogBuffer;
}

const char* SaveFileDialog(UiWindow owner, const FileFilter& filter, const char* initialName) {
  std::string path;
  std::string initial = initialName ? initialName : "";
  // An initial name too long for the result buffer is dropped and the dialog starts with an empty
  // name.
  if (initial.size() >= kDialogBufferSize) initial.clear();
  if (!Ui().ChooseFileToSave(owner, filter, initial, &path) || path.empty()) return nullptr;
  // A NUL inside the path would end the C string early and name another file, so such a path is
  // refused.
  if (path.size() >= kDialogBufferSize || path.find('\0') != std::string::npos) return nullptr;
  std::memset(g_dialogBuffer, 0, sizeof g_dialogBuffer);
  std::memcpy(g_dialogBuffer, path.data(), path.size());
  return g_dialogBuffer;
}

bool GetSelectedFile(const char* buffer, std::string* target, int n) {
  if (!buffer || !buffer[0] || n < 0) return false;
  const char* first = buffer;
  const char* next = first + std::strlen(first) + 1;
  // An empty string right after the first one means a single full path, which only index 0 can
  // name. Otherwise the first string is the folder. The buffer therefore has to end in two NULs.
  if (!*next) {
    if (n != 0) return false;
    *target = first;
    return true;
  }
  const char* name = next;
  // Steps over n names; meeting the closing empty string on the way means the list is shorter.
  // With two names, n = 1 gives the second and n = 2 fails.
  for (int i = 0; i < n; ++i) {
    name += std::strlen(name) + 1;
    if (!*name) return false;
  }
  *target = std::string(first) + "\\" + name;
  return true;
}

bool BrowseForFolder(UiWindow owner, char* target, size_t targetSize, const char* initialFolder) {
  std::string folder;
  if (!Ui().ChooseFolder(owner, initialFolder ? initialFolder : "", &folder)) return false;
  if (folder.empty() || folder.size() >= targetSize) return false;
  std::memcpy(target, folder.c_str(), folder.size() + 1);
  return true;
}

FilePicker::FilePicker(UiWindow owner, FileFilter filter) : owner_(owner), filter_(std::move(filter)) {
  if (filter_.label.empty()) filter_ = FileFilter{kFilterAllFilesJa, "*.*"};
}

bool FilePicker::Run() {
  // Clearing the buffer and cursor first makes Next return false after a cancelled or failed Run,
  // instead of repeating the previous choice.
  std::memset(buffer_, 0, sizeof buffer_);
  cursor_ = 0;
  std::vector<std::string> paths;
  if (!Ui().ChooseFilesToOpen(owner_, filter_, false, &paths) || paths.size() != 1) return false;
  return PackSelection(paths, buffer_, sizeof buffer_);
}

bool FilePicker::Next(std::string* target) {
  if (cursor_ >= sizeof buffer_ || !buffer_[cursor_]) return false;
  size_t len = strnlen(buffer_ + cursor_, sizeof buffer_ - cursor_);
  *target = prefix_ + std::string(buffer_ + cursor_, len);
  // Steps past the terminator to the next string; the empty string that ends the list then stops
  // the following call.
  cursor_ += len + 1;
  return true;
}

// ---- Paths ----

std::string GetFileNamePart(std::string_view path) {
  size_t cut = path.rfind('\\');
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Cuts at the last dot only, so "a.b.c" gives "a.b".
bool GetBaseName(std::string_view name, std::string* target) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  *target = std::string(name.substr(0, dot));
  return true;
}

// The old dot is cut off as well, so `extension` has to bring its own: "chr.dat" with ".bak" gives
// "chr.bak".
std::string SetExtension(std::string_view path, std::string_view extension) {
  size_t dot = path.rfind('.');
  std::string out(dot == std::string_view::npos ? path : path.substr(0, dot));
  out += extension;
  return out;
}

void UpperInPlace(char* text, size_t maxBytes) {
  for (size_t i = 0; i < maxBytes && text[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A trail byte can have the same value as an ASCII letter, so changing it would turn the
    // character into another one.
    if (host::IsSjisLead(c)) {
      if (i + 1 < maxBytes && text[i + 1]) ++i;  // the trail byte stays as it is
      continue;
    }
    if (c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 32);
  }
}

void CopyUpper(char* target, const char* source) {
  // memmove allows the two texts to overlap. `target` needs room for the source and its NUL, which
  // is also what stops UpperInPlace here.
  if (target != source) std::memmove(target, source, std::strlen(source) + 1);
  UpperInPlace(target, SIZE_MAX);
}

// ---- Ini writer ----

namespace {

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// Names compare without case for ASCII letters; two-byte characters exactly.
bool SameName(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // A lead byte is compared together with its trail byte, so that a trail byte that looks like a
    // letter is not folded to upper case.
    if (host::IsSjisLead(x)) {
      if (x != y || i + 1 >= n || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// Accepts blanks around the brackets and around the name, and ignores text after the first ']': "
// [ Main ] x" gives "Main".
bool SectionName(const std::string& text, std::string* name) {
  std::string t = Trim(text);
  if (t.size() < 2 || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

bool KeyName(const std::string& text, std::string* name) {
  size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  *name = Trim(text.substr(0, eq));
  return true;
}

}  // namespace

bool IniWriter::Open(const char* path) {
  if (open_ || !path || std::strlen(path) >= sizeof path_) return false;
  std::strcpy(path_, path);
  lines_.clear();
  eol_ = "\r\n";
  dirty_ = false;
  std::vector<uint8_t> bytes;
  host::ReadWholeFile(path, &bytes);  // a missing file starts empty
  std::string cur;
  bool eolSeen = false;
  // Splits at LF and keeps each line's own ending beside its text, so Close can reproduce
  // untouched lines byte for byte. The first ending found becomes the one used for added lines.
  for (uint8_t b : bytes) {
    if (b == '\n') {
      Line l;
      if (!cur.empty() && cur.back() == '\r') {
        cur.pop_back();
        l.end = "\r\n";
      } else {
        l.end = "\n";
      }
      if (!eolSeen) {
        eol_ = l.end;
        eolSeen = true;
      }
      l.text.swap(cur);
      lines_.push_back(std::move(l));
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(b));
    }
  }
  // A last line without a line end keeps an empty `end`, which Write fills in when it adds
  // something after it.
  if (!cur.empty()) lines_.push_back({cur, ""});
  open_ = true;
  return true;
}

bool IniWriter::Write(const char* section, const char* key, const char* value) {
  if (!open_ || !section || !key || !value) return false;
  std::string name;
  // The line count stands for "not found"; the first section with a matching name wins.
  size_t header = lines_.size();
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (SectionName(lines_[i].text, &name) && SameName(name, section)) {
      header = i;
      break;
    }
  }
  dirty_ = true;
  if (header == lines_.size()) {
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = eol_;
    lines_.push_back({std::string("[") + section + "]", eol_});
    lines_.push_back({std::string(key) + "=" + value, eol_});
    return true;
  }
  size_t end = header + 1;
  while (end < lines_.size() && !SectionName(lines_[end].text, &name)) ++end;
  for (size_t i = header + 1; i < end; ++i) {
    if (KeyName(lines_[i].text, &name) && SameName(name, key)) {
      std::string& t = lines_[i].text;
      // Keeps the key's spelling and any blanks before '=', and replaces everything after it:
      // "Width = 3" with value 5 becomes "Width =5".
      t = t.substr(0, t.find('=')) + "=" + value;
      return true;
    }
  }
  // Backs over blank lines at the end of the section, so the new key follows the last filled line
  // and the gap before the next section stays. The header itself is the lower limit.
  size_t at = end;
  while (at > header + 1 && Trim(lines_[at - 1].text).empty()) --at;
  if (lines_[at - 1].end.empty()) lines_[at - 1].end = eol_;
  lines_.insert(lines_.begin() + static_cast<long>(at), Line{std::string(key) + "=" + value, eol_});
  return true;
}

bool IniWriter::Close() {
  if (!open_) return true;
  // Cleared before writing, so the destructor does not write again after an explicit Close,
  // whether or not that one succeeded.
  open_ = false;
  bool ok = true;
  if (dirty_) {
    std::string out;
    for (const Line& l : lines_) out += l.text + l.end;
    ok = host::WriteWholeFile(path_, out.data(), out.size());
  }
  lines_.clear();
  dirty_ = false;
  return ok;
}

// ---- Text scanning ----

const char* SkipLine(const char* p) {
  while (*p && *p != '\r') ++p;
  if (*p == '\r') {
    ++p;
    if (*p == '\n') ++p;
  }
  return p;
}

namespace {

// Per pass: with `lineEnds` one CR LF, CR or LF; then one tab, one space and a "//"
// comment through its line end; until a pass moves no further.
const char* SkipPasses(const char* p, bool lineEnds) {
  for (;;) {
    const char* start = p;
    // Stopping at the NUL here keeps the look at `p[1]` below inside the text.
    if (!*p) return p;
    if (lineEnds) {
      if (p[0] == '\r' && p[1] == '\n') p += 2;
      else if (*p == '\r' || *p == '\n') ++p;
    }
    if (*p == '\t') ++p;
    if (*p == ' ') ++p;
    if (p[0] == '/' && p[1] == '/') p = SkipLine(p);
    if (p == start) return p;
  }
}

bool EndsWord(const char* p) {
  return *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || (p[0] == '/' && p[1] == '/');
}

}  // namespace

const char* SkipBlanksAndComments(const char* p) { return SkipPasses(p, true); }

const char* NextToken(const char* p) {
  // Moves from one word to the next: at "12 Punch 3" it returns the place of "Punch". Callers
  // therefore read the word they stand on before calling. Line ends are not skipped, so repeated
  // calls stay on the same line.
  const char* start = SkipPasses(p, false);
  p = start;
  while (*p && !EndsWord(p)) ++p;
  if (!*p) return start;
  if (*p != ' ' && *p != '\t') return p;
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

size_t CopyUntil(char* target, size_t targetSize, const char* p, char delimiter) {
  const char* end = std::strchr(p, delimiter);
  if (!end || targetSize == 0) return 0;
  return CopyBoundedSjis(target, targetSize, p, static_cast<size_t>(end - p));
}

// ---- Vector names ----

namespace {

// A decimal number as atoi reads it, kept within int range.
long ReadDecimal(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    // Further digits are passed over but no longer counted, so the value has at most nine digits:
    // "123456789012" gives 123456789.
    if (v < 100000000) v = v * 10 + (*p - '0');
    ++p;
  }
  return negative ? -v : v;
}

bool StartsWithEnd(const char* p) { return std::strncmp(p, "END", 3) == 0; }

}  // namespace

void LoadVectorNames(VectorNameTable& table, const char* path) {
  // The defaults go in first, so a missing file or a number the file does not list still leaves a
  // usable entry such as "  7:".
  for (int n = 0; n < kVectorCount; ++n) {
    std::snprintf(table.names[n], kVectorNameSize, "%3d:", n);
  }
  HeapBlock text;
  if (!ReadWholeFile(path, 0, 0, &text)) return;
  // The scanners have no length and stop only at the NUL that ReadWholeFile puts after the bytes.
  const char* p = reinterpret_cast<const char*>(text.data());
  p = SkipBlanksAndComments(p);
  while (*p && !StartsWithEnd(p)) p = SkipLine(p);
  if (!*p) return;
  // The names start after the first line beginning with END and run to the next such line. Each
  // entry holds a number, a name and a count of further lines.
  p = SkipBlanksAndComments(SkipLine(p));
  while (*p && !StartsWithEnd(p)) {
    long n = ReadDecimal(p);
    p = NextToken(p);
    char name[kVectorNameSize] = {};
    CopyUntil(name, sizeof name, p, ' ');
    p = NextToken(p);
    long k = ReadDecimal(p);
    if (n >= 0 && n < kVectorCount) {
      char prefix[16];
      int len = std::snprintf(prefix, sizeof prefix, "%3d : ", static_cast<int>(n));
      // For 0 to 255 the prefix is six characters, which leaves 58 bytes for the name and its NUL.
      // It is copied without a terminator because the name follows directly.
      std::memcpy(table.names[n], prefix, static_cast<size_t>(len));
      CopyBoundedSjis(table.names[n] + len, kVectorNameSize - len, name, kVectorNameSize);
    }
    p = SkipLine(p);
    // Passes over the entry's k extra lines, also when its number was out of range, so that the
    // next pass starts at an entry and not inside one.
    for (long i = 0; i < k && *p; ++i) p = SkipLine(p);
    p = SkipBlanksAndComments(p);
  }
}

// ---- Accessors into the loaded graphics ----

namespace {

int32_t ReadInt32(const uint8_t* p) {
  int32_t v;
  // Copied bytewise because offsets in a loaded image need not be aligned for an int32_t.
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

uint8_t* GetCgHeader(HeapBlock& cg) {
  if (!cg.loaded() || cg.size() < kCgHeaderSize) return nullptr;
  return cg.data();
}

uint8_t* GetCgImageHead(HeapBlock& cg, int slot) {
  uint8_t* header = GetCgHeader(cg);
  if (!header || slot < 0 || slot >= kCgSlotCount) return nullptr;
  int32_t offset = ReadInt32(header + kCgImageOffsetsOffset + 4 * slot);
  // Adding in 64 bits keeps the sum from wrapping, and the whole head has to lie inside the image,
  // not just its first byte.
  if (offset < 0 || static_cast<uint64_t>(offset) + kCgImageHeadSize > cg.size()) return nullptr;
  return cg.data() + offset;
}

uint8_t* GetCgCellRecord(HeapBlock& cg, int n) {
  uint8_t* header = GetCgHeader(cg);
  if (!header || n < 0) return nullptr;
  int32_t table = ReadInt32(header + kCgCellTableOffset);
  // Record n starts at table + 24 * n: with the table at 20272, record 10 starts at 20512. A
  // negative table offset is refused on the next line, before the result is used.
  uint64_t at = static_cast<uint64_t>(static_cast<uint32_t>(table)) + uint64_t{kCgCellRecordSize} * n;
  if (table < 0 || at + kCgCellRecordSize > cg.size()) return nullptr;
  return cg.data() + at;
}

uint8_t* GetPartsSetName(HeapBlock& parts, int set) {
  if (!parts.loaded() || parts.size() < kPartsHeaderSize || set < 0 || set >= kPartsSetCount) {
    return nullptr;
  }
  // The set's offset only tells whether the set exists and is not followed. The name lies in a
  // separate table in the header: set 3 has its name at 8040 + 32 * 3 = 8136.
  if (ReadInt32(parts.data() + kPartsSetOffsetsOffset + 4 * set) == 0) return nullptr;
  return parts.data() + kPartsNamesOffset + kPartsNameSize * set;
}

}  // namespace editor
