/*
 * Gathers run figures and writes them as trace lines. NoteFramePresented files the gap between two
 * presents under a scene, and TraceFrameTimes condenses each scene's gaps and starts afresh, while
 * the title counters are read on the spot. The samples and the last present time are unlocked
 * statics, so these calls belong on one thread.
 */
#include "app/RunCounters.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
#include "host/trace.h"

namespace {

// The variable is read on the first call only, so setting it later has no effect; an empty value
// counts as off.
bool Tracing() {
  static const bool on = [] {
    const char* path = std::getenv("CVOS_TRACE_FILE");
    return path && *path;
  }();
  return on;
}

// Entries of a /proc folder, without "." and ".." and the folder's own descriptor.
int CountEntries(const char* folder) {
  DIR* dir = opendir(folder);
  if (!dir) return -1;
  // Listing the folder opens a descriptor of its own, which would otherwise add one to the
  // open-file count.
  const int own = dirfd(dir);
  int count = 0;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    if (own >= 0 && std::to_string(own) == e->d_name) continue;
    ++count;
  }
  closedir(dir);
  return count;
}

using Clock = std::chrono::steady_clock;
bool HavePrevious = false;
Clock::time_point Previous;
std::map<int, std::vector<double>> Samples;

}  // namespace

int CountProcessThreads() { return CountEntries("/proc/self/task"); }

int CountOpenFiles() { return CountEntries("/proc/self/fd"); }

void TraceTitleCounters(int32_t frame) {
  if (!Tracing()) return;
  char line[128];
  std::snprintf(line, sizeof line, "title-counters %d blocks=%d textures=%d threads=%d files=%d", frame,
                LiveBlockCount.load(), LiveTextureCount.load(), CountProcessThreads(), CountOpenFiles());
  host::Trace(line);
}

void NoteFramePresented(int scene) {
  if (!Tracing()) return;
  const Clock::time_point now = Clock::now();
  // The first present has nothing to measure from and only sets the starting point.
  if (HavePrevious) Samples[scene].push_back(std::chrono::duration<double, std::milli>(now - Previous).count());
  Previous = now;
  HavePrevious = true;
}

FrameTimeSummary SummariseFrameTimes(std::vector<double> samples) {
  if (samples.empty()) return {0, 0.0, 0.0};
  const size_t mid = samples.size() / 2;
  // Puts the middle value in place with nothing larger before it, so for an even count the other
  // middle value is the maximum of the front part. With 10, 40, 20, 30 these are 30 and 20: median
  // 25, worst 40.
  std::nth_element(samples.begin(), samples.begin() + mid, samples.end());
  double median = samples[mid];
  if (samples.size() % 2 == 0) median = (median + *std::max_element(samples.begin(), samples.begin() + mid)) / 2;
  const double worst = *std::max_element(samples.begin(), samples.end());
  return {static_cast<int>(samples.size()), median, worst};
}

void TraceFrameTimes() {
  if (!Tracing()) return;
  for (auto& [scene, samples] : Samples) {
    const FrameTimeSummary s = SummariseFrameTimes(std::move(samples));
    char line[128];
    std::snprintf(line, sizeof line, "frame-times %d frames=%d median=%.3f worst=%.3f", scene, s.frames, s.median,
                  s.worst);
    host::Trace(line);
  }
  Samples.clear();
  // Without this, the next present would be charged with the whole time since the last one.
  HavePrevious = false;
}
