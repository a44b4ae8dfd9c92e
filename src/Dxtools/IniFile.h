#pragma once
// Ini-style text files: read whole, section headers indexed once, lookups answered
// by scanning the text in place; single integer keys written through the profile
// writer. HeapIniFile is the read-only twin whose object and index live on the
// counted process heap.
//
// Text rules (the text is Shift-JIS; only these ASCII characters are special): a
// line ends at CR (CR LF counts once; a bare LF ends no line); blanks are line ends,
// TABs, spaces and "//" comments; a header is a line starting with '[' whose name
// (up to the first ']') has 1 to 31 characters; a key runs to the first TAB, '=' or
// "//" of its line, without trailing spaces, at most 64 characters; a value starts
// after the first '=' (or the first '/' of a "//" that comes first), past spaces
// and TABs, and runs to CR, the end or "//", without trailing spaces and TABs.
#include <cstddef>

#include "Dxtools/AppUtil.h"

constexpr int kIniModeRead = 0;
constexpr int kIniModeWrite = 1;
constexpr int kIniPathChars = 256;
constexpr int kIniSectionNameChars = 32;  // 31 used and the terminator
constexpr int kIniKeyChars = 64;          // a key buffer needs 65 bytes

struct IniSectionEntry {
  char name[kIniSectionNameChars];
  const char* position;  // the header's '['
};

// The fields both kinds share, in this order.
struct IniFileData {
  int mode = kIniModeRead;
  char* text = nullptr;  // the file's bytes and two zero bytes
  int textNotOwned = 0;
  char path[kIniPathChars] = {};
  DynArray* index = nullptr;  // IniSectionEntry pointers
  char cacheName[kIniSectionNameChars] = {};
  const char* cachePosition = nullptr;
  const char* cursor = nullptr;
};

class IniFile : public IniFileData {
 public:
  IniFile();
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Reads the whole file and indexes it; 1 on success, 0 (object cleared) otherwise.
  int Load(const char* path);
  // Uses a zero-terminated text the caller keeps (it must end in two zero bytes).
  void AttachText(const char* text);
  // Clears the object and keeps the path for WriteInt; 1 (0 for a path too long).
  int OpenForWrite(const char* path);
  void Clear();
  void IndexSections();
  // The section's '[' (and the cursor set there), or null.
  const char* SelectSection(const char* name);
  // Moves the cursor to the next key line of the section; copies its key into
  // `keyBuffer` (65 bytes) when it has one. 0 at the end of the section.
  int NextLine(char* keyBuffer);
  int GetInt(int defaultValue);
  float GetFloat(float defaultValue);
  // Copies at most `maxLength` characters of the cursor line's value (the buffer
  // holds maxLength + 1); the number copied.
  int GetString(int maxLength, char* buffer);
  // The value of the first line of the section whose key is `key` (the section's
  // position for a null key); null when absent.
  const char* GetValue(const char* section, const char* key);
  int GetKeyString(const char* section, const char* key, char* buffer, int maxLength);
  // Write mode only: writes " <value>" as the key's value; the writer's result.
  int WriteInt(const char* section, const char* key, int value);
};

class HeapIniFile : public IniFileData {
 public:
  HeapIniFile();
  ~HeapIniFile();
  HeapIniFile(const HeapIniFile&) = delete;
  HeapIniFile& operator=(const HeapIniFile&) = delete;

  int Load(const char* path);
  void Clear();
  void IndexSections();
  const char* SelectSection(const char* name);
  const char* GetValue(const char* section, const char* key);
  int GetKeyString(const char* section, const char* key, char* buffer, int maxLength);
};

// Clears and frees an IniFile made with new.
void DeleteIniFile(IniFile* ini);
// A HeapIniFile taken counted from the process heap; null when that fails.
HeapIniFile* NewHeapIniFile();
void DeleteHeapIniFile(HeapIniFile* ini);

// Scanning steps the screens use directly.
const char* SkipIniBlanks(const char* text);
// Offset within the line of the first of `characters` or of a "//", whichever comes
// first; 0 when the line ends (CR or the terminator) first.
int FindIniDelimiter(const char* line, const char* characters);
int IniValueLength(const char* value);
// The number at the start of a value as atoi / atof read it; a number out of range
// gives the nearest limit.
int IniValueInt(const char* value);
float IniValueFloat(const char* value);

// Internal steps, named for the tests.
void CacheSection(const char* name, IniFileData* ini, const char* position);
const char* FindIndexedSection(const IniFileData* ini, const char* name);
const char* FindSectionByScan(const char* text, const char* name);
// Copies the line's key into `buffer` (65 bytes); 0 when the line has none.
int ExtractIniKey(const char* line, char* buffer);
int KeyMatches(const char* line, const char* key);
// Where the line's value starts; null when it has no '=' nor comment.
const char* ValueStart(const char* line);
// Appends to an IniFile's index, doubling its capacity from 16; 0 when that fails.
int PushSectionEntry(DynArray* index, IniSectionEntry* entry);
