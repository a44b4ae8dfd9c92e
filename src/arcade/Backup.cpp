#include "arcade/Backup.h"

#include <cstring>

#include "board/am_sysdata.h"

int LastBackupError = 0;

namespace {
// The credit record could not be read at start-up (its read error), so it must not
// be written over.
int g_creditRecordUnread = 0;

constexpr int kReadAttempts = 3;

void DefaultRecord(PlatformRecords* records, int number) {
  int size = 0;
  uint8_t* bytes = PlatformRecord(records, number, &size);
  if (bytes) amSysDataGetDefaultRecord(number, bytes, size);
}

// Reads a platform record; a bad one gets its default, written back only when the
// stored copies are really bad (a device fault leaves them for the next start).
int LoadRecord(PlatformRecords* records, int number, bool writeDefault) {
  int r = ReadPlatformRecord(records, number);
  if (r == 0) return 0;
  DefaultRecord(records, number);
  if (writeDefault && IsRecordInvalid(r)) WritePlatformRecord(records, number);
  return r;
}

// Whether a record's contents are the board's own: read, or defaulted because the
// stored copies are bad (not because the device failed).
bool Known(int result) { return result == 0 || IsRecordInvalid(result); }
}  // namespace

int BackupLibraryUp() { return Arcade && Arcade->backupResult == 0 ? 1 : 0; }

void InitBackupRecordDesc(AmBackupRecordDesc* desc, int size, const char* tag, int device, int address,
                          int distance) {
  uint32_t packed = 0;
  for (int i = 0; i < 4; ++i) packed = packed << 8 | static_cast<uint8_t>(tag && tag[0] ? tag[i] : 0);
  for (int c = 0; c < 2; ++c) {
    desc->copy[c].device = device;
    desc->copy[c].address = address + c * distance;
    desc->copy[c].size = size;
    desc->copy[c].hasCrc = 1;
    desc->copy[c].hasTag = 1;
    desc->copy[c].tag = packed;
  }
}

void FillRecordFiller(uint8_t* filler, int size) {
  for (int k = 0; k < size; ++k) filler[k] = static_cast<uint8_t>(0xFF - 2 * k);
}

int IsRecordInvalid(int result) {
  return result == kAmBackupCrcError || result == kAmBackupTagError ? 1 : 0;
}

int ReadBackupRecord(const AmBackupRecordDesc* desc, void* image) {
  int r = 0;
  for (int i = 0; i < kReadAttempts; ++i) {
    r = amBackupRecordRead(desc, image);
    if (r != kAmBackupDeviceError) break;
  }
  return r;
}

int ReadPlatformRecord(PlatformRecords* records, int number) {
  AmBackupRecordDesc desc;
  uint8_t* bytes = PlatformRecord(records, number, nullptr);
  if (!bytes || amSysDataGetRecordDesc(number, &desc) != 0) return kAmBackupBadArgument;
  return ReadBackupRecord(&desc, bytes);
}

int WritePlatformRecord(PlatformRecords* records, int number) {
  AmBackupRecordDesc desc;
  uint8_t* bytes = PlatformRecord(records, number, nullptr);
  if (!bytes || amSysDataGetRecordDesc(number, &desc) != 0) return kAmBackupBadArgument;
  return amBackupRecordWrite(&desc, bytes);
}

void DefaultPlatformRecords(PlatformRecords* records) {
  for (int n = 0; n <= 10; ++n) DefaultRecord(records, n);
  records->creditRecordDirty = 0;
  records->resetGameRecords = 0;
  records->settingsLost = 0;
}

int LoadNonVolatileData(ArcadeContext* context) {
  GetNonVolatileInfo(&context->platformRecords, context->eepromResult == 0, context->sramResult == 0);
  return 0;
}

int GetNonVolatileInfo(PlatformRecords* records, int eepromUp, int sramUp) {
  DefaultPlatformRecords(records);
  records->resetGameRecords = 0;
  g_creditRecordUnread = 0;
  if (eepromUp) {
    int region = LoadRecord(records, 0, false);
    int copy = 0;
    for (int n = 1; n <= 4; ++n) copy = LoadRecord(records, n, true);
    uint8_t* r0 = PlatformRecord(records, 0, nullptr);
    uint8_t* r4 = PlatformRecord(records, 4, nullptr);
    // A region that could not be read is not a change of region.
    if (Known(region) && Known(copy) && r4[12] != r0[12]) {
      r4[12] = r0[12];
      WritePlatformRecord(records, 4);
      records->resetGameRecords = 1;
    }
    LoadRecord(records, 5, true);
    if (records->resetGameRecords) {
      ResetGameSettings();
      WriteGameSettings();
    } else {
      int r = ReadGameSettings();
      if (IsRecordInvalid(r)) {
        records->settingsLost = 1;
        ResetGameSettings();
        WriteGameSettings();
      }
    }
  }
  if (!sramUp) return 0;
  for (int n = 7; n <= 10; ++n) {
    int r = LoadRecord(records, n, true);
    if (n == 7 && !Known(r)) g_creditRecordUnread = r;
  }
  if (records->resetGameRecords || records->settingsLost) {
    ResetBookkeeping();
    WriteBookkeeping();
  } else {
    int r = ReadBookkeeping();
    if (IsRecordInvalid(r)) {
      // Lost bookkeeping takes the coin and credit counters with it.
      DefaultRecord(records, 7);
      if (WritePlatformRecord(records, 7) == 0) g_creditRecordUnread = 0;
      ResetBookkeeping();
      WriteBookkeeping();
    }
  }
  return 0;
}

int FlushPlatformRecords(PlatformRecords* records) {
  if (!records->creditRecordDirty) return 0;
  if (g_creditRecordUnread) return g_creditRecordUnread;
  int r = WritePlatformRecord(records, 7);
  if (r == 0) records->creditRecordDirty = 0;
  return r;
}

void ResetBackupState() {
  LastBackupError = 0;
  g_creditRecordUnread = 0;
  ResetGameSettingsState();
  ResetBookkeepingState();
  ResetPlayTimers();
}
