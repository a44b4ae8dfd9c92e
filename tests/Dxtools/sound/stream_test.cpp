// Streaming sounds: buffer and segment sizes, refills, loop points, the end of a
// non-looping stream, file kinds and the refill thread's life.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sound_fixture.h"
#include "mpegaudio/MpegAudioSource.h"
#include "support/mpeg_encode.h"
#include "formats/ogg_writer.h"
#include "support/test_env.h"
#include "formats/wav_writer.h"

namespace {

class StreamTest : public SoundDeviceTest {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir_ / name;
    EXPECT_TRUE(testsupport::WriteFile(path, bytes));
    return path;
  }
  std::unique_ptr<CDSoundStreamBuffer> Open(const std::string& path) {
    return std::unique_ptr<CDSoundStreamBuffer>(OpenSoundStream(path.c_str()));
  }
  testsupport::TempDir dir_;
};

// A signal that never repeats within a few seconds, different on each side.
std::vector<int16_t> Chirp(int channels, long rate, uint32_t frames) {
  std::vector<int16_t> s(static_cast<size_t>(frames) * channels);
  for (uint32_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      double f = 200.0 + 150.0 * t + 90.0 * c;
      s[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * f * t) +
                                                                      4000.0 * std::sin(2.0 * M_PI * 37.0 * (c + 1) * t));
    }
  }
  return s;
}

// Buffer size: the whole track up to 6 seconds, in three equal segments.
TEST_F(StreamTest, OggBufferHoldsAtMostSixSeconds) {
  struct Case {
    double seconds;
    uint32_t bufferSeconds10;  // tenths
  } cases[] = {{3.0, 30}, {10.0, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    uint32_t frames = static_cast<uint32_t>(c.seconds * 44100);
    auto path = Write("music.ogg", testsupport::EncodeOgg(Chirp(1, 44100, frames), 1, 44100, 0.0f));
    auto s = Open(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Kind(), 2);
    EXPECT_EQ(s->totalSize, 44100u * 2 * c.bufferSeconds10 / 10);
    EXPECT_EQ(s->SegmentSize(), s->totalSize / 3);
    EXPECT_EQ(s->playFlags, audio::kPlayLooping);
    EXPECT_EQ(s->Loop(), 1);
  }
}

// A looping Ogg stream goes on at its loop point after its end with no gap: the
// output is the decoded track, then the track from the loop point, again and again.
TEST_F(StreamTest, LoopingOggContinuesAtLoopPoint) {
  const uint32_t frames = 3 * 44100;
  auto file = testsupport::EncodeOgg(Chirp(2, 44100, frames), 2, 44100);
  auto whole = testsupport::DecodeOgg(file);
  auto fromLoop = testsupport::DecodeOgg(file, 2.5);
  ASSERT_TRUE(whole.ok && fromLoop.ok);
  ASSERT_EQ(whole.samples.size(), frames * 2u);
  ASSERT_EQ(fromLoop.samples.size(), (frames - 110250) * 2u);
  // The loop point is the very sample 2.5 s into the track.
  EXPECT_EQ(FirstDifference(fromLoop.samples, std::vector<int16_t>(whole.samples.begin() + 110250 * 2,
                                                                     whole.samples.end()),
                            fromLoop.samples.size(), 2),
            -1);

  auto s = Open(Write("loop.ogg", file));
  ASSERT_TRUE(s);
  s->SetLoopPoint(2.5);
  s->SetLoop(1);
  ASSERT_EQ(s->Play(), host::kResultOk);
  const uint32_t total = frames + 3 * (frames - 110250) + 1000;
  auto out = PullStream(s.get(), total, 4410);
  std::vector<int16_t> want(whole.samples);
  while (want.size() < out.size()) want.insert(want.end(), fromLoop.samples.begin(), fromLoop.samples.end());
  EXPECT_EQ(FirstDifference(out, want, out.size()), -1);
  EXPECT_EQ(s->IsPlaying(), 1);
  EXPECT_EQ(s->EndOffset(), -1);
}

// A non-looping Ogg stream plays its data, then silence, and stops itself within a
// segment after the data ran out.
TEST_F(StreamTest, NonLoopingOggStopsAfterItsData) {
  const uint32_t frames = 57000;
  auto file = testsupport::EncodeOgg(Chirp(2, 44100, frames), 2, 44100);
  auto ref = testsupport::DecodeOgg(file);
  auto s = Open(Write("once.ogg", file));
  ASSERT_TRUE(s);
  s->SetLoop(0);
  s->Play();
  const uint32_t step = 2000;
  std::vector<int16_t> out;
  for (int i = 0; i < 200 && s->IsPlaying(); ++i) {
    auto part = PullStream(s.get(), step, step);
    out.insert(out.end(), part.begin(), part.end());
  }
  EXPECT_EQ(s->IsPlaying(), 0);
  ASSERT_GE(out.size(), ref.samples.size());
  EXPECT_EQ(FirstDifference(out, ref.samples, ref.samples.size()), -1);
  for (size_t i = ref.samples.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  uint32_t segFrames = s->SegmentSize() / 4;
  EXPECT_LE(out.size() / 2, frames + segFrames + step);
  EXPECT_GE(s->EndOffset(), 0);
  EXPECT_EQ(s->EndOffset() % static_cast<int32_t>(s->SegmentSize()), 0);
}

// Segments are whole sample frames even when the track's length does not divide by
// three, so a short looping track never plays half samples or swapped sides.
TEST_F(StreamTest, ShortLoopingTrackKeepsWholeFrames) {
  const uint32_t frames = 10001;  // 40,004 bytes: a third is not a whole frame
  auto file = testsupport::EncodeOgg(Chirp(2, 44100, frames), 2, 44100);
  auto ref = testsupport::DecodeOgg(file);
  ASSERT_EQ(ref.samples.size(), frames * 2u);
  auto s = Open(Write("short.ogg", file));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->SegmentSize() % 4, 0u);
  EXPECT_EQ(s->totalSize, 3 * s->SegmentSize());
  s->SetLoop(1);
  s->SetLoopPoint(0.0);
  s->Play();
  auto out = PullStream(s.get(), frames * 4, 1000);
  std::vector<int16_t> want;
  while (want.size() < out.size()) want.insert(want.end(), ref.samples.begin(), ref.samples.end());
  EXPECT_EQ(FirstDifference(out, want, out.size(), 2), -1);
}

// A WAV stream shorter than 6 s is loaded whole at the start and never refilled; a
// stray half frame at the end of its data is dropped, so its loop stays aligned.
TEST_F(StreamTest, ShortWavStreamIsLoadedWhole) {
  SoundFileKind = 1;
  const uint32_t frames = 4 * 44100;
  auto samples = testsupport::SineFrames(2, 44100, frames, 200, 0.4);
  auto data = testsupport::PcmBytes(samples, 16);
  data.push_back(0x55);
  data.push_back(0x55);
  auto s = Open(Write("four.wav", testsupport::MakeWav({}, data)));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Kind(), 1);
  EXPECT_EQ(s->totalSize, frames * 4);
  s->Play();
  auto out = PullStream(s.get(), frames + 44100, 22050);
  EXPECT_EQ(s->RefillCount(), 0u);
  EXPECT_EQ(std::memcmp(out.data(), data.data(), frames * 4u), 0);
  EXPECT_EQ(std::memcmp(out.data() + frames * 2, data.data(), 44100 * 4u), 0);
}

