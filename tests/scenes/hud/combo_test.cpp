// The combo display over prepared battle state: hit sequences on side 1 counted by
// the battle's combo rules open, animate and close panels of side 0's log; the
// combo records; the hit-message columns; the status icons and the side banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Dxtools/Kvt6Data.h"
#include "battle/DamageGauges.h"
#include "hud_fixture.h"

namespace {

using hudtest::Cell;
using hudtest::CellsOf;
using hudtest::HudTest;

// Hit, Free and Frames stand in for the battle loop, with side 0 attacking and side 1 defending.
// The tests look for the effect of a hit or a release on the panels after the next Frames call.
class ComboTest : public HudTest {
 protected:
  // One hit of side 0 on side 1: the defender reacts, the attacker's combo counts.
  void Hit(int32_t damage) {
    static const FrameAttack kAttack{};
    // The running timer keeps the defender in its reaction, which holds the combo open until Free
    // sets it to 0.
    F(1).reactionTimer = 30;
    CountComboHit(&F(0), &kAttack, &F(1));
    AddComboDamage(&SideRecords[0], damage);
  }
  void Free() { F(1).reactionTimer = 0; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Emptied for each frame, so CellsOf finds the cells of the last frame and not those of the
      // whole run.
      ClearDrawList(&DefaultDrawList);
      UpdateComboDisplay();
    }
  }
  ComboLogEntry& Entry(int i) { return SideRecords[0].comboLog[i]; }
};

TEST_F(ComboTest, TwoHitsOpenAPanelAndOneDoesNot) {
  struct Case {
    int hits;
    bool panel;
  };
  const Case cases[] = {{1, false}, {2, true}, {5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hits);
    hudtest::ResetBattleWorld();
    for (int i = 0; i < c.hits; ++i) {
      Hit(100);
      Frames(1);
    }
    Free();
    // The first update after the release has to notice that the combo ended. One hit leaves the
    // write index at 0, so entry 0 serves the next combo.
    Frames(1);
    EXPECT_EQ(Entry(0).visible != 0, c.panel);
    EXPECT_EQ(SideRecords[0].comboRingIndex, c.panel ? 1 : 0) << "a closed combo advances the write index";
    EXPECT_EQ(Entry(0).closed != 0, c.panel);
  }
}

TEST_F(ComboTest, APanelSlidesInRestsWaitsAndFallsAway) {
  Hit(700);
  Frames(1);
  Hit(800);
  Frames(1);
  ASSERT_EQ(Entry(0).state, 10) << "opened on the frame the second hit counted";
  EXPECT_EQ(Entry(0).x, -276);
  EXPECT_EQ(Entry(0).y, 108);
  Frames(6);
  // The slide takes 12 frames of 23 pixels: after 6 it is at -276 + 138 = -138.
  EXPECT_EQ(Entry(0).x, -276 + 276 * 6 / 12);
  Frames(6);
  EXPECT_EQ(Entry(0).state, 100);
  EXPECT_EQ(Entry(0).x, 0);
  // The panel shows " 2" hits and the 1500 damage; the fresh glyph row for 6 frames.
  std::vector<Cell> digits;
  for (const Cell& c : CellsOf(HudComboSheets[0], 706))
    if (std::lround(c.h) == 56) digits.push_back(c);
  ASSERT_EQ(digits.size(), 1u) << "the blank of \"%3d\" draws nothing";
  EXPECT_NEAR(digits[0].x, 0 + 30 + 50, 0.01f);
  EXPECT_NEAR(digits[0].u, 64, 0.5f);
  std::vector<Cell> damage;
  for (const Cell& c : CellsOf(HudComboSheets[0], 706))
    if (std::lround(c.h) == 32 && std::lround(c.w) == 16) damage.push_back(c);
  ASSERT_EQ(damage.size(), 4u);
  Free();
  Frames(1);
  // Counted from the frame that sees the release, state 110 lasts 30 frames and state 255 another
  // 16; then the entry is hidden with state -1.
  EXPECT_EQ(Entry(0).state, 110);
  Frames(29);
  EXPECT_EQ(Entry(0).state, 110);
  Frames(1);
  EXPECT_EQ(Entry(0).state, 255);
  EXPECT_EQ(SideRecords[0].comboRingLimit, 1) << "the display index moves on";
  Frames(15);
  EXPECT_EQ(Entry(0).state, 255);
  Frames(1);
  EXPECT_EQ(Entry(0).state, -1);
  EXPECT_EQ(Entry(0).visible, 0);
}

