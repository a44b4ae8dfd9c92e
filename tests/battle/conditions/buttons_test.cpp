// The universal button actions over scripted input histories.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/BattleTables.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/FrameConditions.h"
#include "battle/StateMachine.h"
#include "battle/UniversalButtons.h"
#include "formats/battle_tables_writer.h"
#include "support/battle_objects.h"

namespace {

using testsupport::BattleTestWorld;
using testsupport::FileOf;
using testsupport::MakePattern;
namespace kvt6 = testsupport::kvt6;

constexpr uint32_t A = 1, B = 2, C = 4, D = 8;

// hurt and shieldMarker add one item each: a hurt box in box slot 1, and a condition of type 51,
// which FindThrowTarget takes as a wider target.
kvt6::Frame Frame(uint8_t stance, uint8_t free, uint8_t ascs = 0, bool hurt = false, bool shieldMarker = false) {
  kvt6::Frame f;
  f.AFDL = 200;
  f.AFFL = 2;
  kvt6::Status s;
  s.ASSS = stance;
  s.ASMV = free;
  s.ASCS = ascs;
  f.status = s;
  if (hurt) f.hrnm[1] = {-20, -100, 20, 0};
  if (shieldMarker) f.conditions[0].type = 51;
  return f;
}

// 0 free standing with a hurt box; 1 free air; 2 busy standing (dash cancel by
// ASCS 2); 3 busy standing; 4 busy air; 5 free standing with a shield marker.
// 150 the ground throw: its first frame catches by condition 52 and goes on to
// frame 1.
kvt6::File Cast() {
  // Condition 52 with a P1 of 1 sends the thrower to frame 1 once it catches, which is why pattern
  // 150 needs its second frame.
  kvt6::Frame catching = Frame(0, 0);
  catching.conditions[0].type = 52;
  catching.conditions[0].params[0] = 1;
  return FileOf({MakePattern(0, {Frame(0, 1, 0, true)}), MakePattern(1, {Frame(1, 1)}),
                 MakePattern(2, {Frame(0, 0, 2)}), MakePattern(3, {Frame(0, 0)}), MakePattern(4, {Frame(1, 0)}),
                 MakePattern(5, {Frame(0, 1, 0, true, true)}), MakePattern(150, {catching, Frame(0, 0)})});
}

// Fixture for the path from input to action: Input writes the history of slot 0,
// RunUniversalButtons reads it together with the state of o_, and the outcome shows up as a
// request on o_, a posted system state or the return value. Slot 1 supplies the throw target.
class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    o_ = world_.AddFighter(0, Cast(), 0, 0, 0, 0);
    target_ = world_.AddFighter(1, Cast(), 1, 48 * 256, 1, 0);
    ASSERT_TRUE(o_ && target_);
    for (int s = 0; s < 2; ++s) {
      PlayerSlots[s].active = 1;
      PlayerSlots[s].object.ownSlot = &PlayerSlots[s];
    }
    slot_ = &PlayerSlots[0];
    data_ = new CommandData();
    // The first number marks the throw as present and the second is its pattern. The patterns from
    // 300 up aren't in the cast: the tests read the request alone, and the different numbers show
    // which field was used.
    data_->throwGround = {1, 150, 0};
    data_->CancelDash_Ground = 300;
    data_->CancelDash_Air = 301;
    data_->ShieldCounterGround = 310;
    data_->ShieldCounterAir = 311;
    data_->ShieldCounterCrouch = 312;
    slot_->commandData = data_;
    Put(0);
  }
  void TearDown() override {
    FreeCommandData(slot_->commandData);
    slot_->commandData = nullptr;
    // SparkType and MagicCircuitMax live in this global row, so it is wiped to keep one test's
    // spark type out of the next.
    TypeRows[0] = {};
  }
  void Put(int pattern) {
    BattleTestWorld::Show(o_, pattern);
    o_->requestPriority = -1;
    o_->requestedPattern = -1;
  }
  // Frames of (direction, held buttons), after a few neutral frames.
  void Input(const std::vector<std::pair<int, uint32_t>>& frames) {
    // Twelve neutral frames keep the last case's input from running into the new one. Without
    // them, a 2 left over could turn 0202D into the longer 020202D. They also serve as the leading
    // 0 of such a command.
    for (int i = 0; i < 12; ++i) PushInputHistory(slot_->inputHistory, 0, 0);
    for (const auto& f : frames) PushInputHistory(slot_->inputHistory, f.first, f.second);
  }
  void SparkType(int type) { TypeRows[0].SparkType = type; }
  BattleTestWorld world_;
  BattleObject* o_ = nullptr;
  BattleObject* target_ = nullptr;
  PlayerSlot* slot_ = nullptr;
  CommandData* data_ = nullptr;
};

