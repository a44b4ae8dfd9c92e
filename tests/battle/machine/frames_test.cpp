// The pattern and frame state machine: frame timing, loops, requests, turns,
// landing and the bounded frame loop, on fighters built from data descriptions.
#include <gtest/gtest.h>

#include <vector>

#include "Dxtools/Kvt6Data.h"
#include "battle/BattlePools.h"
#include "battle/StateMachine.h"
#include "support/battle_objects.h"

namespace {

using testsupport::BattleTestWorld;
using testsupport::FileOf;
using testsupport::MakePattern;
using testsupport::StatusFrame;
namespace kvt6 = testsupport::kvt6;

kvt6::Frame Loop(uint16_t duration, uint8_t flags, int16_t jump, int16_t target, int16_t count = 0) {
  kvt6::Frame f = StatusFrame(duration, kEndLoop, 0, 0);
  f.AFFE = flags;
  f.AFJP = jump;
  f.AFLP = target;
  f.AFCT = count;
  return f;
}

// The frame after each of `updates` updates.
std::vector<int> Frames(BattleObject* o, int updates) {
  std::vector<int> out;
  for (int i = 0; i < updates; ++i) {
    BattleTestWorld::Step(o);
    out.push_back(o->frame);
  }
  return out;
}

TEST(Frames, DurationsAndHitStop) {
  BattleTestWorld world;
  kvt6::File file = FileOf({MakePattern(0, {StatusFrame(3), StatusFrame(2), StatusFrame(50)})});
  BattleObject* o = world.AddFighter(0, file, 0);
  ASSERT_NE(o, nullptr);
  // Frame 0 (duration 3) is shown after entry and after two updates.
  EXPECT_EQ(Frames(o, 6), (std::vector<int>{0, 0, 1, 1, 2, 2}));

  struct Case {
    uint8_t hitStop;
    uint8_t exempt;
    int32_t timerGain;  // frame timer gained over one update
  };
  for (Case c : {Case{0, 0, 1}, Case{1, 0, 1}, Case{2, 0, 0}, Case{5, 0, 0}, Case{5, 1, 1}}) {
    BattleTestWorld::Show(o, 0);
    o->frame = 2;
    EnterFrame(o);
    o->hitStop = c.hitStop;
    o->hitStopExempt = c.exempt;
    int32_t before = o->frameTimer;
    UpdateBattleObject(o);
    EXPECT_EQ(o->frameTimer - before, c.timerGain) << int(c.hitStop) << " " << int(c.exempt);
    EXPECT_EQ(o->hitStop, c.hitStop ? c.hitStop - 1 : 0);
  }
}

TEST(Frames, LoopsCountOverFramesThatHaveNone) {
  BattleTestWorld world;
  kvt6::Frame first = StatusFrame(1);
  first.AFCT = 3;
  kvt6::File file =
      FileOf({MakePattern(0, {first, StatusFrame(1), Loop(1, 2, 1, 3), StatusFrame(100)}),
              // A count on the loop frame itself is set again at every entry.
              MakePattern(1, {StatusFrame(1), Loop(1, 2, 1, 2, 3), StatusFrame(100)}),
              MakePattern(2, {StatusFrame(1), Loop(1, 2, 1, 2, 1), StatusFrame(100)}),
              // Relative targets: jump back by one, loop target two ahead.
              MakePattern(3, {StatusFrame(1), Loop(1, 2 | 4 | 8, -1, 2, 0), StatusFrame(100), StatusFrame(100)})});
  BattleObject* o = world.AddFighter(0, file, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(Frames(o, 8), (std::vector<int>{1, 2, 1, 2, 1, 2, 3, 3}));
  BattleTestWorld::Show(o, 1);
  EXPECT_EQ(Frames(o, 9), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1}));
  BattleTestWorld::Show(o, 2);
  EXPECT_EQ(Frames(o, 3), (std::vector<int>{1, 2, 2}));
  BattleTestWorld::Show(o, 3);
  o->loopsLeft = 2;
  EXPECT_EQ(Frames(o, 4), (std::vector<int>{1, 0, 1, 3}));
}

TEST(Frames, RequestPriorities) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, FileOf({MakePattern(0, {StatusFrame(9)}), MakePattern(5, {StatusFrame(9)})}), 0);
  ASSERT_NE(o, nullptr);
  struct Case {
    int16_t pendingPriority;
    int pattern, priority, force;
    int accepted;
  };
  const Case cases[] = {
      {-1, 5, 0, 0, 1},  {10, 5, 10, 0, 0}, {10, 5, 11, 0, 1},  {10, 5, 9, 0, 0},
      {-1, 0, 5, 0, 0},  {-1, 0, 5, 1, 1},  {30000, 5, 30001, 0, 1}, {-1, 5, -1, 0, 0},
  };
  for (const Case& c : cases) {
    o->requestedPattern = c.pendingPriority < 0 ? -1 : 7;
    o->requestPriority = c.pendingPriority;
    o->requestTaken = 1;
    EXPECT_EQ(RequestPattern(o, c.pattern, c.priority, c.force), c.accepted) << c.pendingPriority << " " << c.priority;
    if (c.accepted) {
      EXPECT_EQ(o->requestedPattern, c.pattern);
      EXPECT_EQ(o->requestPriority, c.priority);
      EXPECT_EQ(o->requestTaken, 0);
    } else {
      EXPECT_EQ(o->requestPriority, c.pendingPriority);
    }
  }
}

