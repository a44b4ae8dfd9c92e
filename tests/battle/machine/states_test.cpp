// Turning, landing, the system states, reaction ends and the chain record.
#include <gtest/gtest.h>

#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Kvt6Data.h"
#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/DamageGauges.h"
#include "battle/StateMachine.h"
#include "battle/VectorTable.h"
#include "formats/battle_tables_writer.h"
#include "scenes/BattleServices.h"
#include "support/battle_objects.h"

namespace {

using testsupport::BattleTestWorld;
using testsupport::MakePattern;
using testsupport::StatusFrame;
namespace kvt6 = testsupport::kvt6;

// Builds fighters from small in-memory patterns, puts one into a chosen condition, runs a state
// machine call or a whole Step, and reads the object's fields back. Pattern requests and system
// states are two separate pending records on the object: a call fills one, and a later call such
// as ApplyPatternRequest or TickSystemState takes it, so setup has to come before the tick. Each
// test makes its own BattleTestWorld. The message queue, the screen shake, the pre-fight lock and
// the loaded tables are globals, which the tests using them set, reset or free around their cases.
constexpr uint8_t kStand = 0, kAir = 1, kCrouch = 2;

// A cast of patterns for turning and the system states: every pattern one long
// frame; 0 and 15 free standing, 13 and 16 free crouching, the rest busy.
kvt6::File Cast() {
  kvt6::File f;
  for (int n : {0, 10, 11, 13, 15, 16, 20, 26, 27, 30, 35, 36, 37, 38, 39, 40, 280, 281, 282, 283, 60}) {
    uint8_t stance = n == 13 || n == 16 ? kCrouch : n == 60 ? kAir : kStand;
    // Pattern 10 is marked free too, so the walking case below starts from a free status, while
    // 11, its turned counterpart, is busy.
    uint8_t free = n == 0 || n == 13 || n == 15 || n == 16 || n == 10 ? 1 : 0;
    // The second frame gives EndReaction somewhere to go: a guarding fighter on pattern 20 is
    // expected to step from frame 0 to frame 1.
    f.patterns.push_back(MakePattern(n, {StatusFrame(200, kEndNext, stance, free), StatusFrame(200)}));
  }
  return f;
}

TEST(Turns, ThroughTheTurnPatterns) {
  struct Case {
    const char* name;
    int pattern;
    // With -1 the turn has to choose the pattern from the one being shown. Otherwise the requested
    // number is swapped for its turned counterpart before it is entered, so a request of 35 shows
    // up as pattern 37.
    int request;  // -1 none
    int wantPattern;
    uint8_t wantFacing;
  };
  const Case cases[] = {
      {"standing neutral turns through 15", 0, -1, 15, 1},
      {"crouching neutral turns through 16", 13, -1, 16, 1},
      {"walking forward becomes walking back", 10, -1, 11, 1},
      {"a request of 35 turns and becomes 37", 20, 35, 37, 1},
      {"a request of 37 turns and becomes 35", 20, 37, 35, 1},
      {"38 becomes 40", 20, 38, 40, 1},
      {"40 becomes 38", 20, 40, 38, 1},
      {"39 turns as it is", 20, 39, 39, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleTestWorld world;
    BattleObject* o = world.AddFighter(0, Cast(), 0, 0, 0, c.pattern);
    ASSERT_NE(o, nullptr);
    // The fighter starts with facing 0, so wanting 1 makes a turn due on this step. The direction
    // set next must be mirrored along with the facing, from 6 to 4.
    o->wantedFacing = 1;
    o->lastDirection = 6;
    if (c.request >= 0) RequestPattern(o, c.request, 10, 0);
    BattleTestWorld::Step(o);
    EXPECT_EQ(o->pattern, c.wantPattern);
    EXPECT_EQ(o->facing, c.wantFacing);
    if (c.wantFacing) EXPECT_EQ(o->lastDirection, 4);
  }
}

TEST(Landing, BothBranches) {
  BattleTestWorld world;
  kvt6::File f = Cast();
  // AFFE decides how AFJC is read on landing. With AFFE set to 1, the 30 is a pattern number and
  // ends up in requestedPattern. Pattern 71 leaves AFFE alone, so its 2 is a frame of the same
  // pattern and ends up in requestedFrame.
  kvt6::Frame jumpOnLanding = StatusFrame(50, kEndNext, kAir, 0);
  jumpOnLanding.AFFE = 1;
  jumpOnLanding.AFJC = 30;
  kvt6::Frame frameOnLanding = StatusFrame(50, kEndNext, kAir, 0);
  frameOnLanding.AFJC = 2;
  f.patterns.push_back(MakePattern(70, {jumpOnLanding}));
  f.patterns.push_back(MakePattern(71, {frameOnLanding, StatusFrame(50), StatusFrame(50, kEndNext, kStand, 0)}));
  BattleObject* o = world.AddFighter(0, f, 0, 0, 0, 70);
  ASSERT_NE(o, nullptr);
  o->landedThisFrame = 1;
  o->airJumpState = 0x81;
  o->guarding = 1;
  // Differs from the current facing, which is what the landing records as historyTurnPending.
  o->wantedFacing = 1;
  EXPECT_EQ(HandleLanding(o), 1);
  EXPECT_EQ(o->requestedPattern, 30);
  EXPECT_EQ(o->patternJumped, 1);
  // 50 is the full length of pattern 70's frame, so the landing leaves the timer at the frame's
  // end.
  EXPECT_EQ(o->frameTimer, 50);
  EXPECT_EQ(o->landingHandled, 0);
  EXPECT_EQ(o->airJumpState, 0);
  EXPECT_EQ(o->guarding, 0);
  EXPECT_EQ(o->historyTurnPending, 1);
  EXPECT_EQ(HandleLanding(o), 0);  // nothing without a landing

  BattleTestWorld::Show(o, 71);
  // The flag has to be raised again, because the first landing used it up. This landing differs
  // from the first in two ways, the frame target and the negative reaction timer, so the values
  // checked below do not all follow from the frame jump.
  o->landedThisFrame = 1;
  o->reactionTimer = -5;
  o->hitImmunity = 1;
  ScreenShake = 0;
  EXPECT_EQ(HandleLanding(o), 1);
  EXPECT_EQ(o->requestedFrame, 2);
  // StepHitReaction needs this flag before it moves a reaction to its next step. The landing that
  // jumped to another pattern left it at 0.
  EXPECT_EQ(o->landingHandled, 1);
  EXPECT_EQ(o->landedFlag, 1);
  EXPECT_EQ(o->hitImmunity, 2);
  EXPECT_EQ(ScreenShake, 12);
  EXPECT_EQ(o->landedThisFrame, 0);
}

// Fills only the first of the five parameters, the one that selects a variant in the Kinds cases.
SystemStateRecord State(int kind, int priority, int param = 0) { return {kind, priority, {param, 0, 0, 0, 0}}; }

TEST(SystemStates, PostingKeepsTheStrongerRecord) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, Cast(), 0);
  ASSERT_NE(o, nullptr);
  struct Post {
    int kind, priority;
    int pendingKind, pendingPriority;
  };
  // The rows run in order on one object, each judged against the record the row before left, so
  // they cannot be reordered. A higher kind or a higher priority is enough on its own: 7 with
  // priority 9 replaces 5 with priority 10 and lowers the stored priority to 9, after which 6
  // needs its 12 to win.
  const Post posts[] = {
      {5, 10, 5, 10},  // into an empty record
      {5, 10, 5, 10},  // same kind and priority: ignored
      {4, 9, 5, 10},   // lower kind and priority: ignored
      {7, 9, 7, 9},    // a higher kind: taken with its priority
      {6, 9, 7, 9},    // equal priority, lower kind: ignored
      {6, 12, 6, 12},  // a higher priority: taken
      {0, -1, 0, 12},  // a negative priority always replaces, without its priority
  };
  // -1 marks an empty record. Without it the first row would compete with whatever the new object
  // holds.
  o->pendingSysState = -1;
  o->pendingSysPriority = -1;
  for (const Post& p : posts) {
    SystemStateRecord r = State(p.kind, p.priority);
    PostSystemState(&r, o);
    EXPECT_EQ(o->pendingSysState, p.pendingKind) << p.kind << " " << p.priority;
    EXPECT_EQ(o->pendingSysPriority, p.pendingPriority) << p.kind << " " << p.priority;
  }
  // Taking the pending record.
  o->sysStateTime = 40;
  TickSystemState(o);
  EXPECT_EQ(o->sysStateKind, 0);
  // The earlier state's 40 is dropped, not counted on to 41: the clock restarts for the state just
  // taken.
  EXPECT_EQ(o->sysStateTime, 1);
  EXPECT_EQ(o->pendingSysState, -1);
  EXPECT_EQ(o->pendingSysPriority, -1);
}

