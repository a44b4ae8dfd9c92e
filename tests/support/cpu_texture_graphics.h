#pragma once
// The game's graphics globals over a recording device (no GL): textures are CPU
// textures whose pixels tests read back. Texture creation can be made to fail, and
// the desktop format can be set to a 16-bit one. Header-only like the other graphics
// fixtures; everything set is put back when the object goes.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "gfx/format.h"
#include "gfx/texture.h"
#include "gfx_recording_device.h"

namespace testsupport {

class CpuTextureDevice : public GfxRecordingDevice {
 public:
  using GfxRecordingDevice::GfxRecordingDevice;
  // Asked before each creation (index counts from 0); true makes it fail. Set it
  // only while no other thread creates textures.
  std::function<bool(int index, int width, int height, gfx::Format format, gfx::Pool pool)> failWhen;
  std::atomic<int> created{0};
  std::atomic<int> evictions{0};

  gfx::Result createTexture(int width, int height, int levels, uint32_t usage, gfx::Format format, gfx::Pool pool,
                            gfx::Texture** out) override {
    int index = created.fetch_add(1);
    if (failWhen && failWhen(index, width, height, format, pool)) {
      *out = nullptr;
      return gfx::kResultOutOfMemory;
    }
    return GfxRecordingDevice::createTexture(width, height, levels, usage, format, pool, out);
  }
  void evictManagedResources() override { evictions.fetch_add(1); }
  // A hash of the pixels of every texture bound for drawing, read when it is bound
  // (a texture freed too early shows up here).
  std::vector<uint64_t> boundHashes;
  gfx::Result setTexture(int stage, gfx::Texture* texture) override;
};

// A hash of a texture's level-0 bytes, rows packed.
inline uint64_t HashTexturePixels(gfx::Texture* texture) {
  uint64_t h = 1469598103934665603ull;
  if (!texture) return h;
  const gfx::SurfaceDesc& d = texture->desc();
  int row = gfx::FormatRowPitch(d.format, d.width);
  int rows = gfx::FormatRowCount(d.format, d.height);
  texture->readPixels([&](const uint8_t* bits, int pitch) {
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < row; ++x) h = (h ^ bits[y * pitch + x]) * 1099511628211ull;
  });
  return h;
}

inline gfx::Result CpuTextureDevice::setTexture(int stage, gfx::Texture* texture) {
  if (texture) boundHashes.push_back(HashTexturePixels(texture));
  return GfxRecordingDevice::setTexture(stage, texture);
}

class CpuTextureGraphics {
 public:
  CpuTextureGraphics() : device(640, 480) {
    graphics_ = new GraphicsDevice;
    graphics_->device = &device;
    device.getBackBuffer(&graphics_->backBuffer);
    graphics_->presentParams.backBufferWidth = 640;
    graphics_->presentParams.backBufferHeight = 480;
    graphics_->presentTimer = new Timer;
    graphics_->uptimeTimer = new Timer;
    graphics_->vsync = 1;
    GraphicsDeviceInstance = graphics_;
    D3DDevice = &device;
    BackBufferSurface = graphics_->backBuffer;
    savedAdapter_ = Adapter;
    CreateBatchRenderers();
    InitGrpManager();
    CurrentBlendMode = 1;
    CurrentTextureFilter = 1;
    CurrentEffectIndex = 0;
  }
  ~CpuTextureGraphics() {
    ShutdownGrpManager();
    ReleaseBatchRenderers();
    Adapter = savedAdapter_;
    if (graphics_->backBuffer) graphics_->backBuffer->release();
    delete graphics_->presentTimer;
    delete graphics_->uptimeTimer;
    delete graphics_;
    GraphicsDeviceInstance = nullptr;
    D3DDevice = nullptr;
    BackBufferSurface = nullptr;
  }
  CpuTextureGraphics(const CpuTextureGraphics&) = delete;
  CpuTextureGraphics& operator=(const CpuTextureGraphics&) = delete;

  // Textures then take 16-bit formats.
  void UseDesktopFormat(gfx::Format format) {
    adapter_.desktopFormat = format;
    Adapter = &adapter_;
  }

  CpuTextureDevice device;

 private:
  GraphicsDevice* graphics_ = nullptr;
  AdapterInfo adapter_;
  AdapterInfo* savedAdapter_ = nullptr;
};

// The level-0 bytes of a texture, rows packed (width x bytes per pixel each; for
// compressed formats the rows of blocks). Empty without a texture.
inline std::vector<uint8_t> TextureBytes(TextureHandle handle, int* rowBytes = nullptr) {
  std::vector<uint8_t> out;
  TextureWrapper* w = HandleWrapper(handle);
  if (!w || !w->texture) return out;
  const gfx::SurfaceDesc& d = w->texture->desc();
  int row = gfx::FormatRowPitch(d.format, d.width);
  int rows = gfx::FormatRowCount(d.format, d.height);
  out.resize(static_cast<size_t>(row) * rows);
  w->texture->readPixels([&](const uint8_t* bits, int pitch) {
    for (int y = 0; y < rows; ++y) std::memcpy(&out[static_cast<size_t>(y) * row], bits + y * pitch, row);
  });
  if (rowBytes) *rowBytes = row;
  return out;
}

// The level-0 pixels as ARGB words at the allocated size.
inline std::vector<uint32_t> TextureArgb(TextureHandle handle) {
  std::vector<uint32_t> out;
  TextureWrapper* w = HandleWrapper(handle);
  if (!w || !w->surface) return out;
  const gfx::SurfaceDesc& d = w->texture->desc();
  out.resize(static_cast<size_t>(d.width) * d.height);
  if (gfx::Failed(gfx::ReadSurfacePixels(w->surface, out.data()))) out.clear();
  return out;
}

}  // namespace testsupport
