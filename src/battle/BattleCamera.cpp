/*
 * Follows the fighters with one camera point and zoom, turns these into the drawing matrices,
 * converts between world and screen, and ranks objects for drawing. UpdateCamera measures the
 * tracked fighters, lets the zoom, height and focus steps work out their goals, eases the point
 * along, adds the quake and rebuilds the matrices. The base point is kept apart from the shown
 * point so that quake offsets do not build up. The conversions and ScreenEdge read the same
 * globals, so their answers change with each update.
 */
#include "battle/BattleCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/CharaList.h"
#include "battle/StateMachine.h"
#include "Dxtools/Kvt6Data.h"
#include "scenes/BattleServices.h"
#include "scenes/StoryPlayer.h"

int32_t CameraX = 0, CameraY = 0;
int32_t CameraBaseX = 0, CameraBaseY = 0;
int32_t CameraTargetX = 0, CameraTargetY = 0;
float CameraZoom = 1.0f;
float CameraZoomTarget = 1.0f;
// Zoom updates since the view last had a reason to stay wide; zooming back in waits on it.
int32_t ZoomSettleFrames = 0;
int32_t CameraSnap = 0;
int32_t CameraHold = 0;
uint8_t CameraFocusSlot = 255;
uint8_t CameraTrackMask[4] = {1, 1, 1, 1};
int32_t CameraDeltaX = 0, CameraDeltaY = 0;

Matrix4 BattleCameraMatrix;
Matrix4 BattleScreenMatrix;
Matrix4 BattleViewMatrix;
Matrix4 BattleProjMatrix;
Matrix4 BattleLookMatrix;
Matrix4 BattleTiltMatrix;
Matrix4 ObjectShadowMatrix;

namespace {

constexpr int32_t kFocusSpread = 46080;  // wider than this: the camera centres
constexpr int32_t kFocusReach = 23040;   // a fighter this far from the centre drags it
constexpr int32_t kHeightLift = 10240;
constexpr int32_t kCameraGlobalCounter = 10;

// A fighter the camera may look at: active, standing, in view, not held.
BattleObject* Viewable(int slot) {
  PlayerSlot& s = PlayerSlots[slot];
  if (!s.active) return nullptr;
  BattleObject* f = &s.object;
  if (f->down || f->cameraExcluded == 1 || f->heldByThrow == 1) return nullptr;
  return f;
}

// Viewable and counted for the vertical focus and spread.
BattleObject* Tracked(int slot) {
  BattleObject* f = Viewable(slot);
  if (!f || CameraTrackMask[slot] == 0) return nullptr;
  if (CameraFocusSlot != 255 && CameraFocusSlot != slot) return nullptr;
  return f;
}

float ClampZoom(float z) { return std::clamp(z, kCameraZoomMin, 1.0f); }

// In slow motion the camera moves only on frames divisible by 3, the same frames
// IsSlowMotionSkipFrame lets through.
bool CameraStandsStill() { return Paused || Freeze != 0 || (SlowMotion != 0 && BattleFrame % 3 != 0); }

}  // namespace

void SmoothApproach(int32_t maxStep, int32_t minStep, int32_t target, int32_t* value) {
  if (maxStep == 0 || !value) return;
  // 64-bit, because the distance between two int32 values can overflow 32 bits. With steps 4096
  // and 256, a distance of 8000 moves 2000, 20000 moves 4096, and 100 lands on the target.
  int64_t d = std::llabs(static_cast<int64_t>(target) - *value);
  int64_t step = std::min<int64_t>(maxStep, std::max<int64_t>(d / 4, minStep));
  if (step >= d) *value = target;
  else *value += static_cast<int32_t>(target > *value ? step : -step);
}

