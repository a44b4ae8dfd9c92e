// The shield: its frame ticks with the exact window and the meter upkeep, the
// contact that a shield takes before a hit, and its spark.
#include <gtest/gtest.h>

#include <vector>

#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/GuardShield.h"
#include "battle/StateMachine.h"
#include "hits_world.h"

namespace {

namespace kvt6 = testsupport::kvt6;

using hits::AttackOf;
using hits::Body;
using hits::FramePlan;
using hits::World;

// Held buttons sit 12 bits above the pressed ones in buttonState: 8 is a press of D, and 8 << 12
// is D being held.
constexpr uint32_t kHoldD = 8u << 12;
// The marker's first two parameters name frames of the current pattern: the one requested when the
// shield ends and the one requested when it takes an attack.
constexpr int kEndFrame = 3;
constexpr int kHitFrame = 4;
constexpr int kBloodHeatPattern = 1;

// Builds a body frame whose first condition is the shield marker. The third parameter stays 0
// unless a test wants a pattern for an exact shield in blood heat.
FramePlan Shielding(uint8_t stance = 0, int32_t bloodHeatPattern = 0) {
  FramePlan s;
  s.hrnm = Body();
  s.stance = stance;
  kvt6::Condition marker;
  marker.type = kShieldMarkerCondition;
  marker.params[0] = kEndFrame;
  marker.params[1] = kHitFrame;
  marker.params[2] = bloodHeatPattern;
  s.conditions[0] = marker;
  return s;
}

FramePlan Attacking(uint8_t stance = 0, kvt6::Attack attack = AttackOf(1)) {
  FramePlan s;
  s.hrnm = Body();
  // The attack box reaches 60 pixels to one side of the attacker's x, which is why Place can set
  // the defender 40 pixels away and still get a contact.
  s.hrat = {{0, {0, -60, 60, -20}}};
  s.attack = attack;
  s.stance = stance;
  s.ASAA = 2;
  return s;
}

// The shieldFrames value of the round in which the shield ends; 0 when it lasts.
int EndingRound(BattleObject* f) {
  // The latest ending expected below is round 8, so twelve rounds are enough to tell a shield that
  // ends from one that lasts, and the loop cannot hang on the latter.
  for (int i = 0; i < 12; ++i) {
    if (TickShield(f)) return f->shieldFrames;
  }
  return 0;
}

struct ShieldWorld : World {
  // A reference into the global table, so changing it changes what the battle code reads. The
  // constructor sets these fields again for each new world, which keeps a ShieldType changed by
  // one case out of the next.
  TypeRow& row = TypeRows[0];
  ShieldWorld() {
    row.ShieldType = 0;
    // The three windows differ on purpose: a lookup with the wrong stance gives a wrong round.
    // Stance 0 uses the standing value, 1 the air value and 2 the crouching value.
    row.ExShieldTime_Stand = 3;
    row.ExShieldTime_Crouch = 2;
    row.ExShieldTime_Air = 1;
    row.ShieldKeepTime = 4;
    row.ShieldCost = 100;
  }
};

// The marker may sit behind conditions of other types and after an empty slot; the search goes by
// type. A frame without one gives null.
TEST(Shield, TheMarkerIsTheFirstCondition51) {
  ShieldWorld w;
  FramePlan s = Shielding();
  kvt6::Condition other;
  other.type = 14;
  s.conditions = {{0, other}, {2, s.conditions[0]}};
  BattleObject* f = w.Fighter(0, s, 0, 0);
  ASSERT_NE(f, nullptr);
  const FrameCondition* marker = FindShieldMarker(f);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->IFPR[0], kEndFrame);
  BattleObject* plain = w.Fighter(1, FramePlan{}, 1, 0);
  EXPECT_EQ(FindShieldMarker(plain), nullptr);
}

