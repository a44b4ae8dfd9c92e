// The move scan, the availability and cancel rules, the damage scale and the brace.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/PlayerInput.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/CommandInput.h"
#include "battle/StateMachine.h"
#include "command_fixtures.h"
#include "formats/command_file_writer.h"
#include "scenes/BattleServices.h"
#include "support/battle_objects.h"

namespace {

using testsupport::BattleTestWorld;
using testsupport::CommandFilePlan;
using testsupport::CommandMovePlan;
using testsupport::FileOf;
using testsupport::MakePattern;
namespace kvt6 = testsupport::kvt6;

kvt6::Frame Frame(uint8_t stance, uint8_t free, uint8_t ascn = 0, uint8_t ascs = 0, uint32_t asf1 = 0) {
  return commandtests::StateFrame(stance, free, ascn, ascs, asf1);
}

// 0 free standing; 1-3 busy with ASCN 1-3; 4 busy with ASF1 bit 2; 5 busy with
// ASF1 bit 0; 6 busy with nothing to cancel; 7 busy with ASCS 2; 13 free crouching;
// 17 the standing guard; 60 free air; 70 a special's first frame (busy); 100, 120,
// 130 the moves' patterns.
kvt6::File Cast() {
  // The last two numbers given to MakePattern feed the level rule: 1 marks a special, and the
  // number after it is its level. Going from pattern 1 to 100 therefore climbs from level 1 to 2,
  // while 130 has level 0.
  return FileOf({MakePattern(0, {Frame(0, 1)}), MakePattern(1, {Frame(0, 0, 1)}, 1, 1),
                 MakePattern(2, {Frame(0, 0, 2)}, 1, 1), MakePattern(3, {Frame(0, 0, 3)}, 1, 1),
                 MakePattern(4, {Frame(0, 0, 2, 0, 4)}), MakePattern(5, {Frame(0, 0, 0, 0, 1)}),
                 MakePattern(6, {Frame(0, 0)}), MakePattern(7, {Frame(0, 0, 0, 2)}), MakePattern(13, {Frame(2, 1)}),
                 MakePattern(17, {Frame(0, 0)}), MakePattern(60, {Frame(1, 1)}), MakePattern(70, {Frame(0, 0)}, 1, 3),
                 MakePattern(100, {Frame(0, 0)}, 1, 2), MakePattern(120, {Frame(0, 0)}, 1, 2),
                 MakePattern(130, {Frame(0, 0)}, 1, 0)});
}

// Splits the flags over the two numbers a move has in the file: the low byte goes out together
// with the cancel class, bits 8 to 15 go into the second number. Bits above 15 are dropped.
CommandMovePlan Move(int number, const std::string& command, uint32_t flags, int pattern, unsigned cancelClass = 0) {
  return CommandMovePlan::Of(number, command, testsupport::MoveFlagNumber(cancelClass, flags & 0xFF),
                             testsupport::MoveFlagNumber2(flags & 0xFF00), pattern);
}

// Most tests install moves, feed the history, put the fighter in a pattern and then read the
// request left on it. A started move shows up as requestedPattern and requestPriority; the pattern
// itself is not switched by these tests' calls.
class Moves : public ::testing::Test {
 protected:
  void SetUp() override {
    o_ = world_.AddFighter(0, Cast(), 0, 0, 0, 0);
    ASSERT_NE(o_, nullptr);
    slot_ = &PlayerSlots[0];
    slot_->active = 1;
    o_->ownSlot = slot_;
    slot_->damageScale = 1.0f;
    o_->requestPriority = -1;
    PreFightLock = 0;
  }
  // The slot owns the parsed command data. Clearing the pointer after the release matters because
  // the table test calls TearDown for each row and the framework calls it once more at the end.
  void TearDown() override {
    FreeCommandData(slot_->commandData);
    slot_->commandData = nullptr;
    PreFightLock = 0;
    GameMode = 0;
    TrainingSettings = {};
  }
  // Sends the plan through the file text and the parser, so the moves have the form that a loaded
  // command file gives. The previous data is released first, which lets one test install several
  // sets.
  void Install(const std::vector<CommandMovePlan>& moves) {
    CommandFilePlan plan;
    plan.moves = moves;
    std::string text = testsupport::WriteCommandFileText(plan);
    FreeCommandData(slot_->commandData);
    slot_->commandData = ParseCommandFile(text.c_str());
  }
  // The empty frame in front makes the buttons count as newly pressed even when an earlier Press
  // left them down.
  void Press(int direction, uint32_t newlyHeld) {
    PushInputHistory(slot_->inputHistory, 0, 0);
    PushInputHistory(slot_->inputHistory, direction, newlyHeld);
  }
  // Drops the request of an earlier start as well, so the next scan begins with none standing.
  void Put(int pattern) {
    BattleTestWorld::Show(o_, pattern);
    o_->requestPriority = -1;
    o_->requestedPattern = -1;
  }
  BattleTestWorld world_;
  BattleObject* o_ = nullptr;
  PlayerSlot* slot_ = nullptr;
};

// The moves are installed out of order on purpose: 3 wins over 5 by its number, not by its place
// in the file. The priority falls as the number rises, so move 3 posts 4997 and move 4 posts 4996.
TEST_F(Moves, ScanInNumberOrderFirstStartedWins) {
  Install({Move(5, "A", 1, 120), Move(3, "A", 1, 100), Move(7, "B", 1, 130)});
  Press(0, 1);
  EXPECT_EQ(FindAndStartMove(slot_), 3);
  EXPECT_EQ(o_->requestedPattern, 100);
  EXPECT_EQ(o_->requestPriority, 5000 - 3);
  EXPECT_EQ(slot_->pendingMoveId, 3);

  // A move that matches but cannot start (its pattern is the current one) gives way.
  Put(0);
  Install({Move(1, "A", 1, 0), Move(4, "A", 1, 120)});
  // No new Press is needed, because no frame has been pushed since the A above and the press still
  // counts as current.
  EXPECT_EQ(FindAndStartMove(slot_), 4);
  EXPECT_EQ(o_->requestPriority, 5000 - 4);

  // Switched off, wrong stance, no match: nothing.
  Put(0);
  Install({Move(1, "A", kMoveStanding | kMoveOff, 100), Move(2, "A", kMoveCrouching, 120), Move(3, "B", 1, 130)});
  EXPECT_EQ(FindAndStartMove(slot_), -1);
  FreeCommandData(slot_->commandData);
  slot_->commandData = nullptr;
  EXPECT_EQ(FindAndStartMove(slot_), -1);
}

// From the same pattern a class 2 move starts through ASF1 bit 0 and posts 6000 - 20 = 5980, above
// the 4980 an ordinary start of move 20 would post. A class 1 move finds no cancel there and is
// refused.
TEST_F(Moves, ClassTwoCancelGetsTheHigherPriority) {
  Put(5);  // ASF1 bit 0, nothing else to cancel
  Install({Move(20, "A", 1, 100, 2)});
  Press(0, 1);
  EXPECT_EQ(FindAndStartMove(slot_), 20);
  EXPECT_EQ(o_->requestPriority, 6000 - 20);
  Put(5);
  Install({Move(20, "A", 1, 100, 1)});
  Press(0, 1);
  EXPECT_EQ(FindAndStartMove(slot_), -1);
}

// Nothing is pressed here: TryMove applies the availability and cancel rules and the side effects,
// but does not look at the input. That check belongs to the scan.
TEST_F(Moves, TryMoveSideEffects) {
  Install({Move(8, "A", kMoveStanding | kMoveResetInput | kMoveGuardCancel, 100)});
  slot_->commandData->moves[8]->meterCost = 300;
  o_->circuitMeter = 1000;
  o_->reactionTimer = 5;
  EXPECT_EQ(TryMove(slot_, 8), 1);
  EXPECT_EQ(o_->pendingMeterCost, 300);
  EXPECT_EQ(o_->resetInputOnPattern, 1);
  EXPECT_EQ(o_->reactionTimer, 0);
  // A number without a move and a negative number both give 0 instead of reaching into the table.
  EXPECT_EQ(TryMove(slot_, 9), 0);
  EXPECT_EQ(TryMove(slot_, -1), 0);

  // A guard cancel posts system state 4.
  Put(6);
  // Pattern 6 offers no other cancel, so the start can only come through the guard, and a
  // stunCount of 3 is well within the limit of 11.
  o_->guarding = 1;
  o_->stunCount = 3;
  EXPECT_EQ(TryMove(slot_, 8), 1);
  EXPECT_EQ(o_->pendingSysState, 4);
}

// The result is 2 for a start from a free state, 1 for a cancel and 0 for a refusal. The out flags
// tell which way it went: 1 guard cancel, 2 class 2 through ASF1 bit 0, 4 from the guard stance, 8
// clash follow-up.
TEST_F(Moves, CanUseMoveStepByStep) {
  struct Case {
    const char* name;
    int pattern;
    uint32_t flags;
    // Runs last, so it can override any field of the fighter or the move. For the air limit it
    // sets a height that counts upwards as negative: -8193 is enough, -8192 is not, and a negative
    // airFrames refuses the move even at -9000.
    std::function<void(BattleObject*, MoveEntry*)> prepare;
    int mode;
    int expected;
    int outFlags;
  };
  auto none = [](BattleObject*, MoveEntry*) {};
  // useLimit packs a counter index and a limit. Below 100 the tens digit picks the fighter's own
  // counter, so 22 allows two uses on counter 2. From 100 on the hundreds digit picks a global
  // counter, so 105 allows five uses on counter 1.
  const std::vector<Case> cases = {
      {"free standing", 0, kMoveStanding, none, 0, 2, 0},
      {"pre-fight lock 2", 0, kMoveStanding | kMovePreFight, [](BattleObject*, MoveEntry*) { PreFightLock = 2; }, 0,
       0, 0},
      {"pre-fight lock 1", 0, kMoveStanding, [](BattleObject*, MoveEntry*) { PreFightLock = 1; }, 0, 0, 0},
      {"pre-fight lock 1 allowed", 0, kMoveStanding | kMovePreFight,
       [](BattleObject*, MoveEntry*) { PreFightLock = 1; }, 0, 2, 0},
      {"own use counter below the limit", 0, kMoveStanding,
       [](BattleObject* o, MoveEntry* m) { m->useLimit = 22, o->useCounters[2] = 1; }, 0, 2, 0},
      {"own use counter at the limit", 0, kMoveStanding,
       [](BattleObject* o, MoveEntry* m) { m->useLimit = 22, o->useCounters[2] = 2; }, 0, 0, 0},
      {"global use counter at the limit", 0, kMoveStanding,
       [](BattleObject*, MoveEntry* m) { m->useLimit = 105, GlobalUseCounters[1] = 5; }, 0, 0, 0},
      {"global use counter below", 0, kMoveStanding,
       [](BattleObject*, MoveEntry* m) { m->useLimit = 205, GlobalUseCounters[2] = 4; }, 0, 2, 0},
      {"wrong stance", 0, kMoveAir | kMoveCrouching, none, 0, 0, 0},
      {"crouching", 13, kMoveCrouching, none, 0, 2, 0},
      {"cancel always (ASCN 2)", 2, kMoveStanding, none, 0, 1, 0},
      {"no cancel flag", 2, kMoveStanding | kMoveNoCancel, none, 0, 0, 0},
      {"no cancel checks in mode 1", 6, kMoveStanding | kMoveNoCancel, none, 1, 1, 0},
      {"ASCN 1 without contact", 1, kMoveStanding, none, 0, 0, 0},
      {"ASCN 1 with contact", 1, kMoveStanding, [](BattleObject* o, MoveEntry*) { o->attackResult = 1; }, 0, 1, 0},
      {"ASCN 3 blocked", 3, kMoveStanding, [](BattleObject* o, MoveEntry*) { o->attackResult = 1; }, 0, 0, 0},
      {"ASCN 3 hit", 3, kMoveStanding, [](BattleObject* o, MoveEntry*) { o->attackResult = 2; }, 0, 1, 0},
      {"clash follow-up", 2, kMoveStanding, [](BattleObject* o, MoveEntry*) { o->attackResult = 4; }, 0, 1, 8},
      {"ASF1 bit 2 stops class 0", 4, kMoveStanding, none, 0, 0, 0},
      {"ASF1 bit 2 lets class 1 try", 4, kMoveStanding, [](BattleObject*, MoveEntry* m) { m->cancelClass = 1; }, 0,
       0, 0},
      {"cancel override 2", 6, kMoveStanding, [](BattleObject* o, MoveEntry*) { o->cancelOverride = 2; }, 0, 1, 0},
      {"class 1 uses ASCS", 7, kMoveStanding, [](BattleObject*, MoveEntry* m) { m->cancelClass = 1; }, 0, 1, 0},
      {"class 2 by ASF1 bit 0", 5, kMoveStanding, [](BattleObject*, MoveEntry* m) { m->cancelClass = 2; }, 0, 1, 2},
      {"class-2 digit needs the class value 2", 5, kMoveStanding | kMoveClass2Cancel,
       [](BattleObject*, MoveEntry* m) { m->cancelClass = 2; }, 0, 0, 0},
      {"class-2 digit with ASCS 2", 7, kMoveStanding | kMoveClass2Cancel,
       [](BattleObject*, MoveEntry* m) { m->cancelClass = 2; }, 0, 1, 0},
      {"guard cancel", 6, kMoveStanding | kMoveGuardCancel,
       [](BattleObject* o, MoveEntry*) { o->guarding = 1, o->stunCount = 11; }, 0, 1, 1},
      {"guard cancel without its flag", 6, kMoveStanding,
       [](BattleObject* o, MoveEntry*) { o->guarding = 1, o->stunCount = 11; }, 0, 0, 0},
      {"guard cancel too late", 6, kMoveStanding | kMoveGuardCancel,
       [](BattleObject* o, MoveEntry*) { o->guarding = 1, o->stunCount = 12; }, 0, 0, 0},
      {"guard cancel only, from a free state", 0, kMoveStanding | kMoveGuardCancelOnly, none, 0, 0, 0},
      {"guard cancel only, guarding", 6, kMoveStanding | kMoveGuardCancel | kMoveGuardCancelOnly,
       [](BattleObject* o, MoveEntry*) { o->guarding = 1, o->stunCount = 0; }, 0, 1, 1},
      {"from the guard stance", 17, kMoveStanding, none, 0, 1, 4},
      {"fresh free start", 70, kMoveStanding | kMoveNoCancel | kMoveFreshFree,
       [](BattleObject* o, MoveEntry*) { o->ownSlot->prevFreeState = 1; }, 0, 2, 0},
      {"fresh free start, was busy", 70, kMoveStanding | kMoveNoCancel | kMoveFreshFree,
       [](BattleObject* o, MoveEntry*) { o->ownSlot->prevFreeState = 0; }, 0, 0, 0},
      {"air limit reached", 0, kMoveStanding,
       [](BattleObject* o, MoveEntry* m) { m->airLimit = 1, o->airActionCount = 1; }, 0, 0, 0},
      {"air limit, high enough", 60, kMoveAir, [](BattleObject* o, MoveEntry* m) { m->airLimit = 2, o->y = -8193; },
       0, 2, 0},
      {"air limit, too low", 60, kMoveAir, [](BattleObject* o, MoveEntry* m) { m->airLimit = 2, o->y = -8192; }, 0,
       0, 0},
      {"air limit, rising", 60, kMoveAir,
       [](BattleObject* o, MoveEntry* m) { m->airLimit = 2, o->y = -9000, o->airFrames = -1; }, 0, 0, 0},
      {"meter short", 0, kMoveStanding,
       [](BattleObject* o, MoveEntry* m) { m->meterCost = 1000, o->circuitMeter = 999; }, 0, 0, 0},
      {"meter enough", 0, kMoveStanding,
       [](BattleObject* o, MoveEntry* m) { m->meterCost = 1000, o->circuitMeter = 1000; }, 0, 2, 0},
      {"meter in heat", 0, kMoveStanding,
       [](BattleObject* o, MoveEntry* m) { m->meterCost = 1000, o->circuitMode = CircuitMode::Heat; }, 0, 2, 0},
      {"meter of a small fighter", 0, kMoveStanding,
       [](BattleObject* o, MoveEntry* m) { m->meterCost = 1, o->circuitMode = kCircuitModeSmall; }, 0, 0, 0},
      {"meter disabled", 0, kMoveStanding,
       [](BattleObject* o, MoveEntry* m) { m->meterCost = 1, o->circuitMode = CircuitMode::Disabled; }, 0, 2, 0},
      {"meter in break", 0, kMoveStanding,
       [](BattleObject* o, MoveEntry* m) {
         // Heat alone would let the move through without meter, as an earlier row shows; the
         // running breakTimer is what refuses it.
         m->meterCost = 1, o->circuitMode = CircuitMode::Heat, o->breakTimer = 10;
       },
       0, 0, 0},
      {"break suspended", 0, kMoveStanding,
       [](BattleObject* o, MoveEntry* m) {
         // The same state as the row before, except that breakSuspended lifts the refusal although
         // the timer still runs.
         m->meterCost = 1, o->circuitMode = CircuitMode::Heat, o->breakTimer = 10, o->breakSuspended = 1;
       },
       0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Adds the fighter anew for each row, so that an attackResult, cancelOverride or lock set by
    // one prepare does not decide the next row.
    SetUp();
    Put(c.pattern);
    MoveEntry m = {};
    m.number = 1;
    // Pattern 100 has level 2, above the busy patterns 1 to 3, so the level rule does not refuse
    // the cancels that these rows are about.
    m.pattern = 100;
    m.flags = c.flags;
    // These counters belong to no fighter, so SetUp does not reset them.
    std::memset(GlobalUseCounters, 0, sizeof GlobalUseCounters);
    c.prepare(o_, &m);
    // Starts at a value no row expects, so a row that expects 0 also checks that the call wrote
    // its flags.
    int out = -1;
    EXPECT_EQ(CanUseMove(&m, o_, c.mode, &out), c.expected);
    if (c.expected) EXPECT_EQ(out, c.outFlags);
    TearDown();
  }
  std::memset(GlobalUseCounters, 0, sizeof GlobalUseCounters);
}

// partnerMode 1 needs a second member and partnerMode 2 needs there to be none. Tag battle refuses
// mode 1 even with a second member present.
TEST_F(Moves, AvailabilityByPartnerModeAndExComChecks) {
  Install({Move(1, "A", 1, 100), Move(2, "A", 1, 120), Move(3, "A", 1, 130)});
  slot_->commandData->moves[1]->partnerMode = 1;
  slot_->commandData->moves[2]->partnerMode = 2;
  SideRecords[0].hasSecondMember = 0;
  EXPECT_EQ(IsMoveAvailable(slot_, 1), 0);
  EXPECT_EQ(IsMoveAvailable(slot_, 2), 1);
  SideRecords[0].hasSecondMember = 1;
  EXPECT_EQ(IsMoveAvailable(slot_, 1), 1);
  EXPECT_EQ(IsMoveAvailable(slot_, 2), 0);
  GameMode = GameMode::TagBattle;
  EXPECT_EQ(IsMoveAvailable(slot_, 1), 0);
  GameMode = 0;
  EXPECT_EQ(IsMoveAvailable(slot_, 4), 0);
  EXPECT_EQ(IsMoveAvailable(slot_, 0), 0);

  // A check of a type other than 0 and 1, or of type 0 with no box slot, never passes;
  // moves without checks are not touched.
  slot_->commandData->exComChecks = {{3, 2, 0, 1, 0, 0, 0}};
  EXPECT_EQ(IsMoveAvailable(slot_, 3), 0);
  slot_->commandData->exComChecks = {{3, 0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(IsMoveAvailable(slot_, 3), 0);
  slot_->commandData->exComChecks = {{3, 0, 2, 1, 0, 0, 0}};
  EXPECT_EQ(IsMoveAvailable(slot_, 3), 0);
  slot_->commandData->exComChecks = {{3, 0, 0, 1, 0, 0, 0}};  // no effect of the fighter
  EXPECT_EQ(IsMoveAvailable(slot_, 3), 0);
  SideRecords[0].hasSecondMember = 0;
  EXPECT_EQ(IsMoveAvailable(slot_, 2), 1);
}

// p0 is divided by 64, so 640 gives a reach of 10 and 63 gives 0. Facing swaps the meaning of p2
// values 1 and 2: the box from 0 to 10 comes from 1 when facing 0 and from 2 when facing 1. Both y
// values are 0, which makes the box a flat line.
TEST(ExComCheck, RangeBoxByP2AndFacing) {
  struct Case {
    int32_t p0, p2;
    int facing;
    int16_t x1, x2;
  };
  const std::vector<Case> cases = {
      {640, 1, 0, 0, 10},  {640, 2, 0, -10, 10}, {640, 0, 0, -10, 20}, {640, 3, 0, -10, 20},
      {640, 1, 1, -10, 10}, {640, 2, 1, 0, 10},  {640, 0, 1, -10, 20}, {-640, 1, 0, 0, -10},
      {63, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    FrameBox b = ExComRangeBox(c.p0, c.p2, c.facing);
    EXPECT_EQ(b.x1, c.x1) << c.p0 << " " << c.p2 << " " << c.facing;
    EXPECT_EQ(b.x2, c.x2) << c.p0 << " " << c.p2 << " " << c.facing;
    EXPECT_EQ(b.y1, 0);
    EXPECT_EQ(b.y2, 0);
  }
}

// Sideways the rectangles must share some width, so edges that meet at x = 10 do not count. A
// rectangle without height can still overlap: the line at y = 10 lies inside 0 to 20 but outside
// 11 to 20. This matters because the range box is such a line.
TEST(ExComCheck, OverlapNeedsACommonWidth) {
  struct Case {
    ContactRect a, b;
    bool overlap;
  };
  const std::vector<Case> cases = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, true},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false},  // touching edges
      {{0, 10, 10, 10}, {0, 0, 10, 20}, true},   // a line at the base inside
      {{0, 10, 10, 10}, {0, 11, 10, 20}, false},
      {{0, 0, 10, 10}, {20, 0, 30, 10}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExComRectsOverlap(c.a, c.b), c.overlap);
    // The answer must not depend on which rectangle comes first.
    EXPECT_EQ(ExComRectsOverlap(c.b, c.a), c.overlap);
  }
}

TEST_F(Moves, LevelsAndCancelClasses) {
  Put(1);  // level 1 special
  // The result is the sign of the step: up from level 1 to 2 gives 1, while the same pattern or
  // one that is no special gives -1.
  EXPECT_EQ(CompareLevels(o_, 100), 1);
  EXPECT_EQ(CompareLevels(o_, 1), -1);
  EXPECT_EQ(CompareLevels(o_, 6), -1);
  Put(0);
  EXPECT_EQ(CompareLevels(o_, 6), 0);
  Put(7);
  // Class 0 reads ASCN, which is 0 in this pattern, and class 1 reads ASCS, which is 2. A number
  // that is no class reads as 0.
  EXPECT_EQ(GetCancelClassValue(0, o_), 0);
  EXPECT_EQ(GetCancelClassValue(1, o_), 2);
  EXPECT_EQ(GetCancelClassValue(3, o_), 0);
  o_->cancelOverride = 1;
  // An override of 1 opens class 1 but not class 0, and 2 opens class 0 too. The result 3 tells an
  // override apart from the 1 of a cancel by the frame's own values.
  EXPECT_EQ(CheckCancel(o_, 1), 3);
  EXPECT_EQ(CheckCancel(o_, 0), 0);
  o_->cancelOverride = 2;
  EXPECT_EQ(CheckCancel(o_, 0), 3);
  EXPECT_EQ(GetCancelClassValue(0, o_), 2);
  o_->cancelOverride = 0;
  Put(1);
  o_->attackResult = 1;
  EXPECT_EQ(CheckCancel(o_, 0), 1);
  EXPECT_EQ(CheckCancel(o_, 255), 0);  // class 255: class 0 without the attack result
  EXPECT_EQ(CheckCancel(o_, 7), 0);
  Put(0);
  // The free state is tested before the class, so even the unknown class 7, refused in the busy
  // pattern above, passes here.
  EXPECT_EQ(CheckCancel(o_, 7), 1);  // free

  // The level rule of a cancel.
  MoveEntry lower = {};
  lower.number = 9;
  lower.pattern = 130;  // level 0 is not counted: 0 against 1
  Put(1);
  EXPECT_EQ(CheckLevelCancel(&lower, o_), 0);
  lower.pattern = 100;
  EXPECT_EQ(CheckLevelCancel(&lower, o_), 1);
}

// Only Normal books the plain cost: 1000 becomes 12000 in Heat and Max. In BloodHeat
// statusTimers[0] decides, with 5700 at 0 and 12000 at 10001. A cost of 65535 is booked unchanged
// even in Heat, and Disabled books nothing.
TEST_F(Moves, MeterBooking) {
  struct Case {
    uint8_t mode;
    int cost;
    int16_t timer0;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {CircuitMode::Normal, 1000, 0, 1000},     {CircuitMode::Heat, 1000, 0, 12000},
      {CircuitMode::Max, 1000, 0, 12000},       {CircuitMode::BloodHeat, 1000, 0, 5700},
      {CircuitMode::BloodHeat, 1000, 10001, 12000}, {CircuitMode::Heat, 65535, 0, 65535},
      {CircuitMode::Disabled, 1000, 0, 0},
  };
  for (const Case& c : cases) {
    o_->circuitMode = c.mode;
    o_->circuitMax = 30000;
    o_->statusTimers[0] = c.timer0;
    // The pending cost is not cleared between rows, so the booking must replace it: adding would
    // give 13000 in the second row.
    BookMeterCost(c.cost, o_);
    EXPECT_EQ(o_->pendingMeterCost, c.expected) << int(c.mode);
    EXPECT_EQ(o_->pendingMeterMode, c.mode);
  }
}

// The scale stays between 0.05 and 1.0 however often or far it is pushed. A reduction also starts
// a hold of 14 ticks, during which the scale does not recover.
TEST_F(Moves, DamageScale) {
  slot_->damageScale = 1.0f;
  ReduceDamageScale(o_, 0.1f);
  EXPECT_FLOAT_EQ(slot_->damageScale, 0.9f);
  EXPECT_EQ(slot_->damageScaleHold, 14);
  for (int i = 0; i < 100; ++i) ReduceDamageScale(o_, 0.5f);
  EXPECT_FLOAT_EQ(slot_->damageScale, 0.05f);
  ReduceDamageScale(o_, -100.0f);
  EXPECT_FLOAT_EQ(slot_->damageScale, 1.0f);

  slot_->damageScale = 0.5f;
  slot_->damageScaleHold = 14;
  // These ticks only use up the hold. Recovery starts with the tick after it, by about 1/60 each
  // time.
  for (int i = 0; i < 14; ++i) TickDamageScale(o_);
  EXPECT_EQ(slot_->damageScaleHold, 0);
  EXPECT_FLOAT_EQ(slot_->damageScale, 0.5f);
  o_->hitStop = 3;
  TickDamageScale(o_);
  EXPECT_FLOAT_EQ(slot_->damageScale, 0.5f);  // no recovery in hit-stop
  o_->hitStop = 0;
  TickDamageScale(o_);
  EXPECT_FLOAT_EQ(slot_->damageScale, 0.5f + 0.016666668f);
  for (int i = 0; i < 60; ++i) TickDamageScale(o_);
  // From about 0.517 some 29 steps would be enough; the rest run against the upper limit, which
  // must give exactly 1.0 and not a rounded sum.
  EXPECT_EQ(slot_->damageScale, 1.0f);
  // Hold frames also wait out hit-stop.
  slot_->damageScaleHold = 2;
  o_->hitStop = 1;
  TickDamageScale(o_);
  EXPECT_EQ(slot_->damageScaleHold, 2);
  // Without a slot nothing happens.
  BattleObject loose = {};
  // The object has no ownSlot, so both calls must return before they reach for the scale.
  ReduceDamageScale(&loose, 0.5f);
  TickDamageScale(&loose);
}

// State 2 is braced, 1 the lock-out and 0 idle. In the first row five ticks of 2 and six of 1
// bring the 0 on the twelfth tick. In the third row the press on the eighth tick starts the six
// again, so the lock-out lasts eight ticks in all.
TEST_F(Moves, BraceSequences) {
  struct Case {
    const char* name;
    std::string presses;  // one character a tick: 'x' pressed, '.' not, 'h' a hit met the brace before the tick
    std::string states;   // braceState after each tick
  };
  const std::vector<Case> cases = {
      {"a press braces five frames, then the lock-out", "x...........", "222221111110"},
      {"pressing every frame never braces again", "xxxxxxxxxxxxxx", "22222111111111"},
      {"a press in the lock-out restarts its six frames", "x......x......", "22222111111110"},
      {"hit while braced, pressed: four more frames", "xhx....", "222221"},
      {"hit while braced, not pressed: idle at once", "xh.", "20"},
  };
  for (const Case& c : cases) {
    // The slot is shared by all rows, so each one starts from idle with no timer and no hit.
    slot_->braceState = slot_->braceTimer = slot_->braceHit = 0;
    std::string states;
    bool hit = false;
    for (char p : c.presses) {
      // A hit takes no tick of its own; it is remembered and set just before the next one, so
      // "xhx" makes two ticks.
      if (p == 'h') {
        hit = true;
        continue;
      }
      if (hit) slot_->braceHit = 1;
      hit = false;
      TickBraceState(slot_, p == 'x' ? 1 : 0);
      states += char('0' + slot_->braceState);
      // The tick consumes the hit whatever the state, so it cannot count twice.
      EXPECT_EQ(slot_->braceHit, 0);
    }
    EXPECT_EQ(states, c.states) << c.name;
  }
}

// Setting 1 renews the brace on each tick without a press: the timer stays at 4, the start of a
// five-frame brace, and never runs down to the lock-out.
TEST_F(Moves, PracticeBraceSettings) {
  GameMode = GameMode::Practice;
  TrainingSettings.brace = 1;
  slot_->braceState = 0;
  for (int i = 0; i < 20; ++i) {
    TickBraceState(slot_, 0);
    EXPECT_EQ(slot_->braceState, 2);
    EXPECT_EQ(slot_->braceTimer, 4);
  }
  TrainingSettings.brace = 2;
  for (int i = 0; i < 20; ++i) {
    TickBraceState(slot_, 0);
    // Setting 2 has no single fixed result, so each tick may leave a fresh brace, a fresh lock-out
    // with its timer at 6, or idle. A state 1 or 2 with a timer already partly run down would
    // fail.
    EXPECT_TRUE((slot_->braceState == 2 && slot_->braceTimer == 4) ||
                (slot_->braceState == 1 && slot_->braceTimer == 6) || slot_->braceState == 0);
  }
}

}  // namespace
