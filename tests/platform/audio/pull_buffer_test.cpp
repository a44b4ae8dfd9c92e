// Pull buffers: the mix asks a callback for exactly the samples it plays next.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/audio.h"

namespace {

using audio::Buffer;
using audio::Device;
using audio::WaveFormat;

// What a callback was asked for, and a source that counts its frames.
struct Source {
  uint64_t frames = 0;  // frames handed out so far
  // Counts callback runs, so a test can tell "not asked at all" from "asked for few frames".
  int calls = 0;
};

// Every test gets a device opened with Output::kNone, so the mix advances only when Pull calls
// Render. That makes the frame counts in Source exact: no audio thread asks for samples in
// between.
class PullBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Create takes no arguments, so the options have to be in place before it runs.
    audio::SetDeviceOptions({audio::Output::kNone, 0});
    device_.reset(Device::Create());
    ASSERT_TRUE(device_);
  }
  // The options outlive the test, so they go back to their defaults here. Later tests would
  // otherwise open their devices with kNone.
  void TearDown() override { audio::SetDeviceOptions({}); }

  // 16-bit stereo at the output rate: frame n holds (n, -n) (wrapping at 16 bits).
  std::unique_ptr<Buffer> MakeRamp(const std::shared_ptr<Source>& src) {
    Buffer* b = nullptr;
    // The callback captures the shared_ptr by value, so the Source lives at least as long as the
    // callback does. The deletion test counts on this when it checks use_count.
    EXPECT_EQ(device_->CreatePullBuffer(audio::MakePcmFormat(2, 44100, 16), audio::kBufferCtrlVolume,
                                        [src](void* dst, uint32_t frames) {
                                          auto* o = static_cast<int16_t*>(dst);
                                          for (uint32_t i = 0; i < frames; ++i) {
                                            o[2 * i] = static_cast<int16_t>(src->frames + i);
                                            // The sum is narrowed first and negated as an int,
                                            // then narrowed again. Frame 5 gives -5; frame 32768
                                            // narrows to -32768, whose negation 32768 narrows back
                                            // to -32768. The tests repeat this expression so both
                                            // sides wrap alike.
                                            o[2 * i + 1] = static_cast<int16_t>(-static_cast<int16_t>(src->frames + i));
                                          }
                                          src->frames += frames;
                                          ++src->calls;
                                        },
                                        &b),
              audio::kOk);
    return std::unique_ptr<Buffer>(b);
  }

  // A mono 16-bit sine of `hz` at `rate`.
  std::unique_ptr<Buffer> MakeSine(const std::shared_ptr<Source>& src, uint32_t rate, double hz) {
    Buffer* b = nullptr;
    EXPECT_EQ(device_->CreatePullBuffer(audio::MakePcmFormat(1, rate, 16), audio::kBufferCtrlVolume,
                                        [src, rate, hz](void* dst, uint32_t frames) {
                                          auto* o = static_cast<int16_t*>(dst);
                                          for (uint32_t i = 0; i < frames; ++i) {
                                            // Time comes from the running total, not from i alone,
                                            // so the sine keeps its phase from one callback to the
                                            // next. Restarting at zero on each call would add
                                            // jumps that upset the zero crossing count.
                                            double t = static_cast<double>(src->frames + i) / rate;
                                            o[i] = static_cast<int16_t>(
                                                std::lround(16000.0 * std::sin(2 * M_PI * hz * t)));
                                          }
                                          src->frames += frames;
                                          ++src->calls;
                                        },
                                        &b),
              audio::kOk);
    return std::unique_ptr<Buffer>(b);
  }

  // Renders the next frames of the mix as interleaved stereo: two samples per frame, the first
  // channel at even indices.
  std::vector<int16_t> Pull(uint32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    device_->Render(out.data(), frames);
    return out;
  }

  // Buffers are locals of the test bodies, so they are destroyed before the device.
  std::unique_ptr<Device> device_;
};

// A stride of 2 with offset 0 measures the first channel alone; a stride of 1 takes in both. An
// empty selection gives 0 instead of dividing by zero.
double Rms(const std::vector<int16_t>& s, size_t stride, size_t offset) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = offset; i < s.size(); i += stride, ++n) sum += static_cast<double>(s[i]) * s[i];
  return n ? std::sqrt(sum / n) : 0.0;
}

TEST_F(PullBufferTest, AtTheOutputRateEverySampleIsPulledOnceAndInOrder) {
  auto src = std::make_shared<Source>();
  auto b = MakeRamp(src);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->IsPull());
  EXPECT_EQ(b->Size(), 0u);
  // Not playing: nothing asked, silence.
  auto quiet = Pull(500);
  EXPECT_EQ(src->calls, 0);
  EXPECT_EQ(Rms(quiet, 1, 0), 0.0);

  ASSERT_EQ(b->Play(0), audio::kOk);
  uint32_t status = 0;
  ASSERT_EQ(b->GetStatus(&status), audio::kOk);
  EXPECT_EQ(status & audio::kStatusPlaying, audio::kStatusPlaying);
  uint64_t expected = 0;
  // Uneven sizes show that requests are not rounded to a block. The total after each one is 1,
  // 736, 1760, 4760 and 4777.
  for (uint32_t chunk : {1u, 735u, 1024u, 3000u, 17u}) {
    SCOPED_TRACE(chunk);
    auto out = Pull(chunk);
    for (uint32_t i = 0; i < chunk; ++i) {
      ASSERT_EQ(out[2 * i], static_cast<int16_t>(expected + i));
      ASSERT_EQ(out[2 * i + 1], static_cast<int16_t>(-static_cast<int16_t>(expected + i)));
    }
    expected += chunk;
    EXPECT_EQ(src->frames, expected);  // nothing fetched ahead of the mix
  }

  // Stopped: not asked; playing again goes on from the next frame.
  ASSERT_EQ(b->Stop(), audio::kOk);
  Pull(800);
  EXPECT_EQ(src->frames, expected);
  ASSERT_EQ(b->Play(0), audio::kOk);
  auto out = Pull(4);
  EXPECT_EQ(out[0], static_cast<int16_t>(expected));
}

