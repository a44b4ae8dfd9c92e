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
int SpawnBuiltinEffect(int number, int32_t x, int32_t y, const int32_t params[12], int facing);
int SpawnBurstEffect(int number, int32_t x, int32_t y, int facing);
