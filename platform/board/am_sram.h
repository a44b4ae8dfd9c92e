#pragma once
// The battery-backed SRAM: 64 KiB kept in <board dir>/sram.bin, written like the
// EEPROM (whole file, atomically). A missing or short file reads as 0 where it has
// no bytes.
//   board.ini [Sram]: InitResult (0), ExitResult (0).
#include <cstdint>

constexpr uint32_t kAmSramSize = 0x10000;
constexpr int kAmSramNotStarted = -3;
constexpr int kAmSramBadArgument = -2;
constexpr int kAmSramWriteFailed = -5;

int amSramInit();
int amSramExit();
int amSramRead(uint32_t address, void* buffer, uint32_t size);
int amSramWrite(uint32_t address, const void* buffer, uint32_t size);
