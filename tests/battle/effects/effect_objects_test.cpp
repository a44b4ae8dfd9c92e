// Effect objects: spawning into the pool, the death rules, children, following the
// spawner, familiars, the act test and the per-frame update.
#include <gtest/gtest.h>

#include "battle/BattleCamera.h"
#include "battle/BattleState.h"
#include "battle/StateMachine.h"
#include "effects_fixture.h"

namespace {

using namespace effects_test;

// Spawns effect objects from a fighter in a small battle world, changes the spawner, the flags or
// the global stops, runs an update or a single rule and checks what became of the object. Two flag
// words given at the spawn decide how an effect is placed, follows, steps and dies. Death takes
// two steps: the object is marked as dying first, and a later update gives its pool slot back. The
// pool, the stop records and the camera are shared globals, so the table tests build a new world
// for each case.
TEST(EffectObjects, AFullPoolDropsTheProjectileAndThePatternGoesOn) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({Command(1, kShot)}), 0);
  ASSERT_NE(f, nullptr);
  // Takes all the slots by hand without giving them a spawner, so the check further down would
  // notice a slot that was taken for the projectile.
  for (int i = 0; i < kEffectObjectSlots; ++i) ASSERT_NE(AllocEffectObjectSlot(), nullptr);
  BattleTestWorld::Show(f, kCommands);
  EXPECT_EQ(f->pattern, kCommands);
  EXPECT_EQ(f->liveChildren, 0);
  for (const EffectObjectSlot& s : EffectObjects) EXPECT_EQ(s.object.spawner, nullptr);
  BattleTestWorld::Step(f);
  EXPECT_EQ(f->pattern, kCommands);
}

TEST(EffectObjects, ASpawnTakesTheOwnersDataAndFlags) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(2, FighterFile({}), 1, 1000, 1);
  StopRecords[2].stopId = 7;
  f->rotation = 300;
  // The values land in different fields: 0x100 and 0x402 are the two flag words, 20 is added to
  // the owner's rotation of 300, and 31 is the counter code paid back when the effect is freed.
  // Bit 1 of the second word makes the effect step with its spawner, and that sets bit 5 of the
  // first word although it was not asked for.
  BattleObject* e = SpawnEffectObject(Cmd(101, kShot - kCommands, {0, 0, 0x100, 0x402, 0, 0, 0, 20, 31}), f);
  ASSERT_NE(e, nullptr);
  f->pattern = kCommands;
  EXPECT_EQ(e->kind, kObjectEffect);
  EXPECT_EQ(e->slot, 2);
  EXPECT_EQ(e->dataId, f->dataId);
  EXPECT_EQ(e->charaData, f->charaData);
  EXPECT_EQ(e->spawner, f);
  EXPECT_EQ(e->rootOwner, f);
  EXPECT_EQ(e->hitOwner, f);
  EXPECT_EQ(e->stopId, 7);
  EXPECT_EQ(e->drawPriority, 460);
  EXPECT_EQ(e->rotation, 320);
  EXPECT_EQ(e->effectFlags1 & 0x20, 0x20);  // stepping with the spawner dies with its pattern
  EXPECT_EQ(e->effectCounter, 31);
  EXPECT_EQ(f->liveChildren, 1);
  EXPECT_EQ(e->facing, 1);
}

// The last value names one of the owner's variables. The spawn sets it to 1 and is refused while
// it is not 0, so showing the pattern again adds nothing until the variable is cleared.
TEST(EffectObjects, TheOnceSpawnFiresOncePerObjectVariable) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({Command(1000, kShot, {0, 0, 0, 0, 0, 3})}), 0);
  BattleTestWorld::Show(f, kCommands);
  EXPECT_EQ(LiveEffects(), 1);
  EXPECT_EQ(f->vars[3], 1);
  BattleTestWorld::Show(f, kCommands);
  EXPECT_EQ(LiveEffects(), 1);
  f->vars[3] = 0;
  BattleTestWorld::Show(f, kCommands);
  EXPECT_EQ(LiveEffects(), 2);
  // A variable outside the object's fourteen spawns nothing and writes nothing.
  for (int v : {-1, 14, 1000}) {
    EXPECT_EQ(SpawnEffectObject(Cmd(1000, kShot, {0, 0, 0, 0, 0, v}), f), nullptr) << v;
  }
  EXPECT_EQ(LiveEffects(), 2);
}

