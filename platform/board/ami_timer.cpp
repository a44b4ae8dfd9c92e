/*
 * Derives the board's time from the host counter, with the sleep measured on that same timer.
 */
#include "board/ami_timer.h"

#include "host/clock.h"

uint64_t amiTimerGetUs() {
  int64_t f = host::CounterFrequency();
  int64_t c = host::CounterNow();
  // Whole seconds and the remainder are scaled apart, so a large counter is not multiplied by
  // 1000000 at once. With f = 10 and c = 25 this gives 2000000 + 500000.
  return static_cast<uint64_t>((c / f) * 1000000 + (c % f) * 1000000 / f);
}

int amiTimerGet(AmiTimerTime* time) {
  if (!time) return -1;
  uint64_t us = amiTimerGetUs();
  time->seconds = static_cast<uint32_t>(us / 1000000);
  time->microseconds = static_cast<uint32_t>(us % 1000000);
  return 0;
}

int64_t amiTimerDiffUs(const AmiTimerTime* later, const AmiTimerTime* earlier) {
  if (!later || !earlier) return 0;
  int64_t s = static_cast<int64_t>(later->seconds) - static_cast<int64_t>(earlier->seconds);
  int64_t us = static_cast<int64_t>(later->microseconds) - static_cast<int64_t>(earlier->microseconds);
  return s * 1000000 + us;
}

void amiTimerSleep(uint32_t ms) {
  // A fixed or injected counter need not advance while sleeping, and the loop below would then not
  // end.
  if (host::IsFixedClock() || host::IsCounterInjected()) return;
  uint64_t start = amiTimerGetUs();
  uint64_t want = static_cast<uint64_t>(ms) * 1000;
  for (;;) {
    uint64_t passed = amiTimerGetUs() - start;
    if (passed >= want) return;
    // Rounds up, so 1 microsecond left sleeps 1 ms instead of spinning on 0.
    uint64_t left = (want - passed + 999) / 1000;
    host::SleepMs(static_cast<uint32_t>(left));
  }
}
