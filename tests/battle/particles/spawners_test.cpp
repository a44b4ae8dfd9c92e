// The built-in effect spawners at a fixed seed: the records each number makes (type,
// life, motion, parameters, the order of its random draws) and their side effects
// on freezes, stops, the circuit, the spark count and the banners.
#include <gtest/gtest.h>

#include "app/SpriteTask.h"
#include "battle/BattleTables.h"
#include "particle_fixture.h"

namespace {

using namespace particletest;

// Each test starts from an empty particle world, zeroed type rows and one fighter in player slot
// 0, the owner handed to SpawnBuiltinEffect. TearDown clears the same globals again, because the
// circuit test writes into TypeRows.
class Spawners : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearParticleWorld();
    std::memset(TypeRows, 0, sizeof TypeRows);
    PlayerSlot& s = PlayerSlots[0];
    s.active = 1;
    owner = &s.object;
    owner->slot = 0;
    owner->kind = kObjectFighter;
    owner->ownSlot = &s;
    // Positions count 128 units to a pixel, so the owner stands at pixel 100.
    owner->x = 128 * 100;
    owner->y = 0;
  }
  void TearDown() override {
    ClearParticleWorld();
    std::memset(TypeRows, 0, sizeof TypeRows);
  }
  BattleObject* owner = nullptr;
};

TEST_F(Spawners, FallingLinesDrawTheirRandomsInOrder) {
  // r holds the numbers drawn from seed 9 in order, and the spawn has to start at the same point
  // of that sequence. An extra draw, or two draws swapped, shifts what follows and fails the
  // checks below.
  const std::vector<int> r = RandomsFromSeed(9);
  auto b = Block({500, -600, 0, 4, 3});
  SpawnParticleEffect(b.data(), 5, 0);
  std::vector<EffectParticle*> lines = Live(258);
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const EffectParticle& p = *lines[i];
    EXPECT_EQ(p.life, 45);
    EXPECT_EQ(p.lifeMax, 45);
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.y, -600);
    // Each line takes three draws, for vx, vy and vz in that order, so line i starts at r[3 * i].
    // A draw of 1000 would give vx -64 - 488 = -552, vy -64 - 232 = -296 or vz 1 - 1 = 0.
    EXPECT_EQ(p.vx, -64 - r[3 * i] % 512);
    EXPECT_EQ(p.vy, -64 - r[3 * i + 1] % 768);
    EXPECT_EQ(p.vz, r[3 * i + 2] % 3 - 1);
    EXPECT_EQ(p.ay, 18);
    EXPECT_EQ(p.param[4], 4);
    EXPECT_EQ(p.ignoresStops, 0);
  }
}

TEST_F(Spawners, SparkNumberThreeMakesItsPillarAndCountedSparks) {
  struct Case {
    int32_t sparksAsked, countBefore;
    size_t sparksMade;
  };
  // The cases ask for no sparks, for four with room left, and for four when the count already
  // stands at 500, where the pillar is still made but no spark is.
  for (const Case& c : {Case{0, 0, 0}, Case{4, 0, 4}, Case{4, 500, 0}}) {
    ClearParticleWorld();
    SparkCount = c.countBefore;
    const std::vector<int> r = RandomsFromSeed(1 + 4 * 4);
    auto b = Block({0, 0, 2, c.sparksAsked});
    SpawnParticleEffect(b.data(), 3, 1);
    std::vector<EffectParticle*> pillar = Live(271);
    ASSERT_EQ(pillar.size(), 1u);
    EXPECT_EQ(pillar[0]->life, 5);  // raised to 5
    EXPECT_EQ(pillar[0]->param[6], 5);
    EXPECT_EQ(pillar[0]->param[0], r[0] % 360);
    std::vector<EffectParticle*> sparks = Live(257);
    ASSERT_EQ(sparks.size(), c.sparksMade);
    EXPECT_EQ(SparkCount, c.countBefore + static_cast<int32_t>(c.sparksMade));
    if (c.sparksMade) {
      EXPECT_EQ(sparks[0]->life, 10 + r[1] % 10);
      int u = 0, w = 0;
      // After the pillar's single draw a spark draws its life, then the angle, then the distance,
      // though PolarToXY takes the distance first.
      PolarToXY(r[3] % 2500, r[2] % 360, &u, &w);
      EXPECT_EQ(sparks[0]->param[1], u);
      EXPECT_EQ(sparks[0]->param[2], w);
      EXPECT_EQ(sparks[0]->facing, 0);
    }
  }
}

