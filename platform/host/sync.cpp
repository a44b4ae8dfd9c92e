/*
 * Implements events that can be waited for singly or in groups, and a thread wrapper that knows
 * when its body has returned. Set wakes all waiters; each rechecks its own events under the lock
 * and sleeps on if another has already taken the one it wanted.
 */
#include "host/sync.h"

#include <chrono>
#include <vector>

namespace host {
namespace {
// All events share one lock and one condition, so a thread can wait for any of
// several events without polling. Events are few and rarely contended.
std::mutex& EventLock() {
  static std::mutex m;
  return m;
}
std::condition_variable& EventChanged() {
  static std::condition_variable cv;
  return cv;
}
}  // namespace

void Event::Set() {
  {
    std::lock_guard<std::mutex> g(EventLock());
    set_ = true;
  }
  EventChanged().notify_all();
}

void Event::Reset() {
  std::lock_guard<std::mutex> g(EventLock());
  set_ = false;
}

bool Event::Wait(uint32_t timeoutMs) {
  Event* self = this;
  return WaitAny(&self, 1, timeoutMs) == 0;
}

int WaitAny(Event* const* events, int count, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> g(EventLock());
  int taken = -1;
  auto ready = [&] {
    // The lowest index wins when several are set. Null entries are skipped but keep their index.
    for (int i = 0; i < count; ++i) {
      if (events[i] && events[i]->set_) {
        // Cleared under the same lock as the test, so one Set of an auto-reset event releases only
        // one waiter.
        if (!events[i]->manual_) events[i]->set_ = false;
        taken = i;
        return true;
      }
    }
    return false;
  };
  if (timeoutMs == kInfinite) {
    EventChanged().wait(g, ready);
  } else {
    // The events are tested before sleeping, so a timeout of 0 simply polls.
    EventChanged().wait_for(g, std::chrono::milliseconds(timeoutMs), ready);
  }
  return taken;
}

bool Thread::Start(std::function<void()> body) {
  // A finished thread stays joinable, so Join must come before another Start.
  if (t_.joinable()) return false;
  // Cleared before the thread exists, so a quick body's true is not overwritten.
  ended_.store(false, std::memory_order_release);
  try {
    t_ = std::thread([this, body = std::move(body)] {
      body();
      ended_.store(true, std::memory_order_release);
    });
  } catch (...) {
    return false;
  }
  return true;
}

void Thread::Join() {
  // A thread joining itself would deadlock, so a call from the body does nothing.
  if (t_.joinable() && t_.get_id() != std::this_thread::get_id()) t_.join();
}

}  // namespace host
