#pragma once
// Play statistics and the ranking table, kept in the SRAM's game area.
#include <cstdint>

#include "arcade/BackupRecord.h"
#include "arcade/RankingTable.h"

// Per-character counters.
struct CharaPlayCounts {
  int32_t chosen;
  int32_t vsBattles;
  int32_t vsWins;
  int32_t vsLosses;
};

constexpr int kCharaPlayCountEntries = 40;

struct Bookkeeping {
  uint32_t marker;        // 0xF0FF0010
  int32_t TOTAL;          // seconds the game has run, over all runs
  int32_t GAME_COUNT;
  int32_t GAME_TIME;      // seconds
  int32_t VS_GAME_COUNT;
  int32_t VS_GAME_TIME;   // seconds
  CharaPlayCounts charaPlayCounts[kCharaPlayCountEntries];
  RankingTable ranking;
};
static_assert(sizeof(Bookkeeping) == 992, "the bookkeeping body is 992 bytes");

// The record image: header, body and filler; the first 1536 bytes are stored.
struct BookkeepingRecord {
  BackupRecordHeader header;
  Bookkeeping body;
  uint8_t filler[768];
};
static_assert(sizeof(BookkeepingRecord) == 1768, "the bookkeeping record buffer is 1768 bytes");

constexpr int kBookkeepingStoredSize = 1536;
constexpr int kBookkeepingDevice = 3;
constexpr int kBookkeepingAddress = 0x4000;

extern BookkeepingRecord BookkeepingImage;
// The loaded bookkeeping (the image's body); null until LoadBookkeeping.
extern Bookkeeping* LoadedBookkeeping;
extern AmBackupRecordDesc BookkeepingDesc;
extern int BookkeepingDescPending;
// Successful bookkeeping writes.
extern int BookkeepingGoodWrites;
// TOTAL as read at start-up: the base of UpdateTotalTime.
extern int32_t TotalTimeBase;

// Default image (memory only); nothing while the backup library is down.
void ResetBookkeeping();
// Backup-library results; -26 while it is down. A write is refused (with the read
// error) while the stored record could not be read at the last load.
int ReadBookkeeping();
int WriteBookkeeping();
// 1 when nothing is loaded, or the marker is right and no per-character counter is
// negative.
int ValidateBookkeeping();
// The start-up load; sets LoadedBookkeeping.
void LoadBookkeeping();
// The write result, or 0 when nothing is loaded.
int SaveBookkeepingIfLoaded();
// The counters of a character number, null when it has none.
CharaPlayCounts* GetCharaPlayCounts(int character);
// Once per frame: TOTAL = base + seconds since start-up, written when it changed.
void UpdateTotalTime();
// The game start-up's part: loads both records, keeps TOTAL as the base and starts
// the start-up stopwatch.
void LoadGameRecords();
// Forgets the loaded bookkeeping, the descriptor and the counts (a new run).
void ResetBookkeepingState();
