// Pattern playback: frames per tick, loops and jumps, blended draws, the angle
// blend, and the thread with an injected clock.
#include "editor/Playback.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "editor/FramePreview.h"
#include "editor/GraphicsUpload.h"
#include "formats/tarnel_writer.h"
#include "graphics_fixture.h"

namespace editortest {
namespace {

using namespace editor;

struct FramePlan {
  uint16_t wait;
  uint8_t flag, jump, loopEnd, loopCount;
};

std::unique_ptr<CharacterStore> StoreWith(const std::vector<FramePlan>& frames) {
  auto store = std::make_unique<CharacterStore>();
  std::memset(store->patterns, 0, sizeof store->patterns);
  store->currentPattern = 4;
  store->currentFrame = 0;
  Kvt4Pattern& p = store->patterns[4];
  p.frameCount = static_cast<uint8_t>(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    Kvt4Anim& a = p.anims[i];
    a.cell = kCellNone;
    a.wait = frames[i].wait;
    a.animeFlag = frames[i].flag;
    a.jumpFrame = frames[i].jump;
    a.loopEndJumpFrame = frames[i].loopEnd;
    a.loopCount = frames[i].loopCount;
  }
  return store;
}

TEST(PlaybackTicks, FramesPerTick) {
  struct Case {
    const char* what;
    std::vector<FramePlan> frames;
    std::vector<int> shown;  // PlaybackFrame after each tick
  } cases[] = {
      {"waits 2, 2, 2 with flags 1, 1, 0", {{2, 1, 0, 0, 0}, {2, 1, 0, 0, 0}, {2, 0, 0, 0, 0}},
       {0, 1, 1, 2, 2, 0, 0, 1}},
      {"a loop check with loop count 3", {{1, 1, 0, 0, 3}, {1, 5, 1, 2, 0}, {1, 0, 0, 0, 0}},
       {1, 1, 1, 2, 0, 1, 1, 1, 2}},
      {"a loop count reloaded at every jump never ends", {{1, 1, 0, 0, 0}, {1, 1, 0, 0, 2}, {1, 5, 1, 3, 0}, {1, 0}},
       {1, 2, 1, 2, 1, 2, 1, 2}},
      {"a jump to the frame count plays frame 0", {{1, 2, 3, 0, 0}, {1, 0}, {1, 0}}, {0, 0, 0}},
      {"a jump past the records plays frame 0", {{1, 2, 255, 0, 0}, {1, 0}}, {0, 0}},
      {"a jump with a loop count lowers it", {{1, 2, 1, 0, 2}, {1, 2, 0, 0, 0}}, {1, 0, 1, 0}},
      {"waits 0 and 1 show one tick", {{0, 1}, {1, 1}, {3, 0}}, {1, 2, 2, 2, 0, 1}},
      {"a flag past the list stays", {{1, 9}, {1, 0}}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto store = StoreWith(c.frames);
    Playback().frame = 0;
    Playback().wait = 0;
    BeginPlaybackLoop(*store);
    std::vector<int> got;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      PlaybackTick(*store);
      got.push_back(Playback().frame);
    }
    EXPECT_EQ(got, c.shown);
  }
}

TEST(PlaybackTicks, AStartFrameOutsideThePatternPlaysFrameZero) {
  auto store = StoreWith({{5, 1}, {5, 0}});
  Playback().frame = 200;
  Playback().wait = 0;
  BeginPlaybackLoop(*store);
  PlaybackTick(*store);
  EXPECT_EQ(Playback().frame, 0);
  auto empty = StoreWith({});
  PlaybackTick(*empty);
  EXPECT_EQ(Playback().frame, 0);
}

TEST(PlaybackTicks, DrawTransforms) {
  const int want[] = {0, 1, 2, 4, 3, 5, 7, 6, 8, 9};
  for (int s = 0; s < 10; ++s) EXPECT_EQ(PlaybackDrawTransform(s), want[s]) << s;
  EXPECT_EQ(PlaybackDrawTransform(10), 0);
}

TEST(PlaybackAngles, TheShortWayRound) {
  struct Case {
    int32_t a, b;
    double w, degrees;
  } cases[] = {
      {500, 500, 0.7, 18.0},   {100, 200, 0.5, 5.4},    {200, 100, 0.25, 6.3},  {9990, 10, 0.0, 359.64},
      {9990, 10, 1.0, 0.36},   {9990, 10, 0.5, 360.0},  {10, 9990, 0.5, 0.0},   {10, 9990, 1.0, 359.64},
      {10, 9990, 0.0, 0.36},   {0, 5000, 0.5, 270.0},   {2500, 7000, 1.0, 252.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(InterpolateAngle(c.a, c.b, c.w), c.degrees, 1e-6) << c.a << " " << c.b << " " << c.w;
}

class PlaybackDraw : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_EQ(SetUpAsTheDialog(), 1);
    MakePreviewSlots();
    View().zoom = 1.0f;
    View().scrollX = View().scrollY = 0;
    View().backgroundIndex = 1;
    View().showTransparent = false;
  }
  void TearDown() override {
    StopPlayback(true);
    SetPlaybackClock(nullptr);
    SetPlaybackRepaint(nullptr, nullptr);
    GraphicsTest::TearDown();
  }
  // One red 32 x 32 cell around the sprite-cut origin.
  void LoadRedCell(CharacterStore& store) {
    testsupport::TarnelFilePlan plan;
    testsupport::TarnelImagePlan img;
    img.pixelType = 1;
    testsupport::TarnelCellPlan c;
    c.x = 112, c.y = 208, c.width = c.height = 32;
    img.cells.push_back(c);
    std::vector<uint8_t> block(32 * 32 * 4);
    for (size_t i = 0; i < block.size(); i += 4) block[i + 2] = block[i + 3] = 0xFF;
    img.blocks.push_back(block);
    plan.images.push_back(img);
    std::vector<uint8_t> bytes = testsupport::WriteTarnelFile(testsupport::CompleteTarnelPlan(plan));
    ASSERT_TRUE(store.cgImage.Assign(bytes.data(), bytes.size()));
    ASSERT_EQ(UploadGraphics(store), 1);
  }
};

TEST_F(PlaybackDraw, TheLastFrameBlendsItsDepthTowardTheEmptySlotAfterIt) {
  auto store = StoreWith({{4, 1}});
  LoadRedCell(*store);
  Kvt4Anim& a = store->patterns[4].anims[0];
  a.cell = 10000;
  a.blend = 1;
  a.blendDepth = 200;
  a.interpolate = 1;
  struct Step {
    uint32_t waitBefore;
    int red;  // 200 x t over black
  } steps[] = {{3, 200}, {0, 150}, {1, 100}, {2, 50}};
  for (const Step& s : steps) {
    Playback().frame = 0;
    Playback().wait = s.waitBefore;
    PlaybackTick(*store);
    uint32_t p = Pixels(3)[216 * 640 + 120];
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), s.red, 2) << s.waitBefore;
  }
  // Without interpolation the depth is the frame's own.
  a.interpolate = 0;
  Playback().wait = 1;
  PlaybackTick(*store);
  EXPECT_NEAR(static_cast<int>((Pixels(3)[216 * 640 + 120] >> 16) & 0xFF), 200, 2);
}

