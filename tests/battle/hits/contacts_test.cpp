// Strike, throw and clash contacts of the collision pass.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/BattlePools.h"
#include "battle/GuardShield.h"
#include "battle/HitDetection.h"
#include "hits_world.h"

namespace {

namespace kvt6 = testsupport::kvt6;

using hits::AttackOf;
using hits::Body;
using hits::FramePlan;
using hits::World;

// An attack box reaching 60 pixels ahead of the attacker.
FramePlan Striker(kvt6::Attack attack, uint8_t hits = 3) {
  // The hits argument goes into ASAA, from which the spawned fighter gets its hitsLeft, so the
  // default leaves room to see a single hit being used. The box lies ahead of the body and turns
  // with the facing: a fighter at x 0 facing right covers screen x 320 to 380, one facing left 260
  // to 320.
  FramePlan s;
  s.hrnm = Body();
  s.hrat = {{0, {0, -60, 60, -20}}};
  s.attack = attack;
  s.ASAA = hits;
  return s;
}

// A body without an attack box: it can be hit but cannot hit back or clash. The stance and ASYS
// are the two frame values by which the tests change how an attack treats it.
FramePlan Target(uint8_t stance = 0, uint8_t ASYS = 0) {
  FramePlan s;
  s.hrnm = Body();
  s.stance = stance;
  s.ASYS = ASYS;
  return s;
}

constexpr int32_t kNear = 40 * 128;  // inside the attack box's reach

// hitsLeft counts attacks that connected, not defenders struck: both targets get an entry in their
// own contact lists, yet the attacker pays one hit, 3 to 2, and attackContacts rises by one. The
// second target stands at 50 pixels, so its hurt box from 350 to 390 still overlaps the attack box
// up to 380.
TEST(Strikes, OneContactPerDefenderAndOneHitUsed) {
  World world;
  BattleObject* a = world.Fighter(0, Striker(AttackOf(1)), 0, 0);
  BattleObject* d1 = world.Fighter(1, Target(), 1, kNear);
  BattleObject* d2 = world.Fighter(3, Target(), 1, kNear + 1280);
  ASSERT_TRUE(a && d1 && d2);
  ASSERT_EQ(a->hitsLeft, 3);
  DetectAttackHits(a);
  EXPECT_EQ(d1->contactCount, 1);
  EXPECT_EQ(d2->contactCount, 1);
  EXPECT_EQ(a->hitsLeft, 2);
  EXPECT_EQ(a->attackContacts, 1);
  EXPECT_EQ(a->hitThisFrame, 1);
  EXPECT_EQ(d1->contactAttacker[0], a);
  EXPECT_EQ(d1->contactAttack[0], a->currentAttack);
  // Attack box 320..380 x 372..412 against the hurt box 340..380 x 352..432.
  const ContactRect& r = d1->contactRect[0];
  EXPECT_EQ(r.x0, 340);
  EXPECT_EQ(r.x1, 380);
  EXPECT_EQ(r.y0, 372);
  EXPECT_EQ(r.y1, 412);
}

// A defender's contact list holds eight entries. A contact that finds it full leaves the attacker
// untouched as well, with no hit used and no hitThisFrame, and that is why the same attacker can
// connect in the second call. With the count at 7 the new entry takes index 7, the last one.
TEST(Strikes, ANinthContactIsDropped) {
  World world;
  BattleObject* a = world.Fighter(0, Striker(AttackOf(1)), 0, 0);
  BattleObject* d = world.Fighter(1, Target(), 1, kNear);
  ASSERT_TRUE(a && d);
  d->contactCount = 8;
  DetectAttackHits(a);
  EXPECT_EQ(d->contactCount, 8);
  EXPECT_EQ(a->hitsLeft, 3);
  EXPECT_EQ(a->hitThisFrame, 0);
  d->contactCount = 7;
  DetectAttackHits(a);
  EXPECT_EQ(d->contactCount, 8);
  EXPECT_EQ(d->contactAttacker[7], a);
}

// Each case changes one condition on an attack that otherwise connects. Some values are compared
// more narrowly than their names suggest: hitImmunity blocks at 3 but not at 2, and unhittable
// blocks at 1 but not at 2. A held defender can still be struck while it is its side's current
// member; in tag battle the attacker must be the one holding it.
TEST(Strikes, SkipRules) {
  struct Case {
    const char* what;
    std::function<void(BattleObject* a, BattleObject* d, BattleObject* other)> setUp;
    bool contact;
  };
  const std::vector<Case> cases = {
      {"plain", [](BattleObject*, BattleObject*, BattleObject*) {}, true},
      {"no hits left", [](BattleObject* a, BattleObject*, BattleObject*) { a->hitsLeft = 0; }, false},
      {"attacker in hit-stop", [](BattleObject* a, BattleObject*, BattleObject*) { a->hitStop = 1; }, false},
      {"attacker down", [](BattleObject* a, BattleObject*, BattleObject*) { a->down = 1; }, false},
      {"freeze pending", [](BattleObject*, BattleObject*, BattleObject*) { PendingFreeze = 1; }, false},
      {"attacker may not act", [](BattleObject*, BattleObject*, BattleObject*) { Freeze = 1; }, false},
      {"inactive slot", [](BattleObject*, BattleObject* d, BattleObject*) { PlayerSlots[d->slot].active = 0; },
       false},
      {"own side", [](BattleObject*, BattleObject* d, BattleObject*) { d->side = 0; }, false},
      {"holds a fighter", [](BattleObject*, BattleObject* d, BattleObject* other) { d->attachedObject = other; },
       false},
      {"hit immunity 2", [](BattleObject*, BattleObject* d, BattleObject*) { d->hitImmunity = 2; }, true},
      {"hit immunity 3", [](BattleObject*, BattleObject* d, BattleObject*) { d->hitImmunity = 3; }, false},
      {"throw contact", [](BattleObject*, BattleObject* d, BattleObject*) { d->throwContact = 1; }, false},
      {"invulnerable", [](BattleObject*, BattleObject* d, BattleObject*) { d->invulnTimer = 1; }, false},
      {"invulnerable to strikes", [](BattleObject*, BattleObject* d, BattleObject*) { d->invulnTimer2 = 1; },
       false},
      {"throw invulnerability does not count", [](BattleObject*, BattleObject* d, BattleObject*) {
         d->throwInvulnTimer = 1;
       },
       true},
      {"unhittable", [](BattleObject*, BattleObject* d, BattleObject*) { d->unhittable = 1; }, false},
      {"unhittable 2 is not", [](BattleObject*, BattleObject* d, BattleObject*) { d->unhittable = 2; }, true},
      {"down", [](BattleObject*, BattleObject* d, BattleObject*) { d->down = 1; }, false},
      {"held current member", [](BattleObject*, BattleObject* d, BattleObject*) { d->heldByThrow = 1; }, true},
      {"held, not the current member",
       [](BattleObject*, BattleObject* d, BattleObject*) {
         d->heldByThrow = 1;
         SideRecords[1].currentMember = 3;
       },
       false},
      {"tag: the attacker holds another fighter",
       [](BattleObject* a, BattleObject*, BattleObject* other) {
         GameMode = GameMode::TagBattle;
         a->attachedObject = other;
       },
       false},
      {"tag: the attacker holds the defender",
       [](BattleObject* a, BattleObject* d, BattleObject*) {
         GameMode = GameMode::TagBattle;
         a->attachedObject = d;
         d->heldByThrow = 1;
       },
       true},
      {"tag: the defender is held by someone else",
       [](BattleObject*, BattleObject* d, BattleObject*) {
         GameMode = GameMode::TagBattle;
         d->heldByThrow = 1;
       },
       false},
      {"whiff condition", [](BattleObject*, BattleObject* d, BattleObject*) { d->guarding = 1; }, false},
  };
  for (const Case& c : cases) {
    World world;
    // The guard bit has no effect until the last case sets guarding, so one attack serves the
    // whole table.
    kvt6::Attack attack = AttackOf(1 | (1 << 12));  // misses a guarding target
    BattleObject* a = world.Fighter(0, Striker(attack), 0, 0);
    BattleObject* d = world.Fighter(1, Target(), 1, kNear);
    // At -100000 units, about 781 pixels to the left, this fighter is out of reach and serves only
    // as the object that others hold.
    BattleObject* other = world.Fighter(3, Target(), 1, -100000);
    ASSERT_TRUE(a && d && other);
    c.setUp(a, d, other);
    DetectAttackHits(a);
    EXPECT_EQ(d->contactCount, c.contact ? 1 : 0) << c.what;
    EXPECT_EQ(a->hitThisFrame, c.contact ? 1 : 0) << c.what;
    // One case sets this global to stop the attacker; clearing it keeps it from stopping the
    // attackers of later cases.
    Freeze = 0;
  }
}

// Bit 9 of the attack's flags opens the attacker's own side to it. The attacker's hurt box covers
// screen x 300 to 340 and so overlaps its own attack box, which starts at 320. Its empty contact
// list therefore shows that it is left out explicitly and not merely missed.
TEST(Strikes, OwnSideOnlyWithTheFlag) {
  World world;
  BattleObject* a = world.Fighter(0, Striker(AttackOf(1, 0, 1u << 9)), 0, 0);
  BattleObject* ally = world.Fighter(2, Target(), 0, kNear);
  ASSERT_TRUE(a && ally);
  DetectAttackHits(a);
  EXPECT_EQ(ally->contactCount, 1);
  EXPECT_EQ(a->contactCount, 0) << "never itself";
}

// ASYS on the defender's frame decides which attacks can reach it. State 1 stops ATGD 1 but lets 4
// through, and state 2 does the reverse. State 3 stops the strike and state 4 lets it through; for
// throws these two states are the other way round. A stopped strike costs no hit, so hitsLeft
// stays at 3.
TEST(Strikes, HurtStates) {
  struct Case {
    uint8_t ASYS;
    int32_t ATGD;
    bool contact;
  };
  const std::vector<Case> cases = {
      {0, 1, true}, {1, 1, false}, {1, 4, true}, {2, 4, false}, {2, 1, true}, {3, 0, false}, {4, 1, true},
  };
  for (const Case& c : cases) {
    World world;
    BattleObject* a = world.Fighter(0, Striker(AttackOf(c.ATGD)), 0, 0);
    BattleObject* d = world.Fighter(1, Target(0, c.ASYS), 1, kNear);
    ASSERT_TRUE(a && d);
    DetectAttackHits(a);
    EXPECT_EQ(d->contactCount, c.contact ? 1 : 0) << int(c.ASYS) << " " << c.ATGD;
    EXPECT_EQ(a->hitsLeft, c.contact ? 2 : 3);
  }
}

// Only ATNG 1 is kept out of the strike pass. ATNG 2, which the throw tests use, still makes a
// contact through DetectAttackHits, so a nonzero ATNG alone must not exclude an attack here.
TEST(Strikes, ThrowsOfKindOneStayOutOfStrikes) {
  struct Case {
    uint8_t ATNG;
    bool strike;
  };
  for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
    World world;
    BattleObject* a = world.Fighter(0, Striker(AttackOf(1, c.ATNG)), 0, 0);
    BattleObject* d = world.Fighter(1, Target(), 1, kNear);
    ASSERT_TRUE(a && d);
    DetectAttackHits(a);
    EXPECT_EQ(d->contactCount, c.strike ? 1 : 0) << int(c.ATNG);
  }
}