TEST_F(Buttons, ThrowOnForwardOrBackWithAAndD) {
  struct Case {
    const char* name;
    int direction;
    uint32_t buttons;
    int pattern;
  };
  const std::vector<Case> cases = {
      {"forward", 6, A | D, 150}, {"back", 4, A | D, 150}, {"neutral", 0, A | D, -1},
      {"down", 2, A | D, -1},     {"A alone", 6, A, -1},
  };
  for (const Case& c : cases) {
    Put(0);
    o_->throwEscapeWindow = 0;
    Input({{c.direction, c.buttons}});
    // The result stays 0 even when a throw starts; 1 is what the tag call gives. The throw has to
    // be read from the request.
    EXPECT_EQ(RunUniversalButtons(slot_, o_), 0) << c.name;
    EXPECT_EQ(o_->requestedPattern, c.pattern) << c.name;
    if (c.pattern < 0) continue;
    EXPECT_EQ(o_->requestPriority, kButtonActionPriority);
    EXPECT_EQ(o_->throwEscapeWindow, 5);
    EXPECT_EQ(slot_->pendingMoveId, 150);
    EXPECT_EQ(IsSparkEntered(slot_), 0);
    // A started throw makes its input stale, so the same press can't start another throw on the
    // next frame.
    uint8_t again[kCommandSymbols + 1];
    BuildCommandString("6+A+D", again);
    EXPECT_EQ(MatchCommand(slot_, again), 0);  // stale
  }
  // No throw while guarding, without throw parameters, or from a busy frame.
  Put(0);
  o_->guarding = 1;
  Input({{6, A | D}});
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, -1);
  o_->guarding = 0;
  Put(3);
  Input({{6, A | D}});
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, -1);
  data_->throwGround = {};
  Put(0);
  Input({{6, A | D}});
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, -1);
  // The computer's throw mark counts as the input and is cleared.
  data_->throwGround = {1, 150, 0};
  Put(0);
  // One run clears both marks, though the throw is the one acted on, so the spark mark doesn't
  // linger into a later frame.
  o_->cpuWantsThrow = 1;
  o_->cpuWantsSpark = 1;
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, 150);
  EXPECT_EQ(o_->cpuWantsThrow, 0);
  EXPECT_EQ(o_->cpuWantsSpark, 0);
}

TEST_F(Buttons, ThrowTargetRange) {
  struct Case {
    const char* name;
    int32_t targetX;
    int range;
    int pattern;  // the target's pattern
    bool found;
  };
  // The range counts 256 to the unit and includes its end: 48 * 256 = 12288 is found and 12289
  // isn't. The marker on pattern 5 makes it 48 + 8 = 56 units, so 14336 is found and 14337 isn't.
  // A target behind is refused even at one unit.
  const std::vector<Case> cases = {
      {"48 units in front", 48 * 256, 48, 0, true},
      {"one unit further", 48 * 256 + 1, 48, 0, false},
      {"behind", -256, 48, 0, false},
      {"at the same x", 0, 48, 0, true},
      {"a shield marker widens the range by 8", 56 * 256, 48, 5, true},
      {"beyond the widened range", 56 * 256 + 1, 48, 5, false},
      {"airborne target, ground mode", 10 * 256, 48, 1, false},
  };
  for (const Case& c : cases) {
    BattleTestWorld::Show(target_, c.pattern);
    target_->x = c.targetX;
    EXPECT_EQ(FindThrowTarget(c.range, o_, 1, 0, 0) == target_, c.found) << c.name;
  }
  BattleTestWorld::Show(target_, 0);
  // At one unit away distance can't be the reason, so the next three refusals come from the one
  // field set before each of them; that field is set back before the next is tried.
  target_->x = 256;
  target_->throwInvulnTimer = 1;
  EXPECT_EQ(FindThrowTarget(48, o_, 1, 0, 0), nullptr);
  target_->throwInvulnTimer = 0;
  target_->reactionTimer = 3;
  EXPECT_EQ(FindThrowTarget(48, o_, 1, 0, 0), nullptr);
  target_->reactionTimer = 0;
  o_->attachedObject = target_;
  EXPECT_EQ(FindThrowTarget(48, o_, 1, 0, 0), nullptr);
  o_->attachedObject = nullptr;
  // In the air: the height window.
  BattleTestWorld::Show(target_, 1);
  target_->y = -50 * 256;
  EXPECT_EQ(FindThrowTarget(60, o_, 0, -60, 90), target_);
  target_->y = -61 * 256;
  EXPECT_EQ(FindThrowTarget(60, o_, 0, -60, 90), nullptr);
}

