#pragma once
// Graphics device and textures: the one GraphicsDevice with its lock and
// stopwatches, device creation, the TextureHandle every subsystem holds, texture and
// render-target creation, locking, copies, alpha masks and the present.
#include <cstddef>
#include <atomic>
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "gfx/device.h"
#include "host/sync.h"
#include "host/window.h"

struct AdapterInfo {
  gfx::DisplayMode displayMode;
  DynArray modes;  // gfx::DisplayMode pointers (run-time family)
  gfx::DeviceCaps caps;
  gfx::AdapterIdentifier identifier;
  gfx::Format desktopFormat = gfx::Format::Unknown;
  gfx::Format fullScreenFormat16 = gfx::Format::Unknown;
  gfx::Format fullScreenFormat32 = gfx::Format::Unknown;
  gfx::Format alphaTextureFormat = gfx::Format::Unknown;
};

struct DeviceRequest {
  host::WindowHandle window = nullptr;
  int windowed = 0;
  int width = 640;
  int height = 480;
  int colorBits = 32;
  int depthBuffer = 1;
  int vsync = 1;
};

struct GraphicsDevice {
  gfx::Runtime* runtime = nullptr;
  gfx::Device* device = nullptr;
  gfx::Surface* backBuffer = nullptr;
  host::WindowHandle window = nullptr;
  int adapter = 0;
  AdapterInfo* adapterInfo = nullptr;
  gfx::PresentParams presentParams;
  host::CriticalSection lock;
  Timer* presentTimer = nullptr;
  Timer* uptimeTimer = nullptr;
  char messageText[256] = {};
  int vsync = 0;
};

struct TextureWrapper {
  int usedWidth = 0;
  int usedHeight = 0;
  gfx::Texture* texture = nullptr;
  gfx::Surface* surface = nullptr;
  gfx::SurfaceDesc desc;
  int lockedPitch = 0;
  void* lockedBits = nullptr;
  float invWidth = 0.0f;
  float invHeight = 0.0f;
  int locked = 0;
};

// A counted heap cell holding a TextureWrapper pointer; null or an empty cell means none.
using TextureHandle = TextureWrapper**;

extern GraphicsDevice* GraphicsDeviceInstance;
extern gfx::Runtime* D3DObject;
extern gfx::Device* D3DDevice;
extern gfx::Surface* BackBufferSurface;
extern host::WindowHandle DeviceWindow;
extern AdapterInfo* Adapter;
extern std::atomic<int> LiveTextureCount;
extern float UvBiasU0, UvBiasV0, UvBiasU1, UvBiasV1;
// The practice panel's lockable text canvas (512 x 512, system memory).
extern TextureHandle TextCanvasTexture;

// Device and frame.
int InitGraphics();
int CreateGraphicsDevice(const DeviceRequest* request);
void ShutdownGraphics();
int PresentFrame(float minSeconds);
float GetUptimeSeconds();
int ClearBackBuffer(uint32_t color, uint32_t flags);
int EndDeviceScene();
int SetRenderTargetTexture(TextureHandle handle);
void EnterDeviceLock();
void LeaveDeviceLock();
// The adapter's vendor rule of the texture-coordinate bias.
void ApplyUvBiasVendorRule(uint32_t vendorId);

// Textures.
gfx::Texture* CreateD3DTexture(int width, int height, uint32_t usage, gfx::Format format, gfx::Pool pool);
TextureHandle CreateTexture(int width, int height, gfx::Format format);
TextureHandle CreateRenderTarget(int width, int height, gfx::Format format);
TextureHandle CreateSystemMemTexture(int width, int height, gfx::Format format);
TextureHandle WrapTexture(gfx::Texture* texture, int usedWidth, int usedHeight);
int AttachTexture(TextureWrapper* wrapper, gfx::Texture* texture, int usedWidth, int usedHeight);
void FreeTexture(TextureHandle handle);
void DestroyTextureWrapper(TextureWrapper* wrapper);
void* LockTexture(TextureWrapper* wrapper, const gfx::Rect* rect);
int GetTexturePitch(TextureHandle handle);
void UnlockTexture(TextureWrapper* wrapper);
int CopyTextureSurface(TextureWrapper* source, TextureWrapper* destination);
// Colour from the first image file, alpha from the second's blue byte. A size of 0
// means the file is a BMP whose header gives its size; that size must lie within the
// bytes available at the image (`colorAvailable`, `maskAvailable`).
TextureHandle CreateTextureFromImages(const void* colorImage, uint32_t colorSize, const void* maskImage,
                                      uint32_t maskSize, gfx::Format format, size_t colorAvailable,
                                      size_t maskAvailable);
int ClearTextCanvas();
int FormatBitsPerPixel(gfx::Format format);
const char* FormatName(gfx::Format format);

// The wrapper of a handle, or null for a null handle or an empty cell.
inline TextureWrapper* HandleWrapper(TextureHandle handle) { return handle ? *handle : nullptr; }

// Test hooks: the next InitGraphics fails to make the runtime; the next device
// creation fails with both behaviour flags.
void FailNextGraphicsInit();
void FailNextDeviceCreation();
