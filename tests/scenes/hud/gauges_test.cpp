// The battle HUD's gauge model and drawing on the recording device, over prepared
// battle state: easing, the life trail, dial and flash, the practice refills, the
// arcade meter grant, the timer block, the circuit gauge, badge and face, the slide
// offsets and the win captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Dxtools/GrpSprite.h"
#include "battle/EffectObjects.h"
#include "hud_fixture.h"

namespace {

using hudtest::Cell;
using hudtest::CellsOf;
using hudtest::HudTest;

// The step is the larger of a quarter of the gap and a floor, and the floor is 0.002 going down
// but 0.005 going up, so falling and rising rows are not mirror images. From 0.5 to 0.495 a
// quarter is 0.00125, so the floor gives 0.498; from 0.5 to 0.51 a quarter is 0.0025, so the floor
// gives 0.505. A step that would pass the target lands on it, which lets a gauge reach its target
// exactly.
TEST(HudModel, ApproachGaugeValueMovesAQuarterOfTheGapWithItsFloors) {
  struct Case {
    float shown, target, expect;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.75f},      // a quarter of the gap down
      {0.0f, 1.0f, 0.25f},      // and up
      {0.5f, 0.499f, 0.499f},   // the 0.002 floor would pass the target: set to it
      {0.5f, 0.49f, 0.4975f},   // gap / 4 = 0.0025 above the floor
      {0.5f, 0.495f, 0.498f},   // gap / 4 below the 0.002 floor
      {0.5f, 0.51f, 0.505f},    // rising: gap / 4 below the 0.005 floor
      {0.5f, 0.503f, 0.503f},   // and the floor would pass the target
      {0.5f, 0.53f, 0.5075f},   // rising by gap / 4
      {0.3f, 0.3f, 0.3f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ApproachGaugeValue(c.shown, c.target), c.expect, 1e-6f) << c.shown << " -> " << c.target;
  }
}

// The raw value is stored as given, even when it is negative or above the maximum, while the
// fraction stays within 0 to 1. 700 of 600 keeps 700 but fills to 1.0, and a maximum of 0 gives an
// empty gauge instead of a division by zero.
TEST(HudModel, SetGaugeFractionKeepsTheRawValueAndClampsTheFraction) {
  struct Case {
    int32_t value, max;
    float fraction;
  };
  const Case cases[] = {{150, 600, 0.25f}, {700, 600, 1.0f}, {-5, 600, 0.0f}, {40, 0, 0.0f}};
  for (const Case& c : cases) {
    HudGaugeRecord r{};
    SetGaugeFraction(&r, c.value, c.max);
    EXPECT_EQ(r.meterRaw, c.value);
    EXPECT_FLOAT_EQ(r.meterTarget, c.fraction) << c.value << "/" << c.max;
  }
}

TEST_F(HudTest, TheTrailHoldsWhileTheSlotsSideIsHitThenCatchesUp) {
  // The records start zeroed, so the trail has to climb from 0. Quarter steps bring it within 0.02
  // of full in about 14 frames and the 0.005 floor closes the rest, so 200 frames leave it at
  // exactly 1.0.
  for (int i = 0; i < 200; ++i) Frame();
  ASSERT_FLOAT_EQ(HudGauges[1].trailShown, 1.0f);
  // Side 1 takes a combo: its trail keeps the life from before it.
  F(1).reactionTimer = 20;
  // Life drops to half while the reaction timer runs, so the life bar and the trail must now part:
  // the bar eases to 0.5 and the trail stays at 1.0.
  F(1).life = kLifeMax / 2;
  // Side 0 is not hit: its trail follows its own life although its opponent reacts.
  F(0).life = kLifeMax * 3 / 4;
  // Frame() runs the HUD alone, so the reaction timer of 20 still stands after 60 frames and the
  // hold lasts throughout. The same 60 frames are enough for the life bar to settle on 0.5.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_FLOAT_EQ(HudGauges[1].trailTarget, 1.0f);
  EXPECT_FLOAT_EQ(HudGauges[1].trailShown, 1.0f);
  EXPECT_NEAR(HudGauges[1].lifeShown, 0.5f, 1e-6f);
  EXPECT_NEAR(HudGauges[0].trailShown, 0.75f, 1e-6f) << "the opponent's reaction holds no trail";
  // A fresh guard is no hit.
  F(1).guarding = 1;
  // The reaction timer is still set here, so guarding alone makes the trail follow the life again.
  Frame();
  EXPECT_FLOAT_EQ(HudGauges[1].trailTarget, 0.5f);
  F(1).guarding = 0;
  F(1).heldByThrow = 1;
  // The guarded frame let both trail values move towards 0.5. They go back to full so that the
  // next frame can show whether the trail is held.
  HudGauges[1].trailTarget = HudGauges[1].trailShown = 1.0f;
  Frame();
  EXPECT_FLOAT_EQ(HudGauges[1].trailTarget, 1.0f) << "held by a throw";
  F(1).heldByThrow = 0;
  F(1).reactionTimer = 0;
  float last = HudGauges[1].trailShown;
  // The loop ends because the last step lands on 0.5 itself; quarter steps without a floor would
  // only creep towards it. That last step may be shorter than 0.002, hence the second half of the
  // check.
  while (HudGauges[1].trailShown > 0.5f) {
    Frame();
    const float step = last - HudGauges[1].trailShown;
    EXPECT_TRUE(step >= 0.002f - 1e-6f || HudGauges[1].trailShown == 0.5f) << step;
    last = HudGauges[1].trailShown;
  }
}

