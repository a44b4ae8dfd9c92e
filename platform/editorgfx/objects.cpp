// Windows, the display object, surfaces, clippers, blits and line drawing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "editorgfx/internal.h"

namespace edgfx {

using testing::TakeFailure;

namespace {

// Guards g_windows and its order. The window's own lock covers its position, image and callback,
// and no function here holds both at once.
std::mutex g_windowsLock;
std::vector<Window*> g_windows;  // open windows, most recently activated last
std::atomic<bool> g_cursorShown{true};

std::mutex g_surfacesLock;
// Allocated once and never deleted, so a surface destroyed during program shutdown can still
// remove itself. Callers hold g_surfacesLock while they use the set.
std::set<Surface*>& LiveSurfaces() {
  static auto* surfaces = new std::set<Surface*>;
  return *surfaces;
}

Rect Whole(const Surface* s) { return {0, 0, s->desc.width, s->desc.height}; }
// Inverted rectangles count as empty too, which is the form Intersect gives back when its two
// inputs don't overlap.
bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
bool Inside(const Rect& r, const Rect& bounds) {
  return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right &&
         r.bottom <= bounds.bottom;
}
Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// Byte address of a pixel, with no bounds check, so callers clip first. With a pitch of 16 and 4
// bytes per pixel, (2, 3) is at 3 * 16 + 2 * 4 = 56.
uint8_t* PixelAt(Surface* s, int x, int y) {
  return s->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s->desc.pitch) +
         static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel(s->desc.format));
}

// The clip rectangle of a surface in its own coordinates: its clipper's window
// client area on the screen, else the whole surface.
bool ClipRect(Surface* s, Rect* out) {
  *out = Whole(s);
  // A clipper that has no window yet restricts nothing.
  if (!s->clipper || !s->clipper->window) return true;
  Window* w = s->clipper->window;
  // False means that there is nowhere to draw. Blt answers it with kOk and leaves the pixels
  // alone.
  if (!w->open) return false;
  // Position and size are read under one lock so that a concurrent MoveWindow can't mix old and
  // new values. A window at (700, 500) sized 200 by 200 on an 800 by 600 surface gives the clip
  // (700, 500, 800, 600).
  std::lock_guard<std::mutex> g(w->lock);
  *out = Intersect(*out, {w->x, w->y, w->x + w->width, w->y + w->height});
  return true;
}

// The primary's pixels in `area` (screen coordinates) go into its window's image.
void ShowOnWindow(Surface* s, const Rect& area) {
  // Only a primary surface with a clipper window has anything to show, so for other surfaces this
  // does nothing.
  if (!(s->desc.caps & kCapsPrimarySurface) || !s->clipper || !s->clipper->window) return;
  Window* w = s->clipper->window;
  if (!w->open) return;
  ImageChanged cb;
  void* ctx;
  {
    std::lock_guard<std::mutex> g(w->lock);
    // Cutting to the window keeps the image index below in range. For a window at (100, 50) that
    // is 320 wide, screen pixel (110, 52) goes to index 2 * 320 + 10 = 650.
    Rect r = Intersect(area, {w->x, w->y, w->x + w->width, w->y + w->height});
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        w->image[static_cast<size_t>(y - w->y) * static_cast<size_t>(w->width) +
                 static_cast<size_t>(x - w->x)] = DecodePixel(s->desc.format, PixelAt(s, x, y)) & 0xFFFFFFu;
    ++w->writes;
    // The callback and its context are copied as a pair under the lock, so that
    // SetImageChangedCallback can't change one between the two reads.
    cb = w->changed;
    ctx = w->changedContext;
  }
  // Called after the window's lock is released, so the callback can use CopyWindowImage, which
  // takes that lock. Blt still holds the surface's lock here, so the callback must not call
  // anything that locks the same surface.
  if (cb) cb(w, ctx);
}

}  // namespace

// fetch_sub returns the count before the decrement, so 1 means the last reference has just gone.
// The virtual destructor then runs the cleanup of the real type. Null is ignored, which lets
// destructors release members that were never set.
void ReleaseObject(Object* object) {
  if (object && object->refs.fetch_sub(1) == 1) delete object;
}

void AddRef(Display* o) { if (o) ++o->refs; }
void AddRef(Surface* o) { if (o) ++o->refs; }
void AddRef(Clipper* o) { if (o) ++o->refs; }
void Release(Display* o) { ReleaseObject(o); }
void Release(Surface* o) { ReleaseObject(o); }
void Release(Clipper* o) { ReleaseObject(o); }

