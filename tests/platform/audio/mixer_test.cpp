// The mixer through its pull function: formats and resampling, volume and pan,
// once and looping play, positions, notifications, locks and lost buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/audio.h"
#include "formats/wav_writer.h"

namespace {

using audio::Buffer;
using audio::Device;
using audio::WaveFormat;

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio::SetDeviceOptions({audio::Output::kNone, 0});
    device_.reset(Device::Create());
    ASSERT_TRUE(device_);
  }
  void TearDown() override { audio::SetDeviceOptions({}); }

  // A buffer holding `bytes` (samples of `format`).
  std::unique_ptr<Buffer> MakeBuffer(const WaveFormat& format, const std::vector<uint8_t>& bytes) {
    audio::BufferDesc desc;
    desc.flags = audio::kBufferCtrlVolume | audio::kBufferCtrlPan | audio::kBufferCtrlNotify;
    desc.bytes = static_cast<uint32_t>(bytes.size());
    desc.format = format;
    Buffer* b = nullptr;
    EXPECT_EQ(device_->CreateBuffer(desc, &b), audio::kOk);
    if (!b) return nullptr;
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, audio::kLockWholeBuffer), audio::kOk);
    std::memcpy(p1, bytes.data(), n1);
    b->Unlock(p1, n1, p2, n2);
    return std::unique_ptr<Buffer>(b);
  }

  std::vector<int16_t> Pull(uint32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    device_->Render(out.data(), frames);
    return out;
  }

  std::unique_ptr<Device> device_;
};

double Rms(const std::vector<int16_t>& s, size_t from, size_t to, size_t stride, size_t offset) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from; i < to; ++i, ++n) {
    double v = s[i * stride + offset];
    sum += v * v;
  }
  return n ? std::sqrt(sum / n) : 0.0;
}

struct FormatCase {
  const char* name;
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
  bool extensible;
  double tolerance;  // on the 16-bit scale
};

// Every sample layout and rate comes out as its sine at 44,100 Hz, within the error
// of linear interpolation and the sample depth.
TEST_F(MixerTest, EveryFormatComesOutAsItsSignal) {
  const FormatCase cases[] = {
      {"8-bit mono 22050", 1, 22050, 8, false, 420},
      {"16-bit stereo 44100", 2, 44100, 16, false, 1},
      {"16-bit mono 11025", 1, 11025, 16, false, 300},
      {"24-bit stereo 48000 extensible", 2, 48000, 24, true, 60},
      {"24-bit stereo 44100 plain tag", 2, 44100, 24, false, 1},
      {"32-bit mono 32000 extensible", 1, 32000, 32, true, 120},
  };
  const double hz = 300.0, amp = 0.5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WaveFormat f = c.extensible ? audio::MakeExtensibleFormat(c.channels, c.rate, c.bits)
                                : audio::MakePcmFormat(c.channels, c.rate, c.bits);
    uint32_t frames = c.rate / 4;
    auto buf = MakeBuffer(f, testsupport::PcmBytes(testsupport::SineFrames(c.channels, c.rate, frames, hz, amp), c.bits));
    ASSERT_TRUE(buf);
    ASSERT_EQ(buf->Play(0), audio::kOk);
    const uint32_t outFrames = 44100 / 5;
    auto out = Pull(outFrames);
    double worst = 0;
    for (uint32_t i = 0; i < outFrames; ++i) {
      for (int ch = 0; ch < 2; ++ch) {
        int srcCh = c.channels > 1 ? ch : 0;
        double t = static_cast<double>(i) / 44100.0;
        double want = 32768.0 * amp * std::sin(2.0 * M_PI * hz * (srcCh + 1) * t);
        worst = std::max(worst, std::fabs(out[2 * i + ch] - want));
      }
    }
    EXPECT_LE(worst, c.tolerance + 1.0);
  }
}

// A buffer at the output rate and depth is copied sample for sample.
TEST_F(MixerTest, SameFormatIsExact) {
  std::vector<uint8_t> bytes(4 * 5000);
  uint32_t x = 12345;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  auto buf = MakeBuffer(audio::MakePcmFormat(2, 44100, 16), bytes);
  buf->Play(0);
  auto out = Pull(5000);
  EXPECT_EQ(std::memcmp(out.data(), bytes.data(), bytes.size()), 0);
}

