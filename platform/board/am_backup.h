#pragma once
// Backup records: a record is stored twice on the EEPROM or the SRAM, each copy
// opened by a CRC-32 (bytes 0-3) and, when the record has one, a tag (bytes 4-7).
// Device numbers: 0 the EEPROM system area (0x0000-0x0FFF), 1 the EEPROM game area
// (0x1000-0x1FFF), 2 the SRAM system area (0x0000-0x3FFF), 3 the SRAM game area
// (0x4000-0xFFFF); addresses are absolute device addresses, and SRAM addresses and
// sizes are multiples of 512.
//
// The CRC is the standard reflected CRC-32 (polynomial 0xEDB88320) over the stored
// bytes from byte 4 on; the tag is stored little-endian. A write puts the tag and
// the CRC into the caller's buffer, then writes copy 2 and, when that succeeded,
// copy 1; each copy reaches the store's file (written whole, flushed and synced)
// before the next begins, so a power loss at any point leaves one good copy. A
// read takes copy 1 when it is good, else copy 2; a good copy 2 found after a bad
// CRC or tag in copy 1 is written over copy 1. Only the stored size is read and
// written; the rest of the caller's buffer is left alone.
//
// Results: 0 success; -21 no such device; -22 address outside the device area;
// -23 CRC error; -24 tag error; -25 the device could not be read or written
// (a read answers this whenever no copy was good and one of them could not be
// read, so only -23 and -24 mean the record is really bad); -27 bad argument;
// -28 library not started.
//   board.ini [Backup]: InitResult (0), ExitResult (0).
#include <cstdint>

constexpr int kAmBackupOk = 0;
constexpr int kAmBackupNoDevice = -21;
constexpr int kAmBackupBadAddress = -22;
constexpr int kAmBackupCrcError = -23;
constexpr int kAmBackupTagError = -24;
constexpr int kAmBackupDeviceError = -25;
constexpr int kAmBackupBadArgument = -27;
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
// Reads the record into `buffer` (at least the copies' size).
int amBackupRecordRead(const AmBackupRecordDesc* desc, void* buffer);
// Puts the tag and CRC into `buffer` and writes both copies.
int amBackupRecordWrite(const AmBackupRecordDesc* desc, void* buffer);

namespace board {
// Test hooks. A power loss after `bytes` more bytes have reached the stores: the
// copy being written when the budget runs out keeps only its first bytes, and every
// later write of the library fails (-25) until the hook is cleared with -1.
void SetBackupPowerLoss(long bytes);
// After `after` more device reads, the next `count` reads of the library fail (-25).
void FailBackupReads(int count, int after = 0);
// Device writes of copies since the board was reset.
int BackupCopyWrites();
}  // namespace board