TEST_F(HudTest, TheTrailKeepsItsValueOnSlowMotionFramesTheObjectsSkip) {
  // This frame copies the full life into the trail target, so the 1.0 expected after the life
  // falls to 0 is a kept value and not a fresh one.
  Frame();
  F(0).life = 0;
  SlowMotion = 5;
  BattleFrame = 1;  // not every third
  Frame();
  EXPECT_FLOAT_EQ(HudGauges[0].trailTarget, 1.0f);
  // Frame 3 is one that slow motion lets through, so the life of 0 finally reaches the target.
  // Only the target is checked, since the shown trail still has to ease down.
  BattleFrame = 3;
  Frame();
  EXPECT_FLOAT_EQ(HudGauges[0].trailTarget, 0.0f);
}

TEST_F(HudTest, TheDialTurnsByLifeAndFadesOutOnceTheFlagIsSet) {
  F(0).life = kLifeMax / 2;
  // The turn per frame is 1.5 degrees times the life fraction: 0.75 at half life and 1.5 at full,
  // so four frames give 3 and 6 degrees.
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_NEAR(HudGauges[0].dialAngle, 4 * 0.75f, 1e-4f) << "1.5 degrees x life each frame";
  EXPECT_NEAR(HudGauges[1].dialAngle, 4 * 1.5f, 1e-4f);
  HudGauges[1].dialAngle = 359.0f;
  // 359 + 1.5 = 360.5, which must come back as 0.5 rather than as a reset to 0.
  Frame();
  EXPECT_NEAR(HudGauges[1].dialAngle, 0.5f, 1e-4f) << "wraps at 360";
  F(0).roundEndFlags = 1;
  // The fade rises by 1/30 a frame, so 15 frames bring it to 0.5. A paused frame must leave it
  // there.
  for (int i = 0; i < 15; ++i) Frame();
  EXPECT_NEAR(HudGauges[0].dialFade, 0.5f, 1e-4f);
  Paused = 1;
  Frame();
  EXPECT_NEAR(HudGauges[0].dialFade, 0.5f, 1e-4f) << "paused";
  Paused = 0;
  // 40 more frames would carry the fade past 1, so this also checks that it stops there.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_FLOAT_EQ(HudGauges[0].dialFade, 1.0f);
  // The dial quad: 80 + 80 x fade, alpha (1 - fade) x 180.
  const std::vector<Cell> dials = CellsOf(HudGaugeSheets[8], 704);
  ASSERT_EQ(dials.size(), 2u);
  for (const Cell& d : dials) {
    // Side 0 has a fade of 1 and so an alpha of (1 - 1) x 180 = 0. Skipping it leaves side 1,
    // whose fade never started and whose alpha is the full 180.
    if (d.colour >> 24 == 0) continue;
    EXPECT_EQ(d.colour >> 24, 180u) << "the side without the flag";
  }
}

TEST_F(HudTest, TheLifeFlashOfASideFadesItsTrailWhiteOverTwentyFourFrames) {
  HudSideState[1].lifeFlash = 24;
  Frame();
  EXPECT_EQ(HudSideState[1].lifeFlash, 23);
  // Finds the flash by its look: no texture, layer 706, the right half of the screen and the light
  // grey, whatever its alpha. 999 cannot be an 8-bit alpha, so a quad that is absent fails both
  // the bright check and the check for 0.
  auto flashAlpha = [] {
    for (const Cell& c : hudtest::Cells())
      if (!c.texture && c.layer == 706 && c.x >= 367 && (c.colour & 0xFFFFFF) == 0xdcdcdc) return c.colour >> 24;
    return 999u;
  };
  // The counter goes down before the alpha is worked out, so the first frame draws 23 and not 24.
  // In whole numbers 23 x 200 / 24 is 191.
  EXPECT_EQ(flashAlpha(), 23u * 200 / 24);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(HudSideState[1].lifeFlash, 0);
  // The quad is still queued once the counter has run out, with an alpha of 0. A HUD that dropped
  // it would return 999 here.
  EXPECT_EQ(flashAlpha(), 0u);
}

