#pragma once
// The top-ten table of arcade runs, stored inside the bookkeeping record.
#include <cstdint>

// One row (32 bytes).
struct RankingEntry {
  int64_t score;
  char initials[4];  // up to three letters, zero-terminated, the rest 0
  int32_t reserved0;
  int32_t character;
  int32_t style;     // 0 to 2
  int32_t palette;
  int32_t reserved1;
};
static_assert(sizeof(RankingEntry) == 32, "a ranking row is 32 bytes");

constexpr uint32_t kRankingMagic = 0xFFF00002u;
constexpr int kRankingRows = 10;

// The table (328 bytes): magic, a reserved word and the rows, best first.
struct RankingTable {
  uint32_t magic;
  uint32_t reserved;
  RankingEntry rows[kRankingRows];
};
static_assert(sizeof(RankingTable) == 328, "the ranking table is 328 bytes");

// Clears the table and puts in the magic and the ten default rows.
void SetDefaultRanking(RankingTable* table);
