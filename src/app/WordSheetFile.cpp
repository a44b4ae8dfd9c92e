// Glyph-sheet descriptions: section Data of a small ini file.
#include <cstdlib>
#include <cstring>
#include <new>

#include "Dxtools/IniFile.h"
#include "app/BitmapFont.h"
#include "host/files.h"

namespace {

const char kSheetSection[] = "Data";

// The fallback stands in for a missing key only; a value that is not a number reads as 0 through
// atoi.
int SheetInt(IniFile* ini, const char* key, int fallback) {
  const char* value = ini->GetValue(kSheetSection, key);
  return value ? std::atoi(value) : fallback;
}

}  // namespace

// Null comes back only when the info itself cannot be allocated. On any other failure the caller
// gets the info as constructed, because its fields are set together at the very end, once the
// character copy exists.
WordTextureInfo* LoadWordTexture(const char* iniPath) {
  WordTextureInfo* info = new (std::nothrow) WordTextureInfo;
  if (!info || !iniPath) return info;
  IniFile* ini = new (std::nothrow) IniFile;
  if (!ini) return info;
  if (ini->Load(iniPath)) {
    int page = SheetInt(ini, "Page", 1);
    int num = SheetInt(ini, "Num", 0);
    int width = SheetInt(ini, "Width", 0);
    int height = SheetInt(ini, "Height", 0);
    int pitch = SheetInt(ini, "Pitch", 0);
    // A sheet whose cells do not fit a page is refused.
    if (WordCellsPerPage(width, height) > 0 && num >= 0) {
      const char* value = ini->GetValue(kSheetSection, "Char");
      // Each character takes two bytes: a text of 7 bytes holds 3 characters, and a Num of 100 is
      // then cut to 3.
      int have = value ? IniValueLength(value) / 2 : 0;
      if (num > have) num = have;  // only the characters the text holds
      char* chars = new (std::nothrow) char[static_cast<size_t>(num) * 2 + 1];
      if (chars) {
        // value may be null when num is 0, and memcpy must not be given a null pointer even for no
        // bytes.
        if (num > 0) std::memcpy(chars, value, static_cast<size_t>(num) * 2);
        chars[static_cast<size_t>(num) * 2] = 0;
        info->page = page;
        info->num = num;
        info->width = width;
        info->height = height;
        info->pitch = pitch;
        info->chars = chars;
      }
    }
  }
  DeleteIniFile(ini);
  return info;
}

// Saves through a temporary WordTextureInfo built from the charset and freed again before
// returning. The result is 1 only when all six keys were written.
int SaveWordTexture(const WordCharset* builder, const char* iniPath) {
  if (!iniPath) return 0;
  WordTextureInfo* info = MakeWordTextureInfo(builder);
  if (!info) return 0;
  IniFile* ini = new (std::nothrow) IniFile;
  int ok = ini && ini->OpenForWrite(iniPath);
  if (ok) {
    // The chain stops at the first write that fails. The character text goes through
    // host::WriteProfileString to ini->path, so OpenForWrite must have succeeded first.
    ok = ini->WriteInt(kSheetSection, "Page", info->page) && ini->WriteInt(kSheetSection, "Num", info->num) &&
         ini->WriteInt(kSheetSection, "Width", info->width) && ini->WriteInt(kSheetSection, "Height", info->height) &&
         ini->WriteInt(kSheetSection, "Pitch", info->pitch) &&
         host::WriteProfileString(kSheetSection, "Char", info->chars, ini->path);
  }
  if (ini) DeleteIniFile(ini);
  FreeWordTextureInfo(info);
  return ok ? 1 : 0;
}
