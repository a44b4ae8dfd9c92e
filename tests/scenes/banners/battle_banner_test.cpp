// A whole headless battle: the round judge starts the winner banner with the winning
// side's figures and runs it every frame until the battle is left.
#include <gtest/gtest.h>

#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "scenes/Banners.h"
#include "scenes/RoundCall.h"
#include "support/battle_harness.h"

namespace {

TEST(BattleWinnerBanner, TheJudgeStartsAndRunsItForTheWinningSide) {
  testsupport::BattleHarnessPlan plan;
  plan.mode = GameMode::VsPlayer;
  plan.damageLevel = 2;
  plan.winCountVS = 1;
  plan.inputs = testsupport::PressEvery(0, 0, 40, 0, 4000);
  testsupport::BattleHarness h(plan);
  ASSERT_TRUE(h.loaded());
  WinnerBanner = {};
  while (!WinnerBanner.active && h.nextScene() == 0 && h.frame() < 3000) h.Step();
  ASSERT_TRUE(WinnerBanner.active) << "no winner banner by frame " << h.frame();
  EXPECT_EQ(WinnerBannerInfo.kind, 0) << "a versus battle won by side 0";
  EXPECT_EQ(WinnerBannerInfo.winnerChara, PlayerSlots[0].object.chara);
  EXPECT_EQ(WinnerBannerInfo.totalBonus, 0) << "bonuses only after an arcade win";
  EXPECT_EQ(RoundCallNumber, -1) << "the overlay in winner mode";
  // It steps with the judge (every third frame while the knock-out runs slowly).
  for (int i = 0; i < 200 && h.nextScene() == 0 && WinnerBanner.t < 0.25f; ++i) h.Step();
  ASSERT_EQ(h.nextScene(), 0);
  EXPECT_FLOAT_EQ(WinnerBanner.t, static_cast<float>(WinnerBanner.updates) / 60.0f);
  EXPECT_FLOAT_EQ(WinnerBanner.slide, 1.0f) << "the bars have met";
  h.RunUntilLeft(2000);
  EXPECT_EQ(h.nextScene(), 5) << "the win result follows";
  WinnerBanner = {};
  RoundCallNumber = 0;
}

}  // namespace