// Which round of the shield ends it and how much meter it cost.
TEST(Shield, KeepTimeWhileDAloneIsHeld) {
  struct Case {
    const char* what;
    uint8_t mode;
    int32_t meter;
    uint32_t buttons;
    uint8_t locked;
    int endsAt;  // the shieldFrames value of the ending round
    int32_t meterAfter;
  };
  // The window is 3, so a released shield ends in round 4. Held D pays 100 in rounds 4 to 7, the
  // keep time of 4, and ends in round 8 with 600 left. From 250 the meter goes to 150, 50 and then
  // 0, since it does not go negative, and the shield ends in round 6.
  const std::vector<Case> cases = {
      {"released: ends after the window", 0, 1000, 0, 0, 4, 1000},
      {"held D in mode 0 pays each frame", 0, 1000, kHoldD, 0, 8, 600},
      {"meter running out ends it", 0, 250, kHoldD, 0, 6, 0},
      {"D with another button is not D alone", 0, 1000, kHoldD | (1u << 12), 0, 4, 1000},
      {"pressed but not held", 0, 1000, 8, 0, 4, 1000},
      {"an input lock holds nothing", 0, 1000, kHoldD, 1, 4, 1000},
      {"mode 255 lasts without cost", kCircuitModeSmall, 1000, kHoldD, 0, 8, 1000},
      {"heat lasts without cost", CircuitMode::Heat, 1000, kHoldD, 0, 8, 1000},
  };
  for (const Case& c : cases) {
    ShieldWorld w;
    BattleObject* f = w.Fighter(0, Shielding(), 0, 0);
    ASSERT_NE(f, nullptr);
    f->circuitMode = c.mode;
    f->circuitMeter = c.meter;
    f->buttonState = c.buttons;
    f->actionLocked = c.locked;
    // Set beforehand so that the check for 0 below proves that the shield clears the timer.
    f->throwInvulnTimer = 5;
    int endsAt = EndingRound(f);
    EXPECT_EQ(endsAt, c.endsAt) << c.what;
    EXPECT_EQ(f->circuitMeter, c.meterAfter) << c.what;
    EXPECT_EQ(f->requestedFrame, kEndFrame) << c.what;
    EXPECT_EQ(f->frameRequestPriority, 2999) << c.what;
    EXPECT_EQ(f->throwInvulnTimer, 0) << c.what;
  }
}

// Each ending is the stance's window plus one: 3 + 1 standing, 1 + 1 in the air and 2 + 1
// crouching. No button is held, so no keep time is added.
TEST(Shield, TheWindowFollowsTheStance) {
  for (uint8_t stance : {0, 1, 2}) {
    ShieldWorld w;
    BattleObject* f = w.Fighter(0, Shielding(stance), 0, 0);
    ASSERT_NE(f, nullptr);
    int endsAt = EndingRound(f);
    EXPECT_EQ(endsAt, (std::vector<int>{4, 2, 3})[stance]) << int(stance);
  }
}

// A waiting request of equal priority, 2999, is kept; the end request needs a higher one to
// replace it. The return value still reports the end, so it says nothing about which frame was
// requested.
TEST(Shield, TheEndRequestStepsAsideForAStrongerOne) {
  ShieldWorld w;
  BattleObject* f = w.Fighter(0, Shielding(), 0, 0);
  ASSERT_NE(f, nullptr);
  f->shieldFrames = 10;
  f->requestedFrame = 7;
  f->frameRequestPriority = 2999;
  EXPECT_EQ(TickShield(f), 1) << "ends even without its request";
  EXPECT_EQ(f->requestedFrame, 7);
}

// Both holds freeze the counter at 10 as well as the ending. The impulse counts only together with
// a reaction row: with the row back at 255 the shield ends although addVy is still -100.
TEST(Shield, NoTickInHitStopOrWithAPendingReactionImpulse) {
  ShieldWorld w;
  BattleObject* f = w.Fighter(0, Shielding(), 0, 0);
  ASSERT_NE(f, nullptr);
  f->shieldFrames = 10;
  f->hitStop = 3;
  EXPECT_EQ(TickShield(f), 0);
  f->hitStop = 0;
  f->reactionRow = 2;
  f->addVy = -100;
  EXPECT_EQ(TickShield(f), 0);
  EXPECT_EQ(f->shieldFrames, 10);
  f->reactionRow = 255;
  EXPECT_EQ(TickShield(f), 1);
}