// The throw pattern's type-52 condition catches the target and picks the frame the
// throw goes on with: P1 for a target that was free, P3 inside a combo, P4 from the
// second chained move on.
TEST_F(Buttons, TheThrowConditionCatchesAndPicksItsFrame) {
  struct Case {
    const char* name;
    bool air;
    int32_t p1, p3, p4;
    int32_t reactionTimer;  // the target's
    int32_t chain;          // the thrower's chain count
    int16_t frame;          // the frame requested; -1 none
  };
  // The choice falls back one step at a time when a parameter is 0: from P4 to P3 to P1. At a
  // chain count of 3 without P4, a target in a combo gives P3, frame 3; without either, it gives
  // P1, frame 2. A count of 1 isn't yet enough for P4. In the last row P1 is the frame already
  // shown, so nothing is requested.
  const std::vector<Case> cases = {
      {"ground, 48 units when the range is 0", false, 2, 3, 4, 0, 0, 2},
      {"air, a free target", true, 2, 3, 4, 0, 0, 2},
      {"air, a target in a combo", true, 2, 3, 4, -5, 0, 3},
      {"in a combo without P3", true, 2, 0, 4, -5, 1, 2},
      {"from the second chained move", true, 2, 3, 4, -5, 2, 4},
      {"chained without P4", true, 2, 3, 0, -5, 3, 3},
      {"chained without P4 and P3", true, 2, 0, 0, -5, 2, 2},
      {"the frame shown already", true, 0, 3, 4, 0, 0, -1},
  };
  data_->throwGround = {1, 150, 0};
  data_->throwAir = {1, 160, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.air ? 1 : 0);
    BattleTestWorld::Show(target_, c.air ? 4 : 0);
    target_->x = 48 * 256;
    target_->y = c.air ? -20000 : 0;
    target_->reactionTimer = c.reactionTimer;
    // A recovery the target had tried is recorded as escaped in the combo log. The log entry is
    // emptied below, so the 1 must come from this catch.
    target_->recoveryTried = 1;
    target_->airRecoveryOk = c.air ? 1 : 0;
    target_->heldByThrow = 0;
    // The catch of the last case would still be in force, and a thrower who holds somebody finds
    // no target, so both ends of the hold are undone first.
    o_->attachedObject = nullptr;
    o_->y = c.air ? -10000 : 0;
    o_->requestedFrame = o_->frameRequestPriority = -1;
    slot_->chainLength = c.chain;
    SideRecords[0].comboLog[0] = {};
    ThrowMade = 0;
    FrameCondition cond = {};
    cond.IFTP = 52;
    cond.IFPR[0] = c.p1;
    cond.IFPR[1] = c.air ? 1 : 0;
    cond.IFPR[2] = c.p3;
    cond.IFPR[3] = c.p4;
    EvalFrameCondition(o_, &cond);
    EXPECT_EQ(target_->heldByThrow, 1);
    EXPECT_EQ(o_->attachedObject, target_);
    EXPECT_EQ(ThrowMade, 1);
    EXPECT_EQ(o_->requestedFrame, c.frame);
    if (c.frame >= 0) EXPECT_EQ(o_->frameRequestPriority, kButtonActionPriority);
    EXPECT_EQ(SideRecords[0].comboLog[0].escaped, 1) << "the target had tried to recover";
    // A ground throw of a free target leaves the air recovery (and the escape) open.
    EXPECT_EQ(target_->airRecoveryOk, c.air ? 0 : 1);
  }
  // One unit beyond the ground range, or without the ground parameters, nothing.
  for (bool present : {true, false}) {
    Put(0);
    BattleTestWorld::Show(target_, 0);
    target_->heldByThrow = 0;
    target_->reactionTimer = 0;
    target_->y = 0;
    // The first round fails on distance alone, at 12289, and the second stands well within reach
    // so that the missing parameters alone can stop it.
    target_->x = present ? 48 * 256 + 1 : 10 * 256;
    o_->attachedObject = nullptr;
    o_->requestedFrame = -1;
    data_->throwGround.present = present ? 1 : 0;
    FrameCondition cond = {};
    cond.IFTP = 52;
    cond.IFPR[0] = 2;
    EvalFrameCondition(o_, &cond);
    EXPECT_EQ(target_->heldByThrow, 0) << present;
    EXPECT_EQ(o_->requestedFrame, -1) << present;
  }
}