TEST(SystemStates, Kinds) {
  struct Case {
    const char* name;
    int kind, param;
    int32_t reactionTimer;
    int wantPattern;  // requested on entry, -1 none
    int32_t timeAfterEntry;
    int afterPattern;  // requested once the state has run its time (-1 none)
    int afterKind;     // posted then (-1 none)
    // The follow-up is due on the last of the ticks. For the first row, 60 ticks must pass without
    // a request and the 61st asks for 281. Variant 1 of kind 7 enters with its time already at
    // 999, so a single tick is enough to post kind 10.
    int ticks;         // ticks after the entry
  };
  const Case cases[] = {
      // The entry tick is not counted: 60 frames run after it.
      {"knock-down recovery 0", 7, 0, 30, 280, 0, 281, 0, 61},
      {"knock-down recovery 2", 7, 2, 30, 282, 0, 283, 0, 61},
      {"knock-down recovery 1", 7, 1, 30, 30, 999, -1, 10, 1},
      {"quick recovery", 8, 0, 30, 280, 1, 281, 0, 10},
      {"escape", 9, 36, 30, 36, 1, -1, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleTestWorld world;
    BattleObject* o = world.AddFighter(0, Cast(), 0, 0, 0, 20);
    ASSERT_NE(o, nullptr);
    o->reactionTimer = c.reactionTimer;
    // A recognisable value for the variant 1 check: that variant copies the hit stop to
    // hitStopShown, while the other two variants show 60 whatever it is.
    o->hitStop = 3;
    SystemStateRecord r = State(c.kind, 5, c.param);
    PostSystemState(&r, o);
    TickSystemState(o);
    EXPECT_EQ(o->requestedPattern, c.wantPattern);
    EXPECT_EQ(o->sysStateTime, c.timeAfterEntry);
    if (c.kind == 7 && c.param == 1) EXPECT_EQ(o->hitStopShown, 3);
    if (c.kind == 7 && c.param != 1) EXPECT_EQ(o->hitStopShown, 60);
    if (c.kind == 8) EXPECT_EQ(o->invulnTimer, 23);
    if (c.kind == 9) {
      EXPECT_EQ(o->circuitBreak, 1);
      EXPECT_EQ(HitMessageQueue[0].entries[0].id, 7);
    }
    // The entry's own request would still be here and hide both the silent ticks and the
    // follow-up, so it is removed first.
    o->requestedPattern = -1;
    o->requestPriority = -1;
    // Stops one tick short of the follow-up. Rows with a single tick skip the loop, and the check
    // after it then sees only the cleared request.
    for (int i = 0; i < c.ticks - 1; ++i) TickSystemState(o);
    EXPECT_EQ(o->requestedPattern, -1);
    TickSystemState(o);
    EXPECT_EQ(o->requestedPattern, c.afterPattern);
    EXPECT_EQ(o->pendingSysState, c.afterKind);
  }
}

TEST(SystemStates, StunCountDownAndNeutral) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, Cast(), 0, 0, 0, 20);
  ASSERT_NE(o, nullptr);
  o->reactionTimer = 4;
  o->reactionRow = 3;
  o->hitImmunity = 3;
  o->cpuGuardState = 2;
  SystemStateRecord stun = State(5, 5);
  PostSystemState(&stun, o);
  // Ticks: 4 -> 3 -> 2 -> 1 ends the reaction.
  EXPECT_EQ(TickSystemState(o), 0);
  EXPECT_EQ(o->hitImmunity, 240);
  EXPECT_EQ(o->reactionTimer, 3);
  EXPECT_EQ(TickSystemState(o), 0);
  // The timer is at 2 before this tick. Counting down to 1 ends the reaction, which stores 0 and
  // returns 1, so a timer of 4 lasts three ticks, the entry tick included.
  EXPECT_EQ(TickSystemState(o), 1);
  EXPECT_EQ(o->reactionTimer, 0);
  EXPECT_EQ(o->reactionRow, 255);
  EXPECT_EQ(o->throwInvulnTimer, 8);
  EXPECT_EQ(o->cpuGuardState, 0);
  EXPECT_EQ(o->pendingSysState, 0);
  EXPECT_EQ(o->requestedPattern, 0);
  // The end of the stun asks for pattern 0 with the same priority of 999 that EndReaction uses.
  EXPECT_EQ(o->requestPriority, 999);
  EXPECT_EQ(o->stunCount, 3);

  // On entry with a request pending the tick ends at once; kind 4 clears and protects.
  BattleTestWorld::Show(o, 20);
  RequestPattern(o, 26, 0, 0);
  SystemStateRecord ten = State(10, 6);
  PostSystemState(&ten, o);
  // The three stun ticks left this at 3. From zero, an unchanged count shows that the tick stopped
  // before counting.
  o->stunCount = 0;
  TickSystemState(o);
  EXPECT_EQ(o->stunCount, 0);
  SystemStateRecord four = State(4, 7);
  PostSystemState(&four, o);
  o->addVx = 5;
  o->guarding = 1;
  TickSystemState(o);
  EXPECT_EQ(o->addVx, 0);
  EXPECT_EQ(o->guarding, 0);
  EXPECT_EQ(o->invulnTimer, 1);
  EXPECT_EQ(o->pendingSysState, 0);
}

