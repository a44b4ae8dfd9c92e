/*
 * Draws one battle particle for the current frame by switching on its type number and turning its
 * remaining life and its parameters into rings, quads, sprites, lines or banner calls. Most
 * drawers derive an age and a fade from the life, set the shared blend and filter modes, and then
 * submit. Some also write back to the particle, to spin it, bounce it, remember its path or step
 * it through phases. The colour and layer globals outlive a call, so a case that leaves one unset
 * draws with the value of an earlier particle. The banner types drive other screens' update and
 * draw routines and end their particle when those report that they are done.
 */
#include "battle/ParticleTypes.h"

#include <algorithm>
#include <cmath>

#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/Easing.h"
#include "app/SpriteTask.h"
#include "battle/BattleCamera.h"
#include "battle/BattleState.h"
#include "battle/BuiltinEffects.h"
#include "battle/Stage.h"
#include "scenes/Banners.h"
#include "scenes/RoundCall.h"
#include "scenes/BattleHud.h"

// These are working values shared by all the particle types, not settings of one particle. Some
// ring types store a texture column or a bare fade in RingInnerColour instead of a colour, so its
// meaning depends on which type ran last.
uint32_t RingInnerColour = 0;
uint32_t RingOuterColour = 0;
uint32_t LineColour = 0;
int32_t FlashLayer = 0;
// Zero hides the type 28 sprites but does not stop their spin, so they reappear at the angle they
// would have had.
int32_t ShowDebris = 1;

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr int kSpriteLayer = 456;
constexpr int32_t kBannerLayerShown = 756;

// alpha = fade & 255 with the colour rgb.
uint32_t Faded(int32_t fade, uint32_t rgb) { return (static_cast<uint32_t>(fade & 0xFF) << 24) | (rgb & 0xFFFFFF); }

// Both modes are globals that nothing here restores, so they have to be set before the submit they
// are meant for. A type that skips one draws with the mode in force when it was called.
void Additive() { CurrentBlendMode = 2; }
void Linear() { CurrentTextureFilter = 2; }

// The particle's life and life at creation; a life of 0 from data divides by 1.
struct Life {
  // Both values are copies taken at construction; a drawer that later rewrites the particle's life
  // still computes with the old ones.
  int32_t L, M;
  explicit Life(const EffectParticle& p) : L(p.life), M(p.lifeMax != 0 ? p.lifeMax : 1) {}
  // (L k - k) / M
  int32_t Fade(int32_t k) const { return (L * k - k) / M; }
};

// Scale, rotation about z (degrees), translation to the world pixel point, then the
// battle view.
Matrix4 SpriteMatrix(float scaleX, float scaleY, float degrees, float px, float py) {
  Matrix4 m;
  MatrixIdentity(&m);
  MultiplyScaling(&m, scaleX, scaleY, 1.0f);
  // Rotation has to come before the translation, or the sprite would swing around the world origin
  // instead of its own pivot.
  if (degrees != 0.0f) MultiplyRotationZ(&m, degrees * kDegrees);
  MultiplyTranslation(&m, px, py, 0.0f);
  MatrixMultiply(&m, m, BattleViewMatrix);
  return m;
}

void Sprite(const Matrix4& m, TextureHandle t, int w, int h, float pivotX, float pivotY, int sx, int sy, int sw,
            int sh, uint32_t argb, int layer = kSpriteLayer) {
  SubmitSpriteTransformed(nullptr, t, &m, w, h, pivotX, pivotY, sx, sy, sw, sh, argb, layer);
}

// The cell of the sheet the spark types choose by P5.
int SparkCellX(const EffectParticle& p) { return (p.param[5] + 1) * 64; }

uint32_t LineColourFor(int32_t kind, int32_t fade) {
  switch (kind) {
    case 1:
      return Faded(fade, 0xFF6432);
    case 2:
      return Faded(fade, 0x3232FF);
    case 3:
      return Faded(fade, 0xC8C814);
    default:
      return Faded(fade, 0xFFFFFF);
  }
}

// Bounce on the ground: the fall turns up at half speed.
void Bounce(EffectParticle& p) {
  if (p.y >= 1) {
    p.y = 0;
    p.vy = static_cast<int16_t>(-(p.vy / 2));
  }
}

// The frame stands still for a particle that keeps to the stops.
bool Held(const ParticleFrame& f) { return f.still || (Freeze != 0 && !f.particle->ignoresStops); }

// One ring grows with the square of the age A while the other shrinks with the square of F. With
// lifeMax 10, the first frame has radii 101 and 1 against 221 and 121; at life 1 they are 200 and
// 100 against 104 and 4.
void DrawShockRing(const ParticleFrame& f) {  // type 2
  const EffectParticle& p = *f.particle;
  const int32_t A = p.lifeMax - p.life + 1, F = p.life + 1;
  // The alphas are divided by the age, so they drop quickly at first: 128, 64, 42, 32. The guard
  // covers a life one above lifeMax, where A is 0.
  const int32_t a = A != 0 ? A : 1;
  SubmitColourRing(20, static_cast<float>(A * A + 100), static_cast<float>(A * A), 0, 0, 0, 0,
                   Faded(128 / a, 0x010101), Faded(255 / a, 0x010101));
  SubmitColourRing(20, static_cast<float>(F * F + 100), static_cast<float>(F * F), 0, 0, 0, 0,
                   Faded(255 / a, 0xFF0101), Faded(128 / a, 0xFFFFFF));
  // Set after the first two rings on purpose of order: those use the blend mode found on entry,
  // and the two rolling rings below are additive.
  Additive();
  for (int roll : {10 * A, 10 * A + 60}) {
    SubmitColourRing(3, static_cast<float>(6 * F + 50), static_cast<float>(6 * F), 0, 0, 0,
                     static_cast<float>(roll), Faded(200 / a, 0x0000FF), Faded(250 / a, 0x0000FF));
  }
}

