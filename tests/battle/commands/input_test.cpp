// The input pass: facing and inversion, the history's turn, the macro button and
// the practice dummy recording.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/PlayerInput.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/CommandInput.h"
#include "scenes/BattleServices.h"
#include "support/battle_objects.h"

namespace {

using testsupport::BattleTestWorld;
using testsupport::FileOf;
using testsupport::MakePattern;
using testsupport::StatusFrame;
namespace kvt6 = testsupport::kvt6;

// Pattern 0 standing, 1 airborne, 2 crouching, all free.
kvt6::File Stances() {
  return FileOf({MakePattern(0, {StatusFrame(60, 2, 0)}), MakePattern(1, {StatusFrame(60, 2, 1)}),
                 MakePattern(2, {StatusFrame(60, 2, 2)})});
}

// Builds the command afresh on each call and matches it against the history as it stands now, so
// the same text can give another answer after a push or a mirroring.
int Match(PlayerSlot* slot, const char* text) {
  uint8_t command[kCommandSymbols + 1];
  BuildCommandString(text, command);
  return MatchCommand(slot, command);
}

// The input records, PracticeFlags and HumanSide are globals that outlive a test, so they are
// cleared on both sides of it. The fixture leaves BattlePhase and GameMode alone: a test that
// calls ReadFighterInputs sets the phase first, and one that changes GameMode puts it back.
class InputPass : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(InputRecords, 0, sizeof InputRecords);
    PracticeFlags = 0;
    HumanSide = 0;
  }
  void TearDown() override {
    std::memset(InputRecords, 0, sizeof InputRecords);
    PracticeFlags = 0;
    FreeDummyRecording();
  }
  // Uses one index for both the fighter and its PlayerSlot. The two facings start equal, so a test
  // that wants a turn must change wantedFacing and set historyTurnPending itself.
  BattleObject* Fighter(int slot, int side, int facing, int pattern = 0) {
    BattleObject* o = world_.AddFighter(slot, Stances(), side, 0, facing, pattern);
    PlayerSlots[slot].active = 1;
    o->ownSlot = &PlayerSlots[slot];
    o->side = static_cast<uint8_t>(side);
    o->facing = o->wantedFacing = static_cast<uint8_t>(facing);
    SortFighterDrawOrder();
    return o;
  }
  BattleTestWorld world_;
};

// The stored 4 must read as 6 after the turn. The first call uses up the pending flag, so the
// second returns 0 and leaves the 6; mirroring again would bring the 4 back.
TEST_F(InputPass, TurnMirrorsTheHistoryOnceOnTheGround) {
  BattleObject* o = Fighter(0, 0, 0);
  PlayerSlot* slot = o->ownSlot;
  PushInputHistory(slot->inputHistory, 4, 0);
  o->wantedFacing = 1;
  o->historyTurnPending = 1;
  EXPECT_EQ(MirrorInputHistory(slot), 1);
  EXPECT_EQ(Match(slot, "6"), 1);
  EXPECT_EQ(o->historyTurnPending, 0);
  o->historyTurnPending = 0;
  EXPECT_EQ(MirrorInputHistory(slot), 0);
  EXPECT_EQ(Match(slot, "6"), 1);
}

TEST_F(InputPass, TurnInTheAirWaitsForTheLanding) {
  BattleObject* o = Fighter(0, 0, 0, 1);
  PlayerSlot* slot = o->ownSlot;
  PushInputHistory(slot->inputHistory, 4, 0);
  o->wantedFacing = 1;
  o->historyTurnPending = 1;
  EXPECT_EQ(MirrorInputHistory(slot), 0);
  EXPECT_EQ(Match(slot, "4"), 1);
  // The pending flag is not set again here, so the 1 below also shows that the refused call in the
  // air kept the request.
  BattleTestWorld::Show(o, 0);
  EXPECT_EQ(MirrorInputHistory(slot), 1);
  EXPECT_EQ(Match(slot, "6"), 1);
}

