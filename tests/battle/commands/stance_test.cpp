// The shared repertoire: walking and guarding, normals, jumps and air jumps, jump
// cancels, recoveries and the throw escape.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/BattleTables.h"
#include "battle/CommandInput.h"
#include "battle/Stance.h"
#include "battle/StateMachine.h"
#include "battle/VectorTable.h"
#include "command_fixtures.h"
#include "support/battle_objects.h"

namespace {

using testsupport::BattleTestWorld;
using testsupport::FileOf;
using testsupport::MakePattern;
namespace kvt6 = testsupport::kvt6;

constexpr uint8_t kStand = 0, kAir = 1, kCrouch = 2;

kvt6::Frame Frame(uint8_t stance, uint8_t free, uint8_t ascn = 0, uint32_t asf1 = 0) {
  return commandtests::StateFrame(stance, free, ascn, 0, asf1);
}

// The fixed patterns: normals 1-9 cancellable (ASCN 2) at levels 1-3 by button;
// walks, crouch and stand free; guards busy; 50 an attack with a box; 60 free air;
// 61 busy air that cancels; 62 the same with ASF1 bit 2 on the ground; 63 a ground
// attack that cancels on contact; 90 an air reaction.
kvt6::File Cast() {
  std::vector<kvt6::Pattern> p;
  p.push_back(MakePattern(0, {Frame(kStand, 1)}));
  // The last argument is the cancel level, which repeats in each group of three: n = 5 is
  // crouching and gets (5 - 1) % 3 + 1 = 2, so B has level 2 in each stance. The chain test relies
  // on these levels.
  for (int n = 1; n <= 9; ++n) {
    uint8_t stance = n <= 3 ? kStand : n <= 6 ? kCrouch : kAir;
    p.push_back(MakePattern(n, {Frame(stance, 0, 2)}, 1, (n - 1) % 3 + 1));
  }
  for (int n : {10, 11, 14}) p.push_back(MakePattern(n, {Frame(kStand, 1)}));
  for (int n : {12, 13}) p.push_back(MakePattern(n, {Frame(kCrouch, 1)}));
  p.push_back(MakePattern(17, {Frame(kStand, 0)}));
  p.push_back(MakePattern(18, {Frame(kCrouch, 0)}));
  for (int n = 35; n <= 40; ++n) p.push_back(MakePattern(n, {Frame(kAir, 1)}));
  kvt6::Frame attack = Frame(kStand, 0);
  attack.attack = kvt6::Attack{};
  attack.hrat[0] = {0, -50, 40, 0};
  p.push_back(MakePattern(50, {attack}));
  p.push_back(MakePattern(60, {Frame(kAir, 1)}));
  p.push_back(MakePattern(61, {Frame(kAir, 0, 2)}));
  p.push_back(MakePattern(62, {Frame(kStand, 0, 2, 4)}));
  p.push_back(MakePattern(63, {Frame(kStand, 0, 2)}));
  p.push_back(MakePattern(90, {Frame(kAir, 0)}));
  return FileOf(p);
}

// Fixture with two fighters that share one cast. A test shows a pattern with Put, sets the fields
// that matter, calls RunSystemActions or one of the Try functions on o_, and then reads what was
// requested. A requestedPattern of -1 means that nothing was asked for. The pattern shown stays
// put between calls, since no test here steps the fighter.
class Stance : public ::testing::Test {
 protected:
  void SetUp() override {
    o_ = world_.AddFighter(0, Cast(), 0, 0, 0, 0);
    other_ = world_.AddFighter(1, Cast(), 1, 40000, 1, 0);
    ASSERT_TRUE(o_ && other_);
    for (int s = 0; s < 2; ++s) {
      PlayerSlots[s].active = 1;
      PlayerSlots[s].object.ownSlot = &PlayerSlots[s];
    }
    slot_ = &PlayerSlots[0];
    // The slot borrows this block for one test: TearDown releases it, so a test may change its
    // fields without putting them back. One air jump is allowed unless a test raises the number.
    CommandData* d = new CommandData();
    d->AirJumpNum = 1;
    slot_->commandData = d;
    Put(0);
  }
  void TearDown() override {
    FreeCommandData(slot_->commandData);
    slot_->commandData = nullptr;
    TypeRows[0].ReverseBeat = 0;
  }
  // The two request fields are written after the pattern is shown, so a later -1 proves that the
  // code under test asked for nothing. Other state, such as attackResult, airJumpState or
  // jumpCancelUsed, is set by the tests themselves.
  void Put(int pattern) {
    BattleTestWorld::Show(o_, pattern);
    Clear();
  }
  void Clear() {
    o_->requestPriority = -1;
    o_->requestedPattern = -1;
  }
  // The opponent attacks at `x` (200 pixels are 25600 units).
  void Threat(int32_t x) {
    other_->x = x;
    BattleTestWorld::Show(other_, 50);
    other_->hitsLeft = 1;
  }
  // In an air reaction the landing recovery may end.
  void LandingReaction(int16_t noRecovery, int16_t stun) {
    Put(90);
    o_->reactionRow = 5;
    o_->groundRecoveryOk = 1;
    o_->noRecoveryTime = noRecovery;
    o_->stunCount = stun;
    o_->recoveryState = 0;
  }
  // Early in an air reaction, where the air recovery taps count.
  void AirReaction(int16_t stun) {
    Put(90);
    o_->reactionRow = 5;
    o_->reactionStep = 1;
    o_->reactionTimer = -1;
    o_->airRecoveryOk = 1;
    o_->stunCount = stun;
  }
  // The three neutral frames keep the last case's directions from joining up with the new ones.
  // The buttons come with the second direction alone, so they read as a fresh press on the newest
  // frame: Tap(0, 8) is neutral, then up.
  void Tap(int first, int second, uint32_t buttons = 0) {
    for (int i = 0; i < 3; ++i) PushInputHistory(slot_->inputHistory, 0, 0);
    PushInputHistory(slot_->inputHistory, first, 0);
    PushInputHistory(slot_->inputHistory, second, buttons);
  }
  BattleTestWorld world_;
  BattleObject* o_ = nullptr;
  BattleObject* other_ = nullptr;
  PlayerSlot* slot_ = nullptr;
};

TEST_F(Stance, FreeStandingDirections) {
  struct Case {
    int direction;
    int pattern;
  };
  const std::vector<Case> cases = {{1, 12}, {2, 12}, {3, 12}, {4, 11}, {6, 10}, {7, 37}, {8, 36}, {9, 35}};
  for (const Case& c : cases) {
    Put(0);
    RunSystemActions(o_, 0, c.direction);
    EXPECT_EQ(o_->requestedPattern, c.pattern) << c.direction;
    EXPECT_EQ(o_->requestPriority, 1) << c.direction;
  }
  Put(10);
  RunSystemActions(o_, 0, 0);
  EXPECT_EQ(o_->requestedPattern, 0);
  Put(10);
  RunSystemActions(o_, 0, 6);  // already walking
  EXPECT_EQ(o_->requestedPattern, -1);
}

TEST_F(Stance, BackWalksWithoutAThreatAndGuardsWithOne) {
  // The limit is exclusive: 200 * 128 = 25600 still walks back with pattern 11, and one unit less
  // turns the same input into the standing guard, pattern 17.
  Threat(25600);  // 200 pixels: too far
  RunSystemActions(o_, 0, 4);
  EXPECT_EQ(o_->requestedPattern, 11);

  Put(0);
  Threat(25599);
  EXPECT_EQ(IsThreatNear(o_), 2);  // on the attack frame's first tick
  RunSystemActions(o_, 0, 4);
  EXPECT_EQ(o_->requestedPattern, 17);
  EXPECT_EQ(o_->guardHoldTimer, 8);

  // In the guard the stance holds while the attack lasts, then 8 frames more.
  Put(17);
  o_->guardHoldTimer = 8;
  RunSystemActions(o_, 0, 4);
  EXPECT_EQ(o_->guardHoldTimer, 7);
  other_->hitsLeft = 0;  // the attack is over
  int frames = 0;
  // The first run left the timer at 7, so the seventh run after the attack ends takes it to 0 and
  // asks for standing. The limit of 20 makes a guard that never ends fail the test instead of
  // hanging it.
  while (o_->requestedPattern == -1 && frames < 20) {
    RunSystemActions(o_, 0, 4);
    ++frames;
  }
  EXPECT_EQ(o_->requestedPattern, 0);
  EXPECT_EQ(frames, 7);

  // An attack with ATGD bit 14, or an attack of the own side, is no threat.
  other_->hitsLeft = 1;
  other_->side = 0;
  EXPECT_EQ(IsThreatNear(o_), 0);
  other_->side = 1;
  EXPECT_EQ(IsThreatNear(o_), 2);
  other_->down = 1;
  EXPECT_EQ(IsThreatNear(o_), 0);
}

TEST_F(Stance, NormalsByStanceAndButton) {
  struct Case {
    const char* name;
    int pattern;  // the fighter's pattern (free)
    int direction;
    uint32_t buttons;
    int expected;
    int priority;
  };
  // The strongest button pressed wins, so 7 (A, B and C) gives the C normal. Priority is four
  // times the level when crouching and two less when standing or airborne: crouching B has 4 * 2 =
  // 8, standing B has 6.
  const std::vector<Case> cases = {
      {"A+B+C standing gives C", 0, 0, 7, 3, 10}, {"B standing", 0, 0, 2, 2, 6},
      {"A standing", 0, 6, 1, 1, 2},               {"crouching C from standing", 0, 2, 4, 6, 12},
      {"crouching B", 13, 3, 2, 5, 8},             {"crouching A", 13, 1, 1, 4, 4},
      {"air C", 60, 0, 7, 9, 10},                  {"air B", 60, 6, 3, 8, 6},
      {"air A", 60, 2, 1, 7, 2},                   {"held buttons only", 0, 0, 0x7000, -1, -1},
  };
  for (const Case& c : cases) {
    Put(c.pattern);
    RunSystemActions(o_, c.buttons, c.direction);
    if (c.expected < 0) {
      EXPECT_NE(o_->requestedPattern, 3) << c.name;
      continue;
    }
    EXPECT_EQ(o_->requestedPattern, c.expected) << c.name;
    EXPECT_EQ(o_->requestPriority, c.priority) << c.name;
  }
  PreFightLock = 1;
  Put(0);
  EXPECT_EQ(TryNormalAttack(0, 0x10, o_, 1), 0);
  PreFightLock = 0;
}

TEST_F(Stance, NormalsAsCancelsFollowTheChain) {
  Put(1);  // standing A, level 1
  o_->attackResult = 2;
  RunSystemActions(o_, 2, 0);
  EXPECT_EQ(o_->requestedPattern, 2);  // B is higher
  Put(2);
  RunSystemActions(o_, 1, 0);
  EXPECT_EQ(o_->requestedPattern, -1);  // A is lower
  Put(2);
  RunSystemActions(o_, 2, 0);
  EXPECT_EQ(o_->requestedPattern, -1);  // the same level
  TypeRows[0].ReverseBeat = 1;
  Put(2);
  RunSystemActions(o_, 1, 0);
  EXPECT_EQ(o_->requestedPattern, 1);  // any order, once per chain
  Put(2);
  // Bit n stands for pattern n, so bit 1 marks standing A as already used in this chain.
  // ReverseBeat lifts the order of levels but not this limit.
  slot_->basicPatternBits = 1u << 1;
  RunSystemActions(o_, 1, 0);
  EXPECT_EQ(o_->requestedPattern, -1);
  slot_->basicPatternBits = 0;
  // Facing the opponent when a ground normal cancels.
  Put(1);
  // At 50000 the fighter has passed the opponent at 40000. Both facing fields still point the old
  // way, so the expected 1 must come from the cancel itself turning the fighter round.
  o_->x = 50000;
  o_->facing = o_->wantedFacing = 0;
  RunSystemActions(o_, 4, 0);
  EXPECT_EQ(o_->requestedPattern, 3);
  EXPECT_EQ(o_->facing, 1);
}

TEST_F(Stance, AirJumpsNeedNeutralAndStopAtTheLimit) {
  Put(60);
  o_->airJumpState = 0;
  RunSystemActions(o_, 0, 9);
  EXPECT_EQ(o_->requestedPattern, -1);  // not through neutral yet
  // The neutral run is what allows the jump: a direction still held from the first jump must not
  // start a second one. Clear then drops any request this run made without touching that state.
  RunSystemActions(o_, 0, 0);
  Clear();
  RunSystemActions(o_, 0, 9);
  EXPECT_EQ(o_->requestedPattern, 38);
  EXPECT_EQ(o_->requestPriority, 10);
  EXPECT_EQ(o_->airJumpState, 1);
  Put(60);
  o_->airJumpState = 1;
  RunSystemActions(o_, 0, 0);
  RunSystemActions(o_, 0, 7);
  EXPECT_EQ(o_->requestedPattern, -1);  // AirJumpNum 1 used
  // Raising the limit is enough for the same input to work now. The refused jump didn't use up the
  // neutral, so no new one is needed.
  slot_->commandData->AirJumpNum = 2;
  RunSystemActions(o_, 0, 7);
  EXPECT_EQ(o_->requestedPattern, 40);
  EXPECT_EQ(o_->airJumpState, 2);
  Put(60);
  RunSystemActions(o_, 0, 8);
  EXPECT_EQ(o_->requestedPattern, -1);  // neutral again first
  // A free standing frame forgets the air jumps.
  Put(0);
  o_->airJumpState = 0x82;
  RunSystemActions(o_, 0, 0);
  EXPECT_EQ(o_->airJumpState, 0);
}

TEST_F(Stance, GroundJumpCancelNeedsAnUnblockedContact) {
  struct Case {
    const char* name;
    int pattern;
    uint16_t attackResult;
    int expected;
  };
  const std::vector<Case> cases = {
      {"no contact", 63, 0, -1},
      {"hit", 63, 2, 35},
      {"blocked", 63, 1, -1},
      {"blocked, ASF1 bit 2", 62, 1, 35},
  };
  for (const Case& c : cases) {
    Put(c.pattern);
    // A successful cancel sets this mark, so it is cleared before each case; left over from the
    // hit row, it would stop the last row's jump.
    o_->jumpCancelUsed = 0;
    o_->attackResult = c.attackResult;
    RunSystemActions(o_, 0, 9);
    EXPECT_EQ(o_->requestedPattern, c.expected) << c.name;
    if (c.expected >= 0) {
      EXPECT_EQ(o_->requestPriority, kJumpCancelPriority) << c.name;
      EXPECT_EQ(o_->jumpCancelUsed, 1) << c.name;
    }
  }
  // One jump cancel per pattern; the high jump after a marked hit.
  Put(63);
  o_->attackResult = 2;
  o_->jumpCancelUsed = 1;
  RunSystemActions(o_, 0, 9);
  EXPECT_NE(o_->requestedPattern, 35);
  slot_->commandData->CancelHighJumpPat = 38;
  Put(63);
  o_->attackResult = 2;
  o_->jumpCancelUsed = 0;
  o_->rootHitMark = 1;
  RunSystemActions(o_, 0, 8);
  EXPECT_EQ(o_->requestedPattern, 38);
}

TEST_F(Stance, LandingRecoveryNeedsAPressInTheLastThreeFrames) {
  // Recovery opens at a stunCount of 10, and a press is remembered for a short while. Pressed at 8
  // it still counts at 10; pressed at 7 it has run out by then. The inner loop plays stun 4 to 10
  // as successive frames and stops at the first success.
  for (int pressAt = 4; pressAt <= 10; ++pressAt) {
    LandingReaction(10, 0);
    bool recovered = false;
    for (int stun = 4; stun <= 10 && !recovered; ++stun) {
      o_->stunCount = static_cast<int16_t>(stun);
      recovered = TryRecovery(o_, stun == pressAt ? 1 : 0, 0) == 1;
    }
    EXPECT_EQ(recovered, pressAt >= 8) << "press at " << pressAt;
    if (recovered) {
      EXPECT_EQ(o_->requestPriority, kRecoveryPriority);
      EXPECT_EQ(o_->reactionRow, 90);
      EXPECT_EQ(o_->recoveryState & 0x11, 0x01);
    }
  }
  // Hit-stop clears a buffered press.
  LandingReaction(10, 9);
  TryRecovery(o_, 1, 0);
  o_->hitStop = 2;
  o_->stunCount = 10;
  EXPECT_EQ(TryRecovery(o_, 0, 0), 0);
  EXPECT_EQ(o_->recoveryState, 1);
  o_->hitStop = 0;
}

TEST_F(Stance, LandingRecoveryKindByDirectionAndFacing) {
  // Rows 90 + kind: pattern 200 + kind, an invulnerability count of 10 + kind.
  LoadedVectorTables.reactions.assign(100, ReactionRow{});
  for (int kind = 0; kind <= 5; ++kind) {
    ReactionRow& r = LoadedVectorTables.reactions[90 + kind];
    r.stepCount = 1;
    r.steps[0] = {0, 200 + kind, 0, 20, 10 + kind, 0};
  }
  struct Case {
    int direction;
    int wantedFacing;  // the fighter faces right (0)
    int kind;
  };
  // Back goes back either way; forward and no direction depend on whether the
  // fighter already faces the way it wants to.
  const std::vector<Case> cases = {
      {0, 0, 0}, {0, 1, 4}, {2, 0, 0}, {2, 1, 4}, {5, 0, 0}, {8, 1, 4},
      {3, 0, 4}, {3, 1, 3}, {6, 0, 4}, {6, 1, 3}, {9, 0, 4}, {9, 1, 3},
      {1, 0, 5}, {1, 1, 5}, {4, 0, 5}, {4, 1, 5}, {7, 0, 5}, {7, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", wanted facing " << c.wantedFacing);
    LandingReaction(0, 0);
    o_->reactionTimer = 0;
    o_->flashKind = 0;
    o_->facing = 0;
    o_->wantedFacing = static_cast<uint8_t>(c.wantedFacing);
    EXPECT_EQ(TryRecovery(o_, 1, c.direction), 1);
    EXPECT_EQ(o_->reactionRow, 90 + c.kind);
    EXPECT_EQ(o_->requestedPattern, 200 + c.kind);
    EXPECT_EQ(o_->requestPriority, kRecoveryPriority);
    EXPECT_EQ(o_->facing, c.wantedFacing);
    // Kinds 3 to 5 take their invulnerability from the row and flash, as kind 5 does with 15. Kind
    // 0 gets short fixed counts instead, whatever the 10 in its row says.
    if (c.kind > 2) {
      EXPECT_EQ(o_->invulnTimer, 10 + c.kind);
      EXPECT_EQ(o_->flashKind, 1);
    } else {
      EXPECT_EQ(o_->invulnTimer, 1);
      EXPECT_EQ(o_->throwInvulnTimer, 2);
    }
  }
  LoadedVectorTables = {};
}

TEST_F(Stance, AirRecoveryTaps) {
  struct Case {
    int direction;
    int row;  // -1 none
  };
  const std::vector<Case> cases = {{8, 90}, {6, 92}, {4, 91}, {2, -1}, {9, -1}};
  for (const Case& c : cases) {
    AirReaction(4);
    o_->unhittable = 0;
    Tap(0, c.direction);
    int acted = TryRecovery(o_, 0, c.direction);
    EXPECT_EQ(o_->recoveryTried, c.row < 0 ? 1 : 0) << c.direction;  // StartRecovery clears the mark
    if (c.row < 0) {
      EXPECT_EQ(acted, 0) << c.direction;
      continue;
    }
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(o_->reactionRow, c.row) << c.direction;
    EXPECT_EQ(o_->airActionCount, 100);
    EXPECT_EQ(o_->invulnTimer, 1);
    EXPECT_EQ(o_->throwInvulnTimer, 2);
    EXPECT_EQ(o_->unhittable, 1);
    // The row for 8 has just tapped this very command, so a 0 there shows that the recovery made
    // the history stale and one tap can't act twice.
    uint8_t again[kCommandSymbols + 1];
    BuildCommandString("08", again);
    EXPECT_EQ(MatchCommand(slot_, again), 0);  // the history is stale
  }
  // Too late in the reaction, or not allowed by the hit.
  AirReaction(5);
  Tap(0, 8);
  EXPECT_EQ(TryRecovery(o_, 0, 8), 0);
  o_->stunCount = 0;
  o_->airRecoveryOk = 0;
  Tap(0, 8);
  EXPECT_EQ(TryRecovery(o_, 0, 8), 0);
}

TEST_F(Stance, ThrowEscape) {
  struct Case {
    const char* name;
    uint8_t window;
    uint8_t airOk;
    int16_t stun;
    uint32_t buttons;  // pressed in the history
    bool escaped;
  };
  // There are two ways out. Inside throwEscapeWindow no input is needed, while outside it the
  // fighter needs both airRecoveryOk and A+D together. With a window of 5, a stunCount of 3 gets
  // away and one of 8 does not, even with the buttons.
  const std::vector<Case> cases = {
      {"A+D", 0, 1, 7, 1 | 8, true},      {"A alone", 0, 1, 3, 1, false},
      {"no input", 0, 1, 3, 0, false},    {"inside the window", 5, 0, 3, 0, true},
      {"too late", 5, 1, 8, 1 | 8, false}, {"neither window nor recovery", 0, 0, 3, 1 | 8, false},
  };
  for (const Case& c : cases) {
    Put(0);
    o_->heldByThrow = 1;
    // The hold is tied from both ends: the victim finds its holder through spawner, and the holder
    // keeps the victim in attachedObject. An escape has to undo the holder's side too, or it would
    // keep pointing at a fighter who got away.
    o_->spawner = other_;
    other_->attachedObject = o_;
    other_->attachedFlag = 1;
    o_->throwEscapeWindow = c.window;
    o_->airRecoveryOk = c.airOk;
    o_->stunCount = c.stun;
    o_->pendingSysState = other_->pendingSysState = -1;
    o_->pendingSysPriority = other_->pendingSysPriority = -1;
    o_->x = 1000;
    other_->x = 5000;
    o_->y = -300;
    Tap(0, 0, c.buttons);
    TryThrowEscape(o_);
    EXPECT_EQ(o_->heldByThrow == 0, c.escaped) << c.name;
    if (!c.escaped) continue;
    EXPECT_EQ(o_->pendingSysState, 8) << c.name;
    EXPECT_EQ(other_->pendingSysState, 8) << c.name;
    EXPECT_EQ(other_->attachedObject, nullptr);
    // The escaped fighter, 300 units up at x 1000, is put on the ground one unit to the left of
    // the holder at 5000, and the two are turned to face each other.
    EXPECT_EQ(o_->y, 0);
    EXPECT_EQ(o_->x, 4999);
    EXPECT_EQ(o_->facing, 0);
    EXPECT_EQ(other_->facing, 1);
  }
  // For a fighter who isn't held the result is 1, so a caller can't read 1 as proof of an escape.
  o_->heldByThrow = 0;
  EXPECT_EQ(TryThrowEscape(o_), 1);
}

TEST_F(Stance, LockedFightersStopWalkingAndLeaveTheGuard) {
  Put(10);
  o_->actionLocked = 1;
  RunSystemActions(o_, 7, 6);
  EXPECT_EQ(o_->requestedPattern, 0);
  // The lock is still on here. The guard leaves through pattern 14 at once, and the 3 frames left
  // on its timer are dropped.
  Put(18);
  o_->guardHoldTimer = 3;
  RunSystemActions(o_, 0, 1);
  EXPECT_EQ(o_->requestedPattern, 14);
  EXPECT_EQ(o_->guardHoldTimer, 0);
  o_->actionLocked = 0;
}

}  // namespace
