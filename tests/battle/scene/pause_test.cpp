// The start press during a battle, and the battle phases up to the fight.
#include <gtest/gtest.h>

#include "app/PlayerInput.h"
#include "arcade/Credits.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "support/battle_objects.h"

namespace {

class BattlePause : public ::testing::Test {
 protected:
  void SetUp() override {
    for (InputRecord& r : InputRecords) r = {};
    for (PlayerCreditState& p : PlayerCredits) p.playing = 0;
    Paused = 0;
    PauseKind = 0;
    PauseOwner = 0;
    AttractBattle = 0;
    EndReason = 0;
    HumanSide = 0;
  }
  void TearDown() override {
    SetUp();
    GameMode = 0;
  }
};

TEST_F(BattlePause, AStartPressOpensTheMenuOfItsPlayer) {
  struct Case {
    const char* what;
    uint32_t mode;
    int player;
    int32_t playing;
    uint8_t paused, kind;
  } cases[] = {
      {"playing player 1", GameMode::VsCpu, 0, 1, 1, 0},
      {"playing player 2", GameMode::VsPlayer, 1, 1, 1, 0},
      {"a player not in the game", GameMode::VsCpu, 1, 0, 0, 0},
      {"the human side in practice", GameMode::Practice, 0, 0, 1, 1},
      {"the other side in practice", GameMode::Practice, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    GameMode = c.mode;
    PlayerCredits[c.player].playing = c.playing;
    InputRecords[c.player].start = kInputHeld | kInputPressed;
    CheckBattlePause();
    EXPECT_EQ(Paused, c.paused);
    EXPECT_EQ(PauseKind, c.kind);
    if (c.paused) {
      EXPECT_EQ(PauseOwner, c.player);
    }
  }
}

TEST_F(BattlePause, AHeldStartOpensNothing) {
  GameMode = GameMode::VsCpu;
  PlayerCredits[0].playing = 1;
  InputRecords[0].start = kInputHeld;
  CheckBattlePause();
  EXPECT_EQ(Paused, 0);
}

TEST_F(BattlePause, AnAttractBattleEndsOnACreditInsteadOfPausing) {
  AttractBattle = 1;
  PlayerCredits[0].playing = 1;
  InputRecords[0].start = kInputHeld | kInputPressed;
  CheckBattlePause();
  EXPECT_EQ(Paused, 0);
  CreditAdded[1] = 1;
  CheckBattlePause();
  EXPECT_EQ(EndReason, 100);
  CreditAdded[1] = 0;
}

TEST(BattlePhases, AttractEndsAfterItsFightOrBattleFrames) {
  struct Case {
    int32_t roundFrames, battleFrame;
    uint8_t end;
  } cases[] = {{1800, 4800, 0}, {1801, 0, 1}, {0, 4801, 1}};
  AttractBattle = 1;
  for (const Case& c : cases) {
    EndReason = 0;
    RoundFrames = c.roundFrames;
    BattleFrame = c.battleFrame;
    DrawAttractOverlay();
    EXPECT_EQ(EndReason, c.end) << c.roundFrames << " " << c.battleFrame;
  }
  AttractBattle = 0;
  EndReason = 0;
  RoundFrames = BattleFrame = 0;
}

TEST(BattlePhases, FromEntryToTheFight) {
  testsupport::BattleTestWorld world;
  GameMode = GameMode::VsCpu;
  RoundIndex = 1;
  IntroFade = 0;
  BattlePhase = kPhaseSetUp;
  PreFightLock = 2;
  int frames = 0;
  while (BattlePhase != kPhaseFighting && frames < 200) {
    RunBattlePhase();
    ++frames;
  }
  EXPECT_EQ(BattlePhase, kPhaseFighting);
  EXPECT_GE(frames, 45) << "the round call waits for the opening fade";
  EXPECT_EQ(IntroFade, 1.0f);
  RoundIndex = 0;
  GameMode = 0;
}

}  // namespace
