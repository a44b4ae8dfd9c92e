#pragma once
// The editor's settings file ".\kelvot4.inf": the 256-byte CurrentDataPath
// buffer, so that the editor reopens the character it was closed with.
#include "editor/CharacterStore.h"
#include "editor/EditorUi.h"

namespace editor {

constexpr char kEditorSettingsPath[] = ".\\kelvot4.inf";
constexpr size_t kEditorSettingsSize = kDataPathSize;  // 256

// Reads the settings into CurrentDataPath and loads that data file (full).
// Returns the load's result; 0 when there is no settings file or no path in it.
// A path without its terminating NUL inside the 256 bytes is no path.
int LoadEditorSettings(CharacterStore& store, UiWindow owner,
                       const char* path = kEditorSettingsPath);
// Writes the 256-byte CurrentDataPath buffer (replacing the file); false when
// it cannot be written.
bool SaveEditorSettings(const CharacterStore& store, const char* path = kEditorSettingsPath);

}  // namespace editor
