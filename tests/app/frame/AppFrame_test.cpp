/*
 * Checks how the application starts and paces itself: the test-mode switch, the choice of back
 * buffer size, the skipping of presents, device creation and the shutdown after a failed window.
 * The pacing tests replace the host's counter with one they advance by hand, so their results do
 * not depend on real time. Frame lag, game speed, the arcade context and the window are globals,
 * so tests that touch the frame state reset it first. The device tests need the arcade context and
 * the window before InitDevices runs.
 */
#include "app/AppFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/clock.h"
#include "host/window.h"
#include "support/test_env.h"

namespace {

// The match is case-sensitive, must start at the first character and ignores what follows, so
// "/TEST" counts as well. A null line gives 0.
TEST(TestModeSwitch, OnlyAnExactLeadingSlashT) {
  const struct {
    const char* line;
    int mode;
  } cases[] = {
      {"/T", 1}, {"/T more", 1}, {"/TEST", 1}, {"/t", 0}, {" /T", 0}, {"", 0}, {"T", 0}, {"/", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTestModeSwitch(c.line), c.mode) << '"' << c.line << '"';
  EXPECT_EQ(ParseTestModeSwitch(nullptr), 0);
}

// The two sides fall back together: 1280 x 400 becomes 640 x 480 and not 1280 x 480.
TEST(BackBufferSize, SmallerSidesFallBackTo640x480) {
  const struct {
    int w, h, outW, outH;
  } cases[] = {
      {640, 480, 640, 480}, {1024, 600, 1024, 600}, {320, 240, 640, 480},
      {1280, 400, 640, 480}, {600, 1024, 640, 480}, {1920, 1080, 1920, 1080},
  };
  for (const auto& c : cases) {
    int w = 0, h = 0;
    ChooseBackBufferSize(c.w, c.h, &w, &h);
    EXPECT_EQ(w, c.outW);
    EXPECT_EQ(h, c.outH);
  }
}

// A counter that advances exactly one 1/60 s display refresh per reading pair,
// so the pacing sees vertical-synced frames.
int64_t g_fakeCounter = 0;
// Reading does not move the counter; the tests add to it before each frame.
int64_t FakeCounter() { return g_fakeCounter; }

class Pacing : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppFrameState();
    g_fakeCounter = 0;
    // At 60000 ticks a second, the 1000 ticks added per frame make exactly 1/60 s.
    host::SetCounterSource(FakeCounter, 60000);
  }
  void TearDown() override {
    host::SetCounterSource(nullptr, 0);
    ResetAppFrameState();
  }
  // PaceFrame returns 0 for a frame whose present is to be skipped, and those are counted.
  int SkippedIn(int frames, float period) {
    int skipped = 0;
    for (int i = 0; i < frames; ++i) {
      g_fakeCounter += 1000;
      if (!PaceFrame(period)) ++skipped;
    }
    return skipped;
  }
};

TEST_F(Pacing, GameSpeedsSkipPresentsAsTheLagAccumulates) {
  EXPECT_EQ(SkippedIn(600, GameSpeedPeriods[0]), 0);
  EXPECT_EQ(FrameLag, 0.0f);  // 1/60 adds exactly nothing
  ResetAppFrameState();
  int skipped = SkippedIn(600, GameSpeedPeriods[4]);
  // 600 x (1/53 - 1/60) / (1/60) = 79.2
  EXPECT_GE(skipped, 78);
  EXPECT_LE(skipped, 80);
  EXPECT_GE(FrameLag, 0.0f);
  EXPECT_LT(FrameLag, 1.0f / 60.0f);
}

// Each frame adds 1/53 - 1/60, about 0.0022 s, to the lag, and a skip takes 1/60 s off again. That
// is 7.57 frames per skip, so the gaps are 7 or 8.
TEST_F(Pacing, LagAccumulatorSkipsOneInSevenOrEightAtSpeed4) {
  int lastSkip = -1, minGap = 1000, maxGap = 0;
  for (int i = 0; i < 200; ++i) {
    g_fakeCounter += 1000;
    float before = FrameLag;
    int presented = PaceFrame(GameSpeedPeriods[4]);
    float grown = before + (GameSpeedPeriods[4] - GameSpeedPeriods[0]);
    if (!presented) {
      EXPECT_NEAR(FrameLag, grown - GameSpeedPeriods[0], 1e-6);
      // The first skip has no earlier one to measure from, so it just sets the starting point.
      if (lastSkip >= 0) {
        minGap = std::min(minGap, i - lastSkip);
        maxGap = std::max(maxGap, i - lastSkip);
      }
      lastSkip = i;
    } else {
      EXPECT_NEAR(FrameLag, grown, 1e-6);
    }
  }
  EXPECT_EQ(minGap, 7);
  EXPECT_EQ(maxGap, 8);
}

// Index 4 stands for 1/53 s, about 0.018868. The reset at the end keeps that speed from reaching
// later tests.
TEST(FramePeriod, FollowsTheGameSpeedIndex) {
  ResetAppFrameState();
  EXPECT_FLOAT_EQ(GetFramePeriod(), 0.016666668f);
  GameSpeedIndex = 4;
  EXPECT_FLOAT_EQ(GetFramePeriod(), 0.018867925f);
  ResetAppFrameState();
}

class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ResetAppFrameState();
    Arcade = new ArcadeContext;
    InitArcadeContext(Arcade);
    ASSERT_EQ(RegisterAppWindowClass(), 1);
    ASSERT_EQ(CreateAppWindow(1), 1);
  }
  void TearDown() override {
    host::DestroyAppWindow(MainWindow);
    // Empties the message queue after the window is gone, so that no leftover message reaches the
    // next test.
    host::Message m;
    while (host::PeekMessage(&m, true)) {
    }
    delete Arcade;
    Arcade = nullptr;
    ResetAppFrameState();
  }
};

// The failure is reported twice, by the return value and through the arcade context's error flag
// and code.
TEST_F(Devices, DeviceCreationFailureRaisesError910) {
  FailNextDeviceCreation();
  EXPECT_EQ(InitDevices(), 0);
  EXPECT_EQ(Arcade->errorFlag, 1);
  EXPECT_EQ(Arcade->errorCode, 910);
}

// 320 x 240 is below the minimum, so the device must be created with the fallback size and not the
// requested one.
TEST_F(Devices, DeviceStartsAtTheChosenSize) {
  Arcade->screenWidth = 320;
  Arcade->screenHeight = 240;
  ASSERT_EQ(InitDevices(), 1);
  EXPECT_EQ(Arcade->errorCode, 0);
  EXPECT_EQ(GraphicsDeviceInstance->presentParams.backBufferWidth, 640);
  EXPECT_EQ(GraphicsDeviceInstance->presentParams.backBufferHeight, 480);
}

// The trace file records the calls in order, so the test can tell that the shutdown steps ran one
// after another and that game initialisation was never reached. The trace path has to be set
// before WinMain runs.
TEST(WinMainRun, WindowFailureStillShutsTheLinkDown) {
  testsupport::TempDir tmp;
  std::string trace = tmp / "trace.txt";
  setenv("CVOS_TRACE_FILE", trace.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ResetAppFrameState();
  host::FailNextWindowCreation();
  EXPECT_EQ(WinMain("", 1), 0);
  EXPECT_EQ(Arcade, nullptr);
  std::string log = testsupport::ReadFile(trace);
  EXPECT_NE(log.find("ArcadeExit\nDestroyArcadeContext\nExit\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("InitGame"), std::string::npos);
}

}  // namespace
