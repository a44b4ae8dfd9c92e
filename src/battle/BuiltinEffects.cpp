/*
 * Turns an effect number and a block of integers into particles, system effects and changes to
 * shared battle state. SpawnBuiltinEffect needs an owner that can act, SpawnParticleEffect works
 * from a block alone, and SpawnBurstEffect serves banners and round calls; each has its own
 * numbering, so 256 means something different in all three. Some effects chain: the cut-in builds
 * a second block and sends it through SpawnParticleEffect to stop a fighter. Spawning gives up
 * quietly when the particle table is full, and the entry points return 1 even then. Random values
 * come from a shared stream, so adding or reordering draws shifts later results.
 */
#include "battle/BuiltinEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Kvt6Data.h"
#include "app/SpriteTask.h"
#include "app/TextureFiles.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/BattleTables.h"
#include "battle/DamageGauges.h"
#include "battle/EffectObjects.h"
#include "battle/GuardShield.h"
#include "battle/Particles.h"
#include "scenes/Banners.h"
#include "scenes/RoundCall.h"
#include "scenes/BattleServices.h"

// These handles are null until LoadBattleEffectTextures fills them and null again after
// FreeBattleEffectTextures.
TextureHandle EFF00 = nullptr;
TextureHandle EFF01 = nullptr;
TextureHandle EF21 = nullptr;
TextureHandle win_mark00 = nullptr;
TextureHandle RingEff = nullptr;
TextureHandle WaterDrop00 = nullptr;
TextureHandle WaterDrop01 = nullptr;

