/*
 * Turns battle objects into draw submissions. DrawFighter and DrawBattleObject choose position,
 * blend, colour and layer, then hand them to DrawObjectFrame, which builds the frame cursor and
 * the matrix chain and submits the frame; shadows and afterimages take the same path with other
 * arguments. Drawing also changes the battle: it spawns effects and scales system objects, so
 * those steps are held back while the game is paused, frozen or skipping a slow-motion frame. The
 * parts queries at the end reuse the same cursor and transform to find points on a posed object.
 */
#include "battle/ObjectDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Kvt6Draw.h"
#include "Dxtools/Kvt6Files.h"
#include "battle/BattleCamera.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BuiltinEffects.h"
#include "battle/CharaList.h"
#include "battle/EffectObjects.h"
#include "battle/HitDetection.h"
#include "battle/Stage.h"
#include "battle/StageDraw.h"
#include "battle/StateMachine.h"
#include "scenes/PlayerSetup.h"

// Newest position first in each slot's row, so index d is the position d records ago.
AfterimageEntry AfterimageRing[4][kAfterimageEntries];

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kPi = 3.14159265f;
constexpr int32_t kShadowHeight = -650;  // pixels: higher fighters cast no shadow
constexpr int kGiantPartsFrontLayer = 269;
constexpr int kSilhouetteEffect = 5;

uint32_t Argb(int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
         (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
}

const CharacterDataSet* DataSetOf(const BattleObject* o) { return o ? o->charaData : nullptr; }
const Kvt6Data* DataOf(const BattleObject* o) {
  const CharacterDataSet* set = DataSetOf(o);
  return set ? set->data : nullptr;
}

// The character whose list entry decides giant drawing: a child effect's root owner's.
int32_t GiantFlagOf(const BattleObject* o) {
  if (o->kind >= kObjectChildFirst && o->kind < kObjectEffect && o->rootOwner) return GetCharaGiantFlag(o->rootOwner);
  return GetCharaGiantFlag(o);
}

// Gate for effects spawned while drawing: without it, a paused or frozen picture that is drawn
// repeatedly would keep producing them.
bool ObjectsAdvance(const BattleObject* o) {
  return !Paused && Freeze == 0 && CanObjectAct(o) && !IsSlowMotionSkipFrame();
}

// The cursor of the object's current frame; null frame when there is none.
const Kvt6Frame* CursorOf(const BattleObject* o, FrameCursor* c) {
  *c = FrameCursor{};
  const Kvt6Frame* f = GetKvt6Frame(DataOf(o), o->pattern, o->frame);
  if (!f) return nullptr;
  c->pattern = o->pattern;
  c->frame = o->frame;
  // Must be set before BuildFrameCursor, which reads it to decide whether a loop continues.
  c->builder0[0] = o->loopsLeft;
  BuildFrameCursor(c, f, o->frameTimer);
  return f;
}

// Channel times a light factor, rounded (a factor of 1, the usual one, keeps the channel).
int Lit(int channel, int which) {
  const float factor = FighterLightFactors[which];
  if (factor == 1.0f) return std::clamp(channel, 0, 255);
  return std::clamp(static_cast<int>(std::lround(channel * factor)), 0, 255);
}

// Without stage lights the object gets one shadow at about half its alpha; otherwise one for each
// light that reaches it, weaker with distance. With a light at 512 of power 200 and x = 12800 (100
// pixels), s is 0.5, so alpha 255 gives 63.
void CastShadows(BattleObject* o, int alpha) {
  ObjectDrawArgs a{};
  a.object = o;
  a.x = o->x;
  a.y = o->y;
  a.blend = 1;
  a.layer = kShadowLayer;
  if (LightCount == 0) {
    const float point[2] = {0.0f, -200.0f};
    // Clearing the lowest bit keeps the alpha even: 255 becomes 127, then 126.
    a.colour = Argb((alpha / 2) & ~1, 0, 0, 0);
    a.shadowPoint = point;
    DrawObjectFrame(&a);
    return;
  }
  for (int i = 0; i < std::min(LightCount, kStageLights); ++i) {
    // Skipping unpowered lights also keeps the division below away from zero.
    if (LightPower[i] == 0) continue;
    const float l = static_cast<float>(LightPos[i] - 512);
    const float s = 1.0f - std::fabs(static_cast<float>(o->x) / 128.0f - l) / static_cast<float>(LightPower[i]);
    if (s <= 0.0f) continue;
    const float point[2] = {l, -200.0f};
    a.colour = Argb(std::min(static_cast<int>(static_cast<float>(alpha / 2) * s), 255), 0, 0, 0);
    a.shadowPoint = point;
    DrawObjectFrame(&a);
  }
}

// The placement of a parts frame's set, with the same placement of the next frame's set.
struct PartsPlacement {
  FrameCursor cursor;
  const PAniPlacement* placement;
  const PAniPlacement* other;
  float eased;
};

// Fails unless the object's current frame is a parts frame (AFGP_kind 1) whose set holds a
// placement at this index. On failure the output may be partly written, so callers must check the
// result first.
bool FindPlacement(const BattleObject* o, int index, PartsPlacement* out) {
  if (!o || index < 0 || index >= kPAniPlacementSlots) return false;
  const CharacterDataSet* set = DataSetOf(o);
  if (!set || !set->parts) return false;
  const Kvt6Frame* f = CursorOf(o, &out->cursor);
  if (!f || f->AFGP_kind != 1) return false;
  const PAniPartSet* parts = GetPAniPartSet(set->parts, f->AFGP_number);
  out->placement = parts ? parts->placements[index] : nullptr;
  if (!out->placement) return false;
  // Stays null when there is no easing or the next frame is not a parts frame or lacks this
  // placement.
  out->other = nullptr;
  // The cursor's next pattern and frame are filled in only when easing is on.
  if (out->cursor.easing != 0) {
    const Kvt6Frame* n = GetKvt6Frame(set->data, out->cursor.nextPattern, out->cursor.nextFrame);
    if (n && n->AFGP_kind == 1) {
      const PAniPartSet* next = GetPAniPartSet(set->parts, n->AFGP_number);
      out->other = next ? next->placements[index] : nullptr;
    }
  }
  out->eased = EaseValue(out->cursor.easing, out->cursor.fraction);
  return true;
}

}  // namespace

