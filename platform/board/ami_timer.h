#pragma once
// The board's timer library.
#include <cstdint>

// Microseconds on the board timer.
uint64_t amiTimerGetUs();
// Sleeps until the board timer shows that `ms` milliseconds have passed.
void amiTimerSleep(uint32_t ms);