// ---- windows ----

void AddRefWindow(Window* window) { if (window) ++window->refs; }
// Window isn't derived from Object, so it has its own copy of the counting rule.
void ReleaseWindow(Window* window) {
  if (window && window->refs.fetch_sub(1) == 1) delete window;
}

// Makes an open window with a zeroed image and puts it last in the list, which makes it the active
// one. Zero sides are accepted; negative or oversized ones give null. The initial reference is the
// one DestroyWindow drops.
Window* CreateWindow(int x, int y, int width, int height) {
  if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
  Window* w = new (std::nothrow) Window();
  if (!w) return nullptr;
  try {
    w->image.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    delete w;
    return nullptr;
  }
  w->x = x;
  w->y = y;
  w->width = width;
  w->height = height;
  w->host = host::CreateForeignWindow();
  // The list is touched last, once the window is complete, so ActiveWindow can't hand out a
  // half-built one.
  std::lock_guard<std::mutex> g(g_windowsLock);
  g_windows.push_back(w);
  return w;
}

void DestroyWindow(Window* window) {
  // The exchange lets a single call through, so a second destroy can't drop the creation reference
  // twice. The caller's pointer must still be valid for that second call.
  if (!window || !window->open.exchange(false)) return;
  host::DestroyAppWindow(window->host);
  {
    std::lock_guard<std::mutex> g(g_windowsLock);
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), window), g_windows.end());
  }
  // The memory may outlive this call: displays and clippers that hold a reference keep the object
  // and see open as false.
  ReleaseWindow(window);
}

// Gives the most recently created or activated window, or null if none is open. No reference is
// added, so a caller that keeps the pointer needs its own.
Window* ActiveWindow() {
  std::lock_guard<std::mutex> g(g_windowsLock);
  return g_windows.empty() ? nullptr : g_windows.back();
}

// Moves the window to the end of the list, the place ActiveWindow reads. A window that is no
// longer listed is ignored.
void ActivateWindow(Window* window) {
  std::lock_guard<std::mutex> g(g_windowsLock);
  auto it = std::find(g_windows.begin(), g_windows.end(), window);
  if (it == g_windows.end()) return;
  g_windows.erase(it);
  g_windows.push_back(window);
}

bool IsWindowOpen(const Window* window) { return window && window->open; }

