// Frame motion and movement: motion records, inertia, the speed cap, the two
// oscillators, the landing correction, the stage walls and the fighter distance.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/BattlePools.h"
#include "battle/StateMachine.h"
#include "battle/VectorTable.h"
#include "formats/battle_tables_writer.h"
#include "support/battle_objects.h"
#include "support/parts_points.h"

namespace {

using testsupport::BattleTestWorld;
using testsupport::FileOf;
using testsupport::MakePattern;
using testsupport::StatusFrame;
namespace kvt6 = testsupport::kvt6;

// Builds one frame of 200 updates with a single motion record, so no test here runs past its end.
// The four values are x speed, y speed, x acceleration and y acceleration. `limit` is the field
// that shows up as `vxTarget` after entry. In `mode`, 0x11 applies both axes, while 0x10 is used
// for records that drive x.
kvt6::Frame Moving(uint8_t mode, int16_t vx, int16_t vy, int16_t ax, int16_t ay, uint32_t flags = 0, int16_t limit = 0) {
  kvt6::Frame f = StatusFrame(200, kEndNext, 0, 0);
  kvt6::Vector v;
  v.mode = mode;
  v.values[0] = vx;
  v.values[1] = vy;
  v.values[2] = ax;
  v.values[3] = ay;
  f.status->vector = v;
  f.status->ASF0 = flags;
  f.status->ASMX = limit;
  return f;
}

// Entering a frame loads its motion record into the object. The x speed, x acceleration and target
// speed are negated when the facing is 1, and the y speed stays as written.
TEST(Motion, MotionRecordsFollowTheFacing) {
  BattleTestWorld world;
  kvt6::File f = FileOf({MakePattern(0, {StatusFrame(200)}), MakePattern(20, {Moving(0x11, 300, -500, -10, 40, 0, 100)})});
  struct Case {
    uint8_t facing;
    int32_t vx, ax, target;
  };
  for (Case c : {Case{0, 300, -10, 100}, Case{1, -300, 10, -100}}) {
    BattleObject* o = world.AddFighter(0, f, 0, 0, c.facing);
    ASSERT_NE(o, nullptr);
    o->vx = 777;  // mode 1 starts from rest
    // These two fields are one-shot inputs to the frame entry. `addVx` is added after the
    // mirroring, so facing left gives -300 + 5 = -295 rather than -305. `setAy` replaces the
    // record's 40 with 7. Both must read zero afterwards, or the next frame entry would apply them
    // again.
    o->addVx = 5;
    o->setAy = 7;
    BattleTestWorld::Show(o, 20);
    EXPECT_EQ(o->vx, c.vx + 5);
    EXPECT_EQ(o->ax, c.ax);
    EXPECT_EQ(o->vxTarget, c.target);
    EXPECT_EQ(o->vy, -500);
    EXPECT_EQ(o->ay, 7);
    EXPECT_EQ(o->addVx, 0);
    EXPECT_EQ(o->setAy, 0);
  }
}

TEST(Motion, InertiaCarriesIntoTheNextPatternAndDecays) {
  BattleTestWorld world;
  // The last argument of `Moving` sets flag 2 on pattern 21, and entering that pattern records its
  // speed as pending inertia together with the pattern number. Pattern 22 has no speed of its own,
  // so what is measured there comes from the inertia.
  kvt6::File f = FileOf({MakePattern(0, {StatusFrame(200)}), MakePattern(21, {Moving(0x10, 1000, 0, 0, 0, 2)}),
                         MakePattern(22, {Moving(0x10, 0, 0, 0, 0)})});
  BattleObject* o = world.AddFighter(0, f, 0, 0, 0, 21);
  ASSERT_NE(o, nullptr);
  BattleTestWorld::Step(o);
  EXPECT_EQ(o->x, 1000);
  EXPECT_EQ(o->inertiaPending, 1000);
  EXPECT_EQ(o->inertiaPattern, 21);
  RequestPattern(o, 22, 10, 0);
  std::vector<int32_t> steps;
  for (int i = 0; i < 4; ++i) {
    int32_t before = o->x;
    BattleTestWorld::Step(o);
    steps.push_back(o->x - before);
  }
  // The first step after the request still covers the full 1000, and each later one loses the
  // decay of 100, here a tenth of the carried speed.
  EXPECT_EQ(steps, (std::vector<int32_t>{1000, 900, 800, 700}));
  EXPECT_EQ(o->inertiaDecay, 100);
}

// A frame with flag 4096 arms the cap and notes its pattern. The next pattern entered has its
// speed of -3000 cut to -1000 with the sign kept, its x acceleration of 5 cleared and its y
// acceleration set to 150.
TEST(Motion, SpeedCap) {
  BattleTestWorld world;
  kvt6::File f = FileOf({MakePattern(0, {StatusFrame(200)}), MakePattern(23, {Moving(0x10, 0, 0, 0, 0, 4096)}),
                         MakePattern(24, {Moving(0x10, -3000, 0, 5, 0)})});
  BattleObject* o = world.AddFighter(0, f, 0, 0, 0, 23);
  ASSERT_NE(o, nullptr);
  BattleTestWorld::Step(o);
  EXPECT_EQ(o->speedCapPattern, 23);
  // The pattern is changed by hand instead of by a request, so no movement update runs before the
  // checks. `ChangePattern` has to come before `EnterFrame`, as the frame entry is what loads the
  // new record.
  o->pattern = 24;
  ChangePattern(o);
  EnterFrame(o);
  EXPECT_EQ(o->vx, -1000);
  EXPECT_EQ(o->ay, 150);
  EXPECT_EQ(o->ax, 0);
}

TEST(Motion, Oscillators) {
  BattleTestWorld world;
  kvt6::Frame wave = StatusFrame(200, kEndNext, 0, 0);
  kvt6::T0 t;
  t.byteValue = 0x11;
  t.values[0] = 10;  // x amplitude
  t.values[1] = 20;  // y amplitude
  t.values[2] = 4;   // x period
  t.values[3] = 1;   // y period: too short to oscillate
  t.floats[1] = 0.5f;
  wave.status->t0 = t;
  // `shifted` needs a status of its own. If it shared the one in `wave`, the y period of 8 would
  // reach pattern 0 too, and the zero y steps expected there would fail.
  kvt6::Frame shifted = wave;
  shifted.status->t0->values[3] = 8;
  shifted.status->t0->floats[1] = 0.25f;  // starts at phase 2 of 8
  BattleObject* o = world.AddFighter(0, FileOf({MakePattern(0, {wave}), MakePattern(1, {shifted})}), 0, 0, 1);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->waveXAmp, -10);  // signed by the facing
  std::vector<int32_t> dx, dy;
  // `MoveObject` is called directly, so the steps come from movement alone without the rest of an
  // update.
  for (int i = 0; i < 5; ++i) {
    int32_t x = o->x, y = o->y;
    MoveObject(o);
    dx.push_back(o->x - x);
    dy.push_back(o->y - y);
  }
  // Each step is the difference between two sine samples times the amplitude, at 128 units per
  // pixel. With period 4 the samples run 0, 1, 0, -1, 0, 1, so the amplitude of -10 gives -1280,
  // then twice +1280, then twice -1280.
  EXPECT_EQ(dx, (std::vector<int32_t>{-1280, 1280, 1280, -1280, -1280}));
  EXPECT_EQ(dy, (std::vector<int32_t>{0, 0, 0, 0, 0}));
  BattleTestWorld::Show(o, 1);
  EXPECT_EQ(o->waveYPhase, 2);
  o->y = -100000;  // in the air, so the steps stay
  int32_t y = o->y;
  MoveObject(o);
  // sin(pi/4 * 3) - sin(pi/4 * 2): trunc(14.14) - 20 = -6.
  EXPECT_EQ(o->y - y, 128 * -6);
}