// The facing mirrors both the offset, 20 or -20, and the angle, 135 or 45, which add up to 180.
// The second edge colour has zero alpha, so the cone dissolves towards that edge.
void DrawCone(const ParticleFrame& f) {  // type 4
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const int32_t A = p.lifeMax - p.life + 1;
  const uint32_t c = Faded(l.Fade(200), 0x0064FF);
  const bool left = p.facing != 0;
  SubmitColourRing(10, static_cast<float>(5 * A + 30), static_cast<float>(5 * A), left ? 20.0f : -20.0f, 0,
                   left ? 135.0f : 45.0f, static_cast<float>(10 * A), c, 0x00FFFFFF);
}

// P0 chooses between a white additive glow and a black one in the blend mode found on entry. Any
// other P0 keeps the colour already in RingInnerColour. The side grows by one unit a frame,
// starting at 31.
void DrawGlowSquare(const ParticleFrame& f) {  // type 8
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const int32_t A = p.lifeMax - p.life + 1, F = l.Fade(64);
  if (p.param[0] == 0) {
    Additive();
    RingOuterColour = 0xFFFFFF;
    RingInnerColour = Faded(F, 0xFFFFFF);
  } else if (p.param[0] == 1) {
    RingOuterColour = 0;
    RingInnerColour = Faded(F, 0x000000);
  }
  SubmitParticleQuad(RingInnerColour, static_cast<float>(A + 30), static_cast<float>(A + 30), EFF00,
                     static_cast<float>(p.z), 32, 0, 24, 24, 0);
}

// A starts at 2, giving radii 90 and 20; at A = 12 they are 240 and 120, so the band widens by 5 a
// frame as it spreads.
void DrawFlatRing(const ParticleFrame& f) {  // type 9
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const int32_t A = p.lifeMax - p.life + 2, F = l.Fade(255);
  int column = 0;
  uint32_t outer = 0x000AFF;
  switch (p.param[0]) {
    case 1:
      column = 2, outer = 0xFF000A;
      break;
    case 2:
      column = 0, outer = 0x00FF0A;
      break;
    case 3:
      column = 1, outer = 0xC8C8C8;
      break;
    default:
      break;
  }
  RingOuterColour = Faded(F, outer);
  // Holds the texture column here, not a colour.
  RingInnerColour = static_cast<uint32_t>(column);
  Additive();
  SubmitTexturedRing(column, 20, static_cast<float>(15 * A + 60), static_cast<float>(10 * A), 0, 80, 0, 0,
                     static_cast<uint32_t>(F));
}

// Has the same radii as type 9, since 15 * (A + 4) equals 15 * A + 60, but is turned 80 degrees to
// the side the particle faces. P0 maps to columns differently: a P0 of 2 means column 1 here and
// column 0 in type 9.
void DrawTurnedRing(const ParticleFrame& f) {  // type 10
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const int32_t A = p.lifeMax - p.life + 2, F = l.Fade(255);
  const int column = p.param[0] == 0 ? 0 : p.param[0] == 2 ? 1 : 2;
  const int S = p.facing ? 1 : -1;
  Additive();
  Linear();
  SubmitTexturedRing(column, 20, static_cast<float>(15 * (A + 4)), static_cast<float>(10 * A), 0, 0,
                     static_cast<float>(-80 * S), 0, static_cast<uint32_t>(F));
}

void DrawGlowFan(const ParticleFrame& f) {  // type 11
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const int32_t A = p.lifeMax - p.life + 1, F = l.Fade(250);
  const int S = p.facing ? 1 : -1;
  // The right-hand angles are 360 minus the left-hand ones, and the sign of g mirrors the extra
  // turn as well. With P0 = 5 the first ray lies at 345 on one side and at 15 on the other.
  const int32_t g = -S * p.param[0];
  Additive();
  Linear();
  RingOuterColour = 0xFFFFFF;
  RingInnerColour = Faded(F, 0xFFFFFF);
  const int32_t left[4] = {10, 40, 60, 80}, right[4] = {350, 320, 300, 280};
  const int32_t* angles = S == 1 ? right : left;
  // The rays shoot outwards with the square of the age while their half angles narrow by 3 a
  // frame; the outer pair goes from 32 at A = 1 to 2 at A = 11.
  const int32_t outer[4] = {A * A + 150, A * A + 250, A * A + 250, A * A + 200};
  const int32_t half[4] = {35 - 3 * A, 50 - 3 * A, 50 - 3 * A, 35 - 3 * A};
  for (int i = 0; i < 4; ++i) {
    SubmitGlowQuad(static_cast<float>(outer[i]), 1, static_cast<float>(A * A - 100),
                   static_cast<float>(g + angles[i]), static_cast<float>(half[i]), 0, 0, 180,
                   static_cast<uint32_t>(F));
  }
}

// The band stays 20 wide while it grows by 8 a frame, and P1 is only the starting tilt, to which 3
// degrees are added each frame. Both edges share one colour, so the band is even across its width.
void DrawTiltedRing(const ParticleFrame& f) {  // type 12
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const int32_t A = p.lifeMax - p.life + 2;
  const uint32_t c = Faded(l.Fade(255), 0x6464FF);
  RingOuterColour = c;
  RingInnerColour = 0x006464FF;
  Additive();
  SubmitColourRing(20, static_cast<float>(8 * A + 40), static_cast<float>(8 * A + 20), 0,
                   static_cast<float>(3 * A + p.param[1]), static_cast<float>(p.param[2]),
                   static_cast<float>(p.param[3]), c, c);
}

