/*
 * Turns a frame cursor into screen quads and submits them to a draw list. DrawCharaFrame blends
 * the cursor's frame with the next one, builds the matrix and colour, then takes one of two paths:
 * a single sprite-cut image, or a parts set drawn placement by placement in priority order. Blend
 * weights count down: 1 is wholly the current frame and 0 wholly the next. Both paths pass blend
 * mode and texture filter to the submit step through the globals CurrentBlendMode and
 * CurrentTextureFilter, which must be set before a quad is submitted and are put back to 1
 * afterwards.
 */
#include "Dxtools/Kvt6Draw.h"

#include <algorithm>
#include <cstring>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/Effects.h"

namespace {

constexpr float kDegrees = 0.017453292f;

// Blends by the eased fraction: e = 1 is the current value, e = 0 the next one.
float Blend(float current, float next, float e) { return current * e + next * (1.0f - e); }
// The cast drops the fraction toward zero: current 10, next 20 and e = 0.25 give 2.5 + 15 = 17.5,
// stored as 17.
int BlendTruncated(int current, int next, float e) {
  return static_cast<int>(static_cast<float>(current) * e + static_cast<float>(next) * (1.0f - e));
}

// Null means there is nothing to blend with, either because the cursor has no easing or because
// the target pattern or frame does not exist; callers then use the current frame's values alone.
const Kvt6Frame* NextFrame(const FrameCursor* c, const Kvt6Data* data) {
  if (c->easing == 0) return nullptr;
  return GetKvt6Frame(data, c->nextPattern, c->nextFrame);
}

// Transforms the four corners (top-left, top-right, bottom-left, bottom-right) and
// projects them into the command.
void PlaceQuad(DrawCommand* q, const Matrix4& m, const float xs[4], const float ys[4]) {
  Vec4 v[4];
  for (int i = 0; i < 4; ++i) v[i] = TransformPoint(m, xs[i], ys[i], 0.0f);
  ProjectQuadVertices(v, q);
}

// Corner order must match PlaceQuad: top-left, top-right, bottom-left, bottom-right. A mirrored
// image is made by passing u0 > u1 or v0 > v1.
void SetCornerUv(DrawCommand* q, float u0, float v0, float u1, float v1) {
  const float us[4] = {u0, u1, u0, u1};
  const float vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    q->vertices[i].u = us[i];
    q->vertices[i].v = vs[i];
  }
}

void SetCornerColours(DrawCommand* q, uint32_t diffuse, uint32_t specular) {
  for (ScreenVertex& v : q->vertices) {
    v.diffuse = diffuse;
    v.specular = specular;
  }
}

uint32_t Byte(uint32_t c, int shift) { return (c >> shift) & 0xFFu; }

}  // namespace

// Keeps 0, 2 and 3 and folds every other value into 1. Only 0 maps to 0, the value that
// DrawCharaSprite draws with full alpha.
uint8_t FrameBlendToDrawBlend(uint8_t frameBlend) {
  return frameBlend == 0 || frameBlend == 2 || frameBlend == 3 ? frameBlend : 1;
}

float LerpTurns(float a, float b, float t) {
  if (a == b || t == 1.0f) return a;
  if (t == 0.0f) return b;
  float d = b - a;
  if (d > 0.5f) d -= 1.0f;
  else if (d <= -0.5f) d += 1.0f;
  float r = a + (1.0f - t) * d;
  while (r >= 1.0f) r -= 1.0f;
  while (r <= -1.0f) r += 1.0f;
  return r;
}

// True only when all four corners lie beyond the same edge of the 1280x720 screen, so a quad that
// straddles a corner region may be kept although nothing of it shows. x = 0 counts as inside, x =
// 1280 as outside.
int IsQuadOffScreen(const DrawCommand* q) {
  bool left = true, up = true, right = true, down = true;
  for (const ScreenVertex& v : q->vertices) {
    left = left && v.x < 0.0f;
    up = up && v.y < 0.0f;
    right = right && v.x >= 1280.0f;
    down = down && v.y >= 720.0f;
  }
  return left || up || right || down ? 1 : 0;
}

