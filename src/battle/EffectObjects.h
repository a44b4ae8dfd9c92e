#pragma once
// Effect objects: projectiles, sparks, familiars and fading copies in the effect
// pool, spawned from frame commands or the shared effect data, following their
// spawners, dying by their rules and run through the battle's per-frame passes.
// Main thread only.
#include <cstdint>

#include "battle/BattleObject.h"

struct FrameEffectCommand;

// Spawns an effect of the owner's data (command types 1, 101 and 1000); null when
// nothing was made.
BattleObject* SpawnEffectObject(const FrameEffectCommand& command, BattleObject* owner);
// An object of the shared effect data at the owner -> 1, 0 when none was made.
int SpawnSystemEffect(BattleObject* owner, const FrameEffectCommand& command);
// The same with a type-8 command of number `type` whose parameters 0-3 are `values`.
int SpawnSystemEffect(BattleObject* owner, int type, const int32_t values[4]);
// Initialises a taken slot's object from the command (data set and first frame are
// the caller's).
void InitEffectObject(const FrameEffectCommand& command, BattleObject* owner, EffectObjectSlot* slot);
// The first slot not in use, or null.
EffectObjectSlot* FirstFreeEffectSlot();
// A fading copy of the owner's current frame living `life` frames -> 1, 0 when
// none could be made (1 when life is 0).
int SpawnSystemObject(int k, BattleObject* owner, int growX, int growY, int life, int flags);

void FreeEffectObject(BattleObject* object);
// Frees the children marked to die on a pattern change.
void FreeChildrenMarked(BattleObject* object);
void OrphanChildren(BattleObject* object);
// Releases the children that end with their spawner's pattern.
void KillChildrenOnChange(BattleObject* object);
// Moves the children that move with their spawner, and theirs.
void MoveChildren(BattleObject* object, int32_t dx, int32_t dy);

bool CanEffectAct(const BattleObject* object);

// The next in-use effect from *cursor on whose hitOwner (attachedObject) is the
// fighter; *cursor moves past it. Null at the end.
BattleObject* NextEffectOwnedBy(int* cursor, const BattleObject* fighter);
BattleObject* NextEffectHolding(int* cursor, const BattleObject* fighter);

void FollowSpawner(BattleObject* object);

// The per-frame passes, in the battle scene's order.
void RunEffectConditions0();
void UpdateEffectObjects();
void RunEffectCollisions();
void RunEffectFrameEffects();
void DrawEffectObjects();

// Offsets in the object's data units (x128 parts frame, x256 sprite-cut frame, x
// mirrored by facing) to and from world units.
void ObjectOffsetToWorld(const BattleObject* object, int32_t dy, int32_t dx, int32_t* x, int32_t* y);
void WorldToObjectOffset(const BattleObject* object, int32_t x, int32_t y, int32_t* dx, int32_t* dy);
// World units per data unit of the object's current frame: 256 sprite-cut, 128 parts.
int32_t DataUnit(const BattleObject* object);
// The effect slot holding the object, or null for an object outside the pool.
EffectObjectSlot* EffectSlotOf(const BattleObject* object);
// The fighter at the top of an effect's spawners (the object itself for a fighter
// or an effect without one).
BattleObject* RootOf(BattleObject* object);
