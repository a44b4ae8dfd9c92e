// The battle camera: horizontal focus, wanted height, zoom out and back, quakes,
// snapping, screen edges, the camera counter and event zoom, the matrices against
// points worked out by hand, and the draw priority rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "battle/BattleCamera.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "formats/battle_tables_writer.h"

namespace {

using testsupport::CharaSelectEntryPlan;
using testsupport::CharaSelectPlan;

// The camera works on global variables, so each test must begin and end with a reset. Table tests
// also call SetUp by hand between rows, because a row would otherwise start from the zoom,
// position and fighters of the one before.
class Camera : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(PlayerSlots, 0, sizeof PlayerSlots);
    ResetBattleGlobals();
    ResetCameraEffects();
    std::memset(GlobalUseCounters, 0, sizeof GlobalUseCounters);
    // Fighters outside the mask do not count for the camera height, so all of them are let in by
    // default.
    for (uint8_t& b : CameraTrackMask) b = 1;
    EventZoomActive = 0;
    Paused = 0;
    Freeze = 0;
    SlowMotion = 0;
  }
  void TearDown() override {
    std::memset(PlayerSlots, 0, sizeof PlayerSlots);
    ResetBattleGlobals();
    ResetCameraEffects();
    FreeCharaList();
  }
  // Fills in only what the camera needs to see a fighter and relies on SetUp having zeroed the
  // rest. The pointer leads into PlayerSlots itself, so a test can set further flags such as down
  // through it.
  static BattleObject* Fighter(int slot, int32_t x, int32_t y = 0) {
    PlayerSlots[slot].active = 1;
    BattleObject* f = &PlayerSlots[slot].object;
    f->kind = kObjectFighter;
    f->slot = static_cast<uint8_t>(slot);
    f->x = x;
    f->y = y;
    return f;
  }
};