// The last frame of the window still counts as exact (kind 2), the next one is plain (kind 1).
// Types 2 and 5 give a plain shield even at frame 0.
TEST(Shield, ExactWithinTheStanceWindow) {
  struct Case {
    int32_t type;
    uint8_t stance;
    int32_t frames;
    int kind;
  };
  const std::vector<Case> cases = {
      {0, 0, 3, 2}, {0, 0, 4, 1}, {0, 2, 2, 2}, {0, 2, 3, 1}, {1, 1, 1, 2},
      {1, 1, 2, 1}, {2, 0, 0, 1}, {5, 0, 0, 1},
  };
  for (const Case& c : cases) {
    ShieldWorld w;
    w.row.ShieldType = c.type;
    BattleObject* f = w.Fighter(0, Shielding(c.stance), 0, 0);
    ASSERT_NE(f, nullptr);
    f->shieldFrames = c.frames;
    EXPECT_EQ(IsExactShield(f), c.kind) << c.type << " " << int(c.stance) << " " << c.frames;
  }
}

// The result is 0 for no match, 1 for a match and 2 for a low normal met by a standing shield.
// PSTS 1 with PLVL 0 marks such a normal, which a crouching shield meets whatever the attacker's
// stance.
TEST(Shield, StancesMeet) {
  struct Case {
    const char* what;
    uint8_t defender, attacker;
    int32_t PSTS, PLVL;
    int match;
  };
  const std::vector<Case> cases = {
      {"stand vs stand", 0, 0, 0, 1, 1},
      {"stand vs crouching attack", 0, 2, 0, 1, 0},
      {"crouch vs crouching attack", 2, 2, 0, 1, 1},
      {"crouch vs standing attack", 2, 0, 0, 1, 0},
      {"crouch vs air attack", 2, 1, 0, 1, 0},
      {"air vs anything", 1, 2, 0, 1, 1},
      {"low normal vs standing shield", 0, 2, 1, 0, 2},
      {"low normal vs crouching shield", 2, 2, 1, 0, 1},
      {"low normal standing vs crouching shield", 2, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    ShieldWorld w;
    BattleObject* d = w.Fighter(0, Shielding(c.defender), 0, 0);
    BattleObject* a = w.Fighter(1, Attacking(c.attacker), 1, 0, 0, c.PSTS, c.PLVL);
    ASSERT_TRUE(d && a);
    EXPECT_EQ(ShieldStanceMatch(a, d), c.match) << c.what;
  }
  ShieldWorld w;
  BattleObject* d = w.Fighter(0, Shielding(0), 0, 0);
  // The same crouching attack from a fighter would miss a standing shield and give 0; coming from
  // an effect, its stance is not held against it.
  BattleObject* e = w.Effect(Attacking(2), d);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ShieldStanceMatch(e, d), 1) << "effects always meet";
}

struct Contact {
  BattleObject* defender;
  BattleObject* attacker;
};

Contact Place(ShieldWorld& w, uint8_t defenderStance = 0, uint8_t attackerStance = 0,
              kvt6::Attack attack = AttackOf(1), int32_t bloodHeat = 0) {
  BattleObject* a = w.Fighter(0, Attacking(attackerStance, attack), 0, 0);
  // 40 * 128 units is 40 pixels, inside the 60 pixel reach of the attack box. Tests that need a
  // miss move the defender afterwards.
  BattleObject* d = w.Fighter(1, Shielding(defenderStance, bloodHeat), 1, 40 * 128, 1);
  return {d, a};
}

