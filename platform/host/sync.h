#pragma once
// Threads, events and locks.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace host {

// A recursive lock: the same thread may enter it again.
class CriticalSection {
 public:
  void Enter() { m_.lock(); }
  bool TryEnter() { return m_.try_lock(); }
  void Leave() { m_.unlock(); }

 private:
  std::recursive_mutex m_;
};

// Holds a CriticalSection for a scope.
class Lock {
 public:
  explicit Lock(CriticalSection& cs) : cs_(cs) { cs_.Enter(); }
  ~Lock() { cs_.Leave(); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  CriticalSection& cs_;
};

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// An event: auto-reset (one waiter released per Set) or manual-reset.
class Event {
 public:
  explicit Event(bool manualReset = false, bool initiallySet = false)
      : manual_(manualReset), set_(initiallySet) {}
  void Set();
  void Reset();
  // True when the event was set within the timeout (ms; kInfinite waits forever).
  bool Wait(uint32_t timeoutMs = kInfinite);

 private:
  friend int WaitAny(Event* const* events, int count, uint32_t timeoutMs);
  bool manual_;
  bool set_;  // guarded by the events' shared lock
};

// Waits for any of `count` events; the index of the one taken, or -1 on time-out.
int WaitAny(Event* const* events, int count, uint32_t timeoutMs);

// A joinable thread.
class Thread {
 public:
  Thread() = default;
  ~Thread() { Join(); }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  bool Start(std::function<void()> body);
  void Join();
  bool Running() const { return t_.joinable(); }
  // Zero-wait test: true once the body of the started thread has returned (also
  // after Join); false before a start and while the body runs.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }

 private:
  std::thread t_;
  std::atomic<bool> ended_{false};
};

}  // namespace host
