// The frame conditions that search boxes: touching objects by box kind, the grab
// on touch, the own-box search and the partner's special box.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/BattlePools.h"
#include "battle/FrameConditions.h"
#include "battle/HitApplication.h"
#include "battle/hits/hits_world.h"

namespace {

namespace kvt6 = testsupport::kvt6;

// Special box 0 (slot 9) over a standing body, on five frames of pattern 0.
kvt6::File Seeker() {
  // Both fighters use this cast, so either one can search or be found. The special box reaches 20
  // pixels to each side of the fighter. The five frames leave room for the jumps to frames 2, 3
  // and 4, and a fighter still on frame 0 shows that the jump was not taken.
  hits::FramePlan plan;
  plan.hrnm = hits::Body();
  plan.hrnm[9] = {-20, -80, 20, 0};
  std::vector<kvt6::Frame> frames(5, hits::MakeFrame(plan));
  return testsupport::FileOf({testsupport::MakePattern(0, frames), testsupport::MakePattern(1, frames)});
}

FrameCondition Make(int32_t type, std::vector<int32_t> params) {
  // Parameters a case leaves out stay 0, so a row lists no more than it needs. The bound of 10
  // keeps a longer list from writing past IFPR.
  FrameCondition c = {};
  c.IFTP = type;
  for (size_t i = 0; i < params.size() && i < 10; ++i) c.IFPR[i] = params[i];
  return c;
}

// before runs on the finished setup and can change parts of it. after is optional: a nullptr means
// that the frame alone decides the row.
struct BoxCase {
  const char* name;
  int32_t type;
  std::vector<int32_t> params;
  int32_t targetX;  // the other fighter's x; the seeker stands at 0
  std::function<void(BattleObject*, BattleObject*)> before;
  int frame;  // the seeker's frame after
  std::function<bool(BattleObject*, BattleObject*)> after;
};

TEST(BoxConditions, OneRowPerBoxQuery) {
  auto none = [](BattleObject*, BattleObject*) {};
  // P1 is the frame to go to. Positions count 128 to the pixel, so 20 * 128 puts the target within
  // touch and 100 * 128 well beyond it. In the first row P4, which is 5, becomes the hit-stop of
  // both fighters.
  const std::vector<BoxCase> cases = {
      {"14 finds a touching hurt box", 14, {3, 0, 2, 5}, 20 * 128, none, 3,
       [](BattleObject* o, BattleObject* t) {
         return t->attackContacts == 1 && t->hitsLeft == 2 && o->hitStop == 5 && t->hitStop == 5;
       }},
      {"14 target box 0 looks for an attack the target lacks", 14, {3, 0, 10000}, 20 * 128,
       [](BattleObject*, BattleObject* t) { t->hitsLeft = 2; }, 0,
       [](BattleObject*, BattleObject* t) { return t->hitsLeft == 2 && t->attackContacts == 0; }},
      {"14 nothing within reach", 14, {3, 0, 2}, 100 * 128, none, 0,
       [](BattleObject*, BattleObject* t) { return t->attackContacts == 0; }},
      {"14 faces toward the target", 14, {3, 0, 2, 0, 2}, -20 * 128, none, 3,
       [](BattleObject* o, BattleObject*) { return o->facing == 1; }},
      {"14 same side only finds nobody", 14, {3, 1, 2}, 20 * 128, none, 0, nullptr},
      {"15 grabs what it touches", 15, {4, 0, 2, 6}, 20 * 128, none, 4,
       [](BattleObject* o, BattleObject* t) {
         return t->heldByThrow == 1 && o->attachedObject == t && t->attackContacts == 1 && t->hitStop == 6;
       }},
      {"15 not in a reaction", 15, {4, 0, 2}, 20 * 128, [](BattleObject* o, BattleObject*) { o->reactionTimer = 4; },
       0, [](BattleObject*, BattleObject* t) { return t->heldByThrow == 0; }},
      {"20 own special box against the hurt box", 20, {2, 3, 2}, 20 * 128, none, 2,
       [](BattleObject*, BattleObject* t) { return t->attackContacts == 1; }},
      {"20 own push box does not reach", 20, {2, 1, 2}, 50 * 128, none, 0, nullptr},
      {"20 P4 1: the target must stand within the view", 20, {2, 3, 2, 1}, 20 * 128,
       [](BattleObject*, BattleObject*) { CameraX = 40000; }, 0, nullptr},
      {"100 the partner's special box touches", 100, {3}, 20 * 128,
       [](BattleObject* o, BattleObject* t) {
         // The two are made a pair on one side, linked both ways, because the jump moves both of
         // them: the partner ends on frame 3 too.
         t->side = o->side;
         o->partner = t;
         t->partner = o;
       },
       3, [](BattleObject*, BattleObject* t) { return t->frame == 3 && SideRecords[0].memberChangeState == 1; }},
      {"100 a down object copies the partner's hit-stop", 100, {3}, 20 * 128,
       [](BattleObject* o, BattleObject* t) {
         o->partner = t;
         o->down = 2;
         t->hitStop = 9;
       },
       0, [](BattleObject* o, BattleObject*) { return o->hitStop == 9; }},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    hits::World world;
    BattleObject* o = world.AddFighter(0, Seeker(), 0, 0);
    BattleObject* t = world.AddFighter(1, Seeker(), 1, c.targetX, 1);
    ASSERT_TRUE(o && t);
    PlayerSlots[0].active = PlayerSlots[1].active = 1;
    t->hitsLeft = 2;
    c.before(o, t);
    FrameCondition cond = Make(c.type, c.params);
    EvalFrameCondition(o, &cond);
    EXPECT_EQ(o->frame, c.frame);
    // An empty std::function throws when called, so rows without an after check must be skipped
    // here.
    if (c.after) EXPECT_TRUE(c.after(o, t));
    // The links and the camera are set by single rows, so they are undone here before the next
    // world is built.
    o->partner = t->partner = nullptr;
    CameraX = 0;
  }
}

}  // namespace

