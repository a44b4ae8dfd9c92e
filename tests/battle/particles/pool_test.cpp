// The particle table and its frame loop: allocation, a full table, the last frame
// of a life, pauses, freezes and slow motion, anchors and the 16-bit motion.
#include <gtest/gtest.h>

#include "particle_fixture.h"
#include "support/gfx_test_graphics.h"

namespace {

using namespace particletest;

// Exercises allocation, spawning and the per-frame run on the global particle table. A test fills
// records directly or through Make, sets the stop flags and the battle frame, calls RunParticles
// once, then reads the records and the draw commands queued for them. The table, the flags and
// SparkCount are shared, so the fixture clears them before and after each test.
class ParticlePool : public ::testing::Test {
 protected:
  void SetUp() override { ClearParticleWorld(); }
  void TearDown() override { ClearParticleWorld(); }
};

TEST_F(ParticlePool, AllocationTakesTheFirstFreeRecordZeroed) {
  EffectParticles[0].inUse = 1;
  EffectParticles[1].life = 77;  // free but dirty
  EffectParticles[1].param[3] = 5;
  EffectParticle* p = AllocParticle();
  ASSERT_EQ(p, &EffectParticles[1]);
  EXPECT_EQ(p->life, 0);
  EXPECT_EQ(p->param[3], 0);
  EXPECT_EQ(p->inUse, 0);  // the caller marks it
  FillTable(0);
  EXPECT_EQ(AllocParticle(), nullptr);
}

TEST_F(ParticlePool, AFullTableCreatesNothingButTheSpawnerStillFreezes) {
  FillTable(0);
  auto b = Block({0, 0});
  // The freeze is set even though no record can be had, so the battle's timing does not depend on
  // room in the table.
  SpawnParticleEffect(b.data(), 2, 0);
  EXPECT_EQ(PendingFreeze, 30);
  EXPECT_EQ(StageFreezeTimer, 180);
  EXPECT_TRUE(Live(2).empty());
  auto burst = Block({0, 0, 40, 0, 1});
  SpawnParticleEffect(burst.data(), 9, 0);
  EXPECT_EQ(SparkCount, 0);
}

TEST_F(ParticlePool, ALastFrameIsDrawnOnceMoreThenFreed) {
  testsupport::GfxRecordingGraphics g;
  EffectParticle* p = Make(21, 1);
  p->param[1] = 10;
  RunParticles();
  EXPECT_EQ(Bucket(kParticleBucket).size(), 1u);
  EXPECT_EQ(p->inUse, 0);
}

TEST_F(ParticlePool, StopsDecideWhoAdvances) {
  struct Case {
    uint8_t paused;
    int32_t freeze;
    int16_t slow;
    int32_t frame;
    uint8_t ignoresStops;
    bool advances;
  };
  // ignoresStops gets a particle past a freeze and slow motion but not past a pause. Slow motion
  // holds an ordinary particle on frame 1 and lets it advance on frame 3.
  const Case cases[] = {
      {0, 0, 0, 1, 0, true},  {1, 0, 0, 0, 1, false}, {1, 0, 0, 0, 0, false}, {0, 5, 0, 0, 0, false},
      {0, 5, 0, 0, 1, true},  {0, 0, 1, 1, 0, false}, {0, 0, 1, 3, 0, true},  {0, 0, 1, 2, 1, true},
  };
  for (const Case& c : cases) {
    ClearParticleWorld();
    EffectParticle* p = Make(5, 10, 1000, 0);
    p->vx = 7;
    p->ignoresStops = c.ignoresStops;
    Paused = c.paused;
    Freeze = c.freeze;
    SlowMotion = c.slow;
    BattleFrame = c.frame;
    RunParticles();
    EXPECT_EQ(p->life, c.advances ? 9 : 10) << int(c.paused) << c.freeze << c.slow << c.frame << int(c.ignoresStops);
    EXPECT_EQ(p->x, c.advances ? 1007 : 1000);
  }
}

TEST_F(ParticlePool, AnAnchoredParticleFollowsItsAnchor) {
  testsupport::GfxRecordingGraphics g;
  BattleObject anchor{};
  // Positions are in 128ths of a pixel: 50 from the anchor plus the particle's own 10 puts it 60
  // right of 320.
  anchor.x = 128 * 50;
  anchor.y = -128 * 20;
  EffectParticle* p = Make(8, 10, 128 * 10, 0);
  p->anchor = &anchor;
  RunParticles();
  ASSERT_EQ(Bucket(kParticleBucket).size(), 1u);
  EXPECT_FLOAT_EQ(CentreX(Bucket(kParticleBucket)[0]), 320 + 60);
  EXPECT_FLOAT_EQ(CentreY(Bucket(kParticleBucket)[0]), 432 - 20);
  EXPECT_EQ(p->x, 128 * 10);  // its own position stays an offset
}

TEST_F(ParticlePool, MotionIsSixteenBitAndWraps) {
  EffectParticle* p = Make(5, 10, 0, 0);
  // Position moves before velocity changes: x gets the full 32767, and only then does adding 1
  // wrap vx to -32768.
  p->vx = 32767;
  p->ax = 1;
  p->vy = -32768;
  p->ay = -1;
  RunParticles();
  EXPECT_EQ(p->x, 32767);
  EXPECT_EQ(p->y, -32768);
  EXPECT_EQ(p->vx, -32768);
  EXPECT_EQ(p->vy, 32767);
}

TEST_F(ParticlePool, AnExpiringSparkLeavesTheCount) {
  Make(257, 1);
  Make(1257, 1);
  Make(272, 1);
  // Only types 257 and 1257 are counted. If 272 also lowered the count, it would end at -1.
  SparkCount = 2;
  testsupport::GfxRecordingGraphics g;
  RunParticles();
  EXPECT_EQ(SparkCount, 0);
  EXPECT_TRUE(Live().empty());
}

}  // namespace
