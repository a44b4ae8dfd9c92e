#pragma once
// The hardware monitor: CPU temperature against two thresholds, a caution latch
// the board keeps, and the fans.
//   board.ini [Monitor]: Caution (0; 1 = latched at power-on), Temperature (45,
//   degrees), FanRpm (3000), InitResult (0), ExitResult (0).
#include <cstdint>

constexpr int kAmHmOverTemperature = 4;
constexpr int kAmHmNotStarted = -3;
constexpr int kAmHmBadThreshold = -2;
constexpr int kAmHmNotEnabled = -5;

int amHmInit();
int amHmExit();
int amHmGetCautionFlag(int* caution);
int amHmResetCautionFlag();
// -2 when lower is above upper.
int amHmSetThreshold(int upper, int lower);
int amHmSetEnable();
int amHmIsEnable(int* enabled);
int amHmSetDisable();
// Four 16-bit fan speeds (rpm), 8 bytes.
int amHmGetFanSpeed(uint8_t* reading);
// One monitor step: kAmHmOverTemperature when the temperature is above the upper
// threshold, else 0; `flags` is unused (0).
int amHmUpdate(int flags);