// Each ATGD bit from 8 to 14 names a state of the defender in which the attack misses, and the
// function returns true when none applies. Bits 8, 9 and 10 stand for stances 0, 1 and 2, and bit
// 12 for guarding. Bit 11 misses a defender that is held or in a reaction; bit 14 misses one that
// is held or in no reaction. Bit 13 looks at negative reaction values: -3 misses and -2 still
// connects.
TEST(Strikes, WhiffConditions) {
  struct Case {
    int32_t ATGD;
    int stance, held;
    int32_t reaction;
    int guarding;
    bool passes;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0, true},
      {1 << 8, 0, 0, 0, 0, false},       {1 << 8, 2, 0, 0, 0, true},
      {1 << 9, 1, 0, 0, 0, false},       {1 << 9, 0, 0, 0, 0, true},
      {1 << 10, 2, 0, 0, 0, false},      {1 << 10, 1, 0, 0, 0, true},
      {1 << 11, 0, 0, 5, 0, false},      {1 << 11, 0, 1, 0, 0, false},
      {1 << 11, 0, 0, 0, 0, true},       {1 << 12, 0, 0, 0, 1, false},
      {1 << 12, 0, 0, 0, 0, true},       {1 << 13, 0, 0, -3, 0, false},
      {1 << 13, 0, 0, -2, 0, true},      {1 << 14, 0, 0, 0, 0, false},
      {1 << 14, 0, 1, 5, 0, false},      {1 << 14, 0, 0, 5, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WhiffConditionsPass(c.ATGD, c.stance, c.held, c.reaction, c.guarding), c.passes)
        << c.ATGD << " stance " << c.stance << " held " << c.held << " reaction " << c.reaction;
  }
}