// Volume: hundredths of a decibel, amplitude 10^(v / 2000), -10,000 silent. Pan
// attenuates the other side the same way.
TEST_F(MixerTest, VolumeAndPanLaw) {
  auto sine = testsupport::PcmBytes(testsupport::SineFrames(2, 44100, 44100, 441, 0.8), 16);
  auto buf = MakeBuffer(audio::MakePcmFormat(2, 44100, 16), sine);
  buf->Play(audio::kPlayLooping);
  auto ref = Pull(4410);
  double refL = Rms(ref, 0, 4410, 2, 0), refR = Rms(ref, 0, 4410, 2, 1);
  struct Case {
    int32_t volume, pan;
    double left, right;  // expected gain per side
  } cases[] = {
      {0, 0, 1, 1},
      {-600, 0, std::pow(10, -0.3), std::pow(10, -0.3)},
      {-2000, 0, 0.1, 0.1},
      {-5000, 0, std::pow(10, -2.5), std::pow(10, -2.5)},
      {-10000, 0, 0, 0},
      {0, 600, std::pow(10, -0.3), 1},
      {0, -2000, 1, 0.1},
      {0, 10000, 0, 1},
      {-600, -10000, std::pow(10, -0.3), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    ASSERT_EQ(buf->SetVolume(c.volume), audio::kOk);
    ASSERT_EQ(buf->SetPan(c.pan), audio::kOk);
    buf->SetPosition(0);
    auto out = Pull(4410);
    EXPECT_NEAR(Rms(out, 0, 4410, 2, 0), refL * c.left, refL * c.left * 0.01 + 1.0);
    EXPECT_NEAR(Rms(out, 0, 4410, 2, 1), refR * c.right, refR * c.right * 0.01 + 1.0);
  }
  EXPECT_EQ(buf->SetVolume(-10001), audio::kErrInvalidParam);
  EXPECT_EQ(buf->SetVolume(1), audio::kErrInvalidParam);
  EXPECT_EQ(buf->SetPan(10001), audio::kErrInvalidParam);
}

// Two buffers add up; the sum is clipped to 16 bits.
TEST_F(MixerTest, BuffersAddAndClip) {
  std::vector<uint8_t> loud(4 * 100), quiet(4 * 100);
  for (size_t i = 0; i < 100 * 2; ++i) {
    int16_t a = 31500, b = 1000;
    std::memcpy(&loud[2 * i], &a, 2);
    std::memcpy(&quiet[2 * i], &b, 2);
  }
  auto f = audio::MakePcmFormat(2, 44100, 16);
  auto b1 = MakeBuffer(f, loud), b2 = MakeBuffer(f, quiet), b3 = MakeBuffer(f, quiet);
  b2->Play(0);
  b3->Play(0);
  EXPECT_EQ(Pull(1)[0], 2000);
  b1->Play(0);
  EXPECT_EQ(Pull(1)[0], 32767);
}

// Once: the buffer stops after its last frame and the cursor returns to 0; looping:
// it wraps without a gap.
TEST_F(MixerTest, OnceAndLooping) {
  std::vector<uint8_t> bytes(4 * 10);
  for (int i = 0; i < 20; ++i) {
    int16_t v = static_cast<int16_t>(100 * (i / 2 + 1));
    std::memcpy(&bytes[2 * i], &v, 2);
  }
  auto buf = MakeBuffer(audio::MakePcmFormat(2, 44100, 16), bytes);
  buf->Play(0);
  auto out = Pull(15);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], 100 * (i + 1));
  for (int i = 10; i < 15; ++i) EXPECT_EQ(out[2 * i], 0);
  uint32_t status = 9, play = 9;
  buf->GetStatus(&status);
  buf->GetPosition(&play, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(play, 0u);

  buf->Play(audio::kPlayLooping);
  buf->GetStatus(&status);
  EXPECT_EQ(status, audio::kStatusPlaying | audio::kStatusLooping);
  out = Pull(25);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(out[2 * i], 100 * (i % 10 + 1));
  buf->GetPosition(&play, nullptr);
  EXPECT_EQ(play, 5u * 4);
}

