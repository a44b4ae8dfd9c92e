// Decoding speed of the MPEG audio decoder against libmpg123 (its generic decoder, and
// the decoder it picks for this machine) on the same layer III stream.
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/types.h>
#include <vector>

#include "mpegaudio/MpegAudio.h"
#include "support/mpeg_encode.h"

namespace {

// Encodes a test signal once and times whole passes over the resulting bytes. The own decoder is
// handed the stream frame by frame, while libmpg123 pulls it through ReadMem and SeekMem from a
// Memory cursor. Both sides produce 16-bit stereo, four bytes per sample pair, so their sample
// counts mean the same. The single benchmarks report speed against real time, and
// BM_OwnAgainstMpg123 runs the decoders in turn within each iteration, so that slow changes in the
// machine's speed touch them alike.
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

// Has to equal the length passed to MakeMpegTestSignal, since x_realtime is built on it: 100
// passes in 10 seconds give 50.
constexpr double kSeconds = 5.0;

// One pass of this decoder over the stream; the samples per channel it produced, or -1.
int64_t DecodeOwnOnce(const std::vector<uint8_t>& data, std::vector<uint8_t>* out) {
  MpegInitDecoder();
  if (!MpegDecodeInit(data.data(), int(data.size()))) return -1;
  int64_t samples = 0;
  size_t pos = 0;
  // An MPEG audio frame header takes four bytes, so a shorter tail can't start a frame.
  while (pos + 4 <= data.size()) {
    MpegFrameJob job{};
    job.frame = data.data() + pos;
    // size goes in as the bytes left and is read back below as the length of the frame, which
    // moves pos on. At 128 kbit/s and 44.1 kHz a frame is 417 or 418 bytes.
    job.size = int(data.size() - pos);
    job.output = out->data();
    if (!MpegDecodeFrame(&job)) break;
    samples += job.outBytes / 4;
    pos += size_t(job.size);
  }
  benchmark::DoNotOptimize(out->data());
  return samples;
}

void BM_OwnDecoder(benchmark::State& state) {
  const std::vector<uint8_t>& data = Stream();
  // Room for one layer III frame: 1152 samples x 2 channels x 2 bytes. Each frame overwrites the
  // one before.
  std::vector<uint8_t> out(4608);
  int64_t samples = 0;
  for (auto _ : state) {
    int64_t n = DecodeOwnOnce(data, &out);
    if (n < 0) {
      state.SkipWithError("stream refused");
      return;
    }
    samples += n;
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
  // At the end of the data this gives 0 bytes, which libmpg123 takes as the end of the stream.
  if (n > left) n = left;
  std::memcpy(buf, m->data->data() + m->pos, n);
  m->pos += n;
  return ssize_t(n);
}
off_t SeekMem(void* h, off_t off, int whence) {
  Memory* m = static_cast<Memory*>(h);
  off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(m->pos) : off_t(m->data->size());
  // Seeking to exactly the end is allowed; a target outside the data returns -1 and leaves pos as
  // it was.
  if (base + off < 0 || base + off > off_t(m->data->size())) return -1;
  m->pos = size_t(base + off);
  return base + off;
}

mpg123_handle* NewMpg123(const char* decoder) {
#if MPG123_API_VERSION < 46
  mpg123_init();
#endif
  int err = 0;
  mpg123_handle* mh = mpg123_new(decoder, &err);
  if (!mh) return nullptr;
  mpg123_param(mh, MPG123_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0.0);
  // All output formats are cleared before the one wanted is allowed, so libmpg123 can't choose
  // another and upset the division by 4 in DecodeMpg123Once.
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_replace_reader_handle(mh, ReadMem, SeekMem, nullptr);
  return mh;
}

// One pass of libmpg123 over the stream; the samples per channel, or -1.
int64_t DecodeMpg123Once(mpg123_handle* mh, const std::vector<uint8_t>& data) {
  Memory mem{&data, 0};
  if (mpg123_open_handle(mh, &mem) != MPG123_OK) return -1;
  int64_t samples = 0;
  for (;;) {
    off_t num = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    int r = mpg123_decode_frame(mh, &num, &audio, &bytes);
    samples += int64_t(bytes / 4);
    benchmark::DoNotOptimize(audio);
    // MPG123_NEW_FORMAT announces the output format at the start of a stream and isn't an error,
    // so the loop goes on; the end of the stream and real errors both leave it.
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
  }
  // Closing ends this stream but keeps the handle and its settings for the next pass.
  mpg123_close(mh);
  return samples;
}

void Mpg123(benchmark::State& state, const char* decoder) {
  const std::vector<uint8_t>& data = Stream();
  mpg123_handle* mh = NewMpg123(decoder);
  if (!mh) {
    state.SkipWithError("no such decoder");
    return;
  }
  int64_t samples = 0;
  for (auto _ : state) {
    int64_t n = DecodeMpg123Once(mh, data);
    if (n < 0) {
      state.SkipWithError("open failed");
      break;
    }
    samples += n;
  }
  mpg123_delete(mh);
  state.counters["x_realtime"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(samples);
  state.SetBytesProcessed(int64_t(data.size()) * state.iterations());
}

// Both decoders on the same stream in turn, each pass timed on its own: own_per_default
// is this decoder's time over the time of libmpg123's default decoder (own_per_generic
// likewise against its generic one).
void BM_OwnAgainstMpg123(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::vector<uint8_t>& data = Stream();
  mpg123_handle* fast = NewMpg123(nullptr);
  mpg123_handle* generic = NewMpg123("generic");
  if (!fast || !generic) {
    state.SkipWithError("no libmpg123 decoder");
    mpg123_delete(fast);
    mpg123_delete(generic);
    return;
  }
  std::vector<uint8_t> out(4608);
  double own = 0, byDefault = 0, byGeneric = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    int64_t a = DecodeOwnOnce(data, &out);
    auto t1 = Clock::now();
    int64_t b = DecodeMpg123Once(fast, data);
    auto t2 = Clock::now();
    int64_t c = DecodeMpg123Once(generic, data);
    auto t3 = Clock::now();
    // Checked before the times are added, so a failed pass doesn't enter the sums. A pass that
    // decodes nothing returns 0, not -1, hence the test for <= 0.
    if (a <= 0 || b <= 0 || c <= 0) {
      state.SkipWithError("a decoder failed");
      break;
    }
    own += std::chrono::duration<double>(t1 - t0).count();
    byDefault += std::chrono::duration<double>(t2 - t1).count();
    byGeneric += std::chrono::duration<double>(t3 - t2).count();
  }
  mpg123_delete(fast);
  mpg123_delete(generic);
  double n = double(state.iterations());
  state.counters["own_ms"] = own * 1000 / n;
  state.counters["default_ms"] = byDefault * 1000 / n;
  state.counters["own_per_default"] = byDefault > 0 ? own / byDefault : 0;
  state.counters["own_per_generic"] = byGeneric > 0 ? own / byGeneric : 0;
}

void BM_Mpg123Generic(benchmark::State& state) { Mpg123(state, "generic"); }
void BM_Mpg123Default(benchmark::State& state) { Mpg123(state, nullptr); }

}  // namespace

BENCHMARK(BM_OwnDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123Generic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123Default)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnAgainstMpg123)->Unit(benchmark::kMillisecond);
