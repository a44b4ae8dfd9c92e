/*
 * Steps and draws the battle stage: layer objects driven by frame records in the stage data,
 * falling drop objects, full-screen effects and the radial blur. StepAndDrawStage runs the passes
 * in a fixed order, each working on the shared StageLayers array. An object has state 0 when free,
 * 1 when just set up and 2 once AdvanceStageLayers has taken it up; the other passes and the
 * drawing handle only state 2. The blur strength lowers the alpha of the foreground layers, and an
 * effect that covers the stage suppresses most layers and the drop objects.
 */
#include "battle/StageDraw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Dxtools/Effects.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/Kvt6Draw.h"
#include "Dxtools/TarnelFiles.h"
#include "app/AppFrame.h"
#include "app/SpriteTask.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/Stage.h"
#include "battle/StagePages.h"
#include "scenes/BattleHud.h"
#include "scenes/SceneManager.h"

StageLayer StageLayers[kStageLayerObjects] = {};
DropObj DropObjs[100] = {};
uint8_t StageEffectActive[kStageEffectNumbers] = {};
int32_t StageBlurState = 0;
float StageBlurProgress = 0;
float StageBlurPhase = 0;
float StageBlurWobble = 0;
float StageBrightness = 1.0f;
int32_t StageFadeMode = 0;
int32_t StageFadeLevel = 0;
int32_t StageSceneMode = 0;

namespace {

constexpr float kPi = 3.14159265358979f;

int16_t Le16(const uint8_t* b) { return static_cast<int16_t>(b[0] | b[1] << 8); }
uint16_t LeU16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }
int32_t Le32(const uint8_t* b) { return StageLe32(b); }