// setUp runs after the spawn and changes the spawner or the effect, so the update that follows is
// the first to see the condition.
struct DeathCase {
  const char* name;
  int flagA, flagB;
  void (*setUp)(BattleObject* spawner, BattleObject* effect);
  bool dies;
};

TEST(EffectObjects, DeathRules) {
  // Bit 0 ties the effect to its spawner being hit or grabbed, bit 5 to it changing pattern or
  // dying, and B bit 2 to it being held. Guarding spares the effect from a hit, and the spawner's
  // hit-stop holds off a grab or a pattern request. Without a flag the same hit does nothing.
  const DeathCase cases[] = {
      {"bit 0, spawner hit", 1, 0, [](BattleObject* s, BattleObject*) { s->reactionTimer = 10; }, true},
      {"bit 0, spawner hit while guarding", 1, 0, [](BattleObject* s, BattleObject*) { s->reactionTimer = 10, s->guarding = 1; }, false},
      {"bit 0, spawner grabbed", 1, 0, [](BattleObject* s, BattleObject*) { s->heldByThrow = 1; }, true},
      {"bit 0, spawner grabbed in hit-stop", 1, 0, [](BattleObject* s, BattleObject*) { s->heldByThrow = 1, s->hitStop = 3; }, false},
      {"no flag, spawner hit", 0, 0, [](BattleObject* s, BattleObject*) { s->reactionTimer = 10; }, false},
      {"bit 5, spawner requests a pattern", 0x20, 0, [](BattleObject* s, BattleObject*) { s->requestedPattern = 3; }, true},
      {"bit 5, request during hit-stop", 0x20, 0, [](BattleObject* s, BattleObject*) { s->requestedPattern = 3, s->hitStop = 2; }, false},
      {"bit 5, spawner dying", 0x20, 0, [](BattleObject* s, BattleObject*) { s->dying = 1; }, true},
      {"B bit 2, spawner held", 0, 4, [](BattleObject* s, BattleObject*) { s->heldByThrow = 1; }, true},
      {"B bit 2, nothing", 0, 4, [](BattleObject*, BattleObject*) {}, false},
      {"bit 2 without a spawner", 4, 0, [](BattleObject*, BattleObject* e) { e->spawner = nullptr; }, true},
  };
  for (const DeathCase& c : cases) {
    BattleTestWorld world;
    BattleObject* f = world.AddFighter(0, FighterFile({}), 0);
    BattleObject* e = Spawn(f, c.flagA, c.flagB);
    ASSERT_NE(e, nullptr) << c.name;
    f->frameChange = 0;
    c.setUp(f, e);
    UpdateEffectObjects();
    EXPECT_EQ(LiveEffects(), c.dies ? 0 : 1) << c.name;
    // A dying effect is no longer counted as live but keeps its slot for one more update.
    if (c.dies) {
      UpdateEffectObjects();
      EXPECT_EQ(FirstEffect(), nullptr) << c.name << ": the slot is released the update after";
    }
  }
}

// Uses the same B bit 2 that leaves the effect alive in the table above when nothing happens to
// the spawner. Here the frame data differs, and the effect ends at the first update.
TEST(EffectObjects, DiesWhenItsOwnFrameIsFreeToAct) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({}, 1), 0);
  BattleObject* e = Spawn(f, 0, 4);
  ASSERT_NE(e, nullptr);
  UpdateEffectObjects();
  EXPECT_EQ(LiveEffects(), 0);
}