// Finds the frame to blend towards and how far the blend has gone. The caller sets pattern, frame
// and builder0[0] (the loops left) beforehand; an easing of 0 on return means the frame stands
// alone.
void BuildFrameCursor(FrameCursor* c, const Kvt6Frame* f, int t) {
  if (!c || !f) return;
  c->easing = f->AFHK;
  if (c->easing == 0) return;
  c->nextPattern = c->pattern;
  switch (f->AFFL) {
    case kEndJump:
    case 6:
      // These endings have no following frame to blend towards here, so interpolation is switched
      // off.
      c->easing = 0;
      return;
    case kEndNext:
      c->nextFrame = c->frame + 1;
      break;
    case kEndLoop:
      // AFFE bit 2 makes the loop counted: once no loops are left, the target is AFLP instead of
      // AFJP. Bits 4 and 8 make the respective target relative, so frame 5 with AFJP -2 and bit 4
      // leads to frame 3.
      if (!(f->AFFE & 2) || c->builder0[0] != 0) c->nextFrame = f->AFJP + ((f->AFFE & 4) ? c->frame : 0);
      else c->nextFrame = f->AFLP + ((f->AFFE & 8) ? c->frame : 0);
      break;
    default:
      c->nextFrame = 0;
      break;
  }
  // t counts down from the frame's length: with AFDL 8, t = 8 gives 0 and t = 2 gives 0.75. A
  // length of 0 gives 0 instead of dividing.
  c->fraction = f->AFDL != 0 ? 1.0f - static_cast<float>(t) / static_cast<float>(f->AFDL) : 0.0f;
}