void DrawGrowingRing(ParticleFrame& f) {  // type 13
  EffectParticle& p = *f.particle;
  // The growth step starts at P4 and loses one per frame, so the ring slows down and then stops.
  // With P4 = 10, P0 = 0 and P5 = 30, P0 becomes 10, 19, 27, 34.
  const int32_t g = std::max(p.param[4] + p.life - p.lifeMax, 0);
  if (!Held(f)) p.param[0] += g;
  // The fade follows the growth step rather than the life: full at the start, and zero once the
  // ring has stopped growing.
  const int32_t fade = p.param[4] != 0 ? 255 * g / p.param[4] : 0;
  // P5 is the width of the band. The inner radius waits at 0 until P0 exceeds P5, so in the
  // example above it first opens, to 4, on the fourth frame.
  const int32_t r = std::max(p.param[0] - p.param[5], 0);
  Additive();
  Linear();
  SubmitTexturedRing(p.param[3], 20, static_cast<float>(r), static_cast<float>(p.param[5] + r), 0,
                     static_cast<float>(p.param[1]), static_cast<float>(p.facing ? -p.param[2] : p.param[2]), 0,
                     static_cast<uint32_t>(fade));
}

// P1 is the length of a strip 2 units thick and P0 its angle; neither changes with age, so only
// the alpha moves.
void DrawStreak(const ParticleFrame& f) {  // type 21
  const EffectParticle& p = *f.particle;
  const Life l(p);
  Additive();
  Linear();
  SubmitParticleQuad(Faded(l.Fade(255), 0xFFFFFF), static_cast<float>(p.param[1]), 2, EFF00, 0, 33, 161, 30, 30,
                     static_cast<float>(p.param[0]));
}

void DrawGlowRay(const ParticleFrame& f) {  // type 261
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const int32_t A = p.lifeMax - p.life + 1;
  // P1 is the full spread and the result is half of it, closing to 0 on the last frame. With a
  // lifeMax of 10 and P1 = 40 it starts at 18.
  const int32_t w = (p.life - 1) * p.param[1] / (2 * l.M);
  const int32_t alpha = l.Fade(64);
  RingInnerColour = static_cast<uint32_t>(alpha);
  Additive();
  Linear();
  // Both ends travel by 4 * A * A, so the ray keeps its length, set by P2 and P3, while it flies
  // outwards faster and faster.
  SubmitGlowQuad(static_cast<float>(4 * A * A + p.param[3]), 4, static_cast<float>(4 * A * A + p.param[2]),
                 static_cast<float>(p.param[0]), static_cast<float>(w), 0, 0, 0, static_cast<uint32_t>(alpha));
}

void DrawPulseRing(const ParticleFrame& f) {  // type 264
  // Static, so it carries over between particles. Kinds 0 to 4 each set it before use; other kinds
  // leave it alone and submit no ring.
  static int32_t fade = 0;
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const int32_t kind = p.param[1];
  // Kind 4 counts down to 0 instead of up from 1, which makes its ring close in; the other kinds
  // expand.
  const int32_t A = kind == 4 ? p.life - 1 : p.lifeMax - p.life + 1;
  if (kind == 0) {
    // A fifth of the usual fade: with a lifeMax of 10 it starts at 45. Kinds 1 and 2 below do not
    // fade at all.
    fade = (255 * l.L - 255) / (5 * l.M);
  } else if (kind == 1 || kind == 2) {
    fade = 255;
  } else if (kind == 3 || kind == 4) {
    fade = l.Fade(128);
  }
  // A P0 outside 0 to 3 takes over whatever line colour was set last, alpha included.
  uint32_t c = LineColour;
  switch (p.param[0]) {
    case 0:
      c = Faded(fade, 0x0000AF);
      break;
    case 1:
      c = Faded(fade, 0xFF6464);
      break;
    case 2:
      c = Faded(fade, 0xFFFFFF);
      break;
    case 3:
      c = Faded(fade, 0xFF0000);
      break;
    default:
      break;
  }
  LineColour = c;
  Additive();
  // Kind 1 grows by one unit a frame with a band of 30; the others change with the square of A and
  // have a band of 100. Kind 4 also swaps the two edge colours, so the solid edge is on the
  // opposite side.
  if (kind == 1) {
    SubmitColourRing(30, static_cast<float>(A + 100), static_cast<float>(A + 70), 0, 0, 0, 0, 0, c);
  } else if (kind == 4) {
    SubmitColourRing(30, static_cast<float>(A * A + 100), static_cast<float>(A * A), 0, 0, 0, 0, c, 0);
  } else if (kind == 0 || kind == 2 || kind == 3) {
    SubmitColourRing(30, static_cast<float>(A * A + 100), static_cast<float>(A * A), 0, 0, 0, 0, 0, c);
  }
}

// The two rings share their inner radius, and the second reaches P0 further out and sits at a
// different offset. With P0 = 20, P1 = 10 and A = 2, the inner radius is 20 and the outer ones are
// 50 and 70.
void DrawDoubleRing(const ParticleFrame& f) {  // type 273
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const int32_t A = p.lifeMax - p.life + 2;
  const uint32_t fade = static_cast<uint32_t>(l.Fade(128));
  const int32_t outer = static_cast<int32_t>(1.5f * static_cast<float>(p.param[1]) * static_cast<float>(A));
  RingInnerColour = 1;
  Additive();
  SubmitTexturedRing(1, 12, static_cast<float>(outer + p.param[0]), static_cast<float>(A * p.param[1]), 30, 80, 0, 0,
                     fade);
  SubmitTexturedRing(1, 12, static_cast<float>(outer + 2 * p.param[0]), static_cast<float>(A * p.param[1]), 0, 80, 0,
                     0, fade);
}

