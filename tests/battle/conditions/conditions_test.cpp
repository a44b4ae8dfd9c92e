// Frame conditions: one row per type, the pass table and the walk, the input test,
// the move list, homing, the charge and the counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Kvt6Data.h"
#include "battle/BattleCamera.h"
#include "battle/BattleScene.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/CommandInput.h"
#include "battle/FrameConditions.h"
#include "battle/GameMode.h"
#include "battle/StateMachine.h"
#include "formats/command_file_writer.h"
#include "scenes/ArcadeProgress.h"
#include "support/battle_objects.h"

namespace {

using testsupport::BattleTestWorld;
using testsupport::FileOf;
using testsupport::MakePattern;
namespace kvt6 = testsupport::kvt6;

// Gives every frame the same AFDL, AFFL and ASMV values, so frames in these tests differ only in
// their conditions. With no argument the frame has none, and showing it triggers nothing.
kvt6::Frame Plain(std::vector<kvt6::Condition> conditions = {}) {
  kvt6::Frame f;
  f.AFDL = 100;
  f.AFFL = 1;
  kvt6::Status s;
  s.ASMV = 1;
  f.status = s;
  // The position in the vector becomes the condition's index within the frame. The walk test
  // depends on this, because it carries an index over from one frame to the next.
  for (size_t i = 0; i < conditions.size(); ++i) f.conditions[static_cast<unsigned>(i)] = conditions[i];
  return f;
}

// Builds the file form of a condition, which goes through a pattern. Parameters past the tenth are
// dropped, and missing ones keep the default of kvt6::Condition.
kvt6::Condition Cond(int32_t type, std::vector<int32_t> params) {
  kvt6::Condition c;
  c.type = type;
  for (size_t i = 0; i < params.size() && i < 10; ++i) c.params[i] = params[i];
  return c;
}

// Patterns 0, 5, 100 and 120 of ten plain frames; pattern 1 walks conditions:
// frame 0 jumps to frame 1 at once, frame 1 sets the loop count twice.
kvt6::File Cast() {
  // Ten frames leave room for every frame target used below, the highest being frame 9 in the type
  // 28 row.
  std::vector<kvt6::Frame> ten(10, Plain());
  // Type 9 parameters in pattern 1 all differ, so the loop count left behind tells which condition
  // ran last. In pattern 2 the two type 2 conditions differ in the third parameter and the counter
  // code, 12 against 13, for the same purpose.
  return FileOf({MakePattern(0, ten), MakePattern(5, ten), MakePattern(100, ten), MakePattern(120, ten),
                 MakePattern(1, {Plain({Cond(40, {1, 0}), Cond(9, {3})}), Plain({Cond(9, {7}), Cond(9, {9})}),
                                 Plain({Cond(15, {5}), Cond(9, {4})})}),
                 MakePattern(2, {Plain({Cond(2, {0, 0, 0, 12}), Cond(2, {0, 0, 1, 13})})})});
}

// Builds the runtime form directly, so a test can evaluate one condition without putting it in a
// pattern. The struct starts zeroed, so a row that lists fewer than ten parameters means zero for
// the rest.
FrameCondition Make(int32_t type, std::vector<int32_t> params) {
  FrameCondition c = {};
  c.IFTP = type;
  for (size_t i = 0; i < params.size() && i < 10; ++i) c.IFPR[i] = params[i];
  return c;
}

// Two fighters with the same patterns, one on each side, and each slot's object pointing back to
// its slot. The tests reach command data, input history and chain length through that ownSlot
// pointer, so it has to be set before any condition is evaluated.
class Conditions : public ::testing::Test {
 protected:
  void SetUp() override {
    o_ = world_.AddFighter(0, Cast(), 0, 0, 0, 0);
    other_ = world_.AddFighter(1, Cast(), 1, 20000, 1, 0);
    ASSERT_TRUE(o_ && other_);
    for (int s = 0; s < 2; ++s) {
      PlayerSlots[s].active = 1;
      PlayerSlots[s].object.ownSlot = &PlayerSlots[s];
    }
    Reset();
  }
  // These globals live outside the fixture, so a camera move or counter change would leak into the
  // next test or row if they were not put back here. Other globals, such as GameMode or
  // SlowMotion, are not covered, and the tests that change them restore them themselves.
  void TearDown() override {
    FreeCommandData(PlayerSlots[0].commandData);
    // TearDown runs once per row in the table test and again at the end of the test, so a pointer
    // left here would be freed twice.
    PlayerSlots[0].commandData = nullptr;
    CameraX = CameraY = CameraDeltaX = CameraDeltaY = 0;
    CameraZoom = 1.0f;
    NextStageNumber = 0;
    std::memset(GlobalUseCounters, 0, sizeof GlobalUseCounters);
  }
  // Goes back to pattern 0 with no pattern or frame request pending. The priority must be -1 and
  // not 0, because 0 already counts as a pending request and blocks many condition types.
  void Reset() {
    BattleTestWorld::Show(o_, 0);
    o_->requestPriority = o_->requestedPattern = -1;
    o_->frameRequestPriority = o_->requestedFrame = -1;
  }
  BattleTestWorld world_;
  // The fighter whose conditions are evaluated. The other one becomes its opponent or partner only
  // where a test sets lastOpponent or partner.
  BattleObject* o_ = nullptr;
  BattleObject* other_ = nullptr;
};

// One evaluation: prepare both fighters, run a single condition on the first, then compare the
// frame and the pattern request. A jump shows in frame, a request in requested and priority, so a
// row also proves that the other route was not taken.
struct Row {
  const char* name;
  int32_t type;
  std::vector<int32_t> params;
  std::function<void(BattleObject*, BattleObject*)> before;
  int frame;             // the frame after (0: unchanged)
  int requested;         // the requested pattern after (-1 none)
  int priority;          // its priority
  // Also the place where a row undoes globals or links that TearDown leaves alone. An expression
  // such as (GameMode = 0) == 0 is always true and is there for its assignment.
  std::function<bool(BattleObject*)> after;  // further checks, null for none
};

// Calls the evaluator directly, so neither the pass table nor the walk plays a part here. Many
// rows come in pairs that differ in one value, to fix both sides of a limit: type 2 ends at 12801
// beyond the edge but not at 12800, and type 12 with a reach of 100 accepts an opponent at 99 *
// 256 but not at 100 * 256.
TEST_F(Conditions, OneRowPerType) {
  // For rows that need nothing beyond the fresh fixture.
  auto none = [](BattleObject*, BattleObject*) {};
  // Targets are coded differently by type. Type 1 takes 10003 as a jump to frame 3 and a plain 5
  // as a request for pattern 5, while types 3, 14 and 25 take a plain number as the frame and
  // 10005 as pattern 5. Counter codes below 100 hold the counter in the tens and the amount in the
  // ones: 13 takes 3 from counter 1, so 5 becomes 2. Type 24 reads its code the same way, as a
  // threshold: 22 asks whether counter 2 has reached 2.
  const std::vector<Row> rows = {
      {"1 direction jumps", 1, {6, 10003, 0}, [](BattleObject* o, BattleObject*) { o->lastDirection = 6; }, 3, -1, -1,
       nullptr},
      {"1 direction requests at 0", 1, {6, 5, 0}, [](BattleObject* o, BattleObject*) { o->lastDirection = 6; }, 0, 5,
       0, nullptr},
      {"1 mode 1: any other direction", 1, {6, 10002, 1}, [](BattleObject* o, BattleObject*) { o->lastDirection = 4; },
       2, -1, -1, nullptr},
      {"1 10 is 3 or 6", 1, {10, 10002, 0}, [](BattleObject* o, BattleObject*) { o->lastDirection = 3; }, 2, -1, -1,
       nullptr},
      {"1 locked reads neutral", 1, {6, 10002, 0},
       [](BattleObject* o, BattleObject*) { o->lastDirection = 6, o->actionLocked = 1; }, 0, -1, -1, nullptr},
      {"2 outside the left edge ends, counter change", 2, {1, 0, 0, 13},
       [](BattleObject* o, BattleObject*) { o->x = ScreenLeft() - 12801, o->useCounters[1] = 5; }, 0, -1, -1,
       [](BattleObject* o) { return o->useCounters[1] == 2; }},
      {"2 inside the margin stays", 2, {3, 0, 0, 13},
       [](BattleObject* o, BattleObject*) { o->x = ScreenLeft() - 12800, o->useCounters[1] = 5; }, 0, -1, -1,
       [](BattleObject* o) { return o->useCounters[1] == 5; }},
      {"2 below the view", 2, {2, 0, 0, 101},
       [](BattleObject* o, BattleObject*) { o->y = ScreenBottom() + 12801, GlobalUseCounters[0] = 3; }, 0, -1, -1,
       [](BattleObject*) { return GlobalUseCounters[0] == 1; }},
      {"2 outside the right edge", 2, {3, 0, 0, 11},
       [](BattleObject* o, BattleObject*) { o->x = ScreenRight() + 12801, o->useCounters[1] = 5; }, 0, -1, -1,
       [](BattleObject* o) { return o->useCounters[1] == 4; }},
      {"2 above the view", 2, {3, 0, 0, 11},
       [](BattleObject* o, BattleObject*) { o->y = ScreenTop() - 12801, o->useCounters[1] = 5; }, 0, -1, -1,
       [](BattleObject* o) { return o->useCounters[1] == 4; }},
      {"2 above the view, only the side bit", 2, {1, 0, 0, 11},
       [](BattleObject* o, BattleObject*) { o->y = ScreenTop() - 12801, o->useCounters[1] = 5; }, 0, -1, -1,
       [](BattleObject* o) { return o->useCounters[1] == 5; }},
      {"2 landed", 2, {0, 1, 0, 11},
       [](BattleObject* o, BattleObject*) { o->landedThisFrame = 1, o->useCounters[1] = 5; }, 0, -1, -1,
       [](BattleObject* o) { return o->useCounters[1] == 4; }},
      {"3 hit, no contacts left", 3, {4, 0, 0, 0},
       [](BattleObject* o, BattleObject*) { o->hitsLeft = 0, o->attackResult = 2; }, 4, -1, -1, nullptr},
      {"3 contacts left: not yet", 3, {4, 0, 0, 0},
       [](BattleObject* o, BattleObject*) { o->hitsLeft = 1, o->attackResult = 2; }, 0, -1, -1, nullptr},
      {"3 blocked needs kind 1", 3, {4, 0, 0, 0},
       [](BattleObject* o, BattleObject*) { o->attackResult = 1; }, 0, -1, -1, nullptr},
      {"3 request at 500, airborne target", 3, {10005, 1, 2, 0},
       [](BattleObject* o, BattleObject*) { o->attackResult = 1 | 32; }, 0, 5, 500, nullptr},
      {"3 last-step hit with +100", 3, {4, 100, 0, 0},
       [](BattleObject* o, BattleObject*) { o->attackResult = 2 | 256; }, 0, -1, -1, nullptr},
      {"3 lands the object", 3, {4, 0, 0, 0},
       [](BattleObject* o, BattleObject*) { o->attackResult = 2, o->landedThisFrame = 1, o->y = 30; }, 4, -1, -1,
       [](BattleObject* o) { return o->y == 0 && o->landedThisFrame == 0; }},
      {"4 moving forward", 4, {6, 2, 0}, [](BattleObject* o, BattleObject*) { o->vx = 100; }, 6, -1, -1, nullptr},
      {"4 forward facing left", 4, {6, 2, 0}, [](BattleObject* o, BattleObject*) { o->vx = 100, o->facing = 1; }, 0,
       -1, -1, nullptr},
      {"4 falling", 4, {6, 0, 1}, [](BattleObject* o, BattleObject*) { o->addVy = 1; }, 6, -1, -1, nullptr},
      {"5 round end", 5, {7}, [](BattleObject* o, BattleObject*) { o->roundEndFlags = 1; }, 7, -1, -1, nullptr},
      {"5 first tick clears the stun", 5, {7}, [](BattleObject* o, BattleObject*) { o->stunCount = 9; }, 0, -1, -1,
       [](BattleObject* o) { return o->stunCount == 0 && o->reactionStep == 255; }},
      {"6 input jumps", 6, {6, 1, 3, 0, 0},
       [](BattleObject* o, BattleObject*) { o->lastDirection = 6, o->buttonState = 0x1001; }, 3, -1, -1, nullptr},
      {"7 input requests at 500 plus the pattern", 7, {255, 255, 5, 0, 1}, none, 0, 5, 500, nullptr},
      {"8 chance 512 always", 8, {5, 512, 0, 0}, none, 5, -1, -1, nullptr},
      {"8 chance 0 never", 8, {5, 0, 0, 0}, none, 0, -1, -1, nullptr},
      {"8 request a random pattern of one", 8, {100, 600, 1, 0}, none, 0, 100, 500, nullptr},
      {"9 sets the loops", 9, {0x105}, none, 0, -1, -1, [](BattleObject* o) { return o->loopsLeft == 5; }},
      {"10 loops done", 10, {8}, [](BattleObject* o, BattleObject*) { o->loopsLeft = 0; }, 8, -1, -1, nullptr},
      {"10 loops left", 10, {8}, [](BattleObject* o, BattleObject*) { o->loopsLeft = 1; }, 0, -1, -1, nullptr},
      {"10 blocked by a request", 10, {8},
       [](BattleObject* o, BattleObject*) { o->loopsLeft = 0, o->requestPriority = 3; }, 0, -1, 3, nullptr},
      {"12 opponent near: frame request", 12, {4, 100, 0, 0, 0},
       [](BattleObject* o, BattleObject* t) { o->lastOpponent = t, t->x = 99 * 256; }, 0, -1, -1,
       [](BattleObject* o) { return o->requestedFrame == 4 && o->frameRequestPriority == 255; }},
      {"12 opponent too far", 12, {4, 100, 0, 0, 0},
       [](BattleObject* o, BattleObject* t) { o->lastOpponent = t, t->x = 100 * 256; }, 0, -1, -1,
       [](BattleObject* o) { return o->requestedFrame == -1; }},
      {"12 the point in front of the opponent", 12, {120, 100, 2, 0, 10},
       [](BattleObject* o, BattleObject* t) { o->lastOpponent = t, t->x = 105 * 256, t->facing = 1; }, 0, 120, 1000,
       nullptr},
      {"12 opponent at the wall", 12, {4, 100, 1, 0, 0},
       [](BattleObject* o, BattleObject* t) { o->x = kStageEdge - 256, o->lastOpponent = t, t->x = kStageEdge; }, 0,
       -1, -1, [](BattleObject* o) { return o->requestedFrame == -1; }},
      {"12 height below", 12, {4, 10, 4, 0, 0}, [](BattleObject* o, BattleObject*) { o->y = -9 * 256; }, 0, -1, -1,
       [](BattleObject* o) { return o->requestedFrame == 4; }},
      {"12 direction must fit", 12, {4, 10, 4, 6, 0}, [](BattleObject* o, BattleObject*) { o->lastDirection = 4; }, 0,
       -1, -1, [](BattleObject* o) { return o->requestedFrame == -1; }},
      {"12 chain too long", 12, {4, 10, 12, 0, 0},
       [](BattleObject* o, BattleObject*) { o->ownSlot->chainLength = 2; }, 0, -1, -1,
       [](BattleObject* o) { return o->requestedFrame == -1; }},
      {"13 near the edge in front", 13, {4, 0, 255, 10, 1, 1},
       [](BattleObject* o, BattleObject*) { o->x = ScreenRight() - 2560, o->vx = 50; }, 0, -1, -1,
       [](BattleObject* o) { return o->vx == -50 && o->requestedFrame == 4; }},
      {"13 the edge behind only", 13, {4, 0, 255, 10, 2, 0},
       [](BattleObject* o, BattleObject*) { o->x = ScreenRight() - 2560; }, 0, -1, -1,
       [](BattleObject* o) { return o->requestedFrame == -1; }},
      {"14 inverted: fires while nothing touches", 14, {10005, 0, 0, 0, 1}, none, 0, 5, 500, nullptr},
      {"14 not in a reaction", 14, {10005, 0, 0, 0, 1}, [](BattleObject* o, BattleObject*) { o->reactionTimer = 3; },
       0, -1, -1, nullptr},
      {"14 nothing found", 14, {10005, 0, 0, 0, 0}, none, 0, -1, -1, nullptr},
      {"19 clash follow-up takes the opponent's side", 19, {6, 0, 1, 23, 0, 0, 0, 1},
       [](BattleObject* o, BattleObject* t) {
         // The clash is the 4 in attackResult; the next row has 2 there and nothing happens. Code
         // 23 takes 3 from counter 2, so 5 becomes 2, and both side and facing must end at 1.
         o->hitsLeft = 0, o->attackResult = 4, o->lastOpponent = t, o->useCounters[2] = 5;
       },
       6, -1, -1, [](BattleObject* o) { return o->side == 1 && o->facing == 1 && o->useCounters[2] == 2; }},
      {"19 no clash", 19, {6, 0, 1, 23, 0, 0, 0, 1},
       [](BattleObject* o, BattleObject* t) { o->hitsLeft = 0, o->attackResult = 2, o->lastOpponent = t; }, 0, -1,
       -1, nullptr},
      {"16 follows the camera", 16, {0, 1}, [](BattleObject*, BattleObject*) { CameraDeltaX = 70, CameraDeltaY = 9; },
       0, -1, -1, [](BattleObject* o) { return o->x == 70 && o->y == 0; }},
      {"17 contacts reached", 17, {5, 2, 21},
       [](BattleObject* o, BattleObject*) { o->attackResult = 1, o->attackContacts = 2, o->useCounters[2] = 4; }, 5,
       -1, -1, [](BattleObject* o) { return o->useCounters[2] == 3; }},
      {"17 global counter", 17, {5, 1, 203},
       [](BattleObject* o, BattleObject*) { o->attackResult = 1, o->attackContacts = 1, GlobalUseCounters[2] = 10; },
       5, -1, -1, [](BattleObject*) { return GlobalUseCounters[2] == 4; }},
      {"21 character on the other side", 21, {6, 7, 0, 0, 0, 0, 0, 0},
       [](BattleObject*, BattleObject* t) { t->chara = 7; }, 6, -1, -1, nullptr},
      {"21 list until a negative", 21, {6, 3, -1, 7, 0, 0, 0, 1}, [](BattleObject*, BattleObject* t) { t->chara = 7; },
       0, -1, -1, nullptr},
      {"22 next stage", 22, {2, 3}, [](BattleObject*, BattleObject*) { NextStageNumber = 3; }, 2, -1, -1, nullptr},
      {"24 counter reached", 24, {3, 22}, [](BattleObject* o, BattleObject*) { o->useCounters[2] = 2; }, 3, -1, -1,
       nullptr},
      {"24 counter below", 24, {3, 23}, [](BattleObject* o, BattleObject*) { o->useCounters[2] = 2; }, 0, -1, -1,
       nullptr},
      {"24 counter above 9 never", 24, {3, 100}, none, 0, -1, -1, nullptr},
      {"25 variable above", 25, {10005, 3, 4, 0}, [](BattleObject* o, BattleObject*) { o->vars[3] = 5; }, 0, 5, 100,
       nullptr},
      {"25 variable equal", 25, {2, 3, 5, 12}, [](BattleObject* o, BattleObject*) { o->vars[3] = 5; }, 2, -1, -1,
       nullptr},
      {"25 variable out of the row", 25, {2, 14, 0, 12}, none, 0, -1, -1, nullptr},
      {"26 up-forward", 26, {11, 30, -40, 0}, [](BattleObject* o, BattleObject*) { o->lastDirection = 9; }, 0, -1, -1,
       [](BattleObject* o) { return o->vx == 30 && o->vy == -40; }},
      {"26 back with a limit", 26, {10, 300, 0, 100}, [](BattleObject* o, BattleObject*) { o->lastDirection = 4; }, 0,
       -1, -1, [](BattleObject* o) { return o->vx == -100; }},
      {"28 the judge started", 28, {9}, [](BattleObject*, BattleObject*) { JudgeState = 1; }, 9, -1, -1,
       [](BattleObject*) { return (JudgeState = 0) == 0; }},
      {"29 column reached", 29, {4, 330, 1}, [](BattleObject* o, BattleObject*) { o->x = 10 * 128 + 5; }, 4, -1, -1,
       [](BattleObject* o) { return o->x == 1280; }},
      {"29 column not reached", 29, {4, 331, 1}, [](BattleObject* o, BattleObject*) { o->x = 10 * 128 + 5; }, 0, -1,
       -1, nullptr},
      {"30 facing", 30, {3, 1}, [](BattleObject* o, BattleObject*) { o->facing = 1; }, 3, -1, -1, nullptr},
      {"32 arcade, computer fighters", 32, {4, 0, 0}, [](BattleObject* o, BattleObject*) {
         // A controller other than 0 is a computer here. The next row is the same except for
         // controller 0 and must be refused.
         GameMode = GameMode::Arcade, o->controller = 1;
       }, 4, -1, -1, [](BattleObject*) { return (GameMode = 0) == 0; }},
      {"32 arcade, a human refused", 32, {4, 0, 0}, [](BattleObject* o, BattleObject*) {
         GameMode = GameMode::Arcade, o->controller = 0;
       }, 0, -1, -1, [](BattleObject*) { return (GameMode = 0) == 0; }},
      {"32 not arcade", 32, {4, 2, 0}, none, 0, -1, -1, nullptr},
      {"32 the battle's first scene frame", 32, {4, 2, 1}, [](BattleObject*, BattleObject*) {
         // Only SceneFrames differs from the next row: 0 fires and 3 does not, with the battle
         // phase at 0 in both.
         GameMode = GameMode::Arcade, SceneFrames = 0, BattlePhase = 0;
       }, 4, -1, -1, [](BattleObject*) { return (GameMode = 0) == 0; }},
      {"32 a later scene frame", 32, {4, 2, 1}, [](BattleObject*, BattleObject*) {
         GameMode = GameMode::Arcade, SceneFrames = 3, BattlePhase = 0;
       }, 0, -1, -1, [](BattleObject*) { return (GameMode = 0) == 0 && (SceneFrames = 0) == 0; }},
      {"33 no sound of the slot plays", 33, {5, 255}, none, 5, -1, -1, nullptr},
      {"33 that sound is not playing", 33, {5, 12}, none, 5, -1, -1, nullptr},
      {"36 circuit mode differs", 36, {3, 0, 1}, [](BattleObject* o, BattleObject*) { o->circuitMode = 1; }, 3, -1, -1,
       nullptr},
      {"37 requests at 300", 37, {120}, none, 0, 120, 300, nullptr},
      {"38 adds to a variable", 38, {4, 2, 0, 1, 11},
       [](BattleObject* o, BattleObject*) { o->attackResult = 4, o->vars[1] = 3; }, 0, -1, -1,
       [](BattleObject* o) { return o->vars[1] == 7; }},
      {"40 pattern time", 40, {6, 0}, none, 6, -1, -1, nullptr},
      {"42 not at match point", 42, {3}, [](BattleObject*, BattleObject*) { RoundsToWin = 2, RoundWins[0] = 0; }, 3, -1,
       -1, nullptr},
      {"39 the other member shows the pattern", 39, {3, 5},
       [](BattleObject* o, BattleObject* t) { o->partner = t, BattleTestWorld::Show(t, 5); }, 3, -1, -1,
       [](BattleObject* o) { return (o->partner = nullptr) == nullptr; }},
      {"39 in another pattern", 39, {3, 100}, [](BattleObject* o, BattleObject* t) { o->partner = t; }, 0, -1, -1,
       [](BattleObject* o) { return (o->partner = nullptr) == nullptr; }},
      {"39 not in tag battles", 39, {3, 0},
       [](BattleObject* o, BattleObject* t) { o->partner = t, GameMode = GameMode::TagBattle; }, 0, -1, -1,
       [](BattleObject* o) {
         // TearDown resets neither the mode nor the partner link, and a tag battle left on would
         // change the type 39 and 41 rows that follow.
         GameMode = 0;
         return (o->partner = nullptr) == nullptr;
       }},
      {"41 a standby member", 41, {3},
       [](BattleObject* o, BattleObject* t) { o->partner = t, SideRecords[0].currentMember = 2; }, 3, -1, -1,
       [](BattleObject* o) {
         // With 2 as the current member the fighter counts as standby. Putting 0 back matters at
         // once, because the next row expects it to be the current member.
         SideRecords[0].currentMember = 0;
         return (o->partner = nullptr) == nullptr;
       }},
      {"41 the current member", 41, {3}, [](BattleObject* o, BattleObject* t) { o->partner = t; }, 0, -1, -1,
       [](BattleObject* o) { return (o->partner = nullptr) == nullptr; }},
      {"42 at match point", 42, {3}, [](BattleObject*, BattleObject*) { RoundsToWin = 2, RoundWins[0] = 1; }, 0, -1,
       -1, [](BattleObject*) { return (RoundWins[0] = 0) == 0; }},
      {"100 without a partner", 100, {4}, none, 0, -1, -1, nullptr},
      {"54 in a reaction", 54, {5}, [](BattleObject* o, BattleObject*) { o->reactionTimer = 4; }, 5, -1, -1, nullptr},
      {"55 even slot", 55, {2, 3}, none, 2, -1, -1, nullptr},
      {"150 revive possible", 150, {4}, [](BattleObject* o, BattleObject*) { o->finishKind = 1; }, 4, -1, -1, nullptr},
      {"150 no revives left", 150, {4},
       [](BattleObject* o, BattleObject*) { o->finishKind = 1, o->reviveCount = 1; }, 0, -1, -1, nullptr},
      {"151 revives", 151, {},
       [](BattleObject* o, BattleObject*) { o->finishKind = 1, o->life = 0, o->actionLocked = 1; }, 0, -1, -1,
       [](BattleObject* o) { return o->reviveCount == 1 && o->life == kLifeMax && !o->finishKind && !o->actionLocked; }},
      {"151 not knocked out", 151, {}, none, 0, -1, -1, [](BattleObject* o) { return o->reviveCount == 0; }},
      {"unknown type", 23, {5}, none, 0, -1, -1, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rebuilds the fixture by hand for each row, since the framework does it only once per test.
    // Without this, counters, positions and requests from one row would decide the result of the
    // next.
    TearDown();
    SetUp();
    // Ownership passes to the slot, and the next TearDown frees it. The limit of 1 serves the type
    // 150 and 151 rows: a reviveCount of 0 still permits a revive, a count of 1 does not.
    CommandData* d = new CommandData();
    d->DestroyNum = 1;
    o_->ownSlot->commandData = d;
    // Must come after SetUp, which would overwrite the prepared state, and after the command data
    // is in place.
    row.before(o_, other_);
    FrameCondition c = Make(row.type, row.params);
    EvalFrameCondition(o_, &c);
    EXPECT_EQ(o_->frame, row.frame);
    EXPECT_EQ(o_->requestedPattern, row.requested);
    EXPECT_EQ(o_->requestPriority, row.priority);
    // Comes after the frame and request checks, because some of these functions change state as
    // well as test it.
    if (row.after) EXPECT_TRUE(row.after(o_));
  }
}

// Checks which pass answers which type, then runs whole frames through the walk. Types 14 and 51
// belong to every pass, 15, 19 and 20 to the collision pass alone, and the sampled others to the
// update pass.
TEST_F(Conditions, PassTableAndWalk) {
  EXPECT_EQ(ConditionPass(14), kConditionPassEvery);
  EXPECT_EQ(ConditionPass(51), kConditionPassEvery);
  for (int t : {15, 19, 20}) EXPECT_EQ(ConditionPass(t), kConditionPassCollision);
  for (int t : {1, 2, 3, 9, 52, 60, 70, 151}) EXPECT_EQ(ConditionPass(t), kConditionPassUpdate);

  // Frame 0 jumps to frame 1; the walk goes on with index 1 of frame 1.
  BattleTestWorld::Show(o_, 1);
  RunFrameConditions(kConditionPassUpdate, o_);
  EXPECT_EQ(o_->frame, 1);
  // Index 1 holds 3 in frame 0 and 9 in frame 1. A result of 3 would mean that the walk had stayed
  // on the list of the frame it had already left.
  EXPECT_EQ(o_->loopsLeft, 9);
  // Pass 3 and the collision pass answer none of these.
  BattleTestWorld::Show(o_, 1);
  // Cleared so that any type 9 condition answered by the wrong pass would show as a nonzero count.
  o_->loopsLeft = 0;
  RunFrameConditions(kConditionPassLate, o_);
  RunFrameConditions(kConditionPassCollision, o_);
  EXPECT_EQ(o_->frame, 0);
  EXPECT_EQ(o_->loopsLeft, 0);
  // Nothing while paused, for system objects, or off every third frame in slow motion.
  Paused = 1;
  // A refused run leaves the object on frame 0, where the jump is still waiting, so the pattern
  // need not be shown again for the checks that follow.
  RunFrameConditions(kConditionPassUpdate, o_);
  EXPECT_EQ(o_->frame, 0);
  Paused = 0;
  o_->kind = kObjectSystem;
  RunFrameConditions(kConditionPassUpdate, o_);
  EXPECT_EQ(o_->frame, 0);
  o_->kind = kObjectFighter;
  // Frame 4 is not a multiple of 3 and is skipped, frame 6 is and runs. The final jump also proves
  // that the pattern was able to jump all along, so the earlier zeros came from the guards.
  SlowMotion = 2;
  BattleFrame = 4;
  RunFrameConditions(kConditionPassUpdate, o_);
  EXPECT_EQ(o_->frame, 0);
  BattleFrame = 6;
  RunFrameConditions(kConditionPassUpdate, o_);
  EXPECT_EQ(o_->frame, 1);
  // Both are globals that TearDown does not reset; slow motion left on would make later tests skip
  // frames.
  SlowMotion = 0;
  BattleFrame = 0;
}

// Asks the classifier about every type from 0 to 160, including numbers the evaluator does nothing
// with, so a type added to or dropped from the blocked set by accident is noticed.
TEST_F(Conditions, TypesSkippedWhileARequestIsPending) {
  const std::vector<int32_t> blocked = {8, 10, 21, 22, 24, 25, 27, 28, 29, 30, 33, 36, 39, 40, 41, 50, 70};
  for (int32_t type = 0; type <= 160; ++type) {
    FrameCondition c = Make(type, {});
    o_->requestPriority = -1;
    EXPECT_FALSE(IsBlockedByRequest(&c, o_)) << type;
    // 0 is the lowest priority a request can carry, as type 1 uses it, so this is the boundary
    // between pending and none.
    o_->requestPriority = 0;
    bool listed = std::find(blocked.begin(), blocked.end(), type) != blocked.end();
    EXPECT_EQ(IsBlockedByRequest(&c, o_), listed) << type;
  }
  // A pending request keeps type 40 from jumping, not type 9 from counting.
  o_->requestPriority = 2;
  // Without the pending request this would jump to frame 5 at once, as the type 40 row of the
  // table does with a time of 0.
  FrameCondition time = Make(40, {5, 0});
  EvalFrameCondition(o_, &time);
  EXPECT_EQ(o_->frame, 0);
  FrameCondition loops = Make(9, {4});
  EvalFrameCondition(o_, &loops);
  EXPECT_EQ(o_->loopsLeft, 4);
}

// The contact test reads attackResult as bits and filters it by kind and flags. Kind 0 passes even
// with no contact at all.
TEST_F(Conditions, ContactTest) {
  struct Case {
    int flags, kind;
    uint16_t result;
    int expected;
  };
  // Kind 1 fails on an empty result and passes on 4; kind 2 refuses 1 and accepts 2; kind 3
  // refuses 2 and accepts 4. Flag 1 also asks for bit 16 and flag 2 for bit 32, so a result of 2 |
  // 16 passes with flag 1 and fails with flag 2. Flags 3 pass on 48, which has both bits.
  const std::vector<Case> cases = {
      {0, 0, 0, 1},  {0, 1, 0, 0},  {0, 1, 4, 1},      {0, 2, 1, 0},       {0, 2, 2, 1},  {0, 3, 2, 0},
      {0, 3, 4, 1},  {1, 2, 2, 0},  {1, 2, 2 | 16, 1}, {2, 2, 2 | 16, 0}, {2, 0, 32, 1}, {3, 0, 48, 1},
  };
  for (const Case& c : cases) {
    o_->attackResult = c.result;
    EXPECT_EQ(TestContact(o_, c.flags, c.kind), c.expected) << c.flags << " " << c.kind << " " << c.result;
  }
  // Result 2 with kind 2 passes in the table above, so the zeros below come only from the reaction
  // timer and then the lock. The timer is cleared in between so that each is tested alone.
  o_->attackResult = 2;
  o_->reactionTimer = 1;
  EXPECT_EQ(TestContact(o_, 0, 2), 0);
  o_->reactionTimer = 0;
  o_->actionLocked = 1;
  EXPECT_EQ(TestContact(o_, 0, 2), 0);
  o_->actionLocked = 0;
}

TEST_F(Conditions, EndOnPatternJumpTakesTheJumpEndingCondition) {
  // Both conditions on this frame are type 2, but only the second has 1 as its third parameter,
  // the one that makes a pattern jump end the object.
  BattleTestWorld::Show(o_, 2);
  o_->useCounters[1] = 5;
  o_->patternJumped = 0;
  // Without a jump the same frame ends nothing, even though the condition is present.
  EXPECT_EQ(EndOnPatternJump(o_), 0);
  o_->patternJumped = 1;
  EXPECT_EQ(EndOnPatternJump(o_), 1);
  // From 5, code 13 leaves 2. The first condition's code 12 would leave 3, and applying both would
  // leave 0.
  EXPECT_EQ(o_->useCounters[1], 2);  // the second condition's change, not the first's
  // Pattern 0 has no conditions, so a jump alone is not enough to end the object.
  BattleTestWorld::Show(o_, 0);
  o_->patternJumped = 1;
  EXPECT_EQ(EndOnPatternJump(o_), 0);
}

TEST_F(Conditions, GlobalCounterChangeLosesTwice) {
  struct Case {
    int32_t before, amount, after;
  };
  // A global counter loses the amount twice and stops at 0: 10 - 3 - 3 gives 4 and 7 gives 1,
  // while 5 drops to 2 and then to 0 instead of -1. A counter already at 0 stays there.
  for (const Case& c : std::vector<Case>{{5, 3, 0}, {10, 3, 4}, {6, 3, 0}, {7, 3, 1}, {0, 1, 0}}) {
    GlobalUseCounters[4] = c.before;
    // The third argument chooses the counter set: 1 for the global ones, 0 for the object's own.
    ApplyUseCounterChange(4, c.amount, 1, o_);
    EXPECT_EQ(GlobalUseCounters[4], c.after) << c.before << " - " << c.amount;
  }
  // The object's own counters stop at 0 as well: 2 - 5 gives 0, not -3.
  o_->useCounters[3] = 2;
  ApplyUseCounterChange(3, 5, 0, o_);
  EXPECT_EQ(o_->useCounters[3], 0);
  ApplyCounterCode(-13, o_);  // a negative code changes nothing
  ApplyUseCounterChange(10, 1, 1, o_);
  ApplyUseCounterChange(-1, 1, 0, o_);
  EXPECT_EQ(GlobalUseCounters[10], 0);
}

// Input conditions test a direction and a set of buttons, and both must fit. The button state
// keeps fresh presses in the low bits and held buttons from 0x1000 up, so 0x1001 is the first
// button just pressed and still down.
TEST_F(Conditions, InputTest) {
  struct Case {
    const char* name;
    // p1 is the direction, p2 the button mask, and 255 in either means that it does not matter. p4
    // adds options as bits: 1 negates, 2 looks at held buttons instead of pressed ones, 4 accepts
    // any button of the mask, and 32 also needs a contact.
    int32_t p1, p2, p4;
    uint8_t direction;
    uint32_t buttons;
    int expected;
  };
  // A mask of several buttons must match exactly: 3 accepts 0x3003 but neither 0x1001 nor 0x7007.
  // A mask of one button is looser, so 1 still accepts 0x3003. Negation does not turn 255 into a
  // refusal, and p4 = 5 joins negation with any: 0x4004 passes because neither button of mask 3 is
  // pressed.
  const std::vector<Case> cases = {
      {"exact direction and button", 6, 1, 0, 6, 0x1001, 1},
      {"direction set 13", 13, 255, 0, 3, 0, 1},
      {"wrong direction", 6, 255, 0, 4, 0, 0},
      {"negated direction", 6, 255, 1, 4, 0, 1},
      {"negated any direction", 255, 255, 1, 4, 0, 1},
      {"two buttons exactly", 255, 3, 0, 0, 0x3003, 1},
      {"two buttons, only one", 255, 3, 0, 0, 0x1001, 0},
      {"two buttons, three pressed", 255, 3, 0, 0, 0x7007, 0},
      {"two buttons, any", 255, 3, 4, 0, 0x1001, 1},
      {"one button counts as any", 255, 1, 0, 0, 0x3003, 1},
      {"held instead of pressed", 255, 1, 2, 0, 0x1000, 1},
      {"pressed only, held asked", 255, 1, 2, 0, 0x0001, 0},
      {"no buttons", 255, 1, 0, 0, 0, 0},
      {"negated buttons", 255, 3, 1, 0, 0x1001, 1},
      {"negated buttons, both", 255, 3, 1, 0, 0x3003, 0},
      {"negated any, none", 255, 3, 5, 0, 0x4004, 1},
      {"needs contact", 255, 255, 32, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Reset();
    o_->lastDirection = c.direction;
    o_->buttonState = c.buttons;
    FrameCondition cond = Make(6, {c.p1, c.p2, 7, c.p4, 1});
    int target = -1;
    EXPECT_EQ(TestInputCondition(o_, &cond, &target), c.expected) << c.name;
    // The target is written even when the test fails, so a caller has to go by the return value
    // and not by whether a target came back.
    EXPECT_EQ(target, 7);
  }
  Reset();
  // A pending request refuses even a condition that accepts any direction and any button. The
  // target pointer may be null when only the answer is wanted.
  o_->requestPriority = 1;
  FrameCondition any = Make(6, {255, 255, 7, 0, 0});
  EXPECT_EQ(TestInputCondition(o_, &any, nullptr), 0);
  Reset();
  // The request is cleared first, so this refusal comes from the reaction row together with the
  // added speed.
  o_->reactionRow = 3;
  o_->addVx = 10;
  EXPECT_EQ(TestInputCondition(o_, &any, nullptr), 0);
}

// One routine serves both kinds of player: a human's input history is matched against the
// commands, a computer picks at random when it has been told to move.
TEST_F(Conditions, MoveList) {
  testsupport::CommandFilePlan plan;
  // The first argument is the move's id, which the list below refers to, and the last is the
  // pattern it requests: 3 leads to 100, 4 to 120 and 5 to 5.
  plan.moves = {testsupport::CommandMovePlan::Of(3, "236A", "1", "0", 100),
                testsupport::CommandMovePlan::Of(4, "A", "1", "0", 120),
                testsupport::CommandMovePlan::Of(5, "B", "1", "0", 5)};
  std::string text = testsupport::WriteCommandFileText(plan);
  PlayerSlot* slot = o_->ownSlot;
  // The slot owns the parsed data from here on, and TearDown frees it.
  slot->commandData = ParseCommandFile(text.c_str());
  const int32_t moves[3] = {3, 4, 5};
  // A human: the first usable move whose command matches.
  for (int d : {0, 2, 3, 6}) PushInputHistory(slot->inputHistory, d, 0);
  // The press completes 236A, and it also satisfies the plain A move. Move 3 wins because it
  // stands first in the list, so the order of a list is its priority.
  PushInputHistory(slot->inputHistory, 6, 1);
  EXPECT_EQ(TryMoveList(o_, moves, 3, 0, 0), 1);
  EXPECT_EQ(o_->requestedPattern, 100);
  // The last argument shifts the priority: 0 gives 5000, 10 gives 5000 - 10 = 4990, and 12000,
  // being above 10000, gives 12000 - 10000 = 2000.
  EXPECT_EQ(o_->requestPriority, 5000);
  EXPECT_EQ(slot->pendingMoveId, 3);
  Reset();
  // A target above 0 jumps to that frame and ignores the move's own pattern, but the move is still
  // recorded as pending.
  EXPECT_EQ(TryMoveList(o_, moves + 1, 2, 4, 0), 1);  // A is still fresh: frame jump
  EXPECT_EQ(o_->frame, 4);
  EXPECT_EQ(slot->pendingMoveId, 4);
  Reset();
  // Only the B move is offered and B was never pressed, so nothing matches.
  EXPECT_EQ(TryMoveList(o_, moves + 2, 1, 0, 0), 0);
  // A target of -1 answers whether a move matches without requesting it.
  EXPECT_EQ(TryMoveList(o_, moves, 1, -1, 0), 1);  // only the test
  EXPECT_EQ(o_->requestedPattern, -1);
  EXPECT_EQ(TryMoveList(o_, moves, 1, 0, 12000), 1);
  EXPECT_EQ(o_->requestPriority, 2000);
  // A computer: a random usable move, only while marked.
  Reset();
  o_->controller = 1;
  // The input history still matches, yet the answer is 0: a computer's moves do not come from
  // inputs, and it has not been marked to move.
  EXPECT_EQ(TryMoveList(o_, moves, 3, 0, 10), 0);
  std::vector<int> picked;
  // Fixed seeds make the picks repeatable, and twelve of them are enough to show more than one
  // move.
  for (int seed = 0; seed < 12; ++seed) {
    Reset();
    SeedRandomStream(seed, kGlobalRandomStream);
    // Set again for each seed, because a successful pick uses the mark up.
    o_->cpuWantsMove = 1;
    ASSERT_EQ(TryMoveList(o_, moves, 3, 0, 10), 1);
    EXPECT_EQ(o_->cpuWantsMove, 0);
    EXPECT_EQ(o_->requestPriority, 4990);
    picked.push_back(o_->requestedPattern);
  }
  // Pattern 5 is allowed although B was never pressed, since the computer's choice does not look
  // at commands. Both 100 and 120 must turn up, which rules out always taking the first entry.
  for (int pattern : picked) EXPECT_TRUE(pattern == 100 || pattern == 120 || pattern == 5) << pattern;
  EXPECT_NE(std::find(picked.begin(), picked.end(), 100), picked.end());
  EXPECT_NE(std::find(picked.begin(), picked.end(), 120), picked.end());
  o_->controller = 0;
}

TEST_F(Conditions, Homing) {
  other_->x = 12800;
  other_->y = 0;
  other_->facing = 0;
  o_->lastOpponent = other_;
  // Mode 0: speed added toward the target.
  FrameCondition home0 = Make(34, {0, 100, 0, 0, 0, 0, 0, 0});
  o_->vx = o_->vy = 0;
  HomeTowardTarget(o_, &home0);
  EXPECT_GT(o_->vx, 90);
  EXPECT_LT(o_->vy, 0);  // the target point is 4096 above its base
  // Mode 1: d / P4.
  FrameCondition home1 = Make(34, {0, 0, 0, 4, 1, 0, 0, 1});
  o_->x = o_->y = 0;
  HomeTowardTarget(o_, &home1);
  EXPECT_EQ(o_->vx, 3200);
  EXPECT_EQ(o_->vy, 0);
  EXPECT_EQ(o_->facing, 0);
  // The arrival test: a step that reaches the goal takes the rest of the way.
  FrameCondition arrive = Make(34, {-10, 0, 20000, 0, 0, 0, 0, 1});
  o_->vx = 5;
  HomeTowardTarget(o_, &arrive);
  EXPECT_EQ(o_->vx, 12800 - 1280);
  // A step of 100 cannot cover 12800, so the speed of 5 is left alone.
  FrameCondition far = Make(34, {0, 0, 100, 0, 0, 0, 0, 1});
  o_->vx = 5;
  HomeTowardTarget(o_, &far);
  EXPECT_EQ(o_->vx, 5);
  // At the goal: stop.
  o_->x = 12800;
  o_->vx = 9;
  HomeTowardTarget(o_, &home1);
  EXPECT_EQ(o_->vx, 0);
  // Mode 2 homes on the root fighter: a fighter is its own root, so nothing moves.
  FrameCondition home2 = Make(34, {0, 0, 0, 2, 0, 0, 0, 2});
  o_->vx = 7;
  HomeTowardTarget(o_, &home2);
  EXPECT_EQ(o_->vx, 0);
}

// Type 60 sets the charge mark while two buttons are held and, when they are let go, clears it and
// jumps to the frame given as its parameter.
TEST_F(Conditions, ChargeKeptWhileTheChordIsHeld) {
  FrameCondition charge = Make(60, {5});
  o_->buttonState = 0x5000;  // A and C held
  EvalFrameCondition(o_, &charge);
  EXPECT_EQ(o_->chargeMark, 1);
  EXPECT_EQ(o_->frame, 0);
  // The pair may change during the charge: any two held buttons keep it going, not just the two
  // that began it.
  o_->buttonState = 0x6000;  // B and C
  EvalFrameCondition(o_, &charge);
  EXPECT_EQ(o_->chargeMark, 1);
  // One button is still down, but one is not enough, so this counts as a release.
  o_->buttonState = 0x4000;  // released
  EvalFrameCondition(o_, &charge);
  EXPECT_EQ(o_->chargeMark, 0);
  EXPECT_EQ(o_->frame, 5);
  // Each of these ends the charge alone, with the two buttons still held. They are cleared after
  // every round so that the next one is tested by itself.
  for (auto stop : std::vector<std::function<void(BattleObject*)>>{
           [](BattleObject* o) { o->actionLocked = 1; }, [](BattleObject* o) { o->heldByThrow = 1; },
           [](BattleObject* o) { o->circuitMode = 1; }}) {
    Reset();
    // Set by hand to stand for a charge already under way.
    o_->chargeMark = 1;
    o_->buttonState = 0x5000;
    stop(o_);
    EvalFrameCondition(o_, &charge);
    EXPECT_EQ(o_->chargeMark, 0);
    EXPECT_EQ(o_->frame, 5);
    o_->actionLocked = o_->heldByThrow = o_->circuitMode = 0;
  }
  // Without a frame only a lock ends it.
  Reset();
  // With -1 there is no frame to release into, so the mark is set even with no button held and
  // stays until the lock.
  FrameCondition hold = Make(60, {-1});
  o_->buttonState = 0;
  EvalFrameCondition(o_, &hold);
  EXPECT_EQ(o_->chargeMark, 1);
  o_->actionLocked = 1;
  EvalFrameCondition(o_, &hold);
  EXPECT_EQ(o_->chargeMark, 0);
  o_->actionLocked = 0;
}

TEST_F(Conditions, ScreenEdges) {
  // Left and top both passed: the left edge wins.
  FrameCondition edge = Make(70, {1, 2, 3, 4});
  // Moving back along (-10, -10) from 100 beyond both edges takes ten steps and lands on the
  // corner, so y is corrected too although the left edge decided the frame.
  o_->x = ScreenLeft() - 100;
  o_->y = ScreenTop() - 100;
  o_->vx = -10;
  o_->vy = -10;
  EvalFrameCondition(o_, &edge);
  EXPECT_EQ(o_->frame, 3);
  EXPECT_EQ(o_->x, ScreenLeft());
  EXPECT_EQ(o_->y, ScreenTop());  // moved back along the velocity
  // No horizontal speed: straight back onto the edge.
  Reset();
  o_->x = ScreenRight() + 50;
  o_->y = -500;
  // Without horizontal speed there is no path to follow back, so only x is corrected, and y stays
  // at -500 despite the vertical speed.
  o_->vx = 0;
  o_->vy = 30;
  EvalFrameCondition(o_, &edge);
  EXPECT_EQ(o_->frame, 4);
  EXPECT_EQ(o_->x, ScreenRight());
  EXPECT_EQ(o_->y, -500);
  // An edge switched off is passed over.
  Reset();
  // -1 turns off the left edge, which would otherwise win as above. The test goes on to the top
  // edge and jumps to frame 1.
  FrameCondition noLeft = Make(70, {1, 2, -1, 4});
  o_->x = ScreenLeft() - 100;
  o_->y = ScreenTop() - 100;
  o_->vx = 0;
  o_->vy = -10;
  EvalFrameCondition(o_, &noLeft);
  EXPECT_EQ(o_->frame, 1);
  EXPECT_EQ(o_->y, ScreenTop());
  // Zoomed out, the view is wider.
  CameraZoom = 0.8f;
  // 51200 is 40960 / 0.8. The 2048 is taken off afterwards on each side, so it does not grow with
  // the zoom.
  EXPECT_EQ(ScreenLeft(), -51200 + 2048);
  EXPECT_EQ(ScreenRight(), 51200 - 2048);
}

}  // namespace

namespace {

// Covers who decides the next stage number, then checks that a type 22 condition sees the result.
// Only arcade mode with the special flag reads the battle table; the other cases keep the number
// until a stage is selected.
TEST(FrameConditions, TheNextStageNumberComesFromTheBattleRowOrTheSelectedStage) {
  // This test has no fixture, so it keeps copies of the globals it is about to change and writes
  // them back at the end.
  const uint32_t mode = GameMode;
  const uint8_t special = SpecialArcade;
  const ArcadeProgress run = SideArcadeProgress[0];
  HumanSide = 0;
  // The stage index picks the row of the battle table, so row 2 has to hold the 17 expected below.
  SideArcadeProgress[0].stageIndex = 2;
  SideArcadeProgress[0].battleTable[2].stage = 17;
  struct Case {
    uint32_t mode;
    uint8_t special;
    int32_t byRules, selected;  // after the match rules, after the stage selected is 9
  };
  // In the first case the table gives 17 and selecting stage 9 does not replace it. In the other
  // two the 5 survives the match rules and then gives way to 9, even with the special flag set
  // outside arcade mode.
  for (Case c : {Case{GameMode::Arcade, 1, 17, 17}, Case{GameMode::Arcade, 0, 5, 9}, Case{GameMode::VsPlayer, 1, 5, 9}}) {
    GameMode = c.mode;
    SpecialArcade = c.special;
    // A start value that is neither 17 nor 9, so an untouched number can be told from one that was
    // written.
    NextStageNumber = 5;
    SetMatchRules();
    EXPECT_EQ(NextStageNumber, c.byRules) << int(c.special);
    TakeSelectedStage(9);
    EXPECT_EQ(NextStageNumber, c.selected) << int(c.special);
    // The stage condition compares with it.
    testsupport::BattleTestWorld world;
    // Four frames are the fewest that make frame 3 a valid jump target.
    BattleObject* o = world.AddFighter(0, testsupport::FileOf({testsupport::MakePattern(
                                              0, std::vector<testsupport::kvt6::Frame>(4, testsupport::StatusFrame(200)))}),
                                       0);
    ASSERT_NE(o, nullptr);
    FrameCondition cond = {};
    cond.IFTP = 22;
    cond.IFPR[0] = 3;
    cond.IFPR[1] = 9;
    EvalFrameCondition(o, &cond);
    // The condition asks for stage 9, so it jumps in the last two cases and leaves frame 0 in the
    // first, where the number is 17.
    EXPECT_EQ(o->frame, c.selected == 9 ? 3 : 0);
  }
  NextStageNumber = 0;
  GameMode = mode;
  SpecialArcade = special;
  SideArcadeProgress[0] = run;
}

}  // namespace