TEST_F(Spawners, TheSparkCountCountsOnlyTheSparksMade) {
  // Three records are left free. The 272 record takes one and the forty sparks asked for get the
  // other two, so SparkCount must be 2. Counting forty would move it towards the 500 at which
  // number 3 refuses sparks, for sparks that do not exist.
  FillTable(3);
  auto b = Block({0, 0, 40, 0, 1});
  SpawnSparkBurst(b.data(), 0, 0);
  EXPECT_EQ(Live(272).size(), 1u);
  EXPECT_EQ(Live(1257).size(), 2u);
  EXPECT_EQ(SparkCount, 2);
}

TEST_F(Spawners, AHugeCountFromDataStopsAtTheFullTable) {
  FillTable(5);
  struct Case {
    int number;
    std::array<int32_t, kEffectBlockEntries> block;
  };
  // Where the count sits depends on the number: entry 2 for 7 and 22, entry 4 for 5, entry 7 for
  // 27, entry 3 for 3. With two billion asked for, the spawn has to end once the table is full.
  const Case cases[] = {
      {7, Block({0, 0, 2000000000})},
      {22, Block({0, 0, 2000000000, 5})},
      {5, Block({0, 0, 0, 0, 2000000000})},
      {27, Block({0, 0, 10, 10, 10, 0, 0, 2000000000})},
      {3, Block({0, 0, 5, 2000000000})},
  };
  for (const Case& c : cases) {
    SpawnParticleEffect(c.block.data(), c.number, 0);
    EXPECT_EQ(AllocParticle(), nullptr) << c.number;
    // Freeing the last five by hand gives the next case the same five places while the rest stays
    // full; ClearParticleWorld would empty the table.
    for (int i = kParticleSlots - 5; i < kParticleSlots; ++i) EffectParticles[i].inUse = 0;
  }
  auto burst = Block({0, 0, 2000000000, 0, 2});
  SpawnSparkBurst(burst.data(), 0, 0);
  EXPECT_EQ(AllocParticle(), nullptr);
}

TEST_F(Spawners, StopAndFreezeCommand) {
  struct Case {
    int32_t kind, length;
    int32_t stopFrames, pendingFreeze, timerLength;
  };
  // Kind 101 stops slot 1 for the given length, kind 200 asks for a freeze instead, and kind 1
  // with length 0 falls back to 30 frames. Kind 2 does neither. The timers at index 32 get 60
  // frames, except with the freeze, where they take its 90.
  const Case cases[] = {
      {101, 45, 45, 0, 60},
      {200, 90, 0, 90, 90},
      {1, 0, 30, 0, 60},
      {2, 45, 0, 0, 60},
  };
  for (const Case& c : cases) {
    ClearParticleWorld();
    auto b = Block({0, 0, 1, c.kind, c.length});
    SpawnParticleEffect(b.data(), 10, 1);
    EXPECT_EQ(StopRecords[1].stopFrames, c.stopFrames) << c.kind;
    EXPECT_EQ(StopRecords[1].stopId, c.stopFrames ? 1 : 0);
    EXPECT_EQ(PendingFreeze, c.pendingFreeze);
    EXPECT_EQ(StopRecords[1].effectTimers[32], c.timerLength);
    EXPECT_EQ(StopRecords[1].effectValues[32], c.timerLength);
    EXPECT_EQ(StopRecords[1].effectTimers[31], 0);
  }
}

TEST_F(Spawners, AStopForASlotOutsideTheFourTouchesNoRecord) {
  // The slot comes from the data block and selects the stop record. Values on both sides of 0 to 3
  // are tried with kind 101, which would stop a valid slot for 45 frames.
  for (int32_t slot : {-1, 4, 1000000}) {
    ClearParticleWorld();
    auto b = Block({0, 0, slot, 101, 45});
    SpawnParticleEffect(b.data(), 10, 0);
    for (const StopRecord& r : StopRecords) {
      EXPECT_EQ(r.stopFrames, 0);
      EXPECT_EQ(r.effectTimers[31], 0);
    }
  }
}

