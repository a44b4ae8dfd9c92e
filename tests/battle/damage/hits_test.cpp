// Hit application: contacts recorded by the detection become hits, guards, throws
// and knock-outs with their damage, hit-stop, reaction and meter.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "_SrcOld/soundproc.h"
#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/DamageGauges.h"
#include "battle/GuardShield.h"
#include "battle/HitApplication.h"
#include "battle/HitDetection.h"
#include "battle/VectorTable.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/hits/hits_world.h"
#include "formats/battle_tables_writer.h"
#include "scenes/ComboDisplay.h"

namespace {

namespace kvt6 = testsupport::kvt6;
using hits::FramePlan;

// Each test builds a small two-fighter battle, runs a detection pass that records contacts on the
// defender, lets ApplyHits turn them into results, and reads the outcome from the fighters and the
// battle's globals. HitWorld fills the vector, reaction, hit-stop and type tables with round
// numbers, so an expected value can be worked out by hand from BaseAttack. Some tests then step
// the defender to watch the posted reaction play, while others call single rules such as
// CombineReactions or ApplyBreak directly. Much of the state is global and outlives a test, so
// tests reset what they change or depend on.
constexpr int kHitRow = 1;
// Reaction rows 1 and 2 and their patterns differ from each other, so reactionRow and
// requestedPattern both tell a hit from a guard. Code that names row 2 outright also lands on this
// row, as the giant rules below show.
constexpr int kGuardRow = 2;
constexpr int16_t kHitPattern = 30;
constexpr int16_t kGuardPattern = 31;

// Builds a reaction of a single step. The leading 1 of the step selects vectors[1], the knock-back
// HitWorld fills in. A negative time marks an airborne step, which ends by landing and not by a
// countdown.
ReactionRow Row(int32_t pattern, int32_t guardPattern, int32_t time, int32_t priority = 1) {
  ReactionRow r = {};
  r.stepCount = 1;
  r.defaultTime = 20;
  r.priority = priority;
  r.steps[0] = {1, pattern, guardPattern, time, 0, 0};
  return r;
}

// The reference attack from which the expected numbers follow: 1000 damage, 200 red damage, 300
// off the guard gauge and 100 meter for a clean hit. Changing a value here shifts expectations
// throughout the tests.
kvt6::Attack BaseAttack() {
  kvt6::Attack a;
  // A nonzero value lets the defender guard; the throw and the unguardable contact below set it to
  // 0.
  a.ATGD = 1;
  a.ATAT = 1000;
  a.ATGS = 200;
  a.ATKZ = 300;
  a.ATCA = 100;
  // An index into HitStopTable: entry 2 is 8 frames. A nonzero ATSN overrides it, as the case with
  // 11 frames shows.
  a.ATSP = 2;
  // The three entries are equal, so the row chosen does not depend on which of them applies to the
  // defender.
  a.ATHV[0] = a.ATHV[1] = a.ATHV[2] = kHitRow;
  a.ATGV[0] = a.ATGV[1] = a.ATGV[2] = kGuardRow;
  a.ATHE[0] = 0;
  return a;
}

// Attacker m is on side 0 at x 0 and defender d on side 1 at x 40 * 128, close enough for the
// attack box to reach. The attack is built into the fighter's data here, so it must be complete
// before construction.
struct HitWorld : hits::World {
  BattleObject* m = nullptr;
  BattleObject* d = nullptr;
  // Refers to the global type row itself, not to a copy, so a case's change through it is seen by
  // the hit pass.
  TypeRow& row = TypeRows[0];

  // Writes the tables first and the fighters' own fields last. Changes to a table, to m or to d
  // therefore belong after construction, or they are overwritten.
  explicit HitWorld(const kvt6::Attack& attack, uint8_t defenderStance = 0) {
    LoadedVectorTables.vectors.assign(4, VectorRecord{});
    LoadedVectorTables.vectors[1] = {{600, -400, -10, 20}};
    // A hundred blank rows make indices 0 to 99 valid, including the special rows that some tests
    // fill or reach.
    LoadedVectorTables.reactions.assign(100, ReactionRow{});
    LoadedVectorTables.reactions[kHitRow] = Row(kHitPattern, kHitPattern, 15);
    LoadedVectorTables.reactions[kGuardRow] = Row(kGuardPattern, kGuardPattern, 10);
    LoadedVectorTables.reactions[kReactionDown] = Row(33, 33, -1);
    const uint8_t stops[kHitStopLevels] = {4, 6, 8, 10, 12, 14, 16};
    std::copy(stops, stops + kHitStopLevels, HitStopTable);
    // Factors of 1 leave the attack's numbers unscaled, so 1000 damage takes exactly 1000 from a
    // defender at full life.
    row.DamageVal_Ground = row.DamageVal_Air = row.DamageVal_Crouch = 1.0f;
    row.GuardVal_Ground = row.GuardVal_Air = row.GuardVal_Crouch = 1.0f;
    row.GG_MaxVal = 1000.0f;
    row.GQ_MaxVal = 1.0f;
    row.VSDamageVal = 1.0f;
    row.MC_PlusVal = 1.0f;
    row.MC_GuardPlus = 1;
    row.MagicCircuitMax = 30000;
    DamageLevel = 2;
    FloatLimit = 0.0f;
    FinalRound = 0;
    // A start level of 1 together with the zero UkemiTime_MinusVal below keeps float scaling out
    // of the results. The scaling test sets its own values.
    MC_PlusHoseiStart = 1.0f;
    UkemiTime_MinusVal = 0;
    FramePlan ms;
    ms.hrnm = hits::Body();
    ms.hrat = {{0, {0, -60, 60, -20}}};
    ms.attack = attack;
    ms.ASAA = 1;
    FramePlan ds;
    ds.hrnm = hits::Body();
    ds.stance = defenderStance;
    m = Fighter(0, ms, 0, 0);
    d = Fighter(1, ds, 1, 40 * 128, 1);
    // Only slots 0 and 1 get their scales here; a test that adds a fighter in another slot must
    // set that slot's damageScale itself.
    for (int s = 0; s < 2; ++s) {
      PlayerSlots[s].damageScale = 1.0f;
      SideRecords[s].sizeScale = 1.0f;
    }
    // Red life is kept beside life and starts equal to it, so a hit of 1000 with 200 red leaves
    // 10400 and 11200.
    d->redLife = d->life = kLifeMax;
    d->guardGaugeState = 1;
    // A full gauge with state 1 is the intact guard; a crush turns the state to 2.
    d->guardGauge = 1000.0f;
    // Sound requests and hit messages are global, and the tests compare exact counts and the first
    // queue entry, so leftovers would break them.
    std::memset(SoundRequests, 0, sizeof SoundRequests);
    ResetHitMessages();
  }

