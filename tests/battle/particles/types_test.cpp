// Each particle type's draw commands at chosen ages: rings and cones, glow quads,
// sprites through the view and tilt matrices, lines and trails, flashes, win marks,
// the cut-in in both facings, the shared colour words, and the types that update
// themselves while they draw.
#include <gtest/gtest.h>

#include <cmath>

#include "particle_fixture.h"
#include "scenes/BattleHud.h"
#include "support/gfx_test_graphics.h"

namespace {

using namespace particletest;

// Layer 200 plus 256. Lines are expected in the same bucket, so they have to be told apart by
// their kind.
constexpr int kSpriteLayer = 456;

// With both matrices at identity a sprite's world pixel is its screen pixel, until a test changes
// the view. The recording graphics is a member, so each test gets its own, made before SetUp runs.
class ParticleTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearParticleWorld();
    MatrixIdentity(&BattleViewMatrix);
    MatrixIdentity(&BattleTiltMatrix);
  }
  void TearDown() override { ClearParticleWorld(); }
  testsupport::GfxRecordingGraphics g;
};

TEST_F(ParticleTypes, TheShockRingDrawsFourRingsInTwoBlends) {
  Make(2, 1);  // A = 1 on its only frame
  RunParticles();
  std::vector<DrawCommand*> q = Bucket(kParticleBucket);
  // Two rings of 20 segments come first in blend mode 1, then two of 3 segments in mode 2.
  ASSERT_EQ(q.size(), 20u + 20u + 3u + 3u);
  for (size_t i = 0; i < q.size(); ++i) EXPECT_EQ(q[i]->state.blendMode, i < 40 ? 1 : 2) << i;
  // First segment: inner edge (0, -(A*A + 100)) from the centre, colour 128 / A | 010101.
  EXPECT_FLOAT_EQ(q[0]->vertices[0].x, 320);
  // A record at world 0, 0 is drawn around (320, 432) here. At A = 1 the inner edge lies 1 * 1 +
  // 100 = 101 above that point.
  EXPECT_FLOAT_EQ(q[0]->vertices[0].y, 432 - 101);
  EXPECT_FLOAT_EQ(q[0]->vertices[2].y, 432 - 1);
  EXPECT_EQ(q[0]->vertices[0].diffuse, 0x80010101u);
  EXPECT_EQ(q[0]->vertices[2].diffuse, 0xFF010101u);
  EXPECT_EQ(q[0]->texture, nullptr);
  // The last pieces used mode 2, so the mode has to be put back or the next drawing would inherit
  // it.
  EXPECT_EQ(CurrentBlendMode, 1);
}

TEST_F(ParticleTypes, TheConeLeansByFacing) {
  for (uint8_t facing : {0, 1}) {
    ClearDrawList(&DefaultDrawList);
    ClearParticleWorld();
    EffectParticle* p = Make(4, 20);
    p->facing = facing;
    RunParticles();
    std::vector<DrawCommand*> q = Bucket(kParticleBucket);
    ASSERT_EQ(q.size(), 10u);
    // The inner edge is pushed by the depth of the facing, then turned by the yaw.
    const float yaw = (facing ? 135.0f : 45.0f) * 0.017453292f, depth = facing ? 20.0f : -20.0f;
    const float radius = 35.0f;  // 5A + 30 at A = 1, roll 10
    const float roll = 10.0f * 0.017453292f;
    const float x = radius * std::sin(roll), y = -radius * std::cos(roll);
    // Facing 1 turns (6.08, depth 20) by 135 degrees to x = 9.84, and facing 0 turns (6.08, depth
    // -20) by 45 degrees to -9.84, so the two cones mirror each other about 320.
    EXPECT_NEAR(q[0]->vertices[0].x, 320 + x * std::cos(yaw) + depth * std::sin(yaw), 1e-3);
    EXPECT_NEAR(q[0]->vertices[0].y, 432 + y, 1e-3);
    EXPECT_EQ(Alpha(q[0]->vertices[0].diffuse), static_cast<uint32_t>((200 * 20 - 200) / 20));
  }
}

