/*
 * Keeps stopwatches that hold one board-timer reading and a running flag; elapsed time is worked
 * out only when asked for, so nothing has to tick.
 */
#include "arcade/PlayTimer.h"

PlayTimer StartupPlayTimer = {};
PlayTimer GamePlayTimer = {};
PlayTimer VsGamePlayTimer = {};
PlayTimer PlayerPlayTimers[2] = {};

void StartPlayTimer(PlayTimer* timer) {
  amiTimerGet(&timer->time);
  timer->running = 1;
}

void StopPlayTimer(PlayTimer* timer) {
  amiTimerGet(&timer->time);
  timer->running = 0;
}

int GetPlayTimerSeconds(const PlayTimer* timer) {
  if (!timer || !timer->running) return 0;
  AmiTimerTime now;
  amiTimerGet(&now);
  int64_t seconds = static_cast<int64_t>(now.seconds) - static_cast<int64_t>(timer->time.seconds);
  // Borrows a second when the microseconds have not caught up: from 10 s 900000 to 12 s 100000
  // gives 2 - 1 = 1.
  if (now.microseconds < timer->time.microseconds) --seconds;
  if (seconds < 0) return 0;
  return seconds > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(seconds);
}

void ResetPlayTimers() {
  StartupPlayTimer = {};
  GamePlayTimer = {};
  VsGamePlayTimer = {};
  PlayerPlayTimers[0] = PlayerPlayTimers[1] = {};
}