namespace {

// The holder points at the global handle itself, so one table drives both loading and freeing.
struct EffectTexture {
  TextureHandle* holder;
  const char* path;
};

const EffectTexture kEffectTextures[] = {
    {&EFF00, ".\\Grp\\system\\EFF00"},        {&EFF01, ".\\Grp\\system\\EFF01"},
    {&EF21, ".\\Grp\\system\\EF21"},          {&win_mark00, ".\\Grp\\system\\win_mark00"},
    {&RingEff, ".\\Grp\\_NewFx\\RingEff"},    {&WaterDrop00, ".\\grp\\_NewFx\\WaterDrop00"},
    {&WaterDrop01, ".\\grp\\_NewFx\\WaterDrop01"},
};

// rand(n) of the global stream; 0 for n 0.
int32_t Rand(int32_t n) { return n != 0 ? NextRandom() % n : 0; }

// Spreads a unit random value around offset and truncates toward zero: UnitInt(4, 14) gives 10 for
// a unit value of 0 and 14 for 0.5.
int32_t UnitInt(long double scale, long double offset) {
  return static_cast<int32_t>((2.0L * NextRandomUnit() - 1.0L) * scale + offset);
}

// A particle at the block's position with the common defaults; null when the table
// is full.
EffectParticle* NewParticle(const int32_t* b, int type, int32_t life, int facing) {
  // Velocity, acceleration, params and ignoresStops are not set here and keep what AllocParticle
  // left in them, so callers write the ones their type needs. The life is narrowed to 16 bits and
  // must fit.
  EffectParticle* p = AllocParticle();
  if (!p) return nullptr;
  p->inUse = 1;
  p->type = static_cast<int16_t>(type);
  p->life = p->lifeMax = static_cast<int16_t>(life);
  p->x = b[0];
  p->y = b[1];
  p->facing = static_cast<uint8_t>(facing != 0);
  return p;
}

// A block of two entries is enough because NewParticle reads just the position from it.
EffectParticle* NewParticleAt(int32_t x, int32_t y, int type, int32_t life, int facing) {
  const int32_t b[2] = {x, y};
  return NewParticle(b, type, life, facing);
}

// Particles that draw nothing and hold their record for their life.
struct Holder {
  int number, type, life;
};
// A row is reached through a case label as well, so a new number has to be added to the switch of
// SpawnBuiltinEffect or SpawnBurstEffect too.
constexpr Holder kBuiltinHolders[] = {{256, 17, 10}, {257, 277, 20000}, {258, 278, 20000}};
constexpr Holder kBurstHolders[] = {{1000, 1502, 500}, {1001, 1504, 20000}, {1002, 1505, 1}};

template <size_t N>
void SpawnHolder(const Holder (&table)[N], int number, const int32_t* C, int f) {
  for (const Holder& h : table)
    if (h.number == number) NewParticle(C, h.type, h.life, f);
}

// -(v / life) with 16-bit operands, truncated; a life of 0 leaves no slowing.
int16_t Slowing(int16_t v, int16_t life) { return life != 0 ? static_cast<int16_t>(-(v / life)) : 0; }

// ---- SpawnBuiltinEffect ----

// The offset of the block's position from the owner, in pixels, mirrored for an
// owner facing left.
void BlockOffset(const BattleObject* owner, const int32_t* b, int32_t* dx, int32_t* dy) {
  *dx = (b[0] - owner->x) / 256;
  *dy = (b[1] - owner->y) / 256;
  if (owner->facing) *dx = -*dx;
}

void SystemEffectAt(BattleObject* owner, int number, int32_t x, int32_t y, int32_t flagsA, int32_t flagsB) {
  const int32_t values[4] = {x, y, flagsA, flagsB};
  SpawnSystemEffect(owner, number, values);
}

// The streak starts at a random point in the box between the block's position and a target offset
// from the owner; C[4] then picks how its angle and length follow from the owner's motion.
void SpawnStreak(BattleObject* owner, const int32_t* C, int f) {
  EffectParticle* p = AllocParticle();
  if (!p) return;
  int32_t tx = 0, ty = 0;
  ObjectOffsetToWorld(owner, C[3], C[2], &tx, &ty);
  tx += owner->x;
  ty += owner->y;
  int32_t x = C[0], y = C[1];
  // The sign chooses the direction and Rand stays below the gap, so the start never passes the
  // target: from x 1000 to tx 400 it lands between 401 and 1000.
  if (tx != x) x += (tx > x ? 1 : -1) * Rand(std::abs(tx - x));
  if (ty != y) y += (ty > y ? 1 : -1) * Rand(std::abs(ty - y));
  p->inUse = 1;
  p->type = 21;
  p->life = p->lifeMax = 20;
  p->x = x;
  p->y = y;
  p->facing = static_cast<uint8_t>(f != 0);
  const int32_t along = f == 1 ? 0 : 180;
  const int32_t vx = owner->vx, vy = owner->vy;
  int32_t angle = 0;
  double base = 0;
  switch (C[4]) {
    case 0:
      if (vx != 0 && vy != 0) {
        float heading = 0;
        VectorToAngle(vx, vy, &heading, nullptr);
        angle = static_cast<int32_t>(heading);
        base = vx / std::cos((std::abs(angle) % 90) * 0.017453292);
      } else if (vx != 0) {
        angle = along, base = vx;
      } else if (vy != 0) {
        angle = vy >= 0 ? 90 : 270, base = vy;
      } else {
        angle = along;
      }
      break;
    case 1:
      angle = along, base = vx;
      break;
    case 2:
      angle = 90, base = vx;
      break;
    case 3:
      angle = 270, base = vx;
      break;
    default:
      base = tx;
      break;
  }
  p->param[0] = angle;
  // The sign of base drops out and 16 is the shortest length: a base of -450 gives 30 + 16 = 46, a
  // base of 0 gives 16.
  p->param[1] = static_cast<int32_t>(std::fabs(base)) / 15 + 16;
}

// The fill that a circuit burst carries over: the meter against the type row's
// maximum, or the mode timer against its maximum; a maximum of 0 gives 0.
float BurstRatio(const BattleObject* A) {
  if (A->circuitMode == CircuitMode::Normal) {
    const int32_t max = GetTypeRow(A->type).MagicCircuitMax;
    return max != 0 ? static_cast<float>(A->circuitMeter) / static_cast<float>(max) : 0.0f;
  }
  if (A->circuitMode >= 1 && A->circuitMode <= 3) {
    return A->circuitMax != 0 ? static_cast<float>(A->circuitTimer) / static_cast<float>(A->circuitMax) : 0.0f;
  }
  // A mode other than Normal and 1 to 3 counts as full.
  return 1.0f;
}

// The mode change goes to A, which under team rules is the side's fighter rather than the owner,
// and is skipped when JudgeState is set or A is null. The reaction, its times and the screen shake
// at the end apply in all of these cases.
void CircuitBurst(BattleObject* owner, BattleObject* A, const int32_t* C) {
  bool bloodHeat = false;
  if (owner->circuitBreak) {
    if (!JudgeState && A) SetCircuitMode(A, CircuitMode::Normal, 0, 0);
  } else {
    if (!JudgeState && A) {
      if (A->circuitMode == CircuitMode::Max || A->circuitMode == CircuitMode::Disabled) {
        const int32_t base = GetTypeRow(A->type).SparkType == 1 ? 750 : 500;
        // The ratio depends on A's current mode and timer, so it must be read before
        // SetCircuitMode replaces them. Scaled by base, a ratio of 0.5 gives a timer of 250, or
        // 375 for SparkType 1.
        const float ratio = BurstRatio(A);
        int32_t timer = A->circuitMode == CircuitMode::BloodHeat ? A->circuitTimer
                                                                 : static_cast<int32_t>(ratio * static_cast<float>(base));
        if (ratio == 0.0f) timer = 0;
        SetCircuitMode(A, CircuitMode::BloodHeat, timer, 60);
        PushHitMessage(A->side, 6);
        bloodHeat = true;
      } else if (A->circuitMode == CircuitMode::Normal && A->circuitMeter >= 10000) {
        // A meter of 15000 against a maximum of 30000 gives 0.5 x 550 = 275. Below 10000 the mode
        // stays Normal and no message is pushed.
        SetCircuitMode(A, CircuitMode::Heat, static_cast<int32_t>(BurstRatio(A) * 550.0f), 10);
        PushHitMessage(A->side, 5);
      }
    }
    int32_t dx = 0, dy = 0;
    BlockOffset(owner, C, &dx, &dy);
    // Effect 187 gets just the sideways offset, while 186 gets both and so follows the block's
    // height.
    SystemEffectAt(owner, 187, dx, 0, 64, 4096);
    SystemEffectAt(owner, 186, dx, dy, 64, 4096);
  }
  owner->specialReactionKind = 5;
  owner->specialReactionTime = owner->specialReactionTime2 = 30;
  ScreenShake = 16;
  ScreenShakeKind = 0;
  if (bloodHeat) SystemEffectAt(owner, 102, 0, 0, 80, 7360);
}

void CutIn(BattleObject* owner, BattleObject* A, const int32_t* C, int f) {
  // A C[4] of 255 leaves the picture out, but the timer, meter cost and stop below are still
  // handled.
  if (C[4] != 255) {
    const int32_t origin[2] = {0, 0};
    if (EffectParticle* p = NewParticle(origin, 2000, 41, f)) {
      p->ignoresStops = 1;
      p->param[0] = owner->slot;
      p->param[1] = C[4];
      p->param[4] = C[5] == 1 ? 1 : 0;
    }
  }
  // There are three outcomes: C[8] and C[10] both set start the break timer, C[8] of 0 pays the
  // pending cost, and C[8] set with C[10] of 0 does neither.
  if (C[8] != 0 && C[10] != 0) {
    if (A) SetBreakTimer(C[9], A, C[10]);
  } else if (C[8] == 0) {
    PayPendingMeterCost(owner);
  }
  BattleObject* R = RootOf(owner);
  if (C[2] != 3) {
    int32_t dx = 0, dy = 0;
    BlockOffset(owner, C, &dx, &dy);
    SystemEffectAt(owner, 90, dx, dy, 64, 4160);
    // This is the block StopAndFreeze reads: entry 2 is the slot, taken from the root and not from
    // the owner, entry 3 the kind, entry 4 the length and entry 7 the choice to keep the stop id.
    // A C[2] of 3 skips both the effect and the stop.
    const int32_t stop[kEffectBlockEntries] = {C[0], C[1], R->slot, C[2], C[3], C[6], 0, C[7]};
    SpawnParticleEffect(stop, 10, f);
  }
  if (owner->superCancelMark) ApplyProration(65, R, 1);
}

void MovementEffect(BattleObject* owner, const int32_t* C) {
  const int32_t mx = owner->x - owner->prevX, my = owner->y - owner->prevY;
  // Without movement there is no direction to turn the effect to.
  if (mx == 0 && my == 0) return;
  FrameEffectCommand c{};
  c.EFTP = 1;
  c.EFNO = C[2];
  c.EFPR[2] = C[4] + 64;
  // The slot is looked up before the spawn because the code relies on SpawnSystemEffect filling
  // that same first free slot; looked up afterwards, it would be a different one.
  EffectObjectSlot* slot = FirstFreeEffectSlot();
  if (!slot || !SpawnSystemEffect(owner, c)) return;
  BattleObject& o = slot->object;
  // Facing is cleared so that the rotation alone carries the direction of movement.
  o.facing = 0;
  o.wantedFacing = 0;
  float heading = 0;
  VectorToAngle(mx, my, &heading, nullptr);
  // Rotation counts 10000 to a full turn, so a heading of 90 becomes 2500.
  o.rotation = static_cast<int32_t>(heading / 360.0f * 10000.0f);
  // Stretches the effect over the distance moved, with C[3] as its unscaled length in pixels: a
  // distance of 51200 is 200 pixels and a C[3] of 100 then gives 2.0. With C[3] of 0 the scale is
  // left alone.
  if (C[3] != 0) o.scaleX = Distance(owner->x, owner->y, owner->prevX, owner->prevY) / 256.0f / static_cast<float>(C[3]);
}

// The owner's current and previous positions are copied into the params, so later movement of the
// owner does not alter the beam's end points.
void Beam(BattleObject* owner, const int32_t* C, int type, int f) {
  EffectParticle* p = NewParticle(C, type, 20, f);
  if (!p) return;
  p->param[0] = owner->x;
  p->param[1] = owner->y;
  p->param[2] = owner->prevX;
  p->param[3] = owner->prevY;
  p->param[4] = C[2];
  p->param[5] = C[3];
  p->param[6] = C[4];
}

// ---- SpawnParticleEffect ----

bool SparksAllowed() { return SparkCount < kSparkCap; }

// Each spark made raises SparkCount. Callers ask SparksAllowed once before their loop, so a burst
// that starts under the cap is not cut short by it and can carry the count past it.
EffectParticle* NewSpark(int32_t x, int32_t y, int type, int32_t life) {
  EffectParticle* p = NewParticleAt(x, y, type, life, 0);
  if (!p) return nullptr;
  p->ignoresStops = 1;
  p->param[4] = 1;
  ++SparkCount;
  return p;
}

// Number 10: a stop of slot C2 (C3 mod 100 = 1), a freeze (0), and the slot's
// effect timer of the facing.
void StopAndFreeze(int32_t* C, int f) {
  const int32_t s = C[2], k = C[3] % 100;
  // This edits the copy made by SpawnParticleEffect, so the caller's block keeps its 0.
  if (C[4] == 0) C[4] = 30;
  // A slot outside the four records touches none.
  StopRecord* record = s >= 0 && s < kFighterSlots ? &StopRecords[s] : nullptr;
  if (k == 1) {
    if (record) {
      record->stopFrames = C[4];
      // A C[7] of 1 changes the length of the stop without giving it a new id.
      if (C[7] != 1) ++record->stopId;
    }
    AllObjectsAct = 1;
  } else if (k == 0) {
    PendingFreeze = C[4];
  }
  if (!record || f >= 33) return;
  // Facing 0 uses timer 31 and facing 1 timer 32. This part also runs for kinds other than 0 and
  // 1.
  const int t = 31 + f;
  const int32_t n = C[4] > 60 ? C[4] : 60;
  // A running timer is extended but never shortened: with 100 left, a request for 60 changes
  // nothing. The counter restarts only if the timer had run out, so an extension continues the
  // effect under way.
  if (record->effectTimers[t] < n) {
    if (record->effectTimers[t] == 0) record->effectCounters[t] = 0;
    record->effectValues[t] = record->effectTimers[t] = n;
  }
}

void Debris(int number, int32_t* C, int f) {
  // C[3] is used below as a bare divisor, where 0 would be a division by zero, and C[4] of 0 would
  // give pieces with no life.
  for (int i = 2; i <= 4; ++i)
    if (C[i] == 0) C[i] = 1;
  const int D = f == 0 ? -1 : 1;
  for (int32_t k = 0; k < C[7]; ++k) {
    const int32_t life = C[4] + Rand(C[4]);
    EffectParticle* p = NewParticle(C, 28, life, f);
    if (!p) return;  // every later piece would fail too
    // Bit 0 of C[6] throws the pieces to the facing side; otherwise they spread both ways, a C[2]
    // of 600 giving -300 to 299.
    p->vx = static_cast<int16_t>((C[6] & 1) ? Rand(C[2]) * D : Rand(C[2]) - C[2] / 2);
    p->vy = static_cast<int16_t>(-(NextRandom() % C[3]));
    // Integer division decides the slowing: a vx of 300 over a life of 40 gives -7, while a vx
    // smaller than the life gives 0 and the piece is not slowed.
    p->ax = Slowing(p->vx, p->life);
    if (number == 29) p->ay = Slowing(p->vy, p->life);
    int32_t picture = 2 + k % 2;
    // Pieces alternate between pictures 2 and 3 by default. A C[5] of 1 alternates 5 and 1, or
    // uses 1 throughout for number 29; a C[5] of 2 alternates 4 and 0, except for 29, which stays
    // with 2 and 3.
    if (C[5] == 1) {
      picture = number == 29 ? 1 : (k % 2 == 0 ? 5 : 1);
    } else if (C[5] == 2 && number != 29) {
      picture = k % 2 == 0 ? 4 : 0;
    }
    p->param[0] = picture;
    p->param[1] = Rand(10000);
    p->param[2] = number == 29 ? Rand(200) - 100 : Rand(100) - 50;
    p->param[3] = p->param[4] = number == 27 ? 48 : 96;
  }
}

// One group of the big debris burst; false when the table ran full.
bool DebrisGroup(const int32_t* C, int f, int count, int32_t lifeBase, int32_t vxRange, int32_t vyRange, bool fall) {
  for (int k = 0; k < count; ++k) {
    const int32_t life = lifeBase + Rand(lifeBase);
    EffectParticle* p = NewParticle(C, 28, life, f);
    if (!p) return false;
    p->vx = static_cast<int16_t>(Rand(vxRange) - vxRange / 2);
    // With fall set, vy is 0 or negative and ay works against it; otherwise vy spreads both ways
    // and is not slowed. In the first case vyRange is a bare divisor and must not be 0.
    if (fall) {
      p->vy = static_cast<int16_t>(-(NextRandom() % vyRange));
    } else {
      p->vy = static_cast<int16_t>(Rand(vyRange) - vyRange / 2);
    }
    p->ax = Slowing(p->vx, p->life);
    if (fall) p->ay = Slowing(p->vy, p->life);
    p->param[0] = 2 + k % 2;
    p->param[1] = Rand(360);
    p->param[2] = NextRandom() % 8 - 4;
    p->param[3] = 128;
  }
  return true;
}

void WaterDrop(const int32_t* C, int32_t life, int variant, int32_t P3, int32_t P4, int32_t P5, bool phase) {
  EffectParticle* p = NewParticle(C, 3000, life, 0);
  if (!p) return;
  // Without phase no random value is drawn and param[1] is left as it was.
  if (phase) p->param[1] = static_cast<int32_t>(NextRandomUnit() * 10000.0L);
  p->param[2] = variant;
  p->param[3] = P3;
  p->param[4] = P4;
  p->param[5] = P5;
}

void Ring302(const int32_t* C, int f) {
  // One value shared by all ten pieces and the type 303 particle that follows them.
  const int32_t m = static_cast<int32_t>(NextRandomUnit() * 10000.0L);
  int32_t n = 0;
  for (int k = 0; k < 10; ++k) {
    n = UnitInt(4, 14);
    EffectParticle* p = NewParticle(C, 302, n, f);
    if (!p) return;
    // Spaces the pieces 1000 apart on a circle of 10000, each shifted by up to 500 either way. The
    // second modulo lifts negative results into range: -300 for the first piece becomes 9700.
    p->param[1] = ((UnitInt(500, 1000.0L * k) % 10000) + 10000) % 10000;
    p->param[2] = 0xF00000;
    p->param[3] = static_cast<int32_t>(NextRandomUnit() * 32.0L + 80.0L);
    p->param[4] = UnitInt(4, 6);
    p->param[5] = static_cast<int32_t>(NextRandomUnit() * 64.0L + 80.0L);
    p->param[6] = m;
    p->ignoresStops = 1;
  }
  // n still holds the tenth piece's random life, which this particle shares. It is not made if the
  // loop ran out of records.
  if (EffectParticle* p = NewParticle(C, 303, n, f)) {
    p->param[2] = 0xF00000;
    p->param[3] = 192;
    p->param[6] = m;
    p->ignoresStops = 1;
  }
}

// ---- SpawnSparkBurst ----

// A flash of type 272 with its random angle.
void Flash(int32_t x, int32_t y, int32_t life, int32_t P1, int32_t P2) {
  EffectParticle* p = NewParticleAt(x, y, 272, life, 0);
  if (!p) return;
  p->ignoresStops = 1;
  p->param[4] = 1;
  p->param[0] = Rand(360);
  p->param[1] = P1;
  p->param[2] = P2;
}

// n sparks of type 1257 whose size s is rand(sizeRange) and P1 rand(p1Range) + 1.
void StretchedSparks(int32_t x, int32_t y, int32_t n, int32_t sizeRange, int32_t p1Range) {
  for (int32_t i = 0; i < n; ++i) {
    const int32_t s = Rand(sizeRange);
    // The random size also sets the life, so a sizeRange of 3 gives lives of 7 to 9.
    EffectParticle* p = NewSpark(x, y, 1257, s + 7);
    if (!p) return;
    p->param[0] = Rand(360);
    int u = 0, w = 0;
    // The velocity is built from the same angle that param[0] stores, so the two must be kept
    // together.
    PolarToXY(Rand(1800), p->param[0], &u, &w);
    p->vx = static_cast<int16_t>(-u);
    p->vy = static_cast<int16_t>(w);
    p->param[1] = Rand(p1Range) + 1;
  }
}

// n sparks of type 257 thrown across the angle a.
void SparksAlong(int32_t x, int32_t y, int32_t n, int32_t a) {
  for (int32_t i = 0; i < n; ++i) {
    EffectParticle* p = NewSpark(x, y, 257, 24 + NextRandom() % 16);
    if (!p) return;
    int u = 0, w = 0;
    // Adding 90 turns the throw to a right angle with a, and the draw below picks one of its two
    // opposite sides. The result goes into param[1] and param[2], not into vx and vy.
    PolarToXY(Rand(1000), a + 90, &u, &w);
    if (NextRandom() % 2 == 0) {
      p->param[1] = -u, p->param[2] = w;
    } else {
      p->param[1] = u, p->param[2] = -w;
    }
  }
}

}  // namespace