TEST_F(ParticleTypes, GlowQuadsAreAdditiveAndLinear) {
  EffectParticle* p = Make(11, 12);
  p->param[0] = 0;
  RunParticles();
  std::vector<DrawCommand*> q = Bucket(kParticleBucket);
  ASSERT_EQ(q.size(), 4u);
  // Whole numbers, multiplied before dividing: 2750 / 12 = 229. Dividing first would give 250 / 12
  // * 11 = 220.
  const uint32_t fade = (250 * 12 - 250) / 12;
  for (DrawCommand* c : q) {
    EXPECT_EQ(c->state.blendMode, 2);
    EXPECT_EQ(c->state.textureFilter, 2);
    EXPECT_EQ(c->vertices[0].diffuse, (fade << 24) | 0xFFFFFF);
    EXPECT_FLOAT_EQ(c->vertices[0].v, 0.75f + UvBiasV0);
    EXPECT_FLOAT_EQ(c->vertices[0].u, 32.0f / 256.0f + UvBiasU0);
  }
  // The ring colours are shared words that stay set after drawing: the inner one carries the fade,
  // the outer one the same white with alpha 0.
  EXPECT_EQ(RingInnerColour, (fade << 24) | 0xFFFFFF);
  EXPECT_EQ(RingOuterColour, 0xFFFFFFu);
}

TEST_F(ParticleTypes, SpritesGoThroughTheBattleView) {
  // The scaling has to come before the translation: pixel 40 lands at 40 * 2 + 100 = 180, while
  // the other order would give (40 + 100) * 2 = 280.
  MultiplyScaling(&BattleViewMatrix, 2.0f, 2.0f, 1.0f);
  MultiplyTranslation(&BattleViewMatrix, 100.0f, 50.0f, 0.0f);
  EffectParticle* p = Make(257, 10, 128 * 40, -128 * 30);
  p->param[1] = 0;
  RunParticles();
  std::vector<DrawCommand*> q = Bucket(kSpriteLayer);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_FLOAT_EQ(CentreX(q[0]), 40 * 2 + 100);
  EXPECT_FLOAT_EQ(CentreY(q[0]), -30 * 2 + 50);
  EXPECT_FLOAT_EQ(q[0]->vertices[3].x - q[0]->vertices[0].x, 64);  // 32 wide, zoomed 2
  EXPECT_EQ(q[0]->vertices[0].diffuse, 0xC8FFFFFFu);
  EXPECT_EQ(q[0]->state.blendMode, 2);
}

TEST_F(ParticleTypes, TiltedTypesDrawOneSpriteEach) {
  for (int type : {302, 303}) {
    ClearDrawList(&DefaultDrawList);
    ClearParticleWorld();
    EffectParticle* p = Make(type, 14, 128 * 10, 0);
    p->param[2] = 0xF00000;
    p->param[3] = 80;
    p->param[4] = 6;
    p->param[5] = 100;
    RunParticles();
    std::vector<DrawCommand*> q = Bucket(kSpriteLayer);
    ASSERT_EQ(q.size(), 1u) << type;
    // Turned 60 degrees about x: the picture is flattened to half its height.
    const float h = std::fabs(q[0]->vertices[2].y - q[0]->vertices[0].y);
    const float w = std::fabs(q[0]->vertices[1].x - q[0]->vertices[0].x);
    EXPECT_GT(w + h, 0.0f) << type;
    // Both types get the same life and parameters, so the difference between 180 and 220 comes
    // from the type alone.
    EXPECT_EQ(q[0]->vertices[0].diffuse >> 24, type == 302 ? 180u : 220u) << type;
  }
}