void UpdateCamera() {
  const int32_t prevX = CameraX, prevY = CameraY;
  int32_t minX = 200000, maxX = -200000, minY = 200000, maxY = -200000;
  bool any = false;
  for (int slot = 0; slot < kFighterSlots; ++slot) {
    BattleObject* f = Tracked(slot);
    if (!f) continue;
    // This loop also moves fighters: a tracked one is shifted by its edge overlap before it is
    // measured, and an attached object shifts equally so the pair keeps its spacing.
    if (int32_t e = GetStageEdgeOverlap(f)) {
      f->x += e;
      if (f->attachedFlag && f->attachedObject) f->attachedObject->x += e;
    }
    minX = std::min(minX, f->x);
    maxX = std::max(maxX, f->x);
    minY = std::min(minY, f->y);
    maxY = std::max(maxY, f->y);
    any = true;
  }
  // With nobody to track, the point, matrices and deltas all keep their last values.
  if (!any) return;
  if (!CameraStandsStill()) {
    // Starts from the point without last frame's quake; the focus step reads CameraX and would
    // otherwise chase the shake.
    CameraX = CameraBaseX;
    CameraY = CameraBaseY;
    if (CameraSnap != 2 && CameraHold == 0) {
      UpdateCameraZoom(maxY, maxX, minX, minY);
      UpdateCameraHeight();
      UpdateCameraFocus();
    }
    // A snap lasts for one moving frame and stays pending while the camera stands still. With 1 it
    // jumps to the target just worked out, with 2 to the target already stored.
    if (CameraSnap != 0) {
      CameraX = CameraTargetX;
      CameraY = CameraTargetY;
      CameraSnap = 0;
    } else {
      SmoothApproach(4096, 256, CameraTargetX, &CameraX);
      SmoothApproach(4096, 256, CameraTargetY, &CameraY);
    }
    // Must be saved before ApplyQuake shifts the shown point.
    CameraBaseX = CameraX;
    CameraBaseY = CameraY;
    ApplyQuake();
  }
  BuildViewMatrices();
  // Measured on the shown point, so quake movement counts; both deltas are 0 while the camera
  // stands still.
  CameraDeltaX = CameraX - prevX;
  CameraDeltaY = CameraY - prevY;
}

// Uses Viewable rather than Tracked, so horizontally every viewable fighter counts, whatever
// CameraFocusSlot and CameraTrackMask say.
void UpdateCameraFocus() {
  bool any = false;
  int32_t lo = 0, hi = 0;
  for (int slot = 0; slot < kFighterSlots; ++slot) {
    BattleObject* f = Viewable(slot);
    if (!f) continue;
    lo = any ? std::min(lo, f->x) : f->x;
    hi = any ? std::max(hi, f->x) : f->x;
    any = true;
  }
  if (!any) return;
  int32_t target;
  if (hi - lo > kFocusSpread) {
    target = (hi + lo) / 2;
  } else {
    const int32_t c = CameraX;
    // Only the fighter farther from the centre matters. With the camera at 0 and fighters at 0 and
    // 30000, the target is 30000 - 23040 = 6960, which leaves that fighter exactly at the reach;
    // inside the reach the camera stays put.
    int32_t far = std::abs(lo - c) > std::abs(hi - c) ? lo : hi;
    int32_t f = std::abs(far - c);
    if (f > kFocusReach) target = far < c ? c - f + kFocusReach : c + f - kFocusReach;
    else target = c;
  }
  ClampCameraX(target);
}

void UpdateCameraHeight() {
  bool any = false;
  int32_t top = 0, bottom = 0;
  for (int slot = 0; slot < kFighterSlots; ++slot) {
    BattleObject* f = Tracked(slot);
    if (!f) continue;
    if (!any) {
      // Up is negative, so the smallest y is the highest fighter.
      top = std::min(f->y, 1);
      bottom = std::max(f->y, -1000000);
    } else {
      top = std::min(top, f->y);
      bottom = std::max(bottom, f->y);
    }
    any = true;
  }
  if (!any) return;
  int32_t wanted = top + kHeightLift;
  // Once the highest fighter is more than 10240 units (80 pixels) up, the camera aims at the
  // middle of the group instead. Top -30000 and bottom 0 give -15000 + 10240 = -4760.
  if (wanted < 0) wanted = (top + bottom) / 2 + kHeightLift;
  ClampCameraY(wanted);
}

