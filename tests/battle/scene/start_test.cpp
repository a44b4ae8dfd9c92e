// The match rules by game mode, and the battle start: start positions, first
// patterns, the round clock and the damage scale of freshly placed fighters.
#include <gtest/gtest.h>

#include <string>

#include "arcade/GameSettings.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/PlayerSetup.h"
#include "support/battle_objects.h"

namespace {

using testsupport::BattleTestWorld;
using testsupport::FileOf;
using testsupport::MakePattern;
using testsupport::StatusFrame;

// Checks what is fixed before a battle's first frame: SetMatchRules combines the operator settings
// with the game mode, and StartBattle places and resets the fighters that are already in the
// slots. Both read globals, so the fixtures write the mode, stage, round and player setups first
// and then call the function. The start fixture keeps its fighters in a BattleTestWorld, and two
// more tests use it for the hit pass and the trace line, which work on the same objects.
class MatchRules : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = DefaultGameSettings;
    settings_.Difficulty = 1;
    settings_.DamageLevel = 3;
    settings_.WinCount = 2;
    // Differs from WinCount, so the rounds to win show which of the two settings a mode has read.
    settings_.WinCountVS = 3;
    settings_.TimeSpeed = 4;
    LoadedSettings = &settings_;
    InitArcadeProgress();
    HumanSide = 0;
    SpecialArcade = 0;
  }
  void TearDown() override {
    // The pointer refers to a member of this fixture and would dangle once the test object is
    // destroyed.
    LoadedSettings = nullptr;
    SpecialArcade = 0;
    GameMode = 0;
    InitArcadeProgress();
  }
  GameSettings settings_;
};