TEST_F(ParticleTypes, FallingLinesDrawNoneThenOneThenTwo) {
  EffectParticle* p = Make(258, 45, 128 * 10, -128 * 5);
  p->vx = 256;
  p->param[4] = 1;
  // A line joins positions of successive frames, so the first run has nothing to join. The same
  // record lives through the loop and just the draw list is cleared, which lets the count build up
  // to two.
  for (int expected : {0, 1, 2, 2}) {
    ClearDrawList(&DefaultDrawList);
    RunParticles();
    EXPECT_EQ(CountKind(200 + 256, kDrawKindLine), expected);
  }
  // LineColour keeps the colour last drawn. The fourth run starts with a life of 42 out of 45, so
  // the alpha is 180 * 41 / 45 = 164.
  EXPECT_EQ(LineColour >> 24, static_cast<uint32_t>((180 * 42 - 180) / 45));
  EXPECT_EQ(LineColour & 0xFFFFFF, 0xFF6432u);
}

TEST_F(ParticleTypes, TrailCounts) {
  struct Case {
    int32_t distancePixels;
    int width;
    int count;
  };
  // The count stays between 1 and 8: no distance still gives one copy, and 1000 pixels are cut to
  // eight. A width of 0 gives eight instead of a division by zero, and a negative width gives one.
  const Case cases[] = {{50, 30, 5}, {0, 30, 1}, {1000, 30, 8}, {50, 2, 8}, {50, 0, 8}, {50, -5, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParticleTrailCount(0, 0, c.distancePixels * 128, 0, c.width), c.count)
        << c.distancePixels << " " << c.width;
  }
  EffectParticle* p = Make(1282, 10);
  p->param[0] = 0;
  // 50 pixels here and the 2 in param[6] draw eight copies, the same number as the {50, 2} row.
  p->param[2] = 128 * 50;
  p->param[5] = 1;
  p->param[6] = 2;
  RunParticles();
  EXPECT_EQ(Bucket(406).size(), 8u);
}

TEST_F(ParticleTypes, ScreenFlashesFadeAndKeepTheSharedWords) {
  struct Case {
    int type;
    int16_t life, lifeMax;
    int32_t P0, P1, P4;
    uint32_t colour;
    int layer;
  };
  // The order of the rows matters, because a 7 in P0 or P1 keeps what an earlier flash set: the
  // third row keeps the second's layer, and the fourth keeps the third's red and its layer. In the
  // third row 2M - P4 is 20 - 6 = 14, so the alpha is 255 / 14 * 4, cut to 72.
  const Case cases[] = {
      {19, 10, 10, 0, 0, 5, 0xFFFFFFFF, 256 + 256},
      {19, 4, 10, 1, 1, 20, 0x00000000, 13 + 256},  // 2M equals P4: dark, not a division by zero
      {19, 4, 10, 2, 7, 6, static_cast<uint32_t>(static_cast<int>(255.0f / 14.0f * 4.0f)) << 24 | 0xFF0000,
       13 + 256},
      {20, 6, 10, 7, 7, 8, static_cast<uint32_t>(static_cast<int>(255.0f / 14.0f * 4.0f)) << 24 | 0xFF0000,
       13 + 256},  // both words kept from the flash before
      {20, 2, 10, 0, 0, 4, 0xFFFFFFFF, 256 + 256},
  };
  for (const Case& c : cases) {
    ClearDrawList(&DefaultDrawList);
    // The pools are emptied between rows, but the shared flash words have to survive, since later
    // rows depend on them.
    ClearEffectPools();
    EffectParticle* p = Make(c.type, c.lifeMax);
    // Make sets life and lifeMax alike, so a flash part-way through its life needs its life
    // lowered afterwards.
    p->life = c.life;
    p->param[0] = c.P0;
    p->param[1] = c.P1;
    p->param[4] = c.P4;
    RunParticles();
    std::vector<DrawCommand*> q = Bucket(c.layer);
    ASSERT_EQ(q.size(), 1u) << c.type << " " << c.life;
    EXPECT_EQ(q[0]->vertices[0].diffuse, c.colour) << c.type << " " << c.life;
  }
}

