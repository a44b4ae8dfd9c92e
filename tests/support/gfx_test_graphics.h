#pragma once
// Fixtures for tests of the game's graphics code (texture handles, draw lists, sprite
// submission), header-only because they drive the game's own globals:
//
// - GfxTestGraphics: a hidden window, InitGraphics, CreateGraphicsDevice (windowed, at
//   the given back-buffer size) and InitGrpManager; real OpenGL pixels (llvmpipe
//   headless). Read() returns a target's pixels (null handle: the back buffer).
// - GfxRecordingGraphics: the same globals over a GfxRecordingDevice, no GL at all, for
//   tests that look at the device calls the draw lists make.
//
// Both put back every global they set when they go, so tests may use one per case.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "gfx_recording_device.h"
#include "host/window.h"

namespace testsupport {

// One hidden window serves every GfxTestGraphics of the process (the window layer
// keeps its window records until exit; a global keeps this one in reach).
inline host::WindowHandle GfxTestWindow(int width, int height) {
  static host::WindowHandle window = nullptr;
  if (!window || !host::IsWindowAlive(window)) {
    host::WindowClass cls;
    cls.name = "cvos-gfx-test";
    cls.proc = host::DefaultWindowProc;
    host::RegisterWindowClass(cls);
    host::WindowOptions options;
    options.windowed = true;
    options.width = width;
    options.height = height;
    window = host::CreateAppWindow(cls.name, "gfx test", options);
    if (!window) return nullptr;
  }
  SDL_HideWindow(host::GetSdlWindow(window));
  host::SetWindowClientSize(window, width, height);
  return window;
}

class GfxTestGraphics {
 public:
  explicit GfxTestGraphics(int width = 640, int height = 480) {
    window_ = GfxTestWindow(width, height);
    if (!window_) return;
    if (!InitGraphics()) return;
    DeviceRequest request;
    request.window = window_;
    request.windowed = 1;
    request.width = width;
    request.height = height;
    if (!CreateGraphicsDevice(&request)) return;
    InitGrpManager();
    CurrentBlendMode = 1;
    CurrentTextureFilter = 1;
    CurrentEffectIndex = 0;
    ok_ = true;
  }
  ~GfxTestGraphics() {
    ShutdownGrpManager();
    ShutdownGraphics();
  }
  GfxTestGraphics(const GfxTestGraphics&) = delete;
  GfxTestGraphics& operator=(const GfxTestGraphics&) = delete;

  bool ok() const { return ok_; }
  host::WindowHandle window() const { return window_; }

  // The pixels of a texture's level 0 (render target or CPU texture), or of the back
  // buffer for a null handle, as ARGB words, rows top to bottom, at the allocated size.
  std::vector<uint32_t> Read(TextureHandle handle) const {
    std::vector<uint32_t> px;
    gfx::Surface* s = handle ? ((*handle) ? (*handle)->surface : nullptr) : BackBufferSurface;
    if (D3DDevice && s) D3DDevice->readSurface(s, &px);
    return px;
  }

 private:
  host::WindowHandle window_ = nullptr;
  bool ok_ = false;
};

class GfxRecordingGraphics {
 public:
  explicit GfxRecordingGraphics(int width = 640, int height = 480) : device(width, height) {
    graphics_ = new GraphicsDevice;
    graphics_->device = &device;
    device.getBackBuffer(&graphics_->backBuffer);
    graphics_->presentParams.backBufferWidth = width;
    graphics_->presentParams.backBufferHeight = height;
    graphics_->presentTimer = new Timer;
    graphics_->uptimeTimer = new Timer;
    graphics_->vsync = 1;
    GraphicsDeviceInstance = graphics_;
    D3DDevice = &device;
    BackBufferSurface = graphics_->backBuffer;
    CreateBatchRenderers();
    InitGrpManager();
    CurrentBlendMode = 1;
    CurrentTextureFilter = 1;
    CurrentEffectIndex = 0;
  }
  ~GfxRecordingGraphics() {
    ShutdownGrpManager();
    ReleaseBatchRenderers();
    if (graphics_->backBuffer) graphics_->backBuffer->release();
    delete graphics_->presentTimer;
    delete graphics_->uptimeTimer;
    delete graphics_;
    GraphicsDeviceInstance = nullptr;
    D3DDevice = nullptr;
    BackBufferSurface = nullptr;
  }
  GfxRecordingGraphics(const GfxRecordingGraphics&) = delete;
  GfxRecordingGraphics& operator=(const GfxRecordingGraphics&) = delete;

  GfxRecordingDevice device;

 private:
  GraphicsDevice* graphics_ = nullptr;
};

}  // namespace testsupport
