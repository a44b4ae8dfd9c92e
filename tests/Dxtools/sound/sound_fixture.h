#pragma once
// A sound device without output whose mix the tests pull.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Dxtools/DirectSoundApp.h"
#include "audio/audio.h"

class SoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio::SetDeviceOptions({audio::Output::kNone, 0});
    ASSERT_EQ(InitSound(), 1);
    ASSERT_TRUE(ActiveSoundDevice && ActiveSoundDevice->device);
  }
  void TearDown() override {
    DestroySoundDevice(ActiveSoundDevice);
    audio::SetDeviceOptions({});
    SoundFileKind = 2;
  }

  // Interleaved stereo 16-bit output.
  static std::vector<int16_t> Pull(uint32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    ActiveSoundDevice->device->Render(out.data(), frames);
    return out;
  }

  // Pulls a stream's output in steps of `step` frames, letting its refill thread
  // catch up after each step.
  static std::vector<int16_t> PullStream(CDSoundStreamBuffer* s, uint32_t frames, uint32_t step) {
    std::vector<int16_t> out;
    while (frames > 0) {
      uint32_t n = std::min(frames, step);
      auto part = Pull(n);
      out.insert(out.end(), part.begin(), part.end());
      EXPECT_EQ(s->SyncRefill(5000), 1);
      frames -= n;
    }
    return out;
  }

  // A mono stream as it comes out (both sides equal).
  static std::vector<int16_t> Stereo(const std::vector<int16_t>& mono) {
    std::vector<int16_t> s(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) s[2 * i] = s[2 * i + 1] = mono[i];
    return s;
  }
};

// The index of the first sample where a and b differ by more than `tolerance`, or -1.
inline long FirstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t count,
                            int tolerance = 0) {
  for (size_t i = 0; i < count; ++i) {
    if (i >= a.size() || i >= b.size()) return static_cast<long>(i);
    if (std::abs(a[i] - b[i]) > tolerance) return static_cast<long>(i);
  }
  return -1;
}