// Applies the frame's offset, rotation and zoom to the caller's matrix and returns flags
// describing the result. Zoom and angles are blended with the next frame, while the offset is
// taken from the current frame alone. Without a frame it returns 0 and leaves the matrix
// untouched; 0 is also the normal result for an unturned frame.
uint32_t BuildFrameTransform(const FrameCursor* cursor, Matrix4* matrix, const Kvt6Data* data) {
  if (!cursor || !matrix) return 0;
  const Kvt6Frame* f = GetKvt6Frame(data, cursor->pattern, cursor->frame);
  if (!f) return 0;
  float zoomX = f->AFZM_x, zoomY = f->AFZM_y;
  float ax = f->AFAX, ay = f->AFAY, az = f->AFAZ;
  if (const Kvt6Frame* n = NextFrame(cursor, data)) {
    float e = EaseValue(cursor->easing, cursor->fraction);
    zoomY = Blend(zoomY, n->AFZM_y, e);
    zoomX = Blend(zoomX, n->AFZM_x, e);
    ax = LerpTurns(ax, n->AFAX, e);
    ay = LerpTurns(ay, n->AFAY, e);
    az = LerpTurns(az, n->AFAZ, e);
  }
  MultiplyTranslation(matrix, static_cast<float>(f->AFOF_x), static_cast<float>(f->AFOF_y), 0.0f);
  float rx = ax * 360.0f * kDegrees, ry = ay * 360.0f * kDegrees, rz = az * 360.0f * kDegrees;
  // AFRT picks the order because rotations about different axes do not commute. With a value other
  // than 0 or 1 no rotation enters the matrix, though the flags below still follow the angles.
  if (f->AFRT == 0) {
    MultiplyRotationX(matrix, rx);
    MultiplyRotationY(matrix, ry);
    MultiplyRotationZ(matrix, rz);
  } else if (f->AFRT == 1) {
    MultiplyRotationZ(matrix, rz);
    MultiplyRotationX(matrix, rx);
    MultiplyRotationY(matrix, ry);
  }
  MultiplyScaling(matrix, zoomX, zoomY, 0.0f);

  // The flags come from the blended values and exact comparisons. With ax and az at 0, ay = 0.5
  // gives 180 degrees and kFrameFlippedY, whereas ay = 0.25 or -0.5 gives kFrameTurned. The
  // half-zoom flag can accompany either.
  uint32_t flags = zoomX == 0.5f ? kFrameHalfZoomX : 0;
  if (az != 0.0f) flags |= kFrameTurned;
  else if (ax == 0.0f && ay == 0.0f) {
  } else if (ax == 0.0f && ay * 360.0f == 180.0f) flags |= kFrameFlippedY;
  else flags |= kFrameTurned;
  return flags;
}