TEST(Reactions, EndAndClear) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, Cast(), 0, 0, 0, 20);
  ASSERT_NE(o, nullptr);
  o->reactionRow = 4;
  o->reactionTimer = 9;
  o->reactionFrames = 3;
  EndReaction(o);
  EXPECT_EQ(o->reactionRow, 255);
  EXPECT_EQ(o->reactionTimer, 0);
  EXPECT_EQ(o->requestedPattern, 0);
  EXPECT_EQ(o->requestPriority, 999);
  // Crouching: back to 13; a request of 999 or more stays.
  BattleTestWorld::Show(o, 16);
  // Only the number changes. Pattern 30 is a standing one in the cast, so getting 13 back shows
  // that the stance is taken from the shown status and not looked up by pattern.
  o->pattern = 30;  // busy, but the status is the crouching one shown
  EndReaction(o);
  EXPECT_EQ(o->requestedPattern, 13);
  o->requestedPattern = 26;
  o->requestPriority = 1000;
  EndReaction(o);
  EXPECT_EQ(o->requestedPattern, 26);
  // Guarding steps to the next frame and posts neutral.
  BattleTestWorld::Show(o, 20);
  o->guarding = 1;
  // Emptied so that the 0 found afterwards must have been posted by this call. In this branch the
  // fighter stays in pattern 20 and moves on by a frame.
  o->pendingSysState = -1;
  EndReaction(o);
  EXPECT_EQ(o->frame, 1);
  EXPECT_EQ(o->guarding, 0);
  EXPECT_EQ(o->pendingSysState, 0);

  // The reaction bookkeeping clears on a free status only.
  BattleTestWorld::Show(o, 20);
  o->hitImmunity = 5;
  o->reactionRow = 3;
  ClearReactionState(o);
  // Pattern 20 is busy, so the call leaves the immunity alone. The same values are set again on
  // the free pattern 0 to see them go.
  EXPECT_EQ(o->hitImmunity, 5);
  BattleTestWorld::Show(o, 0);
  o->hitImmunity = 5;
  o->reactionRow = 3;
  o->floatLevel = 0.5f;
  o->guardCount = 4;
  o->guarding = 1;
  o->airActionCount = 2;
  ClearReactionState(o);
  EXPECT_EQ(o->hitImmunity, 0);
  // The empty value of the row is 255 and not 0, the same as after EndReaction.
  EXPECT_EQ(o->reactionRow, 255);
  EXPECT_EQ(o->floatLevel, 0.0f);
  EXPECT_EQ(o->guardCount, 0);
  EXPECT_EQ(o->guarding, 0);
  EXPECT_EQ(o->throwInvulnTimer, 8);
  EXPECT_EQ(o->airActionCount, 0);
}