// A WAV stream longer than 6 s plays from a 6 s buffer refilled segment by segment,
// looping to the start of its data.
TEST_F(StreamTest, LongWavStreamRefillsAndLoops) {
  SoundFileKind = 1;
  const uint32_t frames = 7 * 22050;
  auto samples = testsupport::SineFrames(1, 22050, frames, 100, 0.4);
  for (uint32_t i = 0; i < frames; ++i) samples[i] += 0.2 * (static_cast<double>(i) / frames);
  testsupport::WavLayout layout;
  layout.channels = 1;
  layout.rate = 22050;
  layout.extraChunkBytes = 30;
  auto data = testsupport::PcmBytes(samples, 16);
  auto s = Open(Write("seven.wav", testsupport::MakeWav(layout, data)));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->totalSize, 6u * 22050 * 2);
  s->Play();
  // 8 s of output at 44,100 Hz is 16 s... of source time halved: pull 8 s of source.
  auto out = PullStream(s.get(), 8 * 44100, 10000);
  EXPECT_GT(s->RefillCount(), 0u);
  // Each source sample appears on every other output frame.
  long bad = -1;
  for (uint32_t i = 0; i < 8 * 22050 && bad < 0; ++i) {
    int16_t want;
    std::memcpy(&want, &data[2 * (i % frames)], 2);
    if (out[2 * (2 * i)] != want) bad = i;
  }
  EXPECT_EQ(bad, -1);
}