int LoadBattleEffectTextures() {
  // The holders are overwritten without being freed, so FreeBattleEffectTextures has to run before
  // a second load.
  for (const EffectTexture& t : kEffectTextures) *t.holder = LoadTextureFile(0, 0, t.path);
  LoadBannerTargets();
  return 1;
}

void FreeBattleEffectTextures() {
  for (const EffectTexture& t : kEffectTextures) {
    // Holders are cleared after freeing, so a repeated call frees no texture twice.
    if (*t.holder) FreeTexture(*t.holder);
    *t.holder = nullptr;
  }
  FreeBannerTargets();
}

void MakeEffectBlock(int32_t out[kEffectBlockEntries], int32_t x, int32_t y, const int32_t params[12]) {
  out[0] = x;
  out[1] = y;
  // params uses the block's own indices, so its first two entries are ignored in favour of x and
  // y. A null params leaves zeros.
  for (int i = 2; i < kEffectBlockEntries; ++i) out[i] = params ? params[i] : 0;
}

void MakePointBlock(int32_t out[kEffectBlockEntries], int32_t x, int32_t y) { MakeEffectBlock(out, x, y, nullptr); }

int SpawnBuiltinEffect(BattleObject* owner, int number, const int32_t* block, int facing) {
  if (Paused == 1 || !owner || !block || !CanObjectAct(owner)) return 1;
  int32_t C[kEffectBlockEntries];
  // The full block is read whatever the number is, so callers must pass all kEffectBlockEntries
  // entries.
  std::memcpy(C, block, sizeof C);
  const int f = facing != 0;
  BattleObject* A = owner;
  if (TeamRules()) A = GetSideFighter(0, owner->side);
  // Effects of a spawned object are anchored to its spawner; a fighter, or an object without a
  // spawner, is its own anchor.
  BattleObject* anchor = owner->kind == kObjectFighter || !owner->spawner ? owner : owner->spawner;
  switch (number) {
    case 0:
      if (EffectParticle* p = NewParticle(C, 5, 20, f)) p->anchor = anchor;
      break;
    case 1:
      if (EffectParticle* p = NewParticle(C, 6, 90, f)) {
        p->anchor = anchor;
        p->vx = -2000;
        p->vy = -100;
        p->ax = 300;
      }
      break;
    case 256:
    case 257:
    case 258:
      SpawnHolder(kBuiltinHolders, number, C, f);
      break;
    case 259:
      NewParticle(C, 279, C[4], f);
      break;
    case 4:
      SpawnStreak(owner, C, f);
      break;
    case 26:
      CircuitBurst(owner, A, C);
      break;
    case 50:
      CutIn(owner, A, C, f);
      break;
    case 260:
      Beam(owner, C, 282, f);
      break;
    case 261:
      MovementEffect(owner, C);
      break;
    case 1260:
      Beam(owner, C, 1282, f);
      break;
    default:
      break;
  }
  return 1;
}