// Sets position and size together under the window's lock. Invalid sizes are ignored and leave the
// window as it was.
void MoveWindow(Window* window, int x, int y, int width, int height) {
  if (!window || width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return;
  std::lock_guard<std::mutex> g(window->lock);
  // The image is resized before the fields change, so a failed allocation returns with the old
  // position and size in force. A move without a size change keeps the picture; a resize replaces
  // it with zeros.
  try {
    if (width != window->width || height != window->height)
      window->image.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  window->x = x;
  window->y = y;
  window->width = width;
  window->height = height;
}

Point ClientOrigin(const Window* window) {
  if (!window) return {0, 0};
  std::lock_guard<std::mutex> g(window->lock);
  return {window->x, window->y};
}

// Relative to the window itself, so the left and top are always 0; ClientOrigin gives the screen
// position.
Rect ClientRect(const Window* window) {
  if (!window) return {0, 0, 0, 0};
  std::lock_guard<std::mutex> g(window->lock);
  return {0, 0, window->width, window->height};
}

// The pointer is stored as given and not freed with the window. It is atomic, so no lock is
// needed.
void SetWindowOwnerData(Window* window, void* data) {
  if (window) window->ownerData = data;
}
void* WindowOwnerData(const Window* window) { return window ? window->ownerData.load() : nullptr; }

host::WindowHandle HostWindow(const Window* window) { return window ? window->host : nullptr; }

// Image, size and write count come from one locked moment, so they match one another. Comparing
// the returned count with an earlier one shows whether ShowOnWindow has run since; a resize alone
// doesn't change it. A null window returns 0 and leaves the outputs untouched.
uint64_t CopyWindowImage(const Window* window, std::vector<uint32_t>* out, int* width, int* height) {
  if (!window) return 0;
  std::lock_guard<std::mutex> g(window->lock);
  if (out) *out = window->image;
  if (width) *width = window->width;
  if (height) *height = window->height;
  return window->writes;
}

// Replaces callback and context together. A ShowOnWindow call that has already copied the old pair
// may still call it after this returns, so the old context has to stay valid for that long.
void SetImageChangedCallback(Window* window, ImageChanged callback, void* context) {
  if (!window) return;
  std::lock_guard<std::mutex> g(window->lock);
  window->changed = callback;
  window->changedContext = context;
}

void ShowCursor(bool show) { g_cursorShown = show; }
bool CursorShown() { return g_cursorShown; }

// ---- display ----

Display::Display() {
  CountObject(1);
  // A copy, so later mode changes on this display don't alter the machine's desktop mode.
  mode = MachineCopy().desktop;
}
Display::~Display() {
  ReleaseWindow(window);
  CountObject(-1);
}

Clipper::Clipper() { CountObject(1); }
Clipper::~Clipper() {
  ReleaseWindow(window);
  CountObject(-1);
}

Surface::Surface() {
  CountObject(1);
  std::lock_guard<std::mutex> g(g_surfacesLock);
  LiveSurfaces().insert(this);
}
Surface::~Surface() {
  {
    // Leaves the live set before anything is torn down, so LoseSurfaces can't reach a surface that
    // is partly destroyed.
    std::lock_guard<std::mutex> g(g_surfacesLock);
    LiveSurfaces().erase(this);
  }
  // Display is still null when NewSurface gave up early, and then no video memory was charged
  // either. The display is updated before its reference is released, because that release may
  // delete it.
  if (display) {
    if (display->primary == this) display->primary = nullptr;
    display->videoUsed -= videoBytes;
    Release(display);
  }
  Release(clipper);
  Release(backBuffer);
  Release(depth);
  CountObject(-1);
}

Result CreateDisplay(Display** out) {
  if (!out) return kErrInvalidParams;
  *out = nullptr;
  // The test hook can force a failure here. Throughout this code a nonzero result is returned
  // before any state changes, so a forced failure leaves objects as they were.
  if (Result r = TakeFailure("CreateDisplay")) return r;
  if (MachineCopy().unavailable) return kErrNoDirectDrawHw;
  Display* d = new (std::nothrow) Display();
  if (!d) return kErrOutOfMemory;
  *out = d;
  return kOk;
}

// Records the window and level that later calls check: SetDisplayMode and flip chains need the
// exclusive bit, and a primary surface needs some level to be set.
Result SetCooperativeLevel(Display* display, Window* window, uint32_t level) {
  if (!display) return kErrInvalidObject;
  if (Result r = TakeFailure("SetCooperativeLevel")) return r;
  bool fullscreen = (level & kCoopFullscreen) != 0;
  bool exclusive = (level & kCoopExclusive) != 0;
  bool normal = (level & kCoopNormal) != 0;
  // Fullscreen and exclusive must come together, and normal must be set exactly when they aren't.
  // Normal alone passes, as does fullscreen with exclusive; exclusive alone, all three, or none of
  // them are rejected.
  if (fullscreen != exclusive || fullscreen == normal) return kErrInvalidParams;
  if (exclusive && !IsWindowOpen(window)) return kErrNoHwnd;
  // At the normal level a null window is allowed, but a closed one isn't.
  if (window && !IsWindowOpen(window)) return kErrNoHwnd;
  // The new reference is taken before the old one is dropped. If both are the same window, the
  // opposite order could delete it in between.
  AddRefWindow(window);
  ReleaseWindow(display->window);
  display->window = window;
  display->level = level;
  return kOk;
}

Result EnumDisplayModes(Display* display, DisplayModeCallback callback, void* context) {
  if (!display || !callback) return kErrInvalidParams;
  if (Result r = TakeFailure("EnumDisplayModes")) return r;
  // The loop walks a private copy, which stays alive until the loop ends, so the callback may
  // change the machine's modes. A false return stops the listing early, and the result is still
  // kOk.
  for (const DisplayMode& m : MachineCopy().modes)
    if (!callback(m, context)) break;
  return kOk;
}

Result GetDisplayMode(Display* display, DisplayMode* out) {
  if (!display || !out) return kErrInvalidParams;
  if (Result r = TakeFailure("GetDisplayMode")) return r;
  *out = display->mode;
  return kOk;
}

Result SetDisplayMode(Display* display, int width, int height, int bitDepth) {
  if (!display) return kErrInvalidObject;
  if (Result r = TakeFailure("SetDisplayMode")) return r;
  if (!(display->level & kCoopExclusive)) return kErrNoCooperativeLevelSet;
  // Only an exact match of all three values is accepted. Surfaces that already exist keep their
  // size and format; the new mode applies to those created afterwards.
  for (const DisplayMode& m : MachineCopy().modes) {
    if (m.width == width && m.height == height && m.bitDepth == bitDepth) {
      display->mode = m;
      return kOk;
    }
  }
  return kErrInvalidMode;
}

Result GetDeviceIdentifier(Display* display, DeviceIdentifier* out) {
  if (!display || !out) return kErrInvalidParams;
  if (Result r = TakeFailure("GetDeviceIdentifier")) return r;
  *out = DeviceIdentifier();
  std::snprintf(out->driver, sizeof out->driver, "editorgfx");
  std::snprintf(out->description, sizeof out->description, "CPU surfaces, OpenGL scenes");
  return kOk;
}

namespace {

// Shared last step of creation for primaries, back buffers and ordinary surfaces. It checks size
// and format, charges video memory, and returns a surface with one reference that belongs to the
// caller. On failure out isn't written and the display is unchanged.
Result NewSurface(Display* display, SurfaceDesc desc, const PixelFormat& format, Surface** out) {
  int bpp = BytesPerPixel(format);
  if (bpp == 0) return kErrInvalidPixelFormat;
  if (desc.width <= 0 || desc.height <= 0) return kErrInvalidParams;
  if (desc.width > kMaxSurfaceSide || desc.height > kMaxSurfaceSide) return kErrTooBigSize;
  // Rows are rounded up to a multiple of 16 bytes: 5 pixels of 3 bytes take 15 and get a pitch of
  // 16, and 6 pixels take 18 and get 32. The 64-bit type keeps the size calculation from
  // overflowing.
  long long pitch = (static_cast<long long>(desc.width) * bpp + 15) & ~15ll;
  long long bytes = pitch * desc.height;
  // System memory, primary and managed surfaces aren't charged to the video budget. A back buffer
  // is charged unless it asks for system memory, since its caps no longer include the primary bit.
  bool video = !(desc.caps & (kCapsSystemMemory | kCapsPrimarySurface)) &&
               !(desc.caps2 & kCaps2TextureManage);
  if (video && display->videoUsed + bytes > MachineCopy().videoMemory) return kErrOutOfVideoMemory;
  Surface* s = new (std::nothrow) Surface();
  if (!s) return kErrOutOfMemory;
  try {
    s->pixels.assign(static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    // The surface has no display yet, so its destructor leaves the budget alone.
    delete s;
    return kErrOutOfMemory;
  }
  desc.fields |= kDescCaps | kDescWidth | kDescHeight | kDescPitch | kDescPixelFormat;
  desc.pitch = static_cast<int32_t>(pitch);
  // The stored description keeps a null pointer; Lock and GetSurfaceDesc fill in the address only
  // in the copy they hand out.
  desc.pixels = nullptr;
  desc.format = format;
  // When the caller names no memory type, the caps are completed so that the description reports
  // one: system memory for managed textures, video memory otherwise.
  if (!(desc.caps & (kCapsSystemMemory | kCapsVideoMemory)))
    desc.caps |= (desc.caps2 & kCaps2TextureManage) ? kCapsSystemMemory : kCapsVideoMemory;
  s->desc = desc;
  s->display = display;
  AddRef(display);
  if (video) {
    // The charge is remembered on the surface so that its destructor gives back exactly the same
    // amount.
    s->videoBytes = bytes;
    display->videoUsed += bytes;
  }
  *out = s;
  return kOk;
}

}  // namespace

// Two paths: a primary takes its size and format from the display mode and may bring a back
// buffer, while other surfaces need an explicit width and height. Out is cleared first, so it is
// null after a failure.
Result CreateSurface(Display* display, const SurfaceDesc& desc, Surface** out) {
  if (!out) return kErrInvalidParams;
  *out = nullptr;
  if (!display || !(desc.fields & kDescCaps)) return kErrInvalidParams;
  if (Result r = TakeFailure("CreateSurface")) return r;
  uint32_t caps = desc.caps;
  if ((caps & kCapsSystemMemory) && (caps & kCapsVideoMemory)) return kErrInvalidCaps;
  if (caps & kCapsPrimarySurface) {
    if (!display->level) return kErrNoCooperativeLevelSet;
    if (display->primary) return kErrPrimarySurfaceAlreadyExists;
    // Giving a size for a primary is an error, because the mode decides it.
    if (desc.fields & (kDescWidth | kDescHeight)) return kErrInvalidParams;
    bool chain = (caps & kCapsFlip) != 0;
    // A flip chain needs the complex bit, a back buffer count of at least 1, and a display at the
    // exclusive level.
    if (chain && (!(caps & kCapsComplex) || !(desc.fields & kDescBackBufferCount) ||
                  desc.backBufferCount < 1 || !(display->level & kCoopExclusive)))
      return kErrInvalidCaps;
    SurfaceDesc d = desc;
    d.width = display->mode.width;
    d.height = display->mode.height;
    Surface* primary = nullptr;
    if (Result r = NewSurface(display, d, ModeFormat(display->mode.bitDepth), &primary)) return r;
    if (chain) {
      SurfaceDesc b = d;
      // Without the primary bit, ShowOnWindow ignores the back buffer and its destructor has no
      // display->primary entry to clear.
      b.caps = (caps & ~(kCapsPrimarySurface | kCapsFlip | kCapsComplex)) | kCapsBackBuffer;
      b.backBufferCount = 0;
      // The back buffer's first reference is stored straight into the primary, whose destructor
      // releases it. If creation fails, the field stays null and releasing the primary undoes
      // everything.
      if (Result r = NewSurface(display, b, primary->desc.format, &primary->backBuffer)) {
        Release(primary);
        return r;
      }
    }
    // Set only after the whole chain exists, so a failed attempt doesn't block the next one.
    display->primary = primary;
    *out = primary;
    return kOk;
  }
  if (!(desc.fields & kDescWidth) || !(desc.fields & kDescHeight)) return kErrInvalidParams;
  // The mode's format is the default, and an explicit one replaces it. The checks below require
  // the depth bit in the caps and in the format to agree.
  PixelFormat format = ModeFormat(display->mode.bitDepth);
  if (desc.fields & kDescPixelFormat) format = desc.format;
  if (caps & kCapsZBuffer) {
    if (!(format.flags & kPfZBuffer)) return kErrInvalidPixelFormat;
  } else if (format.flags & kPfZBuffer) {
    return kErrInvalidPixelFormat;
  }
  if ((desc.caps2 & kCaps2TextureManage) && !(caps & kCapsTexture)) return kErrInvalidCaps;
  return NewSurface(display, desc, format, out);
}

// The clipper starts without a window and keeps no reference to the display.
Result CreateClipper(Display* display, Clipper** out) {
  if (!out) return kErrInvalidParams;
  *out = nullptr;
  if (!display) return kErrInvalidObject;
  if (Result r = TakeFailure("CreateClipper")) return r;
  Clipper* c = new (std::nothrow) Clipper();
  if (!c) return kErrOutOfMemory;
  *out = c;
  return kOk;
}

Result SetClipperWindow(Clipper* clipper, Window* window) {
  if (!clipper) return kErrInvalidObject;
  if (Result r = TakeFailure("SetClipperWindow")) return r;
  if (!IsWindowOpen(window)) return kErrNoHwnd;
  AddRefWindow(window);
  ReleaseWindow(clipper->window);
  clipper->window = window;
  return kOk;
}

Result GetSurfaceDesc(Surface* surface, SurfaceDesc* out) {
  if (!surface || !out) return kErrInvalidParams;
  if (Result r = TakeFailure("GetSurfaceDesc")) return r;
  std::lock_guard<std::mutex> g(surface->lock);
  *out = surface->desc;
  // The address is given out only while the surface is locked.
  out->pixels = surface->locked ? surface->pixels.data() : nullptr;
  return kOk;
}

// Marks the surface as locked and hands out the pixel address. The mutex is held only during this
// call; what keeps Blt and GetDC away until Unlock is the locked flag, which makes them return
// kErrSurfaceBusy.
Result Lock(Surface* surface, SurfaceDesc* out) {
  if (!surface || !out) return kErrInvalidParams;
  if (Result r = TakeFailure("Lock")) return r;
  std::lock_guard<std::mutex> g(surface->lock);
  if (surface->lost) return kErrSurfaceLost;
  if (surface->locked || surface->dcOut) return kErrSurfaceBusy;
  surface->locked = true;
  *out = surface->desc;
  out->pixels = surface->pixels.data();
  return kOk;
}

Result Unlock(Surface* surface) {
  if (!surface) return kErrInvalidParams;
  if (Result r = TakeFailure("Unlock")) return r;
  std::lock_guard<std::mutex> g(surface->lock);
  // A surface lost while locked still gets its flag cleared, otherwise it would stay busy after
  // Restore.
  if (surface->lost) {
    surface->locked = false;
    return kErrSurfaceLost;
  }
  if (!surface->locked) return kErrNotLocked;
  surface->locked = false;
  // Writes through the pointer can't be observed, so each successful unlock counts as a change.
  ++surface->serial;
  return kOk;
}

Result IsLost(Surface* surface) {
  if (!surface) return kErrInvalidParams;
  std::lock_guard<std::mutex> g(surface->lock);
  return surface->lost ? kErrSurfaceLost : kOk;
}

// Makes a lost surface usable again with zeroed contents; the caller has to redraw it. A surface
// that isn't lost keeps its pixels and serial.
Result Restore(Surface* surface) {
  if (!surface) return kErrInvalidParams;
  if (Result r = TakeFailure("Restore")) return r;
  std::lock_guard<std::mutex> g(surface->lock);
  if (surface->lost) {
    std::fill(surface->pixels.begin(), surface->pixels.end(), 0);
    surface->lost = false;
    ++surface->serial;
  }
  return kOk;
}

namespace {

// Copies `source` (S in its coordinates) onto `dest` (D), nearest texel, each
// destination pixel inside `clip`; mirror bits flip the source.
void CopyPixels(Surface* dest, const Rect& D, const Rect& clip, Surface* source,
                const std::vector<uint8_t>& srcPixels, const Rect& S, uint32_t mirror, bool keyed) {
  const PixelFormat& df = dest->desc.format;
  const PixelFormat& sf = source->desc.format;
  int dbpp = BytesPerPixel(df), sbpp = BytesPerPixel(sf);
  // With equal formats the bytes are copied unchanged; otherwise each pixel is decoded and encoded
  // again.
  bool same = df == sf;
  long long dw = D.right - D.left, dh = D.bottom - D.top;
  long long sw = S.right - S.left, sh = S.bottom - S.top;
  // Four-byte pixels are handled apart because shifting a 32-bit value by 32 is undefined.
  // Two-byte pixels give 0xFFFF.
  uint32_t keyMask = sbpp >= 4 ? 0xFFFFFFFFu : ((1u << (8 * sbpp)) - 1);
  for (int y = clip.top; y < clip.bottom; ++y) {
    // Scaling is measured from D, not from the clip, so clipping doesn't shift the picture.
    // Stretching 2 source rows over 4 gives rows 0, 0, 1, 1. The clip must lie inside D to keep
    // the result within S.
    long long ry = (y - D.top) * sh / dh;
    // Mirroring counts back from the last row: with S.bottom at 2, offsets 0 and 1 read rows 1 and
    // 0.
    long long sy = (mirror & kFxMirrorUpDown) ? S.bottom - 1 - ry : S.top + ry;
    const uint8_t* srow = srcPixels.data() + sy * source->desc.pitch;
    for (int x = clip.left; x < clip.right; ++x) {
      long long rx = (x - D.left) * sw / dw;
      long long sx = (mirror & kFxMirrorLeftRight) ? S.right - 1 - rx : S.left + rx;
      const uint8_t* sp = srow + sx * sbpp;
      if (keyed) {
        uint32_t v = 0;
        for (int i = 0; i < sbpp; ++i) v |= static_cast<uint32_t>(sp[i]) << (8 * i);
        // The key is compared with the raw source value, lowest byte first, before any conversion.
        // Matching pixels leave the destination as it was.
        if ((v & keyMask) == (source->colorKey & keyMask)) continue;
      }
      uint8_t* dp = PixelAt(dest, x, y);
      if (same) std::memcpy(dp, sp, static_cast<size_t>(dbpp));
      else EncodePixel(df, DecodePixel(sf, sp), dp);
    }
  }
}

}  // namespace

// Fills or copies under the surface locks, then raises the destination's serial and passes the
// changed area to ShowOnWindow. The fill path comes first and ignores the source.
Result Blt(Surface* dest, const Rect* destRect, Surface* source, const Rect* sourceRect,
           uint32_t flags, const BltFx* fx) {
  if (!dest) return kErrInvalidParams;
  if (Result r = TakeFailure("Blt")) return r;
  if (flags & kBltColorFill) {
    if (!fx) return kErrInvalidParams;
    std::lock_guard<std::mutex> g(dest->lock);
    if (dest->lost) return kErrSurfaceLost;
    if (dest->locked || dest->dcOut) return kErrSurfaceBusy;
    Rect D = destRect ? *destRect : Whole(dest);
    if (Empty(D)) return kErrInvalidRect;
    Rect clip;
    if (!ClipRect(dest, &clip)) return kOk;
    // Without a clipper, a rectangle that sticks out of the surface is an error; with one, it is
    // trimmed to the clip.
    if (!dest->clipper && !Inside(D, clip)) return kErrInvalidRect;
    Rect area = Intersect(D, clip);
    int bpp = BytesPerPixel(dest->desc.format);
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        uint8_t* p = PixelAt(dest, x, y);
        // The fill color is a raw value in the surface's own format, written lowest byte first:
        // 0x1234 in a two-byte format becomes 0x34, 0x12.
        for (int i = 0; i < bpp; ++i) p[i] = static_cast<uint8_t>(fx->fillColor >> (8 * i));
      }
    ++dest->serial;
    ShowOnWindow(dest, area);
    return kOk;
  }
  if (!source) return kErrInvalidParams;
  if ((flags & kBltDdFx) && !fx) return kErrInvalidParams;
  uint32_t mirror = (flags & kBltDdFx) ? fx->fx & (kFxMirrorLeftRight | kFxMirrorUpDown) : 0;
  // Two surfaces are locked through std::lock, so opposite blits between the same pair can't
  // deadlock. A blit within one surface locks once, because std::mutex can't be taken twice by one
  // thread.
  std::unique_lock<std::mutex> dl(dest->lock, std::defer_lock);
  std::unique_lock<std::mutex> sl(source->lock, std::defer_lock);
  if (source == dest) dl.lock();
  else std::lock(dl, sl);
  if (dest->lost || source->lost) return kErrSurfaceLost;
  if (dest->locked || dest->dcOut || source->locked || source->dcOut) return kErrSurfaceBusy;
  bool keyed = (flags & kBltKeySrc) != 0;
  if (keyed && !source->hasColorKey) return kErrNoColorKey;
  Rect D = destRect ? *destRect : Whole(dest);
  Rect S = sourceRect ? *sourceRect : Whole(source);
  if (Empty(D) || Empty(S)) return kErrInvalidRect;
  // The source is never trimmed: its rectangle must lie fully inside the surface, as CopyPixels
  // doesn't check its reads.
  if (!Inside(S, Whole(source))) return kErrInvalidRect;
  Rect clip;
  if (!ClipRect(dest, &clip)) return kOk;
  if (!dest->clipper && !Inside(D, clip)) return kErrInvalidRect;
  Rect area = Intersect(D, clip);
  if (Empty(area)) return kOk;
  if (source == dest) {
    // Source and destination may overlap, so reading goes through a snapshot; otherwise pixels
    // already written could be read again as source.
    std::vector<uint8_t> copy = source->pixels;
    CopyPixels(dest, D, area, source, copy, S, mirror, keyed);
  } else {
    CopyPixels(dest, D, area, source, source->pixels, S, mirror, keyed);
  }
  ++dest->serial;
  ShowOnWindow(dest, area);
  return kOk;
}

Result SetColorKey(Surface* surface, uint32_t key) {
  if (!surface) return kErrInvalidParams;
  std::lock_guard<std::mutex> g(surface->lock);
  surface->hasColorKey = true;
  surface->colorKey = key;
  return kOk;
}

Result SetClipper(Surface* surface, Clipper* clipper) {
  if (!surface) return kErrInvalidParams;
  if (Result r = TakeFailure("SetClipper")) return r;
  std::lock_guard<std::mutex> g(surface->lock);
  // Reference first, release second, so setting the same clipper again can't delete it. Null
  // removes the clipper.
  AddRef(clipper);
  Release(surface->clipper);
  surface->clipper = clipper;
  return kOk;
}

Result GetAttachedSurface(Surface* surface, uint32_t caps, Surface** out) {
  if (!surface || !out) return kErrInvalidParams;
  *out = nullptr;
  if (Result r = TakeFailure("GetAttachedSurface")) return r;
  Surface* found = nullptr;
  // If both bits are asked for and both surfaces exist, the depth surface wins.
  if ((caps & kCapsBackBuffer) && surface->backBuffer) found = surface->backBuffer;
  if ((caps & kCapsZBuffer) && surface->depth) found = surface->depth;
  if (!found) return kErrNotFound;
  // A flip chain's back buffer belongs to its primary and goes with it; the
  // caller gets it without a reference of its own.
  if (found != surface->backBuffer) AddRef(found);
  *out = found;
  return kOk;
}

// Attaches a depth surface and holds a reference to it until this surface is destroyed. There is
// room for one, and it must have the same width and height.
Result AddAttachedSurface(Surface* surface, Surface* attached) {
  if (!surface || !attached || surface == attached) return kErrInvalidParams;
  if (Result r = TakeFailure("AddAttachedSurface")) return r;
  if (!(attached->desc.caps & kCapsZBuffer)) return kErrCannotAttachSurface;
  if (surface->depth) return kErrSurfaceAlreadyAttached;
  if (attached->desc.width != surface->desc.width || attached->desc.height != surface->desc.height)
    return kErrInvalidParams;
  AddRef(attached);
  surface->depth = attached;
  return kOk;
}

// Serials start at 1, so 0 stands for a null surface. A changed value tells a caller that its copy
// of the pixels is out of date.
uint64_t SurfaceSerial(const Surface* surface) { return surface ? surface->serial.load() : 0; }

// ---- line drawing ----

struct DeviceContext {
  // Not a reference; the surface has to outlive the context.
  Surface* surface = nullptr;
  uint32_t pen = 0;
  int x = 0, y = 0;
};

// Makes a drawing context and marks the surface busy, so Lock, Blt and a second GetDC are refused
// until ReleaseDC. Palette and depth formats are turned down.
Result GetDC(Surface* surface, DeviceContext** out) {
  if (!surface || !out) return kErrInvalidParams;
  *out = nullptr;
  if (Result r = TakeFailure("GetDC")) return r;
  std::lock_guard<std::mutex> g(surface->lock);
  if (surface->lost) return kErrSurfaceLost;
  if (surface->locked || surface->dcOut) return kErrSurfaceBusy;
  if (surface->desc.format.flags & (kPfPaletteIndexed8 | kPfZBuffer)) return kErrCantCreateDc;
  DeviceContext* dc = new (std::nothrow) DeviceContext();
  if (!dc) return kErrOutOfMemory;
  dc->surface = surface;
  surface->dcOut = true;
  *out = dc;
  return kOk;
}

Result ReleaseDC(Surface* surface, DeviceContext* dc) {
  if (!surface || !dc) return kErrInvalidParams;
  // A context from another surface is refused and stays valid.
  if (dc->surface != surface) return kErrNoDc;
  if (Result r = TakeFailure("ReleaseDC")) return r;
  {
    std::lock_guard<std::mutex> g(surface->lock);
    surface->dcOut = false;
    ++surface->serial;
  }
  delete dc;
  return kOk;
}

void SelectPen(DeviceContext* dc, uint32_t colorRef) {
  if (dc) dc->pen = colorRef & 0xFFFFFFu;
}

void MoveTo(DeviceContext* dc, int x, int y) {
  if (!dc) return;
  dc->x = x;
  dc->y = y;
}

// Draws from the current position and then moves it to (x, y), even when the surface is lost and
// nothing is drawn.
void LineTo(DeviceContext* dc, int x, int y) {
  if (!dc) return;
  Surface* s = dc->surface;
  // The pen holds red in its lowest byte and the encoder expects it third, so red and blue swap
  // places and alpha becomes opaque: pen 0x0000FF turns into 0xFFFF0000.
  uint32_t argb = 0xFF000000u | ((dc->pen & 0xFF) << 16) | (dc->pen & 0xFF00) | ((dc->pen >> 16) & 0xFF);
  uint8_t value[4];
  EncodePixel(s->desc.format, argb, value);
  int bpp = BytesPerPixel(s->desc.format);
  std::lock_guard<std::mutex> g(s->lock);
  // Bresenham from the current position, leaving out the end point.
  long long x0 = dc->x, y0 = dc->y;
  long long dx = std::llabs(x - x0), dy = -std::llabs(y - y0);
  int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  long long err = dx + dy;
  // From (0, 0) to (3, 1), err starts at 2 and the loop draws (0, 0), (1, 0) and (2, 1). Joined
  // segments therefore don't draw their shared point twice, and a line of zero length draws
  // nothing.
  while (x0 != x || y0 != y) {
    // Points outside the surface are skipped while the walk goes on, so the visible part keeps the
    // slope of the whole line.
    if (!s->lost && x0 >= 0 && y0 >= 0 && x0 < s->desc.width && y0 < s->desc.height)
      std::memcpy(PixelAt(s, static_cast<int>(x0), static_cast<int>(y0)), value, static_cast<size_t>(bpp));
    long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  dc->x = x;
  dc->y = y;
}

namespace testing {

// Marks live surfaces as lost, except managed textures. The pixel memory stays allocated, so an
// address obtained from Lock remains valid. The set's lock is taken before each surface's lock, an
// order that other code must keep to avoid a deadlock.
void LoseSurfaces() {
  std::lock_guard<std::mutex> g(g_surfacesLock);
  for (Surface* s : LiveSurfaces()) {
    if (s->desc.caps2 & kCaps2TextureManage) continue;
    std::lock_guard<std::mutex> sg(s->lock);
    s->lost = true;
  }
}

}  // namespace testing
}  // namespace edgfx
