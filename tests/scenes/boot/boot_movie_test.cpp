// The opening movie step on the fixed clock (one frame = 1/60 s): the movie plays to
// its end into the title with its intro, a coin or start cuts it with the intro
// skipped, a test request or an error ends it, and its sound follows the attract rule.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Dxtools/DirectSoundApp.h"
#include "Dxtools/Dshowtool.h"
#include "app/AppFrame.h"
#include "arcade/ArcadeLink.h"
#include "arcade/Credits.h"
#include "arcade/GameSettings.h"
#include "audio/audio.h"
#include "formats/movie_writer.h"
#include "host/clock.h"
#include "scenes/BootScene.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneMovie.h"
#include "support/cpu_texture_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"

namespace {

using testsupport::QueuedOn;

// Each test starts at the movie step with a generated movie in a temporary working directory.
// Sound has no output and the clock moves only when Frame advances it, so the frame counts don't
// depend on the machine's speed.
class OpeningMovie : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    // 90 pictures over 3 s are 30 a second, so each stays for about two 1/60 s boot frames and the
    // whole movie takes about 180.
    testsupport::MoviePlan plan;
    plan.width = 64;
    plan.height = 48;
    plan.frames = 90;  // 3 s
    plan.gopSize = 6;
    std::string error;
    ASSERT_TRUE(testsupport::WriteTestMovie(dir_ / "CVOS_OP.mpeg", plan, &error)) << error;
    host::SetFixedClock(true);
    // The output is chosen before InitSound creates the device.
    audio::SetDeviceOptions({audio::Output::kNone, 0});
    ASSERT_EQ(InitSound(), 1);
    // The context outlives a single SetUp: WaysOutOfTheMovie sets up again for each case, and a
    // test request or error flag left from the last case would end the next movie at once.
    std::memset(ctx_.get(), 0, sizeof(ArcadeContext));
    Arcade = ctx_.get();
    ResetSceneState();
    ResetBootState();
    ResetCreditState();
    for (int p = 0; p < 2; ++p) CreditAdded[p] = MayStart[p] = 0;
    // The boot scene at its movie step.
    WarningShown = 1;
    // The step is set after the resets, which would otherwise undo it. With the scene set directly
    // and its entry flag cleared, the boot scene goes on from here and runs neither the warning
    // nor the logos.
    BootStep = 5;
    BootRestart = 1;
    CurrentScene = SceneId::Boot;
    SceneEnterFlag = 0;
  }
  // Also called from inside a test between cases, so it has to leave the globals ready for another
  // SetUp. Arcade goes back to null before ctx_ is destroyed.
  void TearDown() override {
    ClearDrawList(&DefaultDrawList);
    ResetBootState();
    ResetSceneState();
    DestroySoundDevice(ActiveSoundDevice);
    audio::SetDeviceOptions({});
    host::SetFixedClock(false);
    Arcade = nullptr;
    TestMode = 0;
    LoadedSettings = nullptr;
    for (int p = 0; p < 2; ++p) CreditAdded[p] = MayStart[p] = 0;
  }
  // The draw list is emptied before the scene runs, not after, so one frame's draws stay readable
  // until the next call.
  void Frame() {
    ClearDrawList(&DefaultDrawList);
    RunBootScene();
    host::AdvanceFixedFrame();
  }
  // Frames until the scene leaves the boot scene (limit: 400).
  int FramesToTitle(const std::function<void(int)>& before = nullptr) {
    // The hook runs before frame f, so it sees the draws of frame f - 1, while a flag it sets is
    // already seen by frame f. The result counts from 0: leaving in the very first frame returns
    // 0.
    for (int f = 0; f < 400; ++f) {
      if (before) before(f);
      Frame();
      if (CurrentScene != SceneId::Boot) return f;
    }
    return -1;
  }

  testsupport::CpuTextureGraphics g_;
  // cwd_ is built from this directory's path, so dir_ must be declared first; destruction in
  // reverse order then ends cwd_ before the directory.
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
  std::unique_ptr<ArcadeContext> ctx_ = std::make_unique<ArcadeContext>();
};

