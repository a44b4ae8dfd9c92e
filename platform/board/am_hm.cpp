/*
 * Simulates a temperature and fan monitor whose readings come from board.ini. After amHmInit the
 * caller enables monitoring and calls amHmUpdate, which compares the temperature with the upper
 * threshold and latches the caution flag. That flag stays set until amHmResetCautionFlag, even
 * when the temperature falls or the library restarts.
 */
#include "board/am_hm.h"

#include "board/board_internal.h"

namespace {
struct MonitorState {
  bool started = false;
  bool cautionLoaded = false;
  bool caution = false;
  bool enabled = false;
  int upper = 75;
  int lower = 70;
};
MonitorState g;

int Logged(const char* name, int r) {
  board::LogCall(name, r);
  return r;
}
}  // namespace

int amHmInit() {
  int r = static_cast<int>(board::IniInt("Monitor", "InitResult", 0));
  // The caution latch is the board's: it is set from the configuration at power-on
  // and survives restarts of the library.
  bool caution = g.cautionLoaded ? g.caution : board::IniInt("Monitor", "Caution", 0) != 0;
  // Thresholds return to 75 and 70 and monitoring is off again, so both have to be set after each
  // start.
  g = MonitorState{};
  g.cautionLoaded = true;
  g.caution = caution;
  g.started = r == 0;
  return Logged("amHmInit", r);
}

int amHmExit() {
  int r = g.started ? static_cast<int>(board::IniInt("Monitor", "ExitResult", 0)) : kAmHmNotStarted;
  g.started = false;
  g.enabled = false;
  return Logged("amHmExit", r);
}

int amHmGetCautionFlag(int* caution) {
  if (!g.started) return Logged("amHmGetCautionFlag", kAmHmNotStarted);
  if (!caution) return Logged("amHmGetCautionFlag", -1);
  *caution = g.caution ? 1 : 0;
  return Logged("amHmGetCautionFlag", 0);
}

int amHmResetCautionFlag() {
  if (!g.started) return Logged("amHmResetCautionFlag", kAmHmNotStarted);
  g.caution = false;
  return Logged("amHmResetCautionFlag", 0);
}

int amHmSetThreshold(int upper, int lower) {
  if (!g.started) return Logged("amHmSetThreshold", kAmHmNotStarted);
  // Equal thresholds are accepted; a refused pair leaves the old one in force.
  if (lower > upper) return Logged("amHmSetThreshold", kAmHmBadThreshold);
  g.upper = upper;
  g.lower = lower;
  return Logged("amHmSetThreshold", 0);
}

int amHmSetEnable() {
  if (!g.started) return Logged("amHmSetEnable", kAmHmNotStarted);
  g.enabled = true;
  return Logged("amHmSetEnable", 0);
}

int amHmIsEnable(int* enabled) {
  if (!g.started) return Logged("amHmIsEnable", kAmHmNotStarted);
  if (!enabled) return Logged("amHmIsEnable", -1);
  *enabled = g.enabled ? 1 : 0;
  return Logged("amHmIsEnable", 0);
}

int amHmSetDisable() {
  if (!g.started) return Logged("amHmSetDisable", kAmHmNotStarted);
  g.enabled = false;
  return Logged("amHmSetDisable", 0);
}

// Fills 8 bytes, so the caller's buffer must hold that many: the same speed four times, low byte
// first. 3000 is 0x0BB8 and gives B8 0B.
int amHmGetFanSpeed(uint8_t* reading) {
  if (!g.started) return Logged("amHmGetFanSpeed", kAmHmNotStarted);
  if (!reading) return Logged("amHmGetFanSpeed", -1);
  auto rpm = static_cast<uint16_t>(board::IniInt("Monitor", "FanRpm", 3000));
  for (int i = 0; i < 4; ++i) {
    reading[2 * i] = static_cast<uint8_t>(rpm & 0xFF);
    reading[2 * i + 1] = static_cast<uint8_t>(rpm >> 8);
  }
  return Logged("amHmGetFanSpeed", 0);
}

int amHmUpdate(int flags) {
  if (!g.started) return Logged("amHmUpdate", kAmHmNotStarted);
  if (!g.enabled) return Logged("amHmUpdate", kAmHmNotEnabled);
  int temperature = static_cast<int>(board::IniInt("Monitor", "Temperature", 45));
  // The threshold itself is still allowed: with 75, a reading of 75 passes and 76 sets the
  // caution. A later normal reading returns 0 but leaves the flag set.
  if (temperature > g.upper) {
    g.caution = true;
    return Logged("amHmUpdate", kAmHmOverTemperature);
  }
  return Logged("amHmUpdate", 0);
}

namespace board {
// This also forgets that the caution was loaded, so the next amHmInit takes it from the
// configuration again, as at power-on.
void ResetMonitor() { g = MonitorState{}; }
}  // namespace board