// From the input to the catch: "-+A+D" starts the throw pattern, whose condition
// then catches the target 48 units in front and goes on to frame 1.
TEST_F(Buttons, TheThrowInputLeadsToTheCatch) {
  for (int32_t x : {48 * 256, 48 * 256 + 1}) {
    SCOPED_TRACE(x);
    Put(0);
    BattleTestWorld::Show(target_, 0);
    target_->x = x;
    target_->heldByThrow = 0;
    o_->attachedObject = nullptr;
    Input({{6, A | D}});
    RunUniversalButtons(slot_, o_);
    ASSERT_EQ(o_->requestedPattern, 150);
    // The order matters. The first Step puts the requested pattern 150 on show, the condition pass
    // then runs its condition 52 and requests frame 1, and the second Step carries that out.
    // Without a catch there is no request and the thrower stays on frame 0.
    BattleTestWorld::Step(o_);
    ASSERT_EQ(o_->pattern, 150);
    RunFrameConditions(kConditionPassUpdate, o_);
    const bool caught = x == 48 * 256;
    EXPECT_EQ(target_->heldByThrow, caught ? 1 : 0);
    EXPECT_EQ(o_->requestedFrame, caught ? 1 : -1);
    BattleTestWorld::Step(o_);
    EXPECT_EQ(o_->frame, caught ? 1 : 0);
  }
}

TEST_F(Buttons, SparksByType) {
  struct Case {
    const char* name;
    int sparkType;
    uint8_t mode;
    int pattern;  // requested, -1 none
  };
  const std::vector<Case> cases = {
      {"type 1 in normal mode: the type-1 spark", 1, CircuitMode::Normal, kPatType1Spark},
      {"type 1 in max mode: the circuit pose", 1, CircuitMode::Max, kPatCircuitPose},
      {"type 1 disabled: the circuit pose", 1, CircuitMode::Disabled, kPatCircuitPose},
      {"type 9 in max mode: the circuit pose", 9, CircuitMode::Max, kPatCircuitPose},
      {"type 9 unable to enter heat: taken, no pose", 9, CircuitMode::Normal, -1},
      {"type 0 unable to enter a mode", 0, CircuitMode::Normal, -1},
      {"type 2 unable to enter max", 2, CircuitMode::Normal, -1},
  };
  for (const Case& c : cases) {
    Put(0);
    SparkType(c.sparkType);
    o_->circuitMode = c.mode;
    o_->circuitBreak = 7;
    Input({{0, A | B | C}});
    // Checked first, so that a row with -1 means a spark that was entered but gave no pose, and
    // not an input that was missed.
    ASSERT_EQ(IsSparkEntered(slot_), 1);
    RunUniversalButtons(slot_, o_);
    EXPECT_EQ(o_->requestedPattern, c.pattern) << c.name;
    if (c.pattern >= 0) {
      EXPECT_EQ(o_->requestPriority, kButtonActionPriority) << c.name;
      EXPECT_EQ(o_->circuitBreak, 0) << c.name;
    }
  }
  // Nothing without the buttons, in the air, or in break.
  Put(0);
  SparkType(1);
  o_->circuitMode = CircuitMode::Normal;
  Input({{0, A | B}});
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, -1);
  Put(0);
  o_->breakTimer = 5;
  Input({{0, A | B | C}});
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, -1);
  o_->breakTimer = 0;
  Put(1);
  o_->circuitMode = CircuitMode::Max;
  Input({{0, A | B | C}});
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, -1);
}

