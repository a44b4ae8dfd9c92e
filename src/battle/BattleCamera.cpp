#include "battle/BattleCamera.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the camera and draw order.

void SetDrawPriority(int mode, BattleObject* object) {
  if (object) object->priorityMode = static_cast<int16_t>(mode);
}

void FollowSpawnerPriority(BattleObject* object) {}