TEST(ShieldContact, AnExactShieldTakesTheAttack) {
  ShieldWorld w;
  Contact c = Place(w);
  ASSERT_TRUE(c.defender && c.attacker);
  // Byte 0 of a channel holds the index of its newest entry. Entries of 4 bytes follow a 2 byte
  // head, so entry 3 starts at 2 + 3 * 4 = 14, and its bytes 2 and 3 form a little-endian value.
  PlayerSlots[1].inputHistory[4][0] = 3;  // newest entry of the D channel
  PlayerSlots[1].inputHistory[4][2 + 3 * 4 + 2] = 2;
  c.defender->shieldFrames = 1;
  int before = RandomDrawCount;
  // This goes through the general hit detection and not DetectShieldContact, to show that the
  // shield is tried first and that the attack then does not land as a hit too.
  DetectAttackHits(c.attacker);
  EXPECT_EQ(RandomDrawCount - before, 3) << "the spark's point and value";
  EXPECT_EQ(c.defender->contactCount, 0) << "no hit";
  EXPECT_EQ(c.attacker->hitsLeft, 1);
  EXPECT_EQ(c.attacker->attackContacts, 1);
  EXPECT_EQ(c.attacker->hitStop, 18);
  EXPECT_EQ(c.defender->hitStop, 14);
  // As long as the attacker's hit stop, so the defender, free after 14 frames, stays covered until
  // the attacker moves again.
  EXPECT_EQ(c.defender->invulnTimer, 18);
  EXPECT_EQ(c.defender->cancelOverride, 2);
  EXPECT_EQ(c.defender->shieldMade, 1);
  EXPECT_EQ(c.defender->lastAttacker, c.attacker);
  EXPECT_EQ(c.defender->lastOpponent, c.attacker);
  EXPECT_EQ(c.defender->requestedFrame, kHitFrame);
  // One above the 2999 of the shield's end request, so an ending shield cannot replace the
  // shield-hit frame.
  EXPECT_EQ(c.defender->frameRequestPriority, 3000);
  EXPECT_EQ(HitMessageQueue[1].entries[0].id, 2);
  const uint8_t* entry = &PlayerSlots[1].inputHistory[4][2 + 3 * 4];
  EXPECT_EQ(entry[2] | entry[3] << 8, 30000) << "the D press is spent";
}

// Only type 0 within its window is exact here. Type 1 on frame 1 is plain because this defender
// stands; the air case in ExactWithinTheStanceWindow is exact with the same type and frame.
TEST(ShieldContact, KindsAndMessagesByShieldType) {
  struct Case {
    int32_t type;
    int32_t shieldFrames;
    int kind, message;
  };
  for (Case c : {Case{0, 1, 2, 2}, Case{0, 9, 1, 1}, Case{1, 1, 1, 1}, Case{1, 9, 1, 1}, Case{2, 1, 1, 1}}) {
    ShieldWorld w;
    w.row.ShieldType = c.type;
    // Empties the queue so that entry 0 below belongs to this case and not to the one before.
    ResetHitMessages();
    Contact k = Place(w);
    ASSERT_TRUE(k.defender && k.attacker);
    k.defender->shieldFrames = c.shieldFrames;
    EXPECT_EQ(DetectShieldContact(k.attacker), 1);
    EXPECT_EQ(k.defender->cancelOverride, c.kind) << c.type << " " << c.shieldFrames;
    EXPECT_EQ(HitMessageQueue[1].entries[0].id, c.message) << c.type << " " << c.shieldFrames;
  }
}

// When the shield does not take the attack, the call returns 0 and leaves cancelOverride at 0. A
// throw is not refused as such: the guardable one is taken like a strike.
TEST(ShieldContact, WhatAShieldCannotTake) {
  struct Case {
    const char* what;
    uint8_t defenderStance, attackerStance;
    kvt6::Attack attack;
    void (*setUp)(Contact& c);
    bool taken;
  };
  const std::vector<Case> cases = {
      {"plain", 0, 0, AttackOf(1), [](Contact&) {}, true},
      {"standing shield, crouching attack", 0, 2, AttackOf(1), [](Contact&) {}, false},
      {"unshieldable", 0, 0, AttackOf(1, 0, 0x2000), [](Contact&) {}, false},
      {"unguardable throw", 0, 0, AttackOf(0, 2), [](Contact&) {}, false},
      {"guardable throw", 0, 0, AttackOf(4, 2), [](Contact&) {}, true},
      {"no hits left", 0, 0, AttackOf(1), [](Contact& c) { c.attacker->hitsLeft = 0; }, false},
      {"defender in a reaction", 0, 0, AttackOf(1), [](Contact& c) { c.defender->reactionTimer = 3; }, false},
      {"defender of the same side", 0, 0, AttackOf(1), [](Contact& c) { c.defender->side = 0; }, false},
      {"out of reach", 0, 0, AttackOf(1), [](Contact& c) { c.defender->x = 100000; }, false},
  };
  for (const Case& c : cases) {
    ShieldWorld w;
    Contact k = Place(w, c.defenderStance, c.attackerStance, c.attack);
    ASSERT_TRUE(k.defender && k.attacker);
    c.setUp(k);
    EXPECT_EQ(DetectShieldContact(k.attacker), c.taken ? 1 : 0) << c.what;
    EXPECT_EQ(k.defender->cancelOverride != 0, c.taken) << c.what;
  }
}

