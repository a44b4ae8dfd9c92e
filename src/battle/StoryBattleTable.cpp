/*
 * Turns a story battle text file into the battle rows of one side's arcade record. The loader
 * picks the file from the character list and the record's Ex variant, the parser walks the text
 * line by line to the chosen table, and each row is then stored by field. When the text is
 * refused, the loader puts a single battle in its place, so the record still has one to fight.
 */
#include "battle/StoryBattleTable.h"

#include <cstdio>
#include <cstring>

#include "Dxtools/AppUtil.h"
#include "app/FileAccess.h"
#include "battle/BattleState.h"
#include "battle/BattleText.h"
#include "battle/CharaList.h"
#include "scenes/ArcadeProgress.h"

namespace {

// The fixed battle of a special arcade run.
constexpr int32_t kSpecialOpponent = 27;
constexpr int32_t kSpecialStage = 33;

// A row as the file gives it; the partner slots keep the 255 of the cleared table.
void SetRow(ArcadeProgress* record, int row, int32_t opponent, int32_t stage, int32_t value5, int32_t flags,
            int32_t talk, int32_t value8) {
  StoryBattleRow& r = record->battleTable[row];
  r.opponent = opponent;
  r.stage = stage;
  r.extra1 = value5;
  r.flags = flags;
  r.talk = talk;
  r.extra2 = value8;
}

bool ReadRow(LineCursor& line, int32_t values[6]) {
  if (!line.NextLine()) return false;
  for (int i = 0; i < 6; ++i) {
    if (!line.Int32(&values[i])) return false;
  }
  return true;
}

}  // namespace

int ParseStoryBattleTable(const char* text, int choice, ArcadeProgress* table) {
  if (!table) return -1;
  ClearStoryBattleTable(table);
  if (!text) return -1;
  LineCursor line(text);
  int32_t tables = 0;
  if (!line.NextLine() || !line.Int32(&tables) || tables <= 0) return -1;
  // The unsigned cast keeps the random remainder at 0 or above. With 3 tables, choice 5 becomes 2
  // and choice -1 becomes 0, 1 or 2.
  int chosen = choice < 0 ? static_cast<int>(static_cast<uint32_t>(NextRandom()) % static_cast<uint32_t>(tables))
                          : choice > tables - 1 ? tables - 1
                                                : choice;
  for (int t = 0;; ++t) {
    int32_t count = 0;
    if (!line.NextLine() || !line.Int32(&count)) {
      ClearStoryBattleTable(table);
      return -1;
    }
    // Tables have no index to jump by, so the rows before the chosen one must be read to reach its
    // count line. Nothing is stored yet, so a failure here leaves the table cleared.
    if (t < chosen) {
      for (int32_t r = 0; r < count; ++r) {
        int32_t values[6];
        if (!ReadRow(line, values)) return -1;
      }
      continue;
    }
    // Rows past kMaxStoryBattles stay unread, which is harmless because parsing ends with this
    // table.
    int32_t stored = count < 0 ? 0 : count > kMaxStoryBattles ? kMaxStoryBattles : count;
    for (int r = 0; r < stored; ++r) {
      int32_t v[6];
      if (!ReadRow(line, v)) {
        ClearStoryBattleTable(table);
        return -1;
      }
      SetRow(table, r, v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    table->battleCount = stored;
    return chosen;
  }
}

int FormatStoryBattleTablePath(char* path, unsigned capacity, const char* name, int ex) {
  if (!path || capacity == 0 || !name) return 0;
  int n = std::snprintf(path, capacity, ".\\story\\battle\\%s%s_table.txt", name, ex ? "Ex" : "");
  // snprintf returns the length it needed, so a result equal to capacity already means a cut path.
  if (n >= 0 && static_cast<unsigned>(n) < capacity) return 1;
  path[0] = '\0';
  return 0;
}

int LoadStoryBattleTable(int entry, int side, int choice) {
  if (side < 0 || side > 1) return 0;
  ArcadeProgress* table = &SideArcadeProgress[side];
  ClearStoryBattleTable(table);
  if (entry < 0) return 0;
  if (SpecialArcade) {
    table->battleCount = 1;
    SetRow(table, 0, kSpecialOpponent, kSpecialStage, 0, 0, 0, 0);
    return 0;
  }
  const CharaListEntry* chara = GetCharaListEntry(entry);
  char path[300];
  char* text = nullptr;
  if (chara && FormatStoryBattleTablePath(path, sizeof path, chara->Name, table->exVariant == 1)) {
    text = LoadTextFile(path);
  }
  int used = text ? ParseStoryBattleTable(text, choice, table) : -1;
  HeapFreeCounted(text);
  if (used < 0) {
    ClearStoryBattleTable(table);
    table->battleCount = 1;
    table->battleTable[0].opponent = 0;
    return 0;
  }
  return used;
}
