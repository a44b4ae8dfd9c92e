#pragma once
// A character's story battle tables (".\story\battle\<Name>_table.txt", or
// "<Name>Ex_table.txt"): the number of tables, then per table its battle count and
// that many rows of six integers (opponent, stage, value 5, flags, talk script,
// value 8). One chosen table fills a side's battle table in its arcade run record.
#include <cstdint>

struct ArcadeProgress;

// The story event battle's opponent, and the flags of a won battle's row.
constexpr int32_t kStoryEventOpponent = 32;
constexpr int32_t kRowRouteMapFlag = 4;
constexpr int32_t kRowEndingFlag = 16;

// Reads table `choice` of a table file's text into the record's battle table and
// battle count (cleared first): a choice past the last table takes the last, a
// negative one a random table. The table index used; -1 when the text is refused
// (no table count above 0, a table or row cut short, a number missing), leaving the
// table cleared. The record's other fields are not touched.
int ParseStoryBattleTable(const char* text, int choice, ArcadeProgress* record);
// The story table of character list entry `entry` into the side's arcade run record
// (SideArcadeProgress, the Ex table when its exVariant is 1):
// the table index used; 0 when the entry is negative or the file is missing or
// refused (then one battle against opponent 0). A special arcade run gets its one
// fixed battle.
int LoadStoryBattleTable(int entry, int side, int choice);
// ".\story\battle\<name>[Ex]_table.txt"; 0 when it does not fit.
int FormatStoryBattleTablePath(char* path, unsigned capacity, const char* name, int ex);