TEST_F(HudTest, PracticeRefillsLifeAndGuardToTheirRowsCaptions) {
  GameMode = GameMode::Practice;
  struct Case {
    int row;
    int32_t life;     // expected life after the refill (from 1000)
    float guard;      // expected guard gauge (from 123)
  };
  const Case cases[] = {
      {0, kLifeMax, 1000.0f},
      {1, kLifeMax * 75 / 100, 750.0f},
      {2, kLifeMax / 2, 500.0f},
      {3, kLifeMax / 4, 250.0f},
      {4, 1000, 0.0f},  // LIFE: NO RECOVER; GUARD GAUGE: 0%
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // One row number drives both settings, so a case checks the life and the guard refill
    // together. Row 4 is where they differ: life is left alone, while the guard gauge is emptied.
    TrainingSettings.knockOutSetting = c.row;
    TrainingSettings.guardGauge = c.row;
    F(0).life = F(0).redLife = 1000;
    F(0).guardGauge = 123.0f;
    // A single frame is enough, because the refill writes the fighter's values directly and does
    // not ease them.
    Frame();
    EXPECT_EQ(F(0).life, c.life);
    EXPECT_EQ(F(0).redLife, c.life);
    EXPECT_FLOAT_EQ(F(0).guardGauge, c.guard);
  }
  // No refill while the side reacts, nor for a broken guard.
  TrainingSettings.knockOutSetting = 0;
  TrainingSettings.guardGauge = 0;
  F(0).life = 1000;
  F(0).reactionTimer = 5;
  F(0).guardGaugeState = 2;
  // A broken guard must recover by its own rules. Refilling it here would give the fighter a full
  // gauge while its state still says broken.
  F(0).guardGauge = 0;
  Frame();
  EXPECT_EQ(F(0).life, 1000);
  EXPECT_FLOAT_EQ(F(0).guardGauge, 0.0f);
  // Outside practice nothing is refilled.
  GameMode = GameMode::VsPlayer;
  F(1).life = 1000;
  Frame();
  EXPECT_EQ(F(1).life, 1000);
}

TEST_F(HudTest, PracticeMeterRowsFillLimitAndDisableTheCircuit) {
  GameMode = GameMode::Practice;
  // Whole-number division: 30000 / 64 = 468, the amount one frame adds in this row.
  const int32_t step = 30000 / 64;
  TrainingSettings.circuitSetting = 1;
  F(0).circuitMeter = 0;
  Frame();
  EXPECT_EQ(F(0).circuitMeter, step);
  // The opponent's reaction stops the fill as well, so side 0 gains meter only while side 1 is
  // free.
  F(1).reactionTimer = 3;  // busy: no meter
  Frame();
  EXPECT_EQ(F(0).circuitMeter, step);
  F(1).reactionTimer = 0;
  HudSlide = 0.5f;
  Frame();
  EXPECT_EQ(F(0).circuitMeter, step) << "only while the HUD is shown";
  HudSlide = 0;

  TrainingSettings.circuitSetting = 2;
  // Only 100 short of the maximum, so the fill would reach or pass it. The meter has to stop at
  // 29999, and the second frame checks that it stays there instead of creeping up by one.
  F(0).circuitMeter = 30000 - 100;
  Frame();
  EXPECT_EQ(F(0).circuitMeter, 30000 - 1) << "never past max - 1";
  Frame();
  EXPECT_EQ(F(0).circuitMeter, 30000 - 1);

  TrainingSettings.circuitSetting = 3;
  Frame();
  EXPECT_EQ(F(0).circuitMode, CircuitMode::Disabled);
  // The disabled caption with a full blue bar.
  const std::vector<Cell> captions = CellsOf(HudGaugeSheets[2], 711);
  ASSERT_FALSE(captions.empty());
  // The disabled caption is row 4 of the caption sheet. Rows are 24 texels high, so its source
  // starts at 96.
  EXPECT_NEAR(captions[0].v, 24 * 4, 0.5f);
  bool fullBlue = false;
  for (const Cell& c : CellsOf(HudGaugeSheets[0], 707))
    fullBlue |= c.colour == 0xff3296ffu && std::lround(c.w) == 192;
  EXPECT_TRUE(fullBlue);

  // Row 0 has to undo what row 3 did: the mode goes back to Normal and the meter is emptied, or
  // the fighter would stay disabled after the setting changed.
  TrainingSettings.circuitSetting = 0;
  Frame();
  EXPECT_EQ(F(0).circuitMode, CircuitMode::Normal);
  EXPECT_EQ(F(0).circuitMeter, 0);
}

