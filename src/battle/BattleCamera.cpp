#include "battle/BattleCamera.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the camera and draw order.

void SetDrawPriority(int mode, BattleObject* object) {
  if (object) object->priorityMode = static_cast<int16_t>(mode);
}

void FollowSpawnerPriority(BattleObject* object) {}

// STAND-IN: replaced by the camera and draw order.
int32_t CameraX = 0;
int32_t CameraY = 0;
float CameraZoom = 1.0f;
int32_t CameraDeltaX = 0;
int32_t CameraDeltaY = 0;

void ScreenToObjectOffset(const BattleObject* object, int32_t* x, int32_t* y) {}