void UpdateCameraZoom(int32_t maxY, int32_t maxX, int32_t minX, int32_t minY) {
  const int32_t width = maxX - minX, height = maxY - minY;
  float zoom = CameraZoom, target = CameraZoomTarget;
  int32_t n = ZoomSettleFrames;
  if (width >= 57600) {
    // Falls in a straight line from 1.0 at a width of 57600 to kCameraZoomMin at 93440; a width of
    // 75520 gives about 0.92.
    float h = static_cast<float>(1.0 - (width - 57600) * 0.16010498687664043 / 35840.0);
    // Widening starts at once, by at most 0.03 per call, and restarts the settle count. Narrowing
    // only raises the target and is left to the delayed step below.
    if (zoom > h) {
      zoom = std::max(zoom - 0.03f, h);
      zoom = ClampZoom(zoom);
      target = zoom;
      n = 0;
    } else {
      target = ClampZoom(h);
      if (zoom == target) n = 0;
    }
  }
  if (height >= 35840) {
    // Fits the height into 35840 units: a height of 40000 gives 0.896. Setting the target to the
    // zoom itself blocks any zooming in while the fighters are this far apart.
    float h2 = 35840.0f / static_cast<float>(height);
    if (zoom > h2) zoom = std::max(zoom - 0.01f, h2);
    zoom = ClampZoom(zoom);
    target = zoom;
    n = 0;
  }
  // These limits lie below the 57600 and 35840 that widen the view; the gap keeps the zoom from
  // flickering when fighters hover near one limit.
  if (zoom < 1.0f && width < 55040 && height < 29440) target = 1.0f;
  // Closes a sixteenth of the gap per call but at least 0.002, so that it does not crawl near the
  // end. A reset stores 1, so this begins on the 31st call after it.
  if (n > kCameraSettleFrames && zoom < target) zoom = std::min(zoom + std::max((target - zoom) * 0.0625f, 0.002f), 1.0f);
  // The counter overrides the automatic zoom: 1 forces full size, 2 the widest view, and other
  // non-zero values drop the easing.
  switch (GlobalUseCounters[kCameraGlobalCounter]) {
    case 0:
      break;
    case 1:
      zoom = target = 1.0f;
      break;
    case 2:
      target = kCameraZoomMin;
      zoom = target;
      break;
    default:
      zoom = target;
      break;
  }
  ZoomSettleFrames = n + 1;
  // The event zoom replaces the shown zoom but not the target. Its lower bound keeps the divisions
  // by CameraZoom elsewhere away from zero.
  if (EventZoomActive != 0) zoom = EventZoom <= kCameraZoomMin ? kCameraZoomMin : EventZoom;
  CameraZoom = zoom;
  CameraZoomTarget = target;
}

void ApplyQuake() {
  const int s = ScreenShake;
  // World offsets are divided by the zoom so that a shake covers the same number of pixels at any
  // zoom.
  const float k = 1.0f / CameraZoom;
  if (s != 0) {
    const int phase = s & 3;
    if (ScreenShakeKind == 0) {
      static constexpr int kRows[4] = {0, 4, 8, 4};
      // The low two bits of the shake value pick the step and its size sets the strength: 10 gives
      // 160 * 8 = 1280 units, or 10 pixels at zoom 1.
      int d = std::clamp(s * 16, 128, 256);
      CameraY -= static_cast<int32_t>(k * static_cast<float>(d * kRows[phase]));
    } else if (ScreenShakeKind == 1) {
      static constexpr int kRows[4] = {0, 5, 0, -5};
      int d = std::clamp(s * 16, 128, 512);
      CameraX -= static_cast<int32_t>(k * static_cast<float>(d * kRows[phase]));
    }
  }
  if (StoryShake.active) {
    CameraX -= static_cast<int32_t>(k * static_cast<float>(StoryShake.offsetX * 96));
    CameraY -= static_cast<int32_t>(k * static_cast<float>(StoryShake.offsetY * 96));
  }
}