TEST(EffectObjects, TheCounterIsPaidBackOnceAndABadCodeChangesNothing) {
  // The code's last digit is the amount and the digits before it the counter: 32 takes 2 from
  // counter 3, so 5 becomes 3. The result stops at 0, as with 1 - 2 or 4 - 9. Code 119 would mean
  // counter 11 and -5 is negative, so neither changes anything.
  struct Case {
    int code, counter, before, after;
  } cases[] = {{32, 3, 5, 3}, {32, 3, 1, 0}, {9, 0, 4, 0}, {119, 1, 4, 4}, {-5, 0, 4, 4}};
  for (const Case& c : cases) {
    BattleTestWorld world;
    BattleObject* f = world.AddFighter(0, FighterFile({}), 0);
    for (int i = 0; i < kUseCounters; ++i) f->useCounters[i] = static_cast<int8_t>(c.before);
    BattleObject* e = SpawnEffectObject(Cmd(1, kShot, {0, 0, 0, 0, 0, 0, 0, 0, c.code}), f);
    // The second call on the same object must not pay again, or 5 would end up at 1.
    FreeEffectObject(e);
    FreeEffectObject(e);
    EXPECT_EQ(f->useCounters[c.counter], c.after) << c.code;
    for (int i = 0; i < kUseCounters; ++i)
      if (i != c.counter) EXPECT_EQ(f->useCounters[i], c.before) << c.code;
  }
}

// Children marked with bit 0 or bit 5 die together with the freed effect. A follower (bit 2) is
// handed to the next spawner up, so it goes on moving with the fighter. An unmarked child lives on
// and still points at the dying object, so code that reads its spawner has to expect that.
TEST(EffectObjects, FreeingASpawnerHandsItsChildrenOn) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({}), 0);
  BattleObject* middle = Spawn(f, 4);
  BattleObject* dieHit = Spawn(middle, 1);
  BattleObject* diePattern = Spawn(middle, 0x20);
  BattleObject* follower = Spawn(middle, 4);
  BattleObject* other = Spawn(middle, 0);
  FreeEffectObject(middle);
  EXPECT_TRUE(middle->dying);
  EXPECT_TRUE(dieHit->dying);
  EXPECT_TRUE(diePattern->dying);
  EXPECT_FALSE(follower->dying);
  EXPECT_EQ(follower->spawner, f);
  EXPECT_FALSE(other->dying);
  EXPECT_EQ(other->spawner, middle);
}

TEST(EffectObjects, PatternChangesEndTheMarkedChildren) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({}), 0);
  BattleObject* marked = Spawn(f, 0x20);
  BattleObject* kept = Spawn(f, 0);
  BattleTestWorld::Show(f, kCommands);
  // A pattern change releases the marked child's slot at once, whereas FreeChildrenMarked below
  // just marks the child and leaves its slot in use. The object's memory belongs to the pool, so
  // it can still be read after the release.
  EXPECT_EQ(EffectSlotOf(marked)->inUse, 0);
  EXPECT_TRUE(marked->dying);
  EXPECT_FALSE(kept->dying);
  BattleObject* marked2 = Spawn(f, 0x20);
  FreeChildrenMarked(f);
  EXPECT_TRUE(marked2->dying);
  EXPECT_EQ(EffectSlotOf(marked2)->inUse, 1);
}

TEST(EffectObjects, FollowersMoveWithTheirSpawnerRecursively) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({}), 0, 1000);
  BattleObject* e = Spawn(f, 4);
  BattleObject* child = Spawn(e, 4);
  BattleObject* loose = Spawn(e, 0);
  int32_t ex = e->x, cx = child->x, lx = loose->x;
  // Followers move by the spawner's x - prevX, so prevX has to hold the old position before x
  // changes. The grandchild gets the same 640 through its own spawner, while the loose child stays
  // where it is.
  f->prevX = f->x;
  f->x += 640;
  f->prevY = f->y;
  f->y -= 256;
  UpdateEffectObjects();
  EXPECT_EQ(e->x - ex, 640);
  EXPECT_EQ(child->x - cx, 640);
  EXPECT_EQ(loose->x, lx);
  // A fighter pushed beyond the stage edge brings its followers back with it.
  BattleTestWorld world2;
  BattleObject* g = world2.AddFighter(0, FighterFile({}), 0, 0);
  BattleObject* e2 = Spawn(g, 4);
  int32_t e2x = e2->x;
  g->prevX = 0;
  g->x = kStageEdge + 1000;
  UpdateEffectObjects();
  // The fighter went 1000 units past the edge and is brought back by 1000, so the follower's total
  // movement is kStageEdge.
  EXPECT_EQ(e2->x - e2x, kStageEdge + 1000 - 1000);
}

