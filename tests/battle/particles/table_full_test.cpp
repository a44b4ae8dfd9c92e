// A full particle table during the frame loop: a record that frees itself in the loop
// serves the next spawn of the same loop.
#include <gtest/gtest.h>

#include "particle_fixture.h"
#include "support/gfx_test_graphics.h"

namespace {

using namespace particletest;

TEST(ParticleTableFull, ARecordFreedInTheLoopServesALaterSpawn) {
  ClearParticleWorld();
  testsupport::GfxRecordingGraphics g;
  FillTable(0);
  // Record 0 spawns into the full table, record 1 ends, record 2 spawns again.
  EffectParticles[0].type = 6;
  EffectParticles[1].life = 1;
  EffectParticles[2].type = 6;
  RunParticles();
  EXPECT_TRUE(EffectParticles[1].inUse);
  EXPECT_EQ(EffectParticles[1].type, 7) << "the second spawn took the freed record";
  EXPECT_EQ(Live(7).size(), 1u);
  // Outside the loop a free record is found as ever.
  EffectParticles[5].inUse = 0;
  EXPECT_EQ(AllocParticle(), &EffectParticles[5]);
  ClearParticleWorld();
}

}  // namespace
