// The guard gauge, guard quality, charge, instant guard, meter costs and the break
// timer.
#include <gtest/gtest.h>

#include <vector>

#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/GuardShield.h"
#include "hits_world.h"

namespace {

namespace kvt6 = testsupport::kvt6;

using hits::FramePlan;
using hits::World;

// Holds one grounded fighter in slot 0, its gauge full and in state 1, the normal one. The World
// base clears the type rows and battle globals before this constructor's body runs and again on
// destruction, so the tuning has to be written here, and a fresh GuardWorld per case keeps cases
// apart.
struct GuardWorld : World {
  BattleObject* f = nullptr;
  // Refers to the global row rather than a copy. The fighter's type is 0, so a test can change
  // tuning after construction and the next call sees it.
  TypeRow& row = TypeRows[0];

  explicit GuardWorld(uint8_t stance = 0) {
    // Most values are halves or whole numbers, which float holds exactly, so the tests can compare
    // with EXPECT_EQ instead of a tolerance.
    row.GG_MaxVal = 1000.0f;
    row.GG_HealVal = 2.0f;
    row.GG_HealPlusVal = 0.5f;
    row.GG_RecoverVal = 300;
    row.GG_StopVal = 20;
    row.GG_CorrectVal = 1.0f;
    row.GuardVal_Ground = 1.0f;
    row.GuardVal_Air = 2.0f;
    row.GuardVal_Crouch = 0.5f;
    row.GQ_MaxVal = 4.0f;
    row.GQ_StopVal = 3;
    row.GQ_RecoverVal = 0.5f;
    FramePlan s;
    s.stance = stance;
    f = Fighter(0, s, 0, 0);
    f->type = 0;
    f->guardGaugeState = 1;
    f->guardGauge = 1000.0f;
  }
};

TEST(GuardGauge, ABrokenGaugeDrainsNothingAndRefillsUntilNormal) {
  GuardWorld w;
  w.f->guardGaugeState = 2;
  w.f->guardGauge = 0.0f;
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int32_t out = -1;
  EXPECT_EQ(ApplyGuardDamage(w.f, 500, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(w.f->guardGauge, 0.0f);
  std::vector<float> fill;
  for (int i = 0; i < 4; ++i) {
    TickGuardGauge(w.f);
    fill.push_back(w.f->guardGauge);
  }
  EXPECT_EQ(fill, (std::vector<float>{3, 6, 9, 12})) << "1000 / 300 a frame, whole";
  // One step of 3 would give 1001; the gauge stops at its maximum, and reaching it is what returns
  // the state to 1.
  w.f->guardGauge = 998.0f;
  TickGuardGauge(w.f);
  EXPECT_EQ(w.f->guardGauge, 1000.0f);
  EXPECT_EQ(w.f->guardGaugeState, 1);
}

TEST(GuardGauge, RefillSteps) {
  struct Case {
    float max;
    int32_t recover;
    float step;
  };
  // Never below 1 a frame; without a recover value the gauge fills at once.
  for (Case c : {Case{1000, 300, 3}, Case{100, 300, 1}, Case{1000, 0, 1000}}) {
    GuardWorld w;
    w.row.GG_MaxVal = c.max;
    w.row.GG_RecoverVal = c.recover;
    w.f->guardGaugeState = 0;
    w.f->guardGauge = 0.0f;
    // A refill outside the normal state does not wait for the delay: one tick both adds the step
    // and clears the 7.
    w.f->guardGaugeDelay = 7;
    TickGuardGauge(w.f);
    EXPECT_EQ(w.f->guardGauge, c.step) << c.max << "/" << c.recover;
    EXPECT_EQ(w.f->guardGaugeDelay, 0);
    EXPECT_EQ(w.f->guardGaugeState, c.step == c.max ? 1 : 0);
  }
}

TEST(GuardGauge, HealingWaitsForTheDelayAndGrows) {
  GuardWorld w;
  w.f->guardGauge = 500.0f;
  w.f->guardHealRate = 0.0f;
  // An amount of 0 still sets the delay to 3 and puts the rate back to GG_HealVal.
  EXPECT_EQ(AddGuardGauge(w.f, 3, 0.0f), 0);
  EXPECT_EQ(w.f->guardHealRate, 2.0f) << "a delay resets the rate";
  std::vector<float> gauge;
  for (int i = 0; i < 6; ++i) {
    TickGuardGauge(w.f);
    gauge.push_back(w.f->guardGauge);
  }
  // Three ticks use up the delay, then the rate is added and grows by GG_HealPlusVal each time:
  // +2, +2.5, +3.
  EXPECT_EQ(gauge, (std::vector<float>{500, 500, 500, 502, 504.5f, 507.5f}));
  // Without this flag the next tick would add 3.5 and reach 511.
  w.f->roundEndFlags = 1;
  TickGuardGauge(w.f);
  EXPECT_EQ(w.f->guardGauge, 507.5f) << "not after the round ended";
}

TEST(GuardGauge, AddClampsAndReports) {
  GuardWorld w;
  struct Case {
    float start, amount;
    int result;
    float gauge;
  };
  // The result is 0 inside the range, 2 at the maximum and 1 at zero. Landing exactly on 0, as 500
  // - 500 does, counts as empty.
  for (Case c : {Case{500, 100, 0, 600}, Case{950, 100, 2, 1000}, Case{50, -100, 1, 0}, Case{500, -500, 1, 0}}) {
    w.f->guardGauge = c.start;
    w.f->guardGaugeDelay = 9;
    EXPECT_EQ(AddGuardGauge(w.f, -1, c.amount), c.result) << c.start << " " << c.amount;
    EXPECT_EQ(w.f->guardGauge, c.gauge);
    EXPECT_EQ(w.f->guardGaugeDelay, 9) << "a negative delay keeps it";
  }
}

TEST(GuardGauge, DrainByQualityCorrectionAndStance) {
  struct Case {
    const char* what;
    uint8_t stance;
    float quality;
    int16_t guardCount;
    float correct;
    int32_t damage;
    int32_t drain;
  };
  // A drain is damage * (1 + quality), times GG_CorrectVal once guardCount is above 0, times the
  // stance factor. The correction is applied once, not per guard: with a count of 2, 128 * 0.7
  // gives 89. A refill scales by quality / GQ_MaxVal instead, so -100 * (1 + 2 / 4) is -150, with
  // no stance or correction.
  const std::vector<Case> cases = {
      {"standing", 0, 0.0f, 0, 0.5f, 100, 100},
      {"quality adds", 0, 0.5f, 0, 0.5f, 100, 150},
      {"correction after the first guard", 0, 0.5f, 1, 0.5f, 100, 75},
      {"airborne", 1, 0.0f, 0, 1.0f, 100, 200},
      {"crouching", 2, 0.0f, 0, 1.0f, 101, 50},
      {"whole at every step", 2, 0.3f, 2, 0.7f, 99, 44},  // 128, 89, 44
      {"a refill uses the quality ratio only", 1, 2.0f, 3, 0.5f, -100, -150},
  };
  for (const Case& c : cases) {
    GuardWorld w(c.stance);
    w.row.GG_CorrectVal = c.correct;
    w.f->guardGauge = 500.0f;
    w.f->guardQuality = c.quality;
    w.f->guardCount = c.guardCount;
    int32_t out = 0;
    EXPECT_EQ(ApplyGuardDamage(w.f, c.damage, &out), 0) << c.what;
    EXPECT_EQ(out, c.drain) << c.what;
    EXPECT_EQ(w.f->guardGauge, 500.0f - c.drain) << c.what;
    // The delay comes from GG_StopVal and is set by the negative-damage row as well.
    EXPECT_EQ(w.f->guardGaugeDelay, 20) << c.what;
  }
}

TEST(GuardGauge, DrainToZeroBreaksTheGuard) {
  GuardWorld w;
  w.f->guardGauge = 50.0f;
  int32_t out = 0;
  EXPECT_EQ(ApplyGuardDamage(w.f, 80, &out), 1);
  // The full drain of 80 is reported although only 50 was left; the gauge itself stops at 0.
  EXPECT_EQ(out, 80);
  EXPECT_EQ(w.f->guardGauge, 0.0f);
  EXPECT_EQ(w.f->guardGaugeState, 2);
}

TEST(GuardGauge, NothingWhileJudgedOrForNoDamage) {
  GuardWorld w;
  int32_t out = -1;
  EXPECT_EQ(ApplyGuardDamage(w.f, 0, &out), 0);
  EXPECT_EQ(out, 0);
  // Any damage is ignored once a judgement is set; the gauge must still be full at the end.
  JudgeState = 1;
  EXPECT_EQ(ApplyGuardDamage(w.f, 100, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(w.f->guardGauge, 1000.0f);
}

TEST(GuardGauge, MissingTypeValuesDivideNothing) {
  GuardWorld w;
  w.row.GQ_MaxVal = 0.0f;
  w.f->guardQuality = 3.0f;
  w.f->guardGauge = 500.0f;
  int32_t out = 0;
  ApplyGuardDamage(w.f, -100, &out);
  EXPECT_EQ(out, -100) << "the quality ratio counts as 0";
  // With a maximum of 0 an empty gauge is not low, whereas 0 out of 1000 is.
  w.row.GG_MaxVal = 0.0f;
  w.f->guardGauge = 0.0f;
  EXPECT_FALSE(IsGuardGaugeLow(w.f));
}

TEST(GuardGauge, Low) {
  struct Case {
    int state;
    float gauge;
    bool low;
  };
  // With a maximum of 1000 the limit is 300, inclusive. A broken gauge, state 2, is not low even
  // at 100.
  for (Case c : {Case{1, 300, true}, Case{1, 301, false}, Case{1, 0, true}, Case{2, 100, false}}) {
    GuardWorld w;
    w.f->guardGaugeState = c.state;
    w.f->guardGauge = c.gauge;
    EXPECT_EQ(IsGuardGaugeLow(w.f), c.low) << c.state << " " << c.gauge;
  }
}

TEST(GuardQuality, RisesHoldsAndFalls) {
  GuardWorld w;
  AddGuardQuality(w.f, 1.25f);
  EXPECT_EQ(w.f->guardQuality, 1.25f);
  EXPECT_EQ(w.f->guardQualityDelay, 3);
  // 11.25 is cut to 4, and the add starts the delay of 3 again, which gives the three held ticks
  // below.
  AddGuardQuality(w.f, 10.0f);
  EXPECT_EQ(w.f->guardQuality, 4.0f) << "at most GQ_MaxVal";
  std::vector<float> q;
  for (int i = 0; i < 12; ++i) {
    TickGuardQuality(w.f);
    q.push_back(w.f->guardQuality);
  }
  // After the hold it falls by GQ_RecoverVal each tick; the twelfth tick shows that it stays at 0.
  EXPECT_EQ(q, (std::vector<float>{4, 4, 4, 3.5f, 3, 2.5f, 2, 1.5f, 1, 0.5f, 0, 0}));
}

TEST(GuardQuality, OnlyLoweredWhileTheGaugeIsNotNormal) {
  GuardWorld w;
  w.f->guardQuality = 2.0f;
  w.f->guardGaugeState = 2;
  // A refused rise leaves the delay alone too, while the lowering below is clamped from -3 to 0
  // and starts the delay.
  AddGuardQuality(w.f, 1.0f);
  EXPECT_EQ(w.f->guardQuality, 2.0f);
  EXPECT_EQ(w.f->guardQualityDelay, 0);
  AddGuardQuality(w.f, -5.0f);
  EXPECT_EQ(w.f->guardQuality, 0.0f);
  EXPECT_EQ(w.f->guardQualityDelay, 3);
}

TEST(GuardQuality, PracticeFloors) {
  struct Case {
    uint32_t mode;
    int32_t setting;
    float floor;
  };
  // Settings 1 to 4 give that floor in practice. A setting of 5 gives none, and neither does a
  // setting of 4 in another mode.
  for (Case c : {Case{GameMode::Practice, 0, 0}, Case{GameMode::Practice, 1, 1}, Case{GameMode::Practice, 2, 2},
                 Case{GameMode::Practice, 3, 3}, Case{GameMode::Practice, 4, 4}, Case{GameMode::Practice, 5, 0},
                 Case{GameMode::VsPlayer, 4, 0}}) {
    GuardWorld w;
    // The variable and the scope share a name. A name before :: is looked up only among scopes and
    // types, so both uses work side by side.
    GameMode = c.mode;
    TrainingSettings.guardQualityFloor = c.setting;
    // From 0 a tick has nothing to lower, so a higher value can only come from the floor.
    w.f->guardQuality = 0.0f;
    TickGuardQuality(w.f);
    EXPECT_EQ(w.f->guardQuality, c.floor) << c.mode << " " << c.setting;
  }
}

TEST(Charge, LevelGrowsAfterTheCountReaches100) {
  GuardWorld w;
  StartCharge(w.f);
  EXPECT_EQ(w.f->chargeMark, 0);
  EXPECT_EQ(w.f->chargeLevel, MC_ChargePlus);
  // StartCharge leaves the mark at 0, so the test sets it by hand before ticking.
  w.f->chargeMark = 1;
  std::vector<int32_t> levels;
  for (int i = 0; i < 6; ++i) {
    TickCharge(w.f);
    levels.push_back(w.f->chargeLevel);
  }
  EXPECT_EQ(levels, (std::vector<int32_t>{10, 10, 10, 11, 12, 13}));
  // Relies on the six ticks above having already started the growth. The second tick shows that
  // the level holds at the maximum.
  w.f->chargeLevel = MC_ChargePlusMax - 1;
  TickCharge(w.f);
  TickCharge(w.f);
  EXPECT_EQ(w.f->chargeLevel, MC_ChargePlusMax);
}

TEST(Charge, AReactionAHoldOrALockEndsIt) {
  // Each pass sets just one of the three conditions, so any one alone must clear both the mark and
  // the time.
  for (int which = 0; which < 3; ++which) {
    GuardWorld w;
    StartCharge(w.f);
    w.f->chargeMark = 1;
    if (which == 0) w.f->reactionTimer = 5;
    if (which == 1) w.f->heldByThrow = 1;
    if (which == 2) w.f->actionLocked = 1;
    TickCharge(w.f);
    EXPECT_EQ(w.f->chargeMark, 0) << which;
    EXPECT_EQ(w.f->chargeTime, 0) << which;
  }
}

// Frames of a back input after neutral at which a hit meets an instant guard.
TEST(InstantGuard, BackFromNeutralOpensAShortWindow) {
  struct Case {
    int framesAfter;
    uint8_t guarding;
    bool instant;
  };
  // The neutral tick arms the window and the back tick opens it, so 0 means the very frame of the
  // back input. The window lasts 7 more ticks, or only 5 while already guarding.
  for (Case c : {Case{0, 0, true}, Case{5, 0, true}, Case{7, 0, true}, Case{8, 0, false}, Case{9, 0, false},
                 Case{5, 1, true}, Case{6, 1, false}}) {
    GuardWorld w;
    w.row.IsExGuard = 1;
    w.f->guarding = c.guarding;
    w.f->lastDirection = 5;
    TickInstantGuard(w.f);
    w.f->lastDirection = 4;
    TickInstantGuard(w.f);
    for (int i = 0; i < c.framesAfter; ++i) TickInstantGuard(w.f);
    EXPECT_EQ(IsInstantGuard(w.f), c.instant) << c.framesAfter << " guarding " << int(c.guarding);
  }
}

TEST(InstantGuard, ReleasingBackClosesItAndNeutralRearmsItLater) {
  GuardWorld w;
  w.row.IsExGuard = 1;
  auto tick = [&w](uint8_t direction) {
    w.f->lastDirection = direction;
    TickInstantGuard(w.f);
    return w.f->instantGuardState;
  };
  // States seen here: 0 idle, 1 armed by a direction that is not back, 10 open, 255 closed.
  // Directions 1, 4 and 7 count as back.
  EXPECT_EQ(tick(6), 1);
  EXPECT_EQ(tick(7), 10);
  EXPECT_TRUE(IsInstantGuard(w.f));
  EXPECT_EQ(tick(5), 255);
  EXPECT_FALSE(IsInstantGuard(w.f));
  // The release and these seven ticks make eight at 255; the next tick returns to 0, from which a
  // direction other than back can arm it again.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(tick(5), 255) << i;
  EXPECT_EQ(tick(5), 0);
  EXPECT_EQ(tick(1), 0) << "back straight from 0 opens nothing";
  EXPECT_EQ(tick(2), 1);
  EXPECT_EQ(tick(1), 10);
  // The state is still 10 from the line above; the type's flag is read at the time of the query.
  w.row.IsExGuard = 0;
  EXPECT_FALSE(IsInstantGuard(w.f)) << "only for types that have it";
}

// ---------------------------------------------------------------- meter costs and break

TEST(MeterCost, PaidByTheBookedMode) {
  struct Case {
    const char* what;
    int32_t mode;
    uint8_t holderMode;
    int32_t cost;
    int32_t meter, timer;
  };
  // A cost is taken only if the holder is still in the booked mode: mode 0 pays from circuitMeter,
  // modes 1 to 3 from circuitTimer, both stopping at 0.
  const std::vector<Case> cases = {
      {"mode 0 takes the meter", 0, 0, 300, 700, 500},
      {"mode 0 not below 0", 0, 0, 3000, 0, 500},
      {"mode 0 while in another mode", 0, 1, 300, 1000, 500},
      {"mode 1 takes the timer", 1, 1, 200, 1000, 300},
      {"mode 2 not below 0", 2, 2, 900, 1000, 0},
      {"mode 2 after a change of mode", 2, 1, 200, 1000, 500},
      {"mode 3 takes the timer", 3, 3, 100, 1000, 400},
      {"a disabled meter pays nothing", 0, CircuitMode::Disabled, 300, 1000, 500},
  };
  for (const Case& c : cases) {
    GuardWorld w;
    w.f->circuitMeter = 1000;
    w.f->circuitTimer = 500;
    w.f->circuitMode = c.holderMode;
    w.f->pendingMeterCost = c.cost;
    w.f->pendingMeterMode = c.mode;
    PayPendingMeterCost(w.f);
    EXPECT_EQ(w.f->circuitMeter, c.meter) << c.what;
    EXPECT_EQ(w.f->circuitTimer, c.timer) << c.what;
    // These hold for every row: even when nothing could be taken, the cost is cleared and the
    // break starts.
    EXPECT_EQ(w.f->pendingMeterCost, 0) << c.what;
    EXPECT_EQ(w.f->breakTimer, 420) << c.what;
    EXPECT_EQ(w.f->breakTimerMax, 420) << c.what;
    EXPECT_EQ(w.f->breakSuspended, 110) << c.what;
  }
}

TEST(MeterCost, NothingPendingOrJudgedAndARunningBreakStays) {
  GuardWorld w;
  w.f->circuitMeter = 1000;
  PayPendingMeterCost(w.f);
  EXPECT_EQ(w.f->breakTimer, 0) << "nothing pending";
  w.f->pendingMeterCost = 100;
  // A judgement postpones the cost instead of dropping it, so the same 100 is paid once JudgeState
  // is back to 0.
  JudgeState = 2;
  PayPendingMeterCost(w.f);
  EXPECT_EQ(w.f->pendingMeterCost, 100);
  EXPECT_EQ(w.f->circuitMeter, 1000);
  JudgeState = 0;
  w.f->breakTimer = 50;
  w.f->breakTimerMax = 60;
  PayPendingMeterCost(w.f);
  EXPECT_EQ(w.f->circuitMeter, 900);
  EXPECT_EQ(w.f->breakTimer, 50) << "already in break";
  EXPECT_EQ(w.f->breakTimerMax, 60);
}

TEST(MeterCost, TeamBattlesPayFromTheCurrentMember) {
  GuardWorld w;
  FramePlan s;
  BattleObject* member = w.Fighter(2, s, 0, 0);
  // Fighter can return null, and the member is dereferenced below.
  ASSERT_NE(member, nullptr);
  GameMode = GameMode::TeamBattle;
  SideRecords[0].currentMember = 2;
  member->circuitMeter = 1000;
  w.f->circuitMeter = 1000;
  // The cost is booked on the fighter in slot 0, but the meter and the break belong to the side's
  // current member in slot 2.
  w.f->pendingMeterCost = 400;
  w.f->pendingMeterMode = 0;
  PayPendingMeterCost(w.f);
  EXPECT_EQ(member->circuitMeter, 600);
  EXPECT_EQ(w.f->circuitMeter, 1000);
  EXPECT_EQ(member->breakTimer, 420);
  // The queries are redirected as well: asked about slot 0, they answer from the member.
  EXPECT_TRUE(IsBreakTimerRunning(w.f));
  EXPECT_EQ(GetBreakSuspended(w.f), 110);
}

TEST(BreakTimer, SetInAndOutOfBreak) {
  struct Case {
    const char* what;
    int16_t timer, max, suspended;
    int argSuspended, value;
    int16_t timerAfter, maxAfter, suspendedAfter;
  };
  // In break means a running timer with nothing suspended. Then a call asking for no suspension
  // keeps the longer time and makes it the new maximum, so 400 left against 300 gives 400 / 400,
  // not 420. A call asking for suspension changes nothing.
  const std::vector<Case> cases = {
      {"not in break", 0, 0, 0, 110, 300, 300, 300, 110},
      {"suspended is not in break", 50, 60, 110, 0, 300, 300, 300, 0},
      {"in break, longer left", 400, 420, 0, 0, 300, 400, 400, 0},
      {"in break, less left", 100, 420, 0, 0, 300, 300, 300, 0},
      {"in break, suspended asked", 100, 420, 0, 110, 300, 100, 420, 0},
  };
  for (const Case& c : cases) {
    GuardWorld w;
    w.f->breakTimer = c.timer;
    w.f->breakTimerMax = c.max;
    w.f->breakSuspended = c.suspended;
    SetBreakTimer(c.argSuspended, w.f, c.value);
    EXPECT_EQ(w.f->breakTimer, c.timerAfter) << c.what;
    EXPECT_EQ(w.f->breakTimerMax, c.maxAfter) << c.what;
    EXPECT_EQ(w.f->breakSuspended, c.suspendedAfter) << c.what;
  }
}

}  // namespace

namespace {

TEST(MeterCost, TheWholeCostEndsTheMode) {
  struct Case {
    int32_t sparkType;
    int32_t booked;
    uint8_t mode;
    int32_t meter;
  };
  // kCostEndsMode returns the holder to the normal mode and empties the meter, except for mode 2
  // with SparkType 0, where the meter goes from 500 to 10000.
  for (Case c : {Case{0, 1, 1, 0}, Case{0, 2, 2, 10000}, Case{1, 2, 2, 0}, Case{0, 3, 3, 0}}) {
    GuardWorld w;
    w.row.SparkType = c.sparkType;
    w.f->circuitMode = c.mode;
    w.f->circuitMeter = 500;
    w.f->circuitTimer = 300;
    w.f->pendingMeterCost = kCostEndsMode;
    w.f->pendingMeterMode = c.booked;
    PayPendingMeterCost(w.f);
    EXPECT_EQ(w.f->circuitMode, CircuitMode::Normal) << c.sparkType << " " << c.booked;
    EXPECT_EQ(w.f->circuitMeter, c.meter) << c.sparkType << " " << c.booked;
  }
}

}  // namespace