// Positions and velocities are 32-bit words: sums wrap, and a product truncated to
// an integer is held within the word's range.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
int32_t Truncate(float v) {
  // Written as a negated comparison so that NaN lands here too and becomes 0; converting it or an
  // out-of-range value directly would be undefined.
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// low + r mod (high - low) with one draw of stream 0; low when the span is 0.
int32_t StageRandomIn(int32_t low, int32_t high) {
  // Drawn even when the span is 0, so the stream advances equally for every record. The high end
  // is not reached: 10 and 15 give 10 to 14.
  const int64_t r = NextStreamRandom(0);
  const int64_t span = static_cast<int64_t>(high) - low;
  return span == 0 ? low : Wrap(low + r % span);
}

// The four layer passes share this test so that they stop and resume together; halting only some
// would let timers run ahead of the motion.
bool LayerPassesHalted() {
  return !StageLayerData || Paused == 1 || Freeze != 0 || StageFreezeTimer != 0 || IsSlowMotionSkipFrame();
}

const uint8_t* CurrentFrame(const StageLayer& o) { return StageFrame(o.definition, o.frame); }

// One list per draw slot, for foreground (0) and background (1). The pointers are valid for a
// single DrawStage call, which empties the lists at its end.
std::vector<StageLayer*> Buckets[2][kStageDrawSlots];

gfx::Texture* TextureOf(TextureHandle h) {
  TextureWrapper* w = HandleWrapper(h);
  return w ? w->texture : nullptr;
}

void FullScreen(uint32_t argb) { SubmitColourRect(nullptr, 0, 0, 640, 480, argb, argb, argb, argb, kStageEffectLayer); }

// For counter values up to 7 the screen only darkens, to alpha 217, and the return of 0 keeps the
// layers drawn. From 8 on the flare picture takes over and 1 tells the caller that the stage is
// covered.
int DrawBackdrop(int number, int32_t d) {
  if (d <= 7) {
    if (d != 0) FullScreen(static_cast<uint32_t>(31 * d) << 24);
    return 0;
  }
  const int32_t e = d - 8;
  // The flare fades in by 16 a step, reaching 255 at d = 24, holds until d = 53 (975 - 720 = 255)
  // and is gone at d = 69.
  const int64_t a = d < 53 ? std::min<int64_t>(16 * static_cast<int64_t>(e), 255) : std::max<int64_t>(975 - 16 * static_cast<int64_t>(e), 0);
  const uint32_t colour = static_cast<uint32_t>(a) << 24 | 0xFFFFFFu;
  const bool right = number == 31;
  CurrentBlendMode = 2;
  CurrentTextureFilter = 2;
  // Number 31 has its centre at the right and any other number mirrors the picture: the source
  // starts at its last column, 287, with a width of -288.
  if (right) SubmitSprite(nullptr, Flare00, 64, 0, 576, 384, 0, 0, 288, 192, colour, 0, kStageEffectLayer);
  else SubmitSprite(nullptr, Flare00, 0, 0, 576, 384, 287, 0, -288, 192, colour, 0, kStageEffectLayer);
  const int h = right ? 512 : 128;
  const float factors[10] = {0.5f, 1.0f, 0.7f, 1.3f, 0.1f, 1.25f, 0.6f, 1.8f, 0.4f, 0.9f};
  for (int k = 0; k < 10; ++k) {
    // The ten rays start 43 degrees apart and turn at their own speeds. For k = 1 and e = 20 the
    // sum is 10 + 43, which gives 359 - 53 = 306.
    const int angle = 359 - static_cast<int> (static_cast<int64_t>(Truncate(static_cast<float>(e) * factors[k] * 0.5f)) + 43 * k) % 360;
    SubmitSpriteRotated(nullptr, Flare00, h, 128, 0, 32, 384, 16, 0, 480, 32, 32, 256, 0, 0,
                        static_cast<float>(angle), colour, 0, kStageEffectLayer);
  }
  const int m = Truncate((0.8f * static_cast<float>(e) + 0.5f) * 144.0f);
  auto disc = [&](int x, int y, int size, int sx, int sy, int sw, int sh) {
    const float half = static_cast<float>(size) / 2;
    SubmitSpriteRotated(nullptr, Flare00, x, y, 0, size, size, half, half, sx, sy, sw, sh, 0, 0, 0, colour, 0,
                        kStageEffectLayer);
  };
  disc(h, 128, m, 0, 208, 144, 144);
  const float t = static_cast<float>(e) / 2;
  const int u = right ? 1 : -1;
  struct Disc {
    float step, base;
    int size, sx, sy, sw, sh;
  };
  const Disc discs[4] = {{1, 32, 80, 288, 192, 80, 80},
                         {2, 64, 32, 480, 0, 32, 32},
                         {3, 96, 192, 288, 0, 192, 192},
                         {4, 128, 288, 144, 208, 144, 144}};
  for (const Disc& c : discs) {
    const int v = Truncate(c.step * t + c.base);
    // The discs slide down a diagonal away from the centre, sideways 1.3 times as far as down. At
    // e = 20 the first has v = 1 * 10 + 32 = 42, so for number 31 it sits at x = 512 - 54 and y =
    // 170.
    disc(Wrap(h - static_cast<int64_t>(Truncate(1.3f * static_cast<float>(u) * static_cast<float>(v)))), Wrap(static_cast<int64_t>(v) + 128), c.size, c.sx, c.sy, c.sw, c.sh);
  }
  CurrentBlendMode = 1;
  CurrentTextureFilter = 1;
  FullScreen(0xFF000000u);
  return 1;
}

// The battle camera transform of a layer with its parallax, then (320, 432).
Matrix4 LayerMatrix(const StageLayer& o, float px, float py) {
  const float k = static_cast<float>(o.parallax) / 256.0f;
  const float cx = -static_cast<float>(CameraX) / 128.0f, cy = -static_cast<float>(CameraY) / 128.0f;
  const float c1x = (1.0f + cx) * CameraZoom, c1y = (1.0f + cy) * CameraZoom;
  Matrix4 m;
  MatrixIdentity(&m);
  MultiplyTranslation(&m, px, py, 0);
  MultiplyTranslation(&m, cx, cy, 0);
  MultiplyScaling(&m, CameraZoom, CameraZoom, 1);
  // Corrects the full camera shift for parallax. At 256 k is 1 and nothing is added; at 128 the
  // layer follows half as far: with zoom 1 and CameraX at 12800 the camera moves it by -100 and
  // this adds 0.5 * 99 = 49.5.
  MultiplyTranslation(&m, (k - 1) * c1x, (k - 1) * c1y, 0);
  MultiplyTranslation(&m, 320, 432, 0);
  return m;
}

// A set block of the parts block (32-byte name, 40 placements of 104 bytes).
constexpr size_t kSetBlock = 32 + 40 * 104;
constexpr size_t kPartRecord = 0x54;

// Looks up entry n in a table of 1000 four-byte offsets; the sets start at 40 and the parts at
// 4040. An offset of 0 or less means no record. The size test subtracts only after the offset is
// known to lie within the block, so it cannot wrap. The result points into StageParts and lasts no
// longer than its bytes.
const uint8_t* PartsRecord(size_t table, int n, size_t bytes) {
  if (!StageParts.bytes || n < 0 || n >= 1000 || table + 4 * 1000 > StageParts.size) return nullptr;
  const int64_t at = Le32(StageParts.bytes + table + 4 * static_cast<size_t>(n));
  if (at <= 0 || at > static_cast<int64_t>(StageParts.size) || bytes > StageParts.size - static_cast<size_t>(at))
    return nullptr;
  return StageParts.bytes + at;
}

void DrawPartsGraphic(DrawList* list, const StageLayer& o, const uint8_t* frame, int layer) {
  const uint8_t* next = StageFrame(o.definition, o.nextFrame);
  if (!next) return;
  const uint8_t* set = PartsRecord(40, Le16(frame), kSetBlock);
  const uint8_t* other = PartsRecord(40, Le16(next), kSetBlock);
  if (!set || !other) return;
  const uint16_t duration = LeU16(frame + 6);
  // Runs from 0 to 1 over the frame and blends only the scale of each placement toward the next
  // set. Position, part and colour come from the current set. Without the interpolation flag or a
  // duration it stays 0, which also avoids a division by zero.
  const float t = frame[20] && duration ? static_cast<float>(o.frameTimer) / duration : 0.0f;
  int order[40];
  for (int i = 0; i < 40; ++i) order[i] = i;
  auto priority = [&](int k) { return set[32 + 104 * k + 0x27]; };
  // Higher priority values are submitted first, and among equals the higher index, so priorities
  // 1, 5, 5 give the order 2, 1, 0.
  std::stable_sort(order, order + 40, [&](int a, int b) {
    return priority(a) != priority(b) ? priority(a) > priority(b) : a > b;
  });
  const Matrix4 object = LayerMatrix(o, static_cast<float>((o.x >> 7) + Le16(frame + 2)),
                                     static_cast<float>((o.y >> 7) + Le16(frame + 4)));
  for (int k : order) {
    const uint8_t* p = set + 32 + 104 * k;
    // The placement with the same index in the next set supplies the target scale, whichever part
    // it holds, so the indices of two blended sets must correspond.
    const uint8_t* q = other + 32 + 104 * k;
    const int32_t partNumber = Le32(p);
    if (partNumber == -1) continue;
    const uint8_t* part = PartsRecord(4040, partNumber, kPartRecord);
    if (!part) continue;
    const float zx0 = static_cast<float>(Le32(p + 0x14)) / 1000.0f, zy0 = static_cast<float>(Le32(p + 0x18)) / 1000.0f;
    const float zx1 = static_cast<float>(Le32(q + 0x14)) / 1000.0f, zy1 = static_cast<float>(Le32(q + 0x18)) / 1000.0f;
    Matrix4 m;
    MatrixIdentity(&m);
    MultiplyScaling(&m, zx0 + (zx1 - zx0) * t, zy0 + (zy1 - zy0) * t, 1);
    MultiplyTranslation(&m, static_cast<float>(Le32(p + 4)), static_cast<float>(Le32(p + 8)), 0);
    Matrix4 full;
    MatrixMultiply(&full, m, object);
    const float cx = static_cast<float>(Le32(part + 0x20)), cy = static_cast<float>(Le32(part + 0x24));
    const float sx = static_cast<float>(Le32(part + 0x18)), sy = static_cast<float>(Le32(part + 0x1C));
    // The corners are taken relative to the part's own centre point, so scaling in the matrix
    // grows the part around that point and not around its top left corner.
    const float xs[4] = {-cx, sx - cx, -cx, sx - cx};
    const float ys[4] = {-cy, -cy, sy - cy, sy - cy};
    DrawCommand c{};
    QuadCorner corners[4];
    for (int i = 0; i < 4; ++i) {
      const Vec4 v = TransformPoint(full, xs[i], ys[i], 0);
      corners[i] = {v.x, v.y, 0};
    }
    SetQuadPositions(&c, corners);
    int ux = Le32(part + 8), uy = Le32(part + 12), uw = Le32(part + 16), uh = Le32(part + 20);
    if (p[0x10] & 1) {
      // A flip starts at the last column and walks back: a part at 0 with width 32 becomes start
      // 31 and width -32. The vertical flip does the same with rows.
      ux = ux + uw - 1;
      uw = -uw;
    }
    if (p[0x10] & 2) {
      uy = uy + uh - 1;
      uh = -uh;
    }
    SetQuadTexture(&c, GetStagePartTexture(partNumber), ux, uy, uw, uh);
    const uint32_t colour = static_cast<uint32_t>(p[0x20]) << 24 | static_cast<uint32_t>(p[0x21]) << 16 |
                            static_cast<uint32_t>(p[0x22]) << 8 | p[0x23];
    const uint32_t second = static_cast<uint32_t>(p[0x24]) << 16 | static_cast<uint32_t>(p[0x25]) << 8 | p[0x26];
    for (ScreenVertex& v : c.vertices) {
      v.diffuse = colour;
      v.specular = second;
    }
    CurrentBlendMode = p[0x11] ? 2 : 1;
    CurrentTextureFilter = p[0x12] || o.linearFilter ? 2 : 1;
    SubmitPreparedQuad(list, &c, layer);
  }
  CurrentBlendMode = 1;
  CurrentTextureFilter = 1;
}

void DrawSpriteGraphic(DrawList* list, const StageLayer& o, const uint8_t* frame, uint32_t colour, int layer,
                       int covered) {
  if (!StageImageSet) return;
  // Picture numbers from 10000 up refer to the stage's image set, so 10005 is image 5;
  // DrawStageLayer sends the lower ones to the parts.
  const int image = Le16(frame) - 10000;
  if (!GetStageTarnelImage(image)) return;
  const uint8_t blending = frame[9];
  const uint8_t mode = blending == 2 ? 2 : blending == 3 ? 4 : 1;
  int b = blending == 0 ? 255 : frame[10];
  const uint16_t duration = LeU16(frame + 6);
  if (frame[20] && duration) {
    const uint8_t* next = StageFrame(o.definition, o.nextFrame);
    const int n = next ? (next[9] ? next[10] : 255) : b;
    // The weight of the current frame, falling as the timer rises. With duration 8, timer 2 and
    // alphas 200 and 100 it is 0.75, and the result is 150 + 25 = 175.
    const float t = 1.0f - static_cast<float>(o.frameTimer) / duration;
    if (b != n) b = static_cast<int>(t * static_cast<float>(b) + (1 - t) * static_cast<float>(n));
  }
  int f = 234;
  // Under a covering effect the brightness darkens the colour and leaves the alpha alone; at 0 the
  // sprite is a black shape. On an uncovered stage it thins the foreground sprites' alpha instead,
  // so the fighters stay visible.
  if (covered && StageBrightness != 1.0f) f = static_cast<int>(StageBrightness * 234);
  if (o.foreground && !covered) {
    if (StageBrightness != 1.0f) b = static_cast<int>(static_cast<float>(b) * StageBrightness);
    // Mode 2 raises the level until it has passed 250 and then ends the fade; mode 3 lowers it
    // below 0 and leaves mode 1, which with level 0 keeps the foreground hidden. The level is
    // stepped by this drawing, so it moves only while a foreground sprite gets here.
    if (StageFadeMode != 0) {
      b = b * StageFadeLevel / 255;
      if (StageFadeMode == 2) {
        const int before = StageFadeLevel;
        StageFadeLevel += 6;
        if (before >= 250) StageFadeMode = StageFadeLevel = 0;
      } else if (StageFadeMode == 3) {
        StageFadeLevel -= 6;
        if (StageFadeLevel < 0) {
          StageFadeMode = 1;
          StageFadeLevel = 0;
        }
      }
    }
  }
  // Must stay after the fade step: a fade-in starts at level 0 and so at alpha 0, and returning
  // earlier would hold it there.
  if (b == 0) return;
  auto channel = [&](int shift, int scale) {
    return static_cast<uint32_t>(static_cast<float>((colour >> shift) & 0xFF) / 255.0f * static_cast<float>(scale)) &
           0xFF;
  };
  const uint32_t argb = channel(24, b) << 24 | channel(16, f) << 16 | channel(8, f) << 8 | channel(0, f);
  const Matrix4 m = LayerMatrix(o, static_cast<float>((o.x >> 7) + Le16(frame + 2)),
                                static_cast<float>((o.y >> 7) + Le16(frame + 4)));
  CharaSpriteDraw d{};
  d.list = list;
  d.layer = layer;
  d.blend = mode;
  d.colour = argb;
  d.secondColour = 0;
  d.carried = -1;
  // The stage number in the upper half keeps equal image numbers of different stages apart. The
  // image is at most 32767 - 10000, so it does not reach into that half.
  d.cacheKey = image | ((StageImageSetStage | 0x7000) << 16);
  d.edgeFlag = 0;
  d.shaderMode = 0;
  d.transformFlags = 0xC0000000u;
  d.image = image;
  d.matrix = &m;
  d.sprites = StageImageSet;
  const uint8_t filter = CurrentTextureFilter;
  if (o.linearFilter) CurrentTextureFilter = 2;
  DrawCharaSprite(&d);
  CurrentTextureFilter = filter;
}

}  // namespace

