// From a lost arcade battle to the ranking on a simulated board: player 1 stands
// idle through a one-round battle, the win scene offers the continue, counts it
// down to its end, goes to the ranking, and the stored GAME_COUNT has grown by one.
#include <gtest/gtest.h>

#include "arcade/Bookkeeping.h"
#include "arcade/PlayTimer.h"
#include "arcade/backup/board_fixture.h"
#include "battle/BattleState.h"
#include "battle/RoundJudge.h"
#include "scenes/ContinueScreen.h"
#include "scenes/SceneManager.h"
#include "scenes/WinResult.h"
#include "support/battle_harness.h"

namespace {

using WinArcadeLoss = BoardFixture;

int32_t StoredGameCount(const std::vector<uint8_t>& sram) {
  // The first copy of the bookkeeping record: CRC, tag, marker, TOTAL, GAME_COUNT.
  constexpr size_t kGameCount = 0x4000 + 16;
  return static_cast<int32_t>(testsupport::Get32(sram, kGameCount));
}

TEST_F(WinArcadeLoss, AnIdlePlayerLosesCountsDownAndTheGameIsCountedOnce) {
  PowerOn();
  LoadGameRecords();
  Frame();
  const int32_t before = StoredGameCount(Sram());
  testsupport::BattleHarnessPlan plan;
  plan.mode = GameMode::Arcade;
  plan.damageLevel = 4;
  plan.difficulty = 4;
  plan.winCount = 1;
  // Side 1 plays the computer's part: standing A every 40 frames.
  plan.inputs = testsupport::PressEvery(1, 0, 40, 0, 4000);
  testsupport::BattleHarness h(plan);
  ASSERT_TRUE(h.loaded());
  StartPlayTimer(&GamePlayTimer);
  while (h.nextScene() == 0 && h.frame() < 3000) h.Step();
  ASSERT_EQ(h.nextScene(), static_cast<int32_t>(SceneId::WinResult));
  EXPECT_EQ(Winner, 1);
  EXPECT_EQ(HumanLost, 1);
  h.RunUntilLeft(10);

  bool offered = false;
  int frames = 0;
  while (CurrentScene == SceneId::WinResult && frames < 3000) {
    Frame();
    RunWinResultScene();
    offered = offered || WinResult.subState == kWinContinue;
    ++frames;
  }
  EXPECT_TRUE(offered);
  EXPECT_EQ(ContinueRemaining, 0);
  EXPECT_EQ(CurrentScene, SceneId::Ranking);
  EXPECT_EQ(StoredGameCount(Sram()), before + 1);
  for (auto& p : PlayerCredits) p = {};
  ResetSceneState();
}

}  // namespace