TEST_F(Spawners, FreezeNumbersSetTheirFreezes) {
  auto b = Block({0, 0});
  SpawnParticleEffect(b.data(), 15, 0);
  EXPECT_EQ(PendingFreeze, 10);
  ASSERT_EQ(Live(9).size(), 1u);
  // It has to ignore stops, or it would stand still in the freeze that its own number has just
  // asked for.
  EXPECT_EQ(Live(9)[0]->ignoresStops, 1);
  SpawnParticleEffect(b.data(), 2, 0);
  // The freeze becomes 30; adding to the 10 still pending would give 40.
  EXPECT_EQ(PendingFreeze, 30);
  EXPECT_EQ(StageFreezeTimer, 180);
}

TEST_F(Spawners, TheCutInWithPicture255RunsOnlyItsStop) {
  // C2 1 (a stop), C3 45 frames: number 10 gets the owner's slot, 1 and 45.
  auto b = Block({owner->x, 0, 1, 45, 255, 0, 0, 0, 1});
  SpawnBuiltinEffect(owner, 50, b.data(), 0);
  EXPECT_TRUE(Live(2000).empty());
  EXPECT_EQ(StopRecords[0].stopFrames, 45);
  // Entry 4 is the picture and ends up in param[1]. With 2 instead of 255 the same command makes
  // its record.
  b[4] = 2;
  b[5] = 1;
  SpawnBuiltinEffect(owner, 50, b.data(), 1);
  std::vector<EffectParticle*> cut = Live(2000);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0]->life, 41);
  EXPECT_EQ(cut[0]->ignoresStops, 1);
  EXPECT_EQ(cut[0]->param[0], 0);
  EXPECT_EQ(cut[0]->param[1], 2);
  EXPECT_EQ(cut[0]->param[4], 1);
  EXPECT_EQ(cut[0]->facing, 1);
  // The block carries the owner's x of 12800, but the record starts at 0: a cut-in sets its own x
  // on its first run, from its facing.
  EXPECT_EQ(cut[0]->x, 0);
}

TEST_F(Spawners, NothingIsBuiltWhilePaused) {
  Paused = 1;
  auto b = Block({0, 0, 1, 45});
  SpawnBuiltinEffect(owner, 0, b.data(), 0);
  SpawnParticleEffect(b.data(), 2, 0);
  EXPECT_TRUE(Live().empty());
  // Number 2 otherwise asks for a freeze of 30, so a zero shows that the pause holds back side
  // effects as well as records.
  EXPECT_EQ(PendingFreeze, 0);
}

TEST_F(Spawners, TheCircuitBurstsTwoBranches) {
  TypeRows[0].MagicCircuitMax = 20000;
  TypeRows[0].SparkType = 1;
  struct Case {
    int32_t circuitBreak;
    uint8_t mode;
    int32_t meter, timer;
    int16_t max;
    uint8_t modeAfter;
    int32_t timerAfter;
  };
  // A burst carries the share left in the old gauge over to the new time: 300 of 600 frames gives
  // 750 * 300 / 600 = 375, and a meter of 10000 out of 20000 gives 550 * 10000 / 20000 = 275. 9999
  // falls just short and the mode stays Normal, while a circuit break returns to Normal and
  // empties the meter.
  const Case cases[] = {
      {1, CircuitMode::Heat, 5000, 100, 200, CircuitMode::Normal, 100},
      {0, CircuitMode::Max, 0, 300, 600, CircuitMode::BloodHeat, 375},  // half of 750
      {0, CircuitMode::Normal, 10000, 0, 0, CircuitMode::Heat, 275},    // half of 550
      {0, CircuitMode::Normal, 9999, 0, 0, CircuitMode::Normal, 0},
  };
  for (const Case& c : cases) {
    owner->circuitBreak = c.circuitBreak;
    owner->circuitMode = c.mode;
    owner->circuitMeter = c.meter;
    owner->circuitTimer = c.timer;
    owner->circuitMax = c.max;
    // Reset before each burst, so that the 5 and the 16 checked below cannot be left over from the
    // case before.
    owner->specialReactionKind = 0;
    ScreenShake = 0;
    auto b = Block({owner->x, 0});
    SpawnBuiltinEffect(owner, 26, b.data(), 0);
    EXPECT_EQ(owner->circuitMode, c.modeAfter) << c.circuitBreak << int(c.mode);
    if (c.modeAfter == CircuitMode::Normal && c.circuitBreak) {
      EXPECT_EQ(owner->circuitMeter, 0);
    }
    if (c.modeAfter != CircuitMode::Normal) {
      EXPECT_EQ(owner->circuitTimer, c.timerAfter);
    }
    EXPECT_EQ(owner->specialReactionKind, 5);
    EXPECT_EQ(owner->specialReactionTime, 30);
    EXPECT_EQ(owner->specialReactionTime2, 30);
    EXPECT_EQ(ScreenShake, 16);
  }
}