// Clears the object first, so an unknown definition leaves it free. The object starts in state 1
// and is neither moved nor drawn until the next AdvanceStageLayers.
void SetUpLayerObject(StageLayer* o, int definition) {
  const uint8_t* def = StageDefinition(definition);
  *o = StageLayer{};
  if (!def) return;
  o->state = 1;
  o->definition = static_cast<uint8_t>(definition);
  o->foreground = def[21];
  o->linearFilter = def[22];
  o->parallax = Le16(def + 4);
  // Clamped before the narrowing to 16 bits, since a large slot number could otherwise wrap into a
  // valid one.
  o->drawSlot = static_cast<int16_t>(std::clamp(Le32(def + 8), -1, 32767));
  EnterStageFrame(o);
}

void ResetStageBlur() {
  StageBlurState = 0;
  StageBlurProgress = 0;
  StageBlurPhase = 0;
}

// Every change of frame has to pass through here: it restarts the timer, and clearing the two
// marks makes the frame load its motion and run its actions once.
void EnterStageFrame(StageLayer* o) {
  const uint8_t* f = CurrentFrame(*o);
  if (!f) {
    o->state = 0;  // no such frame
    return;
  }
  o->frameTimer = 0;
  o->actionsDone = 0;
  o->motionApplied = 0;
  // A frame with 0 here keeps the count it was entered with, which lets a loop span several frames
  // without restarting its counter.
  if (f[22] != 0) o->loopsLeft = f[22];
  switch (f[11]) {
    case 0:
      o->nextFrame = o->frame;
      break;
    case 1:
    case 3:
      o->nextFrame = static_cast<uint8_t>(o->frame + 1);
      break;
    case 2:
    case 4:
      o->nextFrame = f[12];
      break;
    case 5:
      // Predicts the choice AdvanceStageLayers will make. That pass lowers the count before
      // testing it, so a count of 1 already means the loop is about to end. The drawing blends
      // toward this frame.
      o->nextFrame = o->loopsLeft <= 1 ? f[21] : f[12];
      break;
    default:
      break;
  }
}