// Directions are keypad digits. Facing 1 swaps left and right only, so 9 becomes 7, while the
// inversion goes through the centre as 10 - d, so 8 becomes 2 and 3 becomes 7.
TEST_F(InputPass, DirectionsFollowFacingAndPointInversion) {
  struct Case {
    int facing;
    int16_t stun4;
    uint8_t raw;
    uint8_t last;
  };
  const std::vector<Case> cases = {
      {0, 0, 6, 6}, {1, 0, 6, 4}, {0, 0, 9, 9}, {1, 0, 9, 7}, {0, 600, 8, 2}, {0, 600, 6, 4}, {0, 600, 3, 7},
  };
  for (const Case& c : cases) {
    BattleObject* o = Fighter(0, 0, c.facing);
    BattlePhase = kPhaseFighting;
    o->statusTimers[1] = c.stun4;
    InputRecords[0].direction = c.raw;
    ReadFighterInputs();
    EXPECT_EQ(o->lastDirection, c.last) << "facing " << c.facing << " raw " << int(c.raw);
    // A one-digit command looks at the current direction only, so directions left by earlier cases
    // cannot satisfy it.
    EXPECT_EQ(Match(o->ownSlot, std::to_string(c.last).c_str()), 1);
  }
}

// The record holds a direction and a press, so the zeros below come from the phase and not from
// missing input.
TEST_F(InputPass, SetUpPhaseReadsNoInput) {
  BattleObject* o = Fighter(0, 0, 0);
  BattlePhase = kPhaseSetUp;
  InputRecords[0].direction = 6;
  InputRecords[0].buttons[0] = kInputHeld | kInputPressed;
  ReadFighterInputs();
  EXPECT_EQ(o->lastDirection, 0);
  EXPECT_EQ(o->buttonState, 0u);
}

// Each direction gets its own pass because a pass adds one frame to the history, and 2, 3 and 6
// must arrive in that order.
TEST_F(InputPass, PressedButtonsReachTheHistory) {
  BattleObject* o = Fighter(0, 0, 0);
  BattlePhase = kPhaseFighting;
  InputRecords[0].direction = 2;
  ReadFighterInputs();
  InputRecords[0].direction = 3;
  ReadFighterInputs();
  InputRecords[0].direction = 6;
  InputRecords[0].buttons[0] = kInputHeld | kInputPressed;
  ReadFighterInputs();
  // A new press sets bit n and a held button bit 12 + n; for button 0 that is 0x0001 | 0x1000.
  EXPECT_EQ(o->buttonState & 0x1001, 0x1001u);
  EXPECT_EQ(Match(o->ownSlot, "236A"), 1);
}