// ---------------------------------------------------------------- throws

FramePlan Thrower(int32_t ATGD = 0) {
  // ATNG 2 makes the attack a throw, and its single hit means that one contact uses it up. The
  // default ATGD of 0 makes it unguardable, which changes the invulnerability timers it respects.
  FramePlan s = Striker(AttackOf(ATGD, 2), 1);
  return s;
}

// The base order is the draw order, and the last opponent is moved to the front while the others
// keep their places: 2, 1, 0, 3 with slot 3 as last opponent becomes 3, 2, 1, 0. The thrower's own
// slot stays in the list, so the caller has to reject it. A last opponent that is an effect
// changes nothing, and an index past the last slot gives null.
TEST(Throws, CandidatesStartFromTheLastOpponent) {
  World world;
  BattleObject* t = world.Fighter(0, Target(), 0, 0);
  for (int s = 1; s < kFighterSlots; ++s) ASSERT_NE(world.Fighter(s, Target(), s % 2, 0), nullptr);
  // The raised priority makes the draw order differ from the slot order, so a list built from slot
  // numbers would fail. The sort has to run afterwards, because the candidates are read from the
  // sorted array.
  PlayerSlots[2].object.drawPriority = 200;
  SortFighterDrawOrder();  // 2, 1, 0, 3
  // The pointer difference turns each returned slot back into its number. The lambda reads t anew
  // on each call, so it picks up changes to lastOpponent.
  auto order = [t] {
    std::vector<int> slots;
    for (int i = 0; i < kFighterSlots; ++i) slots.push_back(static_cast<int>(ThrowCandidate(i, t) - PlayerSlots));
    return slots;
  };
  ASSERT_EQ(FighterDrawOrder[1], &PlayerSlots[1]);
  EXPECT_EQ(order(), (std::vector<int>{2, 1, 0, 3}));
  t->lastOpponent = &PlayerSlots[3].object;
  EXPECT_EQ(order(), (std::vector<int>{3, 2, 1, 0}));
  t->lastOpponent = &PlayerSlots[2].object;
  EXPECT_EQ(order(), (std::vector<int>{2, 1, 0, 3}));
  BattleObject* effect = world.Effect(Target(), t);
  t->lastOpponent = effect;
  EXPECT_EQ(order(), (std::vector<int>{2, 1, 0, 3}));
  EXPECT_EQ(ThrowCandidate(4, t), nullptr);
}

