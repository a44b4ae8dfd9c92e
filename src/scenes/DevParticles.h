#pragma once
// The particle family of the developer tests: a base particle with an Euler step and
// a life time, a smoke sprite that plays an 8 x 4 sheet while it grows and fades,
// and a shock ring drawn as a textured band of 30 segments in perspective. The list
// owns its particles. Also the "Particle Smoke" test and the pointer trail.
#include <cstdint>
#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpSprite.h"

constexpr float kParticleStep = 0.016666668f;

class CParticlePrim {
 public:
  virtual ~CParticlePrim() = default;
  virtual void Draw() {}
  // One Euler step; nonzero while the particle lives.
  virtual int Update(float dt);

  float originX = 0, originY = 0, originZ = 0;
  float offsetX = 0, offsetY = 0, offsetZ = 0;
  float velocityX = 0, velocityY = 0, velocityZ = 0;
  float accelX = 0, accelY = 0, accelZ = 0;
  float life = 0;
  float age = 0;
  float timeScale = 1;
  std::vector<void*> items;  // nothing fills it
};

class CParticle_Normal : public CParticlePrim {
 public:
  int Update(float dt) override;
  void Draw() override;

  std::vector<TextureHandle> textures;  // the first is drawn
  int32_t halfWidth = 0, halfHeight = 0;
  uint32_t colour = 0;
};

struct RingParams {
  int32_t centreX, centreY;  // screen pixels
  float halfWidth;           // of the band
  float radius;
  Matrix4 rotation;          // written by Update
  TextureHandle texture;
  int32_t sourceU, sourceV, sourceWidth, sourceLength;  // texels
  uint32_t colour;           // written by Update
  int32_t unread[2];
};

class CParticle_RingTex : public CParticlePrim {
 public:
  explicit CParticle_RingTex(const RingParams& params) : ring(params) {}
  int Update(float dt) override;
  void Draw() override;

  RingParams ring;
  float rotationZ = 0;   // degrees
  float spinZ = 0;       // degrees per update
  float rotationX = 0;
  float rotationY = 0;
  float radiusGrowth = 0;  // per update
};

// The ring's rotation x view x projection x screen scaling and placement.
void RingCameraMatrix(const RingParams& params, Matrix4* out);
// Queues the ring's 30 segments on layer 10 of the scene list, additive and linear.
void DrawRingStrip(const RingParams& params);
// velocity = (speed sin a, -speed cos a, 0); 0 degrees points up the screen.
void SetVelocityByAngle(CParticlePrim* particle, float degrees, float speed);

using ParticleList = std::vector<CParticlePrim*>;
ParticleList* CreateParticleList();
// Updates each particle in order; those that end are removed and deleted.
void UpdateParticleList(ParticleList* list, float dt);
// Draws each particle, then the green (listed) and cyan (drawn) counter bars.
void DrawParticleList(ParticleList* list);
void ClearParticleList(ParticleList* list);
void DeleteParticleList(ParticleList* list);

// The test's state, for tests.
struct ParticleSmokeState {
  TextureHandle smoke = nullptr;  // .\grp\_test\sm_04
  TextureHandle ring = nullptr;   // .\grp\system\eff00
  ParticleList* list = nullptr;
  uint32_t frameCounter = 0;      // never reset
};
extern ParticleSmokeState ParticleSmoke;
// One smoke particle of the test at the pointer, from five values of the global
// random stream; null when it cannot be allocated.
CParticle_Normal* MakeSmokeParticle(int mx, int my, TextureHandle texture);
void ParticleSmokeTest();

// The pointer trail.
struct TrailPoint {
  float x, y, z;
  float dx, dy, dz;
};
constexpr int kTrailCapacity = 40;
struct Trail {
  int capacity = kTrailCapacity;
  TrailPoint points[kTrailCapacity] = {};
  int newest = 0;
  float halfWidth = 8;
};
Trail* CreateTrail();
void DeleteTrail(Trail* trail);
void PushTrailPoint(Trail* trail, float x, float y, float z);
// 39 untextured quads on layer 10 of the scene list, fading from the newest point.
void DrawTrail(const Trail* trail);
// The "ParticleTest" row's trail (null while the test does not run).
extern Trail* DebugTrail;
