/*
 * Checks the host layer's events, threads, recursive lock and fixed clock through return values
 * and zero or bounded waits. Threads run small lambdas that an event releases. The clock settings
 * are shared by the process, so the last test puts them back.
 */
#include "host/sync.h"

#include <gtest/gtest.h>

#include <atomic>

#include "host/clock.h"

namespace {

TEST(Event, AutoResetReleasesOneWaitAndManualStaysSet) {
  host::Event autoEv(false, false);
  EXPECT_FALSE(autoEv.Wait(0));
  autoEv.Set();
  EXPECT_TRUE(autoEv.Wait(0));
  EXPECT_FALSE(autoEv.Wait(0));

  host::Event manual(true, true);
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));
}

TEST(Event, WakesAThreadAndWaitAnyNamesTheEvent) {
  host::Event a, b;
  // Starts at -2, which is neither an event index nor the -1 of a timeout.
  std::atomic<int> got{-2};
  host::Thread t;
  host::Event* both[] = {&a, &b};
  ASSERT_TRUE(t.Start([&] { got = host::WaitAny(both, 2, 5000); }));
  b.Set();
  t.Join();
  EXPECT_EQ(got.load(), 1);
  // The thread's wait already used up b's signal, so this one times out.
  EXPECT_EQ(host::WaitAny(both, 2, 10), -1);
}

TEST(Thread, EndedIsAZeroWaitTestOfTheBodyHavingReturned) {
  host::Thread t;
  EXPECT_FALSE(t.Ended());
  host::Event go;
  ASSERT_TRUE(t.Start([&go] { go.Wait(); }));
  EXPECT_FALSE(t.Ended());
  EXPECT_FALSE(t.Start([] {}));  // one body at a time
  go.Set();
  while (!t.Ended()) std::this_thread::yield();
  EXPECT_TRUE(t.Running());  // ended but not joined yet
  t.Join();
  EXPECT_TRUE(t.Ended());
  EXPECT_FALSE(t.Running());
  ASSERT_TRUE(t.Start([] {}));  // a new start clears the mark
  t.Join();
  EXPECT_TRUE(t.Ended());
}

TEST(CriticalSection, IsRecursive) {
  host::CriticalSection cs;
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());
  cs.Leave();
  cs.Leave();
}

TEST(FixedClock, AdvancesExactlyOneFramePerStep) {
  host::SetFixedClock(true);
  int64_t f = host::CounterFrequency();
  EXPECT_EQ(host::CounterNow(), 0);
  // Sixty frames make one second, so the calendar below reads 1000000 + 1.
  for (int i = 0; i < 60; ++i) host::AdvanceFixedFrame();
  EXPECT_EQ(host::CounterNow(), f);
  EXPECT_EQ(host::MilliClock(), 1000u);
  host::SetCalendarStart(1000000);
  EXPECT_EQ(host::CalendarSeconds(), 1000001);
  host::ClearCalendarStart();
  host::SetFixedClock(false);
}

}  // namespace
