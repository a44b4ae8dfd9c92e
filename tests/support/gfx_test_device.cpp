/*
 * Brings up a runtime, a hidden OpenGL window and a device, and gives tests helpers to make
 * textures, draw quads and read pixels. Construction stops at the first failure with error_ set
 * and device_ null, which ok() reports. The helper methods check for a missing device, so they
 * then return empty vectors or null instead of using it.
 */
#include "gfx_test_device.h"

#include <SDL.h>

#include "gfx/texture.h"

namespace testsupport {

GfxTestDevice::GfxTestDevice(int width, int height, const gfx::CaptureOptions* capture)
    : width_(width), height_(height) {
  runtime_ = gfx::CreateRuntime();
  if (!runtime_) {
    error_ = "no graphics runtime (SDL video)";
    return;
  }
  window_ = SDL_CreateWindow("gfx test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window_) {
    error_ = std::string("no window: ") + SDL_GetError();
    return;
  }
  gfx::PresentParams pp;
  pp.backBufferWidth = width;
  pp.backBufferHeight = height;
  pp.windowed = true;
  pp.window = window_;
  gfx::Result r = runtime_->createDevice(0, window_, gfx::kCreateMixedVertexProcessing, &pp, capture, &device_);
  if (gfx::Failed(r)) {
    // Cleared explicitly because ok() judges success by this pointer alone.
    device_ = nullptr;
    error_ = "no OpenGL device";
  }
}

GfxTestDevice::~GfxTestDevice() {
  // The device goes first, since it was created from the runtime and on the window. Deleting a
  // null pointer does nothing, so a half-built object is handled too.
  delete device_;
  delete runtime_;
  if (window_) SDL_DestroyWindow(window_);
}

std::vector<uint32_t> GfxTestDevice::ReadBackBuffer() {
  std::vector<uint32_t> px;
  gfx::Surface* bb = nullptr;
  if (device_ && gfx::Succeeded(device_->getBackBuffer(&bb))) {
    device_->readSurface(bb, &px);
    // getBackBuffer hands over a reference, which must be returned once the pixels are copied.
    bb->release();
  }
  return px;
}

std::vector<uint32_t> GfxTestDevice::Read(gfx::Surface* surface) {
  std::vector<uint32_t> px;
  if (device_ && surface) device_->readSurface(surface, &px);
  return px;
}

gfx::Texture* GfxTestDevice::MakeTarget(int width, int height, gfx::Format format) {
  gfx::Texture* t = nullptr;
  if (!device_ ||
      gfx::Failed(device_->createTexture(width, height, 1, gfx::kUsageRenderTarget, format, gfx::Pool::Default, &t)))
    return nullptr;
  return t;
}

gfx::Texture* GfxTestDevice::MakeTexture(int width, int height, const std::vector<uint32_t>& argb, gfx::Format format) {
  gfx::Texture* t = nullptr;
  if (!device_ || gfx::Failed(device_->createTexture(width, height, 1, 0, format, gfx::Pool::Managed, &t))) return nullptr;
  if (gfx::Failed(gfx::WriteSurfacePixels(t->surface(), argb.data()))) {
    // The caller gets no pointer on failure, so the new texture's reference has to be dropped
    // here.
    t->release();
    return nullptr;
  }
  return t;
}

// Corners run left to right, then top to bottom: x 10, y 20, w 30, h 40 gives (10, 20), (40, 20),
// (10, 60) and (40, 60). The order must match the indices in GfxQuad, which form triangles 0-1-2
// and 3-2-1 sharing the edge between corners 1 and 2.
GfxQuad MakeGfxQuad(float x, float y, float w, float h, uint32_t diffuse, float u0, float v0, float u1, float v1) {
  GfxQuad q;
  q.v[0] = {x, y, 0, 1, diffuse, 0, u0, v0};
  q.v[1] = {x + w, y, 0, 1, diffuse, 0, u1, v0};
  q.v[2] = {x, y + h, 0, 1, diffuse, 0, u0, v1};
  q.v[3] = {x + w, y + h, 0, 1, diffuse, 0, u1, v1};
  return q;
}

gfx::Result DrawGfxQuad(gfx::Device* device, const GfxQuad& quad) {
  // The vertex format is device state, not a draw argument, so it is set before each draw. It
  // stays set afterwards, and only the draw's result is returned.
  device->setVertexFormat(gfx::kFvfScreenVertex);
  return device->drawIndexedUP(gfx::PrimitiveType::TriangleList, 0, 4, 2, quad.indices, quad.v,
                               sizeof(gfx::TransformedVertex));
}

}  // namespace testsupport
