/*
 * Holds texture pixels in plain heap memory and controls who may touch them. Create checks the
 * request and allocates zeroed pixels; after that the pixels are reached either through a lockRect
 * and unlockRect pair or through readPixels and writePixels, which refuse while a lock is open.
 * The mutex guards the lock state, and the version number tells a device that its copy is out of
 * date. The surface copy functions at the end go through 32-bit ARGB, so any two formats that can
 * be decoded and encoded can be combined.
 */
#include "gfx/texture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/format.h"
#include "gfx/test_hooks.h"

namespace gfx {

namespace {
std::atomic<int> g_liveTextures{0};
constexpr int kMaxTextureSize = 8192;
}  // namespace

int LiveTextureObjects() { return g_liveTextures.load(); }

// ---- Surface ----

uint32_t Surface::addRef() { return owner_->addRef(); }
// A surface has no count of its own, so a reference on it keeps the whole texture alive, and
// dropping the last one deletes both.
uint32_t Surface::release() { return owner_->release(); }
const SurfaceDesc& Surface::desc() const { return owner_->desc(); }
Result Surface::lockRect(LockedRect* out, const Rect* rect, uint32_t flags) {
  return owner_->lockRect(0, out, rect, flags);
}
Result Surface::unlockRect() { return owner_->unlockRect(0); }

// ---- Texture ----

Texture::Texture() : surface_(this) { ++g_liveTextures; }

Texture::~Texture() {
  // The exchange hands the device's side to one taker only, so if the device has already taken it
  // away, textureGone is not called from here.
  if (DeviceResource* r = takeDeviceResource()) r->textureGone();
  std::free(pixels_);
  --g_liveTextures;
}

Result Texture::Create(int width, int height, uint32_t usage, Format format, Pool pool, Texture** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  // Asked before the size and format checks, so calls with bad arguments are also counted and also
  // use up an injected failure. Only a null `out` returns earlier.
  Result injected = testing::NextTextureCreationResult();
  if (Failed(injected)) return injected;
  if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize) return kErrInvalidCall;
  bool rt = (usage & kUsageRenderTarget) != 0;
  bool ds = (usage & kUsageDepthStencil) != 0;
  if (rt && ds) return kErrInvalidCall;
  if (rt && !IsRenderTargetFormat(format)) return kErrInvalidCall;
  if (ds && !IsDepthFormat(format)) return kErrInvalidCall;
  if (!rt && !ds && !IsTextureFormat(format)) return kErrInvalidCall;
  if ((rt || ds) && pool != Pool::Default) return kErrInvalidCall;

  auto* t = new (std::nothrow) Texture;
  if (!t) return kResultOutOfMemory;
  t->desc_.format = format;
  t->desc_.type = ResourceType::Surface;
  t->desc_.usage = usage;
  t->desc_.pool = pool;
  t->desc_.width = width;
  t->desc_.height = height;
  // Render targets and depth buffers keep a null pixels_, which is what lockRect, readPixels and
  // writePixels test to refuse them.
  if (!rt && !ds) {
    t->pitch_ = FormatRowPitch(format, width);
    size_t bytes = FormatImageBytes(format, width, height);
    t->pixels_ = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!t->pixels_) {
      // The count is still 1 here, so this release deletes the half-built texture and puts the
      // live count back.
      t->release();
      return kResultOutOfMemory;
    }
  }
  *out = t;
  return kResultOk;
}

uint32_t Texture::addRef() { return ++refs_; }