// Both defenders stand at the same place, so only the candidate order decides, and making d3 the
// last opponent puts it ahead of d1. Unlike a strike, a throw stops at its first contact. The
// thrower itself is also marked with throwContact and gets four frames on both invulnerability
// timers.
TEST(Throws, ATakesOneTargetInCandidateOrder) {
  World world;
  BattleObject* t = world.Fighter(0, Thrower(), 0, 0);
  BattleObject* d1 = world.Fighter(1, Target(), 1, kNear);
  BattleObject* d3 = world.Fighter(3, Target(), 1, kNear);
  ASSERT_TRUE(t && d1 && d3);
  t->lastOpponent = d3;
  DetectThrowHits(t);
  EXPECT_EQ(d3->contactCount, 1);
  EXPECT_EQ(d1->contactCount, 0);
  EXPECT_EQ(d3->contactAttacker[0], t);
  EXPECT_EQ(t->hitsLeft, 0);
  EXPECT_EQ(t->attackContacts, 1);
  EXPECT_EQ(t->throwContact, 1);
  EXPECT_EQ(t->invulnTimer, 4);
  EXPECT_EQ(t->throwInvulnTimer, 4);
  EXPECT_EQ(t->hitThisFrame, 1);
}

// A candidate with a full contact list does not end the search or use up the throw's only hit, so
// the throw still lands on d3.
TEST(Throws, AFullListPassesToTheNextCandidate) {
  World world;
  BattleObject* t = world.Fighter(0, Thrower(), 0, 0);
  BattleObject* d1 = world.Fighter(1, Target(), 1, kNear);
  BattleObject* d3 = world.Fighter(3, Target(), 1, kNear);
  ASSERT_TRUE(t && d1 && d3);
  d1->contactCount = 8;
  DetectThrowHits(t);
  EXPECT_EQ(d1->contactCount, 8);
  EXPECT_EQ(d3->contactCount, 1);
}

