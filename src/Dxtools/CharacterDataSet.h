#pragma once
// A fighter's character data set as a match loads it: the project path of a data
// file stem, the set's (re)loading, the character's palette file and the steps that
// give the set page textures for only the pages its frames draw.
#include <cstddef>
#include <cstdint>

#include "Dxtools/Kvt6Files.h"

// Folder of the character projects and palettes.
constexpr const char* kCharacterDataFolder = ".\\data";
constexpr size_t kPaletteBytes = 1024;  // 256 entries of 4 bytes

// Frees the set's members (parts, sprite-cut set, character data) and clears them;
// null is ignored.
void FreeCharacterDataSet(CharacterDataSet* set);
// Frees the set's members, then reads the project file and fills the set from it:
// 1 loaded, 0 failed (unreadable or nameless project, or a listed kind that could
// not be loaded; see LoadProjectData).
int LoadKvt6Project(CharacterDataSet* set, const char* path);

// "<folder>\<stem>_<number>.txt", or "<folder>\old\<stem>_<number>.txt" for the old
// data set; 0 when it does not fit into `capacity` bytes.
int FormatCharacterProjectPath(char* path, size_t capacity, const char* folder, const char* stem, int number,
                               int oldDataSet);
// "<folder>\<stem>.pal"; 0 when it does not fit.
int FormatCharacterPalettePath(char* path, size_t capacity, const char* folder, const char* stem);

// Palette `number` of a palette file (a 32-bit count, then count palettes of 1024
// bytes) copied into `palette`: 1 when copied; 0 when the file cannot be read, the
// number is negative or not below the count, or the file ends before that palette.
int LoadPaletteFromFile(const char* path, int number, uint8_t* palette);

// What a match asks of one fighter's character.
struct FighterCharacterRequest {
  const char* stem;   // data-file stem of the chosen style
  int dataNumber;     // the "_<number>" of the project file
  int oldDataSet;     // 1: the project under "old"
  int paletteNumber;  // palette of the character's palette file
};

// The character steps of a fighter's match load, in this order, calling `step`
// (when given) after each of the five:
//   1. the project "<.\data>[\old]\<stem>_<number>.txt" into the set (LoadKvt6Project);
//   2. palette `paletteNumber` of "<.\data>\<stem>.pal" (the file's own palette is
//      kept when the file is missing or has no such palette);
//   3. the page-usage map of the set;
//   4. the sprite-cut pages built for the used pages only, with that palette,
//      dropping the pixels;
//   5. the map and palette copy freed.
// The result is that of step 1; the later steps run in any case.
int LoadFighterCharacter(CharacterDataSet* set, const FighterCharacterRequest& request, void (*step)(void* context),
                         void* context);
