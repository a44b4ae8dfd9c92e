/*
 * Keeps a record as two copies in the board's EEPROM or SRAM, so that one damaged or half-written
 * copy need not lose it. A read checks the first copy's CRC and tag, falls back to the second and,
 * if the first was read but found bad, rewrites it; a write stores the second copy and then the
 * first. Both refuse to work until amBackupInit has succeeded. Counters used by DeviceRead and
 * DeviceWrite can imitate failing reads and a power cut part way through a write.
 */
#include "board/am_backup.h"

#include <cstring>
#include <vector>

#include "board/am_eeprom.h"
#include "board/am_sram.h"
#include "board/board_internal.h"

namespace {
bool g_started = false;
long g_powerBudget = -1;  // bytes the stores still take; -1 no limit
bool g_powerLost = false;
int g_failReads = 0;
int g_readsBeforeFailing = 0;
int g_copyWrites = 0;

struct Area {
  bool sram;
  uint32_t start, end;
};
// Indexed by a copy's device number, with `end` exclusive.
const Area kAreas[4] = {{false, 0x0000, 0x1000}, {false, 0x1000, 0x2000}, {true, 0x0000, 0x4000},
                        {true, 0x4000, 0x10000}};

struct CrcTable {
  uint32_t entry[256];
  // Each entry is the CRC step for one byte value with the reflected polynomial, which lets Crc32
  // take a byte at a time.
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[i] = c;
    }
  }
};

uint32_t Crc32(const uint8_t* p, size_t n) {
  static const CrcTable table;
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table.entry[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  // With the inversions before and after, this is the common CRC-32: the text 123456789 gives
  // 0xCBF43926.
  return c ^ 0xFFFFFFFFu;
}

uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

int CheckCopy(const AmBackupCopyDesc& c) {
  if (c.device < 0 || c.device > 3) return kAmBackupNoDevice;
  if (c.size <= 0) return kAmBackupBadArgument;
  // The CRC takes bytes 0 to 3 and the tag bytes 4 to 7, so a tag needs eight bytes even without a
  // CRC.
  if ((c.hasTag && c.size < 8) || (c.hasCrc && c.size < 4)) return kAmBackupBadArgument;
  const Area& a = kAreas[c.device];
  if (c.address < 0) return kAmBackupBadAddress;
  uint32_t address = static_cast<uint32_t>(c.address), size = static_cast<uint32_t>(c.size);
  // Comparing the size with the room left avoids an overflowing sum: at 0x1F00 on device 1 there
  // are 0x100 bytes left, so 0x200 is refused.
  if (address < a.start || address > a.end || size > a.end - address) return kAmBackupBadAddress;
  if (a.sram && (address % 512 != 0 || size % 512 != 0)) return kAmBackupBadArgument;
  return kAmBackupOk;
}

int DeviceRead(const AmBackupCopyDesc& c, uint8_t* out) {
  if (g_failReads > 0) {
    // After FailBackupReads(2, 1) one read passes, the next two fail and later ones go through.
    if (g_readsBeforeFailing > 0) {
      --g_readsBeforeFailing;
    } else {
      --g_failReads;
      return kAmBackupDeviceError;
    }
  }
  uint32_t address = static_cast<uint32_t>(c.address), size = static_cast<uint32_t>(c.size);
  int r = kAreas[c.device].sram ? amSramRead(address, out, size) : amEepromRead(address, out, size);
  return r == 0 ? kAmBackupOk : kAmBackupDeviceError;
}

int DeviceWrite(const AmBackupCopyDesc& c, const uint8_t* bytes) {
  if (g_powerLost) return kAmBackupDeviceError;
  uint32_t address = static_cast<uint32_t>(c.address), size = static_cast<uint32_t>(c.size);
  bool torn = false;
  // With a budget of 700 and two 512-byte copies, the first write is stored whole, the second gets
  // 188 bytes and fails, and later writes are refused until the power state is set again.
  if (g_powerBudget >= 0 && static_cast<long>(size) > g_powerBudget) {
    size = static_cast<uint32_t>(g_powerBudget);
    torn = true;
  }
  int r = 0;
  if (size > 0) r = kAreas[c.device].sram ? amSramWrite(address, bytes, size) : amEepromWrite(address, bytes, size);
  if (g_powerBudget >= 0) g_powerBudget -= size;
  if (torn) {
    g_powerLost = true;
    return kAmBackupDeviceError;
  }
  if (r != 0) return kAmBackupDeviceError;
  ++g_copyWrites;
  return kAmBackupOk;
}

// The copy's bytes with its tag and CRC put in.
void Seal(const AmBackupCopyDesc& c, uint8_t* bytes) {
  // The tag goes in first because the CRC covers it.
  if (c.hasTag) Put32(bytes + 4, c.tag);
  if (c.hasCrc) Put32(bytes, Crc32(bytes + 4, static_cast<size_t>(c.size) - 4));
}

int Verify(const AmBackupCopyDesc& c, const uint8_t* bytes) {
  if (c.hasCrc && Get32(bytes) != Crc32(bytes + 4, static_cast<size_t>(c.size) - 4)) return kAmBackupCrcError;
  if (c.hasTag && Get32(bytes + 4) != c.tag) return kAmBackupTagError;
  return kAmBackupOk;
}

int ReadCopy(const AmBackupCopyDesc& c, std::vector<uint8_t>* out) {
  out->assign(static_cast<size_t>(c.size), 0);
  int r = DeviceRead(c, out->data());
  return r != kAmBackupOk ? r : Verify(c, out->data());
}

// Tells a copy that was read but holds bad contents from one the device failed to read.
bool RecordError(int r) { return r == kAmBackupCrcError || r == kAmBackupTagError; }

int CheckRecord(const AmBackupRecordDesc* desc, const void* buffer) {
  if (!g_started) return kAmBackupNotStarted;
  if (!desc || !buffer) return kAmBackupBadArgument;
  for (const AmBackupCopyDesc& c : desc->copy) {
    int r = CheckCopy(c);
    if (r != kAmBackupOk) return r;
  }
  // Both copies are made from one caller buffer, which must hold this many bytes.
  if (desc->copy[0].size != desc->copy[1].size) return kAmBackupBadArgument;
  return kAmBackupOk;
}
}  // namespace