TEST_F(Spawners, ABurstFromAnEmptyMaximumCarriesNoTime) {
  owner->circuitMode = CircuitMode::Max;
  owner->circuitTimer = 300;
  // The carried time is a share of circuitMax. With a maximum of 0 there is nothing to divide by,
  // so the mode still moves on but with a time of 0.
  owner->circuitMax = 0;
  auto b = Block({owner->x, 0});
  SpawnBuiltinEffect(owner, 26, b.data(), 0);
  EXPECT_EQ(owner->circuitMode, CircuitMode::BloodHeat);
  EXPECT_EQ(owner->circuitTimer, 0);
}

TEST_F(Spawners, TheRoundCallTakesItsRoundFromTheLastDigit) {
  RoundsToWin = 2;
  auto b = Block({0, 0, 13});
  SpawnBurstEffect(256, 0, b.data());
  std::vector<EffectParticle*> call = Live(1001);
  ASSERT_EQ(call.size(), 1u);
  EXPECT_EQ(call[0]->param[0], 3);
  EXPECT_EQ(call[0]->life, 500);
  EXPECT_EQ(call[0]->x, -30);
  EXPECT_EQ(RoundCallNumber, 3);
  EXPECT_EQ(RoundCallRoundsToWin, 2);
  EXPECT_EQ(RoundCallFirstFlag, 0);
  // 13 gave round 3 and left RoundCallFirstFlag at 0; 10 ends in 0 and sets it.
  b[2] = 10;
  SpawnBurstEffect(256, 0, b.data());
  EXPECT_EQ(RoundCallFirstFlag, 1);
}

TEST_F(Spawners, TheKnockOutAndFightCallRecords) {
  auto b = Block({0, 0, 99, 2});
  SpawnBurstEffect(255, 1, b.data());
  std::vector<EffectParticle*> ko = Live(1000);
  ASSERT_EQ(ko.size(), 1u);
  EXPECT_EQ(ko[0]->z, -400);
  EXPECT_EQ(ko[0]->ignoresStops, 1);
  EXPECT_EQ(ko[0]->param[0], 1);
  EXPECT_EQ(ko[0]->param[1], 99);
  EXPECT_EQ(ko[0]->param[2], 2);
  SpawnBurstEffect(253, 0, b.data());
  std::vector<EffectParticle*> fight = Live(1003);
  ASSERT_EQ(fight.size(), 1u);
  EXPECT_EQ(fight[0]->life, 600);
  EXPECT_EQ(fight[0]->z, -300);
}

TEST_F(Spawners, DebrisSlowsToAStopOverItsLife) {
  const std::vector<int> r = RandomsFromSeed(5);
  auto b = Block({0, 0, 600, 300, 20, 1, 1, 1});
  SpawnParticleEffect(b.data(), 29, 1);
  std::vector<EffectParticle*> d = Live(28);
  ASSERT_EQ(d.size(), 1u);
  const int16_t life = static_cast<int16_t>(20 + r[0] % 20);
  EXPECT_EQ(d[0]->life, life);
  EXPECT_EQ(d[0]->vx, r[1] % 600);
  EXPECT_EQ(d[0]->vy, -(r[2] % 300));
  // Whole-number division: a vx of 510 over 25 frames gives -20 a frame, which takes off 500 and
  // leaves 10 at the end. A speed smaller than the life is not slowed.
  EXPECT_EQ(d[0]->ax, -(d[0]->vx / life));
  EXPECT_EQ(d[0]->ay, -(d[0]->vy / life));
  EXPECT_EQ(d[0]->param[0], 1);
  EXPECT_EQ(d[0]->param[1], r[3] % 10000);
  EXPECT_EQ(d[0]->param[2], r[4] % 200 - 100);
  EXPECT_EQ(d[0]->param[3], 96);
}

