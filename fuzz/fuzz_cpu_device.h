/*
 * Stands in for the graphics device so that loading code can run without a window or GL. Texture
 * creation, surface copies and surface reads go on to the gfx functions and work on real pixels,
 * while state changes, draws and presents report success and store nothing. Requests for a back
 * buffer, render target or depth surface fail with a null result. InstallCpuDevice publishes one
 * shared instance through the game's global pointers, and has to run before code that creates
 * textures through them.
 */
#pragma once
// A device without GL for the fuzz targets: textures are CPU textures, draws do
// nothing. Installed once as the game's device so that loaders make real textures.
#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "gfx/device.h"
#include "gfx/texture.h"

namespace fuzzsupport {

class CpuDevice : public gfx::Device {
 public:
  gfx::Result testCooperativeLevel() override { return gfx::kResultOk; }
  gfx::Result createTexture(int width, int height, int, uint32_t usage, gfx::Format format, gfx::Pool pool,
                            gfx::Texture** out) override {
    // Five of the six inputs are passed on; the unnamed third one is ignored.
    return gfx::Texture::Create(width, height, usage, format, pool, out);
  }
  gfx::Result createDepthStencilSurface(int, int, gfx::Format, gfx::Surface** out) override {
    *out = nullptr;
    return gfx::kResultFail;
  }
  void evictManagedResources() override {}
  gfx::Result getBackBuffer(gfx::Surface** out) override { return None(out); }
  gfx::Result setRenderTarget(int, gfx::Surface*) override { return gfx::kResultOk; }
  gfx::Result getRenderTarget(int, gfx::Surface** out) override { return None(out); }
  // Stays null even after a successful setRenderTarget, because no target is remembered.
  gfx::Surface* boundRenderTarget(int) override { return nullptr; }
  gfx::Result setDepthStencilSurface(gfx::Surface*) override { return gfx::kResultOk; }
  gfx::Result getDepthStencilSurface(gfx::Surface** out) override { return None(out); }
  gfx::Result setViewport(const gfx::Viewport&) override { return gfx::kResultOk; }
  // The getters that report success fill their output first, so callers read defined values,
  // though not what they set earlier.
  gfx::Result getViewport(gfx::Viewport* out) override {
    *out = gfx::Viewport{};
    return gfx::kResultOk;
  }
  gfx::Result beginScene() override { return gfx::kResultOk; }
  gfx::Result endScene() override { return gfx::kResultOk; }
  gfx::Result clear(uint32_t, uint32_t, float, uint32_t) override { return gfx::kResultOk; }
  gfx::Result setRenderState(gfx::RenderState, uint32_t) override { return gfx::kResultOk; }
  gfx::Result getRenderState(gfx::RenderState, uint32_t* v) override {
    *v = 0;
    return gfx::kResultOk;
  }
  gfx::Result setTextureStageState(int, gfx::StageState, uint32_t) override { return gfx::kResultOk; }
  gfx::Result getTextureStageState(int, gfx::StageState, uint32_t* v) override {
    *v = 0;
    return gfx::kResultOk;
  }
  gfx::Result setSamplerState(int, gfx::SamplerState, uint32_t) override { return gfx::kResultOk; }
  gfx::Result getSamplerState(int, gfx::SamplerState, uint32_t* v) override {
    *v = 0;
    return gfx::kResultOk;
  }
  gfx::Result setTexture(int, gfx::Texture*) override { return gfx::kResultOk; }
  gfx::Result setVertexFormat(uint32_t) override { return gfx::kResultOk; }
  gfx::Result drawIndexedUP(gfx::PrimitiveType, uint32_t, uint32_t, uint32_t, const uint32_t*, const void*,
                            uint32_t) override {
    return gfx::kResultOk;
  }
  gfx::Result present(int64_t) override { return gfx::kResultOk; }
  gfx::Result copySurface(gfx::Surface* src, gfx::Surface* dst) override { return gfx::CopySurfacePixels(src, dst); }
  gfx::Result readSurface(gfx::Surface* src, std::vector<uint32_t>* argb) override {
    const gfx::SurfaceDesc& d = src->desc();
    // ReadSurfacePixels receives only a bare pointer, so the vector must already hold width times
    // height values, 30 for a 6 x 5 surface. The cast makes the product size_t.
    argb->assign(static_cast<size_t>(d.width) * d.height, 0u);
    return gfx::ReadSurfacePixels(src, argb->data());
  }

 private:
  // Clears the output before failing, so a caller that tests the pointer instead of the result
  // also sees that there is no surface.
  static gfx::Result None(gfx::Surface** out) {
    *out = nullptr;
    return gfx::kResultFail;
  }
};

// Makes the CPU device the game's device (once per process).
inline void InstallCpuDevice() {
  // Both objects are static because the global pointers keep referring to them after this function
  // returns.
  static CpuDevice device;
  static GraphicsDevice graphics;
  // A device that is already set stays in place, which makes repeated calls harmless.
  if (D3DDevice) return;
  graphics.device = &device;
  GraphicsDeviceInstance = &graphics;
  D3DDevice = &device;
}

}  // namespace fuzzsupport
