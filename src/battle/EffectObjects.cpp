#include "battle/EffectObjects.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the effect objects.

void KillChildrenOnChange(BattleObject* object) {}

void FreeChildrenMarked(BattleObject* object) {}

BattleObject* SpawnSystemEffect(BattleObject* owner, int type, const int32_t values[4]) {
  return nullptr;
}

// STAND-IN: replaced by the effect objects.
void FreeEffectObject(BattleObject* object) {}
