// Pushing overlapping bodies apart and keeping fighters within reach of each other.
#include <gtest/gtest.h>

#include <vector>

#include "battle/BattlePools.h"
#include "battle/HitDetection.h"
#include "battle/StateMachine.h"
#include "battle/VectorTable.h"
#include "hits_world.h"

namespace {

namespace kvt6 = testsupport::kvt6;

using hits::FramePlan;
using hits::World;

// A push box 40 pixels wide (5120 units).
FramePlan Pushing() {
  FramePlan s;
  // The box is centred on x, and 40 pixels at 128 units each make 5120, so two such bodies just
  // touch when their x values are 5120 apart. The tests place the second body nearer than that by
  // the overlap they want.
  s.hrnm = {{0, {-20, -80, 20, 0}}};
  return s;
}

// An overlap under 128 units, one pixel, is not shared: the object given to SeparateBodies takes
// it whole. Here a moves to -100, and 5020 - (-100) is exactly the touching distance of 5120.
TEST(Separation, ASmallPushMovesOnlyThePusher) {
  World world;
  BattleObject* a = world.Fighter(0, Pushing(), 0, 0);
  BattleObject* b = world.Fighter(1, Pushing(), 1, 5120 - 100);  // 100 units of overlap
  ASSERT_TRUE(a && b);
  SeparateBodies(a);
  EXPECT_EQ(a->x, -100);
  EXPECT_EQ(b->x, 5020);
}

// The odd unit of a shared push goes to the pusher. The two shares add up to the whole overlap, so
// nothing is left for a further round.
TEST(Separation, ALargerPushIsSharedAndRoundsRepeat) {
  World world;
  BattleObject* a = world.Fighter(0, Pushing(), 0, 0);
  BattleObject* b = world.Fighter(1, Pushing(), 1, 5120 - 1001);
  ASSERT_TRUE(a && b);
  SeparateBodies(a);
  // 1001: the pusher takes 501 and the other 500; then they are apart.
  EXPECT_EQ(a->x, -501);
  EXPECT_EQ(b->x, 5120 - 1001 + 500);
}

// The wall undoes the other's half of each round, so the overlap only halves: 4000, 2000, 1000,
// 500, 250, 125. One call stops there, after five rounds, with 125 units still overlapping; it
// takes a second call to clear them.
TEST(Separation, FiveRoundsAgainstAFighterAtTheWall) {
  World world;
  BattleObject* b = world.Fighter(1, Pushing(), 1, kStageEdge);
  BattleObject* a = world.Fighter(0, Pushing(), 0, kStageEdge - 5120 + 4000);
  ASSERT_TRUE(a && b);
  int32_t start = a->x;
  SeparateBodies(a);
  // The wall takes the other's share back each round: 2000, 1000, 500, 250, 125.
  EXPECT_EQ(start - a->x, 3875);
  EXPECT_EQ(b->x, kStageEdge);
  SeparateBodies(a);
  EXPECT_EQ(start - a->x, 4000) << "the rest is below a pixel and goes to the pusher";
}

// With equal x the side comes from opposed facings or opposed wanted facings; when those agree
// too, height and the place on the stage decide. A smaller y is higher.
TEST(Separation, PushApartSides) {
  struct Case {
    const char* what;
    int32_t selfX, otherX;
    uint8_t selfFacing, otherFacing, selfWanted, otherWanted;
    int32_t selfY, otherY;
    // True when self goes right and the other left; the two must part in opposite directions in
    // every case.
    bool right;
  };
  // In mid-stage the higher body goes the way it faces and a level or lower one goes backward.
  // From 65536 outward on either side the edge decides instead: a level body goes toward the edge
  // and a higher one inward. 65535 still follows the mid-stage rule.
  const std::vector<Case> cases = {
      {"other on the left", 10, 0, 0, 0, 0, 0, 0, 0, true},
      {"other on the right", 0, 10, 1, 1, 0, 0, 0, 0, false},
      {"facing each other", 0, 0, 0, 1, 0, 0, 0, 0, false},
      {"facing away", 0, 0, 1, 0, 0, 0, 0, 0, true},
      {"wanting left against right", 0, 0, 0, 0, 1, 0, 0, 0, true},
      {"wanting right against left", 0, 0, 0, 0, 0, 1, 0, 0, false},
      {"mid-stage facing right, higher", 0, 0, 0, 0, 0, 0, -100, 0, true},
      {"mid-stage facing right, lower", 0, 0, 0, 0, 0, 0, 0, -100, false},
      {"mid-stage facing right, level", 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"mid-stage facing left, level", 0, 0, 1, 1, 1, 1, 0, 0, true},
      {"mid-stage facing left, higher", 0, 0, 1, 1, 1, 1, -100, 0, false},
      {"right edge, level", 65536, 65536, 0, 0, 0, 0, 0, 0, true},
      {"right edge, higher", 65536, 65536, 0, 0, 0, 0, -100, 0, false},
      {"middle reaches 65535", 65535, 65535, 0, 0, 0, 0, 0, 0, false},
      {"left edge, higher", -65536, -65536, 1, 1, 0, 0, -100, 0, true},
      {"left edge, level", -65536, -65536, 1, 1, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    BattleObject self = {}, other = {};
    self.x = c.selfX;
    other.x = c.otherX;
    self.facing = c.selfFacing;
    other.facing = c.otherFacing;
    self.wantedFacing = c.selfWanted;
    other.wantedFacing = c.otherWanted;
    self.y = c.selfY;
    other.y = c.otherY;
    // The object being pushed out is the second pointer, the one it is pushed from the first. An
    // even 256 gives both the same 128, so only the direction can differ between cases.
    PushApart(256, &other, &self);
    EXPECT_EQ(self.x - c.selfX, c.right ? 128 : -128) << c.what;
    EXPECT_EQ(other.x - c.otherX, c.right ? -128 : 128) << c.what;
  }
}

// Below 128 in size the width goes to self alone; from 128 on it is halved and self takes the odd
// unit, as in 129 = 65 + 64. A negative width follows the same split but draws the two together.
TEST(Separation, PushApartSplits) {
  struct Case {
    int32_t w, self, other;
  };
  for (Case c : {Case{127, 127, 0}, Case{128, 64, -64}, Case{129, 65, -64}, Case{-127, -127, 0},
                 Case{-128, -64, 64}}) {
    BattleObject self = {}, other = {};
    self.x = 10;  // right of the other
    PushApart(c.w, &other, &self);
    EXPECT_EQ(self.x - 10, c.self) << c.w;
    EXPECT_EQ(other.x, c.other) << c.w;
  }
}

// The result is signed so that adding it to the body's own x brings it back to the limit: positive
// for the left fighter, negative for the right one. A distance equal to the limit needs no
// correction.
TEST(Separation, MaxDistanceCorrection) {
  World world;
  BattleObject* a = world.Fighter(0, Pushing(), 0, -50000);
  BattleObject* b = world.Fighter(1, Pushing(), 1, 50000);
  BattleObject* c = world.Fighter(3, Pushing(), 1, 0);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(MaxDistanceCorrection(a), 100000 - kMaxFighterDistance);
  EXPECT_EQ(MaxDistanceCorrection(b), -(100000 - kMaxFighterDistance));
  EXPECT_EQ(MaxDistanceCorrection(c), 0);
  b->down = 1;
  EXPECT_EQ(MaxDistanceCorrection(a), 0) << "a down fighter does not count";
  b->down = 0;
  b->x = -50000 + kMaxFighterDistance;
  EXPECT_EQ(MaxDistanceCorrection(a), 0) << "exactly at the limit";
}

// The reach is measured from the ally at -50000, 110000 units from b, and not from a, although a
// is the object passed in. The correction lands on the opponent, so a stays where it is.
TEST(Separation, TheOpponentIsKeptWithinReachOfItsFarthestFighter) {
  World world;
  BattleObject* a = world.Fighter(0, Pushing(), 0, -10000);
  BattleObject* b = world.Fighter(1, Pushing(), 1, 60000);
  BattleObject* ally = world.Fighter(2, Pushing(), 0, -50000);
  ASSERT_TRUE(a && b && ally);
  SeparateBodies(a);
  EXPECT_EQ(b->x, -50000 + kMaxFighterDistance) << "pulled toward the farthest fighter";
  EXPECT_EQ(a->x, -10000) << "no overlap, no push";
}

TEST(Separation, WhatKeepsBodiesFromPushing) {
  struct Case {
    const char* what;
    // Changes one condition after both bodies are placed, so each case differs from the plain one
    // in a single respect.
    void (*setUp)(BattleObject* a, BattleObject* b);
    bool pushed;
  };
  const std::vector<Case> cases = {
      {"plain", [](BattleObject*, BattleObject*) {}, true},
      {"own no-push step", [](BattleObject* a, BattleObject*) { a->reactionRow = 0; }, false},
      {"other's no-push step", [](BattleObject*, BattleObject* b) { b->reactionRow = 0; }, false},
      {"a step without the flag", [](BattleObject* a, BattleObject*) {
         a->reactionRow = 0;
         a->reactionStep = 1;
       },
       true},
      {"down", [](BattleObject* a, BattleObject*) { a->down = 1; }, false},
      {"other down", [](BattleObject*, BattleObject* b) { b->down = 1; }, false},
      {"other held", [](BattleObject*, BattleObject* b) { b->heldByThrow = 1; }, false},
      {"same side", [](BattleObject*, BattleObject* b) { b->side = 0; }, false},
      {"lock counter", [](BattleObject* a, BattleObject*) { a->lockCounter = 5; }, false},
  };
  for (const Case& c : cases) {
    World world;
    ReactionRow row = {};
    // Only step 0 of row 0 carries flag 8, which stops the push. The case that selects step 1 of
    // the same row shows that the flag is read from the current step and not from the row as a
    // whole.
    row.steps[0].flags = 8;
    LoadedVectorTables.reactions = {row};
    BattleObject* a = world.Fighter(0, Pushing(), 0, 0);
    BattleObject* b = world.Fighter(1, Pushing(), 1, 5000);
    ASSERT_TRUE(a && b);
    a->wallSide = 1;
    c.setUp(a, b);
    SeparateBodies(a);
    // The bodies overlap by 120 units, less than a pixel, so the whole push would fall on a. Its x
    // therefore stays 0 exactly when nothing was pushed.
    EXPECT_EQ(a->x != 0, c.pushed) << c.what;
  }
}

// The mark is cleared even with no second body to push against. A pause leaves it as it was, so it
// survives until the first call after the pause.
TEST(Separation, TheWallMarkIsClearedUnlessPaused) {
  World world;
  BattleObject* a = world.Fighter(0, Pushing(), 0, 0);
  ASSERT_NE(a, nullptr);
  a->wallSide = 2;
  Paused = 1;
  SeparateBodies(a);
  EXPECT_EQ(a->wallSide, 2);
  Paused = 0;
  SeparateBodies(a);
  EXPECT_EQ(a->wallSide, 0);
}

// The effect is the pusher here, so the rule for small overlaps moves it alone: from -5020 to
// -5120, while the fighter keeps its place. The owner stands far away so that it plays no part.
TEST(Separation, AnEffectPushesAndIsPushed) {
  World world;
  BattleObject* owner = world.Fighter(0, Pushing(), 0, -40000);
  BattleObject* b = world.Fighter(1, Pushing(), 1, 0);
  ASSERT_TRUE(owner && b);
  BattleObject* e = world.Effect(Pushing(), owner);
  ASSERT_NE(e, nullptr);
  e->x = -5120 + 100;  // 100 units into the fighter, on its left
  SeparateBodies(e);
  EXPECT_EQ(e->x, -5120);
  EXPECT_EQ(b->x, 0);
}

}  // namespace