// Up to 46,080 apart, twice 23,040, the camera moves only as far as it must to have the farther
// fighter within 23,040. From 5,000 a fighter at -20,000 is 25,000 away, 1,960 too far, so the
// target is 3,040. One unit wider and the midpoint is used, here -13,919 / 2 = -6,959 with the
// fraction dropped.
TEST_F(Camera, FocusCentresWideFightersAndIsDraggedByAFarOne) {
  struct Case {
    int32_t cameraX, lo, hi, target;
  } cases[] = {
      {0, -30000, 16081, -6959},  // 46,081 apart: the midpoint
      {0, -30000, 16080, -6960},  // 46,080: the farther one 30,000 out drags by 6,960
      {0, -20000, 20000, 0},      // both within 23,040
      {5000, -20000, 20000, 3040},
      {0, 0, 23041, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    CameraX = c.cameraX;
    Fighter(0, c.lo);
    Fighter(1, c.hi);
    Fighter(2, 200000)->down = 1;  // not looked at
    Fighter(3, -200000)->heldByThrow = 1;
    UpdateCameraFocus();
    EXPECT_EQ(CameraTargetX, c.target) << c.lo << ".." << c.hi << " from " << c.cameraX;
  }
}

// Up is negative. The height stays 0 until the highest fighter is more than 10,240 up; then it is
// the midpoint of the highest and lowest plus 10,240, held between 0 and the top limit. For
// -40,000 and 0 that is -20,000 + 10,240 = -9,760.
TEST_F(Camera, WantedHeightLiftsOnlyOnceAFighterIsHigh) {
  struct Case {
    int32_t y0, y1, wanted;
  } cases[] = {
      {0, 0, 0},  // 10,240 below the ground: held at 0
      {-10240, 0, 0},
      {-20000, 0, 0},  // top + 10,240 is negative: the midpoint + 10,240 = 240, held at 0
      {-30000, -20000, -14760},
      {-40000, 0, -9760},
      {-60000, -50000, -44760 + 1240},  // the top limit at zoom 1 is -43,520
      {500, -30000, -4510},  // (-30,000 + 500) / 2 + 10,240
  };
  for (const Case& c : cases) {
    SetUp();
    Fighter(0, 0, c.y0);
    Fighter(1, 0, c.y1);
    UpdateCameraHeight();
    EXPECT_EQ(CameraTargetY, c.wanted) << c.y0 << ", " << c.y1;
  }
  // A fighter out of the track mask or the focus does not count.
  SetUp();
  Fighter(0, 0, 0);
  Fighter(1, 0, -30000);
  UpdateCameraHeight();
  EXPECT_EQ(CameraTargetY, -4760);
  CameraTrackMask[1] = 0;
  UpdateCameraHeight();
  EXPECT_EQ(CameraTargetY, 0);
  // The mask is put back first, so that the next result can only come from the focus slot. With a
  // focus slot set, that fighter alone decides: -30,000 + 10,240 = -19,760 for slot 1.
  CameraTrackMask[1] = 1;
  CameraFocusSlot = 0;
  UpdateCameraHeight();
  EXPECT_EQ(CameraTargetY, 0);
  CameraFocusSlot = 1;
  UpdateCameraHeight();
  EXPECT_EQ(CameraTargetY, -19760);
}

// The horizontal limit is 67,584 less half the visible width, 40,960 / zoom: 26,624 at zoom 1 and
// 67,584 - 48,768 = 18,816 at the widest. The wider view also has to stay lower, so the top limit
// comes down from -43,520 to -31,808.
TEST_F(Camera, ClampsKeepTheViewInsideTheStage) {
  struct Case {
    float zoom;
    int32_t x, targetX;
    uint8_t edge;
    int32_t y, targetY;
  } cases[] = {
      {1.0f, 0, 0, 0, 500, 0},
      {1.0f, 30000, 26624, 2, -43519, -43519},
      {1.0f, -30000, -26624, 1, -50000, -43520},
      {kCameraZoomMin, 20000, static_cast<int32_t>(67584 - static_cast<int32_t>(1.0f / kCameraZoomMin * 40960)), 2,
       -40000, -31808},  // (1 / 0.839895 - 1) x 61,440 - 43,520 = -31,808.4
  };
  for (const Case& c : cases) {
    CameraZoom = c.zoom;
    ClampCameraX(c.x);
    EXPECT_EQ(CameraTargetX, c.targetX) << c.x << " at " << c.zoom;
    // The edge is 1 when held at the left, 2 at the right and 0 when the position was free.
    EXPECT_EQ(CameraEdgeReached, c.edge) << c.x << " at " << c.zoom;
    EXPECT_EQ(ClampCameraY(c.y), std::min(c.targetY, 0)) << c.y << " at " << c.zoom;
    EXPECT_EQ(CameraTargetY, std::min(c.targetY, 0));
  }
  // Zoom steps: 0 and 1 jump to a zoom, others jump without automatic zoom.
  EXPECT_EQ(SetCameraZoomStep(1), 0);
  EXPECT_FLOAT_EQ(CameraZoom, kCameraZoomMin);
  EXPECT_EQ(CameraSnap, 1);
  EXPECT_EQ(SetCameraZoomStep(0), 0);
  EXPECT_FLOAT_EQ(CameraZoom, 1.0f);
  EXPECT_EQ(SetCameraZoomStep(5), 4);
  EXPECT_EQ(CameraSnap, 2);
}

// From zoom 1, five steps of 0.03 reach 0.85. The sixth would give 0.82 and is held at the limit
// instead. While widening, the target goes along with the zoom and the settle count is set to 1 on
// each call, so the wait before zooming back begins anew.
TEST_F(Camera, ZoomWidensInStepsOfThreeHundredthsNeverBelowTheWidest) {
  const float expected[] = {0.97f, 0.94f, 0.91f, 0.88f, 0.85f, kCameraZoomMin, kCameraZoomMin};
  for (float z : expected) {
    UpdateCameraZoom(0, 93440, 0, 0);
    EXPECT_NEAR(CameraZoom, z, 1e-5);
    EXPECT_FLOAT_EQ(CameraZoomTarget, CameraZoom);
    EXPECT_EQ(ZoomSettleFrames, 1);
  }
  // The float comparison above tolerates a tiny rounding error; this one makes sure that it is
  // never on the low side.
  EXPECT_GE(CameraZoom, kCameraZoomMin);
  // Wider still is no wider; 57,600 apart wants no zoom at all.
  UpdateCameraZoom(0, 200000, -200000, 0);
  EXPECT_FLOAT_EQ(CameraZoom, kCameraZoomMin);
  // Brings the zoom back from the limit to 1, or the next check would only see it waiting to
  // settle.
  SetUp();
  UpdateCameraZoom(0, 57600, 0, 0);
  EXPECT_FLOAT_EQ(CameraZoom, 1.0f);
  // High fighters zoom out by a hundredth per frame.
  UpdateCameraZoom(40000, 0, 0, 0);
  EXPECT_NEAR(CameraZoom, 0.99f, 1e-6);
}

// The zoom holds still for 31 calls, although the target is back at 1 by then, and moves on the
// 32nd: 0.1 / 16 = 0.00625 on top of 0.9.
TEST_F(Camera, ZoomReturnsAfterThirtySettleFramesByASixteenthOfTheGap) {
  CameraZoom = CameraZoomTarget = 0.9f;
  ZoomSettleFrames = 0;
  for (int i = 0; i < 31; ++i) UpdateCameraZoom(0, 1000, 0, 0);
  EXPECT_FLOAT_EQ(CameraZoom, 0.9f);
  EXPECT_FLOAT_EQ(CameraZoomTarget, 1.0f);
  UpdateCameraZoom(0, 1000, 0, 0);
  EXPECT_NEAR(CameraZoom, 0.9f + 0.1f * 0.0625f, 1e-6);
  // Close to the target the step is at least 0.002, and the zoom stops at 1.
  CameraZoom = 0.995f;
  UpdateCameraZoom(0, 1000, 0, 0);
  EXPECT_NEAR(CameraZoom, 0.997f, 1e-6);
  CameraZoom = 0.999f;
  UpdateCameraZoom(0, 1000, 0, 0);
  EXPECT_FLOAT_EQ(CameraZoom, 1.0f);
}

// Each row starts from a state that would lead elsewhere without the counter: value 1 zooms in on
// a wide scene, 2 zooms out on a narrow one, and 3 skips the settle wait.
TEST_F(Camera, CounterTenAndEventZoomOverrideTheZoom) {
  struct Case {
    int32_t counter;
    float zoomBefore;
    int32_t width;
    float zoom, target;
  } cases[] = {
      {1, 0.9f, 93440, 1.0f, 1.0f},
      {2, 1.0f, 0, kCameraZoomMin, kCameraZoomMin},
      {3, 0.9f, 1000, 1.0f, 1.0f},  // the zoom jumps to the target at once
  };
  for (const Case& c : cases) {
    SetUp();
    CameraZoom = CameraZoomTarget = c.zoomBefore;
    GlobalUseCounters[10] = c.counter;
    UpdateCameraZoom(0, c.width, 0, 0);
    EXPECT_FLOAT_EQ(CameraZoom, c.zoom) << c.counter;
    EXPECT_FLOAT_EQ(CameraZoomTarget, c.target) << c.counter;
  }
  SetUp();
  EventZoomActive = 1;
  EventZoom = 0.95f;
  UpdateCameraZoom(0, 0, 0, 0);
  EXPECT_FLOAT_EQ(CameraZoom, 0.95f);
  // An event zoom is taken at once, but it is still held to the widest zoom allowed.
  EventZoom = 0.5f;
  UpdateCameraZoom(0, 0, 0, 0);
  EXPECT_FLOAT_EQ(CameraZoom, kCameraZoomMin);
}

// Kind 0 shifts the picture vertically and kind 1 sideways, to opposite sides for s = 1 and 3. The
// shift is divided by the zoom, so -512 becomes -1,024 at zoom 0.5 and looks equally large on the
// screen. Kind 2 does not move the point.
TEST_F(Camera, QuakesMoveTheShownPointOnly) {
  struct Case {
    int kind, s;
    float zoom;
    int32_t dx, dy;
  } cases[] = {
      {0, 5, 1.0f, 0, -512},  // 80 raised to 128, s mod 4 = 1
      {0, 4, 1.0f, 0, 0},
      {0, 18, 1.0f, 0, -2048},
      {0, 5, 0.5f, 0, -1024},
      {1, 1, 1.0f, -640, 0},
      {1, 3, 1.0f, 640, 0},
      {1, 41, 1.0f, -2560, 0},  // 512 at most
      {2, 5, 1.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    CameraZoom = c.zoom;
    ScreenShakeKind = static_cast<int16_t>(c.kind);
    ScreenShake = static_cast<int16_t>(c.s);
    ApplyQuake();
    EXPECT_EQ(CameraX, c.dx) << c.kind << "/" << c.s;
    EXPECT_EQ(CameraY, c.dy) << c.kind << "/" << c.s;
  }
  // The next update starts from the point without the quake.
  SetUp();
  Fighter(0, -1000);
  Fighter(1, 1000);
  CameraHold = 1;  // no focus: the point stays at 0
  ScreenShake = 5;
  UpdateCamera();
  EXPECT_EQ(CameraBaseY, 0);
  EXPECT_EQ(CameraY, -512);
  // The delta is the change of the shown point, quake included: -512 when the quake sets in and
  // +512 when the point returns to 0.
  EXPECT_EQ(CameraDeltaY, -512);
  ScreenShake = 4;
  UpdateCamera();
  EXPECT_EQ(CameraY, 0);
  EXPECT_EQ(CameraDeltaY, 512);
}

// The first update must ignore the wide spread of 65,000 and clear the snap, which lets the second
// one zoom and glide again.
TEST_F(Camera, SnapTwoJumpsWithoutZoomOnceThenTheCameraIsSmoothAgain) {
  Fighter(0, 0);
  Fighter(1, 65000);
  CameraTargetX = 1234;
  CameraSnap = 2;
  UpdateCamera();
  EXPECT_EQ(CameraX, 1234);
  EXPECT_FLOAT_EQ(CameraZoom, 1.0f);
  EXPECT_EQ(CameraSnap, 0);
  UpdateCamera();
  EXPECT_NEAR(CameraZoom, 0.97f, 1e-6);
  EXPECT_EQ(CameraTargetX, 25358);  // 32,500 held inside the stage at zoom 0.97
  EXPECT_EQ(CameraX, 1234 + 4096);  // a quarter of the way, at most 4,096
  // The arguments are the largest step, the smallest step and the target. From 5,330 to 100 the
  // gap is 5,230, and a quarter of it, 1,307, lies between the two bounds.
  SmoothApproach(4096, 256, 100, &CameraX);
  EXPECT_EQ(CameraX, 5330 - 1307);
  int32_t v = 0;
  // A quarter of 100 is below the smallest step of 256, and 256 would overshoot, so the value
  // lands on the target. With a largest step of 0 it does not move at all.
  SmoothApproach(4096, 256, 100, &v);
  EXPECT_EQ(v, 100);  // never past the target
  SmoothApproach(0, 256, 5000, &v);
  EXPECT_EQ(v, 100);
}

// The fighter is pushed back by 4,464, and the object attached to it must shift by the same
// amount, or the two would come apart.
TEST_F(Camera, TheCameraPushesFightersInsideTheStageEvenWhileStill) {
  BattleObject* f = Fighter(0, 70000);
  BattleObject held{};
  held.x = 1000;
  f->attachedObject = &held;
  f->attachedFlag = 1;
  Fighter(1, 0);
  Paused = 1;
  CameraX = CameraBaseX = 77;
  UpdateCamera();
  EXPECT_EQ(f->x, 65536);
  EXPECT_EQ(held.x, 1000 - 4464);
  EXPECT_EQ(CameraX, 77);
  EXPECT_EQ(CameraDeltaX, 0);
  // The matrix is still built while paused. It works in pixels of 128 units each, with the
  // translation in the fourth row.
  EXPECT_FLOAT_EQ(BattleCameraMatrix.m[3][0], -77.0f / 128.0f);
  // Nobody to look at: nothing moves, no matrices.
  SetUp();
  Fighter(0, 0)->down = 1;
  CameraX = 500;
  CameraDeltaX = 9;
  UpdateCamera();
  EXPECT_EQ(CameraX, 500);
  // The old delta is left as it was, unlike in the paused case, where it becomes 0.
  EXPECT_EQ(CameraDeltaX, 9);
}

// Half the screen is 320 pixels of 128 units, 40,960 at zoom 1, and the side edges lie 2,048
// inside it. Numbers outside 0 to 3 give 0.
TEST_F(Camera, ScreenEdgesAndScreenPoints) {
  struct Case {
    float zoom;
    int which;
    int32_t edge;
  } cases[] = {
      {1.0f, 0, -38912},
      {1.0f, 1, 38912},
      {1.0f, 2, -54272},
      {1.0f, 3, 7168},
      {kCameraZoomMin, 0, static_cast<int32_t>(-40960.0f / kCameraZoomMin) + 2048},
      {kCameraZoomMin, 1, static_cast<int32_t>(40960.0f / kCameraZoomMin) - 2048},
      {1.0f, 4, 0},
      {1.0f, -1, 0},
  };
  for (const Case& c : cases) {
    CameraZoom = c.zoom;
    EXPECT_EQ(ScreenEdge(c.which), c.edge) << c.which << " at " << c.zoom;
  }
  CameraZoom = kCameraZoomMin;
  EXPECT_EQ(ScreenEdge(0), -48768 + 2048);  // trunc(-40960 / 0.839895) = -48768
  CameraZoom = 1.0f;
  CameraX = 1280;
  CameraY = -1280;
  // Across, 12,800 / 128 = 100 right of the centre at 320. Down, the shift rounds towards minus
  // infinity, so -129 gives -2 from the ground line at 432, where a plain division would give -1.
  int32_t x = 12800 + 1280, y = -129 - 1280;
  WorldToScreen(&x, &y);
  EXPECT_EQ(x, 420);
  EXPECT_EQ(y, 430);  // -129 >> 7 = -2
  BattleObject o{};
  o.x = 1280;
  int32_t dx = 330, dy = 432;
  ScreenToObjectOffset(&o, &dx, &dy);  // a sprite frame: halved again
  // This comes to 1,280 >> 8 = 5, and dy to -1,280 >> 8 = -5. Facing the other way mirrors dx
  // only. Both values are input and output, so they are set again before the second call.
  EXPECT_EQ(dx, (1280 + 330 * 128 - 1280 - 40960) >> 8);
  EXPECT_EQ(dy, (432 * 128 - 1280 - 55296) >> 8);
  o.facing = 1;
  dx = 330;
  dy = 432;
  ScreenToObjectOffset(&o, &dx, &dy);
  EXPECT_EQ(dx, -5);
}

// The shadow and tilt matrices are perspective ones, so w is not 1 and a point can be compared
// only after the division.
Vec4 Project(const Matrix4& m, float x, float y, float z) {
  Vec4 v = TransformPoint(m, x, y, z);
  return Vec4{v.x / v.w, v.y / v.w, v.z / v.w, 1.0f};
}

// BuildViewMatrices reads the camera globals, so they are set first. In pixels the camera stands
// at (100, -10).
TEST_F(Camera, MatricesTakePointsWhereWorkedOutByHand) {
  CameraX = 12800;
  CameraY = -1280;
  CameraZoom = 0.5f;
  BuildViewMatrices();
  Vec4 v = TransformPoint(BattleViewMatrix, 200, 0, 0);
  EXPECT_FLOAT_EQ(v.x, 370.0f);  // (200 - 100) / 2 + 320
  EXPECT_FLOAT_EQ(v.y, 437.0f);  // (0 + 10) / 2 + 432

  // The look-at stands p = 1 / tan 32.5 deg in front: a translation by p in z.
  const float p = 1.5696856f;
  EXPECT_NEAR(BattleProjMatrix.m[1][1], p, 1e-5);
  EXPECT_NEAR(BattleLookMatrix.m[3][2], p, 1e-5);

  // The shadow about (0, -200): the foot stays, a point 640 up lies 200 / (p - 1)
  // below it, scaled out by p / (p - 1).
  const float point[2] = {0.0f, -200.0f};
  // With h the height in units of 640, the rows follow 200h / (p - h): h = 1 gives 200 / 0.5697 =
  // 351.07 and h = -0.5 gives -48.3. For the x of 64, the factor p / (p - 1) is 2.755, giving
  // 176.35.
  const Matrix4& s = BuildObjectMatrix(point);
  struct Case {
    float x, y, sx, sy;
  } cases[] = {
      {0, 0, 0, 0},
      {100, 0, 100, 0},
      {0, -640, 0, 351.0748f},
      {64, -640, 176.3464f, 351.0748f},
      {0, 320, 0, -200.0f / (2 * p + 1)},  // below the foot it bends back up
  };
  for (const Case& c : cases) {
    Vec4 r = Project(s, c.x, c.y, 0);
    EXPECT_NEAR(r.x, c.sx, 0.01) << c.x << ", " << c.y;
    EXPECT_NEAR(r.y, c.sy, 0.01) << c.x << ", " << c.y;
  }

  // The tilt: seen from +q, so depth 0 comes out mirrored in x at its own size and
  // a point 1024 q nearer at half the size.
  const float q = 1.3032254f;
  struct Tilt {
    float x, y, z, sx, sy;
  } tilts[] = {{10, 20, 0, -10, 20}, {100, 50, -1024 * q, -50, 25}, {0, 0, 0, 0, 0}};
  for (const Tilt& t : tilts) {
    Vec4 r = Project(BattleTiltMatrix, t.x, t.y, t.z);
    EXPECT_NEAR(r.x, t.sx, 0.01) << t.x << ", " << t.y << ", " << t.z;
    EXPECT_NEAR(r.y, t.sy, 0.01) << t.x << ", " << t.y << ", " << t.z;
  }
}

// Lower numbers are in front. Mode 2 sends the fighter to 113, or to 116 against a giant, and mode
// 1 sends it to 128. An opponent that has to make room moves by 4 but not past 128: 123 becomes
// 127, 125 would be 129 and becomes 128. Mode 5 moves nobody but is still recorded.
TEST_F(Camera, FighterPrioritiesToTheFrontAndBack) {
  CharaSelectPlan list;
  CharaSelectEntryPlan giant = CharaSelectEntryPlan::Of(1, "Titan", "titan");
  giant.giantFlag = "1";
  list.entries = {CharaSelectEntryPlan::Of(0, "Kestrel", "kestrel"), giant};
  // The giant flag is looked up in the character list, so the list has to be loaded before the
  // first priority call.
  LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
  struct Case {
    int mode;
    int16_t own, other;
    uint8_t otherChara;
    int16_t ownAfter, otherAfter;
  } cases[] = {
      {2, 128, 125, 0, 113, 128},
      {2, 128, 123, 0, 113, 127},
      {2, 128, 125, 1, 116, 125},  // a giant keeps its place
      {2, 120, 125, 0, 113, 125},  // in front already: untouched
      {1, 120, 128, 0, 128, 124},
      {1, 110, 117, 0, 128, 113},
      {1, 128, 120, 0, 128, 120},
      {5, 128, 120, 0, 128, 120},
  };
  for (const Case& c : cases) {
    std::memset(PlayerSlots, 0, sizeof PlayerSlots);
    BattleObject* f = Fighter(0, 0);
    BattleObject* o = Fighter(1, 0);
    f->drawPriority = c.own;
    o->drawPriority = c.other;
    o->chara = c.otherChara;
    SetDrawPriority(c.mode, f);
    EXPECT_EQ(f->drawPriority, c.ownAfter) << c.mode << " " << c.own << "/" << c.other;
    EXPECT_EQ(o->drawPriority, c.otherAfter) << c.mode << " " << c.own << "/" << c.other;
    EXPECT_EQ(f->priorityMode, c.mode);
  }
}

// The start value 50 marks the rows where nothing is changed: mode 27, an unknown kind, and mode
// 23 without a spawner. Modes 23 and 24 take the spawner's 130 plus and minus one.
TEST_F(Camera, EffectPrioritiesByModeAndTheSpawnersThatTheyFollow) {
  BattleObject spawner{};
  spawner.drawPriority = 130;
  struct Case {
    uint8_t kind;
    int mode;
    bool withSpawner;
    int16_t after;
  } cases[] = {
      {kObjectEffect, 1, true, 143},  {kObjectEffect, 2, true, 98},   {kObjectEffect, 0, true, 144},
      {kObjectEffect, 3, true, 141},  {kObjectEffect, 12, true, 132}, {kObjectEffect, 13, true, 112},
      {kObjectEffect, 22, true, 103}, {kObjectEffect, 23, true, 131}, {kObjectEffect, 24, true, 129},
      {kObjectEffect, 23, false, 50}, {kObjectEffect, 25, true, 15},  {kObjectEffect, 26, true, 144},
      {kObjectEffect, 27, true, 50},  {kObjectSystem, 1, true, 112},  {240, 1, true, 50},
  };
  for (const Case& c : cases) {
    BattleObject e{};
    e.kind = c.kind;
    e.drawPriority = 50;
    e.spawner = c.withSpawner ? &spawner : nullptr;
    SetDrawPriority(c.mode, &e);
    EXPECT_EQ(e.drawPriority, c.after) << int(c.kind) << " mode " << c.mode;
    EXPECT_EQ(e.priorityMode, c.mode);
  }
  BattleObject e{};
  e.kind = kObjectEffect;
  e.spawner = &spawner;
  SetDrawPriority(24, &e);
  spawner.drawPriority = 140;
  // Mode 24 is worked out again from the spawner's new 140. Mode 3 gives the same 141 for a
  // spawner at 130 or 140, so following leaves it alone.
  FollowSpawnerPriority(&e);
  EXPECT_EQ(e.drawPriority, 139);
  SetDrawPriority(3, &e);
  FollowSpawnerPriority(&e);
  EXPECT_EQ(e.drawPriority, 141);
}

}  // namespace
