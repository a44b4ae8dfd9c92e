#pragma once
// Effect objects: spawning from the shared effect data and the children of an object.
// STAND-IN: replaced by the effect objects, which do nothing here yet.
#include <cstdint>

struct BattleObject;

// Releases the children that end with their spawner's pattern.
void KillChildrenOnChange(BattleObject* object);
// Frees the children marked to die on a pattern change.
void FreeChildrenMarked(BattleObject* object);
// A system effect of the shared effect data at the owner; null when none was made.
BattleObject* SpawnSystemEffect(BattleObject* owner, int type, const int32_t values[4]);

// STAND-IN: replaced by the effect objects (ends an effect object).
void FreeEffectObject(BattleObject* object);
// STAND-IN: replaced by the effect objects (a fading copy of the owner's frame).
// A system object of colour kind k + 1 showing the owner's frame; 1 or 0.
int SpawnSystemObject(int k, BattleObject* owner, int growX, int growY, int life, int flags);
// STAND-IN: replaced by the effect objects (the effect slots searched from a cursor).
// The next effect object from *cursor whose attachedObject is the fighter; null at the end.
BattleObject* NextEffectHolding(int* cursor, const BattleObject* fighter);
// STAND-IN: replaced by the effect objects (their passes of a battle frame).
void RunEffectCollisions();
void RunEffectConditions0();
void UpdateEffectObjects();
void RunEffectFrameEffects();
void DrawEffectObjects();