// The order matters: scale, then turn about the pivot, then mirror, so a mirrored object also
// turns the opposite way. Returns 1 when mirrored, which the draw call needs as well as the
// matrix.
int ApplyObjectTransform(const BattleObject* o, Matrix4* m, int kind) {
  if (o->scaleX != 1.0f || o->scaleY != 1.0f) MultiplyScaling(m, o->scaleX, o->scaleY, 1.0f);
  if (o->rotation != 0) {
    const float px = static_cast<float>(o->rotationPivotX), py = static_cast<float>(o->rotationPivotY);
    // Moving the pivot to the origin and back makes the object turn around the pivot instead of
    // its own origin.
    MultiplyTranslation(m, -px, -py, 0.0f);
    // 10000 units are a full turn, so 2500 is 90 degrees.
    MultiplyRotationZ(m, static_cast<float>(o->rotation) * 360.0f / 10000.0f * kDegrees);
    MultiplyTranslation(m, px, py, 0.0f);
  }
  int mirrored = 0;
  if (o->facing == 1) {
    MultiplyScaling(m, -1.0f, 1.0f, 1.0f);
    mirrored = 1;
  }
  // Frames that are not parts frames are drawn at double size; parts frames keep theirs.
  if (kind != 1) MultiplyScaling(m, 2.0f, 2.0f, 0.0f);
  return mirrored;
}

// Without a point this is a plain translation. With one, the object is placed and then projected
// as a shadow; a 0 result tells the caller to draw nothing, as for parts frames and for objects
// above the height limit (y is negative upwards).
int PlaceObjectMatrix(const float* point, Matrix4* m, int x, int y, int kind) {
  if (!point) {
    MultiplyTranslation(m, static_cast<float>(x), static_cast<float>(y), 0.0f);
    return 1;
  }
  if (kind == 1 || y < kShadowHeight) return 0;
  MultiplyTranslation(m, static_cast<float>(x), static_cast<float>(y), 0.0f);
  MatrixMultiply(m, *m, BuildObjectMatrix(point));
  return 1;
}

// Submits the object's current frame and returns 0 when there is nothing to draw. The matrix chain
// runs from object to world to camera to screen, and each product depends on that order.
int DrawObjectFrame(const ObjectDrawArgs* a) {
  if (!a || !a->object) return 0;
  BattleObject* o = a->object;
  const CharacterDataSet* set = DataSetOf(o);
  FrameCursor cursor;
  const Kvt6Frame* f = CursorOf(o, &cursor);
  if (!f) return 0;
  Matrix4 m = IdentityMatrix();
  const int mirrored = ApplyObjectTransform(o, &m, f->AFGP_kind);
  int32_t x = a->x, y = a->y;
  // The hold offset is in the same 1/128 pixel units as the position, so it is added before the
  // shift.
  if (o->heldByThrow) {
    x += o->holdOffsetX;
    y += o->holdOffsetY;
  }
  // Positions become pixels here: 200 >> 7 is 1. shiftX is already in pixels, so it joins after
  // the shift.
  if (!PlaceObjectMatrix(a->shadowPoint, &m, (x >> 7) + a->shiftX, y >> 7, f->AFGP_kind)) return 0;
  // Bit 0x80 leaves out the camera, so the object stays fixed on the screen while the view scrolls
  // or zooms.
  if (!(o->effectFlags2 & 0x80)) MatrixMultiply(&m, m, BattleCameraMatrix);
  MatrixMultiply(&m, m, BattleScreenMatrix);

  CharaFrameDraw d{};
  d.layer = a->layer + 256;
  d.blendOverride = a->blend;
  d.modulate = a->colour;
  d.secondColour = a->addColour;
  // The data id goes into the top byte, raised by one so that id 0 has a non-zero base: id 3 gives
  // 0x04000000. This separates the cached cells of different data sets.
  d.cacheKeyBase = static_cast<int>((static_cast<uint32_t>(o->dataId) + 1u) << 24);
  if (a->edgeColour) std::copy(a->edgeColour, a->edgeColour + 4, d.edgeColour);
  d.edgeFlag = a->edgeFlag;
  // An object whose side is 4 or more, such as the shared effect owner with 255, has no player
  // setup to index.
  d.shaderMode = o->side < 4 ? PlayerSetups[o->side].charaFilter : 0;
  d.partsFrontLayer = GiantFlagOf(o) == 2 ? kGiantPartsFrontLayer : 0;
  // The cursor and matrix are locals, so these pointers are valid only until this function
  // returns.
  d.cursor = &cursor;
  d.mirror = mirrored;
  d.matrix = &m;
  d.data = set->data;
  d.sprites = set->sprites;
  d.parts = set->parts;
  DrawCharaFrame(&d);
  CurrentBlendMode = 1;
  CurrentTextureFilter = 1;
  return 1;
}

