/*
 * Draws a pattern's frame with its reference frame, origin cross and box outlines into a preview
 * slot and copies that to the screen. DrawPreview is the normal path: it clears the slot, layers
 * both frames through DrawPreviewFrame, adds cross and boxes, and blits. The cell number decides
 * whether a frame is built from sprite-cut cells or from the placements of a parts set. The
 * blended variants draw a frame on its way to the next, and the cell-select picture works only
 * while the preview is suspended. Zoom, scroll and reference live in the one View() object, whose
 * setters here take PlaybackLock().
 */
#include "editor/FramePreview.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/EditorGraphics.h"
#include "editor/FileUtil.h"
#include "editor/GraphicsUpload.h"
#include "editor/Playback.h"
#include "editor/SpriteQuads.h"
#include "editor/SurfaceSlots.h"

namespace editor {

// Stored as 0xRRGGBB without alpha; FillBackground adds the opaque alpha byte.
const uint32_t kBackgroundColours[10] = {0x008080, 0x000000, 0x808080, 0x800000, 0x008000,
                                         0x000080, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};

namespace {

constexpr uint32_t kPartsSetOffsets = 40;
// A set block is 32 bytes followed by 40 placements of 104 bytes, 4192 in all. SetBlock checks
// this whole size, so DrawPlacements can index placements without further tests.
constexpr uint32_t kSetBlockSize = 32 + 40 * 104;
constexpr int kPlacements = 40;
constexpr int kPlacementSize = 104;
constexpr uint32_t kNoTexture = 0xFFFF;

// The transform table: stored value -> draw transform, per column.
constexpr int kDrawTransforms[10][2] = {{0, 1}, {1, 0}, {2, 3}, {4, 5}, {3, 2},
                                        {5, 0}, {5, 5}, {5, 4}, {8, 8}, {9, 9}};

int32_t Le32(const uint8_t* p) { return ReadLe32(p); }
int16_t Le16(const uint8_t* p) { return ReadLe16(p); }

// Truncation toward zero, saturating instead of overflowing.
int Trunc(double v) {
  // Only NaN differs from itself. It and the out-of-range values are caught first because
  // converting them to int is undefined in C++.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// The common gate for pattern and frame numbers: null for whatever lies outside the store or
// behind the pattern's last frame. kMaxFrames is tested as well, so a frame count larger than the
// record array cannot lead past it.
const Kvt4Anim* FrameOf(const CharacterStore& store, int32_t pattern, int32_t frame) {
  if (pattern < 0 || pattern >= kPatternCount || frame < 0) return nullptr;
  const Kvt4Pattern& p = store.patterns[pattern];
  if (frame >= p.frameCount || frame >= kMaxFrames) return nullptr;
  return &p.anims[frame];
}

struct Vec {
  double x, y;
};

// The turn or mirror of a sprite-cut draw transform (clockwise on the screen).
Vec Turn(int transform, Vec p, double angleDegrees) {
  // The y axis points down, so case 4 takes (1, 0) to (0, 1), a quarter turn clockwise, and case 5
  // turns the other way. Numbers without a case leave the point as it is.
  switch (transform) {
    case 1: return {-p.x, p.y};
    case 2: return {p.x, -p.y};
    case 3: return {-p.x, -p.y};
    case 4: return {-p.y, p.x};
    case 5: return {p.y, -p.x};
    case 8:
    case 9: {
      // The mirroring has to come before the turn; done afterwards, it would reverse the direction
      // of the turn.
      if (transform == 9) p.x = -p.x;
      double a = angleDegrees * 3.14159265358979 / 180.0;
      return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
    }
    default: return p;
  }
}

// Gives all four corners the colour passed in, whatever it is, and no specular part.
void WhiteQuadColours(SpriteQuad* q, uint32_t colour) {
  for (int k = 0; k < 4; ++k) {
    q->diffuse[k] = colour;
    q->specular[k] = 0;
  }
}

// Each quad is flushed at once, because callers change texture slot, blend mode and filter from
// one quad to the next.
void DrawQuad(const SpriteQuad& q, uint32_t slot) {
  SetTextureSlot(static_cast<int32_t>(slot));
  AddQuad(&q);
  FlushQuads();
}

// What the playback's blended draw changes of a sprite-cut frame.
struct CgBlend {
  uint32_t depth;       // blend depth for blends 1-3
  double angleDegrees;  // the turn of draw transforms 8 and 9
};

// Opens the scene but leaves closing it, and choosing the render target, to the caller. Without
// `blend` the frame's own depth and rotation are used; with it, the interpolated ones.
void DrawSpriteCutFrame(CharacterStore& store, const Kvt4Anim& anim, int32_t drawTransform, bool showTransparent,
                        int32_t originX, int32_t originY, bool throwReference, const CgBlend* blend) {
  HeapBlock& cg = store.cgImage;
  const uint8_t* head = GetCgImageHead(cg, anim.cell - kCgCellBase);
  if (!head) return;
  const PreviewView& v = View();
  BeginPreviewScene();
  // A frame with blend 0 is opaque whatever its blendDepth says. The playback's depth replaces the
  // frame's own only for blends 1 to 3.
  uint32_t alpha = anim.blend == 0 ? 255 : anim.blendDepth;
  if (blend && anim.blend >= 1 && anim.blend <= 3) alpha = blend->depth;
  if (anim.blend == 1) SetEditorBlendMode(1);
  else if (anim.blend == 2) SetEditorBlendMode(2);
  else if (anim.blend == 3) SetEditorBlendMode(blend ? 4 : 3);
  // Frame zoom counts in 1/256, so 128 is half size; 0 stands for no scaling, not for size zero.
  const double fzx = anim.zoomX == 0 ? 1.0 : anim.zoomX / 256.0;
  const double fzy = anim.zoomY == 0 ? 1.0 : anim.zoomY / 256.0;
  const double z = v.zoom;
  // Rotation counts 10000 units to the full circle, hence 0.036 degrees each: 2500 is 90 degrees.
  const double angle = blend ? blend->angleDegrees : anim.rotation * 0.036;
  const int32_t first = Le32(head + 64);
  const int count = static_cast<uint16_t>(Le16(head + 68));
  const int base = Uploads().cgBaseSlot;
  // The head gives the first cell record and their number. A negative first record draws nothing,
  // and the first record that cannot be had ends the frame.
  for (int k = 0; k < count && first >= 0; ++k) {
    const uint8_t* cell = GetCgCellRecord(cg, first + k);
    if (!cell) break;
    const double cx = Le32(cell), cy = Le32(cell + 4), w = Le32(cell + 8), h = Le32(cell + 12);
    const int pageX = Le16(cell + 16), pageY = Le16(cell + 18), page = Le16(cell + 20);
    const Vec corners[4] = {{cx, cy}, {cx + w, cy}, {cx, cy + h}, {cx + w, cy + h}};
    SpriteQuad q;
    std::memset(&q, 0, sizeof q);
    InitQuad(&q);
    for (int c = 0; c < 4; ++c) {
      Vec r;
      // Transforms 8 and 9 add the frame offset before turning, so the offset swings round with
      // the picture; the others add it afterwards, unturned. Without any turn both ways agree,
      // since 128 + 96 is the 224 of the first.
      if (drawTransform == 8 || drawTransform == 9) {
        r = Turn(drawTransform, {corners[c].x + anim.offsetX - 128, corners[c].y + anim.offsetY - 224}, angle);
      } else {
        r = Turn(drawTransform, {corners[c].x - 128, corners[c].y - 128}, angle);
        // For a throw reference the horizontal offset is mirrored along with the picture.
        r.x += throwReference ? -anim.offsetX : anim.offsetX;
        r.y += anim.offsetY - 96;
      }
      // The frame's zoom scales only the distance from the origin, while the view's zoom also
      // scales the origin's place. With r.x 10, both zooms 2, origin 128 and no scroll, the corner
      // lands at 40 + 256 = 296.
      q.position[c][0] = static_cast<float>(r.x * fzx * z + (originX - v.scrollX) * z);
      q.position[c][1] = static_cast<float>(r.y * fzy * z + (originY - v.scrollY) * z);
      q.position[c][2] = 0.0f;
    }
    // Coordinates step by 1/256, so 1/512 is half a step. Any transformed picture is pulled in by
    // that much on each edge, which keeps neighbouring texels of the page from showing at the
    // border.
    const float narrow = drawTransform != 0 ? 1.0f / 512.0f : 0.0f;
    const float u0 = pageX / 256.0f + 0.00195f + narrow, u1 = (pageX + static_cast<float>(w)) / 256.0f - narrow;
    const float v0 = pageY / 256.0f + 0.0008f + narrow, v1 = (pageY + static_cast<float>(h)) / 256.0f - narrow;
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int c = 0; c < 4; ++c) {
      q.texCoords[c][0] = us[c];
      q.texCoords[c][2] = vs[c];
    }
    if (showTransparent) {
      // An opaque green quad under the cell lets its transparent parts show as green. It must be
      // drawn before the cell itself.
      WhiteQuadColours(&q, 0xFF00FF00u);
      DrawQuad(q, kNoTexture);
    }
    WhiteQuadColours(&q, (alpha << 24) | 0xFFFFFFu);
    int slot = base + page;
    // A page number that leads outside the sprite-cut texture slots is drawn as a plain quad
    // instead of selecting some other texture.
    DrawQuad(q, slot >= base && slot < kWorkTextureSmallSlot ? static_cast<uint32_t>(slot) : kNoTexture);
  }
  // Frames with blend 0 set no mode of their own, so mode 1 has to be restored here for whatever
  // is drawn next.
  SetEditorBlendMode(1);
  SetFilterMode(1);
}

// The set block of a parts set, null when it is not in the image.
const uint8_t* SetBlock(const HeapBlock& parts, int32_t cell) {
  // The offset table holds one 32-bit offset per set, with 0 for a set that is absent. The offset
  // is compared with the size before the subtraction, which could otherwise wrap round and let a
  // bad offset through.
  if (!parts.loaded() || parts.size() < kPartsHeaderSize || cell < 0 || cell >= kPartsSetCount) return nullptr;
  uint32_t set = static_cast<uint32_t>(Le32(parts.data() + kPartsSetOffsets + 4 * cell));
  if (set == 0 || set > parts.size() || kSetBlockSize > parts.size() - set) return nullptr;
  return parts.data() + set;
}

// What the playback's blended draw blends toward: the next frame's set.
struct PartsBlend {
  const uint8_t* nextSet;  // null: nothing is blended
  double t;                // weight of the current frame
};

// t is the weight of the current value: 100 going to 200 with t 0.75 gives 50 + 75 = 125.
int Blend(int32_t current, int32_t next, double t) { return Trunc(next * (1.0 - t) + current * t); }

// The placements of a set, drawn in priority order (the scene is open); the
// count drawn. The cell-select picture places them about the target's centre
// without frame offsets and without the zoom on sizes and pivots.
int DrawPlacements(const HeapBlock& parts, const uint8_t* setBlock, const Kvt4Anim& anim, int32_t drawTransform,
                   const PartsBlend* blend, bool cellSelect = false) {
  int drawn = 0;
  const PreviewView& v = View();
  const uint8_t* placements = setBlock + 32;
  int order[kPlacements];
  for (int i = 0; i < kPlacements; ++i) order[i] = i;
  // Highest priority byte first; among equals the higher placement number.
  std::sort(order, order + kPlacements, [&](int a, int b) {
    // Drawing starts with the highest priority byte, so lower ones end up on top. Breaking ties by
    // number makes the order the same on every run, which std::sort alone does not promise for
    // equal elements.
    uint8_t pa = placements[a * kPlacementSize + 0x27], pb = placements[b * kPlacementSize + 0x27];
    return pa != pb ? pa > pb : a > b;
  });
  const double z = v.zoom;
  // The quad setup is given 6 and 7 exchanged; the other transforms pass through unchanged.
  const int flip = drawTransform == 6 ? 7 : drawTransform == 7 ? 6 : drawTransform;
  for (int i : order) {
    const uint8_t* pl = placements + i * kPlacementSize;
    // A placement whose first value is -1 is empty.
    if (Le32(pl) == -1) continue;
    const uint8_t* part = GetPartRecord(parts, pl);
    if (!part) continue;
    int32_t x = Le32(pl + 4), y = Le32(pl + 8), zx = Le32(pl + 0x14), zy = Le32(pl + 0x18);
    int32_t px = Le32(part + 0x20), py = Le32(part + 0x24);
    uint8_t colour[7];
    std::memcpy(colour, pl + 0x20, 7);
    double angle = Le32(pl + 0x1C) * 0.036;
    // Placements are matched by their number in the two sets. When the next set has this one empty
    // or its part cannot be found, the placement is drawn with its current values, unblended.
    const uint8_t* next = blend && blend->nextSet ? blend->nextSet + 32 + i * kPlacementSize : nullptr;
    const uint8_t* nextPart = next && Le32(next) != -1 ? GetPartRecord(parts, next) : nullptr;
    if (nextPart) {
      const double t = blend->t;
      x = Blend(x, Le32(next + 4), t);
      y = Blend(y, Le32(next + 8), t);
      zx = Blend(zx, Le32(next + 0x14), t);
      zy = Blend(zy, Le32(next + 0x18), t);
      for (int k = 0; k < 7; ++k) colour[k] = static_cast<uint8_t>(Blend(colour[k], next[0x20 + k], t));
      px = Blend(px, Le32(nextPart + 0x20), t);
      py = Blend(py, Le32(nextPart + 0x24), t);
      // InterpolateAngle takes the weight of its second angle, whereas Blend takes that of the
      // current value, hence 1 - t.
      angle = InterpolateAngle(Le32(pl + 0x1C), Le32(next + 0x1C), 1.0 - t);
    }
    if (pl[0x11]) SetEditorBlendMode(2);
    if (pl[0x12]) SetFilterMode(2);
    int32_t u = Le32(part + 8), tv = Le32(part + 12), tw = Le32(part + 16), th = Le32(part + 20);
    uint8_t reverse = pl[0x10];
    if (reverse == 1 || reverse == 3) {
      // A reversed part is read from its last texel backwards: u 64 with width 32 becomes u 95
      // with width -32. A reverse value of 1 flips the columns, 2 the rows and 3 both.
      u = u + tw - 1;
      tw = -tw;
    }
    if (reverse == 2 || reverse == 3) {
      tv = tv + th - 1;
      th = -th;
    }
    // The seven colour bytes are alpha, red, green and blue, then the red, green and blue of the
    // specular colour.
    const uint32_t argb = (static_cast<uint32_t>(colour[0]) << 24) | (colour[1] << 16) | (colour[2] << 8) | colour[3];
    const uint32_t specular = (static_cast<uint32_t>(colour[4]) << 16) | (colour[5] << 8) | colour[6];
    const int32_t slot = kPartsPageSlot + Le32(part);
    SpriteQuad q;
    std::memset(&q, 0, sizeof q);
    const double sizeZoom = cellSelect ? 1.0 : z;
    // In the cell-select picture the added term holds the target's centre in place at any zoom: x
    // 320 at zoom 2 gives 640 - 320 = 320.
    const int qx = cellSelect ? Trunc(x * z) + Trunc(320 * (1 - z)) : Trunc(x * z);
    const int qy = cellSelect ? Trunc(y * z) + Trunc(240 * (1 - z)) : Trunc(y * z);
    const int ox = cellSelect ? 0 : Trunc(anim.offsetX - v.scrollX * z);
    const int oy = cellSelect ? 0 : Trunc(anim.offsetY - v.scrollY * z);
    SetUpSpriteQuad(&q, slot, qx, qy, 0, Trunc(Le32(part + 0x18) * sizeZoom), Trunc(Le32(part + 0x1C) * sizeZoom),
                    static_cast<float>(zx / 1000.0), static_cast<float>(zy / 1000.0), Trunc(px * sizeZoom),
                    Trunc(py * sizeZoom), ox, oy, u, tv, tw, th, 0, 0, static_cast<float>(angle), argb, specular,
                    flip);
    DrawQuad(q, slot >= kPartsPageSlot && slot < kPartsPageSlot + kPartsPageCount ? static_cast<uint32_t>(slot)
                                                                                     : kNoTexture);
    ++drawn;
    // Blend and filter mode are switched on per placement, so they are put back before the next
    // one.
    SetEditorBlendMode(1);
    SetFilterMode(1);
  }
  return drawn;
}

// Returns with the scene open even when the preview is suspended; DrawPreviewFrame closes it in
// either case.
void DrawPartsFrame(CharacterStore& store, const Kvt4Anim& anim, int32_t drawTransform) {
  const uint8_t* set = SetBlock(store.partsImage, anim.cell);
  if (!set) return;
  BeginPreviewScene();
  if (Graphics().previewSuspended) return;
  DrawPlacements(store.partsImage, set, anim, drawTransform, nullptr);
}

// Needs the render target set and the scene open. A background index outside 0-9 falls back to the
// first colour.
void FillBackground() {
  int index = View().backgroundIndex;
  uint32_t colour = 0xFF000000u | kBackgroundColours[index >= 0 && index < 10 ? index : 0];
  SpriteQuad q;
  std::memset(&q, 0, sizeof q);
  SetUpQuad(&q, 0, 0, 640, 480, 0, 0, 0, 0, colour);
  SetEditorBlendMode(1);
  DrawQuad(q, kNoTexture);
}

// The origin of the current frame: the sprite-cut or the parts one.
void CurrentOrigin(const CharacterStore& store, int* x, int* y) {
  // A current frame number past the records counts as a parts frame, so the array is not read
  // beyond its end.
  int f = store.currentFrame;
  bool cg = f < kMaxFrames && store.patterns[store.currentPattern].anims[f].cell >= kCgCellBase;
  *x = cg ? kSpriteCutOriginX : kPartsOriginX;
  *y = cg ? kSpriteCutOriginY : kPartsOriginY;
}

int16_t TargetX(int x) { return static_cast<int16_t>(Trunc((x - View().scrollX) * static_cast<double>(View().zoom))); }
int16_t TargetY(int y) { return static_cast<int16_t>(Trunc((y - View().scrollY) * static_cast<double>(View().zoom))); }

// Scroll keeping the frame origin near target point 320, 448.
void ScrollForZoom() {
  // Solves the mapping of TargetX and TargetY for the scroll. Truncation makes it approximate: at
  // zoom 3 the scroll is the origin less 106, which puts the origin at 318. The zoom must not be
  // 0, and the callers hold PlaybackLock().
  PreviewView& v = View();
  int ox = v.frameKind ? kSpriteCutOriginX : kPartsOriginX;
  int oy = v.frameKind ? kSpriteCutOriginY : kPartsOriginY;
  v.scrollX = static_cast<int16_t>(ox - Trunc(320 / v.zoom));
  v.scrollY = static_cast<int16_t>(oy - Trunc(448 / v.zoom));
}

}  // namespace

// Goes from a to b the shorter way round, with w as the weight of b and 10000 units to the circle.
// From 9500 to 500 with w 0.75 the distance is 1000 over the zero point, so 10250 units or 369
// degrees, brought back to 9.
double InterpolateAngle(int32_t a, int32_t b, double w) {
  double r;
  if (a == b) return a * 0.036;
  if (a > b) {
    r = a - b < 5000 ? (a - (a - b) * w) * 0.036 : (a + (b - a + 10000) * w) * 0.036;
    while (r > 360.0) r -= 360.0;
  } else {
    r = b - a < 5000 ? (a + (b - a) * w) * 0.036 : (a - (a - b + 10000) * w) * 0.036;
    while (r < 0.0) r += 360.0;
  }
  return r;
}

// Interpolates every placement toward the next frame's set, with t as the weight of the current
// frame. The tests come before the render target is changed, so an early return leaves it alone.
void DrawPartsFrameBlend(CharacterStore& store, int32_t frame, int32_t next, int32_t drawTransform,
                         bool showTransparent, double t) {
  const Kvt4Anim* anim = FrameOf(store, store.currentPattern, frame);
  if (!anim || anim->cell >= kCgCellBase) return;
  const uint8_t* set = SetBlock(store.partsImage, anim->cell);
  if (!set || Graphics().previewSuspended) return;
  const Kvt4Anim* nextAnim = FrameOf(store, store.currentPattern, next);
  // A next frame that is missing or made of sprite cuts gives no set to blend with, and the
  // current frame is drawn as it stands.
  PartsBlend blend{nextAnim && nextAnim->cell < kCgCellBase ? SetBlock(store.partsImage, nextAnim->cell) : nullptr,
                   t};
  SetRenderTargetSlot(kPreviewSlot);
  BeginPreviewScene();
  FillBackground();
  DrawPlacements(store.partsImage, set, *anim, drawTransform, &blend);
  EndPreviewScene();
  SetRenderTargetSlot(kBackSlot);
}

// Only blend depth and rotation are interpolated here; offsets and zoom stay those of the current
// frame. The background is not filled, so the picture is laid over what the target already holds.
void DrawCgFrameBlend(CharacterStore& store, int32_t pattern, int32_t frame, int32_t drawTransform,
                      bool showTransparent, int32_t originX, int32_t originY, bool throwReference, int32_t next,
                      double t) {
  const Kvt4Anim* anim = FrameOf(store, pattern, frame);
  if (!anim || anim->cell < kCgCellBase || anim->cell >= kCgCellBase + kCgSlotCount) return;
  if (!GetCgImageHead(store.cgImage, anim->cell - kCgCellBase)) return;
  // The slot after the last frame is read as it is; past the records there is no frame.
  Kvt4Anim empty;
  std::memset(&empty, 0, sizeof empty);
  const Kvt4Anim& n = pattern >= 0 && pattern < kPatternCount && next >= 0 && next < kMaxFrames
                          ? store.patterns[pattern].anims[next]
                          : empty;
  CgBlend blend;
  blend.depth = anim->blendDepth == n.blendDepth ? anim->blendDepth
                                                 : static_cast<uint32_t>(Blend(anim->blendDepth, n.blendDepth, t));
  blend.angleDegrees = InterpolateAngle(anim->rotation, n.rotation, 1.0 - t);
  SetRenderTargetSlot(kPreviewSlot);
  DrawSpriteCutFrame(store, *anim, drawTransform, showTransparent, originX, originY, throwReference, &blend);
  EndPreviewScene();
  SetRenderTargetSlot(kBackSlot);
}

// One set of counters for the program, reset by each DrawCellSelectPreview that runs and returned
// by reference so the caller can read the result.
CellSelectCounters& CellSelectCount() {
  static CellSelectCounters counters;
  return counters;
}

void DrawCellSelectPreview(CharacterStore& store, bool partsMode, int32_t index, bool outline) {
  GraphicsState& g = Graphics();
  // The reverse of the parts preview's test: this picture may use the preview slot only while the
  // normal preview is suspended, as the frame list does around its cell-select dialog.
  if (!g.previewSuspended) return;
  CellSelectCounters& c = CellSelectCount();
  // Counters and picture are cleared before the index is looked up, so an index that names nothing
  // leaves zeros and an empty background rather than the previous cell.
  c = CellSelectCounters();
  InitNodeList(c.nodes, kCellSelectNodes);
  ClearPreviewTarget();
  const double z = View().zoom;
  if (partsMode) {
    const uint8_t* set = SetBlock(store.partsImage, index);
    if (!set) return;
    Kvt4Anim none;
    std::memset(&none, 0, sizeof none);
    SetRenderTargetSlot(kPreviewSlot);
    BeginPreviewScene();
    c.parts = DrawPlacements(store.partsImage, set, none, 0, nullptr, true);
    EndPreviewScene();
    SetRenderTargetSlot(kBackSlot);
    return;
  }
  HeapBlock& cg = store.cgImage;
  const uint8_t* head = GetCgImageHead(cg, index);
  if (!head) return;
  const int32_t width = Le32(head + 36), height = Le32(head + 40);
  const int32_t first = Le32(head + 64);
  const int count = static_cast<uint16_t>(Le16(head + 68));
  const int base = Uploads().cgBaseSlot;
  SetRenderTargetSlot(kPreviewSlot);
  BeginPreviewScene();
  SetEditorBlendMode(1);
  for (int k = 0; k < count && first >= 0; ++k) {
    const uint8_t* cell = GetCgCellRecord(cg, first + k);
    if (!cell) break;
    const int32_t cw = Le32(cell + 8), ch = Le32(cell + 12);
    // The whole picture is centred across the 640 pixels and stands on the bottom edge: at zoom 1
    // a picture of 200 by 100 starts at 220, 380, and each cell is placed relative to that.
    const int x = Trunc((640 - width * z) / 2 + Le32(cell) * z);
    const int y = Trunc(480 - height * z + Le32(cell + 4) * z);
    SpriteQuad q;
    std::memset(&q, 0, sizeof q);
    SetUpQuad(&q, x, y, Trunc(cw * z), Trunc(ch * z), Le16(cell + 16), Le16(cell + 18), cw, ch, 0xFFFFFFFFu);
    if (outline) {
      SpriteQuad green = q;
      WhiteQuadColours(&green, 0xFF00FF00u);
      DrawQuad(green, kNoTexture);
    }
    int slot = base + Le16(cell + 20);
    DrawQuad(q, slot >= base && slot < kWorkTextureSmallSlot ? static_cast<uint32_t>(slot) : kNoTexture);
    // For sprite cuts the counter grows by the width in units of 16, so a cell 64 wide adds 4; for
    // a parts set it is the number of placements drawn.
    c.parts += cw / 16;
  }
  EndPreviewScene();
  SetRenderTargetSlot(kBackSlot);
  c.width = width;
  c.height = height;
}

// The object is made on the first call and not deleted, so references to it stay valid to the end
// of the program. Zoom starts at 1 because the scroll calculation divides by it.
PreviewView& View() {
  static auto* view = [] {
    auto* v = new PreviewView();
    v->zoom = 1.0f;
    v->reference = {0, 0, 0, 0, kSpriteCutOriginX, kSpriteCutOriginY};
    return v;
  }();
  return *view;
}

// Column 0 is used for the current frame, column 1 for a reference in mode 2: a stored 4 gives 3
// or 2. Stored values outside 0-9 are treated as 0.
int DrawTransformOfFlip(int32_t stored, int column) {
  if (stored < 0 || stored > 9) stored = 0;
  return kDrawTransforms[stored][column ? 1 : 0];
}

void ClearPreviewTarget() {
  SetRenderTargetSlot(kPreviewSlot);
  BeginPreviewScene();
  FillBackground();
  EndPreviewScene();
  SetRenderTargetSlot(kBackSlot);
}

// Does not clear the target, so calls can be layered. Origin, throw flag and green backing affect
// sprite-cut frames only.
void DrawPreviewFrame(CharacterStore& store, int32_t pattern, int32_t frame, int32_t drawTransform,
                      bool showTransparent, int32_t originX, int32_t originY, bool throwReference) {
  const Kvt4Anim* anim = FrameOf(store, pattern, frame);
  if (!anim) return;
  bool cg = anim->cell >= kCgCellBase && anim->cell < kCgCellBase + kCgSlotCount;
  // The graphics are looked up before the target is switched. Cell numbers between the two ranges,
  // or past the second, end here too, since SetBlock refuses them.
  if (cg ? !GetCgImageHead(store.cgImage, anim->cell - kCgCellBase) : !SetBlock(store.partsImage, anim->cell))
    return;
  SetRenderTargetSlot(kPreviewSlot);
  if (cg) DrawSpriteCutFrame(store, *anim, drawTransform, showTransparent, originX, originY, throwReference, nullptr);
  else DrawPartsFrame(store, *anim, drawTransform);
  EndPreviewScene();
  SetRenderTargetSlot(kBackSlot);
}

// Draws through a device context, so it runs after the frame's scene has been closed, and the
// context must be released before the slot is used again.
void DrawOriginCross(const CharacterStore& store) {
  int ox, oy;
  CurrentOrigin(store, &ox, &oy);
  edgfx::DeviceContext* dc = GetSurfaceDC(kPreviewSlot);
  if (!dc) return;
  int x = TargetX(ox), y = TargetY(oy);
  edgfx::SelectPen(dc, 0x0000FFFFu);
  edgfx::MoveTo(dc, x, 0);
  edgfx::LineTo(dc, x, 480);
  edgfx::MoveTo(dc, 0, y);
  edgfx::LineTo(dc, 640, y);
  ReleaseSurfaceDC(kPreviewSlot, dc);
}

void DrawBoxOutline(int32_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t colorRef) {
  edgfx::DeviceContext* dc = GetSurfaceDC(slot);
  if (!dc) return;
  int16_t X1 = TargetX(x1), Y1 = TargetY(y1), X2 = TargetX(x2), Y2 = TargetY(y2);
  edgfx::SelectPen(dc, colorRef);
  edgfx::MoveTo(dc, X1, Y1);
  edgfx::LineTo(dc, X2, Y1);
  edgfx::LineTo(dc, X2, Y2);
  edgfx::LineTo(dc, X1, Y2);
  edgfx::LineTo(dc, X1, Y1);
  ReleaseSurfaceDC(slot, dc);
}

namespace {
// Pen colours have red in the lowest byte, the reverse of the 0xRRGGBB background table: Gdi(250,
// 0, 0) is 0x0000FA.
constexpr uint32_t Gdi(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

void BoxColours(int slot, uint32_t* normal, uint32_t* selected) {
  if (slot == kOverlapBoxSlot) *normal = Gdi(160, 160, 160), *selected = Gdi(250, 250, 250);
  else if (slot < kFirstSpecialBoxSlot) *normal = Gdi(0, 0, 160), *selected = Gdi(0, 0, 250);
  else *normal = Gdi(0, 160, 160), *selected = Gdi(0, 250, 250);
}

// An ordinary box needs all four coordinates to be nonzero, while a selected one is drawn when any
// is, so it stays visible with an edge at 0.
bool AllSet(const Kvt4Box& b) { return b.x1 && b.y1 && b.x2 && b.y2; }
bool AnySet(const Kvt4Box& b) { return b.x1 || b.y1 || b.x2 || b.y2; }
}  // namespace

void DrawBoxOverlay(const CharacterStore& store, const PreviewControls& c, int32_t slot) {
  if (store.currentFrame >= kMaxFrames) return;
  const Kvt4Box* boxes = store.patterns[store.currentPattern].boxes[store.currentFrame];
  int selected = -1, selectedAttack = -1;
  for (int s = 0; s < kFirstSpecialBoxSlot + kSpecialBoxCount; ++s) {
    // The box being edited is held back and drawn after the others in its bright colour, so no
    // other outline covers it. It appears even when showBoxes is off.
    if (c.editBoxes && s == store.selectedBox) {
      selected = s;
      continue;
    }
    uint32_t normal, sel;
    BoxColours(s, &normal, &sel);
    const Kvt4Box& b = boxes[s];
    if (c.showBoxes && AllSet(b)) DrawBoxOutline(slot, b.x1, b.y1, b.x2, b.y2, normal);
  }
  for (int k = 0; k < kAttackBoxCount; ++k) {
    if (c.editAttackBoxes && k == store.selectedAttackBox) {
      selectedAttack = kFirstAttackBoxSlot + k;
      continue;
    }
    const Kvt4Box& b = boxes[kFirstAttackBoxSlot + k];
    if (c.showAttackBoxes && AllSet(b)) DrawBoxOutline(slot, b.x1, b.y1, b.x2, b.y2, Gdi(160, 0, 0));
  }
  if (selected >= 0 && AnySet(boxes[selected])) {
    uint32_t normal, sel;
    BoxColours(selected, &normal, &sel);
    const Kvt4Box& b = boxes[selected];
    DrawBoxOutline(slot, b.x1, b.y1, b.x2, b.y2, sel);
  }
  if (selectedAttack >= 0 && AnySet(boxes[selectedAttack])) {
    const Kvt4Box& b = boxes[selectedAttack];
    DrawBoxOutline(slot, b.x1, b.y1, b.x2, b.y2, Gdi(250, 0, 0));
  }
}

int DrawPreview(CharacterStore& store, const PreviewControls& controls, int32_t* counterShown) {
  PreviewView& v = View();
  // The exchange claims the drawing in one step, so a second call arriving meanwhile returns 0
  // instead of sharing the slot. With updates off the flag is not touched, and once claimed it
  // must be cleared on the way out.
  if (controls.screenUpdateOff || v.busy.exchange(true)) return 0;
  ClearPreviewTarget();
  const ReferenceFrame& ref = v.reference;
  // The reference goes first and so lies beneath the current frame. Modes other than 1 and 2 show
  // none; mode 2 uses the second transform column and mirrors the horizontal offset.
  if (ref.mode == 1 || ref.mode == 2) {
    DrawPreviewFrame(store, ref.pattern, ref.frame, DrawTransformOfFlip(ref.transform, ref.mode == 2 ? 1 : 0),
                     v.showTransparent, ref.originX, ref.originY, ref.mode == 2);
  }
  const Kvt4Anim* current = FrameOf(store, store.currentPattern, store.currentFrame);
  if (current) {
    DrawPreviewFrame(store, store.currentPattern, store.currentFrame, DrawTransformOfFlip(current->transform, 0),
                     v.showTransparent, kSpriteCutOriginX, kSpriteCutOriginY, false);
  }
  DrawOriginCross(store);
  DrawBoxOverlay(store, controls, kPreviewSlot);
  edgfx::Point o = GetClientOrigin();
  // The primary surface is addressed in screen coordinates, so the window's client origin is added
  // to the preview's place in it.
  const edgfx::Rect screen{o.x + kPreviewClientX, o.y + kPreviewClientY, o.x + kPreviewClientX + 640,
                           o.y + kPreviewClientY + 480};
  const edgfx::Rect whole{0, 0, 640, 480};
  BlitSurfaceSlot(kPrimarySlot, &screen, kPreviewSlot, &whole, 0, 0);
  // The caller gets the number as it stood before this drawing; the counter is raised afterwards.
  if (counterShown) *counterShown = v.drawCounter;
  v.busy = false;
  ++v.drawCounter;
  return 1;
}

// The zoom must be positive and set before the scroll is worked out from it. The mutex is not
// recursive, so the caller must not already hold PlaybackLock().
void SetPreviewZoom(float zoom) {
  std::lock_guard<std::mutex> g(PlaybackLock());
  View().zoom = zoom;
  ScrollForZoom();
}

void CentrePreview() {
  std::lock_guard<std::mutex> g(PlaybackLock());
  PreviewView& v = View();
  // Sprite-cut frames get the zoom-dependent scroll; parts frames go back to scroll 0 at any zoom.
  if (v.frameKind) {
    ScrollForZoom();
  } else {
    v.scrollX = 0;
    v.scrollY = 0;
  }
}

// Returns 1 when the zoom was taken, or 0 with the view unchanged. Text after a leading number is
// ignored, so "2x" sets 2.
int ZoomFromText(const char* text) {
  if (!text) return 0;
  char buf[257];
  std::snprintf(buf, sizeof buf, "%s", text);
  char* end = nullptr;
  double zoom = std::strtod(buf, &end);
  if (end == buf || !std::isfinite(zoom) || zoom <= 0.0) return 0;
  // The scroll that keeps the origin in place must fit 16 bits.
  double sx = 128.0 - std::trunc(320.0 / zoom), sy = 224.0 - std::trunc(448.0 / zoom);
  // Small zooms need a large negative scroll: 0.01 would need 224 - 44800 = -44576 vertically and
  // is refused.
  if (sx < -32768.0 || sy < -32768.0) return 0;
  SetPreviewZoom(static_cast<float>(zoom));
  return 1;
}

namespace {
// The reference's pattern, frame and transform from the dialog's fields.
void TakeReferenceFields(ReferenceFrame& r, int32_t pattern, int32_t frame, int32_t transform) {
  r.pattern = pattern;
  r.frame = frame;
  r.transform = transform;
}
}  // namespace

// A mode other than 1 or 2 hides the reference but keeps its position, which only
// ClearReferencePosition resets here.
void SetReferenceMode(int32_t mode, int32_t pattern, int32_t frame, int32_t transform) {
  std::lock_guard<std::mutex> g(PlaybackLock());
  View().reference.mode = mode;
  TakeReferenceFields(View().reference, pattern, frame, transform);
}

// Puts the reference back on the sprite-cut origin and takes over the dialog's fields; its mode is
// kept, so a visible one stays visible.
void ClearReferencePosition(int32_t pattern, int32_t frame, int32_t transform) {
  std::lock_guard<std::mutex> g(PlaybackLock());
  View().reference.originX = kSpriteCutOriginX;
  View().reference.originY = kSpriteCutOriginY;
  TakeReferenceFields(View().reference, pattern, frame, transform);
}

}  // namespace editor
