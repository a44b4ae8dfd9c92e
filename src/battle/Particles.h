#pragma once
// The battle's particle table: allocation, the per-frame update and draw loop with
// its stop and pause rules, the mapping of the particle being drawn to the screen,
// and the drawing primitives the particle types share. The table itself and
// SparkCount live with the battle pools. Main thread only.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"
#include "battle/BattleObject.h"

constexpr int kSparkCap = 500;
constexpr int kParticleBucket = 396;

// The particle being drawn: its world pixel and screen positions, and whether
// battle objects stand still this frame.
struct ParticleFrame {
  EffectParticle* particle;
  int32_t worldX, worldY;  // world units, with the anchor
  int32_t sx, sy;          // screen pixels
  int32_t px, py;          // world pixels
  bool still;              // paused, or a slow-motion skip frame
};

// The context of the particle RunParticles is drawing (its position and frame).
extern ParticleFrame CurrentParticle;

// The first free record, zeroed (the caller sets inUse); null when all are in use.
EffectParticle* AllocParticle();
// One frame of every particle: drawn by its type, then advanced. -> 1.
int RunParticles();

struct RingParams {
  int segments;
  float centreX, centreY;
  TextureHandle texture;  // or null
  int sourceX, sourceY, sourceWidth, sourceHeight;
  float innerRadius, outerRadius, depth;
  float pitch, yaw, rollOffset;  // degrees
  uint32_t innerARGB, outerARGB;
  int useSpriteMatrices;
};

// A ring of segment quads on bucket 396; nothing for fewer than 3 segments.
void SubmitRing(const RingParams& ring);
// Rings centred on the current particle's screen position.
void SubmitColourRing(int segments, float innerRadius, float outerRadius, float depth, float pitch, float yaw,
                      float roll, uint32_t innerARGB, uint32_t outerARGB);
// A ring textured with the 32 x 64 cell of column `column` at row 192 of EFF00, white
// at `alpha`.
void SubmitTexturedRing(int column, int segments, float innerRadius, float outerRadius, float depth, float pitch,
                        float yaw, float roll, uint32_t alpha);
void SubmitParticleQuad(uint32_t argb, float halfWidth, float halfHeight, TextureHandle texture, float depth,
                        int srcX, int srcY, int srcW, int srcH, float angle);
void SubmitGlowQuad(float outerDistance, int column, float innerDistance, float angle, float halfWidth, float pitch,
                    float yaw, float rollOffset, uint32_t alpha);
// A line between two world points in LineColour at layer + 256.
void DrawParticleLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int layer);
// A row of up to 8 sprites from (x0, y0) towards (x1, y1) in LineColour.
void DrawParticleTrail(int32_t x1, int32_t y1, int width, TextureHandle texture, int32_t x0, int32_t y0);
// The number of trail sprites between two world points for a width.
int ParticleTrailCount(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int width);