TEST(Chain, MarksAndTheReverseBeatStrain) {
  struct Case {
    const char* name;
    int32_t oldLevel, newLevel;
    int reverseBeat;
    int16_t strain, delay;
    bool message;
  };
  // Strain depends on the levels of the pattern left and the pattern entered. Level 0 to level 0
  // costs 150 and holds for 8, dropping from 2 to 1 costs 4100, holds for 60 and queues a message,
  // and climbing from 1 to 2 is free. The last row repeats the first with ReverseBeat at 0, so the
  // switch alone removes the cost.
  const Case cases[] = {
      {"both level 0", 0, 0, 1, 150, 8, false},
      {"to a lower level", 2, 1, 1, 4100, 60, true},
      {"to a higher level", 1, 2, 1, 0, 0, false},
      {"switch off", 0, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The queue is global: the message from the second row would otherwise still be found by the
    // third, which expects none.
    ResetHitMessages();
    FreeBattleTables();
    testsupport::TypeFilePlan types;
    types.types[0] = {{"ReverseBeat", std::to_string(c.reverseBeat)}};
    ReadTypeTable(testsupport::WriteTypeText(types).c_str());
    BattleTestWorld world;
    kvt6::File f = Cast();
    kvt6::Frame cancellable = StatusFrame(100, kEndNext, kStand, 0);
    cancellable.status->ASCN = 1;
    f.patterns.push_back(MakePattern(2, {cancellable}, 1, c.oldLevel));
    f.patterns.push_back(MakePattern(50, {StatusFrame(100)}, 1, c.newLevel));
    BattleObject* o = world.AddFighter(0, f, 0, 0, 0, 2);
    ASSERT_NE(o, nullptr);
    PlayerSlot* slot = o->ownSlot;
    // The id only waits here. It is marked as used when the request is applied, and the slot then
    // goes back to -1. Its neighbour 36 is checked as well, to catch a mark set one place off.
    SetPendingChainMove(o, 37);
    RequestPattern(o, 50, 50, 0);
    ApplyPatternRequest(o);
    EXPECT_TRUE(IsMoveUsed(37, o));
    EXPECT_FALSE(IsMoveUsed(36, o));
    EXPECT_EQ(slot->pendingMoveId, -1);
    EXPECT_EQ(slot->chainLength, 1);
    EXPECT_EQ(o->strainGauge, c.strain);
    EXPECT_EQ(o->strainDelay, c.delay);
    EXPECT_EQ(HitMessageQueue[0].entries[0].state == 1 && HitMessageQueue[0].entries[0].id == 10, c.message);
  }
  FreeBattleTables();
  // Basic patterns 1-9 set their bit and drop a pending id; a free status clears
  // the record.
  BattleTestWorld world;
  kvt6::File f = Cast();
  f.patterns.push_back(MakePattern(3, {StatusFrame(100, kEndNext, kStand, 0)}));
  BattleObject* o = world.AddFighter(0, f, 0, 0, 0, 20);
  // Unlike pattern 50 above, pattern 3 is a basic one, so entering it discards this id without
  // marking it used and records bit 3, a value of 8, instead.
  SetPendingChainMove(o, 12);
  RequestPattern(o, 3, 50, 0);
  BattleTestWorld::Step(o);
  EXPECT_EQ(o->ownSlot->basicPatternBits, 1u << 3);
  EXPECT_EQ(o->ownSlot->pendingMoveId, -1);
  EXPECT_FALSE(IsMoveUsed(12, o));
  BattleTestWorld::Show(o, 0);
  BattleTestWorld::Step(o);
  EXPECT_EQ(o->ownSlot->basicPatternBits, 0u);
  EXPECT_EQ(o->ownSlot->chainLength, 0);
  // Strain added over a frozen hold changes nothing.
  o->strainDelay = 30000;
  o->strainGauge = 10;
  AddStrain(o, 5, 100);
  EXPECT_EQ(o->strainGauge, 10);
}

TEST(Frames, TheZeroedAttackOfAFrameIsFreedWithItsData) {
  for (kvt6::Form form : {kvt6::Form::Pooled, kvt6::Form::Unpooled}) {
    // Taken before the world exists and compared after the inner block has destroyed it. Checked
    // inside the block, the count would still include the live fighter's data.
    int before = LiveBlockCount;
    {
      BattleTestWorld world;
      BattleObject* o = world.AddFighter(0, Cast(), 0, 0, 0, 20, form);
      ASSERT_NE(o, nullptr);
      ASSERT_NE(o->currentAttack, nullptr);
      EXPECT_EQ(o->currentAttack, o->currentFrame->attack);
      EXPECT_EQ(o->currentAttack->ATGD, 0);
      const FrameAttack* first = o->currentAttack;
      BattleTestWorld::Show(o, 20);
      EXPECT_EQ(o->currentAttack, first);  // made once, kept in the frame
    }
    EXPECT_EQ(LiveBlockCount, before);
  }
}

}  // namespace

