// The battle's text tables over arbitrary text: the vector file, story battle
// tables (with a table choice), the character list and the type and finish files.
#include <cstdint>
#include <string>

#include "battle/BattleTables.h"
#include "battle/CharaList.h"
#include "battle/StoryBattleTable.h"
#include "battle/VectorTable.h"
#include "scenes/ArcadeProgress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the reader, the second the story table asked for.
  int reader = data[0] % 4;
  int choice = static_cast<int8_t>(data[1]);
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  switch (reader) {
    case 0: {
      VectorTables tables;
      if (ParseVectorTables(text.c_str(), &tables)) {
        for (const ReactionRow& row : tables.reactions) {
          if (row.name[31] != '\0') __builtin_trap();
        }
      }
      break;
    }
    case 1: {
      static ArcadeProgress table;
      int used = ParseStoryBattleTable(text.c_str(), choice, &table);
      if (table.battleCount < 0 || table.battleCount > kMaxStoryBattles) __builtin_trap();
      if (used >= 0 && choice >= 0 && used > choice) __builtin_trap();
      break;
    }
    case 2:
      LoadCharaList(text.c_str());
      for (int n = 0; n < kCharaListSlots; ++n) {
        const CharaListEntry* e = GetCharaListEntry(n);
        if (e && (e->File1[kCharaNameChars] || e->File2[kCharaNameChars])) __builtin_trap();
      }
      FreeCharaList();
      break;
    default:
      ReadTypeTable(text.c_str());
      ReadFinishList(text.c_str());
      GetFinishKind(choice & 0xFF, 1);
      FreeBattleTables();
      break;
  }
  return 0;
}
