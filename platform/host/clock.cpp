/*
 * Serves the process's time from one of three counters, tried in order: an injected source, the
 * fixed frame count, then the steady clock. The millisecond clock, and the calendar once a start
 * is set, derive from that counter, so they follow whichever is active. The settings are separate
 * atomics, and the listener list has its own mutex.
 */
#include "host/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace host {
namespace {
constexpr int64_t kRealFrequency = 1000000000;  // nanoseconds

std::atomic<bool> g_fixed{false};
std::atomic<uint64_t> g_fixedFrames{0};
std::atomic<bool> g_calendarSet{false};
std::atomic<int64_t> g_calendarStart{0};
std::atomic<CounterSource> g_source{nullptr};
std::atomic<int64_t> g_sourceFrequency{kRealFrequency};

const auto g_processStart = std::chrono::steady_clock::now();

int64_t RealCounter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              g_processStart)
      .count();
}
}  // namespace

int64_t CounterFrequency() {
  if (g_source.load()) return g_sourceFrequency.load();
  return kRealFrequency;
}

int64_t CounterNow() {
  if (CounterSource s = g_source.load()) return s();
  if (g_fixed.load()) {
    // Exact 1/60 s steps: frame * 10^9 / 60 nanoseconds.
    uint64_t f = g_fixedFrames.load();
    // Whole seconds are split off so the multiplication stays small at high frame counts. Frame 90
    // gives 1 s plus 30 * 10^9 / 60, or 1,500,000,000 ns.
    return static_cast<int64_t>(f / 60) * kRealFrequency +
           static_cast<int64_t>((f % 60) * kRealFrequency / 60);
  }
  return RealCounter();
}

uint32_t MilliClock() {
  int64_t freq = CounterFrequency();
  int64_t now = CounterNow();
  // Scaling seconds and remainder separately avoids overflowing now * 1000; at 10^9 counts a
  // second, 2,500,000,000 gives 2000 + 500. The cast supplies the wrap at 2^32.
  return static_cast<uint32_t>((now / freq) * 1000 + (now % freq) * 1000 / freq);
}

int64_t CalendarSeconds() {
  if (g_calendarSet.load()) return g_calendarStart.load() + CounterNow() / CounterFrequency();
  return static_cast<int64_t>(std::time(nullptr));
}

void SleepMs(uint32_t ms) {
  // Real waiting would not move a fixed or injected clock.
  if (g_fixed.load() || g_source.load()) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetFixedClock(bool on) {
  g_fixedFrames = 0;
  g_fixed = on;
}
bool IsFixedClock() { return g_fixed.load(); }
namespace {
std::mutex g_listenerLock;
std::vector<FixedFrameListener> g_listeners;
}  // namespace

void AdvanceFixedFrame() {
  g_fixedFrames.fetch_add(1);
  std::vector<FixedFrameListener> listeners;
  {
    std::lock_guard<std::mutex> g(g_listenerLock);
    listeners = g_listeners;
  }
  // Listeners run on a copy with the lock released, so one may add another without deadlock; the
  // newcomer is first called on the next frame. They already see the advanced count.
  for (FixedFrameListener l : listeners) l();
}

void AddFixedFrameListener(FixedFrameListener listener) {
  std::lock_guard<std::mutex> g(g_listenerLock);
  for (FixedFrameListener l : g_listeners) {
    if (l == listener) return;
  }
  g_listeners.push_back(listener);
}
uint64_t FixedFrameCount() { return g_fixedFrames.load(); }

void SetCalendarStart(int64_t seconds) {
  g_calendarStart = seconds;
  g_calendarSet = true;
}
void ClearCalendarStart() { g_calendarSet = false; }

void SetCounterSource(CounterSource source, int64_t frequency) {
  // The frequency is stored before the source, so a reader that sees the new source does not pair
  // it with the earlier frequency. Nonpositive values fall back to nanoseconds, which keeps the
  // divisions above off zero.
  g_sourceFrequency = frequency > 0 ? frequency : kRealFrequency;
  g_source = source;
}

bool IsCounterInjected() { return g_source.load() != nullptr; }

}  // namespace host
