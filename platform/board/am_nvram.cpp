// The two non-volatile stores, each a file of the board folder.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/am_eeprom.h"
#include "board/am_sram.h"
#include "board/board_config.h"
#include "board/board_internal.h"
#include "host/files.h"

namespace {
// One store's fixed description and its live contents. `bytes` mirrors the file: reads are served
// from it, and each write saves the whole of it.
struct Store {
  const char* section;
  const char* file;
  uint32_t size;
  uint8_t erased;
  bool started = false;
  std::vector<uint8_t> bytes;
};
Store g_eeprom{"Eeprom", "eeprom.bin", kAmEepromSize, 0xFF};
Store g_sram{"Sram", "sram.bin", kAmSramSize, 0x00};

int Init(Store& s) {
  int r = static_cast<int>(board::IniInt(s.section, "InitResult", 0));
  s.started = r == 0;
  // Filled with the erased value before loading, so a file that is absent or too short leaves
  // defined contents: `size` bytes, whatever was read.
  s.bytes.assign(s.size, s.erased);
  if (s.started) {
    std::vector<uint8_t> file;
    if (host::ReadWholeFile(board::BoardFile(s.file), &file)) {
      if (file.size() != s.size) {
        std::fprintf(stderr, "%s holds %zu bytes, not %u; the rest reads as erased\n", s.file,
                     file.size(), s.size);
      }
      // A longer file is cut to the store's size and a shorter one fills only the front.
      std::memcpy(s.bytes.data(), file.data(), file.size() < s.size ? file.size() : s.size);
    }
  }
  return r;
}

int Exit(Store& s, int notStarted) {
  int r = s.started ? static_cast<int>(board::IniInt(s.section, "ExitResult", 0)) : notStarted;
  // Nothing needs saving here, because every successful write has already reached the file.
  s.started = false;
  return r;
}

bool InRange(const Store& s, uint32_t address, uint32_t size) {
  // Subtracting avoids overflow: address 16 with size 0xFFFFFFF8 would add up to 8 in 32 bits and
  // seem to fit. A size of 0 is accepted right up to the end of the store.
  return address <= s.size && size <= s.size - address;
}

int Read(Store& s, uint32_t address, void* buffer, uint32_t size, int notStarted, int bad) {
  if (!s.started) return notStarted;
  if (!buffer || !InRange(s, address, size)) return bad;
  std::memcpy(buffer, s.bytes.data() + address, size);
  return 0;
}

int Write(Store& s, uint32_t address, const void* buffer, uint32_t size, int notStarted, int bad,
          int failed) {
  if (!s.started) return notStarted;
  if (!buffer || !InRange(s, address, size)) return bad;
  // Changes a copy first, so a failed save leaves the contents in memory as they were and later
  // reads do not return unsaved data.
  std::vector<uint8_t> next = s.bytes;
  std::memcpy(next.data() + address, buffer, size);
  host::MakeDirectories(board::Config().dir);
  if (!host::WriteWholeFile(board::BoardFile(s.file), next.data(), next.size())) return failed;
  s.bytes.swap(next);
  return 0;
}
}  // namespace

int amEepromInit() {
  int r = Init(g_eeprom);
  board::LogCall("amEepromInit", r);
  return r;
}
int amEepromExit() {
  int r = Exit(g_eeprom, kAmEepromNotStarted);
  board::LogCall("amEepromExit", r);
  return r;
}
int amEepromRead(uint32_t address, void* buffer, uint32_t size) {
  return Read(g_eeprom, address, buffer, size, kAmEepromNotStarted, kAmEepromBadArgument);
}
int amEepromWrite(uint32_t address, const void* buffer, uint32_t size) {
  return Write(g_eeprom, address, buffer, size, kAmEepromNotStarted, kAmEepromBadArgument,
               kAmEepromWriteFailed);
}

int amSramInit() {
  int r = Init(g_sram);
  board::LogCall("amSramInit", r);
  return r;
}
int amSramExit() {
  int r = Exit(g_sram, kAmSramNotStarted);
  board::LogCall("amSramExit", r);
  return r;
}
int amSramRead(uint32_t address, void* buffer, uint32_t size) {
  return Read(g_sram, address, buffer, size, kAmSramNotStarted, kAmSramBadArgument);
}
int amSramWrite(uint32_t address, const void* buffer, uint32_t size) {
  return Write(g_sram, address, buffer, size, kAmSramNotStarted, kAmSramBadArgument, kAmSramWriteFailed);
}

namespace board {
// Drops only the copies in memory; the files stay, and the next successful init loads them again.
void ResetNvram() {
  g_eeprom.started = false;
  g_eeprom.bytes.clear();
  g_sram.started = false;
  g_sram.bytes.clear();
}
}  // namespace board