// The added bits join E's own, which stay set. macroState remembers what the press gave: 1 for
// A+B+C, 2 for A+D, 3 for A+B. Only state 1 carries on while E is held, in neutral and on the
// ground, and then it adds held bits (0x7000) without new presses.
TEST_F(InputPass, MacroButton) {
  struct Case {
    const char* name;
    uint32_t buttons;
    int direction;
    int stancePattern;
    int macroBefore;
    uint32_t added;
    int macroAfter;
  };
  const uint32_t pressE = 0x10010, holdE = 0x10000;
  const std::vector<Case> cases = {
      {"E neutral gives A+B+C", pressE, 0, 0, 0, 0x7007, 1},
      {"E down gives A+B", pressE, 2, 0, 0, 0x3003, 3},
      {"E forward gives A+D", pressE, 6, 0, 0, 0x9009, 2},
      {"E back gives A+D", pressE, 4, 0, 0, 0x9009, 2},
      {"E up gives nothing", pressE, 8, 0, 1, 0, 0},
      {"E held neutral standing keeps A+B+C", holdE, 0, 0, 1, 0x7000, 1},
      {"E held neutral crouching keeps A+B+C", holdE, 0, 2, 1, 0x7000, 1},
      {"E held in the air", holdE, 0, 1, 1, 0, 0},
      {"E held with a direction", holdE, 6, 0, 1, 0, 0},
      {"E held after A+B", holdE, 0, 0, 3, 0, 0},
      {"E released", 0, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    BattleObject* o = Fighter(0, 0, 0, c.stancePattern);
    o->buttonState = c.buttons;
    o->lastDirection = static_cast<uint8_t>(c.direction);
    o->ownSlot->macroState = c.macroBefore;
    ApplyMacroButton(o);
    EXPECT_EQ(o->buttonState, c.buttons | c.added) << c.name;
    EXPECT_EQ(o->ownSlot->macroState, c.macroAfter) << c.name;
  }
}

TEST_F(InputPass, DummyRecordingTakesTheOtherSideDrivenByTheHuman) {
  BattleObject* human = Fighter(0, 0, 0);
  BattleObject* dummy = Fighter(1, 1, 1);
  BattlePhase = kPhaseFighting;
  PracticeFlags = kPracticeRecording | kPracticeDummyControl;
  CreateDummyRecording();
  // The frame has to exist before the input pass, which fills it in; the samples checked below
  // come from this one append.
  ASSERT_EQ(AppendDummyFrame(), 1);
  InputRecords[0].direction = 6;
  InputRecords[0].buttons[1] = kInputHeld | kInputPressed;
  InputRecords[1].direction = 8;
  ReadFighterInputs();
  // The human's record drives the dummy (facing left: 6 on the screen is back).
  EXPECT_EQ(dummy->lastDirection, 4);
  EXPECT_EQ(dummy->buttonState & 0x2002, 0x2002u);
  EXPECT_EQ(human->lastDirection, 8);  // the second record, facing right
  const DummySample* recorded = GetDummySample(0, 1);
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(recorded->direction, 4);
  EXPECT_EQ(recorded->buttonState & 0x2002, 0x2002u);
  // The human's own 8 is left out: the side that is not recorded keeps an empty sample.
  const DummySample* other = GetDummySample(0, 0);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->direction, 0);
  EXPECT_EQ(other->buttonState, 0u);

  // Playback replays the recorded side only.
  PracticeFlags = kPracticePlayback | kPracticeDummyControl;
  DummyRecording.playPosition = 1;
  // With these records, live input would give the dummy 0 from the second one or 7 from the first
  // (9 mirrored), so a 4 can only come from the recording.
  std::memset(InputRecords, 0, sizeof InputRecords);
  InputRecords[0].direction = 9;
  ReadFighterInputs();
  EXPECT_EQ(dummy->lastDirection, 4);
  EXPECT_EQ(human->lastDirection, 9);
}

// In VsPlayer a start on either record counts, while Arcade listens to the record of HumanSide
// alone.
TEST_F(InputPass, ScreensQuestions) {
  GameMode = GameMode::VsPlayer;
  InputRecords[1].start = kInputPressed | kInputHeld;
  EXPECT_EQ(IsStartPressed(), 1);
  GameMode = GameMode::Arcade;
  HumanSide = 0;
  EXPECT_EQ(IsStartPressed(), 0);
  HumanSide = 1;
  EXPECT_EQ(IsStartPressed(), 1);
  InputRecords[1].buttons[5] = kInputPressed;
  EXPECT_EQ(IsAnyButtonPressed(), 1);
  HumanSide = 0;
  EXPECT_EQ(IsAnyButtonPressed(), 0);
  InputRecords[0].buttons[6] = kInputPressed;  // a chord byte is no button
  EXPECT_EQ(IsAnyButtonPressed(), 0);
  // The second argument is a mask with bit n for button n: 0x20 picks button 5, and 0x1F covers
  // buttons 0 to 4 and misses it.
  EXPECT_EQ(IsPadButtonPressed(1, 0x20), 1);
  EXPECT_EQ(IsPadButtonPressed(1, 0x1F), 0);
  InputRecords[1].buttons[5] = kInputHeld;  // held, not pressed
  EXPECT_EQ(IsPadButtonPressed(1, 0x20), 0);
  EXPECT_EQ(IsPadButtonPressed(7, 0x3F), 0);
  GameMode = 0;
}

}  // namespace