  // The collision pass for the attacker and the hit pass for the defender; the
  // number of random draws the hit pass made.
  int Exchange() {
    // ATNG marks the attack as a throw, which has its own detection pass. Both passes leave their
    // contacts on the defender for ApplyHits.
    if (m->currentAttack && m->currentAttack->ATNG) {
      DetectThrowHits(m);
    } else {
      DetectAttackHits(m);
    }
    // Taken after detection, so draws made there are not counted as the hit pass's.
    int before = RandomDrawCount;
    ApplyHits(d);
    return RandomDrawCount - before;
  }
};

// Each case changes one condition of the reference exchange and checks the full set of results, so
// a side effect on another value shows up too.
TEST(HitApplication, Cases) {
  struct Case {
    const char* what;
    std::function<void(kvt6::Attack& a)> attack;
    std::function<void(HitWorld& w)> setUp;
    int32_t life, redLife;
    uint8_t finishKind;
    // hitStop is read from the defender and selfStop from the attacker's pending value. They can
    // differ: a level 1 counter gives the defender 17 frames and leaves the attacker at 8.
    int hitStop, selfStop;
    int reactionRow;
    int32_t reactionTimer;
    int16_t requested;
    int32_t attackerMeter, defenderMeter;
    // A plain hit makes 1 critical roll, 2 draws for the hit point and 1 + 16 * 3 = 49 for the
    // spark, together 52. A crushed guard makes 2 + 80 * 4 = 322. An added, dropped or skipped
    // draw shifts the random stream for what follows, which is why the count is pinned.
    int draws;
    uint8_t stance = 0;  // the defender's
  };
  auto same = [](kvt6::Attack&) {};
  auto none = [](HitWorld&) {};
  // Direction 4 is what makes this defender guard; without it the same contact is a hit.
  auto guarding = [](HitWorld& w) { w.d->lastDirection = 4; };
  // A hit's spark (effect 3 with 9, 16, 0) draws one value for its flash and
  // three for each of its 16 sparks; a crushed guard's 80 dust grains draw four
  // values each.
  const std::vector<Case> cases = {
      // Critical roll, the hit point (x and y).
      {"hit", same, none, 10400, 11200, 0, 8, 8, kHitRow, 15, kHitPattern, 100, 30, 52},
      // The hit point's y and the 0 chip's floor.
      {"guard", same, guarding, 11400, 11400, 0, 8, 8, kGuardRow, 10, kGuardPattern, 85, 12, 2},
      {"light guard", same,
       [](HitWorld& w) {
         // A light guard needs the direction, the type's IsExGuard and a running instantGuardState
         // together. It gives the defender 6 frames of hit-stop instead of 8 and raises its meter
         // from 12 to 42.
         w.d->lastDirection = 4;
         w.row.IsExGuard = 1;
         w.d->instantGuardState = 10;
       },
       11400, 11400, 0, 6, 8, kGuardRow, 10, kGuardPattern, 8, 42, 2},  // the short countdown cuts the gain
      {"chip", [](kvt6::Attack& a) { a.ATF1 = 1; }, guarding, 11275, 11400, 0, 8, 8, kGuardRow, 10, kGuardPattern,
       85, 12, 2},
      {"guard crush", same,
       [](HitWorld& w) {
         w.d->lastDirection = 4;
         // The attack drains 300 from a gauge of 100, so the guard breaks. The contact costs no
         // life, and no row is taken: reactionRow stays 255.
         w.d->guardGauge = 100.0f;
       },
       11400, 11400, 0, 0, 8, 255, 0, -1, 100, 30, 322},  // a crushed guard gains as a hit
      {"counter level 1", same, [](HitWorld& w) { w.d->statusCT = 1; }, 10400, 11200, 0, 17, 8, kHitRow, 15,
       kHitPattern, 100, 30, 52},
      {"counter level 2 on base 8", same, [](HitWorld& w) { w.d->statusCT = 2; }, 10400, 11200, 0, 19, 8, kHitRow,
       15, kHitPattern, 100, 30, 52},
      {"critical", same,
       [](HitWorld&) {
         // These practice settings force the critical, so the roll is not drawn and the count
         // falls from 52 to 51. The damage becomes 1150, while the red damage stays 200.
         GameMode = GameMode::Practice;
         TrainingSettings.critical = 2;
         TrainingSettings.knockOutSetting = 4;
       },
       10250, 11200, 0, 8, 8, kHitRow, 15, kHitPattern, 100, 30, 51},
      {"airborne: two more frames", same, none, 10400, 11200, 0, 10, 8, kHitRow, 15, kHitPattern, 100, 30, 52, 1},
      {"falling out of its last step: the down row", same,
       [](HitWorld& w) {
         // Row 1 has a single step, so step 1 lies past its end, and the negative timer marks the
         // defender as still falling. The new hit then gives the down row instead of the attack's
         // own.
         w.d->reactionRow = kHitRow;
         w.d->reactionStep = 1;
         w.d->reactionTimer = -1;
       },
       10400, 11200, 0, 7, 8, kReactionDown, -1, 33, 100, 30, 52},
      // 29/32 of 1000 takes 500 below 0; the red damage is 29/32 of 200. The
      // knock-out voice is a sound command, which draws once more.
      {"knock-out", same, [](HitWorld& w) { w.d->life = 500; }, 0, 11219, kFinishPlain, 8, 8, kHitRow, 15,
       kHitPattern, 100, 30, 53},
      {"no knock-out with flag 1", [](kvt6::Attack& a) { a.ATF1 = 2; }, [](HitWorld& w) { w.d->life = 500; }, 0,
       11219, 0, 8, 8, kHitRow, 15, kHitPattern, 100, 30, 52},
      {"the attacker keeps moving with flag 10", [](kvt6::Attack& a) { a.ATF1 = 1u << 10; }, none, 10400, 11200, 0,
       8, 0, kHitRow, 15, kHitPattern, 100, 30, 52},
      {"hit-stop by frames", [](kvt6::Attack& a) { a.ATSN = 11; }, none, 10400, 11200, 0, 11, 11, kHitRow, 15,
       kHitPattern, 100, 30, 52},
  };
  for (const Case& c : cases) {
    // The critical case leaves both globals changed, so they are put back before each case.
    GameMode = 0;
    TrainingSettings = {};
    kvt6::Attack a = BaseAttack();
    // The attack is edited before the world is built from it, while setUp runs afterwards because
    // it writes to the finished fighters.
    c.attack(a);
    HitWorld w(a, c.stance);
    ASSERT_TRUE(w.m && w.d) << c.what;
    c.setUp(w);
    int draws = w.Exchange();
    EXPECT_EQ(w.d->life, c.life) << c.what;
    EXPECT_EQ(w.d->redLife, c.redLife) << c.what;
    EXPECT_EQ(w.d->finishKind, c.finishKind) << c.what;
    EXPECT_EQ(w.d->hitStop, c.hitStop) << c.what;
    EXPECT_EQ(w.m->pendingHitStop, c.selfStop) << c.what;
    EXPECT_EQ(w.d->reactionRow, c.reactionRow) << c.what;
    EXPECT_EQ(w.d->reactionTimer, c.reactionTimer) << c.what;
    EXPECT_EQ(w.d->requestedPattern, c.requested) << c.what;
    EXPECT_EQ(w.m->circuitMeter, c.attackerMeter) << c.what;
    EXPECT_EQ(w.d->circuitMeter, c.defenderMeter) << c.what;
    EXPECT_EQ(draws, c.draws) << c.what;
  }
}

// The table above covers the numbers; here are the knock-back, the posted state and the records on
// both sides. The velocities equal vectors[1] unchanged because the attacker faces right.
TEST(HitApplication, AHitKnocksBackAndPostsTheStun) {
  HitWorld w(BaseAttack());
  w.Exchange();
  EXPECT_EQ(w.d->addVx, 600) << "the attacker faces right";
  EXPECT_EQ(w.d->addVy, -400);
  EXPECT_EQ(w.d->setAx, -10);
  EXPECT_EQ(w.d->setAy, 20);
  EXPECT_EQ(w.d->pendingSysState, 10);
  EXPECT_EQ(w.d->hitsTaken, 1);
  EXPECT_EQ(w.d->lastAttacker, w.m);
  EXPECT_EQ(w.d->noRecoveryTime, 20) << "the row's default time";
  EXPECT_EQ(w.d->groundRecoveryOk, 1);
  EXPECT_EQ(w.d->airRecoveryOk, 1);
  // Result bit 0x10 is set for a hit and for a guard alike; 0x02 goes with the hit and 0x01 with
  // the guard, as the next test shows.
  EXPECT_EQ(w.m->attackResult & 0x12, 0x12);
  EXPECT_EQ(w.m->lastOpponent, w.d);
  EXPECT_EQ(HudSideState[1].lifeFlash, 24);
  EXPECT_EQ(SoundRequests[0], 1) << "the spark table's sound";
  EXPECT_EQ(SideRecords[0].comboLog[0].hits, 1);
  EXPECT_EQ(SideRecords[0].comboLog[0].damage, 1000);
  EXPECT_EQ(w.d->hitStopExempt, 1);
}

// The gauge falls by the attack's 300, from 1000 to 700, and stays above zero, so the guard holds
// and hitsTaken does not move.
TEST(HitApplication, AGuardPostsTheGuardStunAndDrainsTheGauge) {
  HitWorld w(BaseAttack());
  w.d->lastDirection = 4;
  w.Exchange();
  EXPECT_EQ(w.d->pendingSysState, 5);
  EXPECT_EQ(w.d->guarding, 1);
  EXPECT_EQ(w.d->guardGauge, 700.0f);
  EXPECT_EQ(w.d->guardCount, 1);
  EXPECT_EQ(w.d->hitsTaken, 0);
  EXPECT_EQ(SoundRequests[20], 1);
  EXPECT_EQ(w.m->attackResult & 0x11, 0x11);
}

TEST(HitApplication, AGuardCrushBreaksTheGuard) {
  HitWorld w(BaseAttack());
  w.d->lastDirection = 4;
  w.d->guardGauge = 100.0f;
  // Starts above zero so that the check for 0 below proves the crush clears it.
  w.d->guardQuality = 0.5f;
  PendingSlowMotion = 0;
  w.Exchange();
  EXPECT_EQ(w.d->guardGaugeState, 2);
  EXPECT_EQ(w.d->pendingSysState, 7);
  EXPECT_EQ(w.d->guarding, 0);
  EXPECT_EQ(w.d->guardQuality, 0.0f);
  EXPECT_EQ(PendingSlowMotion, 30);
  EXPECT_EQ(HitMessageQueue[1].entries[0].id, 12);
  EXPECT_EQ(ScreenShake, 24);
  EXPECT_EQ(SoundRequests[36], 1);
  // Slow motion and screen shake are globals the crush sets; they are cleared so that later tests
  // do not start with them.
  PendingSlowMotion = 0;
  ScreenShake = 0;
}

// A nonzero ATNG sends Exchange through the throw detection. The defender is attached to the
// attacker and gets row 8, not the attack's kHitRow, yet still loses the usual 1000 life.
TEST(HitApplication, AThrowHoldsTheDefender) {
  kvt6::Attack a = BaseAttack();
  a.ATNG = 1;
  a.ATGD = 0;
  HitWorld w(a);
  w.Exchange();
  EXPECT_EQ(w.m->throwContact, 1);
  EXPECT_EQ(w.d->heldByThrow, 1);
  EXPECT_EQ(w.m->attachedObject, w.d);
  EXPECT_EQ(w.d->reactionRow, 8);
  EXPECT_EQ(w.d->pendingSysState, 10);
  EXPECT_EQ(w.d->life, 10400);
  EXPECT_EQ(w.d->circuitDelay, 60);
  EXPECT_EQ(w.d->airRecoveryOk, 0);
}

// One hit pass sees two contacts, a guardable one first and an unguardable one second. The
// unguardable contact makes the guard fail for both, so the first also does its full damage.
TEST(HitApplication, TwoContactsWithTheFirstGuardedAreBothHits) {
  kvt6::Attack a = BaseAttack();
  HitWorld w(a);
  kvt6::Attack unguardable = BaseAttack();
  unguardable.ATGD = 0;
  FramePlan second;
  second.hrnm = hits::Body();
  second.hrat = {{0, {0, -60, 60, -20}}};
  second.attack = unguardable;
  second.ASAA = 1;
  BattleObject* m2 = w.Fighter(2, second, 0, 0);
  ASSERT_NE(m2, nullptr);
  // HitWorld scales only the first two slots, so the third attacker's slot is set here.
  PlayerSlots[2].damageScale = 1.0f;
  w.d->lastDirection = 4;
  // Exchange would apply the first contact before the second exists. Both detections must run
  // first so that a single ApplyHits weighs them together.
  DetectAttackHits(w.m);
  DetectAttackHits(m2);
  ASSERT_EQ(w.d->contactCount, 2);
  ApplyHits(w.d);
  // 11400 - 1000 - 968 = 9432: the first contact counts in full and the second is already reduced
  // by the combo.
  EXPECT_EQ(w.d->life, kLifeMax - 1000 - 968) << "both hits; the second is the combo's second";
  EXPECT_EQ(w.d->hitsTaken, 1) << "the second reaction is no new one";
  EXPECT_EQ(w.d->guardCount, 0);
}

// Direction 1 turns the horizontal values round and mirror turns them back, so direction 1 with
// mirror 1 gives 600 again. directionOnly ignores the vector's size and leaves just the sign, 1 or
// -1, with no acceleration.
TEST(HitApplication, SetHitReactionLoadsTheStep) {
  HitWorld w(BaseAttack());
  struct Case {
    int direction, mirror, directionOnly;
    int32_t addVx;
    int16_t setAx;
  };
  // The cases share one defender, so they also show that the call replaces the previous velocity
  // instead of adding to it.
  for (Case c : {Case{0, 0, 0, 600, -10}, Case{1, 0, 0, -600, 10}, Case{1, 1, 0, 600, -10}, Case{0, 0, 1, 1, 0},
                 Case{1, 0, 1, -1, 0}}) {
    EXPECT_EQ(SetHitReaction(kHitRow, w.d, 0, c.direction, c.mirror, c.directionOnly), 1);
    EXPECT_EQ(w.d->addVx, c.addVx) << c.direction << c.mirror << c.directionOnly;
    EXPECT_EQ(w.d->setAx, c.setAx);
    EXPECT_EQ(w.d->reactionTimer, 15);
    EXPECT_EQ(w.d->reactionRow, kHitRow);
    EXPECT_EQ(w.d->landedFlag, 1);
  }
  // The row has one step, so index 5 is out of range: velocity and timer are cleared rather than
  // keeping the last case's 600-style values.
  SetHitReaction(kHitRow, w.d, 5, 0, 0, 0);
  EXPECT_EQ(w.d->addVx, 0) << "no step 5";
  EXPECT_EQ(w.d->reactionTimer, 0);
}

// Combines the reaction already chosen with the next one. 255 means none yet and yields to the
// next, while -1 stays as it is. Otherwise the higher priority wins.
TEST(HitApplication, CombiningReactions) {
  HitWorld w(BaseAttack());
  auto& rows = LoadedVectorTables.reactions;
  rows[10] = Row(40, 40, 5, 5);
  rows[11] = Row(41, 41, 5, 3);
  // When row 11 loses to the stronger row 10, its downgrade replaces the result: 10 followed by 11
  // gives 12, neither of the two inputs.
  rows[11].downgrade = 12;
  rows[kReactionKnockOut] = Row(42, 42, -1, 0);
  rows[13] = Row(43, 43, 5, 9);
  // This mark lets row 99 replace row 13 although 99 has priority 0 against 9. Row 10, without the
  // mark, keeps its place against 99.
  rows[13].noKo = 1;
  struct Case {
    int current, next, result;
  };
  for (Case c : {Case{255, 11, 11}, Case{-1, 11, -1}, Case{11, 10, 10}, Case{10, 11, 12}, Case{10, 99, 10},
                 Case{13, 99, 99}, Case{10, 10, 10}}) {
    EXPECT_EQ(CombineReactions(c.current, c.next), c.result) << c.current << " " << c.next;
  }
}

// Both scales begin at float level 0.5 and reach full strength at 1. Level 0.75 is halfway: meter
// 100 gains half of itself to make 150, and time 20 loses half of 10 to make 15.
TEST(HitApplication, ScaledDefenderMeterAndRecoveryTime) {
  HitWorld w(BaseAttack());
  MC_PlusHoseiStart = 0.5f;
  MC_PlusHoseiMax = 1.0f;
  UkemiTime_StartVal = 0.5f;
  UkemiTime_MinusVal = 10;
  UkemiTime_LimitVal = 3;
  struct Case {
    float level;
    int16_t penalty;
    int32_t meter, time;
  };
  // The last case also takes off a penalty of 9: 20 - 10 - 9 = 1, which the lower limit raises to
  // 3.
  for (Case c : {Case{0.0f, 0, 100, 20}, Case{0.75f, 0, 150, 15}, Case{1.0f, 0, 200, 10}, Case{1.0f, 9, 200, 3}}) {
    w.d->floatLevel = c.level;
    w.d->ukemiPenalty = c.penalty;
    EXPECT_EQ(ScaleDefenderMeter(w.d, 100), c.meter) << c.level;
    EXPECT_EQ(RecoveryDisabledTime(w.d, 20), c.time) << c.level << " " << c.penalty;
  }
  // With nothing to subtract at full level, the time comes back whole. The level of 1 and the
  // penalty of 9 from the last case are still set, so the penalty is skipped as well.
  UkemiTime_MinusVal = 0;
  EXPECT_EQ(RecoveryDisabledTime(w.d, 20), 20);
}

}  // namespace