// An object that ended below the ground is put back on it, and x keeps just the share of the move
// made above ground: dx * (dy - below) / dy, truncated. For 1000, 300 and 200 that is 1000 * 100 /
// 300 = 333. The first two rows divide evenly on paper (836 and 804), so they show rounding, and a
// change of precision or of the order of operations can break them.
TEST(Motion, LandingCorrectionInSinglePrecision) {
  struct Case {
    int32_t dx, dy, below;
    bool wall;
    int32_t xChange;
  };
  const Case cases[] = {
      {1140, 15, 4, false, 836 - 1140},  // 836 in single precision (835 in double)
      {1273, 19, 7, false, 803 - 1273},
      {1000, 300, 200, false, 333 - 1000},
      {1000, 300, 200, true, 0},  // pushed at a wall: no correction
      {0, 300, 200, false, 0},
  };
  for (const Case& c : cases) {
    BattleObject o = {};
    // A positive y is below the ground. x starts at 0, so after the call it holds the correction
    // itself.
    o.y = c.below;
    CorrectLandingPosition(&o, c.dx, c.dy, c.wall);
    EXPECT_EQ(o.y, 0);
    EXPECT_EQ(o.landedThisFrame, 1);
    EXPECT_EQ(o.x, c.xChange) << c.dx << " " << c.dy << " " << c.below;
  }
  // An effect allowed below the ground stays there.
  BattleObject e = {};
  e.kind = kObjectEffect;
  e.effectFlags1 = 0x40;
  e.y = 50;
  CorrectLandingPosition(&e, 10, 60, false);
  EXPECT_EQ(e.y, 50);
  EXPECT_EQ(e.landedThisFrame, 0);
}

