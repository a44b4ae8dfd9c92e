#pragma once
// The built-in effect spawners that turn effect numbers into particles (and
// freezes, stops, circuit changes and system effects), and the battle's effect
// textures, loaded once at start-up and freed at exit. Main thread only.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

struct BattleObject;

// An effect block: entries 0 and 1 a world position, 2-11 the parameters 2-11 of the
// command that asked for the effect.
constexpr int kEffectBlockEntries = 12;

// The effect textures; a holder stays null when its file did not load.
extern TextureHandle EFF00;
extern TextureHandle EFF01;
extern TextureHandle EF21;
extern TextureHandle win_mark00;
extern TextureHandle RingEff;
extern TextureHandle WaterDrop00;
extern TextureHandle WaterDrop01;

// -> 1; also loads the banners' textures.
int LoadBattleEffectTextures();
void FreeBattleEffectTextures();

// The block of a command's effect at the world point (x, y): its parameters 2-11
// follow the position.
void MakeEffectBlock(int32_t out[kEffectBlockEntries], int32_t x, int32_t y, const int32_t params[12]);
// The block of an effect at a world point with no further parameters.
void MakePointBlock(int32_t out[kEffectBlockEntries], int32_t x, int32_t y);

// Each reads kEffectBlockEntries values of `block` and returns 1.
int SpawnBuiltinEffect(BattleObject* owner, int number, const int32_t* block, int facing);
int SpawnParticleEffect(const int32_t* block, int number, int facing);
// Flashes and sparks at (x, y): entry 2 the count, entry 4 the kind.
int SpawnSparkBurst(const int32_t* block, int32_t x, int32_t y);
int SpawnBurstEffect(int number, int facing, const int32_t* block);