namespace {

// A fresh break lasts the full 120 frames and posts a message. During a running break the new time
// is halved to 60 and the longer time wins: 100 left stays 100, while 30 left becomes 60. Ending a
// mode empties the meter instead of taking 10000.
TEST(HitApplication, Breaks) {
  struct Case {
    const char* what;
    uint8_t mode;
    uint32_t flags;
    int16_t timer, suspended;
    int time;
    int32_t meter;
    uint8_t modeAfter;
    int16_t timerAfter, maxAfter;
    bool message;
  };
  const std::vector<Case> cases = {
      {"a break takes 10000 meter", CircuitMode::Normal, 0, 0, 0, 120, 5000, CircuitMode::Normal, 120, 120, true},
      {"flag 20 keeps the meter", CircuitMode::Normal, 1u << 20, 0, 0, 120, 15000, CircuitMode::Normal, 120, 120,
       true},
      {"a mode ends", CircuitMode::Heat, 0, 0, 0, 120, 0, CircuitMode::Normal, 120, 120, true},
      {"in break: half the time, longer left", CircuitMode::Normal, 0, 100, 0, 120, 5000, CircuitMode::Normal, 100,
       100, false},
      {"in break: half the time", CircuitMode::Normal, 0, 30, 0, 120, 5000, CircuitMode::Normal, 60, 60, false},
      {"a suspended break is no break", CircuitMode::Normal, 0, 300, 110, 120, 5000, CircuitMode::Normal, 120, 120,
       true},
  };
  for (const Case& c : cases) {
    HitWorld w(BaseAttack());
    w.d->circuitMode = c.mode;
    w.d->circuitMeter = 15000;
    w.d->breakTimer = c.timer;
    // Starts equal to the timer, so the check shows that the maximum follows when the timer is
    // raised.
    w.d->breakTimerMax = c.timer;
    w.d->breakSuspended = c.suspended;
    ApplyBreak(w.d, c.time, c.flags);
    EXPECT_EQ(w.d->circuitMeter, c.meter) << c.what;
    EXPECT_EQ(w.d->circuitMode, c.modeAfter) << c.what;
    EXPECT_EQ(w.d->breakTimer, c.timerAfter) << c.what;
    EXPECT_EQ(w.d->breakTimerMax, c.maxAfter) << c.what;
    // Id 9 is the break's message; the constructor empties the queue, so an extended break must
    // leave the first entry without it.
    EXPECT_EQ(HitMessageQueue[1].entries[0].id == 9, c.message) << c.what;
  }
}

// The knock-out is counted before it is recorded: side 0 has 1 win, and this one makes the 2
// needed. Side 1 with no wins would reach only 1, until a FinalRound of 255 makes a single
// knock-out enough.
TEST(HitApplication, KnockOutEndsTheMatch) {
  HitWorld w(BaseAttack());
  RoundsToWin = 2;
  RoundWins[0] = 1;
  RoundWins[1] = 0;
  FinalRound = 0;
  EXPECT_TRUE(KoEndsMatchFor(w.d)) << "side 0 wins its second round";
  EXPECT_FALSE(KoEndsMatchForOther(w.d));
  FinalRound = 255;
  EXPECT_TRUE(KoEndsMatchForOther(w.d));
  FinalRound = 0;
  RoundWins[0] = 0;
}

}  // namespace