// Plain arcade, versus and versus computer keep the operator's values, versus taking its own win
// count. Special arcade, practice and the one-round mode replace some or all of them. Only the
// one-round rows tie difficulty to the stage: 0, 12 and 30 give 0, 2 and 4, while plain arcade at
// stage 7 stays at 1.
TEST_F(MatchRules, ModesOverrideTheOperatorSettings) {
  struct Case {
    const char* what;
    uint32_t mode;
    uint8_t special;
    int32_t stage;
    int32_t difficulty, damage, rounds, speed;
  } cases[] = {
      {"arcade", GameMode::Arcade, 0, 7, 1, 3, 2, 4},
      {"special arcade", GameMode::Arcade, 1, 0, 4, 2, 1, 0},
      {"versus", GameMode::VsPlayer, 0, 0, 1, 3, 3, 4},
      {"versus computer", GameMode::VsCpu, 0, 0, 1, 3, 2, 4},
      {"practice", GameMode::Practice, 0, 0, 1, 3, 0, 0},
      {"one round, stage 0", GameMode::OneRoundArcade, 0, 0, 0, 2, 1, 3},
      {"one round, stage 12", GameMode::OneRoundArcade, 0, 12, 2, 2, 1, 3},
      {"one round, stage 30", GameMode::OneRoundArcade, 0, 30, 4, 2, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameMode = c.mode;
    SpecialArcade = c.special;
    SideArcadeProgress[0].stageIndex = c.stage;
    SetMatchRules();
    EXPECT_EQ(Difficulty, c.difficulty);
    EXPECT_EQ(DamageLevel, c.damage);
    EXPECT_EQ(RoundsToWin, c.rounds);
    EXPECT_EQ(TimeSpeed, c.speed);
  }
}

TEST_F(MatchRules, WithoutLoadedSettingsTheDefaultsHold) {
  LoadedSettings = nullptr;
  // This mode overrides none of the operator's values, so the defaults show through unchanged.
  GameMode = GameMode::VsCpu;
  SetMatchRules();
  EXPECT_EQ(RoundsToWin, DefaultGameSettings.WinCount);
  EXPECT_EQ(TimeSpeed, DefaultGameSettings.TimeSpeed);
}

class BattleStart : public ::testing::Test {
 protected:
  void SetUp() override {
    InitArcadeProgress();
    HumanSide = 0;
    for (PlayerSetup& p : PlayerSetups) p = {0, 0, 0, 0, 0, 100, 0};
    RoundIndex = 0;
    TimeSpeed = 1;
  }
  void TearDown() override {
    RoundIndex = 0;
    for (PlayerSetup& p : PlayerSetups) p = {};
  }
  // Slot 0's data has the intro pattern, slot 1's has not.
  void AddTwo() {
    const testsupport::kvt6::Frame f = StatusFrame(10);
    // Slot 0 is placed at x 500 and slot 1 at -500, the reverse of their starting sides, so the
    // positions checked later can only come from StartBattle.
    a_ = world_.AddFighter(0, FileOf({MakePattern(0, {f}), MakePattern(50, {f})}), 0, 500, 0, 0);
    b_ = world_.AddFighter(1, FileOf({MakePattern(0, {f})}), 1, -500, 1, 0);
    ASSERT_TRUE(a_ && b_);
    for (BattleObject* o : {a_, b_}) {
      o->lifeMax = 11400;
      // Almost empty, so a test can tell a refill to 11400 from life that was carried over.
      o->life = 20;
    }
  }
  BattleTestWorld world_;
  BattleObject* a_ = nullptr;
  BattleObject* b_ = nullptr;
};

TEST_F(BattleStart, FightersStartAtTheirPositionsInTheirFirstPatterns) {
  AddTwo();
  StartBattle();
  EXPECT_EQ(a_->x, -16384);
  EXPECT_EQ(b_->x, 16384);
  EXPECT_EQ(a_->y, 0);
  EXPECT_EQ(a_->facing, 0);
  EXPECT_EQ(b_->facing, 1);
  EXPECT_EQ(a_->pattern, 50) << "the intro pattern where the data has one";
  EXPECT_EQ(a_->introDone, 0);
  EXPECT_EQ(b_->pattern, 0);
  EXPECT_EQ(b_->introDone, 1);
  EXPECT_EQ(a_->life, 11400);
  EXPECT_EQ(b_->redLife, 11400);
  EXPECT_EQ(a_->circuitMeter, 10000);
  EXPECT_EQ(PlayerSlots[2].active, 0);
  EXPECT_EQ(PreFightLock, 2);
  EXPECT_EQ(BattlePhase, kPhaseSetUp);
  EXPECT_EQ(DrawEnabled, 1);
  EXPECT_EQ(IntroFade, 0.0f);
}

TEST_F(BattleStart, LaterRoundsAndPracticeSkipTheIntro) {
  for (int round : {0, 1}) {
    for (uint32_t mode : {static_cast<uint32_t>(GameMode::VsCpu), static_cast<uint32_t>(GameMode::Practice)}) {
      // Round 0 against the computer does play the intro, so it is left out. Slot 0 has pattern 50
      // in its data, so in the remaining combinations only the round or the mode can be what skips
      // it.
      if (round == 0 && mode == GameMode::VsCpu) continue;
      SCOPED_TRACE(testing::Message() << "round " << round << " mode " << mode);
      AddTwo();
      GameMode = mode;
      RoundIndex = round;
      StartBattle();
      EXPECT_EQ(a_->pattern, 0);
      EXPECT_EQ(a_->introDone, 1);
    }
  }
}

TEST_F(BattleStart, RoundClockByTimeSpeed) {
  // The clock is 99 counts times the frames in a count. Speed 1 gives 99 * 60 = 5940 frames and
  // speed 4 gives 2673, so a higher speed means a shorter round.
  const int32_t expected[] = {99 * 99, 99 * 60, 99 * 48, 99 * 36, 99 * 27};
  for (int speed = 0; speed <= 4; ++speed) {
    TimeSpeed = speed;
    StartBattle();
    EXPECT_EQ(RoundTimer, expected[speed]) << speed;
  }
}

TEST_F(BattleStart, CircuitModeFollowsTheSideSize) {
  const struct {
    int32_t size;
    uint8_t mode;
  } cases[] = {{100, CircuitMode::Normal}, {40, kCircuitModeSmall}, {160, CircuitMode::Disabled}};
  for (const auto& c : cases) {
    AddTwo();
    // Set before the start, because StartBattle is what derives the circuit mode from the side's
    // size.
    PlayerSetups[0].sizePercent = c.size;
    StartBattle();
    EXPECT_EQ(a_->circuitMode, c.mode) << c.size;
  }
}

TEST_F(BattleStart, AFighterPlacedForTheFirstTimeTakesFullDamage) {
  AddTwo();
  // A slot the loader placed for the first time: no own-slot link, no scale yet.
  for (int s = 0; s < 2; ++s) {
    PlayerSlots[s].object.ownSlot = nullptr;
    PlayerSlots[s].damageScale = 0.0f;
  }
  StartBattle();
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(PlayerSlots[s].damageScale, 1.0f) << s;
    EXPECT_EQ(PlayerSlots[s].object.ownSlot, &PlayerSlots[s]) << s;
  }
}

