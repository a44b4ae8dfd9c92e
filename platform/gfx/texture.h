#pragma once
// Textures and their surfaces. A texture is a CPU-side object (format, pool, size,
// pixels, reference count) that any thread may create, lock and fill; a device puts
// it on the GPU when it first draws with it and again after every change. Render
// targets and depth buffers hold no pixels here: their contents live on the device.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "gfx/types.h"

namespace gfx {

class Texture;

// Lock flags.
constexpr uint32_t kLockReadOnly = 0x10;
constexpr uint32_t kLockDiscard = 0x2000;

// The level-0 image of a texture. It shares the texture's reference count.
class Surface {
 public:
  uint32_t addRef();
  uint32_t release();
  Texture* container() const { return owner_; }
  const SurfaceDesc& desc() const;
  Result lockRect(LockedRect* out, const Rect* rect, uint32_t flags);
  Result unlockRect();

 private:
  friend class Texture;
  explicit Surface(Texture* owner) : owner_(owner) {}
  Texture* owner_;
};

// What a device keeps of a texture on its side (GPU objects). Told once, from any
// thread, when the texture goes; the device then frees what it holds on its own thread.
class DeviceResource {
 public:
  virtual void textureGone() = 0;

 protected:
  ~DeviceResource() = default;
};

class Texture {
 public:
  // A texture of exactly width x height with one level. Fails with kErrInvalidCall
  // for sizes below 1 or above 8192, unknown formats or usages that do not fit the
  // format, and kResultOutOfMemory when the pixels cannot be had.
  static Result Create(int width, int height, uint32_t usage, Format format, Pool pool, Texture** out);

  uint32_t addRef();
  uint32_t release();
  uint32_t refCount() const { return refs_.load(); }

  const SurfaceDesc& desc() const { return desc_; }
  int levelCount() const { return 1; }
  Result getLevelDesc(int level, SurfaceDesc* out) const;
  // The level's surface, with a reference added.
  Result getSurfaceLevel(int level, Surface** out);
  Surface* surface() { return &surface_; }

  // Locks a rectangle of the level (the whole level for null). The pointer is the
  // rectangle's first pixel (its first block for compressed formats); the pitch is
  // the whole allocation's. Render targets and depth buffers cannot be locked.
  Result lockRect(int level, LockedRect* out, const Rect* rect, uint32_t flags);
  Result unlockRect(int level);
  bool isLocked() const;

  bool isRenderTarget() const { return (desc_.usage & kUsageRenderTarget) != 0; }
  bool isDepthStencil() const { return (desc_.usage & kUsageDepthStencil) != 0; }
  bool hasPixels() const { return pixels_ != nullptr; }
  int pitch() const { return pitch_; }
  // Advances at every unlock that may have changed the pixels.
  uint64_t version() const { return version_.load(); }

  // Runs `fn` on the pixels while no caller holds them locked; false when they are
  // locked or there are none. A write advances the version.
  bool readPixels(const std::function<void(const uint8_t* bits, int pitch)>& fn);
  bool writePixels(const std::function<void(uint8_t* bits, int pitch)>& fn);

  // The device's side of the texture (null until a device draws with it).
  DeviceResource* deviceResource() const { return device_.load(); }
  void setDeviceResource(DeviceResource* r) { device_.store(r); }
  // Takes the device's side away (the device is going); null when there was none.
  DeviceResource* takeDeviceResource() { return device_.exchange(nullptr); }

  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

 private:
  Texture();
  ~Texture();

  std::atomic<uint32_t> refs_{1};
  SurfaceDesc desc_;
  Surface surface_;
  uint8_t* pixels_ = nullptr;
  int pitch_ = 0;
  mutable std::mutex mutex_;
  int locked_ = 0;
  bool lockReadOnly_ = false;
  std::atomic<uint64_t> version_{1};
  std::atomic<DeviceResource*> device_{nullptr};
};

// Copies the level-0 pixels of one CPU texture into another, converting the format.
// The overlap of the two sizes is copied; destination pixels outside the source become
// transparent black. Fails for surfaces without pixels (render targets) or locked ones.
Result CopySurfacePixels(Surface* src, Surface* dst);
// The whole surface as ARGB words, rows top to bottom (CPU textures only).
Result ReadSurfacePixels(Surface* src, uint32_t* argb);
// Writes ARGB words (width x height of the surface) into a CPU texture.
Result WriteSurfacePixels(Surface* dst, const uint32_t* argb);

// Textures alive in the process (all devices), for leak checks in tests.
int LiveTextureObjects();

}  // namespace gfx
