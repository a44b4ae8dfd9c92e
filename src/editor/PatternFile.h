#pragma once
// Single patterns in their own file (SAVE ANI, LOAD ANI), newer parts and
// sprite-cut files (LOAD PT, LOAD CG) and palette sets (PalChange). Frames name
// their pictures by number; each load moves them to the entry of the same name
// in the new graphics.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/CharacterStore.h"
#include "editor/EditorUi.h"

namespace editor {

constexpr size_t kPatternRecordSize = sizeof(Kvt4Pattern);  // 140,404
constexpr size_t kCellNameSize = 32;
constexpr uint32_t kPartsSignature = 0x1234567;
constexpr uint32_t kPartsVersion = 2;
constexpr char kCgSignature[] = "Tarnel Kit3";  // the first 11 bytes
constexpr int kPaletteIndexMax = 31;

// The 32-byte name behind a frame's cell (all 32 bytes copied), or 32 zero
// bytes for no cell or graphics that are not loaded.
void CellName(CharacterStore& store, uint16_t cell, uint8_t name[kCellNameSize]);
// The pattern file of one pattern: the record, then a cell name per frame.
std::vector<uint8_t> BuildPatternFile(CharacterStore& store, int pattern);
// Reads a pattern file image over `pattern`, relinking its cells by exact name.
// False (the pattern untouched) when the image is shorter than its record and
// names or holds more than 100 frames.
bool ApplyPatternFile(CharacterStore& store, int pattern, const uint8_t* image, size_t size);

// The main dialog's commands; 1 when done, 0 not (after a message where one is given).
int SavePatternFile(CharacterStore& store, UiWindow owner);
int LoadPatternFile(CharacterStore& store, UiWindow owner);
int LoadPartsFile(CharacterStore& store, UiWindow owner);
int LoadCgFile(CharacterStore& store, UiWindow owner);
// PalChange: palette `index` (clamped to 0-31) of the .pal beside CurrentDataPath.
void LoadPaletteSet(CharacterStore& store, int32_t index);

}  // namespace editor
