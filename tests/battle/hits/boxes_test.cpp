// Boxes as rectangles: the conversion to screen and world units, intersections and
// points, the box-set selectors and the box queries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Dxtools/Kvt6Data.h"
#include "battle/HitDetection.h"
#include "hits_world.h"

namespace {

namespace kvt6 = testsupport::kvt6;

using hits::Boxes;
using hits::FramePlan;
using hits::World;

// Compares all four edges exactly, so a rectangle with swapped corners does not count as the same
// one.
bool Same(const HitRect& a, const HitRect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

// Lists the edges as x0,y0,x1,y1 for the failure messages.
std::string Text(const HitRect& r) {
  return std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," + std::to_string(r.y1);
}

// Positions hold 128 units to a pixel, and with the camera at its origin the position 0, 0 lands
// on screen pixel 320, 432. In the first case 1280 is 10 pixels, so the box edges -10 and 30
// become 320 + 10 - 10 = 320 and 320 + 10 + 30 = 360. In world units they become 1280 - 10 * 128 =
// 0 and 1280 + 30 * 128 = 5120. The camera moves only the screen rectangle.
TEST(Boxes, ConvertWithFacingHoldOffsetsDoublingAndCamera) {
  struct Case {
    const char* what;
    int32_t x, y;
    uint8_t facing;
    uint8_t held;
    int32_t holdX, holdY;
    int16_t kind;
    int32_t cameraX, cameraY;
    kvt6::Box box;
    HitRect screen, world;
  };
  // Mirroring turns -10..30 into -30..10, with the smaller edge still in x0. Kind 0 doubles the
  // box edges but not the position: 330 - 20 = 310 and 330 + 60 = 390. A position of -200 shifted
  // right by 7 gives -2, hence 318; a division rounding towards zero would give -1 and 319.
  const std::vector<Case> cases = {
      {"facing right", 1280, 0, 0, 0, 0, 0, 1, 0, 0, {-10, -20, 30, 0}, {320, 412, 360, 432}, {0, -2560, 5120, 0}},
      {"facing left mirrors x", 1280, 0, 1, 0, 0, 0, 1, 0, 0, {-10, -20, 30, 0}, {300, 412, 340, 432},
       {-2560, -2560, 2560, 0}},
      {"sprite-cut frame doubles", 1280, 0, 0, 0, 0, 0, 0, 0, 0, {-10, -20, 30, 0}, {310, 392, 390, 432},
       {-1280, -5120, 8960, 0}},
      {"held by a throw adds the offsets", 1280, 0, 0, 1, 1280, -1280, 1, 0, 0, {-10, -20, 30, 0},
       {330, 402, 370, 422}, {1280, -3840, 6400, -1280}},
      {"offsets count only while held", 1280, 0, 0, 0, 1280, -1280, 1, 0, 0, {-10, -20, 30, 0},
       {320, 412, 360, 432}, {0, -2560, 5120, 0}},
      {"camera origin", 1280, 0, 0, 0, 0, 0, 1, 1280, -1280, {-10, -20, 30, 0}, {310, 422, 350, 442},
       {0, -2560, 5120, 0}},
      {"arithmetic shift of a negative position", -200, 0, 0, 0, 0, 0, 1, 0, 0, {0, 0, 1, 1}, {318, 432, 319, 433},
       {-200, 0, -72, 128}},
      {"corners are ordered", 1280, 0, 0, 0, 0, 0, 1, 0, 0, {30, 0, -10, -20}, {320, 412, 360, 432},
       {0, -2560, 5120, 0}},
  };
  for (const Case& c : cases) {
    World world;
    FramePlan s;
    s.hrnm = {{0, c.box}};
    s.kind = c.kind;
    BattleObject* o = world.Fighter(0, s, 0, c.x, c.facing);
    ASSERT_NE(o, nullptr) << c.what;
    o->y = c.y;
    o->heldByThrow = c.held;
    o->holdOffsetX = c.holdX;
    o->holdOffsetY = c.holdY;
    // The camera is global state, so each case writes both coordinates and none depends on the
    // case before it.
    CameraX = c.cameraX;
    CameraY = c.cameraY;
    FrameBox box{c.box.x1, c.box.y1, c.box.x2, c.box.y2};
    EXPECT_TRUE(Same(BoxToScreenRect(box, o), c.screen)) << c.what << ": " << Text(BoxToScreenRect(box, o));
    EXPECT_TRUE(Same(BoxToWorldRect(box, o), c.world)) << c.what << ": " << Text(BoxToWorldRect(box, o));
  }
}

// A hit needs the larger left edge to be below the smaller right edge, and likewise for top and
// bottom. {0, 0, 10, 10} and {10, 0, 20, 10} leave the span 10 to 10, which has no width and gives
// 0. Swapping the two arguments must not change the result.
TEST(Boxes, IntersectionsNeedPositiveWidthAndHeight) {
  struct Case {
    HitRect a, b;
    int hit;
    HitRect out;
  };
  const std::vector<Case> cases = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, 1, {5, 5, 10, 10}},
      {{5, 5, 20, 20}, {0, 0, 10, 10}, 1, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {2, 2, 4, 4}, 1, {2, 2, 4, 4}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, 0, {}},  // edges touch
      {{0, 0, 10, 10}, {0, 10, 10, 20}, 0, {}},
      {{0, 0, 10, 10}, {5, 5, 5, 8}, 0, {}},  // zero width
      {{0, 0, 10, 10}, {2, 5, 8, 5}, 0, {}},  // zero height
      {{3, 3, 3, 3}, {3, 3, 3, 3}, 0, {}},
  };
  for (const Case& c : cases) {
    HitRect out{-1, -1, -1, -1};
    EXPECT_EQ(IntersectRects(c.a, c.b, &out), c.hit) << Text(c.a) << " / " << Text(c.b);
    // The output pointer is optional: null has to give the same answer as a real rectangle.
    EXPECT_EQ(IntersectRects(c.a, c.b, nullptr), c.hit);
    // The output is compared only after a hit, so its contents after a miss are left open.
    if (c.hit) EXPECT_TRUE(Same(out, c.out)) << Text(out);
  }
}