int SpawnParticleEffect(const int32_t* block, int number, int facing) {
  if (Paused == 1 || !block) return 1;
  int32_t C[kEffectBlockEntries];
  std::memcpy(C, block, sizeof C);
  const int f = facing != 0;
  switch (number) {
    case 0:
      if (EffectParticle* p = NewParticle(C, 264, C[3] != 0 ? C[3] : 30, f)) {
        p->ignoresStops = 1;
        p->param[0] = C[2];
        p->param[1] = C[4];
      }
      break;
    case 1:
      if (EffectParticle* p = NewParticle(C, 273, C[2] != 0 ? C[2] : 15, f)) {
        p->param[0] = C[3] != 0 ? C[3] : 30;
        p->param[1] = C[4] != 0 ? C[4] : 10;
      }
      break;
    case 2:
      if (EffectParticle* p = NewParticle(C, 2, 30, f)) p->ignoresStops = 1;
      // The freeze and the stage timer are set even when no particle could be allocated.
      PendingFreeze = 30;
      StageFreezeTimer = 180;
      break;
    case 3:
      C[2] = std::max(C[2], 5);
      if (EffectParticle* p = NewParticle(C, 271, C[2], f)) {
        p->param[0] = Rand(360);
        p->param[6] = C[2];
        p->ignoresStops = 1;
      }
      // The cap holds back just the sparks; the flash above is made regardless.
      if (!SparksAllowed()) break;
      for (int32_t i = 0; i < C[3]; ++i) {
        EffectParticle* p = NewSpark(C[0], C[1], 257, 10 + Rand(10));
        if (!p) break;
        p->param[4] = 0;
        const int32_t a = Rand(360);
        int u = 0, w = 0;
        PolarToXY(Rand(2500), a, &u, &w);
        p->param[1] = u;
        p->param[2] = w;
      }
      break;
    case 4:
      if (EffectParticle* p = NewParticle(C, 4, 20, f)) p->ax = f == 0 ? -15 : 15;
      for (int i = 0; i < 3; ++i) {
        EffectParticle* p = NewParticle(C, 256, 90, f);
        if (!p) break;
        const int32_t vx = Rand(768);
        p->vx = static_cast<int16_t>(f != 1 ? -vx : vx);
        p->vy = static_cast<int16_t>(-(NextRandom() % 512));
        p->vz = static_cast<int16_t>(Rand(3) - 1);
        p->ay = 10;
      }
      break;
    case 5: {
      const int32_t count = C[4] != 0 ? C[4] : 15;
      // C[2] picks the throw: 0 goes with the facing, 1 against it, 2 to both sides. Other values
      // flip the facing and leave the velocity unset.
      const int face = C[2] != 0 ? !f : f;
      for (int32_t i = 0; i < count; ++i) {
        EffectParticle* p = NewParticle(C, 258, 45, face);
        if (!p) break;  // every later one would fail too
        if (C[2] == 0 || C[2] == 1) {
          const int32_t r = NextRandom() % 512;
          p->vx = static_cast<int16_t>(p->facing == 0 ? -64 - r : r + 64);
        } else if (C[2] == 2) {
          p->vx = static_cast<int16_t>(NextRandom() % 1024 - 512);
        }
        if (C[2] >= 0 && C[2] <= 2) {
          p->vy = static_cast<int16_t>(-64 - Rand(768));
          p->vz = static_cast<int16_t>(Rand(3) - 1);
          p->ay = 18;
        }
        p->param[4] = C[3];
      }
      break;
    }
    case 6:
      if (EffectParticle* p = NewParticle(C, 259, 13, f)) {
        p->vx = static_cast<int16_t>(NextRandom() % 256 - 256);
        p->vy = static_cast<int16_t>(-(NextRandom() % 512));
        p->ay = -5;
        p->param[0] = C[3];
      }
      break;
    case 7:
      for (int32_t i = 0; i < C[2]; ++i) {
        EffectParticle* p = NewParticle(C, 260, 45, f);
        if (!p) break;
        p->vx = static_cast<int16_t>(NextRandom() % 256 - 128);
        p->vy = static_cast<int16_t>(-64 - NextRandom() % 256);
        p->ay = 15;
      }
      break;
    case 8:
      for (int sector = 0; sector < 9; ++sector) {
        EffectParticle* p = NewParticle(C, 261, 8, f);
        if (!p) break;
        // One piece falls in each 40 degree sector, which keeps the ring even despite the random
        // angle: sector 3 gives 120 to 159.
        p->param[0] = sector * 40 + Rand(40);
        p->param[1] = Rand(15) + 32;
        p->param[2] = -60 - Rand(50);
        p->param[3] = 80;
      }
      for (int i = 0; i < 10; ++i) {
        EffectParticle* p = NewParticle(C, 258, 45, 0);
        if (!p) break;
        p->vx = static_cast<int16_t>(NextRandom() % 1024 - 512);
        p->vy = static_cast<int16_t>(-Rand(768));
        p->vz = static_cast<int16_t>(Rand(3) - 1);
        p->ay = 20;
        p->param[4] = 2;
      }
      break;
    case 9:
      SpawnSparkBurst(C, C[0], C[1]);
      break;
    case 10:
      StopAndFreeze(C, f);
      break;
    case 14:
      if (EffectParticle* p = NewParticle(C, 8, 30, f)) p->param[0] = C[2];
      break;
    case 15:
      if (EffectParticle* p = NewParticle(C, 9, 30, f)) p->ignoresStops = 1;
      PendingFreeze = 10;
      break;
    case 16:
      if (EffectParticle* p = NewParticle(C, 10, 30, f)) p->param[0] = C[2];
      break;
    case 19:
      if (EffectParticle* p = NewParticle(C, 11, 12, C[2] == 1 ? !f : f)) p->param[0] = C[3];
      break;
    case 20:
      for (int i = 0; i < 3; ++i) {
        EffectParticle* p = NewParticle(C, 12, 30, f);
        if (!p) break;
        p->param[1] = Rand(360);
        p->param[2] = Rand(360);
        p->param[3] = Rand(360);
        p->ignoresStops = 1;
      }
      break;
    case 21:
      if (EffectParticle* p = NewParticle(C, 13, 25, f)) {
        p->param[1] = C[2];
        p->param[2] = C[3];
        p->param[3] = C[4];
        p->param[4] = 25;
        p->param[5] = 130;
        p->param[0] = 130;
      }
      break;
    case 22:
      for (int32_t i = 0; i < C[2]; ++i)
        if (!NewParticle(C, 274, C[3], f)) break;
      break;
    case 23:
    case 24:
      // C[5] is the life and falls back on C[2]. param[4] takes C[2] itself, with 0 replaced by 1.
      if (C[5] == 0) C[5] = C[2];
      if (EffectParticle* p = NewParticle(C, number == 23 ? 19 : 20, C[5], f)) {
        p->param[0] = C[3];
        p->param[1] = C[4];
        p->param[4] = C[2] != 0 ? C[2] : 1;
      }
      break;
    case 27:
    case 28:
    case 29:
      Debris(number, C, f);
      break;
    case 30:
      // The groups add up to 180 pieces; the chain stops at the first one that finds the table
      // full, since the next would fail as well.
      if (DebrisGroup(C, f, 80, 30, 1800, 400, false) && DebrisGroup(C, f, 50, 45, 600, 1400, true)) {
        DebrisGroup(C, f, 50, 45, 1000, 1000, true);
      }
      break;
    case 100:
      WaterDrop(C, 24, 1, 160, 1400, 80000, true);
      WaterDrop(C, 30, 1, 160, 256, 90000, false);
      break;
    case 101:
      WaterDrop(C, 16, 0, 96, 144, 80000, true);
      break;
    case 256:
      if (EffectParticle* p = NewParticle(C, 7, 30, f)) {
        p->vx = static_cast<int16_t>(Rand(256) - 128);
        p->vy = static_cast<int16_t>(Rand(256) - 128);
        p->ay = static_cast<int16_t>(30 + Rand(30));
      }
      break;
    case 265:
      for (int i = 0; i < 80; ++i) {
        EffectParticle* p = NewParticle(C, 280, 10 + Rand(21), f);
        if (!p) break;
        const int32_t a = Rand(360);
        int u = 0, w = 0;
        PolarToXY(Rand(3000), a, &u, &w);
        p->vx = static_cast<int16_t>(u);
        p->vy = static_cast<int16_t>(w);
        p->vz = static_cast<int16_t>(NextRandom() % 8 - 6);
      }
      break;
    case 300:
      if (EffectParticle* p = NewParticle(C, 999, 13, f)) {
        p->param[0] = C[0];
        p->param[1] = C[1];
      }
      break;
    case 301:
      if (EffectParticle* p = NewParticle(C, 301, 20, f)) {
        p->param[1] = 2500;
        p->param[2] = 0xF0F080;
        p->param[3] = 320;
        p->param[4] = 10;
      }
      break;
    case 302:
      Ring302(C, f);
      break;
    default:
      break;
  }
  return 1;
}