// step is the offset from kShot of the pattern the familiar is in: 2 is waiting and 3 is
// returning.
struct FamiliarCase {
  const char* name;
  int mode, step;
  int32_t dx;
  int16_t limit, frames;
  int requested;  // -1 none
  int16_t wait;
};

// A waiting familiar sets off (kShot + 3) once it is 6144 units or more from its master, and a
// returning one goes back to waiting (kShot + 2) within 4096. The gap between the two distances
// keeps it from switching back and forth at one border. Only mode 1 starts a wait of 40 on
// arrival. Its limit sends it to kShot + 1 when the frames, here 20, have passed 10.
TEST(EffectObjects, Familiars) {
  const FamiliarCase cases[] = {
      {"mode 1 waiting near", 1, 2, 6000, 0, 0, -1, 0},
      {"mode 1 waiting beyond 6144", 1, 2, 6144, 0, 0, kShot + 3, 0},
      {"mode 1 limit reached", 1, 2, 100, 10, 20, kShot + 1, 0},
      {"mode 1 returning far", 1, 3, 5000, 0, 0, -1, 0},
      {"mode 1 returning within 4096", 1, 3, 4000, 0, 0, kShot + 2, 40},
      {"mode 2 waiting near", 2, 2, -6000, 0, 0, -1, 0},
      {"mode 2 waiting far", 2, 2, -7000, 0, 0, kShot + 3, 0},
      {"mode 2 back", 2, 3, 4095, 0, 0, kShot + 2, 0},
  };
  for (const FamiliarCase& c : cases) {
    BattleTestWorld world;
    BattleObject* f = world.AddFighter(0, FighterFile({}), 0, 0);
    BattleObject* e = SpawnEffectObject(Cmd(1, kShot, {0, 0, 0, 0, c.mode}), f);
    ASSERT_NE(e, nullptr);
    BattleTestWorld::Show(e, kShot + c.step);
    e->x = f->x + c.dx;
    e->y = f->y;
    e->attachLimit = c.limit;
    e->attachFrames = c.frames;
    e->attachSpeed = 100;
    // Clears any pending request, so the one read back can come only from FollowSpawner.
    e->requestPriority = -1;
    e->requestedPattern = -1;
    FollowSpawner(e);
    EXPECT_EQ(e->requestedPattern, c.requested) << c.name;
    EXPECT_EQ(e->attachWait, c.wait) << c.name;
  }
}

TEST(EffectObjects, FamiliarsMoveAndWait) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({}), 0, 0);
  BattleObject* e = SpawnEffectObject(Cmd(1, kShot, {0, 0, 0, 0, 1}), f);
  BattleTestWorld::Show(e, kShot + 3);
  e->x = 8000;
  e->y = -1600;
  FollowSpawner(e);
  // Mode 1 covers a sixteenth of the remaining distance per call: 8000 / 16 = 500 and 1600 / 16 =
  // 100.
  EXPECT_EQ(e->x, 7500);
  EXPECT_EQ(e->y, -1500);
  e->x = 10;
  e->y = 0;
  FollowSpawner(e);
  // 10 / 16 would be 0, so the step is at least one unit; otherwise the familiar would never quite
  // arrive.
  EXPECT_EQ(e->x, 9);
  EXPECT_EQ(e->attachWait, 40);
  e->x = 100000;
  FollowSpawner(e);
  // While the wait runs it just counts down, and the familiar stays put however far away it is.
  EXPECT_EQ(e->attachWait, 39);
  EXPECT_EQ(e->x, 100000);
  // Mode 2 walks attachSpeed toward its master and turns to face it.
  BattleObject* g = SpawnEffectObject(Cmd(1, kShot, {0, 0, 0, 0, 2}), f);
  BattleTestWorld::Show(g, kShot + 3);
  g->attachSpeed = 300;
  g->x = -9000;
  FollowSpawner(g);
  EXPECT_EQ(g->x, -8700);
  EXPECT_EQ(g->facing, 0);
}

