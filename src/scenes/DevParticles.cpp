/*
 * Simulates and draws the particles and the pointer trail of two developer tests. Each frame
 * ParticleSmokeTest adds smoke at the pointer to a ParticleList, steps the list by kParticleStep,
 * draws it and adds a ring every eighth frame. Smoke goes out through SubmitSprite, while rings
 * and trail become quad commands in DefaultDrawList on layer 10. The list owns its particles: one
 * whose Update returns 0 is erased and deleted. TrailTest feeds pointer positions into a circular
 * buffer and draws them as a ribbon.
 */
#include "scenes/DevParticles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpManager.h"
#include "app/PlayerInput.h"
#include "app/TextureFiles.h"
#include "scenes/DevMenu.h"

ParticleSmokeState ParticleSmoke;
Trail* DebugTrail = nullptr;

namespace {

constexpr float kDegrees = 0.017453292f;

float Unit() { return static_cast<float>(NextRandomUnit()); }

// age / life, 0 for a particle without a life.
float LifeFraction(const CParticlePrim& p) { return p.life != 0.0f ? p.age / p.life : 0.0f; }

// The position moves with the velocity from before this step, and only then does the acceleration
// change that velocity; swapping the two groups would shift the paths. timeScale stretches
// movement and ageing alike. An age equal to life already counts as dead.
int EulerStep(CParticlePrim* p, float dt) {
  const float d = dt * p->timeScale;
  p->offsetX += p->velocityX * d;
  p->offsetY += p->velocityY * d;
  p->offsetZ += p->velocityZ * d;
  p->velocityX += p->accelX * d;
  p->velocityY += p->accelY * d;
  p->velocityZ += p->accelZ * d;
  p->age += d;
  return p->age < p->life ? 1 : 0;
}

// Links one prepared quad into the scene list with the current draw state.
void LinkQuad(DrawCommand* c, int layer) {
  c->kind = kDrawKindQuad;
  c->next = nullptr;
  // Blend mode and filter are captured at link time, so a caller must set the globals before this
  // call and may reset them right after it.
  CaptureDrawState(&c->state);
  LinkDrawCommand(c, DefaultDrawList.table, layer);
}

// Truncates: 1.0 gives 255 and 0.5 gives 127. The argument must stay within 0 to 1, because a
// larger result would wrap once shifted into the top byte.
uint32_t AlphaByte(float a) { return static_cast<uint32_t>(static_cast<int>(a * 255.0f)); }

}  // namespace

int CParticlePrim::Update(float dt) { return EulerStep(this, dt); }

int CParticle_Normal::Update(float dt) { return EulerStep(this, dt); }

// Expects an age below life, which holds after UpdateParticleList has dropped the finished
// particles; the sheet frame then stays below 32. At t = 0.5 the alpha is 127, the frame 16, its
// source corner (0, 128) and the size 96 pixels.
void CParticle_Normal::Draw() {
  const float t = LifeFraction(*this);
  colour = (colour & 0x00FFFFFFu) | (AlphaByte(1.0f - t) << 24);
  const int f = static_cast<int>(t * 32.0f);
  const int sx = (f % 8) * 64, sy = (f / 8) * 64;
  const int s = static_cast<int>(t * 64.0f + 64.0f);
  halfWidth = halfHeight = s / 2;
  CurrentTextureFilter = 2;
  // Half the size is taken off both coordinates, so the sprite grows about its centre and not
  // towards the lower right.
  SubmitSprite(nullptr, textures.empty() ? nullptr : textures[0],
               static_cast<int>(originX + offsetX - static_cast<float>(s) / 2.0f),
               static_cast<int>(originY + offsetY - static_cast<float>(s) / 2.0f), s, s, sx, sy, 64, 64, colour, 0,
               1);
  CurrentTextureFilter = 1;
}

// Spin and radius growth are added per call and ignore dt and timeScale, unlike the Euler step.
// The matrix is rebuilt from identity out of the three stored angles, so rounding does not pile up
// in it.
int CParticle_RingTex::Update(float dt) {
  const int alive = EulerStep(this, dt);
  rotationZ += spinZ;
  ring.radius += radiusGrowth;
  MatrixIdentity(&ring.rotation);
  MultiplyScaling(&ring.rotation, 0.5f, 0.5f, 0.5f);
  MultiplyRotationZ(&ring.rotation, rotationZ * kDegrees);
  MultiplyRotationX(&ring.rotation, rotationX * kDegrees);
  MultiplyRotationY(&ring.rotation, rotationY * kDegrees);
  // The last step can carry age past life. Unclamped, t = 1.03 would give a fade of about -0.15,
  // which wraps to a bright alpha.
  const float t = std::clamp(LifeFraction(*this), 0.0f, 1.0f);
  // Alpha rises over the first fifth of the life, holds, and falls over the last fifth: t = 0.1
  // gives about 127.
  if (t >= 0.8f) ring.colour = (AlphaByte(1.0f - (t - 0.8f) / 0.2f) << 24) | 0xFFFFFFu;
  else if (t <= 0.2f) ring.colour = (AlphaByte(t / 0.2f) << 24) | 0xFFFFFFu;
  else ring.colour = 0xFFFFFFFFu;
  DrawRingStrip(ring);
  return alive;
}

