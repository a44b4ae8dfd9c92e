#include "board/ami_timer.h"

#include "host/clock.h"

uint64_t amiTimerGetUs() {
  int64_t f = host::CounterFrequency();
  int64_t c = host::CounterNow();
  return static_cast<uint64_t>((c / f) * 1000000 + (c % f) * 1000000 / f);
}

void amiTimerSleep(uint32_t ms) {
  if (host::IsFixedClock() || host::IsCounterInjected()) return;
  uint64_t start = amiTimerGetUs();
  uint64_t want = static_cast<uint64_t>(ms) * 1000;
  for (;;) {
    uint64_t passed = amiTimerGetUs() - start;
    if (passed >= want) return;
    uint64_t left = (want - passed + 999) / 1000;
    host::SleepMs(static_cast<uint32_t>(left));
  }
}
