#include "host/sync.h"

#include <chrono>
#include <vector>

namespace host {

void Event::Set() {
  {
    std::lock_guard<std::mutex> g(m_);
    set_ = true;
  }
  if (manual_) cv_.notify_all(); else cv_.notify_one();
}

void Event::Reset() {
  std::lock_guard<std::mutex> g(m_);
  set_ = false;
}

bool Event::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> g(m_);
  auto ready = [&] { return set_; };
  if (timeoutMs == kInfinite) {
    cv_.wait(g, ready);
  } else if (!cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  if (!manual_) set_ = false;
  return true;
}

int WaitAny(Event* const* events, int count, uint32_t timeoutMs) {
  // Polls with short waits; the events are few and waits are rare.
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    for (int i = 0; i < count; ++i) {
      if (events[i] && events[i]->Wait(0)) return i;
    }
    if (timeoutMs != kInfinite &&
        std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs)) {
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

bool Thread::Start(std::function<void()> body) {
  if (t_.joinable()) return false;
  try {
    t_ = std::thread(std::move(body));
  } catch (...) {
    return false;
  }
  return true;
}

void Thread::Join() {
  if (t_.joinable() && t_.get_id() != std::this_thread::get_id()) t_.join();
}

}  // namespace host