void CParticle_RingTex::Draw() { DrawRingStrip(ring); }

void RingCameraMatrix(const RingParams& params, Matrix4* out) {
  Matrix4 proj, view;
  MatrixPerspectiveFovLH(&proj, 1.3089969f, 1.0f, 0.02f, 2000.0f);
  // The camera distance is the projection's vertical scale, the cotangent of half the view angle,
  // about 1.30 for 75 degrees. From there one unit in the plane z = 0 projects to 1, which the
  // scaling below turns into 240 pixels. With the 0.5 scale in Update, a radius of 0.2 shows as
  // about 24 pixels.
  const float eye[3] = {0.0f, 0.0f, proj.m[1][1]};
  const float at[3] = {0.0f, 0.0f, 0.0f};
  const float up[3] = {0.0f, 1.0f, 0.0f};
  MatrixLookAtLH(&view, eye, at, up);
  MatrixMultiply(out, params.rotation, view);
  MatrixMultiply(out, *out, proj);
  MultiplyScaling(out, 240.0f, 240.0f, 1.0f);
  MultiplyTranslation(out, static_cast<float>(params.centreX), static_cast<float>(params.centreY), 0.0f);
}

void DrawRingStrip(const RingParams& params) {
  CurrentBlendMode = 2;
  CurrentTextureFilter = 2;
  Matrix4 m;
  RingCameraMatrix(params, &m);
  const TextureWrapper* w = HandleWrapper(params.texture);
  const bool textured = w && w->texture;
  // Without a texture the divisors are 1 and the coordinates 0, so the ring is still drawn, in
  // plain colour.
  const float tw = textured ? static_cast<float>(w->desc.width) : 1.0f;
  const float th = textured ? static_cast<float>(w->desc.height) : 1.0f;
  const float h = params.halfWidth;
  const float uNear = static_cast<float>(params.sourceU) / tw;
  const float uFar = static_cast<float>(params.sourceU + params.sourceWidth) / tw;
  for (int i = 0; i < 30; ++i) {
    DrawCommand* c = AllocQuadCommand(nullptr);
    // Leaves the loop, not the function, so that blend mode and filter still return to 1 below.
    if (!c) break;
    const float t0 = static_cast<float>(i * 12) * kDegrees, t1 = static_cast<float>((i + 1) * 12) * kDegrees;
    const float x0 = params.radius * std::sin(t0), y0 = -params.radius * std::cos(t0);
    const float x1 = params.radius * std::sin(t1), y1 = -params.radius * std::cos(t1);
    // Two corners of the start edge, then two of the end edge, each pair from -h to h; us and vs
    // must follow the same order.
    const Vec4 corners[4] = {TransformPoint(m, x0, y0, -h), TransformPoint(m, x0, y0, h),
                             TransformPoint(m, x1, y1, -h), TransformPoint(m, x1, y1, h)};
    ProjectQuadVertices(corners, c);
    const float sl = static_cast<float>(params.sourceLength);
    // The source strip is laid once round the ring. With sourceV 192 and sourceLength 64, segment
    // 15 starts at texel 192 + 32 = 224.
    const float v0 = (static_cast<float>(params.sourceV) + sl * static_cast<float>(i) / 30.0f) / th;
    const float v1 = (static_cast<float>(params.sourceV) + sl * static_cast<float>(i + 1) / 30.0f) / th;
    const float us[4] = {uNear, uFar, uNear, uFar};
    const float vs[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k) {
      c->vertices[k].diffuse = params.colour;
      c->vertices[k].specular = 0;
      c->vertices[k].u = textured ? us[k] : 0.0f;
      c->vertices[k].v = textured ? vs[k] : 0.0f;
    }
    c->texture = textured ? w->texture : nullptr;
    LinkQuad(c, 10);
  }
  CurrentBlendMode = 1;
  CurrentTextureFilter = 1;
}