TEST(EffectObjects, PartsPointFollowersTakeTheRootsRequest) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({}), 0, 0, 1);
  BattleObject* e = SpawnEffectObject(Cmd(1, kShot, {0, 0, 0, 0, 10}), f);
  e->requestPriority = -1;
  // The request is an offset from the effect's base pattern and is used up when read: the root's
  // field goes back to 0, so the second call finds nothing to do.
  f->attachRequest = 4;
  FollowSpawner(e);
  EXPECT_EQ(e->requestedPattern, kShot + 4);
  EXPECT_EQ(f->attachRequest, 0);
  EXPECT_EQ(e->facing, 1);
  e->requestedPattern = -1;
  e->requestPriority = -1;
  FollowSpawner(e);
  EXPECT_EQ(e->requestedPattern, -1);
}

// ownStop and ownStopId go into the stop record of the spawner's slot, otherStop into that of slot
// 1, and objectStopId is the id the effect carries.
struct ActCase {
  const char* name;
  uint16_t flags2;
  int32_t freeze, allAct;
  int32_t ownStop, ownStopId, otherStop;
  int32_t objectStopId;
  bool acts;
};

TEST(EffectObjects, CanEffectAct) {
  // A freeze or a stop on either side holds an effect. Bit 6 lets it through a freeze, and through
  // its own side's stop when the ids match, but not through the other side's stop. Bit 12 and the
  // global AllObjectsAct pass both.
  const ActCase cases[] = {
      {"nothing stopped", 0, 0, 0, 0, 0, 0, 0, true},
      {"freeze", 0, 1, 0, 0, 0, 0, 0, false},
      {"a stop", 0, 0, 0, 0, 0, 5, 0, false},
      {"own stop without bit 6", 0, 0, 0, 5, 1, 0, 1, false},
      {"bit 6, own stop, same id", 0x40, 0, 0, 5, 1, 0, 1, true},
      {"bit 6, own stop, other id", 0x40, 0, 0, 5, 2, 0, 1, false},
      {"bit 6, other's stop", 0x40, 0, 0, 0, 1, 5, 1, false},
      {"bit 6, freeze only", 0x40, 1, 0, 0, 0, 0, 0, true},
      {"bit 12 in a freeze", 0x1000, 1, 0, 5, 0, 5, 0, true},
      {"all objects act", 0, 1, 1, 5, 0, 5, 0, true},
  };
  for (const ActCase& c : cases) {
    BattleTestWorld world;
    BattleObject* f = world.AddFighter(0, FighterFile({}), 0);
    BattleObject* e = Spawn(f, 0, c.flags2);
    e->stopId = c.objectStopId;
    Freeze = c.freeze;
    AllObjectsAct = c.allAct;
    StopRecords[0].stopFrames = c.ownStop;
    StopRecords[0].stopId = c.ownStopId;
    StopRecords[1].stopFrames = c.otherStop;
    EXPECT_EQ(CanEffectAct(e), c.acts) << c.name;
    // A pattern jump overrides all of this, so the effect may act in the blocked cases as well.
    e->patternJumped = 1;
    EXPECT_TRUE(CanEffectAct(e)) << c.name;
  }
}

TEST(EffectObjects, ASpawnDuringThePassesWaitsOneUpdate) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({}), 0);
  // An effect spawned while the passes run is marked in its slot. The next update clears that mark
  // instead of stepping the object, so its first frame is not cut short; the second update steps
  // it. The one spawned outside the passes moves at once.
  InUpdatePasses = 1;
  BattleObject* e = Spawn(f);
  InUpdatePasses = 0;
  BattleObject* early = Spawn(f);
  int t = e->frameTimer;
  UpdateEffectObjects();
  EXPECT_EQ(e->frameTimer, t);
  EXPECT_EQ(EffectSlotOf(e)->spawnedThisPass, 0);
  EXPECT_NE(early->frameTimer, t);
  UpdateEffectObjects();
  EXPECT_NE(e->frameTimer, t);
}