void DrawDebris(ParticleFrame& f) {  // type 28
  EffectParticle& p = *f.particle;
  const Life l(p);
  const float t = static_cast<float>(l.M - l.L) / static_cast<float>(l.M);
  // Opacity holds at 200 for the first 70 percent of the life, then falls evenly: at t = 0.85, u
  // is 0.5 and the fade is 100.
  const float u = t > 0.7f ? (t - 0.7f) / 0.3f : 0.0f;
  const int32_t fade = static_cast<int32_t>((1.0f - u) * 200.0f);
  // P4 is the size at birth and P3 the amount gained over the whole life.
  const int Z = static_cast<int>(t * static_cast<float>(p.param[3]) + static_cast<float>(p.param[4]));
  static constexpr uint32_t kTints[6] = {0xFFFFFF, 0x000000, 0xB49664, 0xD2C8B4, 0xFF96FF, 0x646464};
  RingInnerColour = Faded(fade, p.param[0] >= 1 && p.param[0] <= 5 ? kTints[p.param[0]] : 0xFFFFFF);
  Linear();
  if (ShowDebris != 0) {
    const float half = static_cast<float>(Z / 2);
    // P1 is the angle in ten-thousandths of a turn, so 2500 is 90 degrees.
    Matrix4 m = SpriteMatrix(1, 1, static_cast<float>(p.param[1]) / 10000.0f * 360.0f, static_cast<float>(f.px),
                             static_cast<float>(f.py));
    Sprite(m, EFF01, Z, Z, half, half, 0, 0, 64, 64, RingInnerColour);
  }
  // The remainder keeps the angle within one turn in either direction, so it cannot overflow.
  // Freeze stops the spin even for particles that ignore stops, unlike the test in Held.
  if (!f.still && Freeze == 0) p.param[1] = (p.param[1] + p.param[2]) % 10000;
}

void DrawSpark(const ParticleFrame& f) {  // type 257
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const float e = static_cast<float>(l.M - l.L), s = static_cast<float>(l.L) / static_cast<float>(l.M);
  Additive();
  Linear();
  // P1 and P2 are a drift in 1/128 pixel per frame, worked out from the age on top of the
  // particle's own position: a P1 of 256 has moved the spark 20 pixels after 10 frames. It shrinks
  // in step with its remaining life.
  Matrix4 m = SpriteMatrix(s, s, 0, static_cast<float>(f.px) + static_cast<float>(p.param[1]) * e / 128.0f,
                           static_cast<float>(f.py) + static_cast<float>(p.param[2]) * e / 128.0f);
  Sprite(m, EFF01, 32, 32, 16, 16, SparkCellX(p), 64, 64, 64, 0xC8FFFFFF);
}

// Keeps the last two positions in P0 to P3 and joins them to the current one, which makes a short
// tail of two segments.
void DrawFallingLine(ParticleFrame& f) {  // type 258
  EffectParticle& p = *f.particle;
  const Life l(p);
  // DrawParticleLine takes no colour argument, so the colour is put in LineColour before it is
  // called.
  LineColour = LineColourFor(p.param[4], l.Fade(180));
  // On the first frame no earlier position is stored, and on the second only one, so the tail is
  // built up over three frames instead of starting from unset parameters.
  if (p.life != p.lifeMax) {
    Additive();
    DrawParticleLine(p.x, p.y, p.param[0], p.param[1], 200);
    if (p.life + 1 != p.lifeMax) DrawParticleLine(p.param[0], p.param[1], p.param[2], p.param[3], 200);
  }
  // Comes before the positions are saved, so that the tail touches the ground and does not pass
  // below it.
  Bounce(p);
  if (!f.still) {
    // The older pair has to be copied before the newer one is overwritten. While the frame is
    // still, nothing shifts, or both segments would collapse into a point.
    p.param[2] = p.param[0];
    p.param[3] = p.param[1];
    p.param[0] = p.x;
    p.param[1] = p.y;
  }
}

void DrawSmoke(const ParticleFrame& f) {  // type 259
  const EffectParticle& p = *f.particle;
  const int32_t A = p.lifeMax - p.life + 1;
  // Loops through 14 cells, seven to a row. The age starts at 1, so the first picture is the
  // second cell; A = 8 gives column 1 of row 1.
  const int column = A % 7, row = (A / 7) % 2;
  Additive();
  Linear();
  Matrix4 m = SpriteMatrix(2, 2, 0, static_cast<float>(f.px), static_cast<float>(f.py));
  // The source is inset by one pixel on each side of its 32-pixel cell, which keeps linear
  // filtering from picking up the neighbouring cells.
  Sprite(m, EF21, 40, 40, 20, 20, column * 32 + 1, row * 32 + 1, 30, 30, 0x64FFFFFF);
}

void DrawEmber(ParticleFrame& f) {  // type 260
  EffectParticle& p = *f.particle;
  const Life l(p);
  // The size starts at 6 and gains one unit a frame, then is doubled by the matrix. The fade runs
  // at half strength, from 114 with a lifeMax of 10.
  const int32_t A = p.lifeMax - p.life + 6;
  const int32_t F = (255 * l.L - 255) / (2 * l.M);
  Additive();
  Linear();
  Matrix4 m = SpriteMatrix(2, 2, 0, static_cast<float>(f.px), static_cast<float>(f.py - 16));
  Sprite(m, EFF01, A, A, static_cast<float>(A / 2), static_cast<float>(A / 2), 0, 0, 64, 64, Faded(F, 0xFFFFFF));
  Bounce(p);
}

void DrawFlashBand(const ParticleFrame& f) {  // type 270
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const float t = 1.0f - static_cast<float>(l.L) / static_cast<float>(l.M);
  const float e = Ease(1, t);
  // The band widens along the easing curve while its height falls evenly from 64, to 32 at half
  // life.
  const int W = static_cast<int>(e * 640.0f + 512.0f), H = static_cast<int>((1.0f - t) * 64.0f);
  Additive();
  Linear();
  Matrix4 m = SpriteMatrix(1, 1, static_cast<float>(p.param[0]), static_cast<float>(f.px), static_cast<float>(f.py));
  Sprite(m, EFF01, W, H, static_cast<float>(W / 2), static_cast<float>(H / 2), SparkCellX(p), 64, 64, 64, 0xC8FFFFFF);
}