namespace {

TEST(HitApplication, TheStateMachinePlaysTheReaction) {
  HitWorld w(BaseAttack());
  // The defender's data gains the hit pattern: one long frame that is not free.
  FramePlan standing;
  standing.hrnm = hits::Body();
  // The frame lasts 200, far beyond the loop's 60 steps, so only the reaction timer can end the
  // stun.
  kvt6::Frame stun = testsupport::StatusFrame(200, 1, 0, 0);
  kvt6::Vector motion;
  motion.mode = 0x11;  // the knock-back is taken at its entry
  stun.status->vector = motion;
  kvt6::File file = testsupport::FileOf(
      {testsupport::MakePattern(0, {hits::MakeFrame(standing)}), testsupport::MakePattern(kHitPattern, {stun})});
  // The constructor's defender lacks the hit pattern, so a new one replaces it in slot 1. It gets
  // none of the constructor's settings, so life, red life and the slot's scale are set again.
  w.d = w.AddFighter(1, file, 1, 40 * 128, 1);
  ASSERT_NE(w.d, nullptr);
  PlayerSlots[1].active = 1;
  PlayerSlots[1].damageScale = 1.0f;
  w.d->life = w.d->redLife = kLifeMax;
  w.Exchange();
  ASSERT_EQ(w.d->reactionRow, kHitRow);
  int32_t start = w.d->x;
  int frames = 0;
  bool sawPattern = false;
  while (w.d->reactionTimer != 0 && frames < 60) {
    // Pending hit-stop is moved over by hand because the loop steps only this one fighter. Without
    // it, stops added during the reaction would never count.
    w.d->hitStop = w.d->hitStop + w.d->pendingHitStop;
    w.d->pendingHitStop = 0;
    testsupport::BattleTestWorld::Step(w.d);
    sawPattern = sawPattern || w.d->pattern == kHitPattern;
    ++frames;
  }
  EXPECT_TRUE(sawPattern);
  EXPECT_EQ(w.d->reactionTimer, 0);
  EXPECT_GT(w.d->x, start) << "knocked back away from the attacker";
  // 8 frames of hit-stop and the step's 15 give about 23, and the limits leave some room on both
  // sides. A timer that never runs out stops the loop at 60 and fails the check.
  EXPECT_GE(frames, 15) << "the hit-stop and the step's time";
  EXPECT_LT(frames, 40);
}

}  // namespace