// Moves each object on by at most one frame per pass. When the duration is over, mode 0 frees the
// object, 2 and 4 jump, 5 jumps until its count runs out, and 1 and 3 go to the following frame. A
// mode of 6 or more stays on its frame, and a next frame outside the definition frees the object.
void AdvanceStageLayers() {
  if (LayerPassesHalted()) return;
  for (StageLayer& o : StageLayers) {
    if (o.state != 1 && o.state != 2) continue;
    o.state = 2;
    const uint8_t* f = CurrentFrame(o);
    if (!f) {
      o.state = 0;
      continue;
    }
    ++o.frameTimer;
    if (o.frameTimer < LeU16(f + 6)) continue;
    const uint8_t mode = f[11];
    if (mode == 0) {
      o.state = 0;
      continue;
    }
    if (mode >= 6) continue;
    int next = o.frame;
    if (mode == 2 || mode == 4) {
      next = f[12];
      if (o.loopsLeft) --o.loopsLeft;
    } else if (mode == 5) {
      if (o.loopsLeft) --o.loopsLeft;
      next = o.loopsLeft ? f[12] : f[21];
    } else {
      next = o.frame + 1;
    }
    if (next >= static_cast<int>(StageFrameCount(StageDefinition(o.definition))) || next > 255) {
      o.state = 0;
      continue;
    }
    o.frame = static_cast<uint8_t>(next);
    EnterStageFrame(&o);
  }
}

