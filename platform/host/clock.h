#pragma once
// Clocks of the process: the high-resolution counter, a millisecond clock, the
// calendar and sleeps. All of them can be fixed for reproducible runs: in the
// fixed mode time only moves when AdvanceFixedFrame is called (once per presented
// frame), by exactly 1/60 s, and sleeps return at once.
#include <cstdint>

namespace host {

// Counts per second of the high-resolution counter.
int64_t CounterFrequency();
// The high-resolution counter now.
int64_t CounterNow();
// Milliseconds since start, wrapping at 2^32 (the classic tick count).
uint32_t MilliClock();
// Seconds since 1970 as the calendar reports it (overridable).
int64_t CalendarSeconds();
// Sleeps for the given milliseconds (once; callers repeat until their clock agrees).
void SleepMs(uint32_t ms);

// Fixed-clock mode (see above). Turning it on starts the frame count at 0.
void SetFixedClock(bool on);
bool IsFixedClock();
void AdvanceFixedFrame();
// Called after every AdvanceFixedFrame (e.g. the sound device mixes that frame);
// listeners are added once and never removed.
using FixedFrameListener = void (*)();
void AddFixedFrameListener(FixedFrameListener listener);
uint64_t FixedFrameCount();

// The calendar starts from `seconds` (then advances with the counter).
void SetCalendarStart(int64_t seconds);
void ClearCalendarStart();

// Test hook: replaces the counter with a function; null restores the real clock.
using CounterSource = int64_t (*)();
void SetCounterSource(CounterSource source, int64_t frequency);
bool IsCounterInjected();

}  // namespace host
