// A side's second member: tag calls, the member swap, the waiting member's steps,
// the two-body follower, the facing rule and the finders.
#include <gtest/gtest.h>

#include <vector>

#include "battle/BattlePools.h"
#include "battle/PartnerControl.h"
#include "battle/StateMachine.h"
#include "support/battle_objects.h"

namespace {

using testsupport::BattleTestWorld;
using testsupport::MakePattern;
using testsupport::StatusFrame;
namespace kvt6 = testsupport::kvt6;

constexpr uint8_t kStand = 0, kAir = 1;

// Each pattern is a single frame of 200 updates. Pattern 60 is in the air and 20 is standing but
// not free, so the tests show 20 for a busy fighter. The other four are standing and free to act.
kvt6::File Cast() {
  kvt6::File f;
  for (int n : {0, 10, 53, 245, 20, 60}) {
    uint8_t stance = n == 60 ? kAir : kStand;
    uint8_t free = n == 0 || n == 10 || n == 53 || n == 245 ? 1 : 0;
    f.patterns.push_back(MakePattern(n, {StatusFrame(200, kEndNext, stance, free)}));
  }
  return f;
}

// Side 0 with point fighter slot 0 and its second member slot 2; side 1 slot 1.
struct Sides {
  BattleTestWorld world;
  BattleObject* first;
  BattleObject* second;
  BattleObject* foe;
  // The mode is set before the fighters are added, and the partner links go both ways.
  // `currentMember` holds a player slot, so it is 0 or 2 for this side and not an index of 0 or 1.
  explicit Sides(uint32_t mode) {
    GameMode = mode;
    first = world.AddFighter(0, Cast(), 0, -10000);
    second = world.AddFighter(2, Cast(), 0, -20000);
    foe = world.AddFighter(1, Cast(), 1, 30000, 1);
    first->partner = second;
    second->partner = first;
    SideRecords[0].hasSecondMember = 1;
    SideRecords[0].currentMember = 0;
  }
};

TEST(Partners, MemberResolution) {
  Sides s(GameMode::TagBattle);
  EXPECT_TRUE(IsActiveMember(s.first));
  EXPECT_FALSE(IsActiveMember(s.second));
  EXPECT_TRUE(IsActiveMember(s.foe));
  EXPECT_EQ(ResolveActiveMember(s.second), s.first);
  EXPECT_EQ(ResolveActiveMember(s.first), s.first);
  EXPECT_EQ(GetInactiveMember(s.first), s.second);
  // Asking the inactive member returns that member itself, so callers may pass either one. Side 1
  // has no second member and yields null.
  EXPECT_EQ(GetInactiveMember(s.second), s.second);
  EXPECT_EQ(GetInactiveMember(s.foe), nullptr);
}

TEST(Partners, TagCallsRefused) {
  struct Case {
    const char* name;
    uint32_t mode;
    int pattern;
    int32_t reaction;
    int32_t state;
    int hasSecond;
    uint8_t judge;
    int result;
    int32_t stateAfter;
  };
  // The result does not tell whether a call was taken. In the two-body mode a refusal also returns
  // 1, and so does a side without a second member. The state moving to 1 is what marks the
  // accepted call, and that happens in the last row alone.
  const Case cases[] = {
      // Tag battles need a cancel the command input grants; none is granted here.
      {"tag: in the air", GameMode::TagBattle, 60, 0, 0, 1, 0, 0, 0},
      {"tag: during a swap", GameMode::TagBattle, 0, 0, 255, 1, 0, 0, 255},
      {"team battles", GameMode::TeamBattle, 0, 0, 0, 1, 0, 0, 0},
      {"no second member", GameMode::TagBattle, 0, 0, 0, 0, 0, 1, 0},
      {"while judging", GameMode::TagBattle, 0, 0, 0, 1, 2, 0, 0},
      {"two bodies: in a reaction", GameMode::VsCpu, 0, 20, 0, 1, 0, 1, 0},
      {"two bodies: in the air", GameMode::VsCpu, 60, 0, 0, 1, 0, 1, 0},
      {"two bodies: busy", GameMode::VsCpu, 20, 0, 0, 1, 0, 1, 0},
      {"two bodies: called", GameMode::VsCpu, 0, 0, 0, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sides s(c.mode);
    BattleTestWorld::Show(s.first, c.pattern);
    s.first->reactionTimer = c.reaction;
    SideRecords[0].memberChangeState = c.state;
    SideRecords[0].hasSecondMember = c.hasSecond;
    JudgeState = c.judge;
    EXPECT_EQ(TagSwitch(s.first), c.result);
    EXPECT_EQ(SideRecords[0].memberChangeState, c.stateAfter);
    // An accepted call also puts the first body into pattern 53. After a refusal no request may be
    // pending.
    EXPECT_EQ(s.first->requestedPattern, c.stateAfter == 1 ? 53 : -1);
    // The judge state is global and would block calls in whatever runs next.
    JudgeState = 0;
  }
}

// `SwapMembers` works on the side records and not on a fighter passed in. While the old member is
// not ready, the state counts down by one, 255 to 254. Once ready, 256 finishes at 0, while 255
// goes on to 100, or to 101 if the old member is knocked out.
TEST(Partners, TagSwap) {
  struct Case {
    int32_t state;
    uint8_t oldKnockedOut;
    bool ready;
    int32_t stateAfter;
    int32_t current;
  };
  for (Case c : {Case{256, 0, true, 0, 2}, Case{255, 0, true, 100, 2}, Case{255, 20, true, 101, 2},
                 Case{255, 0, false, 254, 0}, Case{256, 0, false, 255, 0}}) {
    Sides s(GameMode::TagBattle);
    SideRecords[0].memberChangeState = c.state;
    s.first->finishKind = c.oldKnockedOut;
    s.first->reactionTimer = c.ready ? 0 : 30;
    s.first->circuitMeter = 4000;
    s.first->circuitMode = CircuitMode::Heat;
    s.second->life = 6000;
    s.second->redLife = 9001;
    s.second->actionLocked = 1;
    // The incoming slot starts inactive, so the check below proves that the swap switches it on.
    PlayerSlots[2].active = 0;
    SwapMembers();
    EXPECT_EQ(SideRecords[0].memberChangeState, c.stateAfter) << c.state;
    EXPECT_EQ(SideRecords[0].currentMember, c.current);
    if (!c.ready) continue;
    EXPECT_EQ(PlayerSlots[2].active, 1);
    EXPECT_EQ(s.first->down, 1);
    EXPECT_EQ(s.second->down, 0);
    EXPECT_EQ(s.second->circuitMeter, 4000);
    EXPECT_EQ(s.second->circuitMode, CircuitMode::Heat);
    // The incoming member keeps its own life of 6000. The gap to its red life is 9001 - 6000 =
    // 3001, half of which in whole numbers is 1500, so the red life becomes 7500.
    EXPECT_EQ(s.second->redLife, 6000 + 3001 / 2);  // half the gap kept
    EXPECT_EQ(s.second->actionLocked, 0);
    EXPECT_EQ(s.second->partner, s.first);
  }
}

// With two bodies, life and guard gauge pass to the body taking over, while its own speed, height
// and hit count are reset. If the first body is still in a reaction, the state drops from 4 to 3
// and the swap waits.
TEST(Partners, TwoBodySwap) {
  for (bool ready : {true, false}) {
    Sides s(GameMode::VsCpu);
    SideRecords[0].memberChangeState = 4;
    s.first->reactionTimer = ready ? 0 : 9;
    s.first->statusTimers[0] = 0;
    s.first->life = 5000;
    s.first->guardGauge = 1234.0f;
    s.second->vx = 300;
    s.second->y = -4000;
    s.second->hitsTaken = 3;
    SwapMembers();
    EXPECT_EQ(SideRecords[0].memberChangeState, ready ? 0 : 3);
    if (!ready) continue;
    EXPECT_EQ(SideRecords[0].currentMember, 2);
    EXPECT_EQ(s.second->life, 5000);
    EXPECT_EQ(s.second->guardGauge, 1234.0f);
    EXPECT_EQ(s.second->vx, 0);
    EXPECT_EQ(s.second->y, 0);
    EXPECT_EQ(s.second->hitsTaken, 0);
    EXPECT_EQ(s.first->down, 1);
  }
  // Ready although in a reaction while status timer 0 runs.
  Sides s(GameMode::VsCpu);
  SideRecords[0].memberChangeState = 4;
  s.first->reactionTimer = 9;
  s.first->statusTimers[0] = 5;
  SwapMembers();
  EXPECT_EQ(SideRecords[0].memberChangeState, 0);
}

TEST(Partners, TagPartnerStep) {
  Sides s(GameMode::TagBattle);
  BattleObject* w = s.second;
  s.first->circuitMeter = 777;
  BattleTestWorld::Show(w, 20);
  SideRecords[0].memberChangeState = 0;
  // With no swap under way the waiting member is parked at the stage edge, sent back to pattern 0
  // at priority 1000, and given the active member's circuit meter.
  TagPartnerStep(w);
  EXPECT_EQ(w->x, -65536);
  EXPECT_EQ(w->requestedPattern, 0);
  EXPECT_EQ(w->requestPriority, 1000);
  EXPECT_EQ(w->circuitMeter, 777);
  // 200 is raised to 255, the value from which `SwapMembers` counts down while the old member is
  // not ready.
  SideRecords[0].memberChangeState = 200;
  TagPartnerStep(w);
  EXPECT_EQ(SideRecords[0].memberChangeState, 255);
  // Leaving: once airborne and moving it counts as gone; after 120 frames idle.
  SideRecords[0].memberChangeState = 100;
  BattleTestWorld::Show(w, 60);
  // The speed is judged from the distance since `prevX`. A step of 40 leaves the state at 100, and
  // a step of 51 moves it to 101.
  w->prevX = 0;
  w->x = 40;
  TagPartnerStep(w);
  EXPECT_EQ(SideRecords[0].memberChangeState, 100);
  EXPECT_EQ(w->invulnTimer, 2);
  w->x = 51;
  TagPartnerStep(w);
  EXPECT_EQ(SideRecords[0].memberChangeState, 101);
  // The 120 calls use up the wait without changing the state, and the next call is the one that
  // returns it to 0.
  for (int i = 0; i < 120; ++i) TagPartnerStep(w);
  EXPECT_EQ(SideRecords[0].memberChangeState, 101);
  TagPartnerStep(w);
  EXPECT_EQ(SideRecords[0].memberChangeState, 0);
}

TEST(Partners, TheSecondBodyFollows) {
  struct Case {
    int pattern;
    int32_t apart;  // second body left of the first by this much
    int request;
    uint8_t facing;
  };
  // At 128 units per pixel the limits are 300 * 128 = 38400 to start walking and 150 * 128 = 19200
  // to stop. The gap between them keeps the body from switching between walking and standing
  // around one distance. At exactly 38400 it does not start, and at exactly 19200 it stops.
  const Case cases[] = {
      {0, 38401, 10, 0},   // more than 300 pixels: walks toward the first body
      {0, 38400, -1, 0},   // within: turns to the opponent (right of both)
      {10, 19201, -1, 0},  // walking, still more than 150 pixels away
      {10, 19200, 0, 0},   // close enough: stands, facing the opponent
  };
  for (const Case& c : cases) {
    Sides s(GameMode::VsCpu);
    BattleObject* b = s.second;
    BattleTestWorld::Show(b, c.pattern);
    b->x = s.first->x - c.apart;
    // It starts out facing left, away from both the first body and the opponent, so a wanted
    // facing of 0 shows that it turned.
    b->facing = b->wantedFacing = 1;
    SideRecords[0].memberChangeState = 0;
    CompanionStep(b);
    EXPECT_EQ(b->requestedPattern, c.request) << c.pattern << " " << c.apart;
    EXPECT_EQ(b->wantedFacing, c.facing) << c.pattern << " " << c.apart;
    EXPECT_EQ(b->down, 1);
  }
  // A busy second body is down 2 and does nothing else.
  Sides s(GameMode::VsCpu);
  BattleTestWorld::Show(s.second, 20);
  CompanionStep(s.second);
  EXPECT_EQ(s.second->down, 2);
}

// This walks through the states a call goes through, starting at 1 as `TagSwitch` leaves it. Each
// `CompanionStep` moves on by at most one state, and the first body's facing and pattern decide
// when.
TEST(Partners, TheSecondBodyAnswersACall) {
  Sides s(GameMode::VsCpu);
  BattleObject* a = s.first;
  BattleObject* b = s.second;
  SideRecords[0].memberChangeState = 1;
  // State 1: once both stand turned, it faces the point 150 pixels beyond the
  // first body's front.
  a->wantedFacing = 1;
  // The first body still wants to turn, so the point in front of it is not settled and the state
  // has to stay at 1.
  CompanionStep(b);
  EXPECT_EQ(SideRecords[0].memberChangeState, 1);
  a->wantedFacing = 0;
  CompanionStep(b);
  EXPECT_EQ(SideRecords[0].memberChangeState, 2);
  // The first body is at -10000 facing right, which puts the point at -10000 + 19200 = 9200. The
  // second body at -20000 therefore faces right.
  EXPECT_EQ(b->facing, 0);
  // State 2: catching up until it passed that point while the first body calls.
  BattleTestWorld::Show(a, 53);
  // One unit short of the point still counts as catching up, so running pattern 245 is requested
  // and the state stays.
  b->x = a->x + 19199;
  CompanionStep(b);
  EXPECT_EQ(b->requestedPattern, 245);
  EXPECT_EQ(SideRecords[0].memberChangeState, 2);
  BattleTestWorld::Show(b, 245);
  b->x = a->x + 19300;
  CompanionStep(b);
  // Having overshot by 100, the body is set back onto the point exactly before it joins the call.
  EXPECT_EQ(b->x, a->x + 19200);
  EXPECT_EQ(b->requestedPattern, 53);
  EXPECT_EQ(b->requestPriority, 300);
  EXPECT_EQ(b->wantedFacing, 1);  // toward the first body
  EXPECT_EQ(SideRecords[0].memberChangeState, 3);
  // State 3: back to idle once the call is over.
  BattleTestWorld::Show(b, 53);
  // The first body is still in pattern 53 here, which holds the state at 3 until it returns to
  // pattern 0.
  CompanionStep(b);
  EXPECT_EQ(SideRecords[0].memberChangeState, 3);
  BattleTestWorld::Show(a, 0);
  CompanionStep(b);
  EXPECT_EQ(SideRecords[0].memberChangeState, 0);
  EXPECT_EQ(b->requestedPattern, 0);
  EXPECT_EQ(b->requestPriority, 1000);
}

TEST(Partners, TurnToOpponentTies) {
  struct Case {
    uint32_t mode;
    int32_t leftX, rightX;  // two opponents around the object at 0
    uint8_t facing;
    uint8_t wanted;
  };
  // In team battles the opponent in slot 1 is looked at first, and the later one wins if it is
  // nearer and in front, or nearer by more than 1024 when behind. With 5000 against 4000 the gain
  // of 1000 is too small, while against 2000 the gain of 3000 is enough.
  const Case cases[] = {
      {GameMode::TagBattle, -5000, 5000, 0, 0},   // a tie: the one in front
      {GameMode::TagBattle, -5000, 5000, 1, 1},
      {GameMode::TeamBattle, -5000, 5000, 0, 1},  // team: a later one must be nearer
      {GameMode::TeamBattle, -5000, 4000, 1, 1},  // nearer but behind by too little
      {GameMode::TeamBattle, -5000, 3000, 0, 0},  // nearer and in front
      {GameMode::TeamBattle, -5000, 2000, 1, 0},  // more than 1024 nearer
  };
  for (const Case& c : cases) {
    BattleTestWorld world;
    GameMode = c.mode;
    BattleObject* o = world.AddFighter(0, Cast(), 0, 0, c.facing);
    BattleObject* left = world.AddFighter(1, Cast(), 1, c.leftX);
    BattleObject* right = world.AddFighter(3, Cast(), 1, c.rightX);
    ASSERT_NE(right, nullptr);
    (void)left;
    o->wantedFacing = c.facing;
    // The call returns the facing as it was and writes the new one to `wantedFacing`. A turn is
    // marked as pending when the two differ.
    EXPECT_EQ(TurnToOpponent(o, 0), c.facing);
    EXPECT_EQ(o->wantedFacing, c.wanted) << c.mode << " " << c.rightX << " " << int(c.facing);
    EXPECT_EQ(o->historyTurnPending, c.wanted != c.facing ? 1 : 0);
  }
}

TEST(Partners, FindersAndTheirLimits) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, Cast(), 0, 0);
  BattleObject* near = world.AddFighter(1, Cast(), 1, 4000);
  BattleObject* far = world.AddFighter(3, Cast(), 1, -9000);
  BattleObject* mate = world.AddFighter(2, Cast(), 0, 20000);
  int32_t d = 0, dy = 0;
  EXPECT_EQ(FindNearestOpponent(o, &d), near);
  EXPECT_EQ(d, 4000);
  near->down = 1;
  EXPECT_EQ(FindNearestOpponent(o, &d), far);
  // The farthest search covers both sides, so the partner at 20000 is found until it is knocked
  // out. The nearest search above skips fighters that are down.
  EXPECT_EQ(FindFarthestFighter(o, &d), mate);
  EXPECT_EQ(d, 20000);
  mate->finishKind = 3;
  EXPECT_EQ(FindFarthestFighter(o, &d), far);
  // A search starts from a distance of 16777216 and accepts only less than that. When nothing
  // qualifies, the result is null and the output keeps this starting value, so callers have to
  // check the pointer.
  far->x = 16777216;
  EXPECT_EQ(FindNearestOpponent(o, &d), nullptr);
  EXPECT_EQ(d, 16777216);
  far->x = 16777215;
  EXPECT_EQ(FindNearestOpponent(o, &d), far);
  // With both axes the sum is compared with twice that limit, 33554432. A y of -100 gives 33554431
  // and is accepted, and -101 reaches the limit and is refused.
  far->x = 33554431 - 100;
  far->y = -100;
  EXPECT_EQ(FindNearestOpponentXY(o, &d, &dy), far);
  far->y = -101;
  EXPECT_EQ(FindNearestOpponentXY(o, &d, &dy), nullptr);
  EXPECT_EQ(d, 16777216);
  EXPECT_EQ(dy, 16777216);
  // The last opponent, as its side's current member.
  near->down = 0;
  far->x = -9000;
  far->y = 0;
  // The remembered opponent stands for its side: the member in that side's current slot is
  // returned. Slot 3 gives the one at 9000 although another is at 4000, and slot 1 gives the other
  // one while the pointer is unchanged. Without a remembered opponent the nearest is used.
  o->lastOpponent = far;
  SideRecords[1].currentMember = 3;
  EXPECT_EQ(FindLastOpponentOrNearest(o, &d), far);
  EXPECT_EQ(d, 9000);
  SideRecords[1].currentMember = 1;
  EXPECT_EQ(FindLastOpponentOrNearest(o, &d), near);
  o->lastOpponent = nullptr;
  EXPECT_EQ(FindLastOpponentOrNearest(o, &d), near);
}

}  // namespace