// This is the pairing for which ShieldStanceMatch gives 2. The shield still takes the attack, but
// the defender pays with the strain gauge.
TEST(ShieldContact, ALowNormalAgainstAStandingShieldFillsTheStrain) {
  ShieldWorld w;
  BattleObject* d = w.Fighter(1, Shielding(0), 1, 40 * 128, 1);
  BattleObject* a = w.Fighter(0, Attacking(2), 0, 0, 0, 1, 0);
  ASSERT_TRUE(a && d);
  EXPECT_EQ(DetectShieldContact(a), 1);
  EXPECT_EQ(d->strainGauge, 10000);
  EXPECT_EQ(d->strainDelay, 90);
}

// A spark draws random numbers, so an unchanged draw count stands for no spark. The contact itself
// still counts, and the hit stop is renewed from 13 to 14.
TEST(ShieldContact, ARepeatedShieldInLongHitStopShowsNoSpark) {
  ShieldWorld w;
  Contact k = Place(w);
  ASSERT_TRUE(k.defender && k.attacker);
  k.defender->cancelOverride = 1;
  k.defender->hitStop = 13;
  int before = RandomDrawCount;
  EXPECT_EQ(DetectShieldContact(k.attacker), 1);
  EXPECT_EQ(RandomDrawCount, before);
  EXPECT_EQ(k.defender->hitStop, 14);
}

// Without the flag the attacker would stop for 18 frames, as in AnExactShieldTakesTheAttack.
TEST(ShieldContact, AnAttackWithFlag0x400KeepsItsOwnerMoving) {
  ShieldWorld w;
  Contact k = Place(w, 0, 0, AttackOf(1, 0, 0x400));
  ASSERT_TRUE(k.defender && k.attacker);
  EXPECT_EQ(DetectShieldContact(k.attacker), 1);
  EXPECT_EQ(k.attacker->hitStop, 0);
}

// The pattern request takes the place of the usual answer: cancelOverride stays 0 and no frame is
// requested. Only the return value tells here that the attack was taken.
TEST(ShieldContact, AnExactShieldInBloodHeatTakesItsPattern) {
  ShieldWorld w;
  Contact k = Place(w, 0, 0, AttackOf(1), kBloodHeatPattern);
  ASSERT_TRUE(k.defender && k.attacker);
  k.defender->circuitMode = CircuitMode::BloodHeat;
  k.defender->shieldFrames = 1;
  EXPECT_EQ(DetectShieldContact(k.attacker), 1);
  EXPECT_EQ(k.defender->requestedPattern, kBloodHeatPattern);
  EXPECT_EQ(k.defender->requestPriority, 0);
  EXPECT_EQ(k.defender->cancelOverride, 0);
  EXPECT_EQ(k.defender->strainDelay, 30000);
  EXPECT_EQ(k.defender->requestedFrame, -1) << "no shield-hit frame";
}

// The exact spark is the plain one plus 5 for each type listed. Types 1, 3 and 7 share one pair,
// as do 2 and 8.
TEST(ShieldContact, SparkEffectsByTypeAndKind) {
  struct Case {
    int type, plain, exact;
  };
  for (Case c : {Case{0, 110, 115}, Case{1, 111, 116}, Case{2, 112, 117}, Case{3, 111, 116}, Case{7, 111, 116},
                 Case{8, 112, 117}, Case{9, 113, 118}}) {
    EXPECT_EQ(ShieldSparkEffect(c.type, 1), c.plain) << c.type;
    EXPECT_EQ(ShieldSparkEffect(c.type, 2), c.exact) << c.type;
  }
}

}  // namespace