TEST_F(Spawners, TheWinMarkKeepsItsSideAndIndex) {
  // Here entries 0 and 1 are the side and the mark, not a position.
  auto b = Block({1, 2});
  SpawnParticleEffect(b.data(), 300, 0);
  ASSERT_EQ(Live(999).size(), 1u);
  EXPECT_EQ(Live(999)[0]->param[0], 1);
  EXPECT_EQ(Live(999)[0]->param[1], 2);
  EXPECT_EQ(Live(999)[0]->life, 13);
}

// What each number makes: how many particles of which types, with which life (-1:
// a random life) and stop rule.
struct Made {
  int type;
  size_t count;
  int life;
  uint8_t ignoresStops;
};

struct NumberCase {
  int number;
  std::array<int32_t, kEffectBlockEntries> block;
  // Has to name each type the number makes, because ExpectMade also compares the total of live
  // records and a type left out fails there.
  std::vector<Made> made;
};

void ExpectMade(const NumberCase& c) {
  size_t total = 0;
  for (const Made& m : c.made) {
    std::vector<EffectParticle*> got = Live(m.type);
    EXPECT_EQ(got.size(), m.count) << c.number << " type " << m.type;
    total += m.count;
    for (EffectParticle* p : got) {
      if (m.life >= 0) {
        EXPECT_EQ(p->life, m.life) << c.number << " type " << m.type;
      }
      EXPECT_EQ(p->lifeMax, p->life) << c.number;
      EXPECT_EQ(p->ignoresStops, m.ignoresStops) << c.number << " type " << m.type;
    }
  }
  EXPECT_EQ(Live().size(), total) << c.number;
}

TEST_F(Spawners, EachParticleNumberMakesItsRecords) {
  // Number 22 reads its count 3 from entry 2 and its life 7 from entry 3. Number 9 takes its
  // sparks from entry 2 and the kind of burst from entry 4: kinds 1, 2 and 3 give the 272 record
  // lives of 10, 13 and 16, and kind 7 makes two 270 records without sparks but one with them.
  const NumberCase cases[] = {
      {0, Block({0, 0, 2, 0, 1}), {{264, 1, 30, 1}}},
      {1, Block({}), {{273, 1, 15, 0}}},
      {4, Block({}), {{4, 1, 20, 0}, {256, 3, 90, 0}}},
      {6, Block({}), {{259, 1, 13, 0}}},
      {7, Block({0, 0, 4}), {{260, 4, 45, 0}}},
      {8, Block({}), {{261, 9, 8, 0}, {258, 10, 45, 0}}},
      {14, Block({}), {{8, 1, 30, 0}}},
      {16, Block({}), {{10, 1, 30, 0}}},
      {19, Block({}), {{11, 1, 12, 0}}},
      {20, Block({}), {{12, 3, 30, 1}}},
      {21, Block({}), {{13, 1, 25, 0}}},
      {22, Block({0, 0, 3, 7}), {{274, 3, 7, 0}}},
      {23, Block({0, 0, 8}), {{19, 1, 8, 0}}},
      {24, Block({0, 0, 8, 0, 0, 12}), {{20, 1, 12, 0}}},
      {27, Block({0, 0, 0, 0, 0, 0, 0, 4}), {{28, 4, -1, 0}}},
      {30, Block({}), {{28, 180, -1, 0}}},
      {100, Block({}), {{3000, 2, -1, 0}}},
      {101, Block({}), {{3000, 1, 16, 0}}},
      {256, Block({}), {{7, 1, 30, 0}}},
      {265, Block({}), {{280, 80, -1, 0}}},
      {301, Block({}), {{301, 1, 20, 0}}},
      {302, Block({}), {{302, 10, -1, 1}, {303, 1, -1, 1}}},
      {9, Block({0, 0, 4, 0, 1}), {{272, 1, 10, 1}, {1257, 4, -1, 1}}},
      {9, Block({0, 0, 4, 0, 2}), {{272, 1, 13, 1}, {1257, 4, -1, 1}}},
      {9, Block({0, 0, 4, 0, 3}), {{272, 1, 16, 1}, {1257, 4, -1, 1}}},
      {9, Block({0, 0, 4, 0, 10}), {{272, 2, -1, 1}, {257, 4, -1, 1}, {1257, 4, -1, 1}}},
      {9, Block({0, 0, 0, 0, 7}), {{270, 2, -1, 1}}},
      {9, Block({0, 0, 3, 0, 7}), {{270, 1, 14, 1}, {1257, 3, -1, 1}}},
  };
  for (const NumberCase& c : cases) {
    ClearParticleWorld();
    SpawnParticleEffect(c.block.data(), c.number, 0);
    ExpectMade(c);
    int32_t sparks = 0;
    // Types 257 and 1257 both count as sparks, and each match adds 1. This relies on
    // ClearParticleWorld setting SparkCount back to 0 between cases.
    for (const EffectParticle* p : Live()) sparks += p->type == 257 || p->type == 1257;
    EXPECT_EQ(SparkCount, sparks) << c.number;
  }
}