// Two limits act on a move: the walls at 65536 either side of the centre, and a distance of 93440
// between the fighters. Both cut the move short and mark `wallSide`, 1 on the right and 2 on the
// left.
TEST(Motion, WallsAndTheFighterDistance) {
  BattleTestWorld world;
  kvt6::File f = FileOf({MakePattern(0, {StatusFrame(200)})});
  BattleObject* a = world.AddFighter(0, f, 0, 0);
  BattleObject* b = world.AddFighter(1, f, 1, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  struct Dist {
    int32_t ax, bx, dx, wantX;
    uint8_t wallSide;
  };
  // The mark needs an overshoot: 65000 + 536 lands exactly on the wall and leaves `wallSide` at 0.
  // In the fourth row a move to -40000 would be 100000 away from the other fighter, so it stops at
  // 60000 - 93440 = -33440 and returns a correction of 6560.
  for (Dist c : {Dist{60000, 60000, 6000, 65536, 1}, Dist{-60000, -60000, -6000, -65536, 2},
                 Dist{65000, 65000, 536, 65536, 0}, Dist{-20000, 60000, -20000, 60000 - 93440, 2},
                 Dist{20000, -60000, 20000, -60000 + 93440, 1}, Dist{0, 0, 0, 0, 0}}) {
    a->x = c.ax;
    b->x = c.bx;
    a->wallSide = 0;
    int32_t correction = MoveWithPushBoxes(a, c.dx, 0);
    EXPECT_EQ(a->x, c.wantX) << c.ax << " " << c.dx;
    EXPECT_EQ(a->wallSide, c.wallSide) << c.ax << " " << c.dx;
    EXPECT_EQ(correction, c.wantX - (c.ax + c.dx));
  }
  struct Contact {
    int32_t x;
    int wall;
  };
  // Contact, unlike the mark left by a move, already counts at exactly 65536. One unit inside
  // gives 0.
  for (Contact c : {Contact{65536, 1}, Contact{65535, 0}, Contact{-65535, 0}, Contact{-65536, 2}}) {
    a->x = c.x;
    EXPECT_EQ(GetWallContact(a), c.wall) << c.x;
  }
}

}  // namespace