// Kinds 0 to 4 blink, showing their colour on even ticks; kinds 5 to 7 fade with the time left, so
// 15 of 30 gives 127. A result of 0 adds no colour.
uint32_t FlashColour(const BattleObject* o) {
  const int t = o->flashTime;
  if (t == 0) return 0;
  const bool even = t % 2 == 0;
  // A flash without a length shows its full colour.
  const int g = o->flashTimeMax ? std::min(t * 255 / o->flashTimeMax, 255) : 255;
  switch (o->flashKind) {
    case 0:
      return even ? 0x0000FFu : 0;
    case 1:
      return even ? 0xFFFFFFu : 0;
    case 2:
      return even ? 0xFFFF00u : 0;
    case 3:
      return even ? 0x00FF00u : 0;
    case 4:
      return even ? 0x808080u : 0;
    case 5:
      return Argb(0, g, g, g);
    case 6:
      return Argb(0, 0, 0, g);
    case 7:
      return Argb(0, g, 0, 0);
    default:
      return 0;
  }
}

// Combines status tint, silhouette, stage light, flash and glow into one draw, then casts the
// shadows and may leave a trail object behind.
int DrawFighter(BattleObject* F) {
  SetCurrentFrame(F);
  int shift = 0;
  // The fighter is displaced on odd counts and back in place on even ones, which makes it shake.
  // Half the count is the distance, held to 3 to 10 pixels: 13 gives 6 and 1 gives 3.
  if (F->hitStopShown % 2 == 1) {
    const int v = std::clamp(F->hitStopShown / 2, 3, 10);
    shift = F->facing == 1 ? v : -v;
  }
  const Kvt6Frame& frame = CurrentFrameOf(F);
  // The frame's alpha counts only when the frame names a blend mode; otherwise the fighter is
  // opaque.
  const int alpha = frame.AFAL_blend != 0 ? frame.AFAL_alpha : 255;
  const uint32_t second = FlashColour(F);
  DrawFighterExtras(F);

  int r = 255, g = 255, b = 255;
  if (F->addedEffectTimer != 0 && GetCharaGiantFlag(F) == 0) {
    static constexpr int kTints[3][3][3] = {
        {{255, 0, 0}, {255, 100, 100}, {255, 50, 50}},
        {{64, 100, 200}, {200, 200, 255}, {64, 100, 250}},
        {{255, 255, 128}, {0, 0, 0}, {128, 128, 128}},
    };
    if (F->addedEffect >= 1 && F->addedEffect <= 3) {
      // Effect 1 cycles with the pattern time, the others with their timer. The double modulo
      // keeps a negative time inside the table: -1 gives phase 2.
      const int phase = F->addedEffect == 1 ? ((F->patternTime % 3) + 3) % 3 : F->addedEffectTimer % 3;
      const int* tint = kTints[F->addedEffect - 1][phase];
      r = tint[0];
      g = tint[1];
      b = tint[2];
    }
  }
  // Black replaces any tint, and the light factors below cannot brighten it again.
  if (StageEffectActive[kSilhouetteEffect]) r = g = b = 0;
  r = Lit(r, 0);
  g = Lit(g, 1);
  b = Lit(b, 2);
  float glow[4];
  CircuitGlow(F, glow);

  ObjectDrawArgs a{};
  a.object = F;
  a.x = F->x;
  a.y = F->y;
  a.shiftX = shift;
  a.blend = frame.AFAL_blend;
  a.colour = Argb(alpha, r, g, b);
  a.addColour = second;
  a.layer = F->drawPriority;
  a.edgeColour = glow;
  DrawObjectFrame(&a);
  CastShadows(F, alpha);

  // Leaves a trail object on pattern times divisible by 7. The update check keeps a fighter whose
  // time stands still from spawning one on each draw.
  if (!Paused && Freeze == 0 && CanObjectAct(F) && F->colourKind != 0 && F->patternTime % 7 == 0 &&
      !IsSlowMotionSkipFrame() && F->updatedThisFrame == 1)
    SpawnSystemObject(F->colourKind - 1, F, 0, 0, 48, 0);
  return 1;
}