void BuildViewMatrices() {
  BattleCameraMatrix = IdentityMatrix();
  // Translation comes before scaling so that the zoom works about the camera point; the screen
  // matrix then puts that point at its fixed pixel.
  MultiplyTranslation(&BattleCameraMatrix, -static_cast<float>(CameraX) / 128.0f, -static_cast<float>(CameraY) / 128.0f,
                      0.0f);
  MultiplyScaling(&BattleCameraMatrix, CameraZoom, CameraZoom, 1.0f);
  BattleScreenMatrix = IdentityMatrix();
  MultiplyTranslation(&BattleScreenMatrix, 320.0f, 432.0f, 0.0f);
  MatrixMultiply(&BattleViewMatrix, BattleCameraMatrix, BattleScreenMatrix);

  MatrixPerspectiveFovLH(&BattleProjMatrix, 1.1344640f, 1.0f, 0.1f, 1000.0f);
  const float up[3] = {0.0f, 1.0f, 0.0f}, origin[3] = {0.0f, 0.0f, 0.0f};
  // The eye stands back by the projection's y scale, the cotangent of half the view angle, so one
  // unit in the plane z = 0 fills half the view.
  const float lookEye[3] = {0.0f, 0.0f, -BattleProjMatrix.m[1][1]};
  MatrixLookAtLH(&BattleLookMatrix, lookEye, origin, up);

  Matrix4 tiltProj, tiltLook;
  MatrixPerspectiveFovLH(&tiltProj, 1.3089969f, 1.0f, 0.02f, 2000.0f);
  // Here the eye is on the positive z side, opposite to the look matrix above.
  const float tiltEye[3] = {0.0f, 0.0f, tiltProj.m[1][1]};
  MatrixLookAtLH(&tiltLook, tiltEye, origin, up);
  BattleTiltMatrix = IdentityMatrix();
  MultiplyScaling(&BattleTiltMatrix, 1.0f / 256.0f, 1.0f / 256.0f, 1.0f / 1024.0f);
  MatrixMultiply(&BattleTiltMatrix, BattleTiltMatrix, tiltLook);
  MatrixMultiply(&BattleTiltMatrix, BattleTiltMatrix, tiltProj);
  MultiplyScaling(&BattleTiltMatrix, 256.0f, 256.0f, 1.0f);
}

const Matrix4& BuildObjectMatrix(const float point[2]) {
  const float px = point[0], py = point[1];
  // Returns the shared ObjectShadowMatrix, so the next call overwrites an earlier result.
  // BuildViewMatrices must have run first, because its look and projection matrices are used here.
  Matrix4& m = ObjectShadowMatrix;
  m = IdentityMatrix();
  MultiplyRotationX(&m, 1.5707964f);
  MultiplyTranslation(&m, -px, -py, 0.0f);
  MultiplyScaling(&m, 0.0015625f, 0.0015625f, 0.0015625f);
  MatrixMultiply(&m, m, BattleLookMatrix);
  MatrixMultiply(&m, m, BattleProjMatrix);
  // A z scale of 0 flattens the result; x and y undo the earlier 1/640 before the point is moved
  // back.
  MultiplyScaling(&m, 640.0f, 640.0f, 0.0f);
  MultiplyTranslation(&m, px, py, 0.0f);
  return m;
}

int32_t ScreenEdge(int which) {
  // Offsets from the camera point at zoom 1: 320 pixels to each side, 424 up and 56 down. Dividing
  // by the zoom widens them, while the 16-pixel inset at the left and right stays fixed.
  static constexpr int32_t kEdges[4] = {-40960, 40960, -54272, 7168};
  if (which < 0 || which > 3) return 0;
  int32_t v = kEdges[which];
  if (CameraZoom != 1.0f) v = static_cast<int32_t>(static_cast<float>(v) / CameraZoom);
  switch (which) {
    case 0:
      return CameraX + v + 2048;
    case 1:
      return CameraX + v - 2048;
    default:
      return CameraY + v;
  }
}

