/*
 * Answers each lookup with nothing: a null entry or index 0.
 */
#include "battle/MatchLoading.h"

const CharaListEntry* GetCharaListEntry(int index) { return nullptr; }
int LoadStoryBattleTable(int entry, int side, int choice) { return 0; }