namespace {

TEST(Motion, WallBounceDuringAReaction) {
  testsupport::VectorFilePlan plan;
  testsupport::ReactionRowPlan row{7, "bounce", std::nullopt, 0, 0, 0, 0, {{0, 26, 0, 0, 0, "101"}}};
  plan.reactions = {row};
  ASSERT_TRUE(ParseVectorTables(testsupport::WriteVectorText(plan).c_str(), &LoadedVectorTables));
  struct Case {
    uint8_t wallSide;
    int32_t vx;
    int32_t reactionTimer;
    bool bounces;
  };
  // A bounce needs a running reaction and a speed directed into the marked wall. A negative timer
  // qualifies as well as a positive one, but zero does not. Moving away from the wall, as in the
  // third and fourth rows, gives nothing.
  for (Case c : {Case{1, 500, -3, true}, Case{2, -500, 10, true}, Case{1, -500, -3, false}, Case{2, 500, -3, false},
                 Case{1, 500, 0, false}}) {
    BattleTestWorld world;
    // The fighter stands at 60000, short of the wall, so the bounce depends on the `wallSide` set
    // below and not on the position.
    BattleObject* o = world.AddFighter(0, FileOf({MakePattern(0, {StatusFrame(200)})}), 0, 60000);
    o->reactionRow = 7;
    o->reactionStep = 0;
    o->reactionTimer = c.reactionTimer;
    o->wallSide = c.wallSide;
    o->vx = c.vx;
    o->hitStop = 0;
    o->stunCount = 1;
    // The shake is a global that outlives each world, so a bounce in one case would otherwise be
    // read as a bounce in the next.
    ScreenShake = 0;
    CheckWallBounce(o);
    EXPECT_EQ(o->hitStop, c.bounces ? 8 : 0) << int(c.wallSide) << " " << c.vx;
    EXPECT_EQ(ScreenShake, c.bounces ? 15 : 0);
    if (!c.bounces) continue;
    EXPECT_EQ(o->facing, c.vx >= 0 ? 1 : 0);  // away from the wall
    EXPECT_EQ(o->wantedFacing, o->facing);
    EXPECT_EQ(o->requestedPattern, 26);
    EXPECT_EQ(o->hitStopExempt, 1);
    EXPECT_EQ(o->groundRecoveryOk, 1);
  }
  // The parsed tables are global too and must not carry over into later tests.
  FreeVectorTable();
}

// The holder's move and its landing correction are both passed on. From 200 up, a fall of 300 ends
// 100 below ground, so a third of the 600 is taken back and both objects move 400 across.
TEST(Motion, AHeldObjectMovesWithItsHolder) {
  BattleTestWorld world;
  kvt6::File f = FileOf({MakePattern(0, {StatusFrame(200)}), MakePattern(21, {Moving(0x11, 600, 300, 0, 0)})});
  BattleObject* holder = world.AddFighter(0, f, 0, 0, 0, 21);
  BattleObject* held = world.AddFighter(1, f, 1, 5000, 1);
  holder->y = -200;
  holder->attachedObject = held;
  holder->attachedFlag = 1;
  held->y = -250;
  MoveObject(holder);
  // 600 across, 300 down from 200 up: landed, pulled back by the third below ground.
  EXPECT_EQ(holder->x, 400);
  // Both end on the ground. Adding the holder's net 200 to the held object's -250 would have left
  // it at -50, so its y is set and not just shifted.
  EXPECT_EQ(holder->y, 0);
  EXPECT_EQ(held->x, 5400);
  EXPECT_EQ(held->y, 0);    // brought back to the ground with it
  // `attachedObject` still points at the held fighter. Clearing the flag alone stops it from being
  // carried along.
  holder->attachedFlag = 0;
  MoveObject(holder);
  EXPECT_EQ(held->x, 5400);
  // Edge overlap as a correction.
  struct Edge {
    int32_t x, correction;
    uint8_t side;
  };
  for (Edge e : {Edge{65537, -1, 1}, Edge{65536, 0, 0}, Edge{-65537, 1, 2}, Edge{-65536, 0, 0}}) {
    held->x = e.x;
    held->wallSide = 0;
    EXPECT_EQ(GetStageEdgeOverlap(held), e.correction) << e.x;
    EXPECT_EQ(held->wallSide, e.side) << e.x;
  }
}

}  // namespace

