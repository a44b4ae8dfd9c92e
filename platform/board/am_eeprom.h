#pragma once
// The EEPROM: 8 KiB of non-volatile memory kept in <board dir>/eeprom.bin. Every
// write replaces the file whole through a temporary file, so a crash mid-write
// leaves the old or the new contents, never a mix. A missing or short file reads
// as erased (0xFF) where it has no bytes.
//   board.ini [Eeprom]: InitResult (0), ExitResult (0).
#include <cstdint>

constexpr uint32_t kAmEepromSize = 0x2000;
constexpr int kAmEepromNotStarted = -3;
constexpr int kAmEepromBadArgument = -2;
constexpr int kAmEepromWriteFailed = -5;

int amEepromInit();
int amEepromExit();
int amEepromRead(uint32_t address, void* buffer, uint32_t size);
int amEepromWrite(uint32_t address, const void* buffer, uint32_t size);
