#include "battle/BattleCamera.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the camera and draw order.

void SetDrawPriority(int mode, BattleObject* object) {
  if (object) object->priorityMode = static_cast<int16_t>(mode);
}

void FollowSpawnerPriority(BattleObject* object) {}

// STAND-IN: replaced by the battle camera.
int32_t CameraX = 0;
int32_t CameraY = 0;
float CameraZoom = 1.0f;
float CameraZoomTarget = 1.0f;
uint8_t CameraFocusSlot = 255;
uint8_t CameraHold = 0;
uint8_t CameraSnap = 0;
uint8_t CameraTrackMask[4] = {};
int32_t ScreenEdge(int edge) { return 0; }