namespace {

TEST(Reactions, StepsOfAReactionRow) {
  testsupport::VectorFilePlan plan;
  testsupport::ReactionRowPlan row{3, "launch", std::nullopt, 0, 0, 0, 0, {}};
  // The last field holds the flags as binary digits, so "10000" is 16. Only the third step carries
  // it, which makes step 2 the one whose landing ends the reaction.
  row.steps = {{0, 26, 0, 0, 0, "0"}, {0, 27, 0, 0, 0, "0"}, {0, 30, 0, 0, 0, "10000"}};
  plan.reactions = {row};
  ASSERT_TRUE(ParseVectorTables(testsupport::WriteVectorText(plan).c_str(), &LoadedVectorTables));
  struct Case {
    uint8_t step;
    bool landed;
    uint8_t guarding;
    int16_t pendingPriority;
    int wantRequest;  // -1 none
    uint8_t wantRow;
  };
  const Case cases[] = {
      {0, true, 0, -1, 27, 3},    // the next step's pattern
      {1, true, 0, -1, 30, 3},
      {2, true, 0, -1, -1, 255},  // flag 16 on the current step ends the reaction
      {0, true, 1, -1, -1, 255},  // so does guarding
      {0, true, 0, 5, -1, 3},     // a pending request keeps it from stepping
      {0, false, 0, -1, -1, 3},   // only after a landing
  };
  for (const Case& c : cases) {
    BattleTestWorld world;
    BattleObject* o = world.AddFighter(0, Cast(), 0, 0, 0, 20);
    // Must match the number given to the row in the plan, or the steps would not be found.
    o->reactionRow = 3;
    o->reactionStep = c.step;
    o->reactionTimer = -1;
    o->landingHandled = c.landed ? 1 : 0;
    o->guarding = c.guarding;
    o->requestedPattern = c.pendingPriority >= 0 ? 60 : -1;
    o->requestPriority = c.pendingPriority;
    o->stunCount = 4;
    StepHitReaction(o);
    // Without a step the request must be just as it was, either 60 or none. That covers the rows
    // where the reaction ends: unlike EndReaction, this path clears the row without asking for a
    // neutral pattern.
    EXPECT_EQ(o->requestedPattern, c.wantRequest < 0 ? (c.pendingPriority >= 0 ? 60 : -1) : c.wantRequest)
        << int(c.step) << " " << c.landed;
    EXPECT_EQ(o->reactionRow, c.wantRow);
    // Holds for the row blocked by a pending request as well: the landing is used up there, not
    // saved for a later call.
    EXPECT_EQ(o->landingHandled, 0);
    if (c.wantRequest >= 0) {
      EXPECT_EQ(o->reactionStep, c.step + 1);
      EXPECT_EQ(o->requestPriority, 0);
      EXPECT_EQ(o->stunCount, 0);
    }
  }
  FreeVectorTable();
}

TEST(Reactions, BusyFramesOfTheCurrentMember) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, Cast(), 0, 0, 0, 20);
  BattleObject* p = world.AddFighter(2, Cast(), 0, 0, 0, 20);
  // The two fighters are linked both ways as one side. Calls for the first are counted, calls for
  // its partner are not, so three calls give 2.
  o->partner = p;
  p->partner = o;
  SideRecords[0].busyFrames = 0;
  CountBusyFrames(o);
  CountBusyFrames(o);
  CountBusyFrames(p);  // not the current member
  EXPECT_EQ(SideRecords[0].busyFrames, 2);
  BattleTestWorld::Show(o, 0);
  CountBusyFrames(o);
  EXPECT_EQ(SideRecords[0].busyFrames, 0);
}

}  // namespace

