// In the headless battle: two standing A presses of player 1 chain on player 2's
// long hit reaction, and side 0's combo panel shows 2 hits and the damage dealt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "hud_fixture.h"
#include "support/battle_harness.h"

namespace {

using hudtest::Cell;

testsupport::BattleHarnessPlan ChainPlan(const std::vector<int>& presses) {
  testsupport::BattleHarnessPlan plan;
  plan.mode = GameMode::VsPlayer;
  plan.fighters[0].attack.reactionTime = 60;
  plan.fighters[1].attack.reactionTime = 60;
  for (int f : presses) plan.inputs.push_back({f, 0, 0, 0, 1});
  return plan;
}

// The first frame on which the fighters may act.
int FightStart() {
  testsupport::BattleHarness h(ChainPlan({}));
  EXPECT_TRUE(h.loaded());
  while (h.frame() < 2000 && (BattlePhase != kPhaseFighting || PreFightLock != 0)) h.Step();
  return h.frame();
}

TEST(HudChain, TwoChainedHitsShowAPanelWithTwoHitsAndTheirDamage) {
  const int start = FightStart();
  ASSERT_LT(start, 2000);
  testsupport::BattleHarness h(ChainPlan({start + 5, start + 40}));
  ASSERT_TRUE(h.loaded());
  // Made after the harness's device and freed before it.
  struct Sheets {
    Sheets() { hudtest::MakeHudSheets(); }
    ~Sheets() {
      ClearDrawList(&DefaultDrawList);
      FreeHudTextures();
      FreeAllPlayerHudTextures();
    }
  } sheets;
  int lifeBefore = -1;
  int panelFrame = -1;
  std::vector<Cell> digits, damage;
  int shownDamage = 0;
  while (h.frame() < start + 200 && h.nextScene() == 0) {
    ClearDrawList(&DefaultDrawList);
    h.Step();
    if (h.frame() == start + 1) lifeBefore = PlayerSlots[1].object.life;
    const ComboLogEntry& e = SideRecords[0].comboLog[0];
    if (e.visible && e.state == 100 && panelFrame < 0) {
      panelFrame = h.frame();
      for (const Cell& c : hudtest::CellsOf(HudComboSheets[0], 706)) {
        if (std::lround(c.h) == 56) digits.push_back(c);
        if (std::lround(c.h) == 32 && std::lround(c.w) == 16) damage.push_back(c);
      }
      shownDamage = e.damage;
      EXPECT_EQ(e.hits, 2);
    }
  }
  ASSERT_GE(panelFrame, 0) << "no panel opened";
  const int lost = lifeBefore - PlayerSlots[1].object.life;
  EXPECT_GT(lost, 0);
  EXPECT_EQ(shownDamage, lost) << "the panel's damage is the life side 1 lost";
  EXPECT_EQ(SideRecords[0].comboLog[0].hits, 2) << "no third hit";
  // " 2": one digit cell, the glyph of 2, at the panel's x + 80.
  ASSERT_EQ(digits.size(), 1u);
  EXPECT_NEAR(digits[0].u, 64, 0.5f);
  EXPECT_NEAR(digits[0].x, 80, 0.01f);
  // The damage figure: one cell per digit of "%5d".
  int digitsOfDamage = 0;
  for (int d = std::max(lost, 1); d > 0; d /= 10) ++digitsOfDamage;
  EXPECT_EQ(static_cast<int>(damage.size()), digitsOfDamage);
}

}  // namespace