TEST_F(HudTest, TheArcadeStartGrantFillsTheMeterOnceAMatch) {
  GameMode = GameMode::Arcade;
  F(0).circuitMeter = 1000;
  InputRecords[0].start = kInputPressed;
  PreFightLock = 1;
  // START is already held here and stays held through the next frames, so the lock alone delays
  // the grant.
  Frame();
  EXPECT_EQ(F(0).circuitMeter, 1000) << "not before the fight";
  PreFightLock = 0;
  Frame();
  EXPECT_EQ(F(0).circuitMeter, 30000 - 1);
  EXPECT_EQ(SideRecords[0].meterGranted, 1);
  // The meter is emptied with START still held. The meterGranted flag must stop a second fill,
  // otherwise holding the button would give endless meter.
  F(0).circuitMeter = 0;
  Frame();
  EXPECT_EQ(F(0).circuitMeter, 0) << "once";
  // Resetting the gauges also opens the grant again, so it has to happen between matches and not
  // between rounds for the grant to stay once a match.
  ResetHudGauges();
  Frame();
  EXPECT_EQ(F(0).circuitMeter, 30000 - 1) << "the next match grants again";
  // Only the human side's START counts, and only in the arcade mode.
  ResetHudGauges();
  F(0).circuitMeter = 0;
  InputRecords[0].start = 0;
  // HumanSide is 0 in the fixture, so this is the other side's button. The gauges were just reset,
  // so the grant is open and only the choice of side keeps the meter at 0.
  InputRecords[1].start = kInputPressed;
  Frame();
  EXPECT_EQ(F(0).circuitMeter, 0);
  // No grant was taken since the last reset, so the right side pressing START in a mode other than
  // arcade is what is tested.
  GameMode = GameMode::VsPlayer;
  InputRecords[0].start = kInputPressed;
  Frame();
  EXPECT_EQ(F(0).circuitMeter, 0);
}

TEST_F(HudTest, TheTimerShowsInfinityTwoDigitsCappedAtNinetyNineAndGreyInAHeatStop) {
  struct Case {
    int32_t speed, frames;
    uint32_t mode;
    size_t cells;  // 1: the infinity glyph
  };
  const Case cases[] = {
      {0, 0, GameMode::VsPlayer, 1},
      {1, 99 * 60, GameMode::Practice, 1},
      {1, 56 * 60 + 30, GameMode::VsPlayer, 2},
      {1, 200 * 60, GameMode::VsPlayer, 2},
      {2, 48 * 10 - 1, GameMode::VsPlayer, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    TimeSpeed = c.speed;
    RoundTimer = c.frames;
    GameMode = c.mode;
    Frame();
    std::vector<Cell> cells = CellsOf(HudGaugeSheets[5], 706);
    // The draw list gives no reading order, so the cells are sorted by x to make the first one the
    // tens digit.
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.x < b.x; });
    ASSERT_EQ(cells.size(), c.cells);
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_NEAR(cells[i].y, 32, 0.01f);
      EXPECT_EQ(cells[i].colour, 0xFFFFFFFFu);
      EXPECT_EQ(cells[i].filter, 2);
    }
    if (c.cells == 1) {
      EXPECT_NEAR(cells[0].x, 296, 0.01f);
      // Cells are 32 x 40 texels, four to a row, so (64, 80) is column 2 of row 2: cell 10,
      // directly after the digit 9.
      EXPECT_NEAR(cells[0].u, 64, 0.5f);
      EXPECT_NEAR(cells[0].v, 80, 0.5f);
    } else {
      EXPECT_NEAR(cells[0].x, 291, 0.01f);
      EXPECT_NEAR(cells[1].x, 317, 0.01f);
    }
    if (c.frames == 200 * 60) {
      EXPECT_NEAR(cells[0].u, 32, 0.5f);  // 9: (9 mod 4, 9 div 4) cells
      EXPECT_NEAR(cells[0].v, 80, 0.5f);
    }
  }
  TimeSpeed = 1;
  // The display counts a started second as a whole one: 3390 / 60 = 56.5, plus 1 is 57.5, shown as
  // 57. That gives the 5 and 7 checked below.
  RoundTimer = 56 * 60 + 30;
  GameMode = GameMode::VsPlayer;
  Frame();
  std::vector<Cell> cells = CellsOf(HudGaugeSheets[5], 706);
  std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.x < b.x; });
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_NEAR(cells[0].u, 32, 0.5f);  // 5: (1 x 32, 1 x 40)
  EXPECT_NEAR(cells[0].v, 40, 0.5f);
  EXPECT_NEAR(cells[1].u, 96, 0.5f);  // 7: (3 x 32, 1 x 40)
  EXPECT_NEAR(cells[1].v, 40, 0.5f);
  F(0).circuitMode = CircuitMode::Heat;
  // One fighter in Heat greys the timer at once, while the separate fade value starts to rise by
  // 1/30 a frame.
  Frame();
  for (const Cell& c : CellsOf(HudGaugeSheets[5], 706)) EXPECT_EQ(c.colour, 0xFF808080u) << "grey 128";
  EXPECT_NEAR(HudHeatFade, 1.0f / 30, 1e-5f);
  F(0).type = 1;  // type-1 fighters do not hold the timer
  Frame();
  for (const Cell& c : CellsOf(HudGaugeSheets[5], 706)) EXPECT_EQ(c.colour, 0xFFFFFFFFu);
  // The fade falls by 0.05 a frame, faster than it rises. After a single rising frame 0.033 - 0.05
  // is below zero, so it must stop at 0.
  EXPECT_NEAR(HudHeatFade, 1.0f / 30 - 0.05f < 0 ? 0.0f : 1.0f / 30 - 0.05f, 1e-5f);
}