void DrawFlashPillar(const ParticleFrame& f) {  // type 271
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const float t = 1.0f - static_cast<float>(l.L) / static_cast<float>(l.M);
  const int W = static_cast<int>((1.0f - t) * 160.0f);
  // Multiplying by the lifetime cancels the division inside t, so the pillar grows by 80 a frame
  // however long it lives: 560 after 5 frames. The width narrows evenly from 160.
  const int H = static_cast<int>(t * 80.0f * static_cast<float>(l.M) + 160.0f);
  Additive();
  Linear();
  Matrix4 m = SpriteMatrix(1, 1, static_cast<float>(p.param[0]), static_cast<float>(f.px), static_cast<float>(f.py));
  Sprite(m, EFF01, W, H, static_cast<float>(W / 2), static_cast<float>(H / 2), SparkCellX(p), 64, 64, 64, 0xC8FFFFFF);
}

void DrawFlash(const ParticleFrame& f) {  // type 272
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const float u = static_cast<float>(l.L - 1) / static_cast<float>(l.M);
  Additive();
  Linear();
  // Stretches up to twice P2 along one axis while flattening to nothing along the other. With P1 =
  // 6, P2 = 4 and a lifeMax of 10, the scales go from 4.4 and 5.4 to 8 and 0.
  Matrix4 m = SpriteMatrix(static_cast<float>(p.param[2]) * (2.0f - u), static_cast<float>(p.param[1]) * u,
                           static_cast<float>(p.param[0]), static_cast<float>(f.px), static_cast<float>(f.py));
  Sprite(m, EFF01, 32, 32, 16, 16, SparkCellX(p), 64, 64, 64, 0xFFFFFFFF);
}

void DrawDust(const ParticleFrame& f) {  // type 280
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const float u = static_cast<float>(l.L - 1) / static_cast<float>(l.M);
  Additive();
  Linear();
  Matrix4 m = SpriteMatrix(u, u, 0, static_cast<float>(f.px), static_cast<float>(f.py));
  // Goes to kParticleBucket instead of the default sprite layer. Its scale reaches 0 on the last
  // frame, so it vanishes without an alpha fade.
  Sprite(m, EFF00, 32, 32, 16, 16, 0, 128, 16, 16, 0xFFFFFFFF, kParticleBucket);
}

void DrawBeam(const ParticleFrame& f) {  // type 282
  const EffectParticle& p = *f.particle;
  const Life l(p);
  float heading = 0;
  VectorToAngle(p.param[0] - p.param[2], p.param[1] - p.param[3], &heading, nullptr);
  // Positions are in 1/128 pixel and the matrix doubles the quad, hence the 256. A distance of
  // 25600 gives a length of 100, drawn as 200 pixels.
  const float d = Distance(p.param[2], p.param[3], p.param[0], p.param[1]) / 256.0f;
  // Ends too close together would leave a quad with no useful length, so nothing is drawn and the
  // blend modes stay untouched.
  if (d < 1.0f) return;
  const int length = static_cast<int>(d);
  Additive();
  Linear();
  Matrix4 m = SpriteMatrix(2, 2, heading - 90.0f, static_cast<float>(f.px), static_cast<float>(f.py));
  // With no texture the quad is plain colour. The pivot lies near its lower end, so the beam
  // extends from the particle's point, and the 90 degrees taken off above turn its long side along
  // the heading.
  Sprite(m, nullptr, 4, length + 1, 2, static_cast<float>(length), 0, 0, 0, 0, Faded(l.Fade(255), 0xFFFFFF));
}

void DrawSwing(const ParticleFrame& f) {  // type 301
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const float t = static_cast<float>(l.L) / static_cast<float>(l.M);
  const float e = Ease(1, 1.0f - t);
  const int32_t alpha = static_cast<int32_t>(220.0f * t);
  const int h = static_cast<int>(static_cast<float>(p.param[3]) * e);
  Linear();
  // A P1 of 10000 is a full turn, 0.036 degrees per unit. The width closes with the remaining life
  // while the height opens along the easing curve, and P2 gives the colour.
  Matrix4 m = SpriteMatrix(2.0f * t, 2.0f, 0.036f * static_cast<float>(p.param[1]), static_cast<float>(f.px),
                           static_cast<float>(f.py));
  Sprite(m, EFF01, p.param[4], h, static_cast<float>(p.param[4] / 2), static_cast<float>(h / 2), 0, 64, 64, 64,
         Faded(alpha, static_cast<uint32_t>(p.param[2])));
}

// The tilted steps shared by types 302 and 303, after their own first steps.
void FinishTilted(Matrix4* m, float phase) {
  MultiplyRotationX(m, 60.0f * kDegrees);
  MultiplyRotationZ(m, phase * kDegrees);
}

// Has to be the last step. The battle tilt is applied while the shape is still at the origin, so
// it changes the direction but does not move the particle's point.
void PlaceTilted(Matrix4* m, const ParticleFrame& f) {
  MatrixMultiply(m, *m, BattleTiltMatrix);
  MultiplyTranslation(m, static_cast<float>(f.px), static_cast<float>(f.py), 0.0f);
  MatrixMultiply(m, *m, BattleViewMatrix);
}

void DrawTiltedRay(const ParticleFrame& f) {  // type 302
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const float t = static_cast<float>(l.L) / static_cast<float>(l.M);
  const float d = (1.0f - t) * static_cast<float>(p.param[5]);
  const int32_t alpha = static_cast<int32_t>(180.0f * t);
  const float s = static_cast<float>(p.param[3]);
  Matrix4 m;
  MatrixIdentity(&m);
  MultiplyScaling(&m, 2.0f * t, 2.0f, 1.0f);
  // Placed between scaling and rotation, so the ray slides along its own axis and the distance is
  // not doubled. With P5 = 100 it has moved 50 at half life.
  MultiplyTranslation(&m, 0.0f, -d, 0.0f);
  MultiplyRotationZ(&m, 0.036f * static_cast<float>(p.param[1]) * kDegrees);
  FinishTilted(&m, static_cast<float>(p.param[6]));
  PlaceTilted(&m, f);
  Linear();
  Sprite(m, EFF01, p.param[4], static_cast<int>(s) + 1, static_cast<float>(p.param[4] / 2),
         static_cast<float>(static_cast<int>(s)), 0, 64, 64, 64, Faded(alpha, static_cast<uint32_t>(p.param[2])));
}