TEST_F(ParticleTypes, ASquareKeepsTheColourOfTheSquareBefore) {
  EffectParticle* a = Make(8, 30);
  a->param[0] = 0;
  EffectParticle* b = Make(8, 30);
  // 5 selects no colour of its own, so this square shows what the first one left in the shared
  // word. The blend mode is not carried over: the first square has 2, this one 1.
  b->param[0] = 5;
  RunParticles();
  std::vector<DrawCommand*> q = Bucket(kParticleBucket);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1]->vertices[0].diffuse, q[0]->vertices[0].diffuse);
  EXPECT_EQ(q[0]->state.blendMode, 2);
  EXPECT_EQ(q[1]->state.blendMode, 1);
}

TEST_F(ParticleTypes, WinMarksShowTheirPendingMarkOnTheLastFrameOutsideAFreeze) {
  struct Case {
    int16_t life;
    int32_t freeze;
    int32_t side, mark;
    uint8_t after;
  };
  // A pending mark of 101 becomes 1 when the record runs with a life of 1 and no freeze; a life of
  // 2 or a freeze of 3 leaves it pending. Mark 9 is the last valid index and 10 is already past
  // it.
  const Case cases[] = {
      {1, 0, 1, 2, 1}, {2, 0, 1, 2, 101}, {1, 3, 1, 2, 101}, {1, 0, 0, 9, 1},
      {1, 0, 2, 2, 101},       // not a side: nothing written
      {1, 0, 0, 10, 101},      // past the marks
      {1, 0, 100000, -5, 101},  // a world position from a frame command
  };
  for (const Case& c : cases) {
    ClearDrawList(&DefaultDrawList);
    ClearParticleWorld();
    MatrixIdentity(&BattleViewMatrix);
    for (auto& side : WinMarks)
      for (uint8_t& m : side) m = 101;
    EffectParticle* p = Make(999, 13);
    p->life = c.life;
    p->param[0] = c.side;
    p->param[1] = c.mark;
    Freeze = c.freeze;
    RunParticles();
    // An index outside the table is replaced by 0 so that the check itself reads inside WinMarks.
    // For side 2, mark 2 it looks at WinMarks[0][2], which must still be 101.
    const int s = c.side >= 0 && c.side < 2 ? c.side : 0;
    const int m = c.mark >= 0 && c.mark < kWinMarkSlots ? c.mark : 0;
    EXPECT_EQ(WinMarks[s][m], c.after) << c.side << " " << c.mark << " " << c.life;
    ASSERT_EQ(Bucket(716).size(), 1u);
    if (c.side == 1) {
      EXPECT_FLOAT_EQ(Bucket(716)[0]->vertices[0].x, 345 + 26 * c.mark);
    }
  }
}