void MoveStageLayers() {
  if (LayerPassesHalted()) return;
  for (StageLayer& o : StageLayers) {
    if (o.state != 2) continue;
    const uint8_t* f = CurrentFrame(o);
    if (!f) continue;
    // Position takes the velocity from before the acceleration: with vx 10 and ax 2 the steps are
    // 10, 12, 14. The first pass on a frame only loads its motion and moves nothing.
    if (o.motionApplied == 1) {
      o.x = Wrap(static_cast<int64_t>(o.x) + o.vx);
      o.y = Wrap(static_cast<int64_t>(o.y) + o.vy);
      o.vx = Wrap(static_cast<int64_t>(o.vx) + o.ax);
      o.vy = Wrap(static_cast<int64_t>(o.vy) + o.ay);
      continue;
    }
    // The stop flags come before the set flags, so a frame with both starts from its new values.
    // With neither, the motion of the previous frame carries on.
    if (f[44]) o.vx = o.ax = 0;
    if (f[45]) o.vy = o.ay = 0;
    if (f[46]) {
      o.vx = Le16(f + 52);
      o.ax = Le16(f + 60);
    }
    if (f[47]) {
      o.vy = Le16(f + 54);
      o.ay = Le16(f + 62);
    }
    o.motionApplied = 1;
  }
}

// Runs up to eight actions once per frame entry. It has to follow MoveStageLayers, which loads the
// frame's own velocity; in the other order that load could overwrite what RandomizeLayerMotion has
// set. Objects spawned here are in state 1, so this loop passes over them even in higher places of
// the array.
void RunStageLayerActions() {
  if (LayerPassesHalted()) return;
  for (StageLayer& o : StageLayers) {
    if (o.state != 2 || o.actionsDone) continue;
    const uint8_t* f = CurrentFrame(o);
    if (!f) continue;
    for (int i = 0; i < 8; ++i) {
      const int16_t n = Le16(f + 116 + 2 * i);
      if (n == -1) continue;
      const uint8_t* r = StageRecord(o.definition, 1, n);
      if (!r) continue;
      switch (Le16(r)) {
        case 1:
          SpawnLayerObject(r, &o);
          break;
        case 2:
          SpawnRandomLayerObject(r, &o);
          break;
        case 100:
          RandomizeLayerMotion(r, &o);
          break;
        default:
          break;
      }
    }
    o.actionsDone = 1;
  }
}

namespace {
// Takes the first free object. With none left the spawn is dropped, and the callers rely on the
// null.
StageLayer* SetUpSpawn(int definition) {
  if (!StageDefinition(definition)) return nullptr;
  for (StageLayer& o : StageLayers) {
    if (o.state != 0) continue;
    SetUpLayerObject(&o, definition);
    return &o;
  }
  return nullptr;
}
}  // namespace

void SpawnLayerObject(const uint8_t* r, const StageLayer* spawner) {
  // The vertical offset is passed first, although the record holds x at 4 and y at 8.
  if (StageLayer* o = SetUpSpawn(Le16(r + 2))) PlaceSpawnedLayerObject(Le32(r + 8), Le32(r + 4), o, spawner);
}

void SpawnRandomLayerObject(const uint8_t* r, const StageLayer* spawner) {
  const int32_t count = Le32(r + 20) <= 0 ? 1 : Le32(r + 20);
  const int64_t pick = static_cast<int64_t>(NextRandom()) % count;
  // Picks one of count consecutive definitions. The range is checked only after both offsets have
  // been drawn, so a bad number still uses up the same random values.
  const int64_t definition = Le16(r + 2) + pick;
  auto within = [](int32_t low, int32_t high) {
    const int64_t r = NextStreamRandom(0);
    // Unlike StageRandomIn this includes the high end: -5 and 5 give a span of 11. Reversed ends
    // yield low.
    const int64_t span = static_cast<int64_t>(high) - low + 1;
    return span <= 0 ? low : Wrap(low + r % span);
  };
  const int32_t x = within(Le32(r + 4), Le32(r + 12));
  const int32_t y = within(Le32(r + 8), Le32(r + 16));
  if (definition < 0 || definition >= kStageDefinitions) return;
  if (StageLayer* o = SetUpSpawn(static_cast<int>(definition))) PlaceSpawnedLayerObject(y, x, o, spawner);
}

// Adding the new layer's share of the camera cancels what LayerMatrix takes off when drawing. If
// both parallaxes are 256 the camera drops out altogether: a spawner at y = 1280 with an offset of
// 10 puts the new object at 1280 + 10 * 128 = 2560.
void PlaceSpawnedLayerObject(int32_t yOffset, int32_t xOffset, StageLayer* n, const StageLayer* s) {
  const float ks = static_cast<float>(s->parallax) / 256.0f, kn = static_cast<float>(n->parallax) / 256.0f;
  n->y = Wrap(static_cast<int64_t>(Truncate(ks * static_cast<float>(static_cast<int64_t>(s->y) - CameraY))) +
              static_cast<int64_t>(yOffset) * 128 + Truncate(kn * static_cast<float>(CameraY)));
  n->x = Wrap(static_cast<int64_t>(Truncate(ks * static_cast<float>(static_cast<int64_t>(s->x) - CameraX + 0x6000))) +
              static_cast<int64_t>(xOffset) * 128 + Truncate(kn * static_cast<float>(static_cast<int64_t>(CameraX) - 0x6000)));
}

