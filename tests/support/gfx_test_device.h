#pragma once
// A hidden SDL window with an OpenGL device of the graphics layer, for pixel tests
// of the layer itself (no game code). Headless with SDL_VIDEODRIVER=offscreen.
//
//   testsupport::GfxTestDevice dev(64, 64);
//   ASSERT_TRUE(dev.ok()) << dev.error();
//   dev.device()->clear(gfx::kClearTarget, 0xFF00FF00, 1.0f, 0);
//   std::vector<uint32_t> px = dev.ReadBackBuffer();
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/device.h"

struct SDL_Window;

namespace testsupport {

class GfxTestDevice {
 public:
  // A back buffer of the given size in a window of the same size; `capture` sets the
  // capture options of the device.
  explicit GfxTestDevice(int width = 64, int height = 64, const gfx::CaptureOptions* capture = nullptr);
  ~GfxTestDevice();
  GfxTestDevice(const GfxTestDevice&) = delete;
  GfxTestDevice& operator=(const GfxTestDevice&) = delete;

  bool ok() const { return device_ != nullptr; }
  const std::string& error() const { return error_; }
  gfx::Device* device() const { return device_; }
  gfx::Runtime* runtime() const { return runtime_; }
  SDL_Window* window() const { return window_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The back buffer's pixels as ARGB words, rows top to bottom.
  std::vector<uint32_t> ReadBackBuffer();
  // Any surface's pixels (render targets and CPU textures).
  std::vector<uint32_t> Read(gfx::Surface* surface);

  // A render target texture (one reference, the caller's); null on failure.
  gfx::Texture* MakeTarget(int width, int height, gfx::Format format = gfx::Format::A8R8G8B8);
  // A managed texture holding the given ARGB words (width x height, rows top to bottom),
  // encoded into the format.
  gfx::Texture* MakeTexture(int width, int height, const std::vector<uint32_t>& argb,
                            gfx::Format format = gfx::Format::A8R8G8B8);

 private:
  SDL_Window* window_ = nullptr;
  gfx::Runtime* runtime_ = nullptr;
  gfx::Device* device_ = nullptr;
  int width_ = 0, height_ = 0;
  std::string error_;
};

// The pre-transformed rectangle (x, y)-(x + w, y + h) as two triangles' worth of
// vertices (top-left, top-right, bottom-left, bottom-right) and their six indices.
struct GfxQuad {
  gfx::TransformedVertex v[4];
  uint32_t indices[6] = {0, 1, 2, 3, 2, 1};
};
GfxQuad MakeGfxQuad(float x, float y, float w, float h, uint32_t diffuse, float u0 = 0, float v0 = 0, float u1 = 1,
                    float v1 = 1);
// Draws a quad on the device's current targets and states.
gfx::Result DrawGfxQuad(gfx::Device* device, const GfxQuad& quad);

}  // namespace testsupport