int amBackupInit() {
  int r = static_cast<int>(board::IniInt("Backup", "InitResult", 0));
  g_started = r == 0;
  board::LogCall("amBackupInit", r);
  return r;
}

int amBackupExit() {
  int r = g_started ? static_cast<int>(board::IniInt("Backup", "ExitResult", 0)) : kAmBackupNotStarted;
  g_started = false;
  board::LogCall("amBackupExit", r);
  return r;
}

int amBackupRecordRead(const AmBackupRecordDesc* desc, void* buffer) {
  int r = CheckRecord(desc, buffer);
  if (r != kAmBackupOk) return r;
  std::vector<uint8_t> first, second;
  int r1 = ReadCopy(desc->copy[0], &first);
  if (r1 == kAmBackupOk) {
    std::memcpy(buffer, first.data(), first.size());
    return kAmBackupOk;
  }
  int r2 = ReadCopy(desc->copy[1], &second);
  if (r2 == kAmBackupOk) {
    if (RecordError(r1)) {
      // Copy 1 is bad: repair it from copy 2, sealed for copy 1's own tag.
      std::vector<uint8_t> repaired = second;
      Seal(desc->copy[0], repaired.data());
      // The repair's result does not reach the caller, whose data is good either way.
      DeviceWrite(desc->copy[0], repaired.data());
    }
    std::memcpy(buffer, second.data(), second.size());
    return kAmBackupOk;
  }
  // Neither copy is good. Only when both were read and found bad is the record
  // itself bad; an unreadable copy may still hold the record.
  if (!RecordError(r1) || !RecordError(r2)) return kAmBackupDeviceError;
  return r1;
}

int amBackupRecordWrite(const AmBackupRecordDesc* desc, void* buffer) {
  int r = CheckRecord(desc, buffer);
  if (r != kAmBackupOk) return r;
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t size = static_cast<size_t>(desc->copy[0].size);
  // Copied before sealing, as the copies can have different tags. The caller's own buffer is then
  // sealed as the first copy, so its leading bytes change when a CRC or tag is used.
  std::vector<uint8_t> second(bytes, bytes + size);
  Seal(desc->copy[1], second.data());
  Seal(desc->copy[0], bytes);
  // The first copy is not touched until the second is stored whole. A cut in this write leaves the
  // first as it was; a cut in the next leaves the new record in the second.
  r = DeviceWrite(desc->copy[1], second.data());
  if (r != kAmBackupOk) return r;
  return DeviceWrite(desc->copy[0], bytes);
}

namespace board {
void ResetBackupLib() {
  g_started = false;
  g_powerBudget = -1;
  g_powerLost = false;
  g_failReads = 0;
  g_readsBeforeFailing = 0;
  g_copyWrites = 0;
}

void SetBackupPowerLoss(long bytes) {
  g_powerBudget = bytes < 0 ? -1 : bytes;
  // Setting a budget also brings the power back.
  g_powerLost = false;
}

void FailBackupReads(int count, int after) {
  g_failReads = count < 0 ? 0 : count;
  g_readsBeforeFailing = after < 0 ? 0 : after;
}

int BackupCopyWrites() { return g_copyWrites; }
}  // namespace board
