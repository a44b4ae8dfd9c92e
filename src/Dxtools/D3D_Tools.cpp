#include "Dxtools/D3D_Tools.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "Dxtools/AppUtil.h"
#include "host/clock.h"
#include "host/sync.h"

namespace {
bool g_initialised = false;
bool g_failInit = false;
bool g_failDevice = false;
SDL_GLContext g_context = nullptr;
SDL_Window* g_window = nullptr;
int g_width = 640, g_height = 480;
int g_vsync = 0;
host::CriticalSection* g_lock = nullptr;
int g_backBufferTag = 0;
}  // namespace

int InitGraphics() {
  if (g_failInit) {
    g_failInit = false;
    return 0;
  }
  if (!g_lock) g_lock = new host::CriticalSection;
  g_initialised = true;
  return 1;
}

int CreateGraphicsDevice(const DeviceRequest* request) {
  if (!g_initialised || g_context || !request) return 0;
  if (g_failDevice) {
    g_failDevice = false;
    return 0;
  }
  g_window = host::GetSdlWindow(request->window);
  if (!g_window) return 0;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  g_context = SDL_GL_CreateContext(g_window);
  if (!g_context) return 0;
  g_vsync = request->vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!request->vsync) SDL_GL_SetSwapInterval(0);
  g_width = request->width;
  g_height = request->height;
  if (request->windowed) host::SetWindowClientSize(request->window, g_width, g_height);
  return 1;
}

void ShutdownGraphics() {
  if (g_context) SDL_GL_DeleteContext(g_context);
  g_context = nullptr;
  g_window = nullptr;
  delete g_lock;
  g_lock = nullptr;
  g_initialised = false;
}

bool DeviceExists() { return g_context != nullptr; }
int DeviceHasVsync() { return g_vsync || host::IsFixedClock(); }

int ClearBackBuffer(uint32_t color, uint32_t flags) {
  if (!g_context) return 0;
  glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
               ((color >> 24) & 255) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  return 1;
}

int PresentFrame(float minSeconds) {
  if (!g_context) return 0;
  SDL_GL_SwapWindow(g_window);
  if (host::IsFixedClock()) host::AdvanceFixedFrame();
  return 1;
}

void EnterDeviceLock() {
  if (g_lock) g_lock->Enter();
}
void LeaveDeviceLock() {
  if (g_lock) g_lock->Leave();
}
int BackBufferWidth() { return g_width; }
int BackBufferHeight() { return g_height; }

void* CreateD3DTexture(int width, int height, int usage, int format, int pool) {
  if (!g_context || width <= 0 || height <= 0) return nullptr;
  auto* t = new TextureWrapper;
  t->width = t->allocWidth = width;
  t->height = t->allocHeight = height;
  return t;
}

TextureHandle WrapTexture(void* texture, int usedWidth, int usedHeight) {
  auto cell = static_cast<TextureHandle>(HeapAllocCounted(sizeof(TextureWrapper*)));
  if (!cell) {
    delete static_cast<TextureWrapper*>(texture);
    return nullptr;
  }
  *cell = static_cast<TextureWrapper*>(texture);
  if (*cell) {
    (*cell)->width = usedWidth;
    (*cell)->height = usedHeight;
  }
  return cell;
}

void FreeTexture(TextureHandle handle) {
  if (!handle) return;
  delete *handle;
  *handle = nullptr;
  HeapFreeCounted(handle);
}

void* TextureSurface(TextureHandle handle) { return handle ? *handle : nullptr; }
void* BackBufferSurface() { return &g_backBufferTag; }
void SetRenderTarget(int index, void* surface) {}
void ClearBoundTargets(uint32_t color, float depth, uint32_t stencil) { ClearBackBuffer(color, 0); }

void FailNextGraphicsInit() { g_failInit = true; }
void FailNextDeviceCreation() { g_failDevice = true; }
