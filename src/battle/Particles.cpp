#include "battle/Particles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/SpriteTask.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/BuiltinEffects.h"
#include "battle/ParticleTypes.h"

ParticleFrame CurrentParticle = {};

namespace {

constexpr float kDegrees = 0.017453292f;

bool IsSpark(int16_t type) { return type == 257 || type == 1257; }

// A quad whose four corners went through `m` (and the sprite matrices, which the
// caller reset to the identity: `m` is the whole transform).
void SubmitCorners(const float corners[4][3], const Matrix4& m, TextureHandle texture, const float us[4],
                   const float vs[4], const uint32_t colours[4], int layer) {
  TextureWrapper* w = texture ? *texture : nullptr;
  TransformedQuadRun(nullptr, corners, w ? w->texture : nullptr, us, vs, colours, layer).Submit(m);
}

void ResetSpriteMatrices() {
  ResetSpriteViewMatrix();
  ResetSpriteProjMatrix();
}

// The cosines and sines of the angles seen last: rings turn by the same steps frame
// after frame and particle after particle. Keyed by the angle's bits, two to a set
// (the newer first), so that two angles a particle takes in turn do not evict each other.
struct CosSinMemo {
  uint32_t bits;
  bool used;
  CosSin turn;
};
CosSinMemo CosSinMemos[1024][2];

[[gnu::noinline]] CosSin CachedCosSinMiss(float radians, uint32_t bits, CosSinMemo* set) {
  if (set[1].used && set[1].bits == bits) {
    std::swap(set[0], set[1]);
    return set[0].turn;
  }
  set[1] = set[0];
  set[0] = CosSinMemo{bits, true, CosSinOf(radians)};
  return set[0].turn;
}

inline CosSin CachedCosSin(float radians) {
  uint32_t bits;
  std::memcpy(&bits, &radians, sizeof bits);
  CosSinMemo* set = CosSinMemos[(bits * 2654435761u) >> 22];
  if (set[0].used && set[0].bits == bits) return set[0].turn;
  return CachedCosSinMiss(radians, bits, set);
}

// Rotation (yaw, pitch, roll in degrees) then translation to (x, y, z).
Matrix4 Placement(float pitch, float yaw, float roll, float x, float y, float z) {
  Matrix4 m;
  // Without pitch and yaw their rotations are the identity: the roll alone is the same.
  if (pitch == 0.0f && yaw == 0.0f) {
    MatrixRotationZ(&m, CachedCosSin(roll * kDegrees));
  } else {
    MatrixRotationCosSin(&m, CachedCosSin(pitch * kDegrees), CachedCosSin(yaw * kDegrees), CachedCosSin(roll * kDegrees));
  }
  // A rotation's last row is (0, 0, 0, 1): the translation only fills it in.
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

uint32_t WhiteAt(uint32_t alpha) { return (alpha << 24) | 0xFFFFFFu; }

// While the frame loop runs only the particle at hand frees itself: once an
// allocation found the table full it stays full until that happens.
bool InParticleLoop = false;
bool LoopFoundTableFull = false;

}  // namespace

EffectParticle* AllocParticle() {
  if (InParticleLoop && LoopFoundTableFull) return nullptr;
  for (EffectParticle& p : EffectParticles) {
    if (p.inUse) continue;
    std::memset(&p, 0, sizeof p);
    return &p;
  }
  if (InParticleLoop) LoopFoundTableFull = true;
  return nullptr;
}

int RunParticles() {
  const bool still = Paused == 1 || (SlowMotion != 0 && BattleFrame % 3 != 0);
  InParticleLoop = true;
  LoopFoundTableFull = false;
  for (EffectParticle& p : EffectParticles) {
    if (!p.inUse) continue;
    ParticleFrame& f = CurrentParticle;
    f.particle = &p;
    f.worldX = p.x;
    f.worldY = p.y;
    if (p.anchor) {
      f.worldX += p.anchor->x;
      f.worldY += p.anchor->y;
    }
    f.sx = ((f.worldX - CameraX) >> 7) + 320;
    f.sy = ((f.worldY - CameraY) >> 7) + 432;
    f.px = f.worldX >> 7;
    f.py = f.worldY >> 7;
    f.still = still;
    DrawParticleType(f);
    CurrentBlendMode = 1;
    CurrentTextureFilter = 1;
    if (!p.inUse) {  // the type freed itself
      LoopFoundTableFull = false;
      continue;
    }
    if (Paused == 1 || (!p.ignoresStops && (Freeze != 0 || still))) continue;
    if (--p.life <= 0) {
      p.inUse = 0;
      LoopFoundTableFull = false;
      if (IsSpark(p.type)) --SparkCount;
      continue;
    }
    p.x += p.vx;
    p.y += p.vy;
    p.z += p.vz;
    p.vx = static_cast<int16_t>(static_cast<uint16_t>(p.vx) + static_cast<uint16_t>(p.ax));
    p.vy = static_cast<int16_t>(static_cast<uint16_t>(p.vy) + static_cast<uint16_t>(p.ay));
    p.vz = static_cast<int16_t>(static_cast<uint16_t>(p.vz) + static_cast<uint16_t>(p.az));
  }
  InParticleLoop = false;
  CurrentParticle = {};
  return 1;
}

void SubmitRing(const RingParams& r) {
  if (r.segments < 3) return;
  const float step = 360.0f / static_cast<float>(r.segments);
  const CosSin turn = CachedCosSin(step * kDegrees);
  const float cs = turn.cos, sn = turn.sin;
  // (0, -radius) turned by one step about z.
  const float corners[4][3] = {{0.0f, -r.innerRadius, r.depth},
                               {r.innerRadius * sn, -r.innerRadius * cs, r.depth},
                               {0.0f, -r.outerRadius, 0.0f},
                               {r.outerRadius * sn, -r.outerRadius * cs, 0.0f}};
  const float u0 = static_cast<float>(r.sourceX) / 256.0f + UvBiasU0;
  const float v0 = static_cast<float>(r.sourceY) / 256.0f + UvBiasV0;
  const float u1 = static_cast<float>(r.sourceX + r.sourceWidth) / 256.0f + UvBiasU1;
  const float v1 = static_cast<float>(r.sourceY + r.sourceHeight) / 256.0f + UvBiasV1;
  const float us[4] = {u0, u1, u0, u1};
  const float vs[4] = {v0, v0, v1, v1};
  const uint32_t colours[4] = {r.innerARGB, r.innerARGB, r.outerARGB, r.outerARGB};
  ResetSpriteMatrices();
  // The quads of one ring share the state captured before the first.
  DrawState state;
  CaptureDrawState(&state);
  TextureWrapper* w = r.texture ? *r.texture : nullptr;
  const TransformedQuadRun quads(nullptr, corners, w ? w->texture : nullptr, us, vs, colours, kParticleBucket, &state);
  using Lanes = TransformedQuadRun::Lanes;
  // Each quad's matrix is Placement's: without pitch and yaw the roll's rotation about
  // z moved to the centre; else the roll's rotation times the pitch's and the yaw's,
  // which all quads share.
  // The quads are those of k = 0, 1, ... while k x step < 360: about `segments`, give
  // or take a rounding.
  int count = r.segments;
  while (count > 0 && !(static_cast<float>(count - 1) * step < 360.0f)) --count;
  while (static_cast<float>(count) * step < 360.0f) ++count;
  const auto roll = [&](int k) { return CachedCosSin((static_cast<float>(k) * step + r.rollOffset) * kDegrees); };
  if (r.pitch == 0.0f && r.yaw == 0.0f) {
    quads.SubmitTurned(count, r.centreX, r.centreY, roll);
    return;
  }
  const Matrix4 pitch = RotationXMatrix(CachedCosSin(r.pitch * kDegrees));
  const Matrix4 yaw = RotationYMatrix(CachedCosSin(r.yaw * kDegrees));
  const Lanes centre = {r.centreX, r.centreY, 0.0f, 1.0f};
  // (roll x pitch) x yaw, each row summed as MatrixMultiply does. The roll's last two
  // rows are (0, 0, 1, 0) and (0, 0, 0, 1) whatever the roll, so those rows of both
  // products are the ring's, and so are the terms of the zeros in its first two.
  using grpdetail::RowOf;
  using grpdetail::Splat;
  const Lanes p[4] = {RowOf(pitch, 0), RowOf(pitch, 1), RowOf(pitch, 2), RowOf(pitch, 3)};
  const Lanes y[4] = {RowOf(yaw, 0), RowOf(yaw, 1), RowOf(yaw, 2), RowOf(yaw, 3)};
  const auto times = [](Lanes a, const Lanes b[4]) {
    return Splat(a[0]) * b[0] + Splat(a[1]) * b[1] + Splat(a[2]) * b[2] + Splat(a[3]) * b[3];
  };
  const Lanes zeroTerms[2] = {Splat(0.0f) * p[2], Splat(0.0f) * p[3]};
  const Lanes row2 = times(times(Lanes{0.0f, 0.0f, 1.0f, 0.0f}, p), y);
  quads.SubmitMany(count, [&](int k, Lanes rows[4]) {
    const CosSin t = roll(k);
    const Lanes rolled0 = Splat(t.cos) * p[0] + Splat(t.sin) * p[1] + zeroTerms[0] + zeroTerms[1];
    const Lanes rolled1 = Splat(-t.sin) * p[0] + Splat(t.cos) * p[1] + zeroTerms[0] + zeroTerms[1];
    rows[0] = times(rolled0, y);
    rows[1] = times(rolled1, y);
    rows[2] = row2;
    rows[3] = centre;
  });
}

namespace {

// A ring on the current particle's screen position through the sprite matrices.
RingParams ParticleRing(int segments, float innerRadius, float outerRadius, float depth, float pitch, float yaw,
                        float roll) {
  RingParams r{};
  r.segments = segments;
  r.centreX = static_cast<float>(CurrentParticle.sx);
  r.centreY = static_cast<float>(CurrentParticle.sy);
  r.innerRadius = innerRadius;
  r.outerRadius = outerRadius;
  r.depth = depth;
  r.pitch = pitch;
  r.yaw = yaw;
  r.rollOffset = roll;
  r.useSpriteMatrices = 1;
  return r;
}

}  // namespace

void SubmitColourRing(int segments, float innerRadius, float outerRadius, float depth, float pitch, float yaw,
                      float roll, uint32_t innerARGB, uint32_t outerARGB) {
  RingParams r = ParticleRing(segments, innerRadius, outerRadius, depth, pitch, yaw, roll);
  r.innerARGB = innerARGB;
  r.outerARGB = outerARGB;
  SubmitRing(r);
}

void SubmitTexturedRing(int column, int segments, float innerRadius, float outerRadius, float depth, float pitch,
                        float yaw, float roll, uint32_t alpha) {
  RingParams r = ParticleRing(segments, innerRadius, outerRadius, depth, pitch, yaw, roll);
  r.texture = EFF00;
  r.sourceX = column * 32;
  r.sourceY = 192;
  r.sourceWidth = 32;
  r.sourceHeight = 64;
  r.innerARGB = r.outerARGB = WhiteAt(alpha & 0xFF);
  SubmitRing(r);
}

void SubmitParticleQuad(uint32_t argb, float halfWidth, float halfHeight, TextureHandle texture, float depth,
                        int srcX, int srcY, int srcW, int srcH, float angle) {
  const float corners[4][3] = {{-halfWidth, -halfHeight, 0.0f},
                               {halfWidth, -halfHeight, 0.0f},
                               {-halfWidth, halfHeight, 0.0f},
                               {halfWidth, halfHeight, 0.0f}};
  Matrix4 m = Placement(0.0f, 0.0f, angle, static_cast<float>(CurrentParticle.sx),
                        static_cast<float>(CurrentParticle.sy), depth);
  DrawCommand cell{};
  SetQuadTexture(&cell, texture, srcX % 256, srcY % 256, srcW, srcH);
  float us[4], vs[4];
  for (int i = 0; i < 4; ++i) {
    us[i] = cell.vertices[i].u;
    vs[i] = cell.vertices[i].v;
  }
  const uint32_t colours[4] = {argb, argb, argb, argb};
  ResetSpriteMatrices();
  SubmitCorners(corners, m, texture, us, vs, colours, kParticleBucket);
}

void SubmitGlowQuad(float outerDistance, int column, float innerDistance, float angle, float halfWidth, float pitch,
                    float yaw, float rollOffset, uint32_t alpha) {
  const float corners[4][3] = {{-halfWidth, -outerDistance, 0.0f},
                               {halfWidth, -outerDistance, 0.0f},
                               {-halfWidth, -innerDistance, 0.0f},
                               {halfWidth, -innerDistance, 0.0f}};
  Matrix4 m = Placement(pitch, yaw, angle + rollOffset, static_cast<float>(CurrentParticle.sx),
                        static_cast<float>(CurrentParticle.sy), 0.0f);
  const float uL = static_cast<float>(column * 32) / 256.0f + UvBiasU0;
  const float uR = static_cast<float>(column * 32 + 32) / 256.0f + UvBiasU1;
  const float us[4] = {uL, uR, uL, uR};
  const float vs[4] = {0.75f + UvBiasV0, 0.75f + UvBiasV0, 1.0f + UvBiasV1, 1.0f + UvBiasV1};
  const uint32_t c = WhiteAt(alpha & 0xFF);
  const uint32_t colours[4] = {c, c, c, c};
  ResetSpriteMatrices();
  SubmitCorners(corners, m, EFF00, us, vs, colours, kParticleBucket);
}

void DrawParticleLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int layer) {
  const Vec4 a = TransformPoint(BattleViewMatrix, static_cast<float>(x0) / 128.0f, static_cast<float>(y0) / 128.0f, 0.0f);
  const Vec4 b = TransformPoint(BattleViewMatrix, static_cast<float>(x1) / 128.0f, static_cast<float>(y1) / 128.0f, 0.0f);
  SubmitLine(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y), LineColour,
             LineColour, layer + 256);
}

int ParticleTrailCount(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int width) {
  // A width below 3 would divide by zero: it takes the largest count.
  if (width / 3 == 0) return 8;
  const int distance = static_cast<int>(Distance(x0, y0, x1, y1)) / 128;
  return std::clamp(distance / (width / 3), 1, 8);
}

void DrawParticleTrail(int32_t x1, int32_t y1, int width, TextureHandle texture, int32_t x0, int32_t y0) {
  const int count = ParticleTrailCount(x0, y0, x1, y1, width);
  const float w = static_cast<float>(width);
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count);
    const float x = (static_cast<float>(x0) + t * static_cast<float>(x1 - x0)) / 128.0f;
    const float y = (static_cast<float>(y0) + t * static_cast<float>(y1 - y0)) / 128.0f;
    Matrix4 m;
    MatrixIdentity(&m);
    MultiplyScaling(&m, 2.0f, 2.0f, 1.0f);
    MultiplyTranslation(&m, x, y, 0.0f);
    MatrixMultiply(&m, m, BattleViewMatrix);
    SubmitSpriteTransformed(nullptr, texture, &m, width, width, w / 2.0f, w / 2.0f, 0, 64, 64, 64, LineColour, 406);
  }
}