// B bit 1 ties frame changes to the spawner: while the fighter's frame does not change, the effect
// stays in frame 0 and just its timer advances. When the fighter changes frame, the effect goes on
// to its next one.
TEST(EffectObjects, SteppingWithTheSpawner) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({}), 0);
  BattleObject* e = Spawn(f, 0, 2);
  ASSERT_EQ(e->frame, 0);
  e->frameChange = 0;
  f->frameChange = 0;
  UpdateEffectObjects();
  EXPECT_EQ(e->frame, 0);
  EXPECT_EQ(e->frameTimer, 1);
  f->frameChange = 1;
  e->frameChange = 0;
  UpdateEffectObjects();
  EXPECT_EQ(e->frame, 1);
  // The last frame ends "next" past the pattern; a jump end (mode 0) frees it.
  BattleObject* g = Spawn(f, 0, 2);
  // The frame belongs to the loaded data and not to this object, so the end mode is changed in
  // place and has to be set back to 1 afterwards.
  const_cast<Kvt6Frame*>(g->currentFrame)->AFFL = 0;
  g->frameChange = 0;
  UpdateEffectObjects();
  EXPECT_TRUE(g->dying);
  const_cast<Kvt6Frame*>(g->currentFrame)->AFFL = 1;
}

TEST(EffectObjects, SystemObjectsCountDownAndPayBack) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({}), 0, 500, 1);
  f->useCounters[2] = 3;
  f->drawPriority = 77;
  // A life of 0 counts as success but leaves no object behind.
  EXPECT_EQ(SpawnSystemObject(4, f, 10, 20, 0, 0), 1);
  EXPECT_EQ(FirstEffect(), nullptr);
  ASSERT_EQ(SpawnSystemObject(4, f, 10, 20, 3, 1), 1);
  BattleObject* o = FirstEffect();
  EXPECT_EQ(o->kind, kObjectSystem);
  EXPECT_EQ(o->colourKind, 5);
  EXPECT_EQ(o->drawPriority, 77);
  EXPECT_EQ(o->lifeMax, 3);
  EXPECT_EQ(o->x, 500);
  EXPECT_EQ(o->facing, 1);
  // Code 21 takes 1 from counter 2, so 3 becomes 2 at the moment the object dies.
  o->effectCounter = 21;
  UpdateEffectObjects();
  UpdateEffectObjects();
  EXPECT_FALSE(o->dying);
  // With a life of 3 the object survives two updates, is marked in the third and gives its slot
  // back in the fourth.
  UpdateEffectObjects();
  EXPECT_TRUE(o->dying);
  EXPECT_EQ(f->useCounters[2], 2);
  UpdateEffectObjects();
  EXPECT_EQ(FirstEffect(), nullptr);
  // Without character data nothing is kept.
  f->charaData = nullptr;
  EXPECT_EQ(SpawnSystemObject(4, f, 0, 0, 3, 0), 0);
  EXPECT_EQ(FirstEffect(), nullptr);
}

// x and y are the expected world position in units of 128 to a pixel; facing is the owner's and
// facingAfter the effect's.
struct PositionCase {
  const char* name;
  int flagA, flagB, facing;
  int32_t x, y;  // expected
  int facingAfter;
};