TEST_F(BattleStart, OneRoundArcadeCarriesTheHumanLifePastTheFirstStage) {
  GameMode = GameMode::OneRoundArcade;
  for (int stage : {0, 3}) {
    AddTwo();
    SideArcadeProgress[0].stageIndex = stage;
    StartBattle();
    // The first stage refills the human side, and stage 3 keeps the 20 left from before. The
    // opponent is refilled in both.
    EXPECT_EQ(a_->life, stage == 0 ? 11400 : 20) << stage;
    EXPECT_EQ(b_->life, 11400) << stage;
  }
}

TEST_F(BattleStart, HitStopMovesFromPendingAtTheHitPass) {
  AddTwo();
  // The pending stop is added to the running one, so 2 + 10 gives 12. The shown stop follows only
  // if it was already above 0, which is why the second row keeps 0, and it is capped at 60 where
  // the real stop reaches 80.
  struct Case {
    uint8_t stop, pending, shown;
    uint8_t stopAfter, shownAfter;
  } cases[] = {{0, 0, 0, 0, 0}, {2, 10, 0, 12, 0}, {2, 10, 1, 12, 12}, {50, 30, 5, 80, 60}};
  for (const Case& c : cases) {
    a_->hitStop = c.stop;
    a_->pendingHitStop = c.pending;
    a_->hitStopShown = c.shown;
    a_->contactCount = 3;
    a_->throwContact = 1;
    RunHitPass();
    EXPECT_EQ(a_->hitStop, c.stopAfter);
    EXPECT_EQ(a_->hitStopShown, c.shownAfter);
    EXPECT_EQ(a_->pendingHitStop, 0);
    EXPECT_EQ(a_->contactCount, 0);
    EXPECT_EQ(a_->throwContact, 0);
  }
}

TEST_F(BattleStart, TheTraceLineShowsTheClocksAndEachFighter) {
  AddTwo();
  StartBattle();
  // This value and the score below are set after the start, so they can be recognised in the line:
  // the 7 closes the f0 part and the 420 is the second score.
  a_->hitStop = 7;
  SideRecords[1].score = 420;
  char line[512];
  ASSERT_GT(FormatBattleTrace(line, sizeof line), 0);
  const std::string text = line;
  for (const char* part : {"phase=0", "judge=0", "lock=2", "f0=50/0,-16384,0,11400,10000,7", "f1=0/0,16384,0",
                           "objects=0", "particles=0", "scores=0,420"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
  EXPECT_EQ(text.find("f2="), std::string::npos) << "inactive slots are left out";
  char tiny[8];
  FormatBattleTrace(tiny, sizeof tiny);
  // Seven characters and the terminating null fill the eight bytes.
  EXPECT_EQ(std::string(tiny), "battle ") << "a short buffer is cut, not overrun";
}

}  // namespace