void DrawTiltedDisc(const ParticleFrame& f) {  // type 303
  const EffectParticle& p = *f.particle;
  const Life l(p);
  const float t = static_cast<float>(l.L) / static_cast<float>(l.M);
  const float e = Ease(1, 1.0f - t);
  const int32_t alpha = static_cast<int32_t>(220.0f * t);
  // The easing adds to a base of P3, so the disc is already P3 across when the eased part is 0.
  const int r = static_cast<int>(e * static_cast<float>(p.param[3]) + static_cast<float>(p.param[3]));
  Matrix4 m;
  MatrixIdentity(&m);
  MultiplyScaling(&m, 2.0f, 2.0f, 1.0f);
  FinishTilted(&m, static_cast<float>(p.param[6]));
  // Doubles only the depth produced by the lean, before the battle tilt turns that depth into
  // something visible.
  MultiplyScaling(&m, 1.0f, 1.0f, 2.0f);
  PlaceTilted(&m, f);
  Linear();
  Sprite(m, RingEff, r, r, static_cast<float>(r) / 2.0f, static_cast<float>(r) / 2.0f, 0, 0, 256, 256,
         Faded(alpha, static_cast<uint32_t>(p.param[2])));
}

void DrawStretchedSpark(const ParticleFrame& f) {  // type 1257
  const EffectParticle& p = *f.particle;
  const Life l(p);
  // Counts the current frame as spent, so t is 1 on the last frame and the spark ends at exactly
  // its smallest scale.
  const float t = static_cast<float>(l.M - l.L + 1) / static_cast<float>(l.M);
  const float P1 = static_cast<float>(p.param[1]);
  Matrix4 m;
  MatrixIdentity(&m);
  MultiplyScaling(&m, 0.1f + 0.4f * (1.0f - t), 1.0f + P1 * (1.0f - t), 1.0f);
  // Pins the far end at 32 * (P1 + 1) while the near end catches up. With P1 = 3 the far end stays
  // at 128, and on the last frame the spark covers 96 to 128. The shift comes before the rotation
  // so that it follows the spark's direction.
  MultiplyTranslation(&m, 0.0f, 32.0f * (P1 + 1.0f), 0.0f);
  if (p.param[0] != 0) MultiplyRotationZ(&m, static_cast<float>(p.param[0]) * kDegrees);
  MultiplyTranslation(&m, static_cast<float>(f.px), static_cast<float>(f.py), 0.0f);
  MatrixMultiply(&m, m, BattleViewMatrix);
  Additive();
  Linear();
  Sprite(m, EFF01, 32, 32, 16, 32, SparkCellX(p), 64, 64, 64, 0xC8FFFFFF);
}

void DrawLineOrTrail(const ParticleFrame& f) {  // type 1282
  const EffectParticle& p = *f.particle;
  const Life l(p);
  LineColour = LineColourFor(p.param[4], l.Fade(255));
  Additive();
  Linear();
  // The parameters change roles with P5: for a line P0 to P3 are its two end points, while the
  // trail takes P2, P3 and P6 first and P0 and P1 last.
  if (p.param[5] == 0) {
    DrawParticleLine(p.param[0], p.param[1], p.param[2], p.param[3], 140);
  } else {
    DrawParticleTrail(p.param[2], p.param[3], p.param[6], EFF01, p.param[0], p.param[1]);
  }
}

void DrawScreenFlash(const ParticleFrame& f) {  // types 19 and 20
  const EffectParticle& p = *f.particle;
  const int32_t L = p.life, M = p.lifeMax, P4 = p.param[4];
  int32_t fade = 0;
  // Type 19 starts solid and falls; with lifeMax and P4 both 20, life 10 gives 127. Type 20 rises
  // from 0 to solid over P4 frames.
  if (p.type == 19) {
    if (L >= P4) {
      fade = 255;
    } else if (2 * M != P4) {  // an even fall would divide by zero: it is dark
      fade = static_cast<int32_t>(255.0f / static_cast<float>(2 * M - P4) * static_cast<float>(L));
    }
  } else {
    // The cap is needed because Faded masks: past P4 frames an uncapped value would wrap back to a
    // low alpha. A P4 of 0 is solid at once.
    fade = P4 != 0 ? std::min((M - L) * 255 / P4, 255) : 255;
  }
  switch (p.param[0]) {
    case 0:
      RingInnerColour = Faded(fade, 0xFFFFFF);
      break;
    case 1:
      RingInnerColour = Faded(fade, 0x000000);
      break;
    case 2:
      RingInnerColour = Faded(fade, 0xFF0000);
      break;
    default:
      break;
  }
  // With the 256 added below, the flash lands at 512, above the particle sprites at 456, or at
  // 269, beneath them. Other values of P1 keep the last layer.
  if (p.param[1] == 0) {
    FlashLayer = 256;
  } else if (p.param[1] == 1) {
    FlashLayer = 13;
  }
  const uint32_t c = RingInnerColour;
  SubmitColourRect(nullptr, 0, 0, 640, 480, c, c, c, c, FlashLayer + 256);
}