void RandomizeLayerMotion(const uint8_t* r, StageLayer* o) {
  if (Le16(r + 2) != 0) return;
  const int32_t first = StageRandomIn(Le32(r + 4), Le32(r + 8));
  const int32_t second = StageRandomIn(Le32(r + 12), Le32(r + 16));
  // The same two values become either the velocity or the acceleration; the pair not chosen keeps
  // what the frame loaded.
  if (Le32(r + 20) == 0) {
    o->vx = first;
    o->vy = second;
  } else {
    o->ax = first;
    o->ay = second;
  }
}

void CheckStageLayerConditions() {
  if (LayerPassesHalted()) return;
  for (StageLayer& o : StageLayers) {
    if (o.state != 2) continue;
    for (int i = 0; i < 8 && o.state == 2; ++i) {
      // Read again for each condition, because one that passes may have changed the frame. The
      // remaining indices are then tested against the new frame's list, not from its beginning.
      const uint8_t* f = CurrentFrame(o);
      if (!f) break;
      const int16_t n = Le16(f + 100 + 2 * i);
      if (n == -1) continue;
      const uint8_t* r = StageRecord(o.definition, 0, n);
      if (!r || Le16(r) != 1) continue;
      const int32_t axis = Le32(r + 12), test = Le32(r + 16), value = Le32(r + 8);
      if (axis != 0 && axis != 1) continue;
      const int32_t position = axis == 0 ? o.x : o.y;
      // Both tests are strict, so an object exactly on the value does not trigger. The value is in
      // the units of the position, 128 to a pixel.
      const bool pass = (test == 0 && position > value) || (test == 1 && position < value);
      if (!pass) continue;
      const int32_t target = Le32(r + 4);
      if (target == -1) {
        o.state = 0;
      } else if (target < 0 || target > 255) {
        o.state = 0;  // no such frame
      } else {
        o.frame = static_cast<uint8_t>(target);
        EnterStageFrame(&o);
      }
    }
  }
}

namespace {
bool DropObjectsMove() { return DropObjOn != 0 && (DropObjType == 0 || DropObjType == 1); }
float Unit() { return static_cast<float>(NextRandomUnit()); }
int32_t RandomPattern() {
  // The draw happens even without any patterns, so the random sequence does not depend on the
  // pattern count.
  const int r = NextRandom();
  return DropObjPatternCount > 0 ? r % DropObjPatternCount : 0;
}
}  // namespace

void InitDropObjects() {
  if (!DropObjectsMove()) return;
  const int count = std::clamp(DropObjCount, 0, 100);
  for (int i = 0; i < count; ++i) {
    DropObj& d = DropObjs[i];
    d = DropObj{};
    if (DropObjType == 0) {
      d.x = Unit() * 1024 - 512;
      d.y = -(Unit() * 1024);
      d.pattern = RandomPattern();
      d.vy = 1 + 2 * Unit();
      d.alpha = 255;
      d.vx = Unit() - 0.5f;
      // The value is dropped but the draw still advances the generator; removing it would shift
      // every later random number.
      Unit();
    } else {
      d.x = Unit() * 1124 - 512;
      d.y = -(Unit() * 1024);
      // An angle just past half a turn: the sine is zero or slightly negative and the negated
      // cosine close to 1, so these fall almost straight down with a small drift to the left.
      // DropObjWait also serves as the speed, so 20 gives 20 to 24 a step.
      const float h = (0.5f + 0.005f * Unit()) * 2 * kPi;
      const float s = static_cast<float>(DropObjWait) + Unit() * static_cast<float>(DropObjWait) / 5;
      d.vx = std::sin(h) * s;
      d.vy = -std::cos(h) * s;
      d.alpha = 255;
      Unit();
    }
  }
}

void UpdateDropObjects() {
  if (!DropObjectsMove() || Paused == 1 || Freeze != 0 || IsSlowMotionSkipFrame()) return;
  const int count = std::clamp(DropObjCount, 0, 100);
  for (int i = 0; i < count; ++i) {
    DropObj& d = DropObjs[i];
    d.x += d.vx;
    d.vx += d.ax;
    d.y += d.vy;
    d.vy += d.ay;
    if (DropObjType == 0) {
      // Below the ground line the object fades by 16 a step. From 255 the sixteenth step makes it
      // -1, and it starts again at the top with a new place and pattern but its old velocity.
      if (d.y > 0) d.alpha -= 16;
      if (d.alpha < 0) {
        d.y = -1024;
        d.x = Unit() * 1024 - 512;
        d.alpha = 255;
        d.pattern = RandomPattern();
        Unit();
      }
    } else if (d.y > 64) {
      d.y = -1024;
      d.x = Unit() * 1124 - 512;
      Unit();
    }
    if (++d.frameTimer >= DropObjWait) {
      ++d.frame;
      if (d.frame >= DropObjFrameCount) d.frame = 0;
      d.frameTimer = 0;
    }
  }
}

// Follows the heat state: 1 ramps in by fifteenths, 100 holds while heat lasts, and 255 ramps out
// by thirtieths. Heat returning during the ramp out starts the ramp in again from 0.
void UpdateStageBlur() {
  if (Paused == 1 || Freeze != 0 || IsSlowMotionSkipFrame()) return;
  const bool heat = IsHeatActive(0);
  switch (StageBlurState) {
    case 0:
      if (heat) {
        StageBlurState = 1;
        StageBlurProgress = 0;
        StageBlurPhase = 1.0f / 60;
        // Returns before the common step at the end, so the phase starts at exactly one sixtieth.
        return;
      }
      break;
    case 1:
      if (StageBlurProgress >= 1) {
        StageBlurState = 100;
        StageBlurProgress = 0;
        StageBlurWobble = 0;
      } else {
        StageBlurProgress += 1.0f / 15;
      }
      break;
    case 100:
      if (heat) {
        StageBlurProgress += 1.0f / 60;
      } else {
        StageBlurState = 255;
        StageBlurProgress = 0;
      }
      break;
    case 255:
      if (StageBlurProgress >= 1) {
        StageBlurState = 0;
        StageBlurProgress = 0;
      } else if (!heat) {
        StageBlurProgress += 1.0f / 30;
      } else {
        StageBlurState = 1;
        StageBlurProgress = 0;
      }
      break;
    default:
      break;
  }
  StageBlurPhase += 1.0f / 60;
}

