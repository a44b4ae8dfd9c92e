// The banner particles driving the round call, the fight call and the knock-out
// banner through the banners' clocks: the fight call follows the request, the
// fighters are released a second into it, the knock-out particle lives as long as
// its banner, and paused frames stop the clocks but still run the particles.
#include <gtest/gtest.h>

#include "particle_fixture.h"
#include "support/gfx_test_graphics.h"

namespace {

using namespace particletest;

class BannerParticles : public ::testing::Test {
 protected:
  void SetUp() override { ClearParticleWorld(); }
  void TearDown() override { ClearParticleWorld(); }
  // One battle frame of the particles on a fresh draw list.
  static void Frame() {
    ClearDrawList(&DefaultDrawList);
    RunParticles();
    ++BattleFrame;
  }
  testsupport::GfxRecordingGraphics g;
};

struct RoundCallTimes {
  int request = -1, fightCall = -1, released = -1, roundCallGone = -1, fightCallGone = -1;
};

// Frames from the round call's spawn until both banners are gone; `pausedFrames`
// paused frames are run from frame `pauseAt`.
RoundCallTimes RunRoundCall(int pauseAt = -1, int pausedFrames = 0) {
  RoundCallTimes t;
  PreFightLock = 1;
  const auto b = Block({0, 0, 1});
  SpawnBurstEffect(256, 0, b.data());
  for (int frame = 1; frame < 1000; ++frame) {
    Paused = pauseAt >= 0 && frame >= pauseAt && frame < pauseAt + pausedFrames ? 1 : 0;
    ClearDrawList(&DefaultDrawList);
    RunParticles();
    if (t.request < 0 && FightCallRequest == 1) t.request = frame;
    if (t.fightCall < 0 && !Live(1003).empty()) t.fightCall = frame;
    if (t.released < 0 && PreFightLock == 0) t.released = frame;
    if (t.roundCallGone < 0 && Live(1001).empty()) t.roundCallGone = frame;
    if (t.fightCall >= 0 && t.fightCallGone < 0 && Live(1003).empty()) t.fightCallGone = frame;
    if (t.roundCallGone >= 0 && t.fightCallGone >= 0) break;
  }
  Paused = 0;
  return t;
}

TEST_F(BannerParticles, TheRoundCallLeadsToTheFightCallAndReleasesTheFighters) {
  const RoundCallTimes t = RunRoundCall();
  EXPECT_EQ(t.request, 162);  // the caption's 2.7 s
  EXPECT_EQ(t.fightCall, t.request + 1);
  EXPECT_EQ(t.released, t.fightCall + 60);  // 60 updates after its start are 1 s
  EXPECT_EQ(t.roundCallGone, 241);            // the update that reaches 4 s, drawn once more
  EXPECT_EQ(t.fightCallGone, t.fightCall + 180);
  EXPECT_EQ(FightCallRequest, 2);
  EXPECT_EQ(BannerLayer, 756);
  EXPECT_EQ(HudSlideTarget, 0.0f);
}

TEST_F(BannerParticles, PausedFramesStopTheClocksButStillRun) {
  const RoundCallTimes t = RunRoundCall(100, 30);
  EXPECT_EQ(t.request, 162 + 30);
  EXPECT_EQ(t.roundCallGone, 241 + 30);
  ClearParticleWorld();
  // A ring is still drawn while paused, and does not age.
  EffectParticle* ring = Make(2, 30);
  Paused = 1;
  ClearDrawList(&DefaultDrawList);
  RunParticles();
  EXPECT_EQ(Bucket(kParticleBucket).size(), 46u);
  EXPECT_EQ(ring->life, 30);
}

TEST_F(BannerParticles, AFightCallPausedDoesNotCountDown) {
  const auto b = Block({});
  SpawnBurstEffect(253, 0, b.data());
  EffectParticle* fight = Live(1003)[0];
  Paused = 1;
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_EQ(fight->life, 600);
  EXPECT_EQ(FightCallReleased, 0);
}

TEST_F(BannerParticles, TheKnockOutParticleLivesUntilItsBannerIsDone) {
  struct Case {
    int32_t code, extra;
    int32_t kind;
    int frames;
  };
  // Done on the update that reaches 1.7667 s (3.7667 s with an extra): the 107th
  // (227th) after the start; the particle ends on the frame after, drawn once more.
  const Case cases[] = {{99, 0, 2, 107 + 2}, {3, 1, 0, 227 + 2}, {1001, 2, 4, 227 + 2}, {42, 0, 0, 107 + 2}};
  for (const Case& c : cases) {
    ClearParticleWorld();
    const auto b = Block({0, 0, c.code, c.extra});
    SpawnBurstEffect(255, 0, b.data());
    int frames = 0;
    while (!Live(1000).empty() && frames < 2000) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << c.code;
    EXPECT_EQ(KoBannerKind, c.kind) << c.code;
    EXPECT_EQ(KoBannerExtra, c.extra) << c.code;
    EXPECT_EQ(KoBannerDone, 1) << c.code;
  }
}

}  // namespace
