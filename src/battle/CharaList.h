#pragma once
// The cast: the character list of ".\charaselect.txt" (sections "CharaNo_%03d"),
// read at the title from a text the title holds and frees; the list keeps no text.
#include <cstdint>

struct BattleObject;

constexpr int kCharaListSlots = 200;
constexpr int kCharaNameChars = 32;
constexpr int kCharaRefChars = 256;

struct CharaListEntry {
  int32_t number;
  char Name[48];  // at most 32 characters
  char File1[kCharaNameChars + 1];
  char File2[kCharaNameChars + 1];  // first character '0': no second style
  int32_t CharaNum1;                // entry number of the named character, own number, or -1
  int32_t CharaNum2;
  int32_t GiantFlag;
  int32_t TagType;
};

// A list of 200 slots, null where no section was found.
struct CharaList {
  CharaListEntry* entries[kCharaListSlots];
};

// Replaces the current list with one built from the text (null: an empty list).
void LoadCharaList(const char* text);
void FreeCharaList();
// The entry of a number, or null.
const CharaListEntry* GetCharaListEntry(int index);
// The number of the entry whose Name is exactly `name`, or -1.
int FindCharaByName(const char* name);
int FindCharaInList(const CharaList* list, const char* name);
// 1 when the entry's second style exists (File2 set and not starting with '0').
int CharaHasFile2(const CharaListEntry* entry);

// GiantFlag of the object's character, TagType of a character number; 0 when the
// list or the entry is missing.
int32_t GetCharaGiantFlag(const BattleObject* object);
int32_t GetCharaTagType(int chara);
