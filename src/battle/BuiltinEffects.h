#pragma once
// The built-in effect spawners and the battle's effect textures, loaded once at
// start-up and freed at exit.
// STAND-IN: replaced by the built-in effect spawners and effect textures; loads,
// frees and spawns nothing.
#include <cstdint>

struct BattleObject;

// -> 1.
int LoadBattleEffectTextures();
void FreeBattleEffectTextures();

// Spawns the particles of a built-in effect; the number made.
int SpawnParticleEffect(int type, int32_t x, int32_t y, int facing);

// STAND-IN: replaced by the built-in effect spawners.
// Built-in effect `number` for the owner with a block of twelve parameters.
int SpawnBuiltinEffect(BattleObject* owner, int number, const int32_t* block, int facing);
#include "Dxtools/D3D_Tools.h"

// STAND-IN: replaced by the built-in effect spawners and effect textures (the texture loads with them).
// The effect texture of rings, glow quads and the confusion marks; null until loaded.
extern TextureHandle EFF00;
int SpawnBuiltinEffect(int number, int32_t x, int32_t y, const int32_t params[12], int facing);
int SpawnBurstEffect(int number, int32_t x, int32_t y, int facing);
// STAND-IN: replaced by the built-in effect spawners (the round call, knock-out and
// time-over banners). Spawns nothing; a round call (256, 253) frees the fight at once.
int SpawnBurstEffect(int number, int facing, const int32_t* block);