// The flat hurt box at x -20 lies well inside the attack box, which spans x -30 to 30 and y -50 to
// 0, so only its zero width keeps the two from touching. One fighter supplies both boxes, which
// puts them at the same position.
TEST(Boxes, ZeroSizedBoxesOfFramesNeverTouch) {
  World world;
  FramePlan flat;
  flat.hrnm = {{1, {-20, -40, -20, 0}}};  // zero width
  flat.hrat = {{0, {-30, -50, 30, 0}}};
  BattleObject* a = world.Fighter(0, flat, 0, 0);
  ASSERT_NE(a, nullptr);
  HitRect rects[kScanRects];
  // One cursor serves both sets in turn: the attack boxes are copied into rects before the cursor
  // is reopened on the hurt boxes.
  BoxSetCursor c;
  ASSERT_EQ(OpenBoxSet(&c, kBoxesAttack, a), 1);
  int n = BoxSetToRects(&c, rects);
  ASSERT_EQ(n, 1);
  ASSERT_EQ(OpenBoxSet(&c, kBoxesHurt, a), 1);
  EXPECT_EQ(BoxSetTouchesRects(&c, rects, n, nullptr), 0);
}

// Points on an edge are outside: between 0 and 10 the coordinates 1 and 9 pass, while 0 and 10
// fail.
TEST(Boxes, PointsInsideAreStrict) {
  const HitRect r{0, 0, 10, 10};
  struct Case {
    int32_t x, y;
    int in;
  };
  for (Case c : {Case{5, 5, 1}, Case{1, 9, 1}, Case{0, 5, 0}, Case{10, 5, 0}, Case{5, 0, 0}, Case{5, 10, 0},
                 Case{-1, -1, 0}}) {
    EXPECT_EQ(PointInRect(r, c.x, c.y), c.in) << c.x << "," << c.y;
  }
}