TEST_F(OpeningMovie, PlaysFullScreenWithTheLinearFilterThenTheTitleGetsItsIntro) {
  int drawn = 0;
  int f = FramesToTitle([&](int frame) {
    // Before frame 0 there is no earlier movie frame whose draws could be checked.
    if (frame == 0) return;
    std::vector<testsupport::QueuedDraw> d = QueuedOn(0);
    if (d.empty()) return;
    ++drawn;
    EXPECT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].filter, 2);
    EXPECT_EQ(d[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(d[0].x1, 640.0f);
    EXPECT_EQ(d[0].y1, 480.0f);
  });
  // 3 s at 60 frames a second is 180; three frames either way are allowed for the start and end of
  // playback.
  EXPECT_NEAR(f, 180, 3) << "a 3 s movie";
  EXPECT_GT(drawn, 170);
  EXPECT_EQ(CurrentScene, SceneId::Title);
  EXPECT_EQ(TitleSkipIntro, 0);
  EXPECT_EQ(CurrentMovie, nullptr) << "the movie object goes with the step";
  EXPECT_EQ(OpeningMovieTargets.target, nullptr);
  EXPECT_EQ(OpeningMovieTargets.frame, nullptr);
  EXPECT_EQ(CurrentTextureFilter, 1) << "the filter is the movie draw's only";
}

TEST_F(OpeningMovie, WaysOutOfTheMovie) {
  enum What { kCoin, kStart, kTestRequest, kError, kTestRequestInTestMode };
  const struct {
    What what;
    int skipIntro;  // -1: the movie plays on
  } cases[] = {{kCoin, 1}, {kStart, 1}, {kTestRequest, 0}, {kError, 0}, {kTestRequestInTestMode, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.what));
    // The framework has already run SetUp once, so each case first takes that state down. The last
    // case is taken down by the framework.
    TearDown();
    SetUp();
    int f = FramesToTitle([&](int frame) {
      if (frame != 30) return;
      switch (c.what) {
        case kCoin: CreditAdded[1] = 1; break;
        case kStart: MayStart[0] = 1; break;
        case kTestRequest: Arcade->testRequest = 1; break;
        case kError: Arcade->errorFlag = 1; break;
        case kTestRequestInTestMode:
          TestMode = 1;
          Arcade->testRequest = 1;
          break;
      }
    });
    // In test mode the request doesn't end the movie, so the full length is expected again instead
    // of frame 30.
    if (c.skipIntro < 0) {
      EXPECT_NEAR(f, 180, 3);
      continue;
    }
    EXPECT_EQ(f, 30);
    EXPECT_EQ(CurrentScene, SceneId::Title);
    EXPECT_EQ(TitleSkipIntro, c.skipIntro);
    EXPECT_EQ(CurrentMovie, nullptr);
  }
}

TEST_F(OpeningMovie, AMissingMovieEndsTheStepAtOnce) {
  ASSERT_EQ(std::remove((dir_ / "CVOS_OP.mpeg").c_str()), 0);
  EXPECT_EQ(FramesToTitle(), 0);
  EXPECT_EQ(TitleSkipIntro, 0);
}

TEST(SceneMovieSound, TheAttractRuleSilencesTheMovieWithoutDemoSound) {
  // Attract mode without demo sound gives -10000 at every volume step. Otherwise a step takes off
  // 250: step 4 gives -1000 and step 14 gives -3500, but step 15 drops straight to -10000.
  const struct {
    int attract, demoSound, bgmStep, volume;
  } cases[] = {
      {1, 0, 0, -10000}, {1, 0, 4, -10000}, {1, 1, 0, 0},     {1, 1, 4, -1000},
      {0, 0, 4, -1000},  {0, 0, 14, -3500}, {0, 1, 15, -10000},
  };
  GameSettings settings = DefaultGameSettings;
  LoadedSettings = &settings;
  for (const auto& c : cases) {
    AttractSoundMode = c.attract;
    settings.DemoSound = c.demoSound;
    settings.BgmVolume = c.bgmStep;
    EXPECT_EQ(SceneMovieVolume(), c.volume) << c.attract << " " << c.demoSound << " " << c.bgmStep;
  }
  // This covers the null case and also lets go of the local settings before they leave scope.
  LoadedSettings = nullptr;
  AttractSoundMode = 1;
  EXPECT_EQ(SceneMovieVolume(), -10000) << "no settings: the attract rule mutes";
  AttractSoundMode = 0;
}

}  // namespace