// An Ogg source over a memory image streams like one over a file; a closed source
// gives nothing but silence.
TEST_F(StreamTest, OggSourceOverMemoryImage) {
  auto file = testsupport::EncodeOgg(Chirp(2, 44100, 30000), 2, 44100);
  auto ref = testsupport::DecodeOgg(file);
  SoundImage image{file.data(), 0, file.size()};
  auto* src = new OggSource;
  ASSERT_EQ(OpenOggImage(src, &image), 1);
  EXPECT_EQ(src->mode, 1);
  EXPECT_EQ(OggLength(src), ref.samples.size() * 2);
  std::unique_ptr<CDSoundStreamBuffer> s(CreateOggStream(ActiveSoundDevice, src));
  ASSERT_TRUE(s);
  s->SetLoop(0);
  s->Play();
  auto out = PullStream(s.get(), 30000, 2000);
  EXPECT_EQ(FirstDifference(out, ref.samples, ref.samples.size()), -1);

  OggSource closed;
  std::vector<uint8_t> buf(64, 0xAA);
  EXPECT_EQ(ReadOggSource(64, &closed, buf.data(), 1), 0u);
  EXPECT_EQ(buf, std::vector<uint8_t>(64, 0));
  SoundImage notOgg{buf.data(), 0, buf.size()};
  EXPECT_EQ(OpenOggImage(&closed, &notOgg), 0);
  EXPECT_EQ(closed.mode, -1);
}

// With SoundFileKind -1 the file's first bytes choose the source, whatever its name.
TEST_F(StreamTest, DetectsKindFromContent) {
  auto ogg = testsupport::EncodeOgg(Chirp(2, 44100, 44100), 2, 44100);
  auto wav = testsupport::MakeWav({}, std::vector<uint8_t>(4000));
  std::vector<uint8_t> other(100, 0xFF);
  std::vector<uint8_t> tiny(10, 0);
  EXPECT_EQ(DetectSoundFileKind(Write("a.wav", ogg).c_str()), 2);
  EXPECT_EQ(DetectSoundFileKind(Write("b.ogg", wav).c_str()), 1);
  EXPECT_EQ(DetectSoundFileKind(Write("c.bin", other).c_str()), 0);
  EXPECT_EQ(DetectSoundFileKind(Write("d.bin", tiny).c_str()), -1);
  EXPECT_EQ(DetectSoundFileKind((dir_ / "missing").c_str()), -1);
  SoundFileKind = -1;
  auto s = Open(dir_ / "a.wav");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Kind(), 2);
  auto w = Open(dir_ / "b.ogg");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Kind(), 1);
}

// Files that cannot be opened or decoded give no stream and leave nothing behind.
TEST_F(StreamTest, FailuresGiveNoStream) {
  auto ogg = Write("m.ogg", testsupport::EncodeOgg(Chirp(2, 44100, 44100), 2, 44100));
  auto junk = Write("junk.ogg", std::vector<uint8_t>(500, 0x33));
  EXPECT_FALSE(Open(dir_ / "missing.ogg"));
  EXPECT_FALSE(Open(junk));
  SoundFileKind = 1;
  EXPECT_FALSE(Open(junk));  // read, but no WAV inside
  SoundFileKind = 0;
  EXPECT_FALSE(Open(ogg));   // no MPEG source is built in
  SoundFileKind = 5;
  EXPECT_FALSE(Open(ogg));
  SoundFileKind = 2;
  DestroySoundDevice(ActiveSoundDevice);
  EXPECT_FALSE(Open(ogg));
  EXPECT_EQ(StreamThreadCount.load(), 0);
  InitSound();
}

// Destroying a stream ends and joins its refill thread.
TEST_F(StreamTest, DestroyJoinsTheThread) {
  auto path = Write("m.ogg", testsupport::EncodeOgg(Chirp(2, 44100, 44100), 2, 44100));
  auto a = Open(path);
  auto b = Open(path);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(StreamThreadCount.load(), 2);
  a->Play();
  Pull(10000);
  a.reset();
  EXPECT_EQ(StreamThreadCount.load(), 1);
  b.reset();
  EXPECT_EQ(StreamThreadCount.load(), 0);
}

// A source that blocks in Read until released.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  int reads = 0;
};

class StuckSource : public SoundStreamSource {
 public:
  explicit StuckSource(std::shared_ptr<Gate> g) : gate_(std::move(g)) { format_ = audio::MakePcmFormat(2, 44100, 16); }
  int Kind() const override { return 1; }
  const audio::WaveFormat& Format() const override { return format_; }
  uint32_t BufferBytes() const override { return 3 * 4000; }
  uint32_t Read(uint8_t* dst, uint32_t bytes, int) override {
    std::unique_lock<std::mutex> l(gate_->m);
    if (gate_->reads++ > 0) gate_->cv.wait(l, [&] { return gate_->open; });
    std::memset(dst, 0, bytes);
    return bytes;
  }

 private:
  std::shared_ptr<Gate> gate_;
  audio::WaveFormat format_;
};

