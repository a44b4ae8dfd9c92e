#pragma once
// Character frame drawing: one frame of a character's pattern turned into quads of
// a draw list. A frame shows a sprite-cut image or a parts set; its colour, alpha,
// zoom, angles and the parts' placements blend toward a second frame by an eased
// fraction. Sprite-cut images come from the cell-texture cache and, for 8-bit
// images, go through the character techniques.
#include <cstdint>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/Kvt6Data.h"
#include "Dxtools/PAniFiles.h"
#include "Dxtools/TarnelFiles.h"
#include "app/Easing.h"  // EaseValue: the frame-blend easing

// Which frame to draw and which to blend toward (part of a larger record of the
// caller's).
struct FrameCursor {
  int pattern;
  int frame;
  int builder0[2];  // the builder's (the loop count first)
  float fraction;   // blend position between the frame and the next one
  int builder1[2];  // the builder's
  int easing;       // easing type; 0: no blending
  int nextPattern;
  int nextFrame;
};

struct CharaFrameDraw {
  DrawList* list;           // null: DefaultDrawList
  int layer;
  uint8_t blendOverride;    // 0: the frame's blend
  uint32_t modulate;        // ARGB applied to the frame's colour
  uint32_t secondColour;    // the vertices' second colour for sprite images
  int overlay;              // parts are drawn again as a green overlay
  int cacheKeyBase;         // ORed with the image number into the cell-texture key
  float edgeColour[4];      // red, green, blue, alpha of the edge technique
  int edgeFlag;             // selects the edge technique
  int shaderMode;           // 0 TecCharaDraw, 1 TecCharaDrawEx, other: none
  int partsFrontLayer;      // 0: none
  const FrameCursor* cursor;
  int mirror;               // carried for the callers
  const Matrix4* matrix;    // applied after the frame's own transform, or null
  const Kvt6Data* data;
  TarnelImageSet* sprites;
  const PAniData* parts;
};

struct CharaSpriteDraw {
  DrawList* list;
  int layer;
  uint8_t blend;            // 0: opaque
  uint32_t colour;
  uint32_t secondColour;
  int carried;              // carried from CharaFrameDraw (not read)
  int cacheKey;
  float edgeColour[4];
  int edgeFlag;
  int shaderMode;
  uint32_t transformFlags;  // bit 30: no linear filtering
  int image;
  const Matrix4* matrix;    // null: identity
  TarnelImageSet* sprites;
};

struct PAniDrawContext {
  DrawList* list;
  int layer;
  uint8_t blend;            // not read
  uint32_t colour;          // the modulate colour already applied to the frame colour
  uint32_t secondColour;    // not read
  int overlay;
  int frontLayer;
  int set;
  int otherSet;             // -1: none
  const Matrix4* matrix;
  float fraction;
  const PAniData* parts;
};

// Transform flags of BuildFrameTransform.
constexpr uint32_t kFrameHalfZoomX = 0x1;   // zoom x is exactly 0.5
constexpr uint32_t kFrameTurned = 0x2;      // turned about any axis but the one case below
constexpr uint32_t kFrameFlippedY = 0x4;    // half a turn about Y alone
constexpr uint32_t kFrameNoLinearFilter = 0x40000000;

void DrawCharaFrame(const CharaFrameDraw* draw);
void DrawCharaSprite(const CharaSpriteDraw* draw);
void DrawPAniSet(const PAniDrawContext* context);
// Multiplies the frame's transform onto the matrix; 0 and no change without the frame.
uint32_t BuildFrameTransform(const FrameCursor* cursor, Matrix4* matrix, const Kvt6Data* data);

// An angle in turns from a (t = 1) to b (t = 0) the shorter way, within (-1, 1).
float LerpTurns(float a, float b, float t);
float GetPAniPlacementAngle(const PAniPlacement* placement, const PAniPlacement* other, float t);
// matrix := scaling x rotation x translation of the (blended) placement x matrix.
void ApplyPAniPlacementTransform(const PAniPlacement* placement, const PAniPlacement* other, Matrix4* matrix, float t);

// Steps.
// The set's non-empty slots by PRPR, ascending, slot order kept among equals; the
// count written to `slots` (room for kPAniPlacementSlots).
int SortPAniPlacements(const PAniPartSet* set, int* slots);
void DrawPAniPlacement(const PAniDrawContext* context, const PAniPlacement* placement, const PAniPlacement* other,
                       int layer);
uint32_t LerpPlacementColor(uint32_t a, uint32_t b, float t);
uint32_t LerpPlacementSecondColor(uint32_t a, uint32_t b, float t);
// All four x below 0, or all y below 0, or all x at least 1280, or all y at least 720.
int IsQuadOffScreen(const DrawCommand* quad);
// 0, 2 and 3 stay; anything else becomes 1.
uint8_t FrameBlendToDrawBlend(uint8_t frameBlend);