TEST_F(HudTest, TheTimerDialsTurnAQuarterEveryTenSeconds) {
  // The large dial's first corner relative to its centre, turned by `degrees`.
  auto corner = [](float half, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    // This turns the corner (-half, -half) about the centre. For 292.5 degrees and a half size of
    // 56 it gives about (-73.2, 30.3), so the corner lies near (246.8, 78.3) on the screen.
    return std::pair<float, float>{-half * std::cos(r) + half * std::sin(r), -half * std::sin(r) - half * std::cos(r)};
  };
  struct Case {
    int32_t frames;
    float large;  // degrees
  };
  // The angle is 90 x k plus a part of the next quarter. The second row has k = 3 and an ease of
  // (0.25 x 2)^2 = 0.25, so 270 + 90 x 0.25 = 292.5. The first row is four finished quarters, 360.
  const Case cases[] = {
      {56 * 60 + 30, 360},      // t 57.5: k 4, f 3.5
      {60 * 60 + 15, 292.5f},   // t 61.25: k 3, f 9.75 eases in by ((0.25) x 2)^2
      {98 * 60, 0},             // t 99
  };
  TimeSpeed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    RoundTimer = c.frames;
    Frame();
    std::vector<Cell> dials = CellsOf(HudGaugeSheets[8], 706);
    ASSERT_EQ(dials.size(), 2u);
    for (const Cell& d : dials) {
      EXPECT_EQ(d.colour >> 24, 180u);
      EXPECT_EQ(d.filter, 2);
    }
    // Both dials come from the same sheet and layer, so the source width tells them apart. 112
    // texels is twice the half size of 56 passed to corner().
    const Cell& large = std::lround(dials[0].uw) == 112 ? dials[0] : dials[1];
    const auto [dx, dy] = corner(56, c.large);
    EXPECT_NEAR(large.x, 320 + dx, 0.05f);
    EXPECT_NEAR(large.y, 48 + dy, 0.05f);
  }
}

TEST_F(HudTest, TheStageLabelMovesLeftFromTheTenthStageAndTheRoundLabelShowsTheRound) {
  GameMode = GameMode::Arcade;
  struct Case {
    int index;
    float labelX;
    std::vector<float> digitX;
  };
  // The index counts from 0, so 8 is the ninth stage with one digit and 9 the tenth with two. The
  // label moves 8 pixels left, from 288 to 280, to make room for the second digit.
  const Case cases[] = {{0, 288, {347}}, {8, 288, {347}}, {9, 280, {328, 339}}, {11, 280, {328, 339}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    SideArcadeProgress[0].stageIndex = c.index;
    Frame();
    std::vector<Cell> cells;
    // Only the row at y 16 belongs to the stage label; other pieces of this sheet and layer are
    // left out so that the count below is exact.
    for (const Cell& x : CellsOf(HudGaugeSheets[4], 706))
      if (std::lround(x.y) == 16) cells.push_back(x);
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.x < b.x; });
    ASSERT_EQ(cells.size(), 1 + c.digitX.size());
    EXPECT_NEAR(cells[0].x, c.labelX, 0.01f);
    EXPECT_NEAR(cells[0].v, 32, 0.5f);
    for (size_t i = 0; i < c.digitX.size(); ++i) EXPECT_NEAR(cells[1 + i].x, c.digitX[i], 0.01f);
  }
  // Round labels: "ROUND" and the round number, or the final-round label.
  RoundIndex = 1;
  Frame();
  std::vector<Cell> round = CellsOf(HudGaugeSheets[4], 707);
  std::sort(round.begin(), round.end(), [](const Cell& a, const Cell& b) { return a.x < b.x; });
  ASSERT_EQ(round.size(), 2u);
  EXPECT_NEAR(round[0].x, 292, 0.01f);
  EXPECT_NEAR(round[0].v, 48, 0.5f);
  EXPECT_NEAR(round[1].x, 336, 0.01f);
  EXPECT_NEAR(round[1].u, 32, 0.5f);  // digit 2
  // The final-round label replaces both the word and the number, so the count falls from two quads
  // to one.
  FinalRound = 1;
  Frame();
  round = CellsOf(HudGaugeSheets[4], 707);
  ASSERT_EQ(round.size(), 1u);
  EXPECT_NEAR(round[0].x, 282, 0.01f);
  EXPECT_NEAR(round[0].v, 64, 0.5f);
  // FinalRound is still set, so an empty layer shows that practice hides this label as well as the
  // numbered one.
  GameMode = GameMode::Practice;
  Frame();
  EXPECT_TRUE(CellsOf(HudGaugeSheets[4], 707).empty()) << "no round label in practice";
  GameMode = GameMode::VsPlayer;
  Frame();
  std::vector<Cell> vs;
  for (const Cell& x : CellsOf(HudGaugeSheets[4], 706))
    if (std::lround(x.y) == 16) vs.push_back(x);
  ASSERT_EQ(vs.size(), 1u);
  EXPECT_NEAR(vs[0].x, 292, 0.01f);
  EXPECT_NEAR(vs[0].v, 80, 0.5f);
}

