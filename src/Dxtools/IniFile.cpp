/*
 * Reads settings out of INI text held whole in memory, without splitting or altering it: sections,
 * key lines and values are pointers into that one buffer. Loading or attaching text indexes its
 * headers, selecting a section puts the cursor on its header, and keys are then either stepped
 * through line by line or looked up by name. The index, the one-section cache and the cursor all
 * point into the text, so they are dropped whenever it is replaced. Both classes run the same
 * internal functions and differ in how they allocate the index and push entries onto it. In write
 * mode no text is held, and integers go straight to the host's profile writer.
 */
#include "Dxtools/IniFile.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/FileAccess.h"
#include "host/files.h"

namespace {

using PushFn = int (*)(DynArray*, IniSectionEntry*);

// The start of the line after `p`'s line (past its CR and an LF after it), or null
// at the terminator.
const char* PastLineEnd(const char* p) {
  while (*p && *p != '\r') ++p;
  if (!*p) return nullptr;
  ++p;
  if (*p == '\n') ++p;
  return *p ? p : nullptr;
}

// The next key line of a section after the line at `p`; null at the end of the
// text or at the next header.
const char* NextKeyLine(const char* p) {
  // Leaving the current line first lets the same call start from a section header or from a key
  // line. Blank and comment lines are then skipped.
  p = PastLineEnd(p);
  if (!p) return nullptr;
  p = SkipIniBlanks(p);
  if (!*p || *p == '[') return nullptr;
  return p;
}

bool HeaderNameLength(const char* bracket, size_t* length) {
  const char* close = std::strchr(bracket + 1, ']');
  if (!close) return false;
  *length = static_cast<size_t>(close - bracket - 1);
  return true;
}

// Entries come from new in IndexText for both classes, so delete suits either index. The array's
// storage stays for the next indexing.
void DeleteEntries(DynArray* index) {
  if (!index) return;
  for (unsigned i = 0; i < index->count; ++i) delete static_cast<IniSectionEntry*>(index->PointerAt(i));
  index->count = 0;
}

void IndexText(IniFileData* ini, PushFn push) {
  if (!ini->index) return;
  DeleteEntries(ini->index);
  const char* p = ini->text;
  while (p && *p) {
    p = SkipIniBlanks(p);
    if (!*p) break;
    size_t len = 0;
    // The length limit leaves room for the terminator. A header with a longer name gets no entry
    // and is found by Select's text scan instead.
    if (*p == '[' && HeaderNameLength(p, &len) && len >= 1 && len < kIniSectionNameChars) {
      auto* e = new (std::nothrow) IniSectionEntry;
      if (e) {
        std::memcpy(e->name, p + 1, len);
        e->name[len] = '\0';
        e->position = p;
        // The index owns the entry only once the push succeeds.
        if (!push(ini->index, e)) delete e;
      }
    }
    p = PastLineEnd(p);
  }
}

const char* Select(IniFileData* ini, const char* name) {
  if (!name) return nullptr;
  // A null cachePosition means nothing is cached, so a remembered miss is searched for again.
  if (ini->cachePosition && std::strcmp(ini->cacheName, name) == 0) {
    ini->cursor = ini->cachePosition;
    return ini->cachePosition;
  }
  const char* pos = FindIndexedSection(ini, name);
  // Caching the index result even when null keeps name and position paired; a successful scan then
  // overwrites it.
  CacheSection(name, ini, pos);
  if (!pos && ini->text) {
    pos = FindSectionByScan(ini->text, name);
    if (pos) CacheSection(name, ini, pos);
  }
  // A failed selection leaves the cursor where it was.
  if (pos) ini->cursor = pos;
  return pos;
}

// Without a key the result is the section's header. With one, the first matching line decides, and
// the result is null if that line has no '='. The lookup also moves the cursor to the header,
// which restarts any NextLine walk.
const char* ValueOf(IniFileData* ini, const char* section, const char* key) {
  const char* sec = Select(ini, section);
  if (!sec || !key) return sec;
  for (const char* line = NextKeyLine(sec); line; line = NextKeyLine(line)) {
    if (KeyMatches(line, key)) return ValueStart(line);
  }
  return nullptr;
}

// The buffer needs maxLength + 1 bytes, since the terminator comes on top of the copied
// characters. A negative maxLength gives an empty string.
int CopyValue(const char* value, char* buffer, int maxLength) {
  if (!buffer) return 0;
  int len = IniValueLength(value);
  int n = maxLength < len ? maxLength : len;
  if (n < 0) n = 0;
  std::memcpy(buffer, value, static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

void ClearData(IniFileData* ini) {
  // Attached text belongs to the caller and is only forgotten here. The path and mode are left as
  // they are.
  if (ini->text && !ini->textNotOwned) HeapFreeCounted(ini->text);
  ini->text = nullptr;
  ini->textNotOwned = 0;
  ini->cacheName[0] = '\0';
  ini->cachePosition = nullptr;
  ini->cursor = nullptr;
  DeleteEntries(ini->index);
}

// A path that does not fit is refused whole and the stored one stays.
bool KeepPath(IniFileData* ini, const char* path) {
  if (!path) return false;
  size_t n = std::strlen(path);
  if (n >= sizeof ini->path) return false;
  std::memcpy(ini->path, path, n + 1);
  return true;
}

// Reads the whole file into a counted buffer ending in zero bytes.
char* ReadIniText(const char* path) {
  AsyncFileReader* r = NewFileReader();
  if (!r) return nullptr;
  char* text = nullptr;
  if (OpenFileReader(r, path) && StartFileRead(r, 0) && WaitFileReader(r)) {
    text = reinterpret_cast<char*>(TakeFileReaderBuffer(r));
  }
  DeleteFileReader(r);
  return text;
}

// The old contents are dropped even when the read fails, so a failed load leaves no text rather
// than the previous file's.
int LoadData(IniFileData* ini, const char* path, PushFn push) {
  char* text = nullptr;
  if (path && std::strlen(path) < sizeof ini->path) text = ReadIniText(path);
  ClearData(ini);
  if (!text) return 0;
  KeepPath(ini, path);
  ini->text = text;
  ini->mode = kIniModeRead;
  ini->textNotOwned = 0;
  IndexText(ini, push);
  return 1;
}

int PushHeapEntry(DynArray* index, IniSectionEntry* entry) {
  return host::Succeeded(index->HeapPush(entry)) ? 1 : 0;
}

}  // namespace

// ---- scanning ----

const char* SkipIniBlanks(const char* text) {
  // Each pass takes at most one line break, one tab, one space and one comment, and the loop ends
  // when a pass takes nothing. Any mixture of blank lines, indentation and comment lines is thus
  // crossed.
  const char* p = text;
  for (;;) {
    const char* start = p;
    if (!*p) break;
    if (p[0] == '\r' && p[1] == '\n') p += 2;
    else if (*p == '\r' || *p == '\n') ++p;
    if (*p == '\t') ++p;
    if (*p == ' ') ++p;
    if (p[0] == '/' && p[1] == '/') {
      while (*p && *p != '\r') ++p;
      if (*p == '\r') {
        ++p;
        if (*p == '\n') ++p;
      }
    }
    if (p == start) break;
  }
  return p;
}

// Returns 0 both for no delimiter and for one at the very start, so callers treat a line with an
// empty key as having none. In "speed = 5" the set "\t=" gives 6.
int FindIniDelimiter(const char* line, const char* characters) {
  for (int i = 0;; ++i) {
    char c = line[i];
    // The terminator must be tested before strchr, which would count it as a match.
    if (c == '\0' || c == '\r') return 0;
    if (std::strchr(characters, c)) return i;
    if (c == '/' && line[i + 1] == '/') return i;
  }
}

// Values are not terminated in the text: they end at a CR or a comment, less trailing blanks. "12
// // max" has length 2.
int IniValueLength(const char* value) {
  int n = 0;
  while (value[n] && value[n] != '\r' && !(value[n] == '/' && value[n + 1] == '/')) ++n;
  while (n > 0 && (value[n - 1] == ' ' || value[n - 1] == '\t')) --n;
  return n;
}

int IniValueInt(const char* value) {
  errno = 0;
  long n = std::strtol(value, nullptr, 10);
  // Clamps where long is wider than int; strtol itself saturates at the limits of long. Text
  // without leading digits gives 0.
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

float IniValueFloat(const char* value) {
  double d = std::atof(value);
  // Converting a double beyond float's range is undefined, so such values become infinity
  // explicitly.
  if (d > FLT_MAX) return HUGE_VALF;
  if (d < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(d);
}

void CacheSection(const char* name, IniFileData* ini, const char* position) {
  size_t n = std::strlen(name);
  // A name too long to cache leaves the previous pair intact, which is still valid for its own
  // name.
  if (n >= sizeof ini->cacheName) return;
  std::memcpy(ini->cacheName, name, n + 1);
  ini->cachePosition = position;
}

const char* FindIndexedSection(const IniFileData* ini, const char* name) {
  if (!ini->index) return nullptr;
  for (unsigned i = 0; i < ini->index->count; ++i) {
    auto* e = static_cast<IniSectionEntry*>(ini->index->PointerAt(i));
    if (std::strcmp(e->name, name) == 0) return e->position;
  }
  return nullptr;
}

const char* FindSectionByScan(const char* text, const char* name) {
  // Compared in place, so a name of any length is handled whole.
  size_t len = std::strlen(name);
  const char* p = text;
  while (p && *p) {
    p = SkipIniBlanks(p);
    if (!*p) break;
    // Testing the bracket right after the name stops "Main" from matching "[Main2]".
    if (p[0] == '[' && std::strncmp(p + 1, name, len) == 0 && p[1 + len] == ']') return p;
    p = PastLineEnd(p);
  }
  return nullptr;
}

// The buffer must hold kIniKeyChars + 1 bytes. For "speed = 5" the delimiter is at 6 and trimming
// the space leaves the 5 characters of "speed". On 0 the buffer is untouched.
int ExtractIniKey(const char* line, char* buffer) {
  int end = FindIniDelimiter(line, "\t=");
  if (end == 0) return 0;
  while (end > 0 && line[end - 1] == ' ') --end;
  if (end > kIniKeyChars) end = kIniKeyChars;
  std::memcpy(buffer, line, static_cast<size_t>(end));
  buffer[end] = '\0';
  return 1;
}

int KeyMatches(const char* line, const char* key) {
  // Comparing first characters rejects most lines without extracting their key.
  if (line[0] != key[0]) return 0;
  char buf[kIniKeyChars + 1];
  if (!ExtractIniKey(line, buf)) return 0;
  return std::strcmp(buf, key) == 0 ? 1 : 0;
}

// The result points into the text and may be an empty value; null means the line has no delimiter.
const char* ValueStart(const char* line) {
  int at = FindIniDelimiter(line, "=");
  if (at == 0) return nullptr;
  const char* p = line + at + 1;
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

int PushSectionEntry(DynArray* index, IniSectionEntry* entry) {
  if (!index) return 0;
  if (!index->items || index->count >= index->capacity) {
    unsigned cap = index->capacity ? index->capacity * 2 : 16;
    // Doubling can wrap around, for example from 0x80000000 to 0, and growth is then refused. On
    // every 0 return the entry still belongs to the caller.
    if (cap <= index->capacity) return 0;
    auto* fresh = new (std::nothrow) char[static_cast<size_t>(cap) * sizeof(void*)];
    if (!fresh) return 0;
    if (index->items) std::memcpy(fresh, index->items, static_cast<size_t>(index->count) * sizeof(void*));
    delete[] static_cast<char*>(index->items);
    index->items = fresh;
    index->capacity = cap;
  }
  static_cast<void**>(index->items)[index->count++] = entry;
  return 1;
}

// ---- IniFile ----

IniFile::IniFile() {
  index = new (std::nothrow) DynArray;
  // Without an index, indexing does nothing and sections are still found by scanning the text.
  if (index) {
    index->pointerMode = 1;
    index->elemSize = sizeof(void*);
  }
}

IniFile::~IniFile() {
  Clear();
  DeleteDynArray(index);
  index = nullptr;
}

void DeleteIniFile(IniFile* ini) { delete ini; }

int IniFile::Load(const char* path) { return LoadData(this, path, PushSectionEntry); }

// The text is not copied: it must stay in place and unchanged until the next load, attach or
// clear, or the object's end.
void IniFile::AttachText(const char* t) {
  ClearData(this);
  if (!t) return;
  text = const_cast<char*>(t);
  textNotOwned = 1;
  mode = kIniModeRead;
  IndexSections();
}

int IniFile::OpenForWrite(const char* p) {
  Clear();
  if (!KeepPath(this, p)) return 0;
  mode = kIniModeWrite;
  return 1;
}

void IniFile::Clear() { ClearData(this); }

void IniFile::IndexSections() { IndexText(this, PushSectionEntry); }

const char* IniFile::SelectSection(const char* name) { return Select(this, name); }

// Moves from the header or key line at the cursor to the next key line. At the section's end the
// cursor stays on the last line, so further calls also return 0.
int IniFile::NextLine(char* keyBuffer) {
  if (!cursor) return 0;
  const char* line = NextKeyLine(cursor);
  if (!line) return 0;
  cursor = line;
  if (keyBuffer) ExtractIniKey(line, keyBuffer);
  return 1;
}

int IniFile::GetInt(int defaultValue) {
  // Write mode yields 0, not the default.
  if (mode == kIniModeWrite) return 0;
  // Right after SelectSection the cursor is on the header, so NextLine must be called before a
  // value can be read.
  const char* v = cursor ? ValueStart(cursor) : nullptr;
  return v ? IniValueInt(v) : defaultValue;
}

float IniFile::GetFloat(float defaultValue) {
  if (mode == kIniModeWrite) return 0.0f;
  const char* v = cursor ? ValueStart(cursor) : nullptr;
  return v ? IniValueFloat(v) : defaultValue;
}

int IniFile::GetString(int maxLength, char* buffer) {
  if (mode == kIniModeWrite || !cursor) return 0;
  const char* v = ValueStart(cursor);
  if (!v) return 0;
  return CopyValue(v, buffer, maxLength);
}

const char* IniFile::GetValue(const char* section, const char* key) { return ValueOf(this, section, key); }

int IniFile::GetKeyString(const char* section, const char* key, char* buffer, int maxLength) {
  if (mode == kIniModeWrite) return 0;
  const char* v = GetValue(section, key);
  if (!v) return 0;
  return CopyValue(v, buffer, maxLength);
}

int IniFile::WriteInt(const char* section, const char* key, int value) {
  if (mode != kIniModeWrite) return 0;
  char text[16];
  // The longest result, " -2147483648", takes 13 bytes with its terminator.
  std::snprintf(text, sizeof text, " %d", value);
  return host::WriteProfileString(section, key, text, path) ? 1 : 0;
}

// ---- HeapIniFile ----

HeapIniFile::HeapIniFile() {
  void* mem = HeapAllocCounted(sizeof(DynArray));
  if (mem) {
    index = new (mem) DynArray;
    index->pointerMode = 1;
    index->elemSize = sizeof(void*);
  }
}

HeapIniFile::~HeapIniFile() {
  Clear();
  if (index) {
    // The array's storage goes first, while the object is alive; then the destructor runs and the
    // counted block is freed, undoing the constructor's placement new.
    index->HeapRelease();
    index->~DynArray();
    HeapFreeCounted(index);
    index = nullptr;
  }
}

HeapIniFile* NewHeapIniFile() {
  void* mem = HeapAllocCounted(sizeof(HeapIniFile));
  return mem ? new (mem) HeapIniFile : nullptr;
}

// Counterpart of NewHeapIniFile: the object sits in a counted heap block, so plain delete must not
// be used on it.
void DeleteHeapIniFile(HeapIniFile* ini) {
  if (!ini) return;
  ini->~HeapIniFile();
  HeapFreeCounted(ini);
}

// Entries must go through HeapPush here because the destructor gives the array back with
// HeapRelease.
int HeapIniFile::Load(const char* path) { return LoadData(this, path, PushHeapEntry); }

void HeapIniFile::Clear() { ClearData(this); }

void HeapIniFile::IndexSections() { IndexText(this, PushHeapEntry); }

const char* HeapIniFile::SelectSection(const char* name) { return Select(this, name); }

const char* HeapIniFile::GetValue(const char* section, const char* key) { return ValueOf(this, section, key); }

int HeapIniFile::GetKeyString(const char* section, const char* key, char* buffer, int maxLength) {
  if (mode == kIniModeWrite) return 0;
  const char* v = GetValue(section, key);
  if (!v) return 0;
  return CopyValue(v, buffer, maxLength);
}