// System objects take their look from colourKind and fade with their life; other kinds use the
// frame's blend at full alpha.
int DrawBattleObject(BattleObject* o) {
  int32_t x = o->x, y = o->y;
  if (EventDrawOffsetX != 0 && (o->pattern == 200 || o->pattern == 230)) {
    // The event offset is in pixels, hence the factor 128. Slot 1 moves the opposite way from the
    // others, and only this local copy of the position changes.
    x += EventDrawOffsetX * (o->slot == 1 ? 128 : -128);
    y += EventDrawOffsetY * 128;
  }
  const Kvt6Frame& frame = CurrentFrameOf(o);
  ObjectDrawArgs a{};
  a.object = o;
  a.x = x;
  a.y = y;
  a.layer = o->drawPriority;
  int alpha = 255, r = 255, g = 255, b = 255;
  uint32_t second = 0;
  static const float kBlueEdge[4] = {0.2f, 0.2f, 1.0f, 1.0f};
  static const float kYellowEdge[4] = {1.0f, 1.0f, 0.2f, 1.0f};
  if (o->kind != kObjectSystem) {
    a.blend = frame.AFAL_blend;
  } else {
    // Growth happens while drawing, in 1/256 steps: a vars value of 64 adds 0.25 to the scale per
    // draw. The checks hold the size still while the battle does not advance.
    if (BattlePhase != 0 && !Paused && Freeze == 0 && !IsSlowMotionSkipFrame()) {
      o->scaleX += static_cast<float>(o->vars[0]) / 256.0f;
      o->scaleY += static_cast<float>(o->vars[1]) / 256.0f;
    }
    if (o->systemFlags & 1) a.layer += 10;
    // A life cut to 16 bits can be 0: such an object has nothing to show.
    if (o->lifeMax == 0) return 1;
    // With 6 of 12 ticks left the alpha is 127.
    alpha = o->frameTimer * 255 / o->lifeMax;
    struct Row {
      int kind, blend, r, g, b;
    };
    static constexpr Row kRows[] = {{1, 1, 0, 0, 255},      {2, 1, 255, 0, 0},      {3, 1, 0, 255, 0},
                                    {4, 1, 255, 255, 0},    {6, 1, 0, 0, 0},        {7, 2, 50, 50, 255},
                                    {8, 2, 255, 50, 50},    {9, 2, 50, 255, 50},    {10, 2, 255, 255, 50},
                                    {11, 2, 255, 255, 255}, {12, 2, 255, 255, 255}, {101, 2, 255, 255, 255},
                                    {102, 2, 255, 255, 255}};
    // A colourKind without a row, such as 5, keeps this blend and plain white.
    a.blend = 1;
    for (const Row& row : kRows) {
      if (row.kind != o->colourKind) continue;
      a.blend = static_cast<uint8_t>(row.blend);
      r = row.r;
      g = row.g;
      b = row.b;
    }
    if (o->colourKind == 12) second = 0xFFFFFFu;
    if (o->colourKind == 101 || o->colourKind == 102) {
      a.edgeColour = o->colourKind == 101 ? kBlueEdge : kYellowEdge;
      a.edgeFlag = 1;
      // Rounded half away from zero, so 255 becomes 128.
      alpha = static_cast<int>(std::lround(alpha / 2.0));
    }
  }
  if (o->flashTime != 0) {
    // A blinking flash is 0 on odd ticks; testing it keeps the colour that kind 12 set above.
    if (uint32_t flash = FlashColour(o)) second = flash;
  }
  r = Lit(r, 0);
  g = Lit(g, 1);
  b = Lit(b, 2);
  // Fully faded objects skip both the draw and the shadow.
  if (alpha == 0) return 1;
  a.colour = Argb(alpha, r, g, b);
  a.addColour = second;
  DrawObjectFrame(&a);
  if (o->effectFlags2 & 1) CastShadows(o, alpha);
  return 1;
}