// Waiting for a refill thread is bounded: a thread stuck in its source is left to
// end on its own, and what it uses stays alive until it does.
TEST_F(StreamTest, JoinIsBounded) {
  auto gate = std::make_shared<Gate>();
  int oldLimit = StreamJoinLimitMs;
  StreamJoinLimitMs = 300;
  CDSoundStreamBuffer* s = CreateSourceStream(ActiveSoundDevice, new StuckSource(gate));
  ASSERT_TRUE(s);
  s->Play();  // wakes the thread, which now blocks in Read
  for (int i = 0; i < 200; ++i) {
    std::lock_guard<std::mutex> l(gate->m);
    if (gate->reads > 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto t0 = std::chrono::steady_clock::now();
  delete s;
  auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_LT(waited, std::chrono::seconds(2));
  EXPECT_EQ(StreamThreadCount.load(), 1);
  Pull(20000);  // the orphaned buffer is still in the mix, stopped
  {
    std::lock_guard<std::mutex> l(gate->m);
    gate->open = true;
  }
  gate->cv.notify_all();
  for (int i = 0; i < 400 && StreamThreadCount.load() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(StreamThreadCount.load(), 0);
  StreamJoinLimitMs = oldLimit;
}

// A source's size rule is cut to three segments of its unit: an MPEG-like source
// with 4,608-byte frames gets segments of whole frames.
TEST_F(StreamTest, SegmentsAreWholeSourceUnits) {
  class FrameSource : public SoundStreamSource {
   public:
    FrameSource() { f_ = audio::MakePcmFormat(2, 44100, 16); }
    int Kind() const override { return 0; }
    const audio::WaveFormat& Format() const override { return f_; }
    uint32_t BufferBytes() const override { return 1000000; }
    uint32_t SegmentUnit() const override { return 4608; }
    uint32_t Read(uint8_t* dst, uint32_t bytes, int) override {
      EXPECT_EQ(bytes % 4608, 0u);
      std::memset(dst, 0, bytes);
      return bytes;
    }
    audio::WaveFormat f_;
  };
  std::unique_ptr<CDSoundStreamBuffer> s(CreateMpegStream(ActiveSoundDevice, new FrameSource));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Kind(), 0);
  EXPECT_EQ(s->SegmentSize(), 72u * 4608);
  EXPECT_EQ(s->totalSize, 3u * 72 * 4608);
}

}  // namespace

namespace {

// On a real output (the dummy driver in CI) SDL's audio thread and the refill
// thread run together: the looping stream keeps being refilled as it plays.
TEST(StreamOnOutput, RefillsWhilePlayingInRealTime) {
  audio::SetDeviceOptions({});
  ASSERT_EQ(InitSound(), 1);
  if (!ActiveSoundDevice->device) {
    DestroySoundDevice(ActiveSoundDevice);
    GTEST_SKIP() << "no audio output here (set SDL_AUDIODRIVER=dummy)";
  }
  testsupport::TempDir dir;
  std::string path = dir / "m.ogg";
  ASSERT_TRUE(testsupport::WriteFile(
      path, testsupport::EncodeOgg(testsupport::SineSamples(2, 44100, 13230, 440, 0.3), 2, 44100)));
  std::unique_ptr<CDSoundStreamBuffer> s(OpenSoundStream(path.c_str()));
  ASSERT_TRUE(s);  // 0.3 s: segments of 0.1 s
  s->Play();
  for (int i = 0; i < 300 && s->RefillCount() < 6; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(s->RefillCount(), 6u);
  EXPECT_EQ(s->IsPlaying(), 1);
  s.reset();
  EXPECT_EQ(StreamThreadCount.load(), 0);
  DestroySoundDevice(ActiveSoundDevice);
}

}  // namespace

namespace {

// An MPEG audio file streams through the same buffer and refill thread as the
// other kinds, and plays what the decoder makes of it.
TEST_F(StreamTest, MpegAudioStreamsWhatTheDecoderGives) {
  auto pcm = testsupport::MakeMpegTestSignal(44100, 2, 3.0, false);
  testsupport::MpegEncodeOptions options;
  auto file = testsupport::EncodeMpegAudio(options, pcm);
  ASSERT_FALSE(file.empty());
  std::string path = Write("music.mp3", file);

  MpegAudioSource reference;
  ASSERT_TRUE(reference.MapMpegFile(path));
  std::vector<uint8_t> expected(static_cast<size_t>(reference.BytesPerFrame()) * 20);
  reference.Fill(expected.data(), expected.size(), false);
  reference.FreeMpegSource();

  int oldKind = SoundFileKind;
  SoundFileKind = 0;
  auto s = Open(path);
  SoundFileKind = oldKind;
  ASSERT_TRUE(s);
  s->SetLoop(1);
  s->Play();
  auto out = PullStream(s.get(), 44100, 2000);
  std::vector<int16_t> want(expected.size() / 2);
  std::memcpy(want.data(), expected.data(), expected.size());
  EXPECT_EQ(FirstDifference(out, want, want.size()), -1);
  // The decoder is process-wide: a second MPEG stream opens only after the first is gone.
  SoundFileKind = 0;
  EXPECT_FALSE(Open(path));
  s.reset();
  EXPECT_TRUE(Open(path));
  SoundFileKind = oldKind;
}

}  // namespace