TEST_F(HudTest, TheCircuitGaugeShowsItsModesCaptionColourAndFill) {
  struct Case {
    uint8_t mode;
    int breakTimer;
    int32_t meter;
    int caption;  // row; -1 percentage
    uint32_t colour;
    int width;  // the bar's width after easing
  };
  // The width is 192 times the fill. Normal divides the meter by 30000, so 3000 gives 19.2 and
  // 27000 gives 172.8. Heat, Max and Blood Heat use 300 of 600 frames for 96, and Disabled is
  // always full. The last row has Heat's caption and colour replaced, since a running breakTimer
  // goes before the mode.
  const Case cases[] = {
      {CircuitMode::Normal, 0, 3000, -1, 0xffc80000u, 19},    // 0.1: the first band
      {CircuitMode::Normal, 0, 15000, -1, 0xffc8c800u, 96},
      {CircuitMode::Normal, 0, 27000, -1, 0xff00c800u, 172},
      {CircuitMode::Heat, 0, 0, 1, 0xff5a5ae6u, 96},
      {CircuitMode::Max, 0, 0, 0, 0xfffaa000u, 96},
      {CircuitMode::BloodHeat, 0, 0, 2, 0xffb4b4b4u, 96},
      {CircuitMode::Disabled, 0, 0, 4, 0xff3296ffu, 192},
      {CircuitMode::Heat, 300, 0, 3, 0xffbe64c8u, 96},  // the second gauge runs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 1000 + c.breakTimer + c.meter);
    F(0).circuitMode = c.mode;
    F(0).circuitMeter = c.meter;
    F(0).circuitTimer = 300;
    F(0).circuitMax = 600;
    F(0).breakTimer = static_cast<int16_t>(c.breakTimer);
    F(0).breakTimerMax = 600;
    HudGauges[0].meterShown = -1;  // far away: the first frame eases to the target exactly below
    // Enough frames for the bar to climb from -1 and settle, so the width below is that of the
    // target and not of an easing step.
    for (int i = 0; i < 80; ++i) Frame();
    const std::vector<Cell> captions = CellsOf(HudGaugeSheets[2], 711);
    const std::vector<Cell> percent = CellsOf(HudGaugeSheets[3], 711);
    if (c.caption < 0) {
      EXPECT_TRUE(captions.empty());
      EXPECT_FALSE(percent.empty());
    } else {
      ASSERT_EQ(captions.size(), 1u);
      EXPECT_NEAR(captions[0].x, 100, 0.01f);
      EXPECT_NEAR(captions[0].y, 450, 0.01f);
      EXPECT_NEAR(captions[0].v, 24 * c.caption, 0.5f);
    }
    bool bar = false;
    for (const Cell& x : CellsOf(HudGaugeSheets[0], 707)) {
      // The layer holds other pieces of the gauge sheet too; y 440 picks the circuit bar. Side 1
      // has an empty meter and adds no bar, so the colour, place and width checked are side 0's.
      if (std::lround(x.y) != 440) continue;
      bar = true;
      EXPECT_EQ(x.colour, c.colour);
      EXPECT_NEAR(x.x, 35, 0.01f);
      EXPECT_NEAR(x.w, c.width, 1.01f);
    }
    EXPECT_TRUE(bar);
  }
}

TEST_F(HudTest, TheCaptionBlinksEveryThreeFramesExceptForTheSecondGauge) {
  F(0).circuitMode = CircuitMode::Max;
  BattleLogicFrames = 3;
  Frame();
  ASSERT_EQ(CellsOf(HudGaugeSheets[2], 711).size(), 1u);
  // The blink is an added specular colour, so the caption stays drawn and only brightens. Counter
  // 3 falls in a bright group of three frames and 6 in the plain group after it.
  EXPECT_EQ(CellsOf(HudGaugeSheets[2], 711)[0].specular & 0xFFFFFF, 0x808080u);
  BattleLogicFrames = 6;
  Frame();
  EXPECT_EQ(CellsOf(HudGaugeSheets[2], 711)[0].specular & 0xFFFFFF, 0u);
  F(0).breakTimer = 10;
  F(0).breakTimerMax = 20;
  // Back to the counter value that lit the caption above, so its plain look now comes from the
  // second gauge.
  BattleLogicFrames = 3;
  Frame();
  EXPECT_EQ(CellsOf(HudGaugeSheets[2], 711)[0].specular & 0xFFFFFF, 0u);
}