float DrawStageBlur() {
  float strength = 0, power = 0;
  switch (StageBlurState) {
    case 0:
      return 0;
    case 1:
      strength = StageBlurProgress;
      power = StageBlurProgress * 0.02f;
      break;
    case 100: {
      strength = 1;
      const float q = StageBlurProgress / 5;
      // The power swings between 0.015 and 0.025, one cycle per 5 units of progress, which is 300
      // updates. The last value is kept so that the ramp out starts from it without a jump.
      power = 0.02f + 0.005f * std::sin(2 * kPi * (q - std::floor(q)));
      StageBlurWobble = power;
      break;
    }
    case 255:
      strength = 1 - StageBlurProgress;
      power = strength * StageBlurWobble;
      break;
    default:
      return 0;
  }
  if (power == 0) return strength;
  // The blur centre circles the screen centre at 32 pixels, one turn for every 3 units of phase or
  // 180 updates.
  const float turn = StageBlurPhase / 3 * 2 * kPi;
  PointBlurPassParams p{};
  p.x = 0;
  p.y = 0;
  p.width = 640;
  p.height = 480;
  // (0, -32) turned by the phase about the screen centre.
  p.centreX = 320 + 32 * std::sin(turn);
  p.centreY = 240 - 32 * std::cos(turn);
  p.power = power;
  p.value = strength;
  const StageListEntry* e = CurrentStageEntry();
  p.colourCorrection = e ? e->StageColorVal : 0.0f;
  p.list = nullptr;
  p.layer = 11;
  DrawPointBlurPass(&p);
  return strength;
}

// Returns 1 when an effect covers the stage. For each number the stop record with the longest
// remaining timer supplies the counter. Numbers are tried from the highest down and the first one
// handled ends the search, so lower ones are then neither drawn nor marked active.
int DrawStageEffects() {
  std::memset(StageEffectActive, 0, sizeof StageEffectActive);
  const StopRecord* source[kStageEffectNumbers] = {};
  for (int i = 0; i < kStageEffectNumbers; ++i) {
    for (const StopRecord& r : StopRecords) {
      if (r.effectTimers[i] > 0 && (!source[i] || r.effectTimers[i] > source[i]->effectTimers[i])) source[i] = &r;
    }
  }
  StageBrightness = 1;
  for (int i = kStageEffectNumbers - 1; i >= 0; --i) {
    if (!source[i]) continue;
    const int32_t d = source[i]->effectCounters[i];
    StageEffectActive[i] = 1;
    switch (i) {
      case 0:
        if (d != 0) {
          FullScreen(static_cast<uint32_t>(std::min<int64_t>(static_cast<int64_t>(d) * 8, 120)) << 24);
          // Reaches 0 at a counter of 15, the same step at which the black overlay reaches its
          // limit of 120.
          StageBrightness = 1 - std::min(static_cast<float>(d) / 15, 1.0f);
        }
        return 0;
      case 1:
      case 2:
      case 3:
      case 4:
      case 5: {
        const uint32_t colours[6] = {0, 0xFF000000u, 0xFF3232C8u, 0xFFC81414u, 0xFFFFFFFFu, 0xFFC81414u};
        FullScreen(colours[i]);
        StageBrightness = 0;
        return 1;
      }
      case 31:
      case 32:
        StageBrightness = 1 - std::min(static_cast<float>(d) / 15, 1.0f);
        return DrawBackdrop(i, d);
      default:
        break;
    }
  }
  return 0;
}