TEST_F(ParticleTypes, TheCutInSlidesPassesAndFadesInBothFacings) {
  // Player 1's first cut-in picture.
  TextureHandle picture = CreateTexture(512, 512, gfx::Format::A8R8G8B8);
  ASSERT_NE(picture, nullptr);
  HudPlayerTextures[0].cutIns[0] = picture;
  // The destructor runs however the test is left. It clears the shared pointer before freeing the
  // texture, so the HUD table never holds a freed handle.
  struct Restore {
    TextureHandle t;
    ~Restore() {
      HudPlayerTextures[0].cutIns[0] = nullptr;
      FreeTexture(t);
    }
  } restore{picture};
  for (uint8_t facing : {0, 1}) {
    ClearParticleWorld();
    EffectParticle* p = Make(2000, 41);
    p->facing = facing;
    p->ignoresStops = 1;
    Freeze = 10;  // it runs through the stop of its own super move
    std::vector<int32_t> states;
    int frames = 0;
    int firstX = 0, firstMirror = 0;
    while (p->inUse && frames < 200) {
      ClearDrawList(&DefaultDrawList);
      // The state is noted before the frame runs and only when it changes, which gives the
      // sequence of states without their lengths.
      if (states.empty() || states.back() != p->cutInState) states.push_back(p->cutInState);
      RunParticles();
      ++frames;
      std::vector<DrawCommand*> q = Bucket(50 + 256);
      // The first frame only places the cut-in and starts its slide, replacing the life of 41 with
      // 15; drawing begins on the second.
      EXPECT_EQ(q.size(), frames == 1 ? 0u : 1u) << frames;
      if (frames == 1) {
        // 32 pixels outside the 640 pixel wide screen: 640 + 32 on the right, 0 - 32 on the left.
        EXPECT_EQ(p->x, (facing ? 672 : -32) * 128);
        EXPECT_EQ(p->life, 15);
      }
      if (frames == 2 && !q.empty()) {
        firstX = static_cast<int>(q[0]->vertices[0].x);
        firstMirror = q[0]->vertices[1].x < q[0]->vertices[0].x;
      }
    }
    // Each new life is set on a state's last frame and counts down at once.
    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 10, 100})) << int(facing);
    EXPECT_EQ(frames, 1 + 15 + 34 + 15) << int(facing);
    // It enters from beyond its own edge, mirrored when facing left.
    EXPECT_EQ(firstMirror, facing);
    if (facing) {
      EXPECT_GT(firstX, 672);
    } else {
      EXPECT_LT(firstX, -32);
    }
  }
}

// Without its picture the cut-in draws nothing (not a white slab) but still runs.
TEST_F(ParticleTypes, ACutInWithoutItsPictureDrawsNothing) {
  ClearParticleWorld();
  EffectParticle* p = Make(2000, 41);
  p->ignoresStops = 1;
  int frames = 0;
  while (p->inUse && frames < 200) {
    ClearDrawList(&DefaultDrawList);
    RunParticles();
    ++frames;
    EXPECT_TRUE(Bucket(50 + 256).empty()) << frames;
  }
  // The same 65 frames as with the picture, so the states do not depend on the texture.
  EXPECT_EQ(frames, 1 + 15 + 34 + 15);
}

TEST_F(ParticleTypes, DebrisSpinsUnseenWithoutShowDebris) {
  EffectParticle* p = Make(28, 30);
  p->param[1] = 9990;
  p->param[2] = 20;
  p->param[3] = 48;
  ShowDebris = 0;
  RunParticles();
  EXPECT_TRUE(Bucket(kSpriteLayer).empty());
  // The spin goes on while the debris is hidden, and the angle wraps at 10000: 9990 + 20 = 10010
  // becomes 10.
  EXPECT_EQ(p->param[1], 10);
  ShowDebris = 1;
  Freeze = 1;
  RunParticles();
  EXPECT_EQ(Bucket(kSpriteLayer).size(), 1u);
  EXPECT_EQ(p->param[1], 10);  // no spin in a freeze
}

TEST_F(ParticleTypes, TheGrowingRingStopsGrowingInAFreezeButIsDrawn) {
  EffectParticle* p = Make(13, 25);
  p->param[0] = 130;
  p->param[4] = 25;
  p->param[5] = 130;
  RunParticles();
  EXPECT_EQ(p->param[0], 130 + 25);
  Freeze = 1;
  ClearDrawList(&DefaultDrawList);
  RunParticles();
  EXPECT_EQ(p->param[0], 130 + 25);
  EXPECT_EQ(Bucket(kParticleBucket).size(), 20u);
}

TEST_F(ParticleTypes, ALifeOfZeroFromDataDrawsWithoutDividing) {
  // Fades divide by the full life, so a life of 0 would be a whole-number division by zero and end
  // the program. Each type has to get through one run and then free its record.
  for (int type : {4, 8, 9, 10, 11, 12, 21, 28, 257, 258, 259, 260, 261, 264, 270, 271, 272, 273, 280, 282, 301,
                   302, 303, 1257, 1282, 19, 20, 3000}) {
    ClearEffectPools();
    Make(type, 0);
    RunParticles();
    EXPECT_TRUE(Live().empty()) << type;
  }
}