TEST_F(HudTest, TheNormalFigureIsTheMeterInHundredthsWithOneDecimal) {
  F(0).circuitMeter = 12345;  // 123.4
  Frame();
  std::vector<Cell> cells;
  for (const Cell& c : CellsOf(HudGaugeSheets[3], 711))
    if (c.x < 320) cells.push_back(c);
  std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.x < b.x; });
  // 12345 is cut to 123.4, not rounded. A digit's source starts at 16 times its value, as in 16,
  // 32 and 48 for 1, 2 and 3. From the decimal on, the cells come from the row at v 72 instead of
  // 48. The pieces at u 160 are the non-digits, one before the decimal and one after it.
  const float x[6] = {118, 133, 148, 161, 171, 186};
  const float u[6] = {16, 32, 48, 160, 64, 160};
  const float v[6] = {48, 48, 48, 48, 72, 72};
  ASSERT_EQ(cells.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(cells[i].x, x[i], 0.01f) << i;
    EXPECT_NEAR(cells[i].u, u[i], 0.5f) << i;
    EXPECT_NEAR(cells[i].v, v[i], 0.5f) << i;
    EXPECT_NEAR(cells[i].y, 446, 0.01f);
  }
}

TEST_F(HudTest, BadgeAndFaceSitAtTheirPlacesAndOffSheetStylesDrawNothing) {
  struct Case {
    int style;
    int iconU;  // -1: none
  };
  // Icons are 48 texels wide, but the style is not simply the column: 6 shares the icon of 2, and
  // 7, 8 and 9 share the one at 144. A style of -1 has no icon at all.
  const Case cases[] = {{0, 0}, {1, 48}, {2, 96}, {8, 144}, {9, 144}, {7, 144}, {-1, -1}, {6, 96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    PlayerSetups[0].style = c.style;
    Frame();
    const std::vector<Cell> icons = CellsOf(HudGaugeSheets[6], 707);
    const Cell* mine = nullptr;
    // Side 1 draws its badge from the same sheet and layer, so x 27 picks the one whose style the
    // case changes.
    for (const Cell& i : icons)
      if (std::lround(i.x) == 27) mine = &i;
    if (c.iconU < 0) {
      EXPECT_EQ(mine, nullptr);
    } else {
      ASSERT_NE(mine, nullptr);
      EXPECT_NEAR(mine->u, c.iconU, 0.5f);
      EXPECT_NEAR(mine->y, 60, 0.01f);
    }
  }
  // Swatch of palette 9: (1 x 32 + 2, 1 x 16 + 3), over black; the number "10".
  PlayerSetups[1].palette = 9;
  Frame();
  const std::vector<Cell> swatch = CellsOf(HudPlayerTextures[1].swatch, 707);
  ASSERT_EQ(swatch.size(), 1u);
  EXPECT_NEAR(swatch[0].x, 541, 0.01f);
  EXPECT_NEAR(swatch[0].u, 34, 0.5f);
  EXPECT_NEAR(swatch[0].v, 19, 0.5f);
  PlayerSetups[1].palette = 80;  // row 10 lies below the 64-texel picture
  Frame();
  EXPECT_TRUE(CellsOf(HudPlayerTextures[1].swatch, 707).empty());
  const std::vector<Cell> faces0 = CellsOf(HudPlayerTextures[0].face, 705);
  const std::vector<Cell> faces1 = CellsOf(HudPlayerTextures[1].face, 705);
  ASSERT_EQ(faces0.size(), 1u);
  ASSERT_EQ(faces1.size(), 1u);
  EXPECT_NEAR(faces0[0].x, 0, 0.01f);
  EXPECT_NEAR(faces1[0].x, 384, 0.01f);
}

TEST_F(HudTest, TheSlideMovesEachBlockOffItsEdge) {
  struct Case {
    float s;
    float face0, face1, timerY, markY, circuitY;
  };
  // Each block moves in proportion to the slide. Over a full slide the faces go 320 pixels
  // outwards, the timer 128 up, the win marks 256 up and the circuit gauge 96 down, so the row for
  // 0.5 is exactly half of each.
  const Case cases[] = {{0, 0, 384, 32, 76, 440}, {0.5f, -160, 544, -32, -52, 488}, {1, -320, 704, -96, -180, 536}};
  RoundWins[0] = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    HudSlide = c.s;
    // A filled meter makes sure that there is a circuit bar to look for on layer 707.
    F(0).circuitMeter = 30000;
    Frame();
    ASSERT_EQ(CellsOf(HudPlayerTextures[0].face).size(), 1u);
    EXPECT_NEAR(CellsOf(HudPlayerTextures[0].face)[0].x, c.face0, 0.01f);
    EXPECT_NEAR(CellsOf(HudPlayerTextures[1].face)[0].x, c.face1, 0.01f);
    ASSERT_FALSE(CellsOf(HudGaugeSheets[5]).empty());
    EXPECT_NEAR(CellsOf(HudGaugeSheets[5])[0].y, c.timerY, 0.01f);
    ASSERT_FALSE(CellsOf(HudGaugeSheets[7]).empty());
    EXPECT_NEAR(CellsOf(HudGaugeSheets[7])[0].y, c.markY, 0.01f);
    bool circuit = false;
    for (const Cell& x : CellsOf(HudGaugeSheets[0], 707)) circuit |= std::fabs(x.y - c.circuitY) < 0.01f;
    EXPECT_TRUE(circuit);
  }
}