// The position comes from the arguments and not from the block, which supplies the spark count in
// entry 2 and the kind in entry 4. A count of 0 or less runs no spark loop.
int SpawnSparkBurst(const int32_t* block, int32_t x, int32_t y) {
  if (!block) return 1;
  const int32_t N = block[2];
  switch (block[4]) {
    case 1:
      Flash(x, y, 10, 2, 10);
      if (SparksAllowed()) StretchedSparks(x, y, N, 3, 3);
      break;
    case 2:
      Flash(x, y, 13, 3, 16);
      if (SparksAllowed()) StretchedSparks(x, y, N, 6, 5);
      break;
    case 3:
      Flash(x, y, 16, 3, 26);
      if (SparksAllowed()) StretchedSparks(x, y, N, 10, 7);
      break;
    case 10: {
      // Asked once for the whole burst, so the sparks of the first half cannot push the count over
      // the cap and suppress the second.
      const bool sparks = SparksAllowed();
      int32_t a = 0;
      if (EffectParticle* p = NewParticleAt(x, y, 272, 20, 0)) {
        p->ignoresStops = 1;
        p->param[4] = 1;
        p->param[0] = a = Rand(360);
        p->param[1] = 3;
        p->param[2] = 26;
      }
      if (sparks) SparksAlong(x, y, N / 2, a);
      int32_t b = 0;
      if (EffectParticle* p = NewParticleAt(x, y, 272, 14, 0)) {
        p->ignoresStops = 1;
        p->param[4] = 1;
        // Turns the second flash 45 to 134 degrees on from the first: with a at 300 and a draw of
        // 20, 365 wraps to 5. If the first flash was not made, a is 0.
        p->param[0] = b = (Rand(90) + a + 45) % 360;
        p->param[1] = 2;
        p->param[2] = 18;
      }
      if (!sparks) break;
      SparksAlong(x, y, N / 2, b);
      for (int32_t i = 0; i < N; ++i) {
        EffectParticle* p = NewSpark(x, y, 1257, 14 + NextRandom() % 4);
        if (!p) break;
        p->param[0] = NextRandom() % 360;
        int u = 0, w = 0;
        PolarToXY(NextRandom() % 1800, p->param[0], &u, &w);
        p->vx = static_cast<int16_t>(-u);
        p->vy = static_cast<int16_t>(w);
        p->param[1] = NextRandom() % 3 + 5;
      }
      break;
    }
    default: {
      auto band = [&](int32_t life) {
        EffectParticle* p = NewParticleAt(x, y, 270, life, 0);
        if (!p) return;
        p->param[0] = Rand(360);
        p->param[4] = 1;
        p->ignoresStops = 1;
      };
      band(14);
      // With sparks requested there is one band; with N of 0 a second, shorter one at its own
      // random angle takes their place.
      if (N != 0) {
        if (SparksAllowed()) StretchedSparks(x, y, N, 10, 7);
      } else {
        band(12);
      }
      break;
    }
  }
  return 1;
}