// The timers that protect a defender depend on the throw. A guardable one, with ATGD 1 or 8 here,
// is stopped by invulnTimer and invulnTimer2 but not by throwInvulnTimer; for an unguardable one
// throwInvulnTimer counts and invulnTimer does not. A held defender is refused even as current
// member, unlike with strikes. A status timer of 5 blocks the throw, while 10001 counts as held
// and lets it through.
TEST(Throws, SkipRules) {
  struct Case {
    const char* what;
    int32_t ATGD;  // 0 unguardable
    std::function<void(BattleObject* t, BattleObject* d, BattleObject* other)> setUp;
    bool contact;
  };
  const std::vector<Case> cases = {
      {"plain", 0, [](BattleObject*, BattleObject*, BattleObject*) {}, true},
      {"not a throw", 0, [](BattleObject* t, BattleObject*, BattleObject*) {
         const_cast<FrameAttack*>(t->currentAttack)->ATNG = 0;
       },
       false},
      {"no hits left", 0, [](BattleObject* t, BattleObject*, BattleObject*) { t->hitsLeft = 0; }, false},
      {"thrower in hit-stop", 0, [](BattleObject* t, BattleObject*, BattleObject*) { t->hitStop = 2; }, false},
      {"thrower down", 0, [](BattleObject* t, BattleObject*, BattleObject*) { t->down = 1; }, false},
      {"tag: thrower held", 0,
       [](BattleObject* t, BattleObject*, BattleObject*) {
         GameMode = GameMode::TagBattle;
         t->heldByThrow = 1;
       },
       false},
      {"inactive", 0, [](BattleObject*, BattleObject* d, BattleObject*) { PlayerSlots[d->slot].active = 0; },
       false},
      {"not the current member", 0,
       [](BattleObject*, BattleObject* d, BattleObject* other) {
         d->partner = other;
         SideRecords[1].currentMember = 3;
       },
       false},
      {"own side", 0, [](BattleObject*, BattleObject* d, BattleObject*) { d->side = 0; }, false},
      {"holds a fighter", 0, [](BattleObject*, BattleObject* d, BattleObject* other) { d->attachedObject = other; },
       false},
      {"side lock", 0, [](BattleObject*, BattleObject*, BattleObject*) { SideRecords[1].sideLock = 1; }, false},
      {"hit immunity 3", 0, [](BattleObject*, BattleObject* d, BattleObject*) { d->hitImmunity = 3; }, false},
      {"guardable throw, invulnerable", 1, [](BattleObject*, BattleObject* d, BattleObject*) { d->invulnTimer = 1; },
       false},
      {"guardable throw, strike invulnerable", 1,
       [](BattleObject*, BattleObject* d, BattleObject*) { d->invulnTimer2 = 1; }, false},
      {"guardable throw, throw invulnerable", 1,
       [](BattleObject*, BattleObject* d, BattleObject*) { d->throwInvulnTimer = 1; }, true},
      {"unguardable throw, invulnerable", 0, [](BattleObject*, BattleObject* d, BattleObject*) { d->invulnTimer = 1; },
       true},
      {"unguardable throw, throw invulnerable", 0,
       [](BattleObject*, BattleObject* d, BattleObject*) { d->throwInvulnTimer = 1; }, false},
      {"bit 3 makes a throw guardable", 8, [](BattleObject*, BattleObject* d, BattleObject*) { d->invulnTimer = 1; },
       false},
      {"unhittable", 0, [](BattleObject*, BattleObject* d, BattleObject*) { d->unhittable = 1; }, false},
      {"down", 0, [](BattleObject*, BattleObject* d, BattleObject*) { d->down = 1; }, false},
      {"held", 0, [](BattleObject*, BattleObject* d, BattleObject*) { d->heldByThrow = 1; }, false},
      {"whiff: in a hit reaction", 1 << 11, [](BattleObject*, BattleObject* d, BattleObject*) { d->reactionTimer = 3; },
       false},
      {"status timer running", 0, [](BattleObject*, BattleObject* d, BattleObject*) { d->statusTimers[0] = 5; },
       false},
      {"status timer held", 0, [](BattleObject*, BattleObject* d, BattleObject*) { d->statusTimers[0] = 10001; },
       true},
  };
  for (const Case& c : cases) {
    World world;
    BattleObject* t = world.Fighter(0, Thrower(c.ATGD), 0, 0);
    BattleObject* d = world.Fighter(1, Target(), 1, kNear);
    BattleObject* other = world.Fighter(3, Target(), 1, -100000);
    ASSERT_TRUE(t && d && other);
    c.setUp(t, d, other);
    DetectThrowHits(t);
    EXPECT_EQ(d->contactCount, c.contact ? 1 : 0) << c.what;
  }
}

