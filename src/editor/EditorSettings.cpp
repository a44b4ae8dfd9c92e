/*
 * Stores the data path as a fixed block of raw bytes. Once the file has opened, loading clears the
 * stored path first, so a bad file leaves it empty.
 */
#include "editor/EditorSettings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/CharacterFile.h"
#include "host/files.h"

namespace editor {

int LoadEditorSettings(CharacterStore& store, UiWindow owner, const char* path) {
  FILE* f = host::OpenFile(path, "rb");
  if (!f) return 0;
  char buffer[kEditorSettingsSize + 1] = {};
  std::fread(buffer, 1, kEditorSettingsSize, f);
  std::fclose(f);
  std::memset(store.currentDataPath, 0, kDataPathSize);
  // A short file passes, since the zeroed buffer supplies the NUL.
  if (!std::memchr(buffer, '\0', kEditorSettingsSize)) return 0;
  std::memcpy(store.currentDataPath, buffer, kDataPathSize);
  if (!store.currentDataPath[0]) return 0;
  std::string data = store.currentDataPath;
  return LoadCharacterFile(store, owner, data.c_str(), false);
}

bool SaveEditorSettings(const CharacterStore& store, const char* path) {
  return host::WriteWholeFile(path, store.currentDataPath, kEditorSettingsSize);
}

}  // namespace editor
