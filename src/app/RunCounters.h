#pragma once
// Figures for long runs, written to the trace ($CVOS_TRACE_FILE) only:
// - on each entry into the title, the live heap blocks, textures, threads and open
//   files: "title-counters F blocks=B textures=T threads=N files=D";
// - per scene, the time from one presented frame to the next, summed up at exit:
//   "frame-times S frames=N median=M worst=W" (milliseconds, the scene that ran in
//   the later frame; S is -1 for the test mode).
// Nothing is kept or measured while no trace file is set.
#include <cstdint>
#include <string>
#include <vector>

// Counts of the process's threads and open file descriptors (-1 when unreadable).
int CountProcessThreads();
int CountOpenFiles();

// The title-counters line for frame `frame`.
void TraceTitleCounters(int32_t frame);

// Called after each presented frame with the scene that ran in it.
void NoteFramePresented(int scene);
// The frame-times lines of every scene that presented, in scene order; then the
// samples are dropped.
void TraceFrameTimes();

// One scene's summary of present-to-present times (milliseconds).
struct FrameTimeSummary {
  int frames;
  double median;
  double worst;
};
// The summary of `samples` (unsorted); all zero when there are none.
FrameTimeSummary SummariseFrameTimes(std::vector<double> samples);