// Each box has its own half width, so the widths read back tell which slots a selector visited and
// in which order. Hurt slots 1 and 8 are filled with a gap between them, which shows that an empty
// slot is skipped and does not end the scan.
TEST(Boxes, SelectorsPickTheirSlots) {
  World world;
  FramePlan s;
  s.hrnm = {{0, {-1, -1, 1, 1}}, {1, {-2, -2, 2, 2}}, {8, {-3, -3, 3, 3}}, {9, {-4, -4, 4, 4}}, {11, {-5, -5, 5, 5}}};
  s.hrat = {{0, {-6, -6, 6, 6}}, {2, {-7, -7, 7, 7}}};
  BattleObject* o = world.Fighter(0, s, 0, 0);
  ASSERT_NE(o, nullptr);
  // The slot count is the highest filled slot plus one, here 11 + 1, so the empty slots below it
  // are included.
  ASSERT_EQ(o->currentFrame->HRNM_slotCount, 12);
  struct Case {
    int selector;
    int open;
    std::vector<int32_t> halfWidths;
  };
  const std::vector<Case> cases = {
      {kBoxesAttack, 1, {6, 7}},
      {kBoxesPush, 1, {1}},
      {kBoxesHurt, 1, {2, 3}},        // slots 1 to 8 only
      {SpecialBoxSelector(0), 1, {4}},  // slot 9
      {SpecialBoxSelector(1), 0, {}},   // slot 10 is empty
      {kBoxesClash, 1, {5}},            // slot 11
      {SpecialBoxSelector(3), 0, {}},   // slot 12 is beyond the count
      {-1, 0, {}},
  };
  for (const Case& c : cases) {
    BoxSetCursor cursor;
    EXPECT_EQ(OpenBoxSet(&cursor, c.selector, o), c.open) << c.selector;
    HitRect rects[kScanRects];
    int n = c.open ? BoxSetToRects(&cursor, rects) : 0;
    std::vector<int32_t> widths;
    for (int i = 0; i < n; ++i) widths.push_back((rects[i].x1 - rects[i].x0) / 2);
    EXPECT_EQ(widths, c.halfWidths) << c.selector;
  }
}

TEST(Boxes, OnlyTheFirstEightAttackBoxesCount) {
  World world;
  FramePlan s;
  // The right edge 1 + i identifies each box. As i is unsigned, -1 - i wraps around, and the cast
  // to int16_t brings it back to the small negative value.
  for (unsigned i = 0; i < 9; ++i) s.hrat[i] = {static_cast<int16_t>(-1 - i), -1, static_cast<int16_t>(1 + i), 1};
  BattleObject* o = world.Fighter(0, s, 0, 0);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->currentFrame->HRAT_slotCount, 9);
  BoxSetCursor cursor;
  ASSERT_EQ(OpenBoxSet(&cursor, kBoxesAttack, o), 1);
  // The spare entry gives a ninth rectangle a place to land, so exceeding the limit would show up
  // in the count and not as a write past the array.
  HitRect rects[kScanRects + 1] = {};
  EXPECT_EQ(BoxSetToRects(&cursor, rects), kScanRects);
  // The eighth box has i = 7 and the right edge 1 + 7 = 8, which is 320 + 8 = 328 on screen.
  EXPECT_EQ(rects[kScanRects - 1].x1, 328);
}

// On screen the box of oa covers x 320 to 340. The box of ob covers 330 - 20 = 310 to 330 and
// overlaps it by 10 pixels, while that of oc covers 310 to 320 and shares only the edge at 320.
TEST(Boxes, SpecialBoxesTouch) {
  World world;
  FramePlan a, b, far;
  a.hrnm = {{9, {0, -10, 20, 0}}};
  b.hrnm = {{9, {-20, -10, 0, 0}}};
  far.hrnm = {{9, {-20, -10, -10, 0}}};
  BattleObject* oa = world.Fighter(0, a, 0, 0);
  BattleObject* ob = world.Fighter(1, b, 1, 1280);  // 10 pixels right
  BattleObject* oc = world.Fighter(2, far, 1, 1280);
  ASSERT_TRUE(oa && ob && oc);
  EXPECT_EQ(SpecialBoxesTouch(oa, ob), 1);
  EXPECT_EQ(SpecialBoxesTouch(oa, oc), 0);
}

// Codes 1 to 3 want a strike and 4 to 6 a throw, that is, a nonzero ATNG; 7 and 8 accept both.
// Within these groups 1, 4 and 7 need ATGD 1, and 2, 5 and 8 need ATGD 4, while 3 and 6 ignore
// ATGD.
TEST(Boxes, AttackFilters) {
  struct Case {
    int32_t ATGD;
    uint8_t ATNG;
    std::vector<int> passing;  // codes 0 to 9
  };
  const std::vector<Case> cases = {
      {1, 0, {0, 1, 3, 7, 9}},
      {4, 0, {0, 2, 3, 8, 9}},
      {0, 0, {0, 3, 9}},
      {1, 2, {0, 4, 6, 7, 9}},
      {4, 1, {0, 5, 6, 8, 9}},
      {0, 1, {0, 6, 9}},
  };
  for (const Case& c : cases) {
    FrameAttack a = {};
    a.ATGD = c.ATGD;
    a.ATNG = c.ATNG;
    std::vector<int> passing;
    for (int code = 0; code < 10; ++code) {
      if (AttackMatchesFilter(&a, code)) passing.push_back(code);
    }
    EXPECT_EQ(passing, c.passing) << c.ATGD << " " << int(c.ATNG);
  }
}