TEST_F(ComboTest, AFullRingKeepsReusingItsCurrentEntry) {
  SideRecords[0].comboRingLimit = 3;  // the panel shown waits at entry 3
  SideRecords[0].comboRingIndex = 2;
  Entry(3).hits = 9;
  Entry(3).state = 100;
  for (int n = 0; n < 2; ++n) {
    Hit(100);
    Hit(100);
    Frames(1);
    Free();
    Frames(1);
    // Moving on from 2 would give 3, where the panel on show still waits, so the index stays and
    // entry 2 is wiped instead. The second round checks that this can repeat.
    EXPECT_EQ(SideRecords[0].comboRingIndex, 2) << "the write index never reaches the display index";
    EXPECT_EQ(Entry(2).hits, 0) << "the entry is cleared for the next combo";
  }
}

TEST_F(ComboTest, CountsAndDamageAreCappedOnThePanel) {
  struct Case {
    int hits, damage;
    std::vector<float> hitU, damageU;
  };
  const Case cases[] = {{1000, 40000, {288, 288, 288}, {320 + 48, 320, 320, 320, 320}},
                        {12, 345, {32, 64}, {320 + 48, 320 + 64, 320 + 80}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hits);
    ClearDrawList(&DefaultDrawList);
    // The count is capped inside the call: 1000 draws as 999, three glyphs at u 9 x 32 = 288.
    DrawHudNumber(c.hits, 10, 255, 0, 0, 0);
    // The damage is capped by the caller: 40000 becomes 30000, a 3 at 320 + 3 x 16 and four zeros
    // at 320.
    DrawHudNumber(std::min(c.damage, 30000), 10, 255, 1, 0, 100);
    DrawHudNumber(5, 10, 255, 2, 0, 200);  // any other mode: nothing
    std::vector<Cell> hit, dmg;
    for (const Cell& x : CellsOf(HudComboSheets[0], 706)) {
      if (std::lround(x.h) == 56) hit.push_back(x);
      if (std::lround(x.h) == 32 && std::lround(x.w) == 16) dmg.push_back(x);
      // The mode 2 call asks for y 200, so a cell drawn by it would fail here.
      EXPECT_LT(x.y, 200);
    }
    // The digits are compared from left to right, whatever order the list holds the cells in.
    auto byX = [](const Cell& a, const Cell& b) { return a.x < b.x; };
    std::sort(hit.begin(), hit.end(), byX);
    std::sort(dmg.begin(), dmg.end(), byX);
    ASSERT_EQ(hit.size(), c.hitU.size());
    for (size_t i = 0; i < hit.size(); ++i) EXPECT_NEAR(hit[i].u, c.hitU[i], 0.5f);
    ASSERT_EQ(dmg.size(), c.damageU.size());
    for (size_t i = 0; i < dmg.size(); ++i) EXPECT_NEAR(dmg[i].u, c.damageU[i], 0.5f);
  }
}