int SpawnBurstEffect(int number, int facing, const int32_t* block) {
  static const int32_t kNone[kEffectBlockEntries] = {};
  // A null block reads as all zeros, so the cases below can use C without a check.
  const int32_t* C = block ? block : kNone;
  const int f = facing != 0;
  switch (number) {
    case 253:
      if (EffectParticle* p = NewParticleAt(0, 0, 1003, 600, f)) p->z = -300;
      StartFightCall();
      break;
    case 254:
      if (EffectParticle* p = NewParticleAt(0, 0, 1002, 800, f)) p->param[0] = 30;
      break;
    case 255:
      if (EffectParticle* p = NewParticleAt(0, 0, 1000, 600, f)) {
        p->z = -400;
        p->ignoresStops = 1;
        p->param[0] = 1;
        p->param[1] = C[2];
        p->param[2] = C[3];
      }
      break;
    case 256: {
      // Just the last digit counts: 12 gives round 2, and 10 gives 0, which sets the first flag
      // below.
      const int32_t round = C[2] % 10;
      if (EffectParticle* p = NewParticleAt(-30, 0, 1001, 500, f)) {
        p->param[0] = round;
        p->param[1] = 2000;
      }
      // The call starts even if its particle could not be made. The three values are written after
      // StartRoundCall, so they stand whatever it sets itself.
      StartRoundCall();
      RoundCallNumber = round;
      RoundCallRoundsToWin = RoundsToWin;
      RoundCallFirstFlag = round == 0 ? 1 : 0;
      break;
    }
    case 258:
      if (EffectParticle* p = NewParticleAt(0, 0, 1004, 600, f)) p->param[1] = C[2];
      break;
    case 1000:
    case 1001:
    case 1002:
      SpawnHolder(kBurstHolders, number, C, f);
      break;
    default:
      break;
  }
  return 1;
}
