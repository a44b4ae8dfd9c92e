// The sample set's movies through the game's movie player: their size and length,
// their sound in the mix, the title's seek point, and one seed giving one file.
#include <gtest/gtest.h>

#include <cmath>

#include "Dxtools/DirectSoundApp.h"
#include "Dxtools/Dshowtool.h"
#include "Movies.h"
#include "audio/audio.h"
#include "host/clock.h"
#include "media_fixture.h"

namespace {

using sampledata::media::Movies;

constexpr uint32_t kTickFrames = 735;  // one 1/60 s frame of the mix

class MediaMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = std::make_unique<testsupport::WorkingDir>(mediatest::MediaDir());
    ASSERT_TRUE(cwd_->entered());
    host::SetFixedClock(true);
    audio::SetDeviceOptions({audio::Output::kNone, 0});
    ASSERT_EQ(InitSound(), 1);
  }
  void TearDown() override {
    DestroyMovie();
    DestroySoundDevice(ActiveSoundDevice);
    audio::SetDeviceOptions({});
    host::SetFixedClock(false);
    MovieLoop = 0;
    cwd_.reset();
  }
  // One game frame: its mix is pulled, then the clock moves on.
  static std::vector<int16_t> Tick() {
    std::vector<int16_t> out(kTickFrames * 2);
    ActiveSoundDevice->device->Render(out.data(), kTickFrames);
    host::AdvanceFixedFrame();
    return out;
  }
  std::unique_ptr<testsupport::WorkingDir> cwd_;
};

double Rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

TEST_F(MediaMovieTest, EveryMovieOpensWithItsLengthAndSound) {
  for (const auto& m : Movies()) {
    SCOPED_TRACE(m.path);
    ASSERT_EQ(CreateMovie(nullptr), 1);
    ASSERT_EQ(OpenMovie(m.path.c_str(), m.withSound ? 1 : 0), host::kResultOk);
    EXPECT_EQ(CurrentMovie->width, 640);
    EXPECT_EQ(CurrentMovie->height, 480);
    EXPECT_NEAR(GetMovieDuration(), m.Seconds(), 0.1);
    ASSERT_EQ(PlayMovie(), 1);
    MoviePlaying = 1;
    SetMovieVolume(0);
    std::vector<int16_t> mix;
    for (int t = 0; t < 150; ++t) {
      auto part = Tick();
      mix.insert(mix.end(), part.begin(), part.end());
      ASSERT_EQ(IsMoviePlaying(), 1) << "tick " << t;
    }
    if (m.withSound) {
      EXPECT_GT(Rms(mix), 300.0);
    } else {
      EXPECT_EQ(Rms(mix), 0.0);
    }
    // Close to the end the movie runs out within its last half second.
    ASSERT_EQ(SeekMovie(m.Seconds() - 0.4, 1), 1);
    int ticks = 0;
    while (IsMoviePlaying() == 1 && ticks < 120) {
      Tick();
      PumpMovieEvents(0.0);
      ++ticks;
    }
    // 0.4 s is 24 game frames.
    EXPECT_GE(ticks, 18);
    EXPECT_LT(ticks, 40);
    DestroyMovie();
  }
}

// The title seeks to its calm tail when a player presses start.
TEST_F(MediaMovieTest, TitleMovieSeeksToItsTail) {
  const auto& m = Movies()[1];
  ASSERT_GT(m.Seconds(), sampledata::media::kTitleSeekSeconds + 2.0);
  ASSERT_EQ(CreateMovie(nullptr), 1);
  ASSERT_EQ(OpenMovie(m.path.c_str(), 1), host::kResultOk);
  ASSERT_EQ(PlayMovie(), 1);
  MoviePlaying = 1;
  ASSERT_EQ(SeekMovie(sampledata::media::kTitleSeekSeconds, 1), 1);
  EXPECT_NEAR(GetMoviePosition(), sampledata::media::kTitleSeekSeconds, 0.05);
  for (int t = 0; t < 30; ++t) Tick();
  EXPECT_EQ(IsMoviePlaying(), 1);
}

TEST(MediaMovies, OneSeedGivesOneMovie) {
  std::vector<uint8_t> a, b;
  std::string error;
  ASSERT_TRUE(sampledata::media::MakeMovie(2, sampledata::SampleRandom(3), &a, &error)) << error;
  ASSERT_TRUE(sampledata::media::MakeMovie(2, sampledata::SampleRandom(3), &b, &error)) << error;
  EXPECT_EQ(a, b);
  EXPECT_GT(a.size(), 10000u);
}

}  // namespace