// The cursor moves by the buffer's own rate: a 22,050 Hz buffer by half a frame per
// output frame, and SetFrequency changes that.
TEST_F(MixerTest, PositionFollowsRate) {
  auto buf = MakeBuffer(audio::MakePcmFormat(1, 22050, 16), std::vector<uint8_t>(2 * 22050));
  buf->Play(0);
  Pull(1000);
  uint32_t play = 0, write = 0;
  buf->GetPosition(&play, &write);
  EXPECT_EQ(play, 500u * 2);
  EXPECT_EQ(write, play);
  ASSERT_EQ(buf->SetFrequency(88200), audio::kOk);
  Pull(1000);
  buf->GetPosition(&play, nullptr);
  EXPECT_EQ(play, (500u + 2000u) * 2);
  uint32_t hz = 0;
  buf->SetFrequency(0);
  buf->GetFrequency(&hz);
  EXPECT_EQ(hz, 22050u);
}

// Notifications fire when the cursor reaches their offset (the start position
// counts when play begins), on every pass of a loop, and at stop.
TEST_F(MixerTest, NotificationsAtOffsetsAndStop) {
  const uint32_t frames = 3000;
  auto buf = MakeBuffer(audio::MakePcmFormat(2, 44100, 16), std::vector<uint8_t>(4 * frames));
  host::Event e0, e1, e2, stop;
  audio::Notification notes[] = {{0, &e0}, {1000 * 4, &e1}, {2000 * 4 + 2, &e2}, {audio::kNotifyAtStop, &stop}};
  ASSERT_EQ(buf->SetNotifications(notes, 4), audio::kOk);

  buf->Play(audio::kPlayLooping);
  EXPECT_TRUE(e0.Wait(0));
  Pull(999);
  EXPECT_FALSE(e1.Wait(0));
  Pull(1);
  EXPECT_TRUE(e1.Wait(0));
  Pull(1000);
  EXPECT_TRUE(e2.Wait(0));  // an offset inside a frame belongs to that frame
  EXPECT_FALSE(e0.Wait(0));
  Pull(1000);
  EXPECT_TRUE(e0.Wait(0));  // the wrap
  EXPECT_FALSE(stop.Wait(0));
  buf->Stop();
  EXPECT_TRUE(stop.Wait(0));
  buf->Stop();
  EXPECT_FALSE(stop.Wait(0));  // only a playing buffer stops

  // A buffer played once fires its stop notification at its end.
  buf->SetPosition(2500 * 4);
  buf->Play(0);
  Pull(600);
  EXPECT_TRUE(stop.Wait(0));

  audio::Notification bad[] = {{4 * frames, &e0}};
  EXPECT_EQ(buf->SetNotifications(bad, 1), audio::kErrInvalidParam);
}

// Lock gives the bytes in up to two parts, wrapping at the end; bad ranges fail.
TEST_F(MixerTest, LockParts) {
  auto buf = MakeBuffer(audio::MakePcmFormat(2, 44100, 16), std::vector<uint8_t>(400));
  void *p1, *p2;
  uint32_t n1, n2;
  ASSERT_EQ(buf->Lock(300, 200, &p1, &n1, &p2, &n2, 0), audio::kOk);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 100u);
  std::memset(p1, 1, n1);
  std::memset(p2, 2, n2);
  EXPECT_EQ(buf->Lock(0, 4, &p1, &n1, &p2, &n2, 0), audio::kErrInvalidCall);  // already held here
  EXPECT_EQ(buf->Unlock(p1, n1, p2, n2), audio::kOk);
  EXPECT_EQ(buf->Unlock(p1, n1, p2, n2), audio::kErrInvalidCall);
  EXPECT_EQ(buf->Lock(400, 4, &p1, &n1, &p2, &n2, 0), audio::kErrInvalidParam);
  EXPECT_EQ(buf->Lock(0, 401, &p1, &n1, &p2, &n2, 0), audio::kErrInvalidParam);
  EXPECT_EQ(buf->Lock(0, 0, &p1, &n1, &p2, &n2, 0), audio::kErrInvalidParam);
  ASSERT_EQ(buf->Lock(0, 400, &p1, &n1, &p2, &n2, 0), audio::kOk);
  EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 2);
  EXPECT_EQ(static_cast<uint8_t*>(p1)[399], 1);
  buf->Unlock(p1, n1, p2, n2);
}

