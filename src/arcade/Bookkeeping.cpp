/*
 * Holds the play statistics and the ranking in one memory image and moves it between that image
 * and the SRAM through the backup library. At start-up the image is read, replaced by defaults if
 * its stored form is bad, checked, and published through LoadedBookkeeping. Other code then
 * changes the body in place and calls a write function. A device error at load blocks later writes
 * until a read succeeds or the image is reset.
 */
#include "arcade/Bookkeeping.h"

#include <cstring>

#include "arcade/GameSettings.h"
#include "arcade/PlayTimer.h"

BookkeepingRecord BookkeepingImage = {};
Bookkeeping* LoadedBookkeeping = nullptr;
AmBackupRecordDesc BookkeepingDesc = {};
int BookkeepingDescPending = 1;
int BookkeepingGoodWrites = 0;
int32_t TotalTimeBase = 0;

namespace {
// The read error of the last load; while it is non-zero, WriteBookkeeping returns it instead of
// writing.
int g_unreadError = 0;

// Character number -> entry of the counters (-1: none).
const int8_t kCharaEntry[100] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, -1,
    19, -1, 20, 21, -1, 22, -1, -1, 23, 24, 25, 26, 27, 28, 29, 30, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The second copy lies directly behind the first: 0x4000 + 1536 = 0x4600.
void BuildDesc() {
  if (!BookkeepingDescPending) return;
  InitBackupRecordDesc(&BookkeepingDesc, kBookkeepingStoredSize, "KTQW", kBookkeepingDevice, kBookkeepingAddress,
                       kBookkeepingStoredSize);
  BookkeepingDescPending = 0;
}

void DefaultBody(Bookkeeping* b) {
  std::memset(b, 0, sizeof *b);
  b->marker = kBackupBodyMarker;
  SetDefaultRanking(&b->ranking);
}

// Unlike ResetBookkeeping, this leaves g_unreadError alone, so the load can put defaults in and
// still block writes.
void ResetImage() {
  std::memset(&BookkeepingImage, 0, sizeof BookkeepingImage);
  BookkeepingImage.header.crc = kResetImageCrc;
  BookkeepingImage.header.tag = 0;
  DefaultBody(&BookkeepingImage.body);
  FillRecordFiller(BookkeepingImage.filler, sizeof BookkeepingImage.filler);
}
}  // namespace

void ResetBookkeeping() {
  if (!BackupLibraryUp()) return;
  BuildDesc();
  ResetImage();
  g_unreadError = 0;
}

int ReadBookkeeping() {
  if (!BackupLibraryUp()) return kBackupLibraryDown;
  BuildDesc();
  int r = ReadBackupRecord(&BookkeepingDesc, &BookkeepingImage);
  if (r != 0) LastBackupError = r;
  else g_unreadError = 0;
  return r;
}

int WriteBookkeeping() {
  if (!BackupLibraryUp()) return kBackupLibraryDown;
  BuildDesc();
  if (g_unreadError != 0) {
    LastBackupError = g_unreadError;
    return g_unreadError;
  }
  int r = amBackupRecordWrite(&BookkeepingDesc, &BookkeepingImage);
  if (r != 0) LastBackupError = r;
  else ++BookkeepingGoodWrites;
  return r;
}

int ValidateBookkeeping() {
  const Bookkeeping* b = LoadedBookkeeping;
  if (!b) return 1;
  if (b->marker != kBackupBodyMarker) return 0;
  // Only the counters per character are checked for sign; the totals and the ranking are not.
  for (const CharaPlayCounts& c : b->charaPlayCounts) {
    if (c.chosen < 0 || c.vsBattles < 0 || c.vsWins < 0 || c.vsLosses < 0) return 0;
  }
  return 1;
}

void LoadBookkeeping() {
  if (!BackupLibraryUp()) {
    ResetBookkeeping();
    WriteBookkeeping();
  } else {
    BuildDesc();
    int r = ReadBookkeeping();
    if (r != 0) {
      if (IsRecordInvalid(r)) {
        // The reset also clears g_unreadError, so it has to come before the write.
        ResetBookkeeping();
        WriteBookkeeping();
      } else {
        // The device failed: count on defaults, keep the stored copies for the next start.
        ResetImage();
        g_unreadError = r;
      }
    }
  }
  LoadedBookkeeping = &BookkeepingImage.body;
  // With the library down, the reset and the write above return early. A still zeroed image then
  // fails on its marker and gets its defaults here.
  if (!ValidateBookkeeping()) DefaultBody(LoadedBookkeeping);
}

int SaveBookkeepingIfLoaded() { return LoadedBookkeeping ? WriteBookkeeping() : 0; }

CharaPlayCounts* GetCharaPlayCounts(int character) {
  if (!LoadedBookkeeping || character < 0 || character >= 100 || kCharaEntry[character] < 0) return nullptr;
  return &LoadedBookkeeping->charaPlayCounts[kCharaEntry[character]];
}

void UpdateTotalTime() {
  if (!LoadedBookkeeping) return;
  // The sum is formed unsigned because signed overflow would be undefined. A base of 1000 and 5
  // seconds on the stopwatch give 1005.
  int32_t total = static_cast<int32_t>(static_cast<uint32_t>(TotalTimeBase) +
                                       static_cast<uint32_t>(GetPlayTimerSeconds(&StartupPlayTimer)));
  // Called every frame, this limits the SRAM writes to frames where the second has changed.
  if (total == LoadedBookkeeping->TOTAL) return;
  LoadedBookkeeping->TOTAL = total;
  WriteBookkeeping();
}

void LoadGameRecords() {
  LoadBookkeeping();
  LoadGameSettings();
  // The base is taken before the stopwatch starts, since UpdateTotalTime later overwrites TOTAL.
  TotalTimeBase = LoadedBookkeeping ? LoadedBookkeeping->TOTAL : 0;
  StartPlayTimer(&StartupPlayTimer);
}

void ResetBookkeepingState() {
  std::memset(&BookkeepingImage, 0, sizeof BookkeepingImage);
  LoadedBookkeeping = nullptr;
  BookkeepingDesc = {};
  BookkeepingDescPending = 1;
  BookkeepingGoodWrites = 0;
  TotalTimeBase = 0;
  g_unreadError = 0;
}