TEST_F(ParticleTypes, EachTypeSubmitsItsCommands) {
  struct Case {
    int type;
    int16_t life;
    std::array<int32_t, 7> P;
    int bucket;
    size_t count;
    uint8_t blend, filter;
    uint32_t colour;  // of the first command's first corner
  };
  constexpr int kLines = 200 + 256;
  // Several first colours are a fade at age 1, with the alpha in the top byte: 255 * 29 / 30 = 246
  // = 0xF6 for types 9, 10 and 12 with a life of 30, and 255 * 19 / 20 = 242 = 0xF2 for type 21
  // with a life of 20. Type 258 draws nothing because its first run has no earlier position to
  // join.
  const Case cases[] = {
      {9, 30, {1}, kParticleBucket, 20, 2, 1, 0xF6FFFFFF},
      {10, 30, {0}, kParticleBucket, 20, 2, 2, 0xF6FFFFFF},
      {12, 30, {}, kParticleBucket, 20, 2, 1, 0xF66464FF},
      {21, 20, {0, 30}, kParticleBucket, 1, 2, 2, 0xF2FFFFFF},
      {259, 13, {}, kSpriteLayer, 1, 2, 2, 0x64FFFFFF},
      {260, 45, {}, kSpriteLayer, 1, 2, 2, 0x7CFFFFFF},
      {261, 8, {0, 40, -60, 80}, kParticleBucket, 1, 2, 2, 0x38FFFFFF},
      {264, 30, {1, 2}, kParticleBucket, 30, 2, 1, 0x00000000},
      {270, 14, {}, kSpriteLayer, 1, 2, 2, 0xC8FFFFFF},
      {271, 10, {}, kSpriteLayer, 1, 2, 2, 0xC8FFFFFF},
      {272, 10, {0, 2, 10}, kSpriteLayer, 1, 2, 2, 0xFFFFFFFF},
      {273, 15, {30, 10}, kParticleBucket, 24, 2, 1, 0x77FFFFFF},
      {280, 20, {}, kParticleBucket, 1, 2, 2, 0xFFFFFFFF},
      {282, 20, {256 * 10, 0, 0, 0}, kSpriteLayer, 1, 2, 2, 0xF2FFFFFF},
      {282, 20, {100, 0, 0, 0}, kSpriteLayer, 0, 0, 0, 0},  // shorter than a pixel
      {301, 20, {0, 2500, 0xF0F080, 320, 10}, kSpriteLayer, 1, 1, 2, 0xDCF0F080},
      {1257, 14, {0, 3}, kSpriteLayer, 1, 2, 2, 0xC8FFFFFF},
      {1282, 20, {0, 0, 256 * 20, 0, 2}, 140 + 256, 1, 2, 2, 0xF23232FF},
      {258, 45, {}, kLines, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ClearParticleWorld();
    MatrixIdentity(&BattleViewMatrix);
    ClearDrawList(&DefaultDrawList);
    EffectParticle* p = Make(c.type, c.life);
    for (int i = 0; i < 7; ++i) p->param[i] = c.P[i];
    RunParticles();
    std::vector<DrawCommand*> q = Bucket(c.bucket);
    ASSERT_EQ(q.size(), c.count) << c.type;
    // The total over the whole draw list has to match as well, so a command sent to another bucket
    // fails, also in the rows that expect none.
    EXPECT_EQ(static_cast<size_t>(TotalCommands()), c.count) << c.type;
    // The checks below read the first command, which the rows with a count of 0 do not have.
    if (q.empty()) continue;
    EXPECT_EQ(q[0]->state.blendMode, c.blend) << c.type;
    EXPECT_EQ(q[0]->state.textureFilter, c.filter) << c.type;
    EXPECT_EQ(q[0]->vertices[0].diffuse, c.colour) << c.type;
  }
}

}  // namespace