TEST_F(PullBufferTest, OtherRatesAreResampledAndPulledAtTheirRate) {
  struct Case {
    uint32_t rate;
    double hz;
  } cases[] = {{22050, 441.0}, {48000, 480.0}, {32000, 1000.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    auto src = std::make_shared<Source>();
    auto b = MakeSine(src, c.rate, c.hz);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->Play(0), audio::kOk);
    const uint32_t frames = 44100;
    auto out = Pull(frames);
    // One second of output needs one second of source: 22050, 48000 or 32000 frames. The margin of
    // 3 lets the resampler be a few frames off.
    EXPECT_NEAR(static_cast<double>(src->frames), static_cast<double>(frames) * c.rate / 44100, 3);
    EXPECT_NEAR(Rms(out, 2, 0), 16000 / std::sqrt(2.0), 150);
    int changes = 0;
    // A sine changes sign twice per cycle, so 441 Hz over one second gives about 882 changes. This
    // catches a wrong pitch, which the level check above would miss.
    for (size_t i = 2; i < out.size(); i += 2) changes += (out[i] >= 0) != (out[i - 2] >= 0);
    EXPECT_NEAR(changes, 2 * c.hz, 4);
    // Mono reaches both sides.
    for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]);
  }
}

TEST_F(PullBufferTest, VolumeScalesAndSilenceStillKeepsTime) {
  struct Case {
    int32_t volume;
    // Volume is in hundredths of a decibel: the gain is 10^(volume/2000), so -600 gives 10^-0.3,
    // about 0.501, and -2000 gives 0.1.
    double gain;
  } cases[] = {{0, 1.0}, {-600, 0.501}, {-2000, 0.1}, {audio::kVolumeSilent, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    auto src = std::make_shared<Source>();
    auto b = MakeSine(src, 44100, 441.0);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->SetVolume(c.volume), audio::kOk);
    ASSERT_EQ(b->Play(0), audio::kOk);
    auto out = Pull(4410);
    EXPECT_NEAR(Rms(out, 2, 0), 16000 / std::sqrt(2.0) * c.gain, 60);
    // Holds for the silent case too: a muted buffer must still use up its frames, or it would fall
    // behind the other sounds.
    EXPECT_EQ(src->frames, 4410u);
  }
}

TEST_F(PullBufferTest, RefusesWhatItCannotDo) {
  Buffer* b = nullptr;
  EXPECT_EQ(device_->CreatePullBuffer(audio::MakePcmFormat(2, 44100, 16), 0, nullptr, &b), audio::kErrInvalidParam);
  // A refused call leaves the out pointer null, so there is nothing to delete.
  EXPECT_EQ(b, nullptr);
  WaveFormat bad = audio::MakePcmFormat(2, 44100, 12);
  EXPECT_EQ(device_->CreatePullBuffer(bad, 0, [](void*, uint32_t) {}, &b), audio::kErrBadFormat);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(device_->CreatePullBuffer(audio::MakePcmFormat(2, 44100, 16), 0, [](void*, uint32_t) {}, nullptr),
            audio::kErrInvalidParam);

  auto src = std::make_shared<Source>();
  auto ramp = MakeRamp(src);
  ASSERT_TRUE(ramp);
  uint32_t play = 0, write = 0;
  // A pull buffer reports size 0 and has no stored samples, so calls that need a position or
  // memory inside it are refused.
  EXPECT_EQ(ramp->GetPosition(&play, &write), audio::kErrInvalidCall);
  EXPECT_EQ(ramp->SetPosition(0), audio::kErrInvalidCall);
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  EXPECT_EQ(ramp->Lock(0, 4, &p1, &n1, &p2, &n2, 0), audio::kErrInvalidCall);
  host::Event event(false, false);
  audio::Notification note{0, &event};
  EXPECT_EQ(ramp->SetNotifications(&note, 1), audio::kErrInvalidCall);
  // A lost pull buffer stops and comes back playable.
  ASSERT_EQ(ramp->Play(0), audio::kOk);
  Pull(10);
  ramp->MarkLost();
  // The lost buffer is not asked, so the source stays at the 10 frames of the first Pull.
  Pull(10);
  EXPECT_EQ(src->frames, 10u);
  EXPECT_EQ(ramp->Restore(), audio::kOk);
  ASSERT_EQ(ramp->Play(0), audio::kOk);
  auto out = Pull(3);
  // The ramp's value is its frame number, so 10 means that frames 0 to 9 were played and none was
  // skipped or repeated by the loss.
  EXPECT_EQ(out[0], 10);
}

TEST_F(PullBufferTest, ADeletedBufferIsNeverAskedAgain) {
  auto src = std::make_shared<Source>();
  auto b = MakeRamp(src);
  ASSERT_TRUE(b);
  ASSERT_EQ(b->Play(0), audio::kOk);
  Pull(100);
  b.reset();
  // Taken after the reset, so any later call shows up as a difference.
  const int calls = src->calls;
  auto out = Pull(100);
  EXPECT_EQ(src->calls, calls);
  EXPECT_EQ(Rms(out, 1, 0), 0.0);
  // The callback went with the buffer.
  EXPECT_EQ(src.use_count(), 1);
}

}  // namespace