TEST(EffectObjects, SpawnPositionByFlag) {
  // Owner at (10000, -2000); offsets (10, 4) data units of a parts frame; the
  // camera at (3000, 700) with zoom 1.
  CameraX = 3000;
  CameraY = 700;
  CameraZoom = 1.0f;
  // Depends on the camera, so the camera has to be set before this line as well as inside the
  // loop.
  const int32_t left = ScreenEdge(0);
  // An offset of (10, 4) becomes 1280 and 512 at 128 units each, and facing left negates the x
  // part. The fixed-screen and absolute cases use 256 units instead: (10 - 128) x 256 across and 4
  // x 256 = 1024 down. The edge cases start 2048 units inside the screen edge; the right edge is
  // the camera plus 40960, half of 640 pixels. Toward the opponent adds the whole distance, 30000
  // - 10000.
  const PositionCase cases[] = {
      {"plain", 0, 0, 0, 10000 + 1280, -2000 + 512, 0},
      {"plain facing left", 0, 0, 1, 10000 - 1280, -2000 + 512, 1},
      {"B bit 9 fixed screen", 0, 0x200, 1, (10 - 128) * 256, 4 * 256, 0},
      {"A bit 7 absolute y", 0x80, 0, 0, 10000 + 1280, 4 * 256, 0},
      {"A bit 1 facing right", 2, 0, 1, 10000 + 1280, -2000 + 512, 0},
      {"A bit 4 camera", 0x10, 0, 0, 3000 + 1280, 700 + 512, 0},
      {"A bit 4 raw with B bit 7", 0x10, 0x80, 0, 1280, 512, 0},
      {"B bit 11 side facing", 0, 0x800, 0, 10000 - 1280, -2000 + 512, 1},
      {"A bit 11 reverses", 0x800, 0, 0, 10000 - 1280, -2000 + 512, 1},
      {"A bit 9 facing right: left edge", 0x200, 0, 0, left + 2048 + 1280, -2000 + 512, 0},
      {"A bit 9 facing left: right edge", 0x200, 0, 1, 3000 + 40960 - 2048 - 1280, -2000 + 512, 1},
      {"A bit 10 facing right: right edge", 0x400, 0, 0, 3000 + 40960 - 2048 + 1280, -2000 + 512, 0},
      {"A bit 10 left edge facing left", 0x400, 0, 1, left + 2048 - 1280, -2000 + 512, 1},
      {"B bit 8 toward the opponent", 0, 0x100, 0, 10000 + 1280 + 20000, -2000 + 512, 0},
  };
  for (const PositionCase& c : cases) {
    BattleTestWorld world;
    BattleObject* f = world.AddFighter(0, FighterFile({}), 1, 10000, c.facing);
    world.AddFighter(1, FighterFile({}), 0, 30000);
    f->y = -2000;
    // Set again for each case, because the round before ended by putting the camera back to 0.
    CameraX = 3000;
    CameraY = 700;
    CameraZoom = 1.0f;
    BattleObject* e = Spawn(f, c.flagA, c.flagB, 0, 10, 4);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->x, c.x) << c.name;
    EXPECT_EQ(e->y, c.y) << c.name;
    EXPECT_EQ(e->facing, c.facingAfter) << c.name;
    EXPECT_EQ(e->prevX, e->x) << c.name;
    CameraX = CameraY = 0;
  }
}

TEST(EffectObjects, SystemEffectsRunTheSharedData) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({}), 0, 200);
  world.AddEffect(FighterFile({}), f, kShot);  // loads the shared effect data
  // The helper leaves an effect of its own in the pool; clearing it makes FirstEffect return the
  // one spawned next.
  ClearEffectPools();
  const int32_t values[4] = {0, 0, 64, 4096};
  EXPECT_EQ(SpawnSystemEffect(f, kShot + 1, values), 1);
  BattleObject* e = FirstEffect();
  EXPECT_EQ(e->dataId, kSharedEffectDataId);
  EXPECT_EQ(e->charaData, &SharedEffectData);
  EXPECT_EQ(e->pattern, kShot + 1);
  EXPECT_EQ(e->effectFlags2, 4096);
  // Counting starts at 1 because one slot is already taken. With the pool full the spawn returns
  // 0.
  for (int i = 1; i < kEffectObjectSlots; ++i) AllocEffectObjectSlot();
  EXPECT_EQ(SpawnSystemEffect(f, kShot, values), 0);
}

TEST(EffectObjects, IteratorsFindOwnedAndHoldingEffects) {
  BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, FighterFile({}), 0);
  BattleObject* g = world.AddFighter(1, FighterFile({}), 1);
  BattleObject* a = Spawn(f);
  Spawn(g);
  BattleObject* b = Spawn(f);
  b->attachedObject = g;
  // The cursor remembers where the last call stopped, so repeated calls pass over the other
  // fighter's effect and end with null. A new search has to start from 0 again.
  int cursor = 0;
  EXPECT_EQ(NextEffectOwnedBy(&cursor, f), a);
  EXPECT_EQ(NextEffectOwnedBy(&cursor, f), b);
  EXPECT_EQ(NextEffectOwnedBy(&cursor, f), nullptr);
  cursor = 0;
  EXPECT_EQ(NextEffectHolding(&cursor, g), b);
  EXPECT_EQ(NextEffectHolding(&cursor, g), nullptr);
}

}  // namespace
