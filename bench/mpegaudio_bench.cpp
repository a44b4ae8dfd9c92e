// Decoding speed of the MPEG audio decoder against libmpg123 (its generic decoder, and
// the decoder it picks for this machine) on the same layer III stream.
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <cstdio>
#include <cstring>
#include <sys/types.h>
#include <vector>

#include "mpegaudio/MpegAudio.h"
#include "support/mpeg_encode.h"

namespace {

const std::vector<uint8_t>& Stream() {
  static const std::vector<uint8_t> data = [] {
    std::vector<int16_t> pcm = testsupport::MakeMpegTestSignal(44100, 2, 5.0, true, 15000);
    testsupport::MpegEncodeOptions o;  // 44.1 kHz stereo, 128 kbit/s, joint stereo
    o.jointStereo = true;
    o.cutoffHz = 16000;
    return testsupport::EncodeMpegAudio(o, pcm);
  }();
  return data;
}

constexpr double kSeconds = 5.0;

void BM_OwnDecoder(benchmark::State& state) {
  const std::vector<uint8_t>& data = Stream();
  std::vector<uint8_t> out(4608);
  int64_t samples = 0;
  for (auto _ : state) {
    MpegInitDecoder();
    if (!MpegDecodeInit(data.data(), int(data.size()))) {
      state.SkipWithError("stream refused");
      return;
    }
    size_t pos = 0;
    while (pos + 4 <= data.size()) {
      MpegFrameJob job{};
      job.frame = data.data() + pos;
      job.size = int(data.size() - pos);
      job.output = out.data();
      if (!MpegDecodeFrame(&job)) break;
      samples += job.outBytes / 4;
      pos += size_t(job.size);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["x_realtime"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(samples);
  state.SetBytesProcessed(int64_t(data.size()) * state.iterations());
}

struct Memory {
  const std::vector<uint8_t>* data;
  size_t pos;
};
ssize_t ReadMem(void* h, void* buf, size_t n) {
  Memory* m = static_cast<Memory*>(h);
  size_t left = m->data->size() - m->pos;
  if (n > left) n = left;
  std::memcpy(buf, m->data->data() + m->pos, n);
  m->pos += n;
  return ssize_t(n);
}
off_t SeekMem(void* h, off_t off, int whence) {
  Memory* m = static_cast<Memory*>(h);
  off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(m->pos) : off_t(m->data->size());
  if (base + off < 0 || base + off > off_t(m->data->size())) return -1;
  m->pos = size_t(base + off);
  return base + off;
}

void Mpg123(benchmark::State& state, const char* decoder) {
  const std::vector<uint8_t>& data = Stream();
#if MPG123_API_VERSION < 46
  mpg123_init();
#endif
  int err = 0;
  mpg123_handle* mh = mpg123_new(decoder, &err);
  if (!mh) {
    state.SkipWithError("no such decoder");
    return;
  }
  mpg123_param(mh, MPG123_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0.0);
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_replace_reader_handle(mh, ReadMem, SeekMem, nullptr);
  int64_t samples = 0;
  for (auto _ : state) {
    Memory mem{&data, 0};
    if (mpg123_open_handle(mh, &mem) != MPG123_OK) {
      state.SkipWithError("open failed");
      break;
    }
    for (;;) {
      off_t num = 0;
      unsigned char* audio = nullptr;
      size_t bytes = 0;
      int r = mpg123_decode_frame(mh, &num, &audio, &bytes);
      samples += int64_t(bytes / 4);
      benchmark::DoNotOptimize(audio);
      if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
    }
    mpg123_close(mh);
  }
  mpg123_delete(mh);
  state.counters["x_realtime"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(samples);
  state.SetBytesProcessed(int64_t(data.size()) * state.iterations());
}

void BM_Mpg123Generic(benchmark::State& state) { Mpg123(state, "generic"); }
void BM_Mpg123Default(benchmark::State& state) { Mpg123(state, nullptr); }

}  // namespace

BENCHMARK(BM_OwnDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123Generic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123Default)->Unit(benchmark::kMillisecond);
