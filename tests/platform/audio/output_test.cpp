// The device with a real output: SDL's audio thread (the dummy driver in CI), and
// the fixed clock's exact 735 sample frames per frame.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "host/clock.h"

namespace {

std::unique_ptr<audio::Buffer> LoopingBuffer(audio::Device* d, uint32_t frames) {
  audio::BufferDesc desc;
  desc.bytes = frames * 4;
  desc.format = audio::MakePcmFormat(2, 44100, 16);
  audio::Buffer* b = nullptr;
  EXPECT_EQ(d->CreateBuffer(desc, &b), audio::kOk);
  if (b) b->Play(audio::kPlayLooping);
  return std::unique_ptr<audio::Buffer>(b);
}

TEST(AudioOutput, OutputThreadAdvancesTheCursor) {
  audio::SetDeviceOptions({});
  std::unique_ptr<audio::Device> d(audio::Device::Create());
  if (!d) GTEST_SKIP() << "no audio output here (set SDL_AUDIODRIVER=dummy)";
  EXPECT_TRUE(d->HasOutput());
  EXPECT_FALSE(d->IsFixedClock());
  auto buf = LoopingBuffer(d.get(), 44100 * 10);
  ASSERT_TRUE(buf);
  uint32_t play = 0;
  for (int i = 0; i < 200 && play == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    buf->GetPosition(&play, nullptr);
  }
  EXPECT_GT(play, 0u);
  buf.reset();
  d.reset();
}

TEST(AudioOutput, FixedClockMixes735FramesPerFrame) {
  host::SetFixedClock(true);
  audio::SetDeviceOptions({});
  std::unique_ptr<audio::Device> d(audio::Device::Create());
  ASSERT_TRUE(d);  // made even without an output under the fixed clock
  EXPECT_TRUE(d->IsFixedClock());
  auto buf = LoopingBuffer(d.get(), 44100 * 2);
  ASSERT_TRUE(buf);
  uint32_t play = 0;
  for (int frame = 1; frame <= 10; ++frame) {
    host::AdvanceFixedFrame();
    audio::AdvanceFixedFrame();
    buf->GetPosition(&play, nullptr);
    EXPECT_EQ(play, 735u * 4 * frame);
  }
  // Without the explicit call the next call catches up.
  host::AdvanceFixedFrame();
  host::AdvanceFixedFrame();
  EXPECT_EQ(d->FramesMixed(), 735u * 12);
  buf.reset();
  d.reset();
  host::SetFixedClock(false);
}

}  // namespace
