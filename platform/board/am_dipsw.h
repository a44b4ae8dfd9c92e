#pragma once
// DIP switches, the TEST and SERVICE push switches and the output setting.
//   board.ini [Dipsw]: Value (DIP byte, 0; bits 4 to 6 pick the screen size),
//   InitResult (0), ExitResult (0).
#include <cstdint>

constexpr int kAmDipswNotStarted = -3;
constexpr int kAmDipswBadArgument = -2;
constexpr int kAmDipswBusy = -7;
constexpr int kAmDipswNoRequest = -8;
// Push-switch bits.
constexpr uint8_t kAmPushswTest = 0x01;
constexpr uint8_t kAmPushswService = 0x02;

int amDipswInit();
int amDipswExit();
// The DIP switch byte (bit set = switch on).
int amDipswGetData(uint8_t* dip);
// The push switches now (bit 0 TEST, bit 1 SERVICE).
int amDipswGetPushsw(uint8_t* push);
int amDipswSetOutput(uint8_t value);
// Starts an asynchronous push-switch read; the next response call returns it.
int amDipswRequestGetPushsw();
// The answer of the last request: 0 and the switches; kAmDipswNoRequest when no
// request is waiting. `flags` is unused (0).
int amDipswResponseGetPushsw(uint8_t* push, int flags);

namespace board {
// Test hook: the last output setting (-1 before any).
int DipswOutput();
}  // namespace board
