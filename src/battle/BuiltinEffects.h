#pragma once
// The built-in effect spawners.
// STAND-IN: replaced by the built-in effects, which do nothing here yet.
#include <cstdint>

struct BattleObject;

// Spawns the particles of a built-in effect; the number made.
int SpawnParticleEffect(int type, int32_t x, int32_t y, int facing);