void DrawWaterDrop(ParticleFrame& f) {  // type 3000
  EffectParticle& p = *f.particle;
  const Life l(p);
  const float t = static_cast<float>(l.M - l.L) / static_cast<float>(l.M);
  // A strength of 0 stands for the default, and the default is stored in the particle. It is in
  // thousandths, so 24000 starts at a power of 24 and falls to 0.
  if (p.param[5] == 0) p.param[5] = 24000;
  const float r = static_cast<float>(p.param[4]) * t + static_cast<float>(p.param[3]);
  // The pass takes screen coordinates, so the centre and a point r to its right are both sent
  // through the view; their distance is the radius with the camera's zoom included.
  const Vec4 a = TransformPoint(BattleViewMatrix, static_cast<float>(f.px), static_cast<float>(f.py), 0.0f);
  const Vec4 b = TransformPoint(BattleViewMatrix, static_cast<float>(f.px) + r, static_cast<float>(f.py), 0.0f);
  NormalAnglePassParams n{};
  n.centreX = static_cast<int>(a.x);
  n.centreY = static_cast<int>(a.y);
  n.width = n.height = static_cast<int>(b.x - a.x);
  n.power = static_cast<float>(p.param[5]) / 1000.0f * (1.0f - t);
  n.spare = 1.0f - t;
  n.angle = static_cast<float>(p.param[1]) / 10000.0f;  // the pass takes turns
  n.normalMap = p.param[2] != 0 ? WaterDrop01 : WaterDrop00;
  n.argb = 0xFFFFFFFF;
  n.layer = kSpriteLayer;
  DrawNormalAnglePass(&n);
}

void DrawWinMark(const ParticleFrame& f) {  // type 999
  const EffectParticle& p = *f.particle;
  const int32_t A = p.lifeMax - p.life + 1;
  const int32_t side = p.param[0], mark = p.param[1];
  // Marks spread outwards from the middle, 26 pixels apart: the second one is at 207 on side 0 and
  // at 371 on the other.
  const int x = side == 0 ? 233 - 26 * mark : 345 + 26 * mark;
  // A HudSlide of 0 gives y 60 and a HudSlide of 1 gives -196, which is wholly above the screen
  // for a mark 64 high.
  const int y = static_cast<int>(HudSlide * -256.0f + 60.0f);
  Additive();
  Linear();
  SubmitSprite(nullptr, win_mark00, x, y, 64, 64, (A % 4) * 64, (A / 4) * 64, 64, 64, 0xFFFFFFFF, 0, 716);
  // A frame command may pass any position here: only real marks are settled.
  const bool real = side >= 0 && side < 2 && mark >= 0 && mark < kWinMarkSlots;
  // A pending mark is stored with kWinMarkPending added, and the animation's last frame takes it
  // off. Testing for at least that amount prevents a second subtraction and a wrap of the unsigned
  // byte.
  if (p.life == 1 && !f.still && Freeze == 0 && real && WinMarks[side][mark] >= kWinMarkPending) {
    WinMarks[side][mark] = static_cast<uint8_t>(WinMarks[side][mark] - kWinMarkPending);
  }
}

// Runs as a chain of phases in cutInState: 0 places it, 1 slides it in, 10 holds it with a slow
// drift, 100 fades it out, and -1 draws nothing. Each phase restarts life and lifeMax, so the
// fractions e and g run afresh in each.
void DrawCutIn(ParticleFrame& f) {  // type 2000
  EffectParticle& p = *f.particle;
  const Life l(p);
  const bool left = p.facing != 0;
  const int u = left ? -1 : 1;
  const float e = static_cast<float>(l.L) / static_cast<float>(l.M), g = 1.0f - e;
  int screenX = 0, alpha = 0, depth = 0;
  switch (p.cutInState) {
    case 0:
      // Starts 32 pixels outside the right or left edge of the 640-wide screen, in units of 1/128
      // pixel.
      p.x = (left ? 672 : -32) * 128;
      p.y = 256 * 128;
      if (!f.still) {
        p.life = p.lifeMax = 16;
        p.cutInState = 1;
      }
      return;
    case 1: {
      const float m = std::sin(static_cast<float>(static_cast<int>(g * 90.0f)) * kDegrees);
      // A sine curve closes a gap of 512 pixels, quickly at first and then gently. From the left
      // edge, life 8 of 16 gives an offset of 150, so screenX is -182 and alpha 127.
      screenX = p.x / 128 - (512 - static_cast<int>(m * 512.0f)) * u;
      alpha = static_cast<int>(g * 255.0f);
      if (p.life == 1) {
        p.life = p.lifeMax = 35;
        p.cutInState = 10;
        // Over the 35 frames of the next phase, 117 a frame comes to 4095 units, just under the 32
        // pixels by which x started outside the edge.
        p.vx = static_cast<int16_t>(117 * u);
      }
      break;
    }
    case 10:
      screenX = p.x / 128;
      // Stays at 255 for the first half and then sinks towards 128, the value from which the
      // fade-out in the next phase starts.
      alpha = std::min(128 + static_cast<int>(254.0f * e), 255);
      if (p.life == 1) {
        p.cutInState = 100;
        p.vx = 0;
        p.life = p.lifeMax = 16;
      }
      break;
    case 100:
      screenX = p.x / 128;
      alpha = static_cast<int>(e * 128.0f);
      depth = static_cast<int>(g * -200.0f);
      if (p.life == 1) {
        p.cutInState = -1;
        p.life = p.lifeMax = 1;
      }
      break;
    default:
      return;
  }
  // Only the four slots and six pictures have a holder.
  const bool known = p.param[0] >= 0 && p.param[0] < 4 && p.param[1] >= 0 && p.param[1] < 6;
  const TextureHandle picture = known ? GetCutInTexture(p.param[0], p.param[1]) : nullptr;
  // A cut-in whose picture did not load is not drawn (untextured it would be a white slab).
  if (!picture || !*picture) return;
  // Yields 496 or 306, which is above or below the particle sprites at 456.
  const int layer = (IsGiantStage() || p.param[4] != 0 ? 240 : 50) + 256;
  // The pivot is on the picture's left edge, so the half turn about y mirrors it and makes it
  // extend to the left of screenX.
  SubmitSpriteRotated(nullptr, picture, screenX, 256, depth, 512, 512, 0, 256, 0, 0, 512, 512, 0,
                      left ? 180.0f : 0.0f, 0, Faded(alpha, 0xFFFFFF), 0, layer);
}

