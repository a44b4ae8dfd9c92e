/*
 * Builds the default score table in place from a zeroed block.
 */
#include "arcade/RankingTable.h"

#include <cstring>

void SetDefaultRanking(RankingTable* table) {
  if (!table) return;
  std::memset(table, 0, sizeof *table);
  table->magic = kRankingMagic;
  for (int i = 0; i < kRankingRows; ++i) {
    RankingEntry& row = table->rows[i];
    // Rows 2 to 9 run from 270000 down to 165000, keeping the table best first.
    row.score = i == 0 ? 856000 : i == 1 ? 666600 : 300000 - 15000 * i;
    std::memcpy(row.initials, "CVO", 4);
    row.character = i;
    row.style = i % 3;
    row.palette = 0;
  }
}