TEST_F(HudTest, WinMarksShowWonRoundsOutsidePractice) {
  RoundsToWin = 3;
  RoundWins[1] = 2;
  WinMarks[1][0] = 2;
  // Two rounds count as won, but the second mark is still pending, so only the first may show. Its
  // value 2 selects source row 2 x 32 = 64, and the empty mark is the row at 96.
  WinMarks[1][1] = kWinMarkPending + 1;  // pending marks show empty
  Frame();
  std::vector<Cell> marks;
  for (const Cell& c : CellsOf(HudGaugeSheets[7], 716))
    if (c.x >= 362) marks.push_back(c);
  std::sort(marks.begin(), marks.end(), [](const Cell& a, const Cell& b) { return a.x < b.x; });
  // One mark is drawn for each round needed, won or not, so RoundsToWin of 3 gives three, 26
  // pixels apart.
  ASSERT_EQ(marks.size(), 3u);
  const float v[3] = {64, 96, 96};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(marks[k].x, 362 + 26 * k, 0.01f);
    EXPECT_NEAR(marks[k].v, v[k], 0.5f);
  }
  // The wins and marks are still set, so practice must ignore them and draw empty marks.
  GameMode = GameMode::Practice;
  Frame();
  for (const Cell& c : CellsOf(HudGaugeSheets[7], 716)) EXPECT_NEAR(c.v, 96, 0.5f);
}

// The text a side's glyphs spell, read back from their source cells.
std::string GlyphText(int y, bool left) {
  std::vector<Cell> cells;
  // Keeps one line of one side: the y picks the line, the middle of the screen the side, and the
  // 16-texel size leaves out other pieces taken from this sheet.
  for (const Cell& c : CellsOf(HudGaugeSheets[1], 716))
    if (std::lround(c.y) == y && (c.x < 320) == left && std::lround(c.w) == 16 && std::lround(c.uw) == 16)
      cells.push_back(c);
  std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.x < b.x; });
  std::string s;
  for (const Cell& c : cells) {
    const int col = static_cast<int>(std::lround(c.u)) / 16;
    const int row = static_cast<int>(std::lround(c.v)) / 16;
    // The sheet has 32 characters to a row and row 1 starts at the space, character 32. A cell at
    // u 48, v 32 is column 3 of row 2: 32 x 1 + 32 + 3 = 67, the letter C. Spaces are queued as
    // cells too, which is why they appear in the expected texts.
    s += static_cast<char>(32 * (row - 1) + 32 + col);
  }
  return s;
}

TEST_F(HudTest, WinCaptionsFollowTheModeAndTheStreak) {
  SideArcadeProgress[0].winStreak = 0;
  SideArcadeProgress[1].winStreak = 3;
  Frame();
  EXPECT_EQ(GlyphText(16, true), "CHALLENGER");
  EXPECT_EQ(GlyphText(16, false), "3 WINS");
  // A streak of one needs the singular form, and a streak of zero the challenger text instead of a
  // count.
  SideArcadeProgress[0].winStreak = 1;
  Frame();
  EXPECT_EQ(GlyphText(16, true), "1 WIN");
  // A computer-controlled point fighter shows none.
  F(1).controller = 1;
  Frame();
  EXPECT_EQ(GlyphText(16, false), "");
  // Arcade: the human side's score and streak 14 pixels higher.
  GameMode = GameMode::Arcade;
  // The score is capped at 9999999 and the continues follow as its last two digits: 9999999 x 100
  // + 3 = 999999903, padded with a zero to ten characters.
  SideRecords[0].score = 12345678;
  SideRecords[0].continues = 3;
  SideArcadeProgress[0].winStreak = 2;
  Frame();
  EXPECT_EQ(GlyphText(16, true), "0999999903");
  // The score takes the usual line at y 16, so the streak moves up to 16 - 14 = 2.
  EXPECT_EQ(GlyphText(2, true), "2 WINS");
  ASSERT_EQ(CellsOf(HudGaugeSheets[1], 716).empty(), false);
  // Tag battles show no captions.
  GameMode = GameMode::TagBattle;
  Frame();
  EXPECT_EQ(GlyphText(16, true), "");
}

}  // namespace