TEST_F(Buttons, ReactionSpark) {
  struct Case {
    const char* name;
    int pattern;
    int32_t reactionTimer;
    int16_t stun;
    int32_t posted;  // parameter of system state 9, -1 none
  };
  // The sign of reactionTimer says where the reaction takes place, positive on the ground and
  // negative in the air, and it has to agree with the stance shown. In the air a stunCount of 9 is
  // still in time and 10 is too late.
  const std::vector<Case> cases = {
      {"on the ground", 3, 5, 0, kPatReactionSparkGround},
      {"in the air", 4, -1, 9, kPatReactionSparkAir},
      {"in the air, too late", 4, -1, 10, -1},
      {"ground, airborne reaction timer", 3, -1, 0, -1},
      {"not in a reaction", 3, 0, 0, -1},
      {"free frame", 0, 5, 0, -1},
  };
  for (const Case& c : cases) {
    Put(c.pattern);
    SparkType(9);
    o_->reactionTimer = c.reactionTimer;
    o_->stunCount = c.stun;
    o_->reactionStep = 0;
    o_->pendingSysState = o_->pendingSysPriority = -1;
    Input({{0, A | B | C}});
    RunUniversalButtons(slot_, o_);
    if (c.posted < 0) {
      EXPECT_NE(o_->pendingSysState, 9) << c.name;
      continue;
    }
    EXPECT_EQ(o_->pendingSysState, 9) << c.name;
    EXPECT_EQ(o_->pendingSysParams[0], c.posted) << c.name;
  }
}

TEST_F(Buttons, DashCancel) {
  Put(2);
  Input({{6, A | B}});
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, 300);
  EXPECT_EQ(o_->requestPriority, kButtonActionPriority);
  Put(3);  // nothing to cancel
  Input({{6, A | B}});
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, -1);
  Put(2);
  Input({{4, A | B}});
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, -1);
  Put(4);
  // Pattern 4 has no cancel of its own and the override opens it. The fighter is in the air, so
  // 301 is requested and not 300.
  o_->cancelOverride = 1;  // any class-1 cancel, also in the air
  Input({{6, A | B}});
  SparkType(0);
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, 301);
  o_->cancelOverride = 0;
}

TEST_F(Buttons, ShieldCounter) {
  struct Case {
    const char* name;
    int sparkType;
    uint8_t shieldKind;
    bool input;
    int pattern;
  };
  // Type 1 needs the 236D input, types 2 and 8 counter without it, and type 0 doesn't counter even
  // with it. A shieldKind of 5 takes the automatic counter away from type 2, which then needs the
  // input as well. The fighter stands on pattern 3, so the answer is 310, the ground counter.
  const std::vector<Case> cases = {
      {"type 1 with 236D", 1, 0, true, 310},    {"type 1 without input", 1, 0, false, -1},
      {"type 2 without input", 2, 0, false, 310}, {"type 8 without input", 8, 3, false, 310},
      {"type 2, kind 5, no input", 2, 5, false, -1}, {"type 2, kind 5, 236D", 2, 5, true, 310},
      {"type 9, kind 5, 236D", 9, 5, true, 310}, {"type 0 never", 0, 0, true, -1},
  };
  for (const Case& c : cases) {
    Put(3);
    SparkType(c.sparkType);
    o_->cancelOverride = 1;
    o_->shieldKind = c.shieldKind;
    if (c.input) {
      Input({{2, 0}, {3, 0}, {6, D}});
    } else {
      Input({{0, 0}});
    }
    RunUniversalButtons(slot_, o_);
    EXPECT_EQ(o_->requestedPattern, c.pattern) << c.name;
  }
  // Not outside the shield state.
  Put(3);
  // Type 2 without input did counter in the table above, so the cleared cancelOverride is the one
  // thing that can stop it here.
  SparkType(2);
  o_->cancelOverride = 0;
  Input({{0, 0}});
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, -1);
}