namespace {

// Loads a four-entry character list for tests whose rules read the giant flag or tag type: 0 is
// plain, 1 and 2 have giant flags 1 and 2, and 3 has tag type 1.
class CastHits : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::CharaSelectPlan list;
    auto entry = [](int number, const char* name, const char* giant, const char* tag) {
      testsupport::CharaSelectEntryPlan e = testsupport::CharaSelectEntryPlan::Of(number, name, name);
      e.giantFlag = giant;
      e.tagType = tag;
      return e;
    };
    list.entries = {entry(0, "plain", "0", "0"), entry(1, "towering", "1", "0"), entry(2, "looming", "2", "0"),
                    entry(3, "paired", "0", "1")};
    LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
    RoundsToWin = 2;
    RoundWins[0] = RoundWins[1] = 0;
  }
  // The list is global, so it is released for the tests that run without one.
  void TearDown() override { FreeCharaList(); }
};

// Both giant kinds take no reaction row when knocked out and ask for pattern 44, or 45 when the
// knock-out decides the match. Alive, only kind 2 treats airborne reactions differently.
TEST_F(CastHits, GiantRules) {
  struct Case {
    const char* what;
    uint8_t chara;
    int32_t life;
    // A negative time makes the hit's step airborne. Kind 2 then gets row 2, which here happens to
    // be kGuardRow; the contact is still a hit, not a guard.
    int32_t stepTime;
    uint8_t wins;
    int reactionRow;
    int16_t requested;
  };
  const std::vector<Case> cases = {
      {"plain knock-out", 0, 500, 15, 0, kHitRow, kHitPattern},
      {"giant 1 knocked out", 1, 500, 15, 0, 255, 44},
      {"giant 1 knocked out, match over", 1, 500, 15, 1, 255, 45},
      {"giant 2 knocked out", 2, 500, 15, 0, 255, 44},
      {"giant 2 keeps a ground reaction", 2, kLifeMax, 15, 0, kHitRow, kHitPattern},
      {"giant 2 turns an airborne reaction into 2", 2, kLifeMax, -5, 0, kGuardRow, kGuardPattern},
      {"giant 1 alive", 1, kLifeMax, -5, 0, kHitRow, kHitPattern},
  };
  for (const Case& c : cases) {
    HitWorld w(BaseAttack());
    // Set after construction because HitWorld rewrites the reaction table each time.
    LoadedVectorTables.reactions[kHitRow].steps[0].time = c.stepTime;
    RoundWins[0] = c.wins;
    w.d->chara = c.chara;
    w.d->life = c.life;
    w.Exchange();
    EXPECT_EQ(w.d->reactionRow, c.reactionRow) << c.what;
    EXPECT_EQ(w.d->requestedPattern, c.requested) << c.what;
  }
}

