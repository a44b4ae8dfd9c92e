// The damage formula, proration and the combo log, the score, the circuit meter with
// its modes, and the strain gauge.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/DamageGauges.h"
#include "scenes/BattleServices.h"
#include "scenes/PlayerSetup.h"
#include "support/battle_objects.h"

namespace {

namespace kvt6 = testsupport::kvt6;

// Fixture for the tests that need live fighters: the attacker is on side 0, the defender on side
// 1. It sets the factors of the damage formula to a neutral 1.0, so a case changes what it is
// about and the rest multiplies out. A test writes its state after construction, because the
// constructor starts with Reset() and would wipe it.
struct DamageWorld : testsupport::BattleTestWorld {
  BattleObject* m = nullptr;  // attacker, side 0
  BattleObject* d = nullptr;  // defender, side 1
  // Both fighters read this row: the Heat case sets the attacker's ratio here and the Max case the
  // defender's. A change to it is therefore seen by both sides.
  TypeRow& row = TypeRows[0];

  DamageWorld() {
    // Run here as well as in the destructor, so values left behind by another test cannot leak
    // into this one.
    Reset();
    // Pattern 0 is the standing pose both fighters start in. Pattern 1 differs in its frame
    // status, and the crouching case switches the defender to it.
    kvt6::File f = testsupport::FileOf({testsupport::MakePattern(0, {testsupport::StatusFrame(200)}),
                                        testsupport::MakePattern(1, {testsupport::StatusFrame(200, 1, 2)})});
    m = AddFighter(0, f, 0, 0);
    d = AddFighter(1, f, 1, 0);
    PlayerSlots[0].active = PlayerSlots[1].active = 1;
    PlayerSlots[0].damageScale = PlayerSlots[1].damageScale = 1.0f;
    SideRecords[0].sizeScale = SideRecords[1].sizeScale = 1.0f;
    // Reset() has just zeroed the rows, so the neutral values have to be written after it.
    row.DamageVal_Ground = row.DamageVal_Air = row.DamageVal_Crouch = 1.0f;
    row.MC_PlusVal = 1.0f;
    row.MagicCircuitMax = 30000;
  }
  ~DamageWorld() { Reset(); }