// The confusion marks and circuit afterimages have their own conditions and run before the gate
// below, which applies to the status particles alone.
void DrawFighterExtras(BattleObject* F) {
  if (GetCharaGiantFlag(F) != 0) return;
  DrawConfusionMarks(F);
  CircuitAfterimages(F);
  if (!ObjectsAdvance(F) || F->addedEffect == 0 || !BattleFrameAdvanced || F->addedEffectTimer == 0) return;
  int32_t px = F->x, py = F->y;
  const Kvt6Frame& frame = CurrentFrameOf(F);
  // Particles start at a random point inside the frame's first box, or at the fighter's position
  // when there is no usable box.
  if (frame.HRNM_slotCount > 0 && frame.HRNM_slots && frame.HRNM_slots[0]) {
    HitRect r = BoxToWorldRect(*frame.HRNM_slots[0], F);
    // An empty box would make the modulo below divide by zero. The picked point runs from x0 to x1
    // - 1.
    if (r.x1 > r.x0 && r.y1 > r.y0) {
      px = r.x0 + NextRandom() % (r.x1 - r.x0);
      py = r.y0 + NextRandom() % (r.y1 - r.y0);
    }
  }
  int32_t block[kEffectBlockEntries];
  MakePointBlock(block, px, py);
  switch (F->addedEffect) {
    case 1:
      SpawnParticleEffect(block, 6, F->facing);
      break;
    case 2:
      if (F->addedEffectTimer % 2 == 0) SpawnParticleEffect(block, 7, F->facing);
      break;
    case 3:
      if (F->addedEffectTimer % 5 == 0) {
        // This effect takes an offset from its object, so the world point is converted by way of
        // the screen.
        WorldToScreen(&px, &py);
        ScreenToObjectOffset(F, &px, &py);
        const int32_t values[4] = {px, py, 0, 0};
        SpawnSystemEffect(F, 179, values);
      }
      break;
    default:
      break;
  }
}

// Shown for a side's current member only, while statusTimers[1] runs; SetAddedEffect starts that
// timer with kind 4. The side check comes before SideRecords is indexed.
void DrawConfusionMarks(BattleObject* F) {
  if (F->statusTimers[1] == 0 || F->heldByThrow || F->side > 1) return;
  const SideBattleRecord& side = SideRecords[F->side];
  if (side.currentMember != F->slot || side.sideLock || GetCharaGiantFlag(F) != 0) return;
  for (int k = 0; k < 5; ++k) {
    // Five marks sit 72 degrees apart and advance 5 degrees per battle frame, one turn in 72
    // frames. Mark 1 at frame 10 stands at 122 degrees.
    const int a = (((72 * k + BattleFrame * 5) % 360) + 360) % 360;
    // A quarter turn ahead, so its sine acts as the cosine of a; together they trace an ellipse 64
    // by 16 pixels in radius, centred 192 pixels above the fighter's position.
    const int b = (a + 90) % 360;
    const float x = std::trunc(static_cast<float>(F->x >> 7) - std::sin(static_cast<float>(a) * kDegrees) * 64.0f);
    const float y =
        std::trunc(static_cast<float>(F->y >> 7) - std::sin(static_cast<float>(b) * kDegrees) * 16.0f) - 192.0f;
    Matrix4 m = IdentityMatrix();
    MultiplyTranslation(&m, x, y, 0.0f);
    MatrixMultiply(&m, m, BattleViewMatrix);
    // While b is below 180 the mark is on the upper, far half of the ellipse and goes behind the
    // fighter; on the other half it goes in front.
    const int layer = (b < 180 ? F->drawPriority - 1 : F->drawPriority + 1) + 256;
    // The sheet row follows the angle in 45 degree steps over eight pictures: b = 0 gives row 2,
    // at 64 pixels.
    SubmitSpriteTransformed(nullptr, EFF00, &m, 48, 32, 24.0f, 16.0f, 208, ((b + 112) / 45 % 8) * 32, 48, 32,
                            0xFFFFFFFFu, layer);
  }
}