// Tag type 1 raises the damage by 3.5 percent, from 1000 to 1035. The same fighter as character 0
// takes the plain 1000, so the list entry alone makes the difference.
TEST_F(CastHits, TagTypeOneTakesMore) {
  HitWorld w(BaseAttack());
  w.d->chara = 3;
  EXPECT_EQ(ComputeDamage(w.d, w.m, 1000, 1), 1035);
  w.d->chara = 0;
  EXPECT_EQ(ComputeDamage(w.d, w.m, 1000, 1), 1000);
}

// Only the detection runs: a giant must not even get a contact, so the hit pass has nothing to
// turn into a throw.
TEST_F(CastHits, GiantsAreNotThrown) {
  kvt6::Attack a = BaseAttack();
  a.ATNG = 1;
  a.ATGD = 0;
  HitWorld w(a);
  w.d->chara = 1;
  DetectThrowHits(w.m);
  EXPECT_EQ(w.d->contactCount, 0);
}

}  // namespace

namespace {

// The finish list is read under the character the slot redirects to, not the fighter's own. Slots
// 0 and 1 are point fighters and follow charaNum1; slots 2 and 3 are second members and follow
// charaNum2.
TEST(HitApplication, TheFinishKindFollowsTheSlotsRedirect) {
  testsupport::CharaSelectPlan list;
  testsupport::CharaSelectEntryPlan first = testsupport::CharaSelectEntryPlan::Of(0, "first", "first");
  first.charaNum1 = "finisher";
  first.charaNum2 = "second";
  list.entries = {first, testsupport::CharaSelectEntryPlan::Of(1, "plain", "plain"),
                  testsupport::CharaSelectEntryPlan::Of(4, "finisher", "finisher"),
                  testsupport::CharaSelectEntryPlan::Of(5, "second", "second")};
  LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
  testsupport::FinishListPlan finish;
  // A pattern in the first column gives kFinishAd and one in the second kFinishLa. Character 0
  // lists 60 in the first but 4 has it in the second, so kFinishLa for character 0 proves the
  // redirect was followed.
  finish.entries = {{0, "60", std::nullopt}, {1, "60", std::nullopt}, {4, std::nullopt, "60"}, {5, "61", "60"}};
  ReadFinishList(testsupport::WriteFinishListText(finish).c_str());
  struct Case {
    uint8_t chara, slot;
    int pattern, kind;
  };
  // Character 0 redirects its point fighter to 4 and a second member to 5.
  for (Case c : {Case{0, 0, 60, kFinishLa}, Case{0, 1, 60, kFinishLa}, Case{0, 2, 61, kFinishAd},
                 Case{0, 3, 60, kFinishLa}, Case{1, 0, 60, kFinishAd}, Case{1, 2, 60, kFinishAd},
                 Case{1, 0, 61, kFinishPlain}}) {
    BattleObject m = {};
    m.kind = kObjectFighter;
    m.chara = c.chara;
    m.slot = c.slot;
    m.pattern = c.pattern;
    EXPECT_EQ(DecideFinishKind(&m), c.kind) << int(c.chara) << " " << int(c.slot) << " " << c.pattern;
    // The decision is also kept in a global, which must match the returned value even when it is
    // kFinishPlain.
    EXPECT_EQ(FinishKindLast, c.kind);
  }
  FreeFinishList();
  FreeCharaList();
}

// A decision to guard left standing from before the hit must not survive it, so a nonzero value is
// set first and has to come back as 0.
TEST(HitApplication, AHitClearsTheComputersGuardDecision) {
  HitWorld w(BaseAttack());
  w.d->cpuGuardState = 11;
  w.Exchange();
  EXPECT_EQ(w.d->reactionRow, kHitRow);
  EXPECT_EQ(w.d->cpuGuardState, 0);
}

}  // namespace