// With ATGD 0, state 3 lets the throw through and state 4 stops it, the reverse of what these
// states do to strikes.
TEST(Throws, HurtStates) {
  struct Case {
    uint8_t ASYS;
    int32_t ATGD;
    bool contact;
  };
  for (Case c : {Case{1, 1, false}, Case{1, 2, true}, Case{2, 4, false}, Case{3, 0, true}, Case{4, 0, false}}) {
    World world;
    BattleObject* t = world.Fighter(0, Thrower(c.ATGD), 0, 0);
    BattleObject* d = world.Fighter(1, Target(0, c.ASYS), 1, kNear);
    ASSERT_TRUE(t && d);
    DetectThrowHits(t);
    EXPECT_EQ(d->contactCount, c.contact ? 1 : 0) << int(c.ASYS) << " " << c.ATGD;
  }
}

// ---------------------------------------------------------------- clashes

FramePlan Clasher(kvt6::Attack attack = AttackOf(1)) {
  // Slot 11 is the slot the clash selector reads. Its box matches the attack box, so two of these
  // fighters facing each other at kNear cover screen x 320 to 380 and 300 to 360 and overlap from
  // 320 to 360. Two hits leave one after a clash.
  FramePlan s = Striker(attack, 2);
  s.hrnm[11] = {0, -60, 60, -20};  // clash box
  return s;
}

