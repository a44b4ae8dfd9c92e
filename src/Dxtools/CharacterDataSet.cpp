/*
 * Loads a fighter's character data into a set that owns its parts, sprites and character data.
 * Path builders turn a folder, stem and number into file names, the project loader replaces the
 * set's contents, and the palette loader copies one palette out of a file. The match load runs
 * these in order and then builds the sprite pages from the set's usage map, so the project must be
 * loaded before the map is made. A failure in one step does not stop the later ones.
 */
#include "Dxtools/CharacterDataSet.h"

#include <cstdio>
#include <cstring>

#include "Dxtools/PAniFiles.h"
#include "Dxtools/TarnelFiles.h"
#include "app/FileAccess.h"

namespace {

// snprintf returns the length without the final zero, so a result equal to the capacity already
// means a cut-off text.
bool Fits(int written, size_t capacity) { return written >= 0 && static_cast<size_t>(written) < capacity; }

void Step(void (*step)(void*), void* context) {
  if (step) step(context);
}

}  // namespace

void FreeCharacterDataSet(CharacterDataSet* set) {
  if (!set) return;
  FreePAniData(set->parts);
  // Cleared after each free, so that a second call or a failed reload does not meet a stale
  // pointer.
  set->parts = nullptr;
  FreeTarnelImageSet(set->sprites);
  set->sprites = nullptr;
  FreeKvt6Data(set->data);
  set->data = nullptr;
}

int LoadKvt6Project(CharacterDataSet* set, const char* path) {
  if (!set) return 0;
  // The old contents go before the file is read, so a project that cannot be read leaves the set
  // empty, not with the previous character.
  FreeCharacterDataSet(set);
  Kvt6Project* project = LoadProjectFile(path);
  if (!project) return 0;
  int result = LoadProjectData(project, set);
  FreeProjectFile(project);
  return result;
}

int FormatCharacterProjectPath(char* path, size_t capacity, const char* folder, const char* stem, int number,
                               int oldDataSet) {
  if (!path || capacity == 0 || !folder || !stem) return 0;
  int n = oldDataSet ? std::snprintf(path, capacity, "%s\\old\\%s_%01d.txt", folder, stem, number)
                     : std::snprintf(path, capacity, "%s\\%s_%01d.txt", folder, stem, number);
  if (Fits(n, capacity)) return 1;
  // A cut-off path could name another file, so the caller gets an empty string with the 0.
  path[0] = '\0';
  return 0;
}

int FormatCharacterPalettePath(char* path, size_t capacity, const char* folder, const char* stem) {
  if (!path || capacity == 0 || !folder || !stem) return 0;
  if (Fits(std::snprintf(path, capacity, "%s\\%s.pal", folder, stem), capacity)) return 1;
  path[0] = '\0';
  return 0;
}

int LoadPaletteFromFile(const char* path, int number, uint8_t* palette) {
  if (!path || !palette || number < 0) return 0;
  size_t size = 0;
  uint8_t* bytes = LoadWholeFile(path, &size);
  if (!bytes) return 0;
  int copied = 0;
  if (size >= 4) {
    // Built byte by byte, low byte first, so neither alignment nor the machine's byte order
    // matters.
    uint32_t count = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                     static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    // Palette 2 starts at 4 + 2 * 1024 = 2052, so the file needs at least 3076 bytes and a count
    // of 3 or more.
    size_t at = 4 + static_cast<size_t>(number) * kPaletteBytes;
    if (static_cast<uint32_t>(number) < count && at + kPaletteBytes <= size) {
      std::memcpy(palette, bytes + at, kPaletteBytes);
      copied = 1;
    }
  }
  HeapFreeCounted(bytes);
  return copied;
}

int LoadFighterCharacter(CharacterDataSet* set, const FighterCharacterRequest& request, void (*step)(void* context),
                         void* context) {
  const char* stem = request.stem ? request.stem : "";
  char path[kProjectPathChars + 1];
  int result = 0;
  if (FormatCharacterProjectPath(path, sizeof path, kCharacterDataFolder, stem, request.dataNumber,
                                 request.oldDataSet)) {
    result = LoadKvt6Project(set, path);
  } else {
    // With no usable path the set is still emptied, as a failed load would do, so the former
    // fighter's data does not remain.
    FreeCharacterDataSet(set);
  }
  Step(step, context);

  uint8_t palette[kPaletteBytes];
  // The path buffer is reused, as the project path is no longer needed. The palette bytes are set
  // only when this is true, hence the null passed below otherwise.
  bool havePalette = FormatCharacterPalettePath(path, sizeof path, kCharacterDataFolder, stem) &&
                     LoadPaletteFromFile(path, request.paletteNumber, palette);
  Step(step, context);

  SizedBuffer* usage = BuildPageUsage(set);
  Step(step, context);

  if (set && set->sprites) {
    BuildTarnelPages(havePalette ? palette : nullptr, set->sprites, usage ? usage->bytes : nullptr,
                     usage ? usage->size : 0, 0);
  }
  Step(step, context);

  FreeSizedBuffer(usage);
  Step(step, context);
  return result;
}