namespace {

TEST(Motion, ALandingMarkCountsAnAirborneReactionDown) {
  struct Case {
    uint8_t mode;
    int32_t timer, after;
  };
  // The timer drops by one just where the entered record drives both axes and the timer is
  // negative. Positive timers and records with a single axis leave it alone, but the leftover
  // inertia is cleared in all four cases.
  for (Case c : {Case{0x11, -3, -4}, Case{0x11, 5, 5}, Case{0x10, -3, -3}, Case{0x01, -3, -3}}) {
    BattleTestWorld world;
    kvt6::File f = FileOf({MakePattern(0, {StatusFrame(200)}), MakePattern(22, {Moving(c.mode, 0, 0, 0, 0)})});
    BattleObject* o = world.AddFighter(0, f, 0, 0);
    o->landedFlag = 1;
    o->inertiaVx = 300;
    o->reactionTimer = c.timer;
    BattleTestWorld::Show(o, 22);
    EXPECT_EQ(o->reactionTimer, c.after) << int(c.mode) << " " << c.timer;
    EXPECT_EQ(o->inertiaVx, 0);
  }
}

TEST(Motion, TheEdgeOverlapOfAHolderCountsWhatItHolds) {
  BattleTestWorld world;
  kvt6::File f = FileOf({MakePattern(0, {StatusFrame(200)})});
  BattleObject* holder = world.AddFighter(0, f, 0, 60000);
  BattleObject* held = world.AddFighter(1, f, 1, 66000);
  holder->attachedObject = held;
  struct Case {
    int32_t holderX, heldX;
    uint8_t flag;
    int32_t correction;
    uint8_t side;
  };
  // Whichever of the two is further out decides: 65536 - 66000 = -464, whether the holder or the
  // held object is at 66000. With the flag off, the held object is ignored even though the pointer
  // is set.
  for (Case c : {Case{60000, 66000, 1, -464, 1}, Case{60000, 66000, 0, 0, 0}, Case{-60000, -66000, 1, 464, 2},
                 Case{66000, 60000, 1, -464, 1}, Case{0, 1000, 1, 0, 0}}) {
    holder->x = c.holderX;
    held->x = c.heldX;
    holder->attachedFlag = c.flag;
    holder->wallSide = 0;
    EXPECT_EQ(GetStageEdgeOverlap(holder), c.correction) << c.holderX << " " << c.heldX << " " << int(c.flag);
    EXPECT_EQ(holder->wallSide, c.side);
  }
}

}  // namespace

namespace {

// The pushed fighter wants to go from 65000 to 66000 and is stopped at 65536. In a ground reaction
// the lost 464 units move the last attacker back instead. An airborne reaction uses a fixed
// distance from the tables, which row 98 replaces with its own.
TEST(Motion, AnEdgePushInAReactionGoesToTheLastAttacker) {
  struct Case {
    const char* what;
    std::function<void(BattleObject* pushed, BattleObject* attacker)> set;
    int32_t attackerMove;
  };
  const std::vector<Case> cases = {
      {"a ground reaction passes the correction", [](BattleObject*, BattleObject*) {}, -464},
      {"past the step's frames", [](BattleObject* p, BattleObject*) { p->reactionFrames = 10; }, 0},
      {"not moving sideways", [](BattleObject* p, BattleObject*) { p->vx = 0; }, 0},
      {"no reaction", [](BattleObject* p, BattleObject*) { p->reactionTimer = 0; }, 0},
      {"an airborne reaction: the fixed distance", [](BattleObject* p, BattleObject*) { p->reactionTimer = -1; },
       -3000},
      {"the down row's own distance",
       [](BattleObject* p, BattleObject*) {
         p->reactionTimer = -1;
         p->reactionRow = 98;
       },
       -5000},
      {"a knocked-out attacker stays", [](BattleObject*, BattleObject* a) { a->finishKind = 3; }, 0},
      {"held by a throw", [](BattleObject* p, BattleObject*) { p->heldByThrow = 1; }, 0},
  };
  for (const Case& c : cases) {
    LoadedVectorTables = {};
    // The rows are indexed directly, so the list has to reach past 98. Rows 7 and 98 get the same
    // step, which leaves the push distance as the difference between them.
    LoadedVectorTables.reactions.assign(100, ReactionRow{});
    for (int row : {7, 98}) {
      LoadedVectorTables.reactions[row].stepCount = 1;
      LoadedVectorTables.reactions[row].steps[0] = {0, 26, 26, 5, 10, 0};
    }
    LoadedVectorTables.airPushBack = 3000;
    LoadedVectorTables.pushBack98 = 5000;
    BattleTestWorld world;
    kvt6::File f = FileOf({MakePattern(0, {StatusFrame(200)})});
    BattleObject* pushed = world.AddFighter(0, f, 0, 65000);
    BattleObject* attacker = world.AddFighter(1, f, 1, 40000, 1);
    pushed->reactionRow = 7;
    pushed->reactionStep = 0;
    pushed->reactionTimer = 5;
    pushed->reactionFrames = 0;
    pushed->vx = 500;
    pushed->lastAttacker = attacker;
    // Each case alters one thing in the valid ground reaction set up above, so this has to run
    // after those assignments and before the move.
    c.set(pushed, attacker);
    MoveWithPushBoxes(pushed, 1000, 0);
    EXPECT_EQ(pushed->x, 65536) << c.what;
    EXPECT_EQ(attacker->x - 40000, c.attackerMove) << c.what;
  }
  LoadedVectorTables = {};
}

}  // namespace

