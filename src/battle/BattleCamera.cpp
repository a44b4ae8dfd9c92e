#include "battle/BattleCamera.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the camera and draw order.

void SetDrawPriority(int mode, BattleObject* object) {
  if (object) object->priorityMode = static_cast<int16_t>(mode);
}

void FollowSpawnerPriority(BattleObject* object) {}

// STAND-IN: replaced by the camera and draw order (the camera point and zoom the stage reads).
int32_t CameraX = 0, CameraY = 0;
float CameraZoom = 1.0f;