// Spawns on pattern times divisible by 3, and only when a battle frame really advanced, so extra
// draws of the same frame add none.
void CircuitAfterimages(BattleObject* F) {
  if (!ObjectsAdvance(F) || !BattleFrameAdvanced || F->heldByThrow || F->down || JudgeState != 0 ||
      F->patternTime % 3 != 0)
    return;
  if (F->circuitMode == CircuitMode::Heat || F->circuitMode == CircuitMode::Max)
    SpawnSystemObject(100, F, 2, 1, 12, 0);
  else if (F->circuitMode == CircuitMode::BloodHeat)
    SpawnSystemObject(101, F, 2, 1, 12, 0);
}

// The output is cleared first, so the early returns mean no glow. The chosen colour then pulses
// over 45 counts of circuitCounter: a counter of 0 gives half strength, and about 11 gives nearly
// full. All four components are scaled, alpha included.
void CircuitGlow(const BattleObject* F, float out[4]) {
  std::fill(out, out + 4, 0.0f);
  if (JudgeState != 0 || F->reactionTimer != 0 || F->heldByThrow) return;
  if (F->circuitMode == 1 || F->circuitMode == 2) {
    out[0] = out[1] = 0.2f;
    out[2] = out[3] = 1.0f;
  } else if (F->circuitMode == 3 || F->circuitMode == 5) {
    out[0] = out[1] = out[3] = 1.0f;
  } else {
    return;
  }
  const float u = static_cast<float>(F->circuitCounter) / 45.0f;
  const float f = u - std::trunc(u);
  const float p = (std::sin(f * 2.0f * kPi) + 1.0f) / 2.0f;
  for (int i = 0; i < 4; ++i) out[i] *= p;
}

// Fills the whole row with the current position, so a later trail does not reach back to where the
// fighter stood before.
void AfterimageReset(int slot, const BattleObject* F) {
  if (slot < 0 || slot >= kFighterSlots) return;
  for (AfterimageEntry& e : AfterimageRing[slot]) e = AfterimageEntry{F->x, F->y, 1};
}

void AfterimageRecord(int slot, const BattleObject* F) {
  if (slot < 0 || slot >= kFighterSlots) return;
  AfterimageEntry* ring = AfterimageRing[slot];
  // The ranges overlap by all but one entry, so the copy must run from the back; the oldest
  // position drops out.
  std::copy_backward(ring, ring + kAfterimageEntries - 1, ring + kAfterimageEntries);
  ring[0] = AfterimageEntry{F->x, F->y, 1};
}