uint32_t Texture::release() {
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

Result Texture::getLevelDesc(int level, SurfaceDesc* out) const {
  if (level != 0 || !out) return kErrInvalidCall;
  *out = desc_;
  return kResultOk;
}

Result Texture::getSurfaceLevel(int level, Surface** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (level != 0) return kErrInvalidCall;
  // The caller gets a counted reference and must release it, unlike the pointer from surface().
  addRef();
  *out = &surface_;
  return kResultOk;
}

Result Texture::lockRect(int level, LockedRect* out, const Rect* rect, uint32_t flags) {
  if (!out || level != 0) return kErrInvalidCall;
  *out = LockedRect{};
  if (!pixels_) return kErrInvalidCall;
  Rect r{0, 0, desc_.width, desc_.height};
  if (rect) {
    r = *rect;
    if (r.left < 0 || r.top < 0 || r.right > desc_.width || r.bottom > desc_.height || r.left >= r.right ||
        r.top >= r.bottom)
      return kErrInvalidCall;
  }
  std::lock_guard<std::mutex> g(mutex_);
  if (locked_) return kErrInvalidCall;
  // The mutex is held only while this flag changes; the flag itself keeps others out until
  // unlockRect. One lock at a time is allowed, even for separate rectangles or read-only use.
  locked_ = 1;
  lockReadOnly_ = (flags & kLockReadOnly) != 0;
  out->pitch = pitch_;
  // The texture is already marked locked here, so a caller that gets null bits with a success code
  // still has to unlock.
  if (testing::TakeNullBitsLock()) {
    out->bits = nullptr;
    return kResultOk;
  }
  size_t offset;
  if (IsCompressedFormat(desc_.format)) {
    // Compressed formats are addressed in 4x4 blocks: left 8, top 4 gives one block row plus two
    // blocks. Coordinates inside a block round down to its start.
    offset = static_cast<size_t>(r.top / 4) * pitch_ + static_cast<size_t>(r.left / 4) * FormatBlockBytes(desc_.format);
  } else {
    offset = static_cast<size_t>(r.top) * pitch_ + static_cast<size_t>(r.left) * FormatPixelBytes(desc_.format);
  }
  out->bits = pixels_ + offset;
  return kResultOk;
}

Result Texture::unlockRect(int level) {
  if (level != 0) return kErrInvalidCall;
  std::lock_guard<std::mutex> g(mutex_);
  if (!locked_) return kErrInvalidCall;
  // Returns with the lock still held and the version unchanged, so the caller can try the unlock
  // again.
  if (testing::TakeUnlockFailure()) return kErrWasStillDrawing;
  locked_ = 0;
  if (!lockReadOnly_) ++version_;
  return kResultOk;
}

bool Texture::isLocked() const {
  std::lock_guard<std::mutex> g(mutex_);
  return locked_ != 0;
}

bool Texture::readPixels(const std::function<void(const uint8_t*, int)>& fn) {
  // Held while `fn` runs, so `fn` must not lock, unlock or query this same texture: the mutex is
  // not recursive.
  std::lock_guard<std::mutex> g(mutex_);
  if (!pixels_ || locked_) return false;
  fn(pixels_, pitch_);
  return true;
}

bool Texture::writePixels(const std::function<void(uint8_t*, int)>& fn) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!pixels_ || locked_) return false;
  fn(pixels_, pitch_);
  ++version_;
  return true;
}

// ---- CPU copies ----

Result ReadSurfacePixels(Surface* src, uint32_t* argb) {
  if (!src || !argb) return kErrInvalidCall;
  Texture* t = src->container();
  const SurfaceDesc& d = t->desc();
  bool decoded = false;
  if (!t->readPixels([&](const uint8_t* bits, int pitch) {
        decoded = DecodeToArgb(d.format, bits, pitch, d.width, d.height, argb);
      }))
    return kErrInvalidCall;
  return decoded ? kResultOk : kErrInvalidCall;
}

Result WriteSurfacePixels(Surface* dst, const uint32_t* argb) {
  if (!dst || !argb) return kErrInvalidCall;
  Texture* t = dst->container();
  const SurfaceDesc& d = t->desc();
  bool encoded = false;
  if (!t->writePixels([&](uint8_t* bits, int pitch) {
        encoded = EncodeFromArgb(d.format, argb, d.width, d.height, bits, pitch);
      }))
    return kErrInvalidCall;
  return encoded ? kResultOk : kErrInvalidCall;
}

Result CopySurfacePixels(Surface* src, Surface* dst) {
  if (!src || !dst) return kErrInvalidCall;
  const SurfaceDesc& s = src->desc();
  const SurfaceDesc& d = dst->desc();
  // Reading into a separate buffer ends the source's access before the destination's begins, so
  // both may be the same surface.
  std::vector<uint32_t> from(static_cast<size_t>(s.width) * s.height);
  Result r = ReadSurfacePixels(src, from.data());
  if (Failed(r)) return r;
  // Zero filled, so whatever the source does not cover ends up transparent black. From 64x32 to
  // 32x64, 32 rows of 32 pixels are copied and the lower 32 rows stay zero.
  std::vector<uint32_t> to(static_cast<size_t>(d.width) * d.height, 0u);
  int w = s.width < d.width ? s.width : d.width;
  int h = s.height < d.height ? s.height : d.height;
  for (int y = 0; y < h; ++y)
    std::memcpy(&to[static_cast<size_t>(y) * d.width], &from[static_cast<size_t>(y) * s.width], static_cast<size_t>(w) * 4);
  return WriteSurfacePixels(dst, to.data());
}

}  // namespace gfx