// The objects all stand at x 0, so position decides nothing and only the filters and the pass
// count choose the result. Side filter 0 takes the other side, 1 the own side and 2 either. The
// first pass looks through the fighters, the second through the effects.
TEST(Boxes, FindTouchingObjectBySideFilterPassesAndSelector) {
  World world;
  FramePlan probe, body;
  probe.hrnm = {{9, {-100, -100, 100, 0}}};
  body.hrnm = {{1, {-10, -10, 10, 0}}};
  BattleObject* o = world.Fighter(0, probe, 0, 0);
  BattleObject* ally = world.Fighter(2, body, 0, 0);
  BattleObject* foe = world.Fighter(1, body, 1, 0);
  ASSERT_TRUE(o && ally && foe);
  BattleObject* effect = world.Effect(body, ally);
  ASSERT_NE(effect, nullptr);
  // The effect is spawned from the ally, so it is moved to side 1 to be a match for side filter 0
  // once the foe is down.
  effect->side = 1;
  struct Case {
    const char* what;
    int sideFilter, passes;
    std::function<void()> setUp;
    BattleObject* expected;
  };
  const std::vector<Case> cases = {
      {"other side", 0, 1, [] {}, foe},
      {"own side", 1, 1, [] {}, ally},
      {"either side: slot order", 2, 1, [] {}, foe},
      {"a down fighter is passed over", 2, 1, [foe] { foe->down = 1; }, ally},
      {"fighters only with one pass", 0, 1, [foe] { foe->down = 1; }, nullptr},
      {"effects in the second pass", 0, 2, [foe] { foe->down = 1; }, effect},
      {"no pass", 0, 0, [] {}, nullptr},
      {"a system object is passed over", 0, 2,
       [foe, effect] {
         foe->down = 1;
         effect->kind = kObjectSystem;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    // The cases share one world, so whatever an earlier setUp changed is restored first.
    foe->down = 0;
    effect->kind = kObjectEffect;
    c.setUp();
    EXPECT_EQ(FindTouchingObject(SpecialBoxSelector(0), o, kBoxesHurt, c.sideFilter, c.passes, 0), c.expected)
        << c.what;
  }
  // The ally is still up and would match, so the null result comes from the searching object's
  // empty slot 10.
  EXPECT_EQ(FindTouchingObject(SpecialBoxSelector(1), o, kBoxesHurt, 2, 2, 0), nullptr) << "no own boxes";
}

// Here the searcher's hurt box is tested against the foe's attack boxes, so the state of the
// attack counts too. Filter 0 passes over an attack without hits left, one flagged with bit 3 and
// a throw with ATGD 0, whereas filter 13 still finds a spent strike.
TEST(Boxes, FindTouchingObjectByAttackFilter) {
  struct Case {
    const char* what;
    kvt6::Attack attack;
    uint8_t hitsLeft;
    int filter;
    bool found;
  };
  const std::vector<Case> cases = {
      {"live strike", hits::AttackOf(1), 1, 0, true},
      {"spent attack", hits::AttackOf(1), 0, 0, false},
      {"spent attack, filter 10 and above", hits::AttackOf(1), 0, 13, true},
      {"filter code of a strike", hits::AttackOf(1), 1, 3, true},
      {"filter code of a throw", hits::AttackOf(1), 1, 6, false},
      {"never clashes", hits::AttackOf(1, 0, 1u << 3), 1, 0, false},
      {"unguardable throw", hits::AttackOf(0, 2), 1, 0, false},
      {"guardable throw", hits::AttackOf(4, 2), 1, 6, true},
  };
  for (const Case& c : cases) {
    World world;
    FramePlan probe, attacker;
    probe.hrnm = {{1, {-100, -100, 100, 0}}};
    attacker.hrat = {{0, {-10, -10, 10, 0}}};
    attacker.attack = c.attack;
    BattleObject* o = world.Fighter(0, probe, 0, 0);
    BattleObject* foe = world.Fighter(1, attacker, 1, 0);
    ASSERT_TRUE(o && foe);
    foe->hitsLeft = c.hitsLeft;
    EXPECT_EQ(FindTouchingObject(kBoxesHurt, o, 0, 0, 1, c.filter) == foe, c.found) << c.what;
  }
}

}  // namespace