void WorldToScreen(int32_t* x, int32_t* y) {
  // The shift divides by 128 and rounds down, also for negative distances. CameraZoom is not
  // applied, so the result matches the drawn position only at zoom 1.
  if (x) *x = ((*x - CameraX) >> 7) + 320;
  if (y) *y = ((*y - CameraY) >> 7) + 432;
}

void ScreenToObjectOffset(const BattleObject* object, int32_t* x, int32_t* y) {
  if (!object || !x || !y) return;
  int32_t dx = CameraX + *x * 128 - object->x - 40960;
  int32_t dy = *y * 128 + CameraY - object->y - 55296;
  // With camera and object at 0, pixel x 330 is 1280 units away, which becomes 5 for kind 0 and 10
  // for kind 1; other kinds keep world units.
  const int kind = CurrentFrameOf(object).AFGP_kind;
  if (kind == 0) {
    dx >>= 8;
    dy >>= 8;
  } else if (kind == 1) {
    dx >>= 7;
    dy >>= 7;
  }
  if (object->facing == 1) dx = -dx;
  *x = dx;
  *y = dy;
}

namespace {

// Modes 3 to 12 give 141 down to 132, and modes 13 to 22 give 112 down to 103. An unknown mode, or
// 23 and 24 without a spawner, leaves the priority unchanged.
void SetEffectPriority(int mode, BattleObject* o) {
  if (mode == 1) o->drawPriority = 143;
  else if (mode == 2) o->drawPriority = 98;
  else if (mode == 0 || (mode >= 3 && mode <= 12)) o->drawPriority = static_cast<int16_t>(144 - mode);
  else if (mode >= 13 && mode <= 22) o->drawPriority = static_cast<int16_t>(125 - mode);
  else if (mode == 23 && o->spawner) o->drawPriority = static_cast<int16_t>(o->spawner->drawPriority + 1);
  else if (mode == 24 && o->spawner) o->drawPriority = static_cast<int16_t>(o->spawner->drawPriority - 1);
  else if (mode == 25) o->drawPriority = 15;
  else if (mode == 26) o->drawPriority = 144;
}

void SetFighterPriority(int mode, BattleObject* o) {
  const int16_t p = o->drawPriority;
  if (mode == 1) {
    for (PlayerSlot& s : PlayerSlots) {
      BattleObject& other = s.object;
      // Only fighters ranked level with this one or above give way: 128 becomes 124, and none ends
      // below 113.
      if (!s.active || &other == o || other.drawPriority < p) continue;
      other.drawPriority = other.drawPriority > 117 ? static_cast<int16_t>(other.drawPriority - 4) : 113;
    }
    o->drawPriority = 128;
  } else if (mode == 2) {
    bool giant = false;
    for (PlayerSlot& s : PlayerSlots) {
      BattleObject& other = s.object;
      if (!s.active || &other == o || other.drawPriority > p) continue;
      // A giant keeps its own priority, and the object then takes 116 instead of 113.
      if (GetCharaGiantFlag(&other) != 0) {
        giant = true;
        continue;
      }
      other.drawPriority = other.drawPriority < 124 ? static_cast<int16_t>(other.drawPriority + 4) : 128;
    }
    o->drawPriority = giant ? 116 : 113;
  }
}

}  // namespace

// For a fighter this can also change the other fighters' priorities, so the order of calls
// matters. Kinds other than system, effect and fighter only have the mode stored.
void SetDrawPriority(int mode, BattleObject* object) {
  if (!object) return;
  object->priorityMode = static_cast<int16_t>(mode);
  if (object->kind == kObjectSystem) object->drawPriority = 112;
  else if (object->kind == kObjectEffect) SetEffectPriority(mode, object);
  else if (object->kind == kObjectFighter) SetFighterPriority(mode, object);
}

// Modes 23 and 24 copy the spawner's priority at the moment of the call, so they must be applied
// again after it changes.
void FollowSpawnerPriority(BattleObject* object) {
  if (!object || object->kind != kObjectEffect) return;
  if (object->priorityMode == 23 || object->priorityMode == 24) SetEffectPriority(object->priorityMode, object);
}
