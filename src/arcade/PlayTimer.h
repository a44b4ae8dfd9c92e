#pragma once
// Play-time stopwatches on the board timer.
#include <cstdint>

#include "board/ami_timer.h"

struct PlayTimer {
  int32_t running;
  AmiTimerTime time;  // when it was started (or stopped)
};

// The time since start-up, the current game, the current versus game, and one per
// player.
extern PlayTimer StartupPlayTimer;
extern PlayTimer GamePlayTimer;
extern PlayTimer VsGamePlayTimer;
extern PlayTimer PlayerPlayTimers[2];

// Reads the board timer into the stopwatch and sets it running (or stopped).
void StartPlayTimer(PlayTimer* timer);
void StopPlayTimer(PlayTimer* timer);
// Whole seconds since the start; 0 when not running or the clock went back.
int GetPlayTimerSeconds(const PlayTimer* timer);
// Stops every stopwatch (a new run).
void ResetPlayTimers();
