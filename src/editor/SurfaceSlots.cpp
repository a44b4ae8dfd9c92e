/*
 * Each call turns a slot number into a surface through one range check, runs the matching edgfx
 * operation and reports failure as 0 or null. The surfaces and their descriptions live in the
 * shared graphics state. Creation releases what the slot held, makes the new surface and then
 * reads its description back, and fills and copies later take their bounds from that stored
 * description. Locking replaces the description with the locked one, so a row pitch is to be read
 * after the lock. Textures depend on the format list that the enumeration callback fills, so that
 * list has to exist before a texture in a particular format is requested.
 */
#include "editor/SurfaceSlots.h"

#include <bit>

namespace editor {

namespace {

bool InTable(int32_t slot) { return slot >= 0 && slot < Graphics().table.count; }
// Slots 0 and 1 are refused here, so the two create functions cannot release or replace the
// surfaces they hold.
bool Creatable(int32_t slot) { return slot >= 2 && slot < Graphics().table.count; }

edgfx::Surface* SurfaceOf(int32_t slot) {
  return InTable(slot) ? Graphics().table.slots[slot].surface : nullptr;
}

int Width(uint32_t mask) {
  // A zero mask must leave early: its trailing zero count is 32, and shifting a 32-bit value by
  // that much is undefined.
  if (!mask) return 0;
  // Counts the run of ones that starts at the lowest set bit: 0x07E0 shifted down by 5 is 0x3F,
  // which gives 6.
  return std::countr_one(mask >> std::countr_zero(mask));
}

// Does no range check, so callers test the slot first. Clearing the pointer leaves the slot empty
// if the creation that follows fails.
void ReleaseSlot(int32_t slot) {
  SurfaceSlot& s = Graphics().table.slots[slot];
  edgfx::Release(s.surface);
  s.surface = nullptr;
}

edgfx::Surface* MakeTexture(int32_t width, int32_t height, int32_t code) {
  GraphicsState& g = Graphics();
  edgfx::DeviceDesc caps;
  edgfx::Result r = g.device ? edgfx::GetCaps(g.device, &caps) : edgfx::kErrNo3D;
  if (r != edgfx::kOk) {
    RecordDirect3DError(r);
    return nullptr;
  }
  if (g.selectedDevice >= 0) {
    const edgfx::DeviceDesc& d = g.devices[g.selectedDevice].desc;
    // A device that reports 0 for either limit is treated as having no limit, and the size test is
    // skipped.
    if (d.maxTextureWidth != 0 && d.maxTextureHeight != 0 &&
        (width > d.maxTextureWidth || height > d.maxTextureHeight))
      return nullptr;
  }
  edgfx::SurfaceDesc desc;
  desc.fields = edgfx::kDescCaps | edgfx::kDescHeight | edgfx::kDescWidth | edgfx::kDescPixelFormat |
                edgfx::kDescTextureStage;
  desc.width = width;
  desc.height = height;
  desc.caps = edgfx::kCapsTexture;
  desc.caps2 = edgfx::kCaps2TextureManage;
  desc.textureStage = 0;
  // The first listed format with the wanted code wins. Unknown is never matched, because every
  // unrecognised format in the list carries that same code. Without a match the descriptor keeps
  // its initial format and creation is still tried.
  for (int i = 0; i < g.textureFormatCount; ++i) {
    if (code != kFormatUnknown && g.textureFormats[i].formatCode == code) {
      desc.format = g.textureFormats[i].format;
      break;
    }
  }
  edgfx::Surface* s = nullptr;
  if (edgfx::CreateSurface(g.display, desc, &s) != edgfx::kOk) return nullptr;
  return s;
}

// Destination and source rectangles of a copy, clipped as the mirror asks.
// The extents are those before clipping.
struct Clip {
  edgfx::Rect D, S;
  int32_t W, H, SW, SH;
  // Spans in 64 bits, taken once before clipping, so the scale ratio stays fixed while the edges
  // move.
  int64_t dw, dh, sw, sh;
};

// Multiplies before dividing to keep precision, and in 64 bits so the product has room. The
// quotient is cut towards zero, and c must not be 0.
int32_t Scale(int64_t a, int64_t b, int64_t c) { return static_cast<int32_t>(a * b / c); }

// Horizontal edges; `swap`: the source's right edge lands on the destination's left.
void ClipHorizontal(Clip& c, bool oneToOne, bool swap, bool destOnly) {
  edgfx::Rect& D = c.D;
  edgfx::Rect& S = c.S;
  // These references let one body serve both directions: sign turns each correction round, so a
  // trimmed edge moves inwards whether or not the source is mirrored.
  int32_t& nearEdge = swap ? S.right : S.left;  // the source edge at D.left
  int32_t& farEdge = swap ? S.left : S.right;   // the source edge at D.right
  int sign = swap ? -1 : 1;
  // With a source 50 wide drawn 100 wide, D.left = -10 scales to -5, so the near source edge moves
  // 5 inwards and D.left becomes 0.
  if (D.left < 0) {
    nearEdge -= sign * (oneToOne ? D.left : Scale(c.sw, D.left, c.dw));
    D.left = 0;
  }
  if (D.right > c.W) {
    farEdge -= sign * (oneToOne ? D.right - c.W : Scale(D.right - c.W, c.sw, c.dw));
    D.right = c.W;
  }
  // Up-down mirrors stop here, so their source rectangle is not checked against the source's own
  // size.
  if (destOnly) return;
  // The second pass works the other way: source overhang trims the destination. It has to run
  // after the first, since it tests the source edges that pass has just moved.
  int32_t& destAtSourceLeft = swap ? D.right : D.left;
  int32_t& destAtSourceRight = swap ? D.left : D.right;
  if (S.left < 0) {
    destAtSourceLeft -= sign * (oneToOne ? S.left : Scale(c.dw, S.left, c.sw));
    S.left = 0;
  }
  if (S.right > c.SW) {
    destAtSourceRight -= sign * (oneToOne ? S.right - c.SW : Scale(S.right - c.SW, c.dw, c.sw));
    S.right = c.SW;
  }
}

void ClipVertical(Clip& c, bool oneToOne) {
  edgfx::Rect& D = c.D;
  edgfx::Rect& S = c.S;
  if (D.top < 0) {
    S.top -= oneToOne ? D.top : Scale(c.sh, D.top, c.dh);
    D.top = 0;
  }
  // For a source half as tall as its destination, D.bottom = 500 on a surface 480 high is 20 too
  // far, so S.bottom rises by 10.
  if (D.bottom > c.H) {
    S.bottom -= oneToOne ? D.bottom - c.H : Scale(D.bottom - c.H, c.sh, c.dh);
    D.bottom = c.H;
  }
  if (S.top < 0) {
    D.top -= oneToOne ? S.top : Scale(c.dh, S.top, c.sh);
    S.top = 0;
  }
  if (S.bottom > c.SH) {
    D.bottom -= oneToOne ? S.bottom - c.SH : Scale(S.bottom - c.SH, c.dh, c.sh);
    S.bottom = c.SH;
  }
}

// Up-down mirrors: a clipped destination top moves the source bottom, a clipped
// bottom the source top.
void ClipVerticalFlipped(Clip& c) {
  edgfx::Rect& D = c.D;
  edgfx::Rect& S = c.S;
  // The shift is applied unscaled: D.top = -12 takes 12 rows off the source bottom.
  if (D.top < 0) {
    S.bottom += D.top;
    D.top = 0;
  }
  if (D.bottom > c.H) {
    S.top += D.bottom - c.H;
    D.bottom = c.H;
  }
}

}  // namespace

int32_t FormatCodeOf(const edgfx::PixelFormat& f) {
  if (f.flags & (edgfx::kPfZBuffer | edgfx::kPfAlpha)) return kFormatUnknown;
  if (f.flags & edgfx::kPfPaletteIndexed8) return kFormatPalette8;
  if (!(f.flags & edgfx::kPfRgb)) return kFormatUnknown;
  // Only the widths of the masks count, not their positions, so swapping red and blue does not
  // change the code.
  int r = Width(f.redMask), g = Width(f.greenMask), b = Width(f.blueMask);
  // The alpha mask counts only when the format says its pixels carry alpha. This is what separates
  // A1R5G5B5 from X1R5G5B5.
  int a = (f.flags & edgfx::kPfAlphaPixels) ? Width(f.alphaMask) : 0;
  switch (f.bitCount) {
    case 24:
      if (r == 8 && g == 8 && b == 8) return kFormatRgb24;
      break;
    case 32:
      if (r == 8 && g == 8 && b == 8 && a == 8) return kFormatArgb32;
      if (r == 8 && g == 8 && b == 8 && a == 0) return kFormatXrgb32;
      break;
    case 16:
      if (r == 5 && g == 6 && b == 5) return kFormatR5G6B5;
      if (r == 5 && g == 5 && b == 5 && a == 1) return kFormatA1R5G5B5;
      if (r == 5 && g == 5 && b == 5 && a == 0) return kFormatX1R5G5B5;
      if (r == 4 && g == 4 && b == 4 && a == 4) return kFormatA4R4G4B4;
      break;
    default:
      break;
  }
  return kFormatUnknown;
}

int32_t FormatCodeOfFlags(uint32_t formatFlags) {
  // Flags of 0x10000000 shift down to 1 and give A4R4G4B4. Flags that name no format shift to 0
  // and share the ARGB32 case.
  switch (formatFlags >> 28) {
    case 0x0:
    case 0x2: return kFormatArgb32;
    case 0x1: return kFormatA4R4G4B4;
    case 0x3: return kFormatPalette8;
    case 0x5: return kFormatA1R5G5B5;
    default: return kFormatUnknown;
  }
}

bool OnTextureFormat(const edgfx::PixelFormat& format, void* context) {
  GraphicsState& g = *static_cast<GraphicsState*>(context);
  if (g.textureFormatCount >= kMaxTextureFormats) return false;
  g.textureFormats[g.textureFormatCount++] = {FormatCodeOf(format), format};
  // Returns false as soon as the last free entry is used; the test above covers a further call on
  // a full list.
  return g.textureFormatCount < kMaxTextureFormats;
}

int CreateSurfaceSlot(int32_t slot, int32_t width, int32_t height, uint32_t flags) {
  GraphicsState& g = Graphics();
  if (!g.display || !Creatable(slot)) return 0;
  ReleaseSlot(slot);
  edgfx::SurfaceDesc desc;
  desc.fields = edgfx::kDescCaps | edgfx::kDescHeight | edgfx::kDescWidth;
  // Rounds up to a multiple of 8: 321 becomes 328 and 320 stays 320. The stored description, not
  // the requested size, therefore gives the real bounds.
  desc.width = (width + 7) & ~7;
  desc.height = (height + 7) & ~7;
  desc.caps = edgfx::kCapsOffscreenPlain;
  // System memory wins when both memory flags are set.
  if (flags & kSlotSystemMemory) desc.caps |= edgfx::kCapsSystemMemory;
  else if (flags & kSlotVideoMemory) desc.caps |= edgfx::kCapsVideoMemory;
  if (flags & kSlot3DTarget) desc.caps |= edgfx::kCaps3DDevice;
  SurfaceSlot& s = g.table.slots[slot];
  edgfx::Result r = edgfx::CreateSurface(g.display, desc, &s.surface);
  // Only a request for video memory alone is retried. The 3D target capability is kept for the
  // second attempt.
  if (r != edgfx::kOk && (flags & kSlotVideoMemory) && !(flags & kSlotSystemMemory)) {
    desc.caps = (desc.caps & ~edgfx::kCapsVideoMemory) | edgfx::kCapsSystemMemory;
    r = edgfx::CreateSurface(g.display, desc, &s.surface);
  }
  if (r != edgfx::kOk) return 0;
  // Without a description the slot would have no valid bounds for fills and copies, so the new
  // surface is given up.
  if (!ReadSurfaceDescription(slot, &s.desc)) {
    ReleaseSlot(slot);
    return 0;
  }
  return 1;
}

int CreateTextureSlot(int32_t slot, int32_t width, int32_t height, uint32_t formatFlags) {
  GraphicsState& g = Graphics();
  if (!g.display || !Creatable(slot)) return 0;
  ReleaseSlot(slot);
  // Width and height go through unrounded, unlike those of an off-screen surface.
  edgfx::Surface* texture = MakeTexture(width, height, FormatCodeOfFlags(formatFlags));
  if (!texture) return 0;
  SurfaceSlot& s = g.table.slots[slot];
  s.surface = texture;
  return ReadSurfaceDescription(slot, &s.desc);
}

int SurfaceSlotExists(int32_t slot) { return SurfaceOf(slot) ? 1 : 0; }

int ReadSurfaceDescription(int32_t slot, edgfx::SurfaceDesc* record) {
  edgfx::Surface* s = SurfaceOf(slot);
  if (!s || !record) return 0;
  edgfx::Result r = edgfx::GetSurfaceDesc(s, record);
  if (r != edgfx::kOk) {
    RecordDirectDrawError(r);
    return 0;
  }
  return 1;
}

int SetRenderTargetSlot(int32_t slot) {
  GraphicsState& g = Graphics();
  edgfx::Surface* s = SurfaceOf(slot);
  if (!s || !g.device) return 0;
  edgfx::Result r = edgfx::SetRenderTarget(g.device, s);
  if (r != edgfx::kOk) {
    RecordDirect3DError(r);
    return 0;
  }
  // The number is exchanged only after the device has accepted the target. A result of 0 can mean
  // failure or that slot 0 was the target before.
  return g.renderTargetSlot.exchange(slot);
}

int FillSurfaceSlot(int32_t slot, const edgfx::Rect* rect, uint32_t colour) {
  GraphicsState& g = Graphics();
  edgfx::Surface* s = SurfaceOf(slot);
  if (!s) return 0;
  g.fillFx.fillColor = colour;
  edgfx::Rect clamped;
  const edgfx::Rect* use = nullptr;
  if (rect) {
    const edgfx::SurfaceDesc& d = g.table.slots[slot].desc;
    // Clamps a copy, so the caller's rectangle is left alone. A missing rectangle is passed on as
    // null.
    clamped = *rect;
    if (clamped.left < 0) clamped.left = 0;
    if (clamped.top < 0) clamped.top = 0;
    if (clamped.right > d.width) clamped.right = d.width;
    if (clamped.bottom > d.height) clamped.bottom = d.height;
    use = &clamped;
  }
  edgfx::Result r = edgfx::Blt(s, use, nullptr, nullptr, edgfx::kBltColorFill, &g.fillFx);
  if (r != edgfx::kOk) {
    RecordDirectDrawError(r);
    return 0;
  }
  return 1;
}

int BlitSurfaceSlot(int32_t destSlot, const edgfx::Rect* destRect, int32_t sourceSlot,
                    const edgfx::Rect* sourceRect, int32_t colourKey, int32_t mirror) {
  GraphicsState& g = Graphics();
  edgfx::Surface* dest = SurfaceOf(destSlot);
  edgfx::Surface* source = SurfaceOf(sourceSlot);
  if (!dest || !source) return 0;
  Clip c;
  const edgfx::SurfaceDesc& dd = g.table.slots[destSlot].desc;
  const edgfx::SurfaceDesc& sd = g.table.slots[sourceSlot].desc;
  c.W = dd.width;
  c.H = dd.height;
  c.SW = sd.width;
  c.SH = sd.height;
  c.D = destRect ? *destRect : edgfx::Rect{0, 0, c.W, c.H};
  c.S = sourceRect ? *sourceRect : edgfx::Rect{0, 0, c.SW, c.SH};
  // A destination wholly outside the surface counts as success, since there is nothing to draw.
  if (c.D.left > c.W || c.D.top > c.H || c.D.right < 0 || c.D.bottom < 0) return 1;
  // The operands are widened before subtracting, so extreme coordinates cannot overflow.
  c.dw = static_cast<int64_t>(c.D.right) - c.D.left;
  c.dh = static_cast<int64_t>(c.D.bottom) - c.D.top;
  c.sw = static_cast<int64_t>(c.S.right) - c.S.left;
  c.sh = static_cast<int64_t>(c.S.bottom) - c.S.top;
  // A rectangle without width or height copies nothing (and is never divided by).
  if (c.dw == 0 || c.dh == 0 || c.sw == 0 || c.sh == 0) return 1;
  bool oneToOne = c.dw == c.sw || c.dh == c.sh;
  switch (mirror) {
    case 0:
      ClipHorizontal(c, oneToOne, false, false);
      ClipVertical(c, oneToOne);
      break;
    case 2:
      ClipHorizontal(c, oneToOne, true, false);
      ClipVertical(c, oneToOne);
      break;
    case 4:
      ClipHorizontal(c, true, false, true);
      ClipVerticalFlipped(c);
      break;
    case 6:
      ClipHorizontal(c, true, true, true);
      ClipVerticalFlipped(c);
      break;
    default:
      break;
  }
  uint32_t flags = colourKey ? static_cast<uint32_t>(edgfx::kBltKeySrc) : 0u;
  const edgfx::BltFx* fx = nullptr;
  // The mirror number itself is the effect value handed to the blit, through a record in the
  // shared state.
  if (mirror != 0) {
    g.mirrorFx.fx = static_cast<uint32_t>(mirror);
    flags |= edgfx::kBltDdFx;
    fx = &g.mirrorFx;
  }
  edgfx::Result r = edgfx::Blt(dest, &c.D, source, &c.S, flags, fx);
  if (r != edgfx::kOk) {
    RecordDirectDrawError(r);
    return 0;
  }
  return 1;
}

void* LockSurfaceSlot(int32_t slot) {
  edgfx::Surface* s = SurfaceOf(slot);
  if (!s) return nullptr;
  SurfaceSlot& entry = Graphics().table.slots[slot];
  // Locks into a local record, so a failed lock leaves the slot's description as it was.
  edgfx::SurfaceDesc locked;
  edgfx::Result r = edgfx::Lock(s, &locked);
  if (r != edgfx::kOk) {
    if (r == edgfx::kErrSurfaceLost) RecordDirectDrawError(r);
    else Graphics().lastDirectDrawError.code = r;
    return nullptr;
  }
  entry.desc = locked;
  return locked.pixels;
}

int UnlockSurfaceSlot(int32_t slot) {
  edgfx::Surface* s = SurfaceOf(slot);
  if (!s) return 0;
  edgfx::Result r;
  // Tries again for as long as drawing is in progress, so the calling thread waits here.
  do {
    r = edgfx::Unlock(s);
  } while (r == edgfx::kErrWasStillDrawing);
  if (r == edgfx::kOk) return 1;
  if (r == edgfx::kErrNotLocked) Graphics().lastDirectDrawError.code = r;
  else if (r == edgfx::kErrSurfaceLost) RecordDirectDrawError(r);
  return 0;
}

// A context obtained here is given back through ReleaseSurfaceDC with the same slot.
edgfx::DeviceContext* GetSurfaceDC(int32_t slot) {
  edgfx::Surface* s = SurfaceOf(slot);
  if (!s) return nullptr;
  edgfx::DeviceContext* dc = nullptr;
  edgfx::Result r = edgfx::GetDC(s, &dc);
  if (r != edgfx::kOk) {
    RecordDirectDrawError(r);
    return nullptr;
  }
  return dc;
}

int ReleaseSurfaceDC(int32_t slot, edgfx::DeviceContext* dc) {
  edgfx::Surface* s = SurfaceOf(slot);
  if (!s) return 0;
  edgfx::Result r = edgfx::ReleaseDC(s, dc);
  if (r != edgfx::kOk) {
    RecordDirectDrawError(r);
    return 0;
  }
  return 1;
}

void SuspendPreview() {
  const edgfx::Rect whole{0, 0, 640, 480};
  // The back buffer's 640 x 480 area is saved before the flag goes up, and the flag is set whether
  // or not the copy worked.
  BlitSurfaceSlot(kSnapshotSlot, &whole, kBackSlot, &whole, 0, 0);
  Graphics().previewSuspended = 1;
}

void ResumePreview() { Graphics().previewSuspended = 0; }

}  // namespace editor