namespace {

// Type 50: an attack box of the object on the first special box of a teammate.
TEST(BoxConditions, AnAttackBoxOnATeammatesSpecialBox) {
  struct Case {
    const char* name;
    int partnerSide;
    int16_t hitStop;  // the object's
    bool partnerBox;  // the partner shows special box 0
    int frame;
  };
  const Case cases[] = {
      {"the teammate's special box", 0, 0, true, 3},
      {"an opponent's special box", 1, 0, true, 0},
      {"in hit-stop", 0, 2, true, 0},
      {"a teammate without the box", 0, 0, false, 0},
  };
  hits::FramePlan striker;
  striker.hrnm = hits::Body();
  // The attack box spans x 0 to 40. With the partner at 30 pixels, its special box spans 10 to 50,
  // so the two overlap from 10 to 40; in height, -60 to -20 lies wholly within -80 to 0. The
  // refusals for side and hit-stop therefore can't come from distance.
  striker.hrat = {{0, {0, -60, 40, -20}}};
  std::vector<kvt6::Frame> frames(5, hits::MakeFrame(striker));
  kvt6::File strikerFile = testsupport::FileOf({testsupport::MakePattern(0, frames)});
  hits::FramePlan plain;
  plain.hrnm = hits::Body();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hits::World world;
    BattleObject* o = world.AddFighter(0, strikerFile, 0, 0);
    // A partner without the box is built from the plain plan, which has the same body, so the
    // special box is the one difference in that row.
    BattleObject* t = c.partnerBox ? world.AddFighter(2, Seeker(), c.partnerSide, 30 * 128)
                                   : world.Fighter(2, plain, c.partnerSide, 30 * 128);
    ASSERT_TRUE(o && t);
    PlayerSlots[0].active = PlayerSlots[2].active = 1;
    o->hitStop = c.hitStop;
    FrameCondition cond = Make(50, {3});
    EvalFrameCondition(o, &cond);
    EXPECT_EQ(o->frame, c.frame);
  }
}

}  // namespace