TEST(Frames, AJumpKeepsThePendingPriority) {
  BattleTestWorld world;
  kvt6::Frame jump = StatusFrame(2, kEndJump);
  jump.AFJP = 5;
  kvt6::Frame relative = StatusFrame(1, kEndJump);
  relative.AFJP = 2;
  relative.AFFE = 4;
  BattleObject* o = world.AddFighter(
      0, FileOf({MakePattern(0, {jump}), MakePattern(3, {relative}), MakePattern(5, {StatusFrame(9)})}), 0);
  ASSERT_NE(o, nullptr);
  o->frameTimer = 2;
  o->requestPriority = 100;
  EXPECT_EQ(AdvanceFrame(o), 1);
  EXPECT_EQ(o->requestedPattern, 5);
  EXPECT_EQ(o->requestPriority, 100);
  EXPECT_EQ(o->patternJumped, 1);
  EXPECT_EQ(RequestPattern(o, 3, 50, 0), 0);
  // Below the duration nothing happens.
  BattleTestWorld::Show(o, 0);
  o->frameTimer = 1;
  EXPECT_EQ(AdvanceFrame(o), -1);
  // A jump relative to the current pattern; the update takes it in the same frame.
  BattleTestWorld::Show(o, 3);
  BattleTestWorld::Step(o);
  EXPECT_EQ(o->pattern, 5);
  EXPECT_EQ(o->requestedPattern, -1);
}

TEST(Frames, FrameRequestsOnlyWithoutAPatternRequest) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(
      0, FileOf({MakePattern(0, {StatusFrame(50), StatusFrame(50), StatusFrame(50)}), MakePattern(4, {StatusFrame(50)})}),
      0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(RequestFrame(o, 2, 100), 1);
  EXPECT_EQ(RequestFrame(o, 1, 100), 0);
  BattleTestWorld::Step(o);
  EXPECT_EQ(o->frame, 2);
  EXPECT_EQ(o->requestedFrame, -1);
  EXPECT_EQ(o->frameRequestPriority, -1);
  RequestFrame(o, 1, 100);
  RequestPattern(o, 4, 10, 0);
  BattleTestWorld::Step(o);
  EXPECT_EQ(o->pattern, 4);
  EXPECT_EQ(o->frame, 0);
  EXPECT_EQ(o->requestedFrame, -1);
  // A pending system state holds both requests back for that round.
  BattleTestWorld::Show(o, 0);
  RequestPattern(o, 4, 10, 0);
  SystemStateRecord neutral = {0, 5, {}};
  PostSystemState(&neutral, o);
  o->frameTimer = 0;
  UpdateBattleObject(o);
  EXPECT_EQ(o->pattern, 4);  // taken in the next round of the same update
  EXPECT_EQ(o->pendingSysState, -1);
}

TEST(Frames, MissingFramesReadAsZeros) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, FileOf({MakePattern(3, {StatusFrame(5)})}), 0);
  ASSERT_NE(o, nullptr);
  // No pattern 0: the fall-back finds nothing; the object holds still.
  EXPECT_EQ(o->currentFrame, nullptr);
  EXPECT_EQ(CheckFrameIndex(o), -1);
  BattleTestWorld::Step(o, 3);
  EXPECT_EQ(o->pattern, 0);
  EXPECT_EQ(CurrentStatus(o).ASMV, 0);
  // A frame without a status.
  kvt6::Frame bare;
  bare.AFDL = 2;
  bare.AFFL = kEndNext;
  BattleObject* b = world.AddFighter(1, FileOf({MakePattern(0, {bare, bare})}), 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->currentFrame->status, nullptr);
  BattleTestWorld::Step(b, 2);
  EXPECT_EQ(b->frame, 1);
  // Frames beyond the pattern fall back to pattern 0 frame 0.
  b->pattern = 0;
  b->frame = 7;
  EXPECT_EQ(CheckFrameIndex(b), -2);
  EnterFrame(b);
  EXPECT_EQ(b->frame, 0);
  EXPECT_EQ(GetFrameGraphic(b, 0, 9), 0);
}

TEST(Frames, EndlessRequestsEndTheUpdate) {
  BattleTestWorld world;
  // Two patterns whose frames jump to each other at once.
  kvt6::Frame toOne = StatusFrame(0, kEndJump);
  toOne.AFJP = 1;
  kvt6::Frame toZero = StatusFrame(0, kEndJump);
  toZero.AFJP = 0;
  BattleObject* o = world.AddFighter(0, FileOf({MakePattern(0, {toOne}), MakePattern(1, {toZero})}), 0);
  ASSERT_NE(o, nullptr);
  BattleTestWorld::Step(o, 3);
  EXPECT_EQ(o->updatedThisFrame, 1);
  // An all-"next" stun pattern entered on the ground walks to its last frame.
  std::vector<kvt6::Frame> next(6, StatusFrame(0, kEndNext, 0, 0));
  BattleObject* f = world.AddFighter(1, FileOf({MakePattern(0, {StatusFrame(9)}), MakePattern(20, next)}), 1);
  ASSERT_NE(f, nullptr);
  f->sysStateKind = 5;
  RequestPattern(f, 20, 10, 0);
  f->reactionTimer = 50;
  UpdateBattleObject(f);
  EXPECT_EQ(f->pattern, 20);
  EXPECT_EQ(f->frame, 5);
}

}  // namespace
