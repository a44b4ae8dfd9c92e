#pragma once
// Drawing of the battle objects: a fighter or an effect object turned into one
// character frame with its blend toward the next frame, its transform (scale,
// rotation about a pivot, facing, camera), the colours of its state (flashes,
// added-effect tints, the circuit glow, fading system objects, afterimages) and the
// floor shadows of the stage lights; and where a part of a parts frame lies.
#include <cstdint>

#include "Dxtools/GrpSprite.h"

struct BattleObject;
struct FrameCursor;
struct Kvt6Frame;

constexpr int kAfterimageEntries = 120;
constexpr int kShadowLayer = 110;

struct ObjectDrawArgs {
  BattleObject* object;
  int32_t x, y;
  int32_t z;       // always 0
  int32_t shiftX;  // screen pixels
  uint8_t blend;   // 0: the frame's own
  uint32_t colour;     // ARGB modulate
  uint32_t addColour;  // RGB second colour
  int32_t layer;       // before the battle layers' +256
  const float* shadowPoint;  // light point (x, y) in world pixels: drawn as a floor shadow
  const float* edgeColour;   // red, green, blue, alpha, or null
  int32_t edgeFlag;
};

struct AfterimageEntry {
  int32_t x, y;
  uint8_t recorded;
};
// Per fighter slot, newest first.
extern AfterimageEntry AfterimageRing[4][kAfterimageEntries];

int DrawFighter(BattleObject* fighter);
int DrawBattleObject(BattleObject* object);
int DrawObjectFrame(const ObjectDrawArgs* args);
void BuildFrameCursor(FrameCursor* cursor, const Kvt6Frame* frame, int frameTimer);
// 1 when the object is mirrored.
int ApplyObjectTransform(const BattleObject* object, Matrix4* matrix, int graphicKind);
// 0 when nothing is to be drawn.
int PlaceObjectMatrix(const float* shadowPoint, Matrix4* matrix, int x, int y, int graphicKind);
// The second colour of the object's flash on this frame; 0 for none.
uint32_t FlashColour(const BattleObject* object);

// The blended angle in degrees of a placement of the current parts frame; 1 or 0.
int GetPartsAngle(const BattleObject* object, int index, float* angle);
// The world position of a parts placement's joint point; 1 when there is one.
int GetPartsPoint(const BattleObject* object, int index, int32_t* x, int32_t* y);
void SetAddedEffect(BattleObject* object, int value, int kind);

void DrawFighterExtras(BattleObject* fighter);
void DrawConfusionMarks(BattleObject* fighter);
void CircuitAfterimages(BattleObject* fighter);
void CircuitGlow(const BattleObject* fighter, float out[4]);

void AfterimageReset(int slot, const BattleObject* fighter);
void AfterimageRecord(int slot, const BattleObject* fighter);
void DrawAfterimage(int slot, int j, BattleObject* fighter);