// Draws ghost j at a recorded position but with the fighter's current frame, since the ring holds
// no poses. j must stay below afterimageCount, as the alpha turns negative beyond it.
void DrawAfterimage(int slot, int j, BattleObject* F) {
  if (slot < 0 || slot >= kFighterSlots || j < 0 || F->afterimageCount == 0) return;
  // With an interval of 4, ghost 1 is taken from 8 records ago.
  const int d = F->afterimageInterval * (j + 1);
  if (d > kAfterimageEntries - 1 || !AfterimageRing[slot][d].recorded || FinishHold != 0) return;
  // Later ghosts are fainter: a count of 3 gives 150, 100 and 50.
  const int alpha = (F->afterimageCount - j) * 150 / F->afterimageCount;
  struct Row {
    int blend, r, g, b;
  };
  static constexpr Row kRows[12] = {{0, 255, 255, 255}, {1, 0, 0, 255},    {1, 255, 0, 0},    {1, 0, 255, 0},
                                    {1, 255, 255, 0},   {1, 255, 255, 255}, {1, 0, 0, 0},      {2, 50, 50, 255},
                                    {2, 255, 50, 50},   {2, 50, 255, 50},   {2, 255, 255, 50}, {2, 255, 255, 255}};
  const Row& row = F->afterimageKind < 12 ? kRows[F->afterimageKind] : kRows[0];
  ObjectDrawArgs a{};
  a.object = F;
  a.x = AfterimageRing[slot][d].x;
  a.y = AfterimageRing[slot][d].y;
  a.blend = static_cast<uint8_t>(row.blend);
  a.colour = Argb(alpha, row.r, row.g, row.b);
  a.layer = F->drawPriority;
  DrawObjectFrame(&a);
}

// Kinds below 4 start the tint and particle timer, and kind 4 starts the confusion marks instead.
// Other kinds return before the stored effect is changed.
void SetAddedEffect(BattleObject* o, int value, int kind) {
  if (!o) return;
  if (kind < 4) o->addedEffectTimer = 120;
  else if (kind == 4) o->statusTimers[1] = 600;
  else return;
  o->addedEffect = static_cast<uint8_t>(value);
}

// The angle is zeroed first, so a caller that ignores a 0 result still reads a defined value.
int GetPartsAngle(const BattleObject* o, int index, float* angle) {
  if (angle) *angle = 0.0f;
  PartsPlacement p;
  if (!FindPlacement(o, index, &p)) return 0;
  if (angle) *angle = GetPAniPlacementAngle(p.placement, p.other, p.eased);
  return 1;
}

// Gives the world position of a placement's joint, or of its origin when it names no valid part.
// Both outputs are 0 on failure.
int GetPartsPoint(const BattleObject* o, int index, int32_t* x, int32_t* y) {
  if (x) *x = 0;
  if (y) *y = 0;
  PartsPlacement p;
  if (!FindPlacement(o, index, &p)) return 0;
  Matrix4 objectMatrix = IdentityMatrix();
  // Passing kind 1 avoids the doubling; only parts frames get this far.
  ApplyObjectTransform(o, &objectMatrix, 1);
  Matrix4 m = IdentityMatrix();
  BuildFrameTransform(&p.cursor, &m, DataOf(o));
  MatrixMultiply(&m, m, objectMatrix);
  ApplyPAniPlacementTransform(p.placement, p.other, &m, p.eased);
  float px = 0.0f, py = 0.0f;
  const PAniPlacement* pl = p.placement;
  if (const PAniPart* part =
          pl->PRID >= 0 && pl->PRID < kPAniPartCount ? GetPAniPart(o->charaData->parts, pl->PRID) : nullptr) {
    int jx = part->PPJP[0], jy = part->PPJP[1];
    // A flipped part has its joint mirrored within the part's size: with a width of 64, joint 10
    // becomes 54.
    if (pl->PRRV & 1) jx = part->PPSS[0] - jx;
    if (pl->PRRV & 2) jy = part->PPSS[1] - jy;
    px = static_cast<float>(jx - part->PPCC[0]);
    py = static_cast<float>(jy - part->PPCC[1]);
  }
  Vec4 v = TransformPoint(m, px, py, 0.0f);
  // The matrix works in pixels around the object, so the result is scaled by 128 before the
  // object's position is added.
  if (x) *x = static_cast<int32_t>(std::trunc(v.x * 128.0f + static_cast<float>(o->x)));
  if (y) *y = static_cast<int32_t>(std::trunc(v.y * 128.0f + static_cast<float>(o->y)));
  return 1;
}