namespace {

// A real hit on a free standing fighter, then the defender's own updates: the
// reaction's steps, a wall bounce and the push at the edge handed back to the
// attacker. The hit's reaction outlives the free status the stun state leaves.
TEST(HitApplication, AfterTheHitTheStateMachineCarriesTheReaction) {
  constexpr int16_t kSecondStep = 32;
  // The wall stands at x 65536, so this start leaves the defender 100 short of it.
  constexpr int32_t kNearWall = 65536 - 100;
  struct Case {
    const char* what;
    int32_t defenderX;
    std::function<void(ReactionRow& row)> row;
    // Checked after each step, because the state looked for may last only a moment. It gets the
    // attacker's starting x to tell whether the push reached it.
    std::function<bool(const BattleObject* d, const BattleObject* m, int32_t attackerStart)> done;
  };
  const std::vector<Case> cases = {
      {"an airborne step lands into the next step", 40 * 128,
       [](ReactionRow& r) {
         // Time -1 holds the first step until landing. The second step takes vectors[0], which is
         // zero, and so adds no knock-back of its own.
         r.stepCount = 2;
         r.steps[0].time = -1;
         r.steps[1] = {0, kSecondStep, kSecondStep, 10, 0, 0};
       },
       [](const BattleObject* d, const BattleObject*, int32_t) {
         return d->pattern == kSecondStep && d->reactionStep == 1 && d->y == 0 && d->landedFlag == 1;
       }},
      {"a bouncing step meets the wall", kNearWall, [](ReactionRow& r) { r.steps[0].flags = 1; },
       [](const BattleObject* d, const BattleObject*, int32_t) {
         return d->pattern == 26 && d->reactionRow == 7 && d->facing == 1 && d->wallSide == 1;
       }},
      {"the push at the edge goes to the attacker", kNearWall, [](ReactionRow& r) { r.steps[0].param = 30; },
       [](const BattleObject* d, const BattleObject* m, int32_t start) {
         return d->x == 65536 && m->x < start;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HitWorld w(BaseAttack());
    // The row is edited before the defender is built, since the stun frame below is made airborne
    // or standing by the sign of the step's time.
    c.row(LoadedVectorTables.reactions[kHitRow]);
    // Row 7 is blank in HitWorld; the wall bounce moves the defender to it and needs its pattern
    // 26.
    LoadedVectorTables.reactions[7] = Row(26, 26, 10);
    // The defender's patterns: standing, the stun of the hit (taking the
    // knock-back at its entry, airborne for an airborne step), the second step and
    // the wall bounce.
    FramePlan standing;
    standing.hrnm = hits::Body();
    kvt6::Frame stun = testsupport::StatusFrame(200, 1, LoadedVectorTables.reactions[kHitRow].steps[0].time < 0 ? 1 : 0, 0);
    kvt6::Vector motion;
    motion.mode = 0x11;
    stun.status->vector = motion;
    kvt6::File file = testsupport::FileOf({testsupport::MakePattern(0, {hits::MakeFrame(standing)}),
                                           testsupport::MakePattern(26, {testsupport::StatusFrame(200, 1, 0, 0)}),
                                           testsupport::MakePattern(kHitPattern, {stun}),
                                           testsupport::MakePattern(kSecondStep, {testsupport::StatusFrame(200, 1, 0, 0)})});
    w.d = w.AddFighter(1, file, 1, c.defenderX, 1);
    ASSERT_NE(w.d, nullptr);
    PlayerSlots[1].active = 1;
    PlayerSlots[1].damageScale = 1.0f;
    w.d->life = w.d->redLife = kLifeMax;
    // Keeps the usual distance of 40 * 128 between the two, so the attack still reaches a defender
    // near the wall.
    w.m->x = c.defenderX - 40 * 128;
    const int32_t attackerStart = w.m->x;
    w.Exchange();
    ASSERT_EQ(w.d->reactionRow, kHitRow);
    bool reached = false;
    for (int frame = 0; frame < 90 && !reached; ++frame) {
      w.d->hitStop += w.d->pendingHitStop;
      w.d->pendingHitStop = 0;
      // Only the defender is stepped, so a change in the attacker's x comes from the push handed
      // back and not from its own movement.
      testsupport::BattleTestWorld::Step(w.d);
      reached = c.done(w.d, w.m, attackerStart);
    }
    EXPECT_TRUE(reached) << "pattern " << w.d->pattern << " step " << int(w.d->reactionStep) << " x " << w.d->x
                         << " y " << w.d->y << " attacker " << w.m->x - attackerStart;
  }
}

}  // namespace

namespace {

// What the HUD reads after the hit pass: the attacker side's combo record and log,
// its counter banner, both sides' hit messages and the defender side's life flash.
TEST(HitApplication, TheHudIsFedByTheHitPass) {
  struct Case {
    const char* what;
    std::function<void(HitWorld& w)> setUp;
    int32_t damage, attackPower, redDamage;  // the attacker side's current combo record
    int16_t logHits;
    int32_t counterDisplay;
    int attackerMessage, defenderMessage;  // -1 none
    int32_t lifeFlash;
    // Follows the base damage, not the life taken: a defender at 2000 life loses 906 instead of
    // 1000, yet the score is 30 in both cases. Practice and versus play give none.
    uint32_t score;  // the attacker side's, by the base damage
  };
  auto none = [](HitWorld&) {};
  const std::vector<Case> cases = {
      {"a hit", none, 1000, 1000, 200, 1, 0, -1, -1, 24, 30},
      {"a defender low on life: the score takes the base damage", [](HitWorld& w) { w.d->life = 2000; }, 906, 1000,
       181, 1, 0, -1, -1, 24, 30},
      {"no score in versus play", [](HitWorld&) { GameMode = GameMode::VsPlayer; }, 1000, 1000, 200, 1, 0, -1, -1,
       24, 0},
      {"a counter hit shows the banner", [](HitWorld& w) { w.d->statusCT = 1; }, 1000, 1000, 200, 1, 60, -1, -1,
       24, 30},
      {"no banner while the attacker's counter mark holds",
       [](HitWorld& w) {
         // A counter normally sets the banner to 60; the mark on the attacker suppresses it
         // without changing the damage.
         w.d->statusCT = 1;
         w.m->hitStopShareMark = 1;
       },
       1000, 1000, 200, 1, 0, -1, -1, 24, 30},
      {"a critical tells the attacker's side",
       [](HitWorld&) {
         GameMode = GameMode::Practice;
         TrainingSettings.critical = 2;
         TrainingSettings.knockOutSetting = 4;
       },
       1150, 1000, 200, 1, 0, 4, -1, 24, 0},  // practice: no score
      {"a light guard tells the defender's side",
       [](HitWorld& w) {
         w.d->lastDirection = 4;
         w.row.IsExGuard = 1;
         w.d->instantGuardState = 10;
       },
       0, 0, 0, 0, 0, -1, 0, 0, 0},
      {"a guard crush tells the defender's side",
       [](HitWorld& w) {
         w.d->lastDirection = 4;
         w.d->guardGauge = 100.0f;
       },
       0, 0, 0, 0, 0, -1, 12, 0, 0},
  };
  auto message = [](int side) {
    const HitMessageEntry& e = HitMessageQueue[side].entries[0];
    // An empty entry is told by its state, not its id, because id 0 is a real message, the one for
    // the light guard.
    return e.state == 0 ? -1 : e.id;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameMode = 0;
    TrainingSettings = {};
    HitWorld w(BaseAttack());
    ASSERT_TRUE(w.m && w.d);
    // HitWorld does not clear the HUD state itself, so a life flash from an earlier case would
    // otherwise fail the guard cases.
    HudSideState[0] = HudSideState[1] = {};
    c.setUp(w);
    w.Exchange();
    const SideBattleRecord& r = SideRecords[0];
    // The index is masked to one bit, so it picks one of two alternating records however far it
    // has counted.
    const ComboRecord& record = r.comboRecords[r.comboRecordIndex & 1];
    EXPECT_EQ(record.damage, c.damage);
    EXPECT_EQ(record.attackPower, c.attackPower);
    EXPECT_EQ(record.redDamage, c.redDamage);
    EXPECT_EQ(r.comboLog[r.comboRingIndex].hits, c.logHits);
    EXPECT_EQ(r.comboLog[r.comboRingIndex].damage, c.damage);
    EXPECT_EQ(r.counterDisplay, c.counterDisplay);
    EXPECT_EQ(message(0), c.attackerMessage);
    EXPECT_EQ(message(1), c.defenderMessage);
    EXPECT_EQ(HudSideState[1].lifeFlash, c.lifeFlash);
    EXPECT_EQ(HudSideState[0].lifeFlash, 0);
    EXPECT_EQ(r.score, c.score);
  }
  // The loop resets these only before a case, so they are put back once more for the tests that
  // follow.
  GameMode = 0;
  TrainingSettings = {};
}

}  // namespace

namespace {

// With SPCritical in the attacker's command data, a first draw that is a multiple
// of 8 makes a guarded contact a hit.
TEST(HitApplication, ASpecialCriticalTurnsAGuardIntoAHit) {
  int special = -1, plain = -1;
  // Looks for seeds by trying them instead of relying on fixed ones, so the cases hold whatever
  // values the generator gives. A seed found earlier may be replaced by a later one of the same
  // kind, which serves equally well.
  for (int seed = 1; seed < 500 && (special < 0 || plain < 0); ++seed) {
    SeedRandomStream(seed, kGlobalRandomStream);
    (NextRandom() % 8 == 0 ? special : plain) = seed;
  }
  ASSERT_TRUE(special > 0 && plain > 0);
  struct Case {
    const char* what;
    int seed;
    uint8_t spCritical;
    int32_t life;
    uint8_t guarding;
  };
  const Case cases[] = {
      {"a draw of a multiple of 8", special, 1, 10400, 0},
      {"another draw", plain, 1, 11400, 1},
      {"without SPCritical", special, 0, 11400, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HitWorld w(BaseAttack());
    CommandData* data = new CommandData();
    data->SPCritical = c.spCritical;
    PlayerSlots[0].commandData = data;
    // The hit pass reaches the command data through the attacker's own slot, so the link is set
    // along with the data.
    w.m->ownSlot = &PlayerSlots[0];
    w.d->lastDirection = 4;
    // Seeded last, directly before the exchange, because the rule depends on the first draw; a
    // draw in between would spoil the chosen seed.
    SeedRandomStream(c.seed, kGlobalRandomStream);
    w.Exchange();
    EXPECT_EQ(w.d->life, c.life);
    EXPECT_EQ(w.d->guarding, c.guarding);
    EXPECT_EQ(w.d->reactionRow, c.guarding ? kGuardRow : kHitRow);
    // The slot's data was allocated by this case, so it is freed here and the pointer cleared, or
    // the global slot would keep pointing at freed memory.
    FreeCommandData(PlayerSlots[0].commandData);
    PlayerSlots[0].commandData = nullptr;
  }
}

}  // namespace