int KoBannerKindOf(int32_t code) {
  switch (code) {
    case 6:
      return 1;
    case 99:
      return 2;
    case 1000:
      return 3;
    case 1001:
      return 4;
    case 20:
      return 5;
    case 21:
      return 6;
    default:
      return 0;
  }
}

// Stays alive by resetting its life to 2 on each call, until KoBannerDone sets it to 0. A nonzero
// P5 skips both the start and that ending, and just keeps the banner running.
void RunKoBannerParticle(EffectParticle& p) {  // type 1000
  p.life = 2;
  BannerLayer = kBannerLayerShown;
  if (p.param[5] == 0) {
    // P0 = 1 is a one-time start request, cleared so that later frames do not restart the banner.
    // The kind and the extra value are set before StartKoBanner runs.
    if (p.param[0] == 1) {
      KoBannerKind = KoBannerKindOf(p.param[1]);
      KoBannerExtra = p.param[2];
      p.param[0] = 0;
      StartKoBanner();
    }
    if (KoBannerDone != 0) p.life = 0;
  }
  if (!Paused) UpdateKoBanner();
  DrawKoBanner();
}

void RunRoundCallParticle(EffectParticle& p) {  // type 1001
  HudSlideTarget = 0;
  BannerLayer = kBannerLayerShown;
  if (!Paused) {
    UpdateRoundCall();
    UpdateRoundCallCaption();
  }
  // The request moves from 1 to 2 as it is served, so the burst is spawned once although this runs
  // every frame.
  if (FightCallRequest == 1) {
    const int32_t block[kEffectBlockEntries] = {};
    SpawnBurstEffect(253, 0, block);
    FightCallRequest = 2;
  }
  DrawRoundCall();
  DrawRoundCallCaption();
  // Released through inUse rather than by its life, and only after the final draw.
  if (RoundCallDone != 0) p.inUse = 0;
}

void RunFightCallParticle(EffectParticle& p) {  // type 1003
  HudSlideTarget = 0;
  BannerLayer = kBannerLayerShown;
  if (!Paused) UpdateFightCall();
  DrawFightCall();
  // While paused the call is still drawn, but it can neither end nor lift the pre-fight lock. The
  // two flags are tested separately, so a release on the final frame still takes effect.
  if (Paused) return;
  if (FightCallDone != 0) p.inUse = 0;
  if (FightCallReleased != 0) PreFightLock = 0;
}

}  // namespace

// Expects f.particle to be set, and f.px and f.py to hold its position in pixels. The type numbers
// come from the particle's data, so renumbering a case changes which effect existing data shows.
void DrawParticleType(ParticleFrame& f) {
  EffectParticle& p = *f.particle;
  switch (p.type) {
    case 2:
      DrawShockRing(f);
      break;
    case 4:
      DrawCone(f);
      break;
    case 6: {
      // The position goes into the first two entries at 256 units a pixel; the remaining entries
      // are zero.
      const int32_t block[kEffectBlockEntries] = {f.px * 256, f.py * 256};
      SpawnParticleEffect(block, 256, 0);
      // Brakes a fast particle: beyond 2000 in either direction the acceleration is set against
      // the motion. Between those speeds ax keeps its earlier value.
      if (p.vx > 2000) {
        p.ax = -300;
      } else if (p.vx < -2000) {
        p.ax = 300;
      }
      break;
    }
    case 8:
      DrawGlowSquare(f);
      break;
    case 9:
      DrawFlatRing(f);
      break;
    case 10:
      DrawTurnedRing(f);
      break;
    case 11:
      DrawGlowFan(f);
      break;
    case 12:
      DrawTiltedRing(f);
      break;
    case 13:
      DrawGrowingRing(f);
      break;
    case 19:
    case 20:
      DrawScreenFlash(f);
      break;
    case 21:
      DrawStreak(f);
      break;
    case 28:
      DrawDebris(f);
      break;
    case 257:
      DrawSpark(f);
      break;
    case 258:
      DrawFallingLine(f);
      break;
    case 259:
      DrawSmoke(f);
      break;
    case 260:
      DrawEmber(f);
      break;
    case 261:
      DrawGlowRay(f);
      break;
    case 264:
      DrawPulseRing(f);
      break;
    case 270:
      DrawFlashBand(f);
      break;
    case 271:
      DrawFlashPillar(f);
      break;
    case 272:
      DrawFlash(f);
      break;
    case 273:
      DrawDoubleRing(f);
      break;
    case 280:
      DrawDust(f);
      break;
    case 282:
      DrawBeam(f);
      break;
    case 301:
      DrawSwing(f);
      break;
    case 302:
      DrawTiltedRay(f);
      break;
    case 303:
      DrawTiltedDisc(f);
      break;
    case 999:
      DrawWinMark(f);
      break;
    case 1000:
      RunKoBannerParticle(p);
      break;
    case 1001:
      RunRoundCallParticle(p);
      break;
    case 1003:
      RunFightCallParticle(p);
      break;
    // Draws nothing itself; it just puts the banner layer at its shown value while the particle
    // lives.
    case 1004:
      BannerLayer = kBannerLayerShown;
      break;
    case 1257:
      DrawStretchedSpark(f);
      break;
    case 1282:
      DrawLineOrTrail(f);
      break;
    case 2000:
      DrawCutIn(f);
      break;
    case 3000:
      DrawWaterDrop(f);
      break;
    default:  // types that draw nothing and only move
      break;
  }
}
