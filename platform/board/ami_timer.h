#pragma once
// The board's timer library.
#include <cstdint>

// A board timer reading: whole seconds and the microseconds within the second.
struct AmiTimerTime {
  uint32_t seconds;
  uint32_t microseconds;
};

// Microseconds on the board timer.
uint64_t amiTimerGetUs();
// Reads the board timer into `time`; 0 on success, -1 without a record.
int amiTimerGet(AmiTimerTime* time);
// Microseconds from `earlier` to `later` (negative when `later` is before it).
int64_t amiTimerDiffUs(const AmiTimerTime* later, const AmiTimerTime* earlier);
// Sleeps until the board timer shows that `ms` milliseconds have passed.
void amiTimerSleep(uint32_t ms);
