#pragma once
// Particle tests: cleared pools and battle globals, the random stream at a known
// seed, and helpers that make, count and read back particles and the draw commands
// they queue.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpManager.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/BuiltinEffects.h"
#include "battle/ParticleTypes.h"
#include "battle/Particles.h"
#include "scenes/Banners.h"

namespace particletest {

constexpr int kSeed = 4242;

inline void ClearParticleWorld() {
  ClearEffectPools();
  ResetBattleGlobals();
  std::memset(PlayerSlots, 0, sizeof PlayerSlots);
  std::memset(StopRecords, 0, sizeof StopRecords);
  std::memset(WinMarks, 0, sizeof WinMarks);
  GameMode = 0;
  Paused = 0;
  Freeze = 0;
  SlowMotion = 0;
  BattleFrame = 0;
  CameraX = CameraY = 0;
  RingInnerColour = RingOuterColour = LineColour = 0;
  FlashLayer = 0;
  ShowDebris = 1;
  SeedRandomStream(kSeed, kGlobalRandomStream);
}

// The next n values of the random stream from the test seed.
inline std::vector<int> RandomsFromSeed(int n) {
  SeedRandomStream(kSeed, kGlobalRandomStream);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(NextRandom());
  SeedRandomStream(kSeed, kGlobalRandomStream);
  return out;
}

inline std::vector<EffectParticle*> Live(int type = -1) {
  std::vector<EffectParticle*> out;
  for (EffectParticle& p : EffectParticles)
    if (p.inUse && (type < 0 || p.type == type)) out.push_back(&p);
  return out;
}

inline EffectParticle* Make(int type, int life, int32_t x = 0, int32_t y = 0) {
  EffectParticle* p = AllocParticle();
  p->inUse = 1;
  p->type = static_cast<int16_t>(type);
  p->life = p->lifeMax = static_cast<int16_t>(life);
  p->x = x;
  p->y = y;
  return p;
}

// Leaves `free` records of the table free (the last ones).
inline void FillTable(int free) {
  for (int i = 0; i < kParticleSlots - free; ++i) {
    EffectParticles[i].inUse = 1;
    EffectParticles[i].type = 5;
    EffectParticles[i].life = EffectParticles[i].lifeMax = 1000;
  }
}

inline std::array<int32_t, kEffectBlockEntries> Block(std::initializer_list<int32_t> values) {
  std::array<int32_t, kEffectBlockEntries> b{};
  int i = 0;
  for (int32_t v : values) b[i++] = v;
  return b;
}

// Commands of one bucket of the default list, in submission order.
inline std::vector<DrawCommand*> Bucket(int bucket) {
  std::vector<DrawCommand*> out;
  for (DrawLink* l = DefaultDrawList.table[bucket].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader;
       l = l->next)
    out.insert(out.begin(), static_cast<DrawCommand*>(l));
  return out;
}

inline int CountKind(int bucket, uint8_t kind) {
  int n = 0;
  for (DrawCommand* c : Bucket(bucket)) n += c->kind == kind;
  return n;
}

inline int TotalCommands() {
  int n = 0;
  for (int b = 0; b < DefaultDrawList.bucketCount; ++b) n += static_cast<int>(Bucket(b).size());
  return n;
}

inline float CentreX(const DrawCommand* c) { return (c->vertices[0].x + c->vertices[3].x) / 2; }
inline float CentreY(const DrawCommand* c) { return (c->vertices[0].y + c->vertices[3].y) / 2; }
inline uint32_t Alpha(uint32_t argb) { return argb >> 24; }

}  // namespace particletest
