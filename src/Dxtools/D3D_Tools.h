#pragma once
// Graphics device and textures.
// STAND-IN: the smallest device the application frame needs (a GL context that
// clears and presents); the real device with textures and render targets replaces it.
#include <cstdint>

#include "host/window.h"

struct TextureWrapper {
  int width = 0, height = 0;            // used size
  int allocWidth = 0, allocHeight = 0;  // power-of-two allocation
};
// A counted heap cell holding a TextureWrapper pointer; null or an empty cell means none.
using TextureHandle = TextureWrapper**;

struct DeviceRequest {
  host::WindowHandle window = nullptr;
  int windowed = 0;
  int width = 640;
  int height = 480;
  int colorBits = 32;
  int depthBuffer = 1;
  int vsync = 1;
};

constexpr int kUsageRenderTarget = 1;
constexpr int kPoolDefault = 0;
constexpr int kPoolManaged = 1;

int InitGraphics();
int CreateGraphicsDevice(const DeviceRequest* request);
void ShutdownGraphics();
bool DeviceExists();
// 1 when presents wait for the display's refresh.
int DeviceHasVsync();
int ClearBackBuffer(uint32_t color, uint32_t flags);
int PresentFrame(float minSeconds);
void EnterDeviceLock();
void LeaveDeviceLock();
int BackBufferWidth();
int BackBufferHeight();

void* CreateD3DTexture(int width, int height, int usage, int format, int pool);
TextureHandle WrapTexture(void* texture, int usedWidth, int usedHeight);
void FreeTexture(TextureHandle handle);

// Render-target binding: a texture's surface, or the back buffer.
void* TextureSurface(TextureHandle handle);
void* BackBufferSurface();
void SetRenderTarget(int index, void* surface);
void ClearBoundTargets(uint32_t color, float depth, uint32_t stencil);

// Test hooks of the stand-in.
void FailNextGraphicsInit();
void FailNextDeviceCreation();
