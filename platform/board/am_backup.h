#pragma once
// Backup records: records stored twice with a CRC-32 and a tag on the EEPROM and
// SRAM devices. Device numbers: 0 the EEPROM system area (0x0000-0x0FFF), 1 the
// EEPROM game area (0x1000-0x1FFF), 2 the SRAM system area (0x0000-0x3FFF), 3 the
// SRAM game area (0x4000 to the end); addresses are absolute device addresses.
//   board.ini [Backup]: InitResult (0), ExitResult (0).
// Only the start and stop are here yet; the record reads and writes are to be
// completed with the backup records.
#include <cstdint>

constexpr int kAmBackupNotStarted = -28;

// One stored copy of a record.
struct AmBackupCopyDesc {
  int32_t device;
  int32_t address;
  int32_t size;
  int32_t hasCrc;
  int32_t hasTag;
  uint32_t tag;
};
// Both copies of a record.
struct AmBackupRecordDesc {
  AmBackupCopyDesc copy[2];
};

int amBackupInit();
int amBackupExit();