namespace {

TEST(Chain, CancelStrainOnLeavingAPattern) {
  struct Case {
    const char* name;
    uint8_t cancel;
    int32_t reactionTimer;
    uint8_t preFight, locked, jumped;
    int16_t strain;
  };
  // The first two rows are charged, and each later row changes one condition that must prevent it.
  // The shield follows the same decision: a charged cancel keeps its 4 frames and kind 5, an
  // uncharged one loses both.
  const Case cases[] = {
      {"value 1", 1, 0, 0, 0, 0, 5460},
      {"value 2", 2, 0, 0, 0, 0, 7280},
      {"in a reaction", 1, 5, 0, 0, 0, 0},
      {"pre-fight lock", 1, 0, 2, 0, 0, 0},
      {"action locked", 2, 0, 0, 1, 0, 0},
      {"a pending jump", 1, 0, 0, 0, 1, 0},
      {"no override", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleTestWorld world;
    BattleObject* o = world.AddFighter(0, Cast(), 0, 0, 0, 20);
    o->cancelOverride = c.cancel;
    o->shieldFrames = 4;
    o->shieldKind = 5;
    o->reactionTimer = c.reactionTimer;
    o->actionLocked = c.locked;
    o->patternJumped = c.jumped;
    PreFightLock = c.preFight;
    RequestPattern(o, 0, 50, 0);
    ApplyPatternRequest(o);
    // Global, so it is dropped at once and cannot hold back the next case.
    PreFightLock = 0;
    EXPECT_EQ(o->strainGauge, c.strain);
    EXPECT_EQ(o->strainDelay, c.strain ? 90 : 0);
    EXPECT_EQ(o->shieldFrames, c.strain ? 4 : 0);
    EXPECT_EQ(o->shieldKind, c.strain ? 5 : 0);
  }
}

}  // namespace

namespace {

// A reaction set up on a free fighter, with its stun state and its pattern request
// both pending (what a hit leaves), outlives the free status it is about to leave;
// without the request held back the free status clears it.
TEST(Reactions, AReactionWaitingForItsStunStateIsKept) {
  struct Case {
    const char* what;
    bool postState;
    int request;  // -1 none
    uint8_t rowAfter;
    int pattern;
  };
  // The second row shows that a request is enough to keep the reaction without a posted state. In
  // the last row the fighter is still in the free pattern 0 with nothing pending, so the step
  // resets row 5 to 255.
  const Case cases[] = {
      {"state and request pending", true, 20, 5, 20},
      {"a request alone", false, 20, 5, 20},
      {"nothing pending", false, -1, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BattleTestWorld world;
    BattleObject* o = world.AddFighter(0, Cast(), 0);
    ASSERT_NE(o, nullptr);
    o->reactionRow = 5;
    o->reactionTimer = 12;
    if (c.postState) {
      const SystemStateRecord stun = {10, 0, {0, 0, 0, 0, 0}};
      PostSystemState(&stun, o);
    }
    if (c.request >= 0) RequestPattern(o, c.request, 30000, 0);
    BattleTestWorld::Step(o);
    EXPECT_EQ(o->reactionRow, c.rowAfter);
    EXPECT_EQ(o->pattern, c.pattern);
  }
}

}  // namespace