  // Puts the globals these tests write back to a fixed start. DamageLevel is 2 because that level
  // leaves damage unchanged: a base of 1000 stays 1000, against 400 at level 0 and 1800 at level
  // 4.
  static void Reset() {
    std::memset(TypeRows, 0, sizeof TypeRows);
    std::memset(PlayerSetups, 0, sizeof PlayerSetups);
    DamageLevel = 2;
    JudgeState = 0;
    GameMode = 0;
    HumanSide = 0;
    SpecialArcade = 0;
    FinalRound = 0;
    BattlePhase = 0;
    TrainingSettings = {};
    InitArcadeProgress();
    // A fixed seed makes the random draws repeat from run to run.
    SeedRandomStream(77, kGlobalRandomStream);
  }
};

// Each case starts from a hit that deals exactly its base of 1000, changes one circumstance and
// compares the result. Fractions are cut off, not rounded: 1000 x 31/32 is 968.75 and gives 968.
TEST(Damage, ComputedByHand) {
  struct Case {
    const char* what;
    int32_t base;
    // Applied to a fresh world just before the damage is computed.
    std::function<void(DamageWorld& w)> setUp;
    int32_t damage;
  };
  // The life cases sit on the borders of a bar of 11400: 8550, 5700 and 2850 are its quarters, and
  // a step counts once life is below the border. Each step takes 1/32 off, giving 31/32, 30/32 and
  // 29/32. Earlier hits of the combo lower the same numerator: 4 hits leave 28/32, or 875, and
  // from 31 hits on it stays at 1/32, or 31.
  const std::vector<Case> cases = {
      {"full life", 1000, [](DamageWorld&) {}, 1000},
      {"below three quarters", 1000, [](DamageWorld& w) { w.d->life = 8549; }, 968},
      {"below a half", 1000, [](DamageWorld& w) { w.d->life = 5699; }, 937},
      {"below a quarter: 29/32", 1000, [](DamageWorld& w) { w.d->life = 2849; }, 906},
      {"a quarter is not below it", 1000, [](DamageWorld& w) { w.d->life = 2850; }, 937},
      {"fifth hit: divisor 28", 1000, [](DamageWorld&) { SideRecords[0].comboLog[0].hits = 4; }, 875},
      {"32nd hit: divisor 1", 1000, [](DamageWorld&) { SideRecords[0].comboLog[0].hits = 31; }, 31},
      {"beyond: divisor stays 1", 1000, [](DamageWorld&) { SideRecords[0].comboLog[0].hits = 60; }, 31},
      {"the current entry counts", 1000,
       [](DamageWorld&) {
         // Entry 0 has no hits and would give 1000, so 875 proves that the entry is picked by
         // comboRingIndex.
         SideRecords[0].comboRingIndex = 3;
         SideRecords[0].comboLog[3].hits = 4;
       },
       875},
      {"proration 50", 1000, [](DamageWorld&) { SideRecords[0].comboLog[0].proration = 50; }, 500},
      {"damage level 0", 1000, [](DamageWorld&) { DamageLevel = 0; }, 400},
      {"damage level 4", 1000, [](DamageWorld&) { DamageLevel = 4; }, 1800},
      {"damage level above 4 is clamped", 1000, [](DamageWorld&) { DamageLevel = 9; }, 1800},
      {"damage level below 0 is clamped", 1000, [](DamageWorld&) { DamageLevel = -3; }, 400},
      {"attacker in Heat", 1000,
       [](DamageWorld& w) {
         w.m->circuitMode = CircuitMode::Heat;
         w.row.AttackRatio_Heat = 1.2f;
       },
       1200},
      {"defender in Max", 1000,
       [](DamageWorld& w) {
         w.d->circuitMode = CircuitMode::Max;
         w.row.DefenceRatio_Max = 0.5f;
       },
       500},
      {"a defence of 0 counts as 1", 1000, [](DamageWorld& w) { w.d->circuitMode = CircuitMode::BloodHeat; }, 1000},
      {"side size", 1000, [](DamageWorld&) { SideRecords[0].sizeScale = 1.5f; }, 1500},
      {"damage scale of the slot", 1000, [](DamageWorld& w) { w.d->ownSlot->damageScale = 0.5f; }, 500},
      {"strain 10000 caps at 45%", 1000, [](DamageWorld& w) { w.m->strainGauge = 10000; }, 450},
      {"locked strain 5000: 50%", 1000,
       [](DamageWorld& w) {
         // A locked gauge uses a steeper scale than a free one: 5000 gives 50 percent here, but 72
         // percent without the lock.
         w.m->strainGauge = 5000;
         w.m->strainDelay = kStrainLocked;
       },
       500},
      {"locked strain 10000: no cap", 1000,
       [](DamageWorld& w) {
         // StrainDamagePercent returns 0 for this state, yet the hit deals its full 1000. A
         // percentage of 0 therefore means no reduction here, not no damage.
         w.m->strainGauge = 10000;
         w.m->strainDelay = kStrainLocked;
       },
       1000},
      {"braced", 1000, [](DamageWorld& w) { w.d->ownSlot->braceState = 2; }, 700},
      {"down row", 1000, [](DamageWorld& w) { w.d->reactionRow = 98; }, 420},
      {"airborne reaction", 1000, [](DamageWorld& w) { w.d->reactionTimer = -3; }, 420},
      {"crouching", 1000,
       [](DamageWorld& w) {
         w.row.DamageVal_Crouch = 0.8f;
         testsupport::BattleTestWorld::Show(w.d, 1);
       },
       800},
      {"arcade stage 4 against the human", 1000,
       [](DamageWorld&) {
         // The human is the defender, so the stage reached by that side raises the damage of the
         // opponent's hits.
         GameMode = GameMode::Arcade;
         HumanSide = 1;
         SideArcadeProgress[1].stageIndex = 4;
       },
       1155},
      {"arcade stage 12", 1000,
       [](DamageWorld&) {
         GameMode = GameMode::Arcade;
         HumanSide = 1;
         SideArcadeProgress[1].stageIndex = 12;
       },
       1445},
      {"arcade: the human's own hits", 1000,
       [](DamageWorld&) {
         // Same stage as above, but now the human is the attacker, and the hit gets no raise.
         GameMode = GameMode::Arcade;
         HumanSide = 0;
         SideArcadeProgress[0].stageIndex = 4;
       },
       1000},
      {"special arcade", 1000,
       [](DamageWorld&) {
         // With this flag set the stage no longer counts, although the setup is otherwise that of
         // the 1155 case.
         GameMode = GameMode::Arcade;
         SpecialArcade = 1;
         HumanSide = 1;
         SideArcadeProgress[1].stageIndex = 4;
       },
       1000},
      {"one-round arcade, both terms", 1000,
       [](DamageWorld&) {
         GameMode = GameMode::OneRoundArcade;
         HumanSide = 1;
         SideArcadeProgress[1].stageIndex = 40;
       },
       1120},  // 1000 + 120; divisor 32 (D is the human)
      {"base 0 gives 0", 0, [](DamageWorld&) {}, 0},
  };
  for (const Case& c : cases) {
    // A new world per case, since the setups write to globals that would otherwise carry over into
    // the next case.
    DamageWorld w;
    ASSERT_TRUE(w.m && w.d);
    c.setUp(w);
    EXPECT_EQ(ComputeDamage(w.d, w.m, c.base, 1), c.damage) << c.what;
  }
}

// When the formula comes out at 0, a hit with a base above 0 still deals 1 to 10 points, drawn at
// random. A base of 0 stays 0 but uses up a draw as well, so the number of draws does not depend
// on the base.
TEST(Damage, NothingLeftDrawsTheFloorFromTheSharedStream) {
  struct Case {
    int32_t base;
    bool zero;
  };
  for (Case c : {Case{10, false}, Case{0, true}}) {
    DamageWorld w;
    SideRecords[0].comboLog[0].hits = 31;  // 1 x 10 / 32 = 0
    // The stream is seeded, read once and seeded again, so ComputeDamage draws the same number as
    // r and the expected floor can be worked out from it.
    SeedRandomStream(5, kGlobalRandomStream);
    int r = NextRandom();
    SeedRandomStream(5, kGlobalRandomStream);
    int before = RandomDrawCount;
    EXPECT_EQ(ComputeDamage(w.d, w.m, c.base, 1), c.zero ? 0 : 1 + r % 10) << c.base;
    EXPECT_EQ(RandomDrawCount - before, 1) << "the draw is made either way";
  }
}

// The last argument of ComputeDamage separates a real hit (1) from a call that writes the
// defender's message counters (0). The real hit marks the brace on the slot and leaves the
// counters alone.
TEST(Damage, BraceMarksAndTheCounterPair) {
  DamageWorld w;
  w.d->ownSlot->braceState = 2;
  // 9 is a marker that differs from both values written later, 2 and 0, so an untouched pair can
  // be told from a written one.
  HitMessageQueue[1].counters[0] = 9;
  HitMessageQueue[1].counters[1] = 9;
  ComputeDamage(w.d, w.m, 100, 1);
  EXPECT_EQ(HitMessageQueue[1].counters[0], 9) << "a real hit leaves the pair";
  EXPECT_EQ(w.d->ownSlot->braceHit, 1);
  EXPECT_EQ(w.d->damageScaleShown, 1);
  ComputeDamage(w.d, w.m, 100, 0);
  EXPECT_EQ(HitMessageQueue[1].counters[0], 2);
  EXPECT_EQ(HitMessageQueue[1].counters[1], 0);
}

// Mode 0 keeps the smaller value, mode 1 multiplies as percentages (50 x 80 / 100 = 40), mode 2
// subtracts (60 - 20 = 40), and the unknown mode 7 changes nothing. A stored 0 means no proration
// yet and counts as 100, so mode 2 with 20 gives 80. Results stop at 1: 100 - 120 and 1 x 50 / 100
// both end there, since a stored 0 would read as full damage again.
TEST(Combo, Proration) {
  struct Case {
    int16_t entry;
    int32_t value;
    int mode;
    int16_t result;
  };
  const std::vector<Case> cases = {
      {0, 80, 0, 80},  {90, 80, 0, 80},  {70, 80, 0, 70},  {0, 80, 1, 80},  {50, 80, 1, 40},
      {0, 20, 2, 80},  {0, 120, 2, 1},   {60, 20, 2, 40},  {60, 20, 7, 60}, {1, 50, 1, 1},
  };
  for (const Case& c : cases) {
    DamageWorld w;
    SideRecords[0].comboLog[0].proration = c.entry;
    ApplyProration(c.value, w.m, c.mode);
    EXPECT_EQ(SideRecords[0].comboLog[0].proration, c.result) << c.entry << " " << c.value << " " << c.mode;
    EXPECT_EQ(SideRecords[0].currentProration, c.result);
  }
}

// The entry's hits and the side's total are separate counts. A running status timer holds back the
// first but not the second, while ATF1 bit 0x20 stops both. ATF1 bit 4 leaves the hit counted and
// skips its proration.
TEST(Combo, CountingHits) {
  struct Case {
    const char* what;
    uint32_t ATF1;
    int16_t ATHS;
    uint8_t ATHT;
    int16_t status0;
    // A recovery try marks the entry as escaped when the combo already had hits: 2 earlier hits
    // set the mark, 0 do not.
    uint8_t tried;
    int16_t hitsBefore;
    int16_t hits;
    int32_t total;
    int16_t proration;
    uint8_t escaped;
  };
  const std::vector<Case> cases = {
      {"a hit", 0, 0, 0, 0, 0, 0, 1, 1, 0, 0},
      {"prorated", 0, 80, 1, 0, 0, 0, 1, 1, 80, 0},
      {"proration off", 4, 80, 1, 0, 0, 0, 1, 1, 0, 0},
      {"not counted", 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"a status timer keeps the entry", 0, 0, 0, 5, 0, 0, 0, 1, 0, 0},
      {"escaped after a recovery try", 0, 0, 0, 0, 1, 2, 3, 1, 0, 1},
      {"a first hit is not escaped", 0, 0, 0, 0, 1, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    DamageWorld w;
    FrameAttack a = {};
    a.ATF1 = c.ATF1;
    // ATHS is the proration value and ATHT the mode it is applied with: 80 in mode 1 on a fresh
    // entry gives 80.
    a.ATHS = c.ATHS;
    a.ATHT = c.ATHT;
    w.d->statusTimers[0] = c.status0;
    w.d->recoveryTried = c.tried;
    ComboLogEntry& e = SideRecords[0].comboLog[0];
    e.hits = c.hitsBefore;
    e.idle = 9;
    CountComboHit(w.m, &a, w.d);
    EXPECT_EQ(e.hits, c.hits) << c.what;
    EXPECT_EQ(SideRecords[0].totalHits, c.total) << c.what;
    EXPECT_EQ(e.proration, c.proration) << c.what;
    EXPECT_EQ(e.escaped, c.escaped) << c.what;
  }
}

// Closing an entry keeps it and moves on if it holds a combo of at least two hits and there is
// room. Otherwise the entry is cleared and used again.
TEST(Combo, TheLogRing) {
  DamageWorld w;
  SideBattleRecord& r = SideRecords[0];
  // With a limit of 2 the ring may use entries 0 and 1. Moving on from 1 would reach the limit, so
  // that entry is cleared in place, even though it holds a combo.
  r.comboRingLimit = 2;
  r.comboLog[0].hits = 1;
  r.comboLog[0].damage = 50;
  NextComboLogEntry(&r);
  EXPECT_EQ(r.comboRingIndex, 0) << "a single hit is no combo";
  EXPECT_EQ(r.comboLog[0].damage, 0);
  r.comboLog[0].hits = 3;
  AddComboDamage(&r, 120);
  AddComboDamage(&r, 0);
  EXPECT_EQ(r.comboLog[0].damage, 120);
  NextComboLogEntry(&r);
  EXPECT_EQ(r.comboRingIndex, 1);
  EXPECT_EQ(r.comboLog[0].closed, 1);
  EXPECT_EQ(r.comboLog[0].damage, 120);
  r.comboLog[1].hits = 2;
  NextComboLogEntry(&r);
  EXPECT_EQ(r.comboRingIndex, 1) << "the limit stops the ring";
  EXPECT_EQ(r.comboLog[1].hits, 0);
  // The limit is now far out of reach, which leaves the end of the eight entries as the reason for
  // going back to 0.
  r.comboRingLimit = 255;
  r.comboRingIndex = 7;
  r.comboLog[7].hits = 2;
  NextComboLogEntry(&r);
  EXPECT_EQ(r.comboRingIndex, 0) << "7 wraps to 0";
}

// Points rise in steps with the damage: below 100 gives 1, exactly 100 gives 2, and 2000 gives
// 100. They are paid in Arcade and TagBattle to a fighter with controller 0. The return value and
// the amount added to the side's score must agree.
TEST(Score, Rows) {
  struct Case {
    uint32_t mode;
    uint8_t controller;
    int32_t damage;
    int32_t points;
  };
  const std::vector<Case> cases = {
      {GameMode::Arcade, 0, 0, 1},      {GameMode::Arcade, 0, 99, 1},     {GameMode::Arcade, 0, 100, 2},
      {GameMode::Arcade, 0, 499, 8},    {GameMode::Arcade, 0, 1999, 80},  {GameMode::Arcade, 0, 2000, 100},
      {GameMode::Arcade, 1, 500, 0},    {GameMode::VsPlayer, 0, 500, 0},  {GameMode::VsCpu, 0, 500, 0},
      {GameMode::Practice, 0, 500, 0},  {GameMode::TagBattle, 0, 500, 10},
  };
  for (const Case& c : cases) {
    DamageWorld w;
    // Set after the world is built, because its constructor puts GameMode back to 0.
    GameMode = c.mode;
    w.m->controller = c.controller;
    EXPECT_EQ(ScoreForDamage(w.m, c.damage), c.points) << c.mode << " " << c.damage;
    EXPECT_EQ(SideRecords[0].score, static_cast<uint32_t>(c.points));
  }
  DamageWorld w;
  GameMode = GameMode::Arcade;
  FinalRound = 255;
  EXPECT_EQ(ScoreForDamage(w.m, 500), 0);
  // Cleared again so that the second 0 can come from JudgeState alone.
  FinalRound = 0;
  JudgeState = 1;
  EXPECT_EQ(ScoreForDamage(w.m, 500), 0);
}

// ---------------------------------------------------------------- circuit

TEST(Circuit, MeterGainsByKindAndScale) {
  struct Case {
    const char* what;
    int32_t amount;
    // Kind 1 is a gain from guarding and pauses for 10, kind 2 a gain from being hit and pauses
    // for 20. Kind 0 starts no pause.
    int kind, scaled;
    std::function<void(DamageWorld& w)> setUp;
    int32_t meter;
    int16_t gainPause;
  };
  const std::vector<Case> cases = {
      {"plain", 500, 0, 1, [](DamageWorld&) {}, 1500, 0},
      {"scaled", 500, 0, 1, [](DamageWorld& w) { w.row.MC_PlusVal = 1.5f; }, 1750, 0},
      {"unscaled", 500, 0, 0, [](DamageWorld& w) { w.row.MC_PlusVal = 1.5f; }, 1500, 0},
      {"short countdown", 500, 0, 0, [](DamageWorld& w) { w.m->shortCountdown = 5; }, 1050, 0},
      {"guard gain pauses", 500, 1, 1, [](DamageWorld&) {}, 1500, 10},
      {"hit-taken gain pauses", 500, 2, 1, [](DamageWorld&) {}, 1500, 20},
      {"a loss is not scaled", -300, 0, 1, [](DamageWorld& w) { w.row.MC_PlusVal = 2.0f; }, 700, 0},
      {"not below 0", -3000, 0, 1, [](DamageWorld&) {}, 0, 0},
      {"in a mode", 500, 1, 1, [](DamageWorld& w) { w.m->circuitMode = CircuitMode::Heat; }, 1000, 10},
      {"disabled", 500, 1, 1, [](DamageWorld& w) { w.m->circuitMode = CircuitMode::Disabled; }, 1000, 0},
      {"in break", 500, 0, 1,
       [](DamageWorld& w) {
         w.m->breakTimer = 100;
       },
       1000, 0},
      {"judged", 500, 1, 1, [](DamageWorld&) { JudgeState = 1; }, 1000, 0},
      {"a type without a meter maximum stays empty", 500, 0, 1, [](DamageWorld& w) { w.row.MagicCircuitMax = 0; }, 0,
       0},
  };
  for (const Case& c : cases) {
    DamageWorld w;
    w.m->circuitMeter = 1000;
    c.setUp(w);
    AddMeter(w.m, c.amount, c.kind, c.scaled);
    EXPECT_EQ(w.m->circuitMeter, c.meter) << c.what;
    // Matters most for the type with a maximum of 0: its empty meter equals its maximum, and that
    // must not count as full.
    EXPECT_NE(w.m->circuitMode, CircuitMode::Max) << c.what;
    EXPECT_EQ(w.m->gainPause, c.gainPause) << c.what;
  }
}

// An effect has no meter of its own to fill: the gain goes to the fighter that owns it and is
// logged in the combo record of that fighter's side.
TEST(Circuit, AnEffectGainsForItsRootFighter) {
  DamageWorld w;
  BattleObject* e = w.AddEffect(testsupport::FileOf({testsupport::MakePattern(0, {testsupport::StatusFrame(9)})}), w.m);
  ASSERT_NE(e, nullptr);
  AddMeter(e, 400, 0, 1);
  EXPECT_EQ(w.m->circuitMeter, 400);
  EXPECT_EQ(SideRecords[0].comboRecords[0].meterGained, 400);
}

TEST(Circuit, MaxAtFullMeterLasts600FramesAfterItsDelay) {
  struct Case {
    int32_t sparkType;
    int32_t meterLeft;
  };
  for (Case c : {Case{1, 10000}, Case{0, 20000}, Case{3, 20000}}) {
    DamageWorld w;
    w.row.SparkType = c.sparkType;
    // 29500 + 500 reaches the maximum of 30000 exactly, which is enough to enter Max.
    w.m->circuitMeter = 29500;
    AddMeter(w.m, 500, 0, 1);
    EXPECT_EQ(w.m->circuitMode, CircuitMode::Max) << c.sparkType;
    EXPECT_EQ(w.m->circuitMeter, c.meterLeft) << c.sparkType;
    EXPECT_EQ(w.m->circuitTimer, 600);
    EXPECT_EQ(w.m->circuitMax, 600);
    EXPECT_EQ(w.m->circuitDelay, 10);
    EXPECT_EQ(HitMessageQueue[0].entries[0].id, 16);
    int frames = 0;
    // The bound ends the loop if the mode never runs out. The expected 610 ticks are 10 of delay,
    // during which the timer stands still, and then 600 of timer.
    while (w.m->circuitMode == CircuitMode::Max && frames < 1000) {
      TickMagicCircuitMode(w.m);
      ++frames;
    }
    EXPECT_EQ(frames, 610) << c.sparkType;
    EXPECT_EQ(w.m->circuitMode, CircuitMode::Normal);
    EXPECT_EQ(w.m->circuitMeter, c.meterLeft) << "Max returns to Normal with the meter it left";
  }
}

// For these types the meter is capped and nothing else happens: 29900 + 500 would be 30400 and
// stays at 30000 in Normal.
TEST(Circuit, TypesThatNeverReachMaxFromTheMeter) {
  for (int32_t sparkType : {2, 8}) {
    DamageWorld w;
    w.row.SparkType = sparkType;
    w.m->circuitMeter = 29900;
    AddMeter(w.m, 500, 0, 1);
    EXPECT_EQ(w.m->circuitMode, CircuitMode::Normal);
    EXPECT_EQ(w.m->circuitMeter, 30000);
  }
}

// Heat_HpPlus is added per tick and cut off at red life: after 1010 the next step would be 1015
// and gives 1012. The two paused ticks add nothing but still use up the timer, hence 100 - 6 = 94.
TEST(Circuit, HeatRegainsLifeUpToRedLifeUnlessPaused) {
  DamageWorld w;
  w.row.Heat_HpPlus = 5;
  w.m->life = 1000;
  w.m->redLife = 1012;
  w.m->circuitMeter = 30000;
  SetCircuitMode(w.m, CircuitMode::Heat, 100, 0);
  ASSERT_EQ(w.m->circuitMode, CircuitMode::Heat);
  EXPECT_EQ(w.m->circuitMax, 100);
  std::vector<int32_t> life;
  w.m->gainPause = 2;
  for (int i = 0; i < 6; ++i) {
    TickMagicCircuitMode(w.m);
    life.push_back(w.m->life);
  }
  EXPECT_EQ(life, (std::vector<int32_t>{1000, 1000, 1005, 1010, 1012, 1012}));
  EXPECT_EQ(w.m->circuitTimer, 94) << "the timer runs through the pause";
  // Life is lowered again so there is room below red life. Without that, an unchanged value would
  // prove nothing about the reaction.
  w.m->reactionTimer = 5;
  w.m->life = 1000;
  TickMagicCircuitMode(w.m);
  EXPECT_EQ(w.m->life, 1000) << "not in a reaction";
}

// What a mode leaves behind when its timer runs out. Heat keeps the meter, BloodHeat empties it,
// and on a large side or with the practice setting BloodHeat leads to Disabled instead of Normal.
TEST(Circuit, ModesEnd) {
  struct Case {
    const char* what;
    uint8_t mode;
    std::function<void(DamageWorld& w)> setUp;
    uint8_t after;
    int32_t meter;
  };
  const std::vector<Case> cases = {
      {"Heat", CircuitMode::Heat, [](DamageWorld&) {}, CircuitMode::Normal, 500},
      {"BloodHeat empties the meter", CircuitMode::BloodHeat, [](DamageWorld&) {}, CircuitMode::Normal, 0},
      {"BloodHeat of a large side", CircuitMode::BloodHeat, [](DamageWorld&) { PlayerSetups[0].sizePercent = 160; },
       CircuitMode::Disabled, 0},
      {"BloodHeat in practice with the circuit setting", CircuitMode::BloodHeat,
       [](DamageWorld&) {
         GameMode = GameMode::Practice;
         TrainingSettings.circuitSetting = 3;
       },
       CircuitMode::Disabled, 0},
      {"held by patterns 260 to 263", CircuitMode::Heat, [](DamageWorld& w) { w.m->pattern = 261; },
       CircuitMode::Heat, 500},
  };
  for (const Case& c : cases) {
    DamageWorld w;
    w.m->circuitMode = c.mode;
    // One frame is left, so the single tick below is the one that ends the mode.
    w.m->circuitTimer = 1;
    w.m->circuitMax = 100;
    w.m->circuitMeter = 500;
    c.setUp(w);
    TickMagicCircuitMode(w.m);
    EXPECT_EQ(w.m->circuitMode, c.after) << c.what;
    EXPECT_EQ(w.m->circuitMeter, c.meter) << c.what;
  }
}

// The sparkle is observed through its random draws: 120 ticks make 2 of them. The timer of 1000
// keeps Heat running through all 180 ticks, so the missing draws at the end come from HudSlide and
// not from a finished mode.
TEST(Circuit, TheSparkleDrawsEvery60Frames) {
  DamageWorld w;
  BattlePhase = 255;
  HudSlide = 0.0f;
  w.m->circuitMode = CircuitMode::Heat;
  w.m->circuitTimer = 1000;
  w.m->circuitMax = 1000;
  int before = RandomDrawCount;
  for (int i = 0; i < 120; ++i) TickMagicCircuitMode(w.m);
  EXPECT_EQ(RandomDrawCount - before, 2);
  HudSlide = 1.0f;
  for (int i = 0; i < 60; ++i) TickMagicCircuitMode(w.m);
  EXPECT_EQ(RandomDrawCount - before, 2) << "not while the HUD slides";
}

// The ratio is the meter over its maximum in Normal and the timer over its length in a running
// mode. A full ratio is worth 550 frames of Heat or 500 of BloodHeat, so half a meter gives 275
// and 250. Asking for the mode already running returns its remaining timer instead: Heat with 300
// left gives 300, not 275.
TEST(Circuit, RatiosAndDurations) {
  struct Case {
    const char* what;
    uint8_t mode;
    int32_t meter, timer;
    int16_t max;
    int32_t magicMax;
    float ratio;
    int32_t heat, bloodHeat;
  };
  const std::vector<Case> cases = {
      {"meter half full", 0, 15000, 0, 0, 30000, 0.5f, 275, 250},
      {"no meter maximum", 0, 15000, 0, 0, 0, 0.0f, 0, 0},
      {"timer half run", CircuitMode::Heat, 0, 300, 600, 30000, 0.5f, 300, 250},
      {"timer run out", CircuitMode::Max, 0, 0, 600, 30000, 0.0f, 0, 0},
      {"a mode without length", CircuitMode::BloodHeat, 0, 300, 0, 30000, 1.0f, 550, 300},
      {"disabled", CircuitMode::Disabled, 0, 0, 0, 30000, 1.0f, 550, 500},
  };
  for (const Case& c : cases) {
    DamageWorld w;
    w.row.MagicCircuitMax = c.magicMax;
    w.m->circuitMode = c.mode;
    w.m->circuitMeter = c.meter;
    w.m->circuitTimer = c.timer;
    w.m->circuitMax = c.max;
    EXPECT_FLOAT_EQ(CircuitRatio(w.m), c.ratio) << c.what;
    EXPECT_EQ(CircuitDuration(w.m, CircuitMode::Heat), c.heat) << c.what;
    EXPECT_EQ(CircuitDuration(w.m, CircuitMode::BloodHeat), c.bloodHeat) << c.what;
    EXPECT_EQ(CircuitDuration(w.m, CircuitMode::Normal), 0) << c.what;
  }
}

// Heat needs 10000 and Max the full 30000, both checked one below the border. BloodHeat looks at
// the mode and not at the meter: it opens from Max or Disabled with an empty meter and stays shut
// from Normal with a full one. A wanted mode of 4 is let through.
TEST(Circuit, Entry) {
  struct Case {
    uint8_t mode;
    int32_t meter;
    int wanted;
    bool can;
  };
  const std::vector<Case> cases = {
      {0, 10000, CircuitMode::Heat, true},       {0, 9999, CircuitMode::Heat, false},
      {1, 30000, CircuitMode::Heat, false},      {0, 30000, CircuitMode::Max, true},
      {0, 29999, CircuitMode::Max, false},       {CircuitMode::Max, 0, CircuitMode::BloodHeat, true},
      {CircuitMode::Disabled, 0, CircuitMode::BloodHeat, true}, {0, 30000, CircuitMode::BloodHeat, false},
      {0, 0, CircuitMode::Disabled, false},      {0, 0, 4, true},
  };
  for (const Case& c : cases) {
    DamageWorld w;
    w.m->circuitMode = c.mode;
    w.m->circuitMeter = c.meter;
    EXPECT_EQ(CanEnterCircuitMode(w.m, c.wanted), c.can) << int(c.mode) << " " << c.meter << " " << c.wanted;
  }
  // Disabled was refused in the table. Practice with this setting allows it, the same pair that
  // makes BloodHeat end in Disabled.
  DamageWorld w;
  GameMode = GameMode::Practice;
  TrainingSettings.circuitSetting = 3;
  EXPECT_TRUE(CanEnterCircuitMode(w.m, CircuitMode::Disabled));
}

// ---------------------------------------------------------------- strain

TEST(Strain, FallsByTheBandRates) {
  struct Case {
    int16_t gauge, after;
  };
  const std::vector<Case> cases = {
      {10000, 9975}, {9001, 8976}, {9000, 8968}, {8001, 7969}, {7001, 6966}, {6001, 5963}, {5001, 4961},
      {4001, 3959},  {3001, 2956}, {2001, 1946}, {1001, 941},  {1000, 930},  {50, 0},      {0, 0},
  };
  for (const Case& c : cases) {
    DamageWorld w;
    w.m->strainGauge = c.gauge;
    RecoverStrain(w.m);
    EXPECT_EQ(w.m->strainGauge, c.after) << c.gauge;
  }
}

// AddStrain takes the hold first and the amount second. The longer of the old and new hold wins,
// and the gauge is capped: 5000 + 6000 ends at 10000. Two recovery calls use up the hold of 2, and
// the third takes off the first 25.
TEST(Strain, TheDelayHoldsItAndTheLockStays) {
  DamageWorld w;
  AddStrain(w.m, 2, 5000);
  EXPECT_EQ(w.m->strainDelay, 2);
  AddStrain(w.m, 1, 6000);
  EXPECT_EQ(w.m->strainGauge, 10000);
  EXPECT_EQ(w.m->strainDelay, 2) << "the longer hold stays";
  RecoverStrain(w.m);
  RecoverStrain(w.m);
  EXPECT_EQ(w.m->strainGauge, 10000);
  RecoverStrain(w.m);
  EXPECT_EQ(w.m->strainGauge, 9975);
  // Under the lock AddStrain changes nothing, whatever the sign or size of the hold, until
  // recovery releases it.
  w.m->strainDelay = kStrainLocked;
  AddStrain(w.m, 0, -5000);
  EXPECT_EQ(w.m->strainGauge, 9975) << "locked";
  // The fighter stands free (it may cancel): the lock ends with the gauge.
  RecoverStrain(w.m);
  EXPECT_EQ(w.m->strainGauge, 0);
  EXPECT_EQ(w.m->strainDelay, 0);
}

// A free gauge takes off up to 55 percent in a straight line: 5000 gives 72.5, cut to 72. A locked
// one takes off one percent per 100, down to 0.
TEST(Strain, DamagePercent) {
  struct Case {
    int16_t gauge, delay;
    int32_t percent;
  };
  for (Case c : {Case{0, 0, 100}, Case{10000, 0, 45}, Case{5000, 0, 72}, Case{5000, kStrainLocked, 50},
                 Case{10000, kStrainLocked, 0}, Case{0, kStrainLocked, 100}}) {
    // A zeroed object is enough, since the gauge and its delay are the inputs that matter, so no
    // world is built.
    BattleObject o = {};
    o.strainGauge = c.gauge;
    o.strainDelay = c.delay;
    EXPECT_EQ(StrainDamagePercent(&o), c.percent) << c.gauge << " " << c.delay;
  }
}

}  // namespace