// A lost buffer does not play or lock until restored; restored it holds silence.
TEST_F(MixerTest, LostBufferRestoresToSilence) {
  std::vector<uint8_t> bytes(400, 0x40);
  auto buf = MakeBuffer(audio::MakePcmFormat(2, 44100, 16), bytes);
  buf->MarkLost();
  uint32_t status = 0;
  buf->GetStatus(&status);
  EXPECT_EQ(status, audio::kStatusLost);
  EXPECT_EQ(buf->Play(0), audio::kErrBufferLost);
  void *p1, *p2;
  uint32_t n1, n2;
  EXPECT_EQ(buf->Lock(0, 4, &p1, &n1, &p2, &n2, 0), audio::kErrBufferLost);
  EXPECT_EQ(buf->Restore(), audio::kOk);
  EXPECT_EQ(buf->Play(0), audio::kOk);
  auto out = Pull(100);
  for (int16_t v : out) EXPECT_EQ(v, 0);
}

// Formats the mixer cannot read are refused.
TEST_F(MixerTest, RefusesUnmixableFormats) {
  auto make = [&](WaveFormat f, uint32_t bytes) {
    audio::BufferDesc d;
    d.bytes = bytes;
    d.format = f;
    Buffer* b = nullptr;
    audio::Result r = device_->CreateBuffer(d, &b);
    delete b;
    return r;
  };
  WaveFormat ok = audio::MakePcmFormat(2, 44100, 16);
  EXPECT_EQ(make(ok, 400), audio::kOk);
  WaveFormat adpcm = ok;
  adpcm.tag = 2;
  EXPECT_EQ(make(adpcm, 400), audio::kErrBadFormat);
  WaveFormat odd = audio::MakePcmFormat(2, 44100, 12);
  EXPECT_EQ(make(odd, 400), audio::kErrBadFormat);
  WaveFormat badAlign = ok;
  badAlign.blockAlign = 3;
  EXPECT_EQ(make(badAlign, 400), audio::kErrBadFormat);
  WaveFormat ext = audio::MakeExtensibleFormat(2, 44100, 24);
  ext.subFormat[0] = 3;  // float samples
  EXPECT_EQ(make(ext, 600), audio::kErrBadFormat);
  EXPECT_EQ(make(ok, 0), audio::kErrInvalidParam);
}

// The primary buffer reports the output format taken; a mono output mixes both
// sides into one.
TEST_F(MixerTest, PrimaryFormat) {
  audio::PrimaryBuffer* p = nullptr;
  ASSERT_EQ(device_->CreatePrimaryBuffer(&p), audio::kOk);
  std::unique_ptr<audio::PrimaryBuffer> primary(p);
  ASSERT_EQ(primary->SetFormat(audio::MakePcmFormat(1, 22050, 16)), audio::kOk);
  WaveFormat f;
  primary->GetFormat(&f);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.rate, 22050u);
  EXPECT_EQ(f.bits, 16);
  std::vector<uint8_t> bytes(4 * 10);
  for (int i = 0; i < 10; ++i) {
    int16_t l = 1000, r = 3000;
    std::memcpy(&bytes[4 * i], &l, 2);
    std::memcpy(&bytes[4 * i + 2], &r, 2);
  }
  auto buf = MakeBuffer(audio::MakePcmFormat(2, 22050, 16), bytes);
  buf->Play(0);
  int16_t out[4] = {};
  device_->Render(out, 4);
  EXPECT_EQ(out[0], 2000);
  EXPECT_EQ(out[3], 2000);
  EXPECT_EQ(primary->SetFormat(audio::MakePcmFormat(6, 44100, 16)), audio::kErrBadFormat);
}

// A buffer may outlive its device; it then plays nowhere but answers its calls.
TEST_F(MixerTest, BufferOutlivesDevice) {
  auto buf = MakeBuffer(audio::MakePcmFormat(2, 44100, 16), std::vector<uint8_t>(400));
  device_.reset();
  EXPECT_EQ(buf->Play(0), audio::kOk);
  uint32_t status = 0;
  EXPECT_EQ(buf->GetStatus(&status), audio::kOk);
  buf.reset();
}

}  // namespace