TEST_F(Buttons, TagCallAndTheSwallowedLongerCall) {
  testsupport::CharaSelectPlan list;
  testsupport::CharaSelectEntryPlan tagger = testsupport::CharaSelectEntryPlan::Of(0, "Wren", "wren");
  tagger.tagType = "1";
  list.entries = {tagger, testsupport::CharaSelectEntryPlan::Of(1, "Ibis", "ibis")};
  LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
  o_->chara = 0;
  o_->partner = target_;  // any partner; without a second member the call is taken at once
  SideRecords[0].hasSecondMember = 0;
  struct Case {
    const char* name;
    std::vector<std::pair<int, uint32_t>> input;
    int32_t meter;
    int expected;
  };
  // The first 0 of 0202D comes from the neutral frames that Input puts in front. At a meter of
  // 10000 the longer call takes the input, so the tag isn't made; at 9999 the same keys fall
  // through to the tag.
  const std::vector<Case> cases = {
      {"0202D tags", {{2, 0}, {0, 0}, {2, D}}, 0, 1},
      {"020202D with meter is swallowed", {{2, 0}, {0, 0}, {2, 0}, {0, 0}, {2, D}}, 10000, 0},
      {"020202D without meter tags", {{2, 0}, {0, 0}, {2, 0}, {0, 0}, {2, D}}, 9999, 1},
      {"no call", {{2, D}}, 0, 0},
  };
  for (const Case& c : cases) {
    Put(0);
    o_->circuitMode = CircuitMode::Normal;
    o_->circuitMeter = c.meter;
    Input(c.input);
    EXPECT_EQ(RunUniversalButtons(slot_, o_), c.expected) << c.name;
  }
  o_->chara = 1;  // not a tag character
  Put(0);
  Input({{2, 0}, {0, 0}, {2, D}});
  EXPECT_EQ(RunUniversalButtons(slot_, o_), 0);
  o_->partner = nullptr;
  FreeCharaList();
}

TEST_F(Buttons, NothingWhileLockedOrBeforeTheFight) {
  Put(0);
  o_->actionLocked = 1;
  o_->cpuWantsThrow = 1;
  Input({{6, A | D}});
  EXPECT_EQ(RunUniversalButtons(slot_, o_), 0);
  EXPECT_EQ(o_->requestedPattern, -1);
  EXPECT_EQ(o_->cpuWantsThrow, 1);  // left for the next frame
  o_->actionLocked = 0;
  // The computer's throw mark is still set from the run above, so this run has a reason to throw
  // and PreFightLock alone holds it back.
  PreFightLock = 1;
  RunUniversalButtons(slot_, o_);
  EXPECT_EQ(o_->requestedPattern, -1);
  PreFightLock = 0;
}

}  // namespace

namespace {

TEST_F(Buttons, SparksEnterTheCircuitModesWithTheMeter) {
  struct Case {
    const char* name;
    int sparkType;
    int32_t meter;
    uint32_t buttons;
    int pattern;   // requested, -1 none
    uint8_t mode;  // afterwards
  };
  // Types 2 and 8 go into heat at a full meter of 30000 without a press or a pattern request: the
  // meter drops to 0 and a freeze of 16 begins. One unit short, type 2 requests nothing and stays
  // in normal mode even with the buttons. Type 0 requests the pose, and its mode is still normal
  // after this call.
  const std::vector<Case> cases = {
      {"type 0 with a full meter: the pose", 0, 30000, A | B | C, kPatCircuitPose, CircuitMode::Normal},
      {"type 0 with a heat's worth: the pose", 0, 10000, A | B | C, kPatCircuitPose, CircuitMode::Normal},
      {"type 0 unpressed", 0, 30000, 0, -1, CircuitMode::Normal},
      // Types 2 and 8 spark on their own once the meter could enter max mode.
      {"type 2 at a full meter, unpressed", 2, 30000, 0, -1, CircuitMode::Heat},
      {"type 8 at a full meter, unpressed", 8, 30000, 0, -1, CircuitMode::Heat},
      {"type 2 short of a full meter", 2, 29999, A | B | C, -1, CircuitMode::Normal},
  };
  for (const Case& c : cases) {
    Put(0);
    SparkType(c.sparkType);
    TypeRows[0].MagicCircuitMax = 30000;
    o_->circuitMode = CircuitMode::Normal;
    o_->circuitMeter = c.meter;
    // Cleared for each case, because a row that enters heat leaves 16 behind and the next row
    // needs its own freeze measured.
    SparkFreeze = 0;
    Input({{0, c.buttons}});
    RunUniversalButtons(slot_, o_);
    EXPECT_EQ(o_->requestedPattern, c.pattern) << c.name;
    EXPECT_EQ(o_->circuitMode, c.mode) << c.name;
    if (c.mode == CircuitMode::Heat) {
      EXPECT_EQ(o_->circuitMeter, 0) << c.name;
      EXPECT_EQ(SparkFreeze, 16) << c.name;
    }
  }
  SparkFreeze = 0;
}

}  // namespace
