#pragma once
// The battle camera that follows the fighters (focus, height, zoom and quake), the
// matrices every battle drawing multiplies with, the conversions between world units
// (1/128 pixel) and battle-screen pixels, the screen edges and the draw priority of
// the objects. The camera point is shown at screen pixel (320, 432). Main thread only.
#include <cstdint>

#include "Dxtools/GrpSprite.h"

struct BattleObject;

constexpr float kCameraZoomMin = 0.839895f;  // the widest view
constexpr int kCameraSettleFrames = 30;      // zooming back in waits this long

extern int32_t CameraX, CameraY;  // shown point (with this frame's quake)
extern int32_t CameraBaseX, CameraBaseY;
extern int32_t CameraTargetX, CameraTargetY;
extern float CameraZoom;
extern float CameraZoomTarget;
extern int32_t ZoomSettleFrames;
extern int32_t CameraSnap;  // 1 jump to the target; 2 also no automatic zoom and focus
extern int32_t CameraHold;  // non-zero: no automatic zoom and focus
extern uint8_t CameraFocusSlot;  // 255: every tracked fighter counts
extern uint8_t CameraTrackMask[4];
extern int32_t CameraDeltaX, CameraDeltaY;

extern Matrix4 BattleCameraMatrix;
extern Matrix4 BattleScreenMatrix;
extern Matrix4 BattleViewMatrix;
extern Matrix4 BattleProjMatrix;
extern Matrix4 BattleLookMatrix;
extern Matrix4 BattleTiltMatrix;
extern Matrix4 ObjectShadowMatrix;

void UpdateCamera();
void BuildViewMatrices();
void UpdateCameraFocus();
void UpdateCameraHeight();
void UpdateCameraZoom(int32_t maxY, int32_t maxX, int32_t minX, int32_t minY);
// Moves *value toward target by min(maxStep, max(|d| / 4, minStep)), never past it.
void SmoothApproach(int32_t maxStep, int32_t minStep, int32_t target, int32_t* value);
void ApplyQuake();
// The floor-shadow projection about a light point (world pixels) into ObjectShadowMatrix.
const Matrix4& BuildObjectMatrix(const float point[2]);
// 0 left, 1 right, 2 top, 3 bottom edge of the view in world units; 0 for another value.
int32_t ScreenEdge(int which);
void WorldToScreen(int32_t* x, int32_t* y);
// Battle-screen pixels to the units of a frame-effect command's position on the object.
void ScreenToObjectOffset(const BattleObject* object, int32_t* x, int32_t* y);

// The draw priority rules of a mode; the mode is kept as priorityMode.
void SetDrawPriority(int mode, BattleObject* object);
// An effect that keeps its spawner's draw priority plus or minus one.
void FollowSpawnerPriority(BattleObject* object);
