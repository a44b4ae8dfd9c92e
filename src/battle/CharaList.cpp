/*
 * Builds the table of characters from INI text and answers lookups by number and by name.
 * LoadCharaList drops the old table, fills the slots whose section exists, then turns the names
 * under CharaNum1 and CharaNum2 into entry numbers, and publishes the result in g_list last. The
 * lookups through g_list give null, -1 or 0 while no list is loaded. Entries belong to the list,
 * so a pointer from GetCharaListEntry dies at the next LoadCharaList or FreeCharaList.
 */
#include "battle/CharaList.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Dxtools/IniFile.h"
#include "battle/BattleObject.h"
#include "battle/BattleText.h"

namespace {

CharaList* g_list = nullptr;

void DeleteList(CharaList* list) {
  if (!list) return;
  for (CharaListEntry* entry : list->entries) delete entry;
  delete list;
}

// The key's value (at most `chars` characters) into `buffer`; "" when missing.
void ReadText(IniFile& ini, const char* section, const char* key, char* buffer, int chars) {
  // Cleared first so a missing key leaves an empty text. The write at buffer[chars] ends a value
  // of full length, so the caller must provide chars + 1 bytes.
  buffer[0] = '\0';
  ini.GetKeyString(section, key, buffer, chars);
  buffer[chars] = '\0';
}

int32_t ReadInt(IniFile& ini, const char* section, const char* key) {
  const char* v = ini.GetValue(section, key);
  return v ? IniValueInt(v) : 0;
}

// If entry 7 names the character of entry 12, the result is 12; a name that no entry carries gives
// 7, and an empty one -1.
int32_t Resolve(const CharaList* list, const CharaListEntry& entry, const std::string& name) {
  if (name.empty()) return -1;
  int found = FindCharaInList(list, name.c_str());
  return found >= 0 ? found : entry.number;
}

}  // namespace

void LoadCharaList(const char* text) {
  FreeCharaList();
  IniFile ini;
  std::string storage;
  AttachIniCopy(ini, storage, text);
  auto* list = new CharaList{};
  // The names wait here until the slots are filled, because a section may name a character of a
  // later section.
  std::string refs[kCharaListSlots][2];
  for (int n = 0; n < kCharaListSlots; ++n) {
    char section[16];
    std::snprintf(section, sizeof section, "CharaNo_%03d", n);
    if (!ini.SelectSection(section)) continue;
    auto* entry = new CharaListEntry{};
    entry->number = n;
    ReadText(ini, section, "Name", entry->Name, kCharaNameChars);
    ReadText(ini, section, "File1", entry->File1, kCharaNameChars);
    ReadText(ini, section, "File2", entry->File2, kCharaNameChars);
    entry->CharaNum1 = -1;
    entry->CharaNum2 = -1;
    entry->GiantFlag = ReadInt(ini, section, "GiantFlag");
    entry->TagType = ReadInt(ini, section, "TagType");
    char ref[kCharaRefChars + 1];
    ReadText(ini, section, "CharaNum1", ref, kCharaRefChars);
    refs[n][0] = ref;
    ReadText(ini, section, "CharaNum2", ref, kCharaRefChars);
    refs[n][1] = ref;
    list->entries[n] = entry;
  }
  for (int n = 0; n < kCharaListSlots; ++n) {
    CharaListEntry* entry = list->entries[n];
    if (!entry) continue;
    entry->CharaNum1 = Resolve(list, *entry, refs[n][0]);
    entry->CharaNum2 = Resolve(list, *entry, refs[n][1]);
  }
  g_list = list;
}

void FreeCharaList() {
  DeleteList(g_list);
  g_list = nullptr;
}

const CharaListEntry* GetCharaListEntry(int index) {
  if (!g_list || index < 0 || index >= kCharaListSlots) return nullptr;
  return g_list->entries[index];
}

int FindCharaInList(const CharaList* list, const char* name) {
  if (!list || !name) return -1;
  for (const CharaListEntry* entry : list->entries) {
    if (entry && std::strcmp(entry->Name, name) == 0) return entry->number;
  }
  return -1;
}

int FindCharaByName(const char* name) { return FindCharaInList(g_list, name); }

int CharaHasFile2(const CharaListEntry* entry) { return entry && entry->File2[0] && entry->File2[0] != '0'; }

int32_t GetCharaGiantFlag(const BattleObject* object) {
  const CharaListEntry* entry = object ? GetCharaListEntry(object->chara) : nullptr;
  return entry ? entry->GiantFlag : 0;
}

int32_t GetCharaTagType(int chara) {
  const CharaListEntry* entry = GetCharaListEntry(chara);
  return entry ? entry->TagType : 0;
}