TEST_F(ComboTest, TheRecordsHoldTheCombosHitsAndTheSidesMaximum) {
  // The other record still holds a combo from before: it is cleared once it is current.
  SideRecords[0].comboRecords[1] = {{7, 7}, 999, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    Hit(100);
    Frames(1);
  }
  EXPECT_EQ(SideRecords[0].comboRecords[0].lead[0], 3);
  EXPECT_EQ(SideRecords[0].comboRecords[0].lead[1], 3);
  EXPECT_EQ(SideRecords[0].roundMaxCombo, 3);
  Free();
  Frames(1);
  EXPECT_EQ(SideRecords[0].comboRecordIndex, 1) << "a finished combo moves on to the other record";
  // By the end of this further frame the old 7 hits and 999 damage of record 1 must be wiped, and
  // the index must not flip back.
  Frames(1);
  EXPECT_EQ(SideRecords[0].comboRecordIndex, 1);
  EXPECT_EQ(SideRecords[0].comboRecords[1].lead[0], 0);
  EXPECT_EQ(SideRecords[0].comboRecords[1].damage, 0);
  // An escaped combo keeps its second figure.
  SideRecords[0].comboLog[1].escaped = 1;
  Hit(100);
  Hit(100);
  Frames(1);
  EXPECT_EQ(SideRecords[0].comboRecords[1].lead[0], 2);
  // The closed first combo moved the write index to entry 1, whose escaped flag keeps this figure
  // at 0 while the first one counts to 2.
  EXPECT_EQ(SideRecords[0].comboRecords[1].lead[1], 0);
  EXPECT_EQ(SideRecords[0].roundMaxCombo, 3) << "the maximum stays";
  EXPECT_EQ(SideRecords[0].comboRecords[0].lead[0], 3) << "the last combo's record is kept";
}

TEST_F(ComboTest, TheMessageColumnPushesRisesAndDropsTheOldest) {
  // Each push goes in at entry 0 and shifts the rest down, so of seven ids the six newest are
  // left, 6 first and 1 last.
  for (int id = 0; id < 7; ++id) PushHitMessage(0, id);
  const HitMessageEntry* e = HitMessageQueue[0].entries;
  for (int j = 0; j < kHitMessages; ++j) EXPECT_EQ(e[j].id, 6 - j) << "the seventh push drops id 0";
  EXPECT_EQ(e[0].moveTimer, 0);
  EXPECT_EQ(e[1].moveTimer, 8);
  PushHitMessage(2, 1);  // no such side
  Frames(1);
  // The timer falls by 1 a frame and lifts the entry by 3 pixels, so 8 frames cover the 24 pixels
  // between two rows; entry 1 goes from 392 to rest at 368.
  for (int j = 0; j < kHitMessages; ++j) EXPECT_EQ(e[j].y, 3 * e[j].moveTimer - 24 * j + 392) << j;
  EXPECT_EQ(e[0].y, 392);
  EXPECT_EQ(e[1].y, 3 * 7 - 24 + 392);
  // Entry 0 slides in from the left: 20 pixels a frame, resting at 0.
  EXPECT_EQ(e[0].x, -160);
  Frames(8);
  EXPECT_EQ(e[0].x, 0);
  EXPECT_EQ(e[0].state, 10);
  Frames(60);
  EXPECT_EQ(e[0].state, 50);
  Frames(16);
  EXPECT_EQ(e[0].state, 0);
}

TEST_F(ComboTest, MessagesAreDrawnRightAlignedOnSideZeroAndTheSixthFadesWhileRising) {
  PushHitMessage(1, 6);
  Frames(9);
  std::vector<Cell> cells = CellsOf(HudComboSheets[0], 706);
  ASSERT_EQ(cells.size(), 2u);
  const Cell& picture = std::lround(cells[0].h) == 24 ? cells[0] : cells[1];
  EXPECT_NEAR(picture.x, 480 + 16, 0.01f);
  EXPECT_NEAR(picture.u, 384, 0.5f);
  EXPECT_NEAR(picture.w, 128, 0.01f);
  PushHitMessage(0, 16);
  Frames(9);
  bool right = false;
  // The picture is 56 wide and has to end at 144, so its left edge depends on its width.
  for (const Cell& c : CellsOf(HudComboSheets[0], 706)) right |= std::lround(c.x) == 144 - 56 && std::lround(c.w) == 56;
  EXPECT_TRUE(right);
  // Five more pushes: the first message is entry 5, fading as its move timer runs.
  for (int i = 0; i < 5; ++i) PushHitMessage(0, 1);
  // The five pushes have moved the first message from entry 0 to entry 5, the last one.
  HitMessageQueue[0].entries[5].moveTimer = 5;  // after the first frame's step: 4 of 8
  Frames(1);
  uint32_t alpha = 0;
  for (const Cell& c : CellsOf(HudComboSheets[0], 706))
    if (std::lround(c.w) == 56) alpha = c.colour >> 24;
  EXPECT_EQ(alpha, 255u * 4 / 8);
  // Ids outside the table draw nothing.
  hudtest::ResetBattleWorld();
  PushHitMessage(0, 18);
  PushHitMessage(1, 255);
  Frames(9);
  EXPECT_TRUE(CellsOf(HudComboSheets[0], 706).empty());
}

