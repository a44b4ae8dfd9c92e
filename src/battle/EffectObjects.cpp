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
// STAND-IN: replaced by the effect objects (a fading copy of the owner's frame).
int SpawnSystemObject(int k, BattleObject* owner, int growX, int growY, int life, int flags) { return 0; }
// STAND-IN: replaced by the effect objects (the effect slots searched from a cursor).
BattleObject* NextEffectHolding(int* cursor, const BattleObject* fighter) { return nullptr; }
// STAND-IN: replaced by the effect objects (their passes of a battle frame).
void RunEffectCollisions() {}
void RunEffectConditions0() {}
void UpdateEffectObjects() {}
void RunEffectFrameEffects() {}
void DrawEffectObjects() {}