// A clash treats both fighters alike in stop, hits used, result, meter and invulnerability, and
// each becomes the other's last opponent. Only hitThisFrame is one-sided: it is set on the fighter
// whose check found the clash. The contact lists stay empty, so no hit follows from the clash.
TEST(Clashes, BothSidesStopAndNoContactIsRecorded) {
  World world;
  BattleObject* a = world.Fighter(0, Clasher(), 0, 0);
  BattleObject* b = world.Fighter(1, Clasher(), 1, kNear, 1);
  ASSERT_TRUE(a && b);
  // The expected meter depends on these two values; a factor of 1 and a high maximum let it equal
  // kClashMeter exactly.
  TypeRows[0].MC_PlusVal = 1.0f;
  TypeRows[0].MagicCircuitMax = 30000;
  // The counter is global, so only the difference is checked. Code that draws more or fewer
  // numbers would shift every later result taken from the stream.
  int before = RandomDrawCount;
  EXPECT_EQ(DetectClashBoxes(a), 1);
  EXPECT_EQ(RandomDrawCount - before, 2) << "the spark's point";
  for (BattleObject* o : {a, b}) {
    EXPECT_EQ(o->hitStop, kClashHitStop);
    EXPECT_EQ(o->hitsLeft, 1);
    EXPECT_EQ(o->attackContacts, 1);
    EXPECT_EQ(o->attackResult, 0x14);
    EXPECT_EQ(o->invulnTimer, 18);
    EXPECT_EQ(o->throwInvulnTimer, 18);
    EXPECT_EQ(o->contactCount, 0);
    EXPECT_EQ(o->circuitMeter, kClashMeter);
  }
  EXPECT_EQ(a->lastOpponent, b);
  EXPECT_EQ(b->lastOpponent, a);
  EXPECT_EQ(a->hitThisFrame, 1);
  EXPECT_EQ(b->hitThisFrame, 0);
}

// The attacker has no clash box of its own; its attack box from 320 to 380 meets the other's clash
// box from 300 to 360. It also overlaps the hurt box behind that, so the empty contact list shows
// that the clash takes precedence within DetectAttackHits. The result code depends on the stance:
// 0x24 in the air, 0x14 on the ground.
TEST(Clashes, AnAttackMeetingAClashBoxClashesInsteadOfHitting) {
  World world;
  BattleObject* a = world.Fighter(0, Striker(AttackOf(1)), 0, 0);
  FramePlan airborne = Clasher();
  airborne.stance = 1;
  BattleObject* b = world.Fighter(1, airborne, 1, kNear, 1);
  ASSERT_TRUE(a && b);
  DetectAttackHits(a);
  EXPECT_EQ(b->contactCount, 0);
  EXPECT_EQ(a->hitStop, kClashHitStop);
  EXPECT_EQ(b->hitStop, kClashHitStop);
  EXPECT_EQ(b->attackResult, 0x24) << "airborne";
  EXPECT_EQ(a->hitsLeft, 2);
  EXPECT_EQ(a->attackContacts, 1);
}

// Not all throws are excluded: one with ATGD 4 can clash, one with ATGD 0 cannot. The candidate
// must be on the other side, have hits left and be in no reaction.
TEST(Clashes, CandidatesAndAttacksThatNeverClash) {
  struct Case {
    const char* what;
    kvt6::Attack attack;
    std::function<void(BattleObject* b)> setUp;
    bool clash;
  };
  const std::vector<Case> cases = {
      {"plain", AttackOf(1), [](BattleObject*) {}, true},
      {"never clashes", AttackOf(1, 0, 1u << 3), [](BattleObject*) {}, false},
      {"unguardable throw", AttackOf(0, 2), [](BattleObject*) {}, false},
      {"guardable throw", AttackOf(4, 2), [](BattleObject*) {}, true},
      {"candidate in a reaction", AttackOf(1), [](BattleObject* b) { b->reactionTimer = 4; }, false},
      {"candidate without hits", AttackOf(1), [](BattleObject* b) { b->hitsLeft = 0; }, false},
      {"candidate of the same side", AttackOf(1), [](BattleObject* b) { b->side = 0; }, false},
  };
  for (const Case& c : cases) {
    World world;
    BattleObject* a = world.Fighter(0, Striker(c.attack), 0, 0);
    BattleObject* b = world.Fighter(1, Clasher(), 1, kNear, 1);
    ASSERT_TRUE(a && b);
    c.setUp(b);
    EXPECT_EQ(DetectAttackClash(a), c.clash ? 1 : 0) << c.what;
  }
}

