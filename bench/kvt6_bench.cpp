// Loading a large character data file (1,000 patterns of 20 frames) beside reading
// the same file's bytes, so the parse cost shows against the I/O.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Dxtools/Kvt6Data.h"
#include "host/files.h"
// The fixture writer of the tests (no program of the system writes this format).
#include "formats/kvt6_writer.h"

namespace {

namespace w = testsupport::kvt6;

#if defined(__SANITIZE_ADDRESS__)
#define KVT6_BENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVT6_BENCH_SANITIZED 1
#endif
#endif

#ifdef KVT6_BENCH_SANITIZED
// Under the sanitizers the figures mean nothing and every allocation is slow: the
// test run only checks that the benchmark works, on a tenth of the character.
constexpr int kPatterns = 100;
#else
constexpr int kPatterns = 1000;
#endif
constexpr int kFramesPerPattern = 20;

struct Files {
  std::string path[2];  // pooled, unpooled
  size_t size[2] = {};
  Files() {
    const w::File big = w::LargeCharacter(kPatterns, kFramesPerPattern);
    std::string base = (std::filesystem::temp_directory_path() / ("kvt6-bench-" + std::to_string(getpid()))).string();
    for (int i = 0; i < 2; ++i) {
      std::vector<uint8_t> bytes =
          w::WriteKvt6File(big, i == 0 ? w::Form::Pooled : w::Form::Unpooled, {.shareRepeats = true});
      path[i] = base + (i == 0 ? "-pooled.dat" : "-unpooled.dat");
      size[i] = bytes.size();
      host::WriteWholeFile(path[i], bytes.data(), bytes.size());
    }
  }
  ~Files() {
    for (const std::string& p : path) std::remove(p.c_str());
  }
};

const Files& TheFiles() {
  static Files files;
  return files;
}

void SetLabels(benchmark::State& state, int form) {
  state.SetLabel(form == 0 ? "pooled" : "unpooled");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TheFiles().size[form]));
}

// Reading the file's bytes alone.
void BM_ReadFileBytes(benchmark::State& state) {
  int form = static_cast<int>(state.range(0));
  TheFiles();  // written before the timing starts
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    host::ReadWholeFile(TheFiles().path[form], &bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  SetLabels(state, form);
}

// Reading and parsing the file into a new table (freeing the table is not timed).
void BM_LoadKvt6DataFile(benchmark::State& state) {
  int form = static_cast<int>(state.range(0));
  TheFiles();  // written before the timing starts
  for (auto _ : state) {
    Kvt6Data* data = NewKvt6Data();
    if (LoadKvt6DataFile(TheFiles().path[form].c_str(), data) != 1) state.SkipWithError("load failed");
    state.PauseTiming();
    FreeKvt6Data(data);
    state.ResumeTiming();
  }
  SetLabels(state, form);
}

// Parsing alone, from the bytes already in memory.
void BM_ParseFromMemory(benchmark::State& state) {
  int form = static_cast<int>(state.range(0));
  std::vector<uint8_t> bytes;
  host::ReadWholeFile(TheFiles().path[form], &bytes);
  for (auto _ : state) {
    Kvt6Data* data = NewKvt6Data();
    if (LoadKvt6DataBuffer(bytes.data(), bytes.size(), data) != 1) state.SkipWithError("load failed");
    state.PauseTiming();
    FreeKvt6Data(data);
    state.ResumeTiming();
  }
  SetLabels(state, form);
}

// Both steps of one load timed apart: parse_per_read is the parse time over the
// read time of the same bytes, load_per_read the whole load (read and parse) over the
// read time.
void BM_ParseAgainstRead(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  int form = static_cast<int>(state.range(0));
  TheFiles();  // written before the timing starts
  double readSeconds = 0, parseSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::vector<uint8_t> bytes;
    host::ReadWholeFile(TheFiles().path[form], &bytes);
    auto t1 = Clock::now();
    Kvt6Data* data = NewKvt6Data();
    LoadKvt6DataBuffer(bytes.data(), bytes.size(), data);
    auto t2 = Clock::now();
    readSeconds += std::chrono::duration<double>(t1 - t0).count();
    parseSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.PauseTiming();
    FreeKvt6Data(data);
    state.ResumeTiming();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = benchmark::Counter(readSeconds * 1000 / n);
  state.counters["parse_ms"] = benchmark::Counter(parseSeconds * 1000 / n);
  state.counters["parse_per_read"] = benchmark::Counter(readSeconds > 0 ? parseSeconds / readSeconds : 0);
  state.counters["load_per_read"] =
      benchmark::Counter(readSeconds > 0 ? (readSeconds + parseSeconds) / readSeconds : 0);
  state.counters["frames"] = benchmark::Counter(kPatterns * kFramesPerPattern);
  SetLabels(state, form);
}

BENCHMARK(BM_ReadFileBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadKvt6DataFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFromMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAgainstRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