TEST_F(PlaybackDraw, SubtractiveFramesBlendWithModeFourInPlayback) {
  auto store = StoreWith({{4, 0}});
  LoadRedCell(*store);
  Kvt4Anim& a = store->patterns[4].anims[0];
  a.cell = 10000;
  a.blend = 3;
  a.blendDepth = 255;
  View().backgroundIndex = 6;  // white
  Playback().frame = 0;
  Playback().wait = 0;
  PlaybackTick(*store);  // still: darkens the background by the sprite's colour
  uint32_t still = Pixels(3)[216 * 640 + 120];
  EXPECT_EQ(still & 0xFFFFFF, 0x00FFFFu);
  a.interpolate = 1;
  Playback().wait = 0;
  PlaybackTick(*store);  // blended: source x (1 - destination)
  uint32_t blended = Pixels(3)[216 * 640 + 120];
  EXPECT_EQ(blended & 0xFFFFFF, 0x000000u);
}

std::atomic<uint32_t> g_fakeNow{0};
uint32_t FakeNow() { return g_fakeNow.load(); }
// The fake clock advances at once, but the thread still gives the processor away for
// a moment, as a real sleep does, so the dialog side gets the playback lock.
void FakeSleep(uint32_t ms) {
  g_fakeNow += ms ? ms : 1;
  std::this_thread::sleep_for(std::chrono::microseconds(200));
}
std::atomic<int> g_repaints{0};
void CountRepaint(void*) { ++g_repaints; }

