/*
 * Decides which styles a side's character can use and picks one at random, judging a style purely
 * by whether its data files exist. The side's PlayerSetup gives the character, its list entry
 * gives one or two file stems, and both picks store into that same PlayerSetup, so the character
 * must be set first.
 */
#include "scenes/StyleRules.h"

#include <string>

#include "Dxtools/AppUtil.h"
#include "Dxtools/CharacterDataSet.h"
#include "battle/CharaList.h"
#include "host/files.h"
#include "scenes/PlayerSetup.h"

const int SelectStyles[5] = {0, 1, 2, 9, 8};

namespace {

// The style's data file ".\data\<stem>_<style>.txt" (no file when the path does not fit).
bool StyleFileExists(const char* stem, int style) {
  char path[96];
  return FormatCharacterProjectPath(path, sizeof path, kCharacterDataFolder, stem, style, 0) &&
         SelectFileExists(path);
}

// The available styles of 0, 1 and 2, a random one of them, or -1 when none is.
int DrawAvailableStyle(int side) {
  int styles[3];
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    if (IsStyleAvailable(SelectStyles[i], side)) styles[count++] = SelectStyles[i];
  }
  // Leaving here keeps the modulo below from dividing by zero. With styles 0 and 2 found, count is
  // 2, and a draw of 7 gives index 1, which is style 2.
  if (count == 0) return -1;
  return styles[static_cast<unsigned>(NextRandom()) % static_cast<unsigned>(count)];
}

bool ValidSide(int side) { return side >= 0 && side < 4; }

}  // namespace

int SelectFileExists(const char* path) {
  std::string native;
  return path && host::ResolveExisting(path, &native) && !host::IsDirectory(path) ? 1 : 0;
}

int IsStyleAvailable(int style, int side) {
  if (!ValidSide(side)) return 0;
  const CharaListEntry* entry = GetCharaListEntry(PlayerSetups[side].character);
  if (!entry) return 0;
  bool first = StyleFileExists(entry->File1, style);
  if (first && CharaHasFile2(entry)) return StyleFileExists(entry->File2, style) ? 1 : 0;
  return first ? 1 : 0;
}

// A returned 0 is ambiguous: it is either style 0, now stored, or a bad side or no style, with
// nothing stored.
int PickRandomStyle(int side) {
  if (!ValidSide(side)) return 0;
  int style = DrawAvailableStyle(side);
  if (style < 0) return 0;
  PlayerSetups[side].style = style;
  return style;
}

int AssignRandomStyle(int side) {
  if (!ValidSide(side)) return 0;
  int style = DrawAvailableStyle(side);
  if (style < 0) style = 0;
  PlayerSetups[side].style = style;
  return style;
}