// The owner stands more than 2300 pixels away, so whatever changes on it came through the child.
// The stop and the credit as last opponent go to the owner, while the used hit is taken from the
// child itself.
TEST(Clashes, AChildEffectPassesItsStopToItsSpawner) {
  World world;
  BattleObject* a = world.Fighter(0, Clasher(), 0, 0);
  BattleObject* owner = world.Fighter(1, Target(), 1, 300000);
  ASSERT_TRUE(a && owner);
  BattleObject* child = world.Effect(Clasher(), owner);
  ASSERT_NE(child, nullptr);
  child->kind = kObjectChildFirst;
  // Bit 3 of effectFlags2 is what redirects the stop; a child without it keeps the stop itself.
  child->effectFlags2 = 8;
  child->x = kNear;
  child->facing = 1;
  child->hitsLeft = 2;
  EXPECT_EQ(DetectClashBoxes(a), 1);
  EXPECT_EQ(child->hitStop, 0);
  EXPECT_EQ(owner->hitStop, kClashHitStop);
  EXPECT_EQ(child->hitsLeft, 1);
  EXPECT_EQ(a->lastOpponent, owner) << "a child is credited to its parent";
  EXPECT_EQ(child->invulnTimer, 0) << "only fighters turn invulnerable";
}

// The first draw gives x and the second y, each as a remainder of the rectangle's size: 140 - 100
// = 40 and 210 - 200 = 10. Seeding twice with the same value replays the same two numbers, so
// swapping the draws or adding one would be noticed.
TEST(Clashes, TheSparkPointComesFromTheSharedStream) {
  const HitRect r{100, 200, 140, 210};
  SeedRandomStream(99, kGlobalRandomStream);
  int rx = NextRandom();
  int ry = NextRandom();
  SeedRandomStream(99, kGlobalRandomStream);
  int32_t x = 0, y = 0;
  RandomPointInRect(r, &x, &y);
  EXPECT_EQ(x, 100 + rx % 40);
  EXPECT_EQ(y, 200 + ry % 10);
}

// Without keepLonger the new value replaces the old one even when shorter, 20 becoming 9; with it
// the larger of the two stays. When the stop is passed on, the spawner gets it and the object's
// own stop drops to 0. A child passes it only to a spawner of its own side, otherwise it keeps the
// stop itself.
TEST(HitStop, KeepLongerAndThePassToTheSpawner) {
  World world;
  BattleObject* owner = world.Fighter(0, Target(), 0, 0);
  ASSERT_NE(owner, nullptr);
  BattleObject* e = world.Effect(Target(), owner);
  ASSERT_NE(e, nullptr);
  struct Case {
    const char* what;
    uint8_t kind;
    uint16_t flags2;
    uint8_t spawnerSide;
    int frames, keepLonger, before;
    int own, spawner;
  };
  const std::vector<Case> cases = {
      {"set", kObjectEffect, 0, 0, 9, 0, 20, 9, 0},
      {"an effect passes", kObjectEffect, 8, 0, 9, 0, 20, 0, 9},
      {"negative is 0", kObjectEffect, 0, 0, -3, 0, 20, 0, 0},
      {"keep longer", kObjectEffect, 0, 0, 9, 1, 20, 20, 0},
      {"keep longer, longer", kObjectEffect, 0, 0, 30, 1, 20, 30, 0},
      {"child passes", kObjectChildFirst, 8, 0, 9, 0, 20, 0, 9},
      {"child without the flag", kObjectChildFirst, 0, 0, 9, 0, 20, 9, 0},
      {"child of another side", kObjectChildFirst, 8, 1, 9, 0, 20, 9, 0},
  };
  for (const Case& c : cases) {
    // One effect and one owner serve all cases, so every field that the call reads or writes is
    // set again before it.
    e->kind = c.kind;
    e->effectFlags2 = c.flags2;
    owner->side = c.spawnerSide;
    e->hitStop = static_cast<uint8_t>(c.before);
    owner->hitStop = 0;
    GiveHitStop(c.frames, e, c.keepLonger);
    EXPECT_EQ(e->hitStop, c.own) << c.what;
    EXPECT_EQ(owner->hitStop, c.spawner) << c.what;
  }
}

}  // namespace
