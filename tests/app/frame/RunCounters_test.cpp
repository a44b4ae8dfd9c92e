/*
 * Checks the frame-time summary against hand-worked samples, and the two process counters against
 * changes the test makes itself. The counter test takes a baseline, adds one open file and later
 * one running thread, and expects each count to rise by exactly one and fall back afterwards.
 */
#include "app/RunCounters.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(FrameTimeSummary, MedianAndWorstOfTheSamples) {
  const struct {
    std::vector<double> samples;
    int frames;
    double median, worst;
  } cases[] = {
      {{}, 0, 0.0, 0.0},
      {{16.0}, 1, 16.0, 16.0},
      {{30.0, 10.0, 20.0}, 3, 20.0, 30.0},
      {{40.0, 10.0, 16.0, 17.0}, 4, 16.5, 40.0},  // even count: the mean of the middle two
      {{16.7, 16.7, 16.7, 120.0, 16.6}, 5, 16.7, 120.0},
  };
  for (const auto& c : cases) {
    const FrameTimeSummary s = SummariseFrameTimes(c.samples);
    EXPECT_EQ(s.frames, c.frames);
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.worst, c.worst);
  }
}

TEST(ProcessCounters, FollowOpenFilesAndRunningThreads) {
  const int files = CountOpenFiles();
  const int threads = CountProcessThreads();
  ASSERT_GT(files, 0);
  ASSERT_GT(threads, 0);
  EXPECT_EQ(CountOpenFiles(), files) << "the count does not count its own listing";
  const int fd = open("/proc/self/stat", O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(CountOpenFiles(), files + 1);
  close(fd);
  EXPECT_EQ(CountOpenFiles(), files);

  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  // The thread spins until stop is set, so it cannot exit before it is counted; waiting for
  // started first makes sure it is running by then.
  std::thread t([&] {
    started = true;
    while (!stop) std::this_thread::yield();
  });
  while (!started) std::this_thread::yield();
  EXPECT_EQ(CountProcessThreads(), threads + 1);
  stop = true;
  t.join();
  EXPECT_EQ(CountProcessThreads(), threads);
}

}  // namespace
