#pragma once
// The character list and the story battle tables of the match loading.
// STAND-IN: replaced by the match loading and battle data files: no character list
// is held and no story battle table is read.
#include <cstdint>

struct CharaListEntry {
  int32_t number;
  char Name[48];  // at most 32 characters, NUL-terminated
  char File1[33];
  char File2[33];
  int32_t CharaNum1;
  int32_t CharaNum2;
  int32_t GiantFlag;
  int32_t TagType;
};

// The entry of a character number, null when missing.
const CharaListEntry* GetCharaListEntry(int index);
// Reads the character's story battle table into the side's arcade progress -> the
// table index used, 0 when the file is missing or the entry is negative.
int LoadStoryBattleTable(int entry, int side, int choice);