void DrawCharaFrame(const CharaFrameDraw* draw) {
  if (!draw || !draw->cursor) return;
  const FrameCursor* c = draw->cursor;
  const Kvt6Frame* f = GetKvt6Frame(draw->data, c->pattern, c->frame);
  if (!f) return;
  // The frame's kind must match a resource the caller supplied; a parts frame without a parts
  // table draws nothing.
  bool sprite = f->AFGP_kind == 0 && draw->sprites;
  bool parts = f->AFGP_kind == 1 && draw->parts;
  if (!sprite && !parts) return;

  // An override of 0 means none, so blend 0 can only come from the frame itself. The alpha below
  // follows the frame's own AFAL_blend even when an override is set.
  uint8_t blend = draw->blendOverride ? draw->blendOverride : FrameBlendToDrawBlend(f->AFAL_blend);
  int r = f->AFRG_red, g = f->AFRG_green, b = f->AFRG_blue;
  int a = f->AFAL_blend == 0 ? 255 : f->AFAL_alpha;
  float e = EaseValue(c->easing, c->fraction);
  const Kvt6Frame* n = NextFrame(c, draw->data);
  if (n) {
    r = BlendTruncated(r, n->AFRG_red, e);
    g = BlendTruncated(g, n->AFRG_green, e);
    b = BlendTruncated(b, n->AFRG_blue, e);
    // The current frame's blend decides whether the next frame's alpha counts, so an opaque frame
    // stays at 255 throughout the transition.
    int nextAlpha = FrameBlendToDrawBlend(f->AFAL_blend) != 0 ? n->AFAL_alpha : 255;
    a = BlendTruncated(a, nextAlpha, e);
  }
  // Packs alpha, red, green and blue from the top byte down; the masks keep a channel from
  // spilling into its neighbour.
  uint32_t colour = (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
                    (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
  colour = MultiplyColours(colour, draw->modulate);

  Matrix4 m = IdentityMatrix();
  uint32_t flags = BuildFrameTransform(c, &m, draw->data);
  if (draw->matrix) MatrixMultiply(&m, m, *draw->matrix);

  if (sprite) {
    int image = f->AFGP_number;
    // A number outside the slots names no image: it must not reach the key or a slot.
    if (image < 0 || image >= kTarnelSlotCount) return;
    CharaSpriteDraw s{};
    s.list = draw->list;
    s.layer = draw->layer;
    s.blend = blend;
    s.colour = colour;
    s.secondColour = draw->secondColour;
    s.carried = draw->overlay;
    // The image number is ORed in, so the base must leave those low bits clear for different
    // images to get different keys.
    s.cacheKey = draw->cacheKeyBase | image;
    std::memcpy(s.edgeColour, draw->edgeColour, sizeof s.edgeColour);
    s.edgeFlag = draw->edgeFlag;
    s.shaderMode = draw->shaderMode;
    s.transformFlags = flags;
    s.image = image;
    s.matrix = &m;
    s.sprites = draw->sprites;
    DrawCharaSprite(&s);
    return;
  }
  PAniDrawContext p{};
  p.list = draw->list;
  p.layer = draw->layer;
  p.blend = blend;
  p.colour = colour;
  p.secondColour = draw->secondColour;
  p.overlay = draw->overlay;
  p.frontLayer = draw->partsFrontLayer;
  p.set = f->AFGP_number;
  // Parts blend only with another parts set; -1 tells DrawPAniSet there is no partner, and the
  // current placements are then drawn unblended.
  p.otherSet = n && n->AFGP_kind == 1 ? n->AFGP_number : -1;
  p.matrix = &m;
  p.fraction = e;
  p.parts = draw->parts;
  DrawPAniSet(&p);
}

void DrawCharaSprite(const CharaSpriteDraw* d) {
  if (!d || !d->sprites || d->sprites->imageCount == 0 || d->sprites->pageTextures.count == 0) return;
  if (d->image < 0 || d->image >= kTarnelSlotCount) return;
  const TarnelImage* image = GetTarnelImage(d->sprites, d->image);
  if (!image) return;
  uint32_t colour = d->colour;
  // Blend 0 is drawn as mode 1 with alpha forced to 255. For other modes a zero alpha ends the
  // draw before the global is changed.
  if (d->blend == 0) {
    CurrentBlendMode = 1;
    colour |= 0xFF000000u;
  } else {
    if ((colour >> 24) == 0) return;
    CurrentBlendMode = d->blend;
  }

  const TarnelImageHead& h = image->head;
  const Matrix4 m = d->matrix ? *d->matrix : IdentityMatrix();
  DrawCommand q{};
  // Places the image relative to the point (128, 224) of its cell. Right and bottom are inclusive,
  // hence the one less subtracted: left 100 and right 155 give -28 to 28, a width of 56.
  const float l = static_cast<float>(h.left - 128), t = static_cast<float>(h.top - 224);
  const float r = static_cast<float>(h.right - 127), b = static_cast<float>(h.bottom - 223);
  const float xs[4] = {l, r, l, r};
  const float ys[4] = {t, t, b, b};
  PlaceQuad(&q, m, xs, ys);

  // Off-screen images are culled before their texture is looked up.
  if (!IsQuadOffScreen(&q)) {
    // The cache stays locked from lookup until the quad has been submitted. The unlock sits
    // outside the texture check so that a failed lookup releases it too.
    LockCellTextureCache();
    CellTextureRequest request{d->sprites, d->image, d->cacheKey, 0, 0};
    TextureHandle texture = GetCellTexture(&request);
    if (TextureWrapper* w = HandleWrapper(texture); w && w->texture) {
      float W = static_cast<float>(w->desc.width), H = static_cast<float>(w->desc.height);
      float width = static_cast<float>(h.right - h.left + 1), height = static_cast<float>(h.bottom - h.top + 1);
      // The image occupies the top-left of a texture that may be larger, so the far edge is size
      // over texture size: width 56 in a 64-wide texture ends at u = 0.875. The near edge starts a
      // quarter texel in.
      SetCornerUv(&q, 0.25f / W, 0.25f / H, width / W, height / H);
      SetCornerColours(&q, colour, d->secondColour);
      q.texture = w->texture;
      if (h.bitDepth == 8) {
        // The techniques are used only when the matrix has no x-to-y term, since fTexelX scales
        // the texel size by the diagonal entries alone.
        if (m.m[0][1] == 0.0f) {
          // The edge flag takes precedence over shaderMode. A mode other than 0 or 1 selects no
          // technique, and the quad is submitted without one.
          const char* technique = d->edgeFlag        ? "TecCharaDraw_Edge"
                                  : d->shaderMode == 0 ? "TecCharaDraw"
                                  : d->shaderMode == 1 ? "TecCharaDrawEx"
                                                       : nullptr;
          if (EffectBinding* e = technique ? SelectEffect(technique) : nullptr) {
            const float texelN[2] = {1.0f / W, 1.0f / H};
            const float texelX[2] = {1.0f / W / m.m[0][0], 1.0f / H / m.m[1][1]};
            SetEffectParam(e, "fTexelN", texelN, sizeof texelN, 0);
            SetEffectParam(e, "fTexelX", texelX, sizeof texelX, 0);
            SetEffectParam(e, "fEdgeColor", d->edgeColour, sizeof d->edgeColour, 0);
          }
        }
      } else if (!(d->transformFlags & kFrameNoLinearFilter)) {
        CurrentTextureFilter = 2;
      }
      SubmitPreparedQuad(d->list, &q, d->layer);
      // Clears the selection after the submit so that the technique does not carry over to later
      // quads.
      SelectEffect(nullptr);
    }
    UnlockCellTextureCache();
  }
  CurrentTextureFilter = 1;
  CurrentBlendMode = 1;
}

// Writes the numbers of the filled slots in ascending PRPR and returns how many there are; `slots`
// needs room for kPAniPlacementSlots entries. The stable sort keeps slot order among equals:
// priorities 5, 1, 5 in slots 0, 2, 3 give 2, 0, 3.
int SortPAniPlacements(const PAniPartSet* set, int* slots) {
  if (!set || !slots) return 0;
  int n = 0;
  for (int i = 0; i < kPAniPlacementSlots; ++i) {
    if (set->placements[i]) slots[n++] = i;
  }
  std::stable_sort(slots, slots + n,
                   [set](int x, int y) { return set->placements[x]->PRPR < set->placements[y]->PRPR; });
  return n;
}

void DrawPAniSet(const PAniDrawContext* c) {
  if (!c || !c->parts) return;
  Matrix4 m = IdentityMatrix();
  if (c->matrix) MatrixMultiply(&m, m, *c->matrix);
  const PAniPartSet* set = GetPAniPartSet(c->parts, c->set);
  const PAniPartSet* other = c->otherSet == -1 ? nullptr : GetPAniPartSet(c->parts, c->otherSet);
  int slots[kPAniPlacementSlots];
  // A missing set yields a count of 0, so the loop below never dereferences it.
  int count = SortPAniPlacements(set, slots);
  PAniDrawContext ctx = *c;
  ctx.matrix = &m;
  for (int i = 0; i < count; ++i) {
    const PAniPlacement* p = set->placements[slots[i]];
    // Partners are matched by slot number, not by drawing position, so a slot must hold the same
    // part in both sets for the blend to be continuous.
    const PAniPlacement* o = other ? other->placements[slots[i]] : nullptr;
    // With layer 10 and no front layer, priority 0 goes to layer 12 and the rest to 10. With front
    // layer 20, priorities from 128 go to 20 and the rest to 10.
    int layer = c->frontLayer == 0 ? (p->PRPR == 0 ? c->layer + 2 : c->layer)
                                   : (p->PRPR >= 128 ? c->frontLayer : c->layer);
    DrawPAniPlacement(&ctx, p, o, layer);
  }
}

uint32_t LerpPlacementColor(uint32_t a, uint32_t b, float t) {
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8)
    r |= (static_cast<uint32_t>(BlendTruncated(static_cast<int>(Byte(a, shift)), static_cast<int>(Byte(b, shift)), t)) &
          0xFFu)
         << shift;
  return r;
}

// Blends the lower three bytes and keeps the top byte of `a`: 0x80FF0000 toward 0 at t = 0.5 gives
// 0x807F0000, where LerpPlacementColor gives 0x407F0000.
uint32_t LerpPlacementSecondColor(uint32_t a, uint32_t b, float t) {
  uint32_t r = a & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    r |= (static_cast<uint32_t>(BlendTruncated(static_cast<int>(Byte(a, shift)), static_cast<int>(Byte(b, shift)), t)) &
          0xFFu)
         << shift;
  return r;
}

float GetPAniPlacementAngle(const PAniPlacement* p, const PAniPlacement* other, float t) {
  if (!p) return 0.0f;
  float turns = other && t != 0.0f ? LerpTurns(p->PRAN, other->PRAN, t) : p->PRAN;
  return turns * 360.0f;
}

// Builds the placement's own scale, rotation and shift, then combines it with the incoming matrix
// and stores the result there. Callers that reuse a matrix must therefore pass a copy, as
// DrawPAniPlacement does. Blended positions are cut to whole units: 10 toward 13 at 0.5 gives 11.
void ApplyPAniPlacementTransform(const PAniPlacement* p, const PAniPlacement* other, Matrix4* matrix, float t) {
  if (!p || !matrix) return;
  float zx = p->PRZM[0], zy = p->PRZM[1], angle = p->PRAN;
  int x = p->PRXY[0], y = p->PRXY[1];
  if (other && t != 0.0f) {
    zx = Blend(zx, other->PRZM[0], t);
    zy = Blend(zy, other->PRZM[1], t);
    angle = LerpTurns(angle, other->PRAN, t);
    x = BlendTruncated(x, other->PRXY[0], t);
    y = BlendTruncated(y, other->PRXY[1], t);
  }
  Matrix4 m = IdentityMatrix();
  MultiplyScaling(&m, zx, zy, 1.0f);
  MultiplyRotationZ(&m, angle * 360.0f * kDegrees);
  MultiplyTranslation(&m, static_cast<float>(x), static_cast<float>(y), 0.0f);
  MatrixMultiply(matrix, m, *matrix);
}

void DrawPAniPlacement(const PAniDrawContext* c, const PAniPlacement* p, const PAniPlacement* other, int layer) {
  if (!c || !p || p->PRID < 0 || p->PRID >= kPAniPartCount) return;
  const PAniPart* part = GetPAniPart(c->parts, p->PRID);
  if (!part) return;
  const PAniGraphic* graphic = GetPAniGraphic(c->parts, part->PPTP);
  TextureWrapper* w = graphic ? HandleWrapper(graphic->texture) : nullptr;
  if (!w || !w->texture) return;
  // Set only after the checks above, so a placement that is skipped leaves both globals as they
  // were.
  CurrentBlendMode = p->PRAL == 1 ? 2 : 1;
  CurrentTextureFilter = p->PRFL == 1 ? 2 : 1;

  uint32_t colour = other ? LerpPlacementColor(p->PRCL, other->PRCL, c->fraction) : p->PRCL;
  uint32_t second = other ? LerpPlacementSecondColor(p->PRSP, other->PRSP, c->fraction) : p->PRSP;
  colour = MultiplyColours(colour, c->colour);

  Matrix4 m = c->matrix ? *c->matrix : IdentityMatrix();
  ApplyPAniPlacementTransform(p, other, &m, c->fraction);
  // PPCC is the pivot within the part: the quad is laid out around it so that rotation and zoom
  // turn about that point. Size 32 with centre 16 spans -16 to 16.
  const float cx = static_cast<float>(part->PPCC[0]), cy = static_cast<float>(part->PPCC[1]);
  const float sx = static_cast<float>(part->PPSS[0]), sy = static_cast<float>(part->PPSS[1]);
  const float xs[4] = {-cx, sx - cx, -cx, sx - cx};
  const float ys[4] = {-cy, -cy, sy - cy, sy - cy};
  DrawCommand q{};
  PlaceQuad(&q, m, xs, ys);

  int ux = part->PPUV[0], uy = part->PPUV[1], uw = part->PPUV[2], uh = part->PPUV[3];
  // Bits 0 and 1 mirror horizontally and vertically by starting at the last texel and running
  // backwards: ux 64 and uw 32 become 95 and -32, so the edges are 95 and 63.
  if (p->PRRV & 1) {
    ux = ux + uw - 1;
    uw = -uw;
  }
  if (p->PRRV & 2) {
    uy = uy + uh - 1;
    uh = -uh;
  }
  // Part coordinates are in 256ths of the texture, whatever its pixel size.
  SetCornerUv(&q, static_cast<float>(ux) / 256.0f + UvBiasU0, static_cast<float>(uy) / 256.0f + UvBiasV0,
              static_cast<float>(ux + uw) / 256.0f + UvBiasU1, static_cast<float>(uy + uh) / 256.0f + UvBiasV1);
  SetCornerColours(&q, colour, second);
  q.texture = w->texture;
  SubmitPreparedQuad(&DefaultDrawList, &q, layer);
  // The overlay repeats the same quad untextured in translucent green (alpha 0x96, or 150),
  // keeping its corners and specular colour.
  if (c->overlay) {
    q.texture = nullptr;
    for (ScreenVertex& v : q.vertices) v.diffuse = 0x9600FF00u;
    SubmitPreparedQuad(c->list, &q, layer);
  }
  CurrentBlendMode = 1;
  CurrentTextureFilter = 1;
}