void DrawDropObjects() {
  if (!DropObjectsMove()) return;
  const int layer = StageSceneMode == 1 ? 255 : kDropObjLayer;
  const int count = std::clamp(DropObjCount, 0, 100);
  auto toScreen = [](float x, float y, float* sx, float* sy) {
    *sx = (x - static_cast<float>(CameraX) / 128) * CameraZoom + 320;
    *sy = (y - static_cast<float>(CameraY) / 128) * CameraZoom + 432;
  };
  if (DropObjType == 0) {
    CurrentBlendMode = 2;
    CurrentTextureFilter = 2;
    SubmitTextureQuad(nullptr, SceneRenderTargets[1], 0, 0, 640, 480, 0xFFFFFFFFu, layer);
    if (EffectBinding* b = SelectEffect("TecSakuraBloom_Update")) {
      TextureWrapper* w = HandleWrapper(SceneRenderTargets[1]);
      const float texelA[2] = {w ? 1.5f * w->invWidth : 0, w ? 1.5f * w->invHeight : 0};
      // The mirrored offset gives the effect the second diagonal, so the two together sample
      // across both directions.
      const float texelB[2] = {-texelA[0], texelA[1]};
      SetEffectParam(b, "bloom_texelA", texelA, sizeof texelA, 0);
      SetEffectParam(b, "bloom_texelB", texelB, sizeof texelB, 0);
      gfx::Texture* t0 = TextureOf(SceneRenderTargets[1]);
      gfx::Texture* t1 = TextureOf(SceneRenderTargets[2]);
      SetEffectParam(b, "targetTex0", &t0, sizeof t0, 1);
      SetEffectParam(b, "targetTex1", &t1, sizeof t1, 1);
    }
    SubmitTextureQuad(nullptr, SceneRenderTargets[1], 0, 0, 640, 480, 0xFFFFFFFFu, layer);
    SelectEffect(nullptr);
    SelectEffect("TecSakuraBloom");
    for (int i = 0; i < count; ++i) {
      const DropObj& d = DropObjs[i];
      float sx, sy;
      toScreen(d.x, d.y, &sx, &sy);
      const uint32_t colour = static_cast<uint32_t>(std::clamp(d.alpha, 0, 255)) << 24 | 0xEAEAEAu;
      // Centred on the position. The texture is a sheet with animation frames as columns and
      // patterns as rows: frame 2 of a 32 wide object starts at column 64.
      SubmitSprite(nullptr, DropObjTexture, Wrap(static_cast<int64_t>(Truncate(sx)) - DropObjWidth / 2),
                   Wrap(static_cast<int64_t>(Truncate(sy)) - DropObjHeight / 2), DropObjWidth, DropObjHeight,
                   Wrap(static_cast<int64_t>(DropObjWidth) * d.frame), Wrap(static_cast<int64_t>(DropObjHeight) * d.pattern), DropObjWidth, DropObjHeight, colour, 0, layer);
    }
    SelectEffect(nullptr);
    SelectEffect("TecSakuraBloom_Ready");
    SubmitColourRect(nullptr, 0, 0, 640, 480, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, layer);
    SelectEffect(nullptr);
    CurrentBlendMode = 1;
    CurrentTextureFilter = 1;
    return;
  }
  const uint32_t head = static_cast<uint32_t>(DropObjAlpha & 0xFF) << 24 | 0xEAEAEAu;
  for (int i = 0; i < count; ++i) {
    const DropObj& d = DropObjs[i];
    float dx, dy;
    TurnsToXY(static_cast<float>(DropObjHeight), VectorToTurns(d.vx, d.vy), &dx, &dy);
    float x0, y0, x1, y1;
    toScreen(d.x, d.y, &x0, &y0);
    // The streak runs from the object back against its motion, DropObjHeight long before the zoom,
    // and its far end has alpha 0.
    toScreen(d.x - dx, d.y - dy, &x1, &y1);
    SubmitLine(Truncate(x0), Truncate(y0), Truncate(x1), Truncate(y1), head,
               0x00FFFFFFu, layer);
  }
}

// Sorts the running objects into buckets by draw slot and submits foreground, drop objects and
// background in that order. Scene mode 1 leaves out the stage effects and uses other layers for
// the foreground and the drop objects.
void DrawStage(DrawList* list, float alpha) {
  const int covered = StageSceneMode == 1 ? 0 : DrawStageEffects();
  if (StageLayerData) {
    for (StageLayer& o : StageLayers) {
      if (o.state != 2) continue;
      if (o.foreground && alpha == 0) continue;
      int set = o.foreground ? 0 : 1;
      int slot = o.drawSlot;
      // Slot 255 is tested before the covered case, so these layers are still drawn when an effect
      // hides the rest; in the background they move to slot 279.
      if (slot == 255) {
        if (!o.foreground) slot = 279;
      } else if (covered || slot < 0 || slot >= kStageDrawSlots) {
        continue;
      }
      Buckets[set][slot].push_back(&o);
    }
  }
  const uint32_t fore = static_cast<uint32_t>(static_cast<int>(alpha * 255)) << 24 | 0xFFFFFFu;
  const int foreLayer = StageSceneMode == 1 ? 200 : kStageForegroundLayer;
  auto drawSet = [&](int set, uint32_t colour, int layer) {
    for (int slot = kStageDrawSlots - 1; slot >= 0; --slot) {
      std::vector<StageLayer*>& bucket = Buckets[set][slot];
      // Both slots and objects run backwards, so the highest slot, and in it the last object of
      // the array, is submitted first.
      for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) DrawStageLayer(list, *it, colour, layer, covered);
    }
  };
  drawSet(0, fore, foreLayer);
  if (!covered) DrawDropObjects();
  drawSet(1, 0xFFFFFFFFu, kStageBackgroundLayer);
  for (auto& set : Buckets) {
    for (auto& bucket : set) bucket.clear();
  }
}

void DrawStageLayer(DrawList* list, const StageLayer* o, uint32_t colour, int layer, int covered) {
  const uint8_t* f = CurrentFrame(*o);
  if (!f) return;
  if (Le16(f) < 10000) {
    if (StageParts.bytes) DrawPartsGraphic(list, *o, f, layer);
  } else {
    DrawSpriteGraphic(list, *o, f, colour, layer, covered);
  }
}

// Advance comes first because it turns new objects into running ones, and the conditions come
// after the motion so that they test the new positions. The blur is drawn while the argument is
// worked out, before any layer is submitted, and at full strength the foreground alpha is 0 and
// those layers are left out.
void StepAndDrawStage() {
  AdvanceStageLayers();
  MoveStageLayers();
  RunStageLayerActions();
  CheckStageLayerConditions();
  UpdateDropObjects();
  UpdateStageBlur();
  DrawStage(nullptr, 1.0f - DrawStageBlur());
}