TEST_F(PlaybackDraw, TheThreadPlaysStopsOnceAndRepaints) {
  auto store = StoreWith({{2, 1}, {2, 1}, {2, 0}});
  g_fakeNow = 1000;
  PlaybackClock clock{FakeNow, FakeSleep};
  SetPlaybackClock(&clock);
  SetPlaybackRepaint(CountRepaint, nullptr);
  g_repaints = 0;
  // "Stop" when idle asks for nothing.
  StopPlayback(true);
  EXPECT_EQ(g_repaints.load(), 0);
  store->currentFrame = 1;
  StartPlayback(*store);
  EXPECT_TRUE(Playback().active);
  // Playing, the dialog changes the records and the zoom under the lock.
  for (int i = 0; i < 50; ++i) {
    {
      std::lock_guard<std::mutex> g(PlaybackLock());
      store->patterns[4].anims[0].wait = static_cast<uint16_t>(1 + i % 3);
    }
    SetPreviewZoom(i % 2 ? 2.0f : 1.0f);
    std::this_thread::yield();
  }
  // Until a few ticks were drawn (each waits 16 ms of the fake clock).
  for (int i = 0; i < 10000 && g_fakeNow.load() < 1000 + 4 * 16; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // "Anime" again jumps back to the list's frame in the same thread.
  {
    std::lock_guard<std::mutex> g(PlaybackLock());
    store->currentFrame = 2;
  }
  StartPlayback(*store);
  StopPlayback(true);
  EXPECT_FALSE(PlaybackThreadRunning());
  EXPECT_EQ(g_repaints.load(), 1);
  EXPECT_GT(g_fakeNow.load(), 1000u);
  // A second start after the stop runs one thread again.
  StartPlayback(*store);
  StopPlayback(false);
  StartPlayback(*store);
  StopPlayback(true);
  EXPECT_FALSE(PlaybackThreadRunning());
  EXPECT_GE(g_repaints.load(), 2);
  SetPreviewZoom(1.0f);
}

TEST_F(PlaybackDraw, TicksWaitForSixteenMilliseconds) {
  auto store = StoreWith({{1000, 0}});
  std::vector<uint32_t> ticks;
  static std::atomic<uint32_t> now{0};
  static std::atomic<int> sleeps{0};
  now = 100;
  sleeps = 0;
  PlaybackClock clock{[] { return now.load(); }, [](uint32_t ms) {
                        ++sleeps;
                        now += ms;
                      }};
  SetPlaybackClock(&clock);
  Playback().wait = 0;  // a new playback keeps the last count
  StartPlayback(*store);
  while (Playback().wait.load() < 5) std::this_thread::yield();
  StopPlayback(true);
  // Five ticks take at least four full waits of 16 ms, slept rather than spun.
  EXPECT_GE(now.load(), 100u + 4 * 16);
  EXPECT_GE(sleeps.load(), 4);
}

}  // namespace
}  // namespace editortest