TEST_F(ComboTest, StatusIconsShowWhileASideIsHitAndBurstsForKindTwo) {
  struct Case {
    int kind;
    float iconU;
    float labelU;
    bool burst;
  };
  const Case cases[] = {{0, -1, 0, false}, {1, 160, 128, false}, {2, 96, 64, true}, {3, -2, -2, false}};
  // In the table, -2 marks a kind that draws nothing and -1 an icon whose u is not checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    hudtest::ResetBattleWorld();
    HitMessageQueue[1].counters[0] = c.kind;
    F(1).reactionTimer = 10;
    Frames(1);
    EXPECT_EQ(HitMessageQueue[1].iconTimer, 19) << "set to 20 while hit, counted down";
    const std::vector<Cell> cells = CellsOf(HudComboSheets[0]);
    if (c.iconU == -2) {
      EXPECT_TRUE(cells.empty()) << "status kinds other than 0-2 draw nothing";
      continue;
    }
    bool icon = false, label = false, burst = false;
    for (const Cell& x : cells) {
      // Cells are told apart by place: y 416 is the icon, y 412 with height 16 the label, and u
      // 288 a burst.
      if (std::lround(x.y) == 416) {
        icon = true;
        if (c.iconU >= 0) {
          EXPECT_NEAR(x.u, c.iconU, 0.5f);
        }
        EXPECT_NEAR(x.x, c.kind == 0 ? 576 : 568, 0.01f);
      }
      if (std::lround(x.y) == 412 && std::lround(x.h) == 16) {
        label = true;
        EXPECT_NEAR(x.u, c.labelU, 0.5f);
        EXPECT_EQ(x.layer, 707);
        EXPECT_NEAR(x.x, 512, 0.01f);
      }
      if (std::fabs(x.u - 288) < 1) burst = true;
    }
    EXPECT_TRUE(icon);
    EXPECT_TRUE(label);
    EXPECT_EQ(burst, c.burst);
  }
  // The kind is cleared once the count passes 15.
  hudtest::ResetBattleWorld();
  HitMessageQueue[1].counters[0] = 2;
  HitMessageQueue[1].iconTimer = 20;
  Frames(16);
  EXPECT_EQ(HitMessageQueue[1].counters[0], 0);
}

TEST_F(ComboTest, TheSideBannerStepsThroughItsFramesAndFadesOut) {
  struct Case {
    int counter;  // before the frame's count-down
    float v;
    uint32_t alpha;
  };
  const Case cases[] = {{60, 0, 255}, {55, 56 * 3, 255}, {30, 56 * 8, 255}, {16, 56 * 8, 255 * 15 / 16},
                        {2, 56 * 8, 255 * 1 / 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    // The counter goes down before drawing: 16 is drawn as 15 with alpha 255 x 15 / 16 = 239, and
    // 2 as 1 with alpha 15. Rows are 56 high: a counter of 55 shows row 3 and one of 30 row 8.
    SideRecords[1].counterDisplay = c.counter;
    Frames(1);
    const std::vector<Cell> cells = CellsOf(HudComboSheets[1], 706);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(cells[0].x, 384, 0.01f);
    EXPECT_NEAR(cells[0].y, 172, 0.01f);
    EXPECT_NEAR(cells[0].v, c.v, 0.5f);
    EXPECT_EQ(cells[0].colour >> 24, c.alpha);
  }
  // This is counted down to 0 before drawing, so the sheet gets no cell.
  SideRecords[1].counterDisplay = 1;
  Frames(1);
  EXPECT_TRUE(CellsOf(HudComboSheets[1], 706).empty());
}

}  // namespace