void SetVelocityByAngle(CParticlePrim* particle, float degrees, float speed) {
  // fmod keeps the sign, so -20 stays -20 and is lifted to 340. A speed of 100 at 90 degrees gives
  // about (100, 0).
  float a = std::fmod(degrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  particle->velocityX = speed * std::sin(a * kDegrees);
  particle->velocityY = -speed * std::cos(a * kDegrees);
  particle->velocityZ = 0.0f;
}

ParticleList* CreateParticleList() {
  auto* list = new (std::nothrow) ParticleList;
  if (list) list->reserve(1000);
  return list;
}

void UpdateParticleList(ParticleList* list, float dt) {
  if (!list) return;
  for (size_t i = 0; i < list->size();) {
    CParticlePrim* p = (*list)[i];
    if (p->Update(dt)) {
      ++i;
    } else {
      // Erasing moves the later particles down one place, so i stays put; advancing it would skip
      // the next particle.
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
      delete p;
    }
  }
}

void DrawParticleList(ParticleList* list) {
  if (!list) return;
  int drawn = 0;
  for (CParticlePrim* p : *list) {
    p->Draw();
    ++drawn;
  }
  // The bars are one pixel wide per particle.
  const int listed = static_cast<int>(list->size());
  SubmitColourRect(nullptr, 1, 1, listed, 2, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 2);
  SubmitColourRect(nullptr, 1, 4, drawn, 2, 0xFF00FFFFu, 0xFF00FFFFu, 0xFF00FFFFu, 0xFF00FFFFu, 2);
}

void ClearParticleList(ParticleList* list) {
  if (!list) return;
  for (CParticlePrim* p : *list) delete p;
  list->clear();
}

// The vector holds plain pointers, so the particles must be deleted before it.
void DeleteParticleList(ParticleList* list) {
  ClearParticleList(list);
  delete list;
}

// Each Unit call takes the next random value, so the order position, speed, angle, life, grey
// decides what a given stream yields. Keep speed in its own statement: C++ does not fix the order
// in which a call's arguments are evaluated.
CParticle_Normal* MakeSmokeParticle(int mx, int my, TextureHandle texture) {
  auto* p = new (std::nothrow) CParticle_Normal;
  if (!p) return nullptr;
  p->originX = static_cast<float>(mx) + (2.0f * Unit() - 1.0f) * 16.0f;
  p->originY = static_cast<float>(my);
  const float speed = Unit() * 600.0f + 100.0f;
  SetVelocityByAngle(p, (2.0f * Unit() - 1.0f) * 20.0f, speed);
  // Comes to two thirds of the random value: 0.5 gives a life of about 0.333.
  p->life = (2.0f * Unit() - 1.0f) / 3.0f + 1.0f / 3.0f;
  if (texture) p->textures.push_back(texture);
  // A particle without a life dies at its first update; it gets no acceleration.
  if (p->life != 0.0f) {
    // This deceleration brings the velocity to zero just as the life ends: a speed of 300 over a
    // life of 0.5 needs 600 against the motion.
    p->accelX = -p->velocityX / p->life;
    p->accelY = -p->velocityY / p->life;
  }
  const uint32_t g = static_cast<uint32_t>(static_cast<int>(Unit() * 64.0f + 192.0f));
  p->colour = 0xFF000000u | g * 0x010101u;
  return p;
}

namespace {

void SpawnSmoke(ParticleList* list, int mx, int my, TextureHandle texture) {
  if (CParticle_Normal* p = MakeSmokeParticle(mx, my, texture)) list->push_back(p);
}

void SpawnRing(ParticleList* list, int mx, int my, TextureHandle texture) {
  RingParams rp{};
  rp.centreX = mx;
  rp.centreY = my;
  rp.halfWidth = 0.03f;
  rp.radius = 0.2f;
  rp.texture = texture;
  rp.sourceV = 192;
  rp.sourceWidth = 32;
  rp.sourceLength = 64;
  rp.colour = 0xFFFFFFFFu;
  rp.unread[1] = 10;
  auto* r = new (std::nothrow) CParticle_RingTex(rp);
  if (!r) return;
  r->spinZ = -5.0f - Unit() * 10.0f;
  r->rotationZ = Unit() * 360.0f;
  r->rotationX = Unit() * 360.0f;
  r->rotationY = 80.0f;
  r->radiusGrowth = 0.01f;
  // At kParticleStep this lasts about 30 updates, in which the radius grows from 0.2 to about 0.5.
  r->life = 0.5f;
  list->push_back(r);
}

void ReleaseSmokeTest() {
  FreeTexture(ParticleSmoke.smoke);
  FreeTexture(ParticleSmoke.ring);
  ParticleSmoke.smoke = ParticleSmoke.ring = nullptr;
  DeleteParticleList(ParticleSmoke.list);
  ParticleSmoke.list = nullptr;
}

}  // namespace

void ParticleSmokeTest() {
  ParticleSmokeState& s = ParticleSmoke;
  if (DebugSceneInit) {
    s.smoke = LoadTextureFile(0, 0, ".\\grp\\_test\\sm_04");
    s.ring = LoadTextureFile(0, 0, ".\\grp\\system\\eff00");
    s.list = CreateParticleList();
    DebugSceneInit = 0;
  }
  uint32_t pressed = 0;
  ReadAnyMenuInput(nullptr, nullptr, &pressed);
  if (pressed & kDebugC) DebugSceneInit = 1;

  int mx = 0, my = 0;
  ReadPointer(&mx, &my);
  // The list is null when its allocation failed. The update and draw functions accept that; the
  // spawn functions do not.
  if (s.list) {
    SpawnSmoke(s.list, mx, my, s.smoke);
    SpawnSmoke(s.list, mx, my, s.smoke);
  }
  UpdateParticleList(s.list, kParticleStep);
  DrawParticleList(s.list);
  // Added after the draw, so a ring first moves and shows on the next frame.
  if (s.frameCounter % 8 == 0 && s.list) SpawnRing(s.list, mx, my, s.ring);
  DrawDebugBackground();
  DebugTestExit(pressed & ~kDebugC, ReleaseSmokeTest);
  ++s.frameCounter;
}

Trail* CreateTrail() { return new (std::nothrow) Trail; }

void DeleteTrail(Trail* trail) { delete trail; }

void PushTrailPoint(Trail* trail, float x, float y, float z) {
  if (!trail) return;
  // Taken before newest moves on, because its direction is the fallback for the new point.
  const TrailPoint prev = trail->points[trail->newest];
  trail->newest = (trail->newest + 1) % trail->capacity;
  TrailPoint& p = trail->points[trail->newest];
  p = {x, y, z, prev.dx, prev.dy, prev.dz};
  const float dx = x - prev.x, dy = y - prev.y, dz = z - prev.z;
  const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A resting pointer gives length 0; the point then keeps the previous direction, so the ribbon
  // keeps its width and nothing is divided by zero. A step of (3, 4) gives (0.6, 0.8).
  if (len > 0.0f) {
    p.dx = dx / len;
    p.dy = dy / len;
    p.dz = dz / len;
  }
}

void DrawTrail(const Trail* trail) {
  if (!trail) return;
  const int n = trail->capacity;
  const float w = trail->halfWidth;
  float a = 1.0f;
  for (int i = 0; i < n - 1; ++i) {
    // The remainder of a negative number is negative in C++, hence the added n: with 40 points,
    // newest 2 and i 5 give -3, then 37.
    const TrailPoint& newer = trail->points[((trail->newest - i) % n + n) % n];
    const TrailPoint& older = trail->points[((trail->newest - i - 1) % n + n) % n];
    const float a2 = std::max(a - 1.0f / 40.0f, 0.0f);
    DrawCommand* c = AllocQuadCommand(nullptr);
    if (!c) break;
    // (dy, -dx) is the direction turned by a quarter, so each point is widened across the path,
    // and the width shrinks along with the brightness.
    const float nx = newer.dy * w * a, ny = -newer.dx * w * a;
    const float ox = older.dy * w * a2, oy = -older.dx * w * a2;
    const float xs[4] = {newer.x + nx, newer.x - nx, older.x + ox, older.x - ox};
    const float ys[4] = {newer.y + ny, newer.y - ny, older.y + oy, older.y - oy};
    // The multiplication copies one byte into alpha and all three colours: 0.5 gives 0x7F7F7F7F.
    const uint32_t cn = AlphaByte(a) * 0x01010101u;
    const uint32_t co = AlphaByte(a2) * 0x01010101u;
    for (int k = 0; k < 4; ++k) c->vertices[k] = ScreenVertex{xs[k], ys[k], 0.0f, 1.0f, k < 2 ? cn : co, 0, 0, 0};
    c->texture = nullptr;
    LinkQuad(c, 10);
    // The older edge becomes the next quad's newer edge, so neighbours meet without a step in
    // width or colour.
    a = a2;
  }
}

void TrailTest() {
  if (DebugSceneInit) {
    DebugTrail = CreateTrail();
    DebugSceneInit = 0;
  }
  uint32_t pressed = 0;
  ReadAnyMenuInput(nullptr, nullptr, &pressed);
  int mx = 0, my = 0;
  ReadPointer(&mx, &my);
  PushTrailPoint(DebugTrail, static_cast<float>(mx), static_cast<float>(my), 0.0f);
  DrawTrail(DebugTrail);
  DrawDebugBackground();
  // The queued quads hold copies of the points, so the trail may be deleted in the same frame that
  // drew it.
  DebugTestExit(pressed, [] {
    DeleteTrail(DebugTrail);
    DebugTrail = nullptr;
  });
}