TEST_F(Spawners, NumbersWithoutAnEffectMakeNothing) {
  for (int number : {11, 12, 13, 17, 18, 25, 26, 31, 99, 102, 255, 257, 264, 266, 299, 303, -1, 100000}) {
    const auto b = Block({0, 0, 5, 5, 5, 5, 5, 5});
    SpawnParticleEffect(b.data(), number, 0);
    // 255 makes nothing in SpawnParticleEffect but is the knock-out call in SpawnBurstEffect, so 0
    // is sent there instead.
    SpawnBurstEffect(number == 255 ? 0 : number, 0, b.data());
    EXPECT_TRUE(Live().empty()) << number;
  }
}

TEST_F(Spawners, EachBuiltinAndBurstNumberMakesItsRecords) {
  // The spawners number their effects separately: 256 is type 17 here, type 7 in
  // SpawnParticleEffect and the round call in SpawnBurstEffect.
  const NumberCase builtins[] = {
      {0, Block({}), {{5, 1, 20, 0}}},          {1, Block({}), {{6, 1, 90, 0}}},
      {256, Block({}), {{17, 1, 10, 0}}},       {257, Block({}), {{277, 1, 20000, 0}}},
      {258, Block({}), {{278, 1, 20000, 0}}},   {259, Block({0, 0, 0, 0, 33}), {{279, 1, 33, 0}}},
      {4, Block({}), {{21, 1, 20, 0}}},         {260, Block({}), {{282, 1, 20, 0}}},
      {1260, Block({}), {{1282, 1, 20, 0}}},
  };
  for (const NumberCase& c : builtins) {
    ClearParticleWorld();
    SpawnBuiltinEffect(owner, c.number, c.block.data(), 0);
    ExpectMade(c);
    if (c.number <= 1) {
      EXPECT_EQ(Live()[0]->anchor, owner) << c.number;
    }
  }
  const NumberCase bursts[] = {
      {254, Block({}), {{1002, 1, 800, 0}}},    {258, Block({}), {{1004, 1, 600, 0}}},
      {1000, Block({}), {{1502, 1, 500, 0}}},   {1001, Block({}), {{1504, 1, 20000, 0}}},
      {1002, Block({}), {{1505, 1, 1, 0}}},
  };
  for (const NumberCase& c : bursts) {
    ClearParticleWorld();
    SpawnBurstEffect(c.number, 0, c.block.data());
    ExpectMade(c);
  }
}

TEST_F(Spawners, AStreakRunsAlongItsOwnersMotion) {
  struct Case {
    int32_t mode, vx, vy;
    int facing;
    int32_t angle, length;
  };
  // The length is 16 plus a fifteenth of the speed: 1500 gives 116, 300 gives 36, 150 gives 26.
  // The angle follows the motion, with 90 pointing down; an owner at rest uses its facing, 0 or
  // 180. Modes 2 and 3 give 90 and 270 for an owner moving right.
  const Case cases[] = {
      {0, 0, 0, 1, 0, 16},       {0, 0, 0, 0, 180, 16},    {0, 1500, 0, 1, 0, 116},
      {0, 0, -300, 1, 270, 36},  {0, 0, 300, 1, 90, 36},   {2, 1500, 0, 1, 90, 116},
      {3, 1500, 0, 1, 270, 116}, {1, -150, 0, 0, 180, 26},
  };
  for (const Case& c : cases) {
    ClearParticleWorld();
    owner->vx = c.vx;
    owner->vy = c.vy;
    const auto b = Block({owner->x, 0, 0, 0, c.mode});
    SpawnBuiltinEffect(owner, 4, b.data(), c.facing);
    std::vector<EffectParticle*> s = Live(21);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->param[0], c.angle) << c.mode << " " << c.vx << " " << c.vy;
    EXPECT_EQ(s[0]->param[1], c.length) << c.mode << " " << c.vx << " " << c.vy;
  }
}

}  // namespace
