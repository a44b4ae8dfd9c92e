// The title over its movie on the fixed clock (one frame = 1/60 s): the logos at
// their movie times, a skipped intro or a credit jumping the movie to 13.5 s, and no
// idle count while the movie plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dxtools/DirectSoundApp.h"
#include "Dxtools/Dshowtool.h"
#include "audio/audio.h"
#include "board/am_credit.h"
#include "formats/movie_writer.h"
#include "support/gfx_images.h"
#include "title_fixture.h"

namespace {

// Plays a generated 14 s movie under the title and finds events by the frame in which they appear.
// The files, the clock and the sound device have to be ready before the base SetUp, because that
// one starts the game. Each Tick then moves the fixed clock on by one frame, which makes movie
// seconds times 60 the expected frame number.
class TitleMovieRun : public TitleFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    testsupport::MakeDirs(work_ / "grp/title_OS");
    testsupport::MoviePlan plan;
    plan.width = 64;
    plan.height = 48;
    // 420 pictures at 30 per second last 14 s, or 840 Ticks.
    plan.frames = 14 * 30;
    plan.gopSize = 6;
    std::string error;
    ASSERT_TRUE(testsupport::WriteTestMovie(work_ / "grp/title_OS/title_m00.mpeg", plan, &error)) << error;
    for (const char* logo : {"title_mainlogo00", "title_mainlogo01"}) {
      ASSERT_TRUE(testsupport::WriteFile(work_ / ("grp/title_OS/" + std::string(logo) + ".png"),
                                         testsupport::GfxMakePng(640, 256, std::vector<uint32_t>(640 * 256, ~0u))));
    }
    host::SetFixedClock(true);
    audio::SetDeviceOptions({audio::Output::kNone, 0});
    ASSERT_EQ(InitSound(), 1);
    TitleFixture::SetUp();
  }
  void TearDown() override {
    TitleFixture::TearDown();
    DestroySoundDevice(ActiveSoundDevice);
    audio::SetDeviceOptions({});
  }
  // Counts the draws of the latest frame only, as Tick empties the list before it runs the title.
  static int LogosDrawn() {
    int n = 0;
    for (const auto& d : testsupport::QueuedDraws())
      if (d.layer == 10 && d.texture) ++n;
    return n;
  }
};

TEST_F(TitleMovieRun, LogosAtTheirTimesAndNoIdleCountWhileTheMoviePlays) {
  int firstLogo = -1, secondLogo = -1, ended = -1, chosen = -1;
  for (int f = 0; f < 2000 && chosen < 0; ++f) {
    Tick();
    int logos = LogosDrawn();
    if (logos >= 1 && firstLogo < 0) firstLogo = f;
    if (logos == 2 && secondLogo < 0) secondLogo = f;
    // The count stays at 0 under the movie, so its first 1 marks the movie's end.
    if (ended < 0 && TitleIdleFrames == 1) ended = f;  // the first frame without the movie
    if (ended < 0) {
      ASSERT_EQ(TitleIdleFrames, 0) << f;
      ASSERT_EQ(testsupport::QueuedOn(1).size(), 1u) << "the movie on layer 1";
    }
    if (TitleMode == 65535) chosen = f;
  }
  EXPECT_NEAR(firstLogo, 363, 3) << "6.05 s";
  EXPECT_NEAR(secondLogo, 545, 3) << "9.08 s";
  EXPECT_NEAR(ended, 840, 3) << "a 14 s movie";
  EXPECT_EQ(chosen - ended, 481) << "then the idle limit";
  EXPECT_EQ(TitleChosenResult, 253);
}

TEST_F(TitleMovieRun, ACreditOrASkippedIntroJumpsTheMovieTo13AndAHalfSeconds) {
  const struct {
    bool skipIntro;
    int coinAt;  // -1 none
  } cases[] = {{true, -1}, {false, 60}, {false, 900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coinAt);
    PowerOn();
    amCreditClearBookkeeping();  // no credit left from the case before
    StartGame();
    // Set after StartGame, whose ResetTitleState would clear it.
    TitleSkipIntro = c.skipIntro ? 1 : 0;
    int jumpedAt = -1;
    double before = 0;
    for (int f = 0; f < 960 && jumpedAt < 0; ++f) {
      // The position is taken before the Tick, so a jump means going from under 13.0 to 13.5 or
      // more within one frame; normal playback moves 1/60 s and cannot match.
      before = CurrentMovie ? GetMoviePosition() : 0;
      Tick(0, 0, f == c.coinAt ? 0 : -1);
      if (CurrentMovie && GetMoviePosition() >= 13.5 && before < 13.0) jumpedAt = f;
    }
    // Frame 900 lies beyond the movie's 840 frames, so this credit has nothing left to jump.
    if (c.coinAt > 840) {
      EXPECT_EQ(jumpedAt, -1) << "past the intro nothing jumps";
      continue;
    }
    if (c.skipIntro) {
      EXPECT_EQ(jumpedAt, 0);
    } else {
      EXPECT_LE(jumpedAt - c.coinAt, 2) << "the credit reaches the title within the next frames";
    }
    EXPECT_EQ(TitleSkipIntro, 0);
    // At 13.5 s both logo times, 6.05 s and 9.08 s, have passed, so the next frame must show the
    // two together.
    Tick();
    EXPECT_EQ(LogosDrawn(), 2) << "both logos at once";
  }
}

}  // namespace