namespace {

// In mode 200 the held fighter is placed at the holder's parts point, scaled by 128 units per
// pixel: 1000 + 10 * 128 = 2280 across and -20 * 128 = -2560 up. Facing left subtracts the x part,
// giving -280.
TEST(Motion, AHolderOnAPartsPointPlacesWhatItHolds) {
  struct Case {
    const char* what;
    uint8_t mode;
    int16_t angleOffset;
    int facing;
    int32_t heldX, heldY;
    int32_t rotation;
  };
  // The holder stands at (1000, 0) in the parts frame; the held fighter starts at
  // (5000, -700) with rotation 77.
  const Case cases[] = {
      {"mode 200 takes the point and its angle", 200, 0, 0, 1000 + 10 * 128, -20 * 128, 1250},
      {"a negative angle offset keeps the rotation", 200, -1, 0, 1000 + 10 * 128, -20 * 128, 77},
      {"facing left mirrors the point", 200, -1, 1, 1000 - 10 * 128, -20 * 128, 77},
      {"without the mode it only moves along", 0, 0, 0, 5000, -700, 77},
  };
  kvt6::Frame parts = StatusFrame(200);
  // Kind 1 with number 3 makes the holder's frame refer to the parts set 3 built below.
  parts.AFGP_kind = 1;
  parts.AFGP_number = 3;
  kvt6::File f = FileOf({MakePattern(0, {StatusFrame(200)}), MakePattern(23, {parts})});
  // Set 3, placement 0 at (10, -20), an eighth of a turn.
  PAniData* data = testsupport::PartsWithOnePlacement(3, 0, 10, -20, 1250);
  ASSERT_NE(data, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BattleTestWorld world;
    BattleObject* holder = world.AddFighter(0, f, 0, 1000, c.facing, 23);
    BattleObject* held = world.AddFighter(1, f, 1, 5000, 1);
    ASSERT_TRUE(holder && held);
    FighterDataSets[0].parts = data;
    held->y = -700;
    held->rotation = 77;
    holder->attachedObject = held;
    holder->attachMode = c.mode;
    holder->attachBase = 0;
    holder->attachSpeed = c.angleOffset;
    MoveObject(holder);
    EXPECT_EQ(held->x, c.heldX);
    EXPECT_EQ(held->y, c.heldY);
    EXPECT_EQ(held->rotation, c.rotation);
    // All cases share one parts set, freed after the loop, so the global fighter data must let go
    // of the pointer first.
    FighterDataSets[0].parts = nullptr;
  }
  FreePAniData(data);
}

}  // namespace
