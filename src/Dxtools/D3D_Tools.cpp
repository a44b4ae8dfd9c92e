/*
 * Keeps one graphics device and its textures behind globals. InitGraphics makes the runtime and
 * collects what the adapter supports, CreateGraphicsDevice builds the device from that,
 * PresentFrame shows a frame, and ShutdownGraphics takes everything down, users of the device
 * first. A texture passes from CreateD3DTexture through WrapTexture into a counted heap cell, and
 * FreeTexture destroys the wrapper and the cell together. Pixel access goes through the wrapper,
 * which remembers the mapped pointer and pitch until UnlockTexture. The lock in the GraphicsDevice
 * guards allocation and wrapping when a texture, render target or system memory texture is
 * created.
 */
#include "Dxtools/D3D_Tools.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "app/AppFrame.h"
#include "app/TextureFiles.h"
#include "board/board_config.h"
#include "gfx/format.h"
#include "gfx/test_hooks.h"
#include "host/clock.h"

// Null before InitGraphics and after ShutdownGraphics. After a failed InitGraphics it is set but
// holds no runtime, so a non-null pointer alone does not mean that graphics work.
GraphicsDevice* GraphicsDeviceInstance = nullptr;
// This pointer and the device, back buffer, window and adapter ones below repeat fields of the
// GraphicsDevice and own nothing. Code that replaces such a field must update its copy as well.
gfx::Runtime* D3DObject = nullptr;
gfx::Device* D3DDevice = nullptr;
gfx::Surface* BackBufferSurface = nullptr;
host::WindowHandle DeviceWindow = nullptr;
AdapterInfo* Adapter = nullptr;
// Counts handle cells, not textures: WrapTexture adds one even when the cell stays empty, and
// FreeTexture takes one off. A wrapper made without a cell is not counted.
std::atomic<int> LiveTextureCount{0};
float UvBiasU0 = 0.0002f;
float UvBiasV0 = 0.000195f;
float UvBiasU1 = 0.0f;
float UvBiasV1 = 0.0f;
TextureHandle TextCanvasTexture = nullptr;

namespace {

// The literals are split wherever a hex escape is followed by a letter that is itself a hex digit.
// A hex escape takes as many hex digits as follow it, so joining "\x83" and "F" would make one
// escape of the two.
const char kMsgNoRuntime[] =
    "Direct3D\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xaa\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5"
    "\x82\xb5\x82\xbd";
const char kMsgNoIdentifier[] =
    "\x83" "f\x83" "B\x83X\x83v\x83\x8c\x83" "C\x83" "A\x83_\x83v\x83^\x8f\xee\x95\xf1\x82\xaa\x8e\xe6\x93\xbe\x82\xc5\x82"
    "\xab\x82\xdc\x82\xb9\x82\xf1";
const char kMsgNoCaps[] =
    "\x82\xb1\x82\xcc\x8a\xc2\x8b\xab\x82\xc5\x82\xcd" "Direct3D\x82\xaa\x8eg\x97p\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82"
    "\xf1";

// Locks and unlocks are repeated a bounded number of times.
constexpr int kLockAttempts = 1000;
// CreateD3DTexture gives up when the failures exceed this, at the 1002nd. It sleeps 1 ms after
// each of the first 1001, so a device that stays unavailable holds the caller for a second or
// more.
constexpr int kMaxCreateFailures = 1001;

// The text goes through "%s" so that a percent sign in it is not read as a format. Text beyond 255
// bytes is cut, and a later message replaces an earlier one.
void SetMessage(GraphicsDevice* gd, const char* text) {
  std::snprintf(gd->messageText, sizeof gd->messageText, "%s", text);
}

// Failures here are not fatal: they leave a message or a format at Unknown and the gathering goes
// on. If the AdapterInfo itself cannot be allocated, adapterInfo stays null, which
// CreateGraphicsDevice allows for.
void GatherAdapterInfo(GraphicsDevice* gd) {
  auto* ai = new (std::nothrow) AdapterInfo;
  if (!ai) return;
  // The list stores pointers, so each element is pointer-sized and the DisplayMode objects behind
  // them have to be deleted separately, as FreeAdapterInfo does.
  ai->modes.pointerMode = 1;
  ai->modes.elemSize = sizeof(void*);
  gfx::Runtime* rt = gd->runtime;
  rt->getAdapterDisplayMode(gd->adapter, &ai->displayMode);
  if (gfx::Failed(rt->getAdapterIdentifier(gd->adapter, &ai->identifier))) SetMessage(gd, kMsgNoIdentifier);
  else ApplyUvBiasVendorRule(ai->identifier.vendorId);
  int count = rt->getAdapterModeCount(gd->adapter, ai->displayMode.format);
  for (int i = 0; i < count; ++i) {
    auto* mode = new (std::nothrow) gfx::DisplayMode;
    if (!mode) break;
    // Ownership passes to the list with a successful Push. When the query or the Push fails the
    // mode is still ours and is deleted, and the modes gathered so far are kept.
    if (gfx::Failed(rt->enumAdapterModes(gd->adapter, ai->displayMode.format, i, mode)) ||
        host::Failed(ai->modes.Push(mode))) {
      delete mode;
      break;
    }
  }
  if (gfx::Failed(rt->getDeviceCaps(gd->adapter, &ai->caps))) SetMessage(gd, kMsgNoCaps);

  using gfx::Format;
  Format display = ai->displayMode.format;
  if (gfx::Succeeded(rt->checkDeviceType(gd->adapter, display, display, true))) ai->desktopFormat = display;
  // The candidates are tried in order of preference and the first one accepted wins. If both are
  // refused the format stays Unknown.
  if (gfx::Succeeded(rt->checkDeviceType(gd->adapter, Format::X1R5G5B5, Format::X1R5G5B5, false)))
    ai->fullScreenFormat16 = Format::X1R5G5B5;
  else if (gfx::Succeeded(rt->checkDeviceType(gd->adapter, Format::R5G6B5, Format::R5G6B5, false)))
    ai->fullScreenFormat16 = Format::R5G6B5;
  if (gfx::Succeeded(rt->checkDeviceType(gd->adapter, Format::X8R8G8B8, Format::X8R8G8B8, false)))
    ai->fullScreenFormat32 = Format::X8R8G8B8;
  else if (gfx::Succeeded(rt->checkDeviceType(gd->adapter, Format::A8R8G8B8, Format::A8R8G8B8, false)))
    ai->fullScreenFormat32 = Format::A8R8G8B8;
  // The texture check is made against desktopFormat, so it has to come after the line that sets
  // it. 32-bit alpha is preferred, with 4 bits per channel as the second choice.
  if (gfx::Succeeded(rt->checkDeviceFormat(gd->adapter, ai->desktopFormat, 0, gfx::ResourceType::Texture,
                                           Format::A8R8G8B8)))
    ai->alphaTextureFormat = Format::A8R8G8B8;
  else if (gfx::Succeeded(rt->checkDeviceFormat(gd->adapter, ai->desktopFormat, 0, gfx::ResourceType::Texture,
                                                Format::A4R4G4B4)))
    ai->alphaTextureFormat = Format::A4R4G4B4;
  gd->adapterInfo = ai;
}

// The modes are deleted before the array storage, because their addresses are held only there.
void FreeAdapterInfo(AdapterInfo* ai) {
  if (!ai) return;
  for (unsigned i = 0; i < ai->modes.count; ++i) delete static_cast<gfx::DisplayMode*>(ai->modes.PointerAt(i));
  FreeDynArrayStorage(&ai->modes);
  delete ai;
}

// Puts a new device into the state the drawing code starts from. States set here are not reapplied
// by this code later, so whatever changes one must restore it or record the change.
void SetInitialState(gfx::Device* d) {
  using namespace gfx;
  // These record the mode and filter that the calls below put on the device. If they disagreed
  // with it, code that compares against them could skip a change that is needed.
  CurrentBlendMode = 1;
  CurrentTextureFilter = 1;
  auto stage = [d](int s, StageState st, auto v) { d->setTextureStageState(s, st, static_cast<uint32_t>(v)); };
  stage(0, StageState::TexCoordIndex, 0);
  stage(1, StageState::TexCoordIndex, 1);
  // Stage 0 multiplies texture by vertex colour and stage 1 is disabled, so one texture is drawn,
  // tinted by the diffuse colour. White (255) leaves the texel as it is, and half grey halves it.
  stage(0, StageState::ColorOp, StageOp::Modulate);
  stage(1, StageState::ColorOp, StageOp::Disable);
  stage(0, StageState::ColorArg1, StageArg::Texture);
  stage(1, StageState::ColorArg1, StageArg::Texture);
  stage(0, StageState::ColorArg2, StageArg::Diffuse);
  stage(1, StageState::ColorArg2, StageArg::Current);
  stage(0, StageState::AlphaOp, StageOp::Modulate);
  stage(1, StageState::AlphaOp, StageOp::Modulate);
  stage(0, StageState::AlphaArg1, StageArg::Texture);
  stage(1, StageState::AlphaArg1, StageArg::Texture);
  stage(0, StageState::AlphaArg2, StageArg::Diffuse);
  stage(1, StageState::AlphaArg2, StageArg::Diffuse);
  for (int s = 0; s < 2; ++s) {
    d->setSamplerState(s, SamplerState::MagFilter, static_cast<uint32_t>(TextureFilterType::Point));
    d->setSamplerState(s, SamplerState::MinFilter, static_cast<uint32_t>(TextureFilterType::Point));
    // Clamping keeps coordinates just past 0 or 1 on the edge texels instead of wrapping to the
    // opposite side.
    d->setSamplerState(s, SamplerState::AddressU, static_cast<uint32_t>(TextureAddress::Clamp));
    d->setSamplerState(s, SamplerState::AddressV, static_cast<uint32_t>(TextureAddress::Clamp));
  }
  auto rs = [d](RenderState st, auto v) { d->setRenderState(st, static_cast<uint32_t>(v)); };
  rs(RenderState::ZWriteEnable, 0);
  rs(RenderState::ZFunc, CompareFunc::LessEqual);
  rs(RenderState::AlphaTestEnable, 0);
  rs(RenderState::AlphaRef, 0);
  rs(RenderState::AlphaFunc, CompareFunc::Always);
  rs(RenderState::MultiSampleAntialias, 0);
  rs(RenderState::AlphaBlendEnable, 1);
  // In Direct3D this one value selects source alpha for the source and inverse source alpha for
  // the destination, so no DestBlend is set beside it.
  rs(RenderState::SrcBlend, Blend::BothSrcAlpha);
  rs(RenderState::ColorVertex, 1);
  rs(RenderState::FogEnable, 0);
  rs(RenderState::FillMode, FillMode::Solid);
  rs(RenderState::ShadeMode, ShadeMode::Gouraud);
  rs(RenderState::DitherEnable, 0);
  rs(RenderState::SpecularEnable, 1);
  rs(RenderState::CullMode, CullMode::None);
  rs(RenderState::LastPixel, 1);
  rs(RenderState::Lighting, 0);
  rs(RenderState::NormalizeNormals, 1);
  d->setViewport(Viewport{0, 0, 640, 480, 0.0f, 1.0f});
}

// Turns the configured capture directory into a path with forward slashes. With a board directory
// of "/game", the setting "out\cap" becomes "/game/out/cap" and an empty one becomes
// "/game/captures", while "/tmp/cap" stays as it is.
gfx::CaptureOptions CaptureOptionsFromBoard() {
  gfx::CaptureOptions cap;
  const board::BoardConfig& cfg = board::Config();
  cap.frames = cfg.run.captureFrames;
  cap.drawing = cfg.run.drawing;
  std::string dir = cfg.run.captureDir;
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  // The default is filled in before the prefix test, so it is placed under the board directory
  // like other relative paths.
  if (dir.empty()) dir = "captures";
  if (dir[0] != '/') dir = cfg.dir + "/" + dir;
  cap.dir = dir;
  return cap;
}

// Creation and wrapping happen under one hold of the device lock. The wrapper records the
// requested size as the used size, though the allocation may be larger. The result is null without
// a device or when the texture cannot be made.
TextureHandle CreateWrapped(int width, int height, uint32_t usage, gfx::Format format, gfx::Pool pool) {
  EnterDeviceLock();
  gfx::Texture* t = CreateD3DTexture(width, height, usage, format, pool);
  TextureHandle h = t ? WrapTexture(t, width, height) : nullptr;
  LeaveDeviceLock();
  return h;
}

}  // namespace

// For this one vendor id the U bias moves from the first coordinate (0.0002) to the second
// (-0.0002); the V values equal the initial ones. Other ids leave all four untouched.
void ApplyUvBiasVendorRule(uint32_t vendorId) {
  if (vendorId != 0x1002) return;
  UvBiasU0 = 0.0f;
  UvBiasU1 = -0.0002f;
  UvBiasV0 = 0.000195f;
  UvBiasV1 = 0.0f;
}

int InitGraphics() {
  // A repeated call makes nothing new and reports how the first one went. After a failure it keeps
  // returning 0 until ShutdownGraphics clears the instance.
  if (GraphicsDeviceInstance) return GraphicsDeviceInstance->runtime ? 1 : 0;
  auto* gd = new (std::nothrow) GraphicsDevice;
  if (!gd) return 0;
  gd->adapter = 0;
  gd->runtime = gfx::CreateRuntime();
  if (!gd->runtime) SetMessage(gd, kMsgNoRuntime);
  else GatherAdapterInfo(gd);
  gd->presentTimer = new Timer;
  gd->uptimeTimer = new Timer;
  // The object is published even without a runtime, so that messageText can be read after the
  // failure and ShutdownGraphics can free it.
  GraphicsDeviceInstance = gd;
  if (!gd->runtime) return 0;
  D3DObject = gd->runtime;
  Adapter = gd->adapterInfo;
  CreateBatchRenderers();
  InitEffectRegistry();
  return 1;
}

// Needs a successful InitGraphics and works once: while a device exists a further call returns 0.
// The globals are set only after the device and its back buffer have both been obtained, so a
// failure leaves them null.
int CreateGraphicsDevice(const DeviceRequest* request) {
  GraphicsDevice* gd = GraphicsDeviceInstance;
  if (!gd || !gd->runtime || gd->device || !request) return 0;
  SDL_Window* window = host::GetSdlWindow(request->window);
  if (!window) return 0;
  gfx::PresentParams pp;
  pp.backBufferWidth = request->width;
  pp.backBufferHeight = request->height;
  AdapterInfo* ai = gd->adapterInfo;
  pp.backBufferFormat = ai ? (request->colorBits == 16 ? ai->fullScreenFormat16 : ai->fullScreenFormat32)
                           : gfx::Format::X8R8G8B8;
  pp.windowed = request->windowed != 0;
  if (pp.windowed) {
    // In windowed mode the format chosen above is dropped; Unknown asks Direct3D for the current
    // display format. The colour depth of the request therefore matters only in full screen.
    pp.backBufferFormat = gfx::Format::Unknown;
    pp.backBufferCount = 0;
    pp.refreshRate = 0;
  } else {
    pp.backBufferCount = 1;
    pp.refreshRate = request->vsync ? 60 : 0;
  }
  pp.multiSampleType = 0;
  pp.autoDepthStencil = request->depthBuffer != 0;
  pp.autoDepthStencilFormat = gfx::Format::D16;
  pp.flags = 0;
  pp.swapEffect = request->vsync ? gfx::SwapEffect::Discard : gfx::SwapEffect::Copy;
  pp.presentInterval = request->vsync ? gfx::PresentInterval::One : gfx::PresentInterval::Immediate;
  pp.window = window;
  // Under the fixed clock every present is one frame of the clock: the device counts as
  // vertical-synced, so the frame never busy-waits on a clock that stands still.
  gd->vsync = request->vsync || host::IsFixedClock() ? 1 : 0;

  gfx::CaptureOptions capture = CaptureOptionsFromBoard();
  gfx::Device* device = nullptr;
  // The device gets a copy because creation may change the parameters it is given. The second
  // attempt starts again from the untouched `pp`, and the copy that worked is what gets stored.
  gfx::PresentParams tried = pp;
  if (gfx::Failed(gd->runtime->createDevice(gd->adapter, window,
                                            gfx::kCreateMixedVertexProcessing | gfx::kCreateMultithreaded, &tried,
                                            &capture, &device))) {
    // The second attempt differs only in using software vertex processing. Its result is not
    // looked at here, since a null device is caught below.
    tried = pp;
    device = nullptr;
    gd->runtime->createDevice(gd->adapter, window, gfx::kCreateSoftwareVertexProcessing | gfx::kCreateMultithreaded,
                              &tried, &capture, &device);
  }
  gfx::Surface* backBuffer = nullptr;
  if (!device || gfx::Failed(device->getBackBuffer(&backBuffer))) {
    delete device;
    return 0;
  }
  SetInitialState(device);
  gd->window = request->window;
  gd->presentParams = tried;
  gd->device = device;
  gd->backBuffer = backBuffer;
  D3DDevice = device;
  BackBufferSurface = backBuffer;
  DeviceWindow = request->window;
  // A window of the screen size shows the back buffer 1:1.
  if (request->windowed) host::SetWindowClientSize(request->window, request->width, request->height);
  return 1;
}

// Each step releases what depends on the next: effects and batch renderers use the device, the
// back buffer belongs to it, and the device comes from the runtime. No thread may hold the device
// lock at this point, because the lock is part of the object deleted here.
void ShutdownGraphics() {
  GraphicsDevice* gd = GraphicsDeviceInstance;
  if (!gd) return;
  ReleaseAllEffects();
  ReleaseBatchRenderers();
  if (gd->backBuffer) gd->backBuffer->release();
  gd->backBuffer = nullptr;
  delete gd->device;
  gd->device = nullptr;
  delete gd->runtime;
  gd->runtime = nullptr;
  FreeAdapterInfo(gd->adapterInfo);
  gd->adapterInfo = nullptr;
  delete gd->presentTimer;
  delete gd->uptimeTimer;
  delete gd;
  GraphicsDeviceInstance = nullptr;
  D3DObject = nullptr;
  D3DDevice = nullptr;
  BackBufferSurface = nullptr;
  DeviceWindow = nullptr;
  Adapter = nullptr;
}

int PresentFrame(float minSeconds) {
  GraphicsDevice* gd = GraphicsDeviceInstance;
  if (!gd || !gd->device) return 0;
  // With the fixed clock the stopwatch stands still between presents: no wait.
  if (minSeconds != 0.0f && !host::IsFixedClock()) {
    // Spins without sleeping until minSeconds have passed since the previous present. With 0.0167
    // and a frame that took 10 ms, it spins for about 6.7 ms.
    while (gd->presentTimer->Elapsed() < static_cast<double>(minSeconds)) {
    }
  }
  gd->device->present(FrameCounter);
  // Restarted after the present, so time spent inside the present does not count towards the next
  // interval.
  gd->presentTimer->Restart();
  return 1;
}

// The result is a float, so its steps grow with the running time: past 16384 seconds, about four
// and a half hours, they are roughly 2 ms. Take short intervals from a Timer instead.
float GetUptimeSeconds() {
  GraphicsDevice* gd = GraphicsDeviceInstance;
  return gd && gd->uptimeTimer ? static_cast<float>(gd->uptimeTimer->Elapsed()) : 0.0f;
}

int ClearBackBuffer(uint32_t color, uint32_t flags) {
  if (!D3DDevice) return 0;
  // Depth is cleared to 1.0, the far end of the viewport range, so with the LessEqual test the
  // first thing drawn passes. No target is selected here; the one set last stays in force.
  D3DDevice->clear(flags, color, 1.0f, 0);
  return 1;
}

int EndDeviceScene() { return D3DDevice && gfx::Succeeded(D3DDevice->endScene()) ? 1 : 0; }

int SetRenderTargetTexture(TextureHandle handle) {
  if (!D3DDevice) return 0;
  // A null handle means the back buffer. A handle with an empty cell is different: it passes a
  // null surface on, and the device's answer becomes the result.
  gfx::Surface* s = handle ? ((*handle) ? (*handle)->surface : nullptr) : BackBufferSurface;
  return gfx::Succeeded(D3DDevice->setRenderTarget(0, s)) ? 1 : 0;
}

// Does nothing while there is no GraphicsDevice, so the texture functions can be called before
// InitGraphics. Enter and leave must see the same instance to stay paired.
void EnterDeviceLock() {
  if (GraphicsDeviceInstance) GraphicsDeviceInstance->lock.Enter();
}

void LeaveDeviceLock() {
  if (GraphicsDeviceInstance) GraphicsDeviceInstance->lock.Leave();
}

gfx::Texture* CreateD3DTexture(int width, int height, uint32_t usage, gfx::Format format, gfx::Pool pool) {
  gfx::Device* device = D3DDevice;
  if (!device) return nullptr;
  // Sizes are rounded up to powers of two, with 16 as the minimum: 100 x 20 becomes 128 x 32, and
  // 5 x 5 becomes 16 x 16. The 1 << 30 limit keeps the shift from overflowing an int.
  int aw = 16, ah = 16;
  while (aw < width && aw < (1 << 30)) aw <<= 1;
  while (ah < height && ah < (1 << 30)) ah <<= 1;
  if (format == gfx::Format::Unknown) format = gfx::Format::A8R8G8B8;
  gfx::Texture* texture = nullptr;
  int failures = 0;
  for (;;) {
    gfx::Result r = device->createTexture(aw, ah, 1, usage, format, pool, &texture);
    if (gfx::Succeeded(r) && texture) break;
    texture = nullptr;
    if (++failures > kMaxCreateFailures) return nullptr;
    host::SleepMs(1);
    // Only kErrNotAvailable is retried. Another error, or success without a texture, ends the
    // attempt after a single sleep.
    if (r != gfx::kErrNotAvailable) return nullptr;
  }
  if ((usage & gfx::kUsageRenderTarget) && GraphicsDeviceInstance) {
    gfx::Surface* depth = nullptr;
    if (gfx::Succeeded(device->getDepthStencilSurface(&depth)) && depth) {
      gfx::SurfaceDesc d = depth->desc();
      // Direct3D needs a depth surface at least as large as the render target. With 640 x 480 in
      // place, a 1024 x 512 target leads to a new surface of that size in the same format.
      if (d.width < aw || d.height < ah) {
        gfx::Surface* grown = nullptr;
        if (gfx::Succeeded(device->createDepthStencilSurface(aw, ah, d.format, &grown)) && grown) {
          device->setDepthStencilSurface(grown);
          // The device keeps its own reference to the surface it was given, so ours is dropped
          // here, as is the one from getDepthStencilSurface below.
          grown->release();
        }
      }
      depth->release();
    }
  }
  return texture;
}

TextureHandle CreateTexture(int width, int height, gfx::Format format) {
  return CreateWrapped(width, height, 0, format, gfx::Pool::Managed);
}

TextureHandle CreateRenderTarget(int width, int height, gfx::Format format) {
  return CreateWrapped(width, height, gfx::kUsageRenderTarget, format, gfx::Pool::Default);
}

TextureHandle CreateSystemMemTexture(int width, int height, gfx::Format format) {
  return CreateWrapped(width, height, 0, format, gfx::Pool::SystemMem);
}

// Takes over the texture in every case: on failure it is released, so the caller must not use it
// afterwards. If just the wrapper cannot be allocated, the result is a non-null handle with an
// empty cell, which is why users go through HandleWrapper.
TextureHandle WrapTexture(gfx::Texture* texture, int usedWidth, int usedHeight) {
  auto cell = static_cast<TextureHandle>(HeapAllocCounted(sizeof(TextureWrapper*)));
  if (!cell) {
    // Nobody could ever free the texture otherwise.
    if (texture) texture->release();
    return nullptr;
  }
  *cell = nullptr;
  if (texture) {
    auto* w = new (std::nothrow) TextureWrapper;
    if (w) {
      AttachTexture(w, texture, usedWidth, usedHeight);
      *cell = w;
    } else {
      texture->release();
    }
  }
  ++LiveTextureCount;
  return cell;
}

// Replaces what the wrapper holds and takes ownership of the new texture. The old lock, surface
// and texture are dropped first, even when the new texture is null, so passing null empties the
// wrapper and returns 0.
int AttachTexture(TextureWrapper* wrapper, gfx::Texture* texture, int usedWidth, int usedHeight) {
  if (!wrapper) return 0;
  UnlockTexture(wrapper);
  if (wrapper->surface) wrapper->surface->release();
  wrapper->surface = nullptr;
  if (wrapper->texture) wrapper->texture->release();
  wrapper->texture = nullptr;
  if (!texture) return 0;
  wrapper->texture = texture;
  if (gfx::Failed(texture->getLevelDesc(0, &wrapper->desc))) return 0;
  if (gfx::Failed(texture->getSurfaceLevel(0, &wrapper->surface))) wrapper->surface = nullptr;
  // A used size below 1 stands for the whole allocation.
  wrapper->usedWidth = usedWidth < 1 ? wrapper->desc.width : usedWidth;
  wrapper->usedHeight = usedHeight < 1 ? wrapper->desc.height : usedHeight;
  // The inverses come from the allocated size, since texture coordinates run over all of it. For a
  // 100-pixel image in a 128-pixel texture the factor is 1/128, which puts the image's right edge
  // at 100/128 = 0.78125.
  wrapper->invWidth = 1.0f / static_cast<float>(wrapper->desc.width);
  wrapper->invHeight = 1.0f / static_cast<float>(wrapper->desc.height);
  return 1;
}

// Frees the cell as well, so copies of the handle held elsewhere dangle afterwards. An empty cell
// is still freed and counted down.
void FreeTexture(TextureHandle handle) {
  if (!handle) return;
  if (*handle) {
    DestroyTextureWrapper(*handle);
    *handle = nullptr;
  }
  HeapFreeCounted(handle);
  --LiveTextureCount;
}

void DestroyTextureWrapper(TextureWrapper* wrapper) {
  if (!wrapper) return;
  UnlockTexture(wrapper);
  if (wrapper->surface) wrapper->surface->release();
  if (wrapper->texture) wrapper->texture->release();
  delete wrapper;
}

void* LockTexture(TextureWrapper* wrapper, const gfx::Rect* rect) {
  if (!wrapper || !wrapper->texture) return nullptr;
  // Locks do not nest: a second call returns the first pointer whatever rectangle it asks for, and
  // one UnlockTexture ends them all.
  if (wrapper->locked) return wrapper->lockedBits;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    gfx::LockedRect lr;
    if (gfx::Failed(wrapper->texture->lockRect(0, &lr, rect, 0))) return nullptr;
    if (lr.bits) {
      wrapper->locked = 1;
      wrapper->lockedPitch = lr.pitch;
      wrapper->lockedBits = lr.bits;
      return lr.bits;
    }
    // Locked without a pointer: let it go and ask again.
    wrapper->texture->unlockRect(0);
  }
  return nullptr;
}

int GetTexturePitch(TextureHandle handle) {
  TextureWrapper* w = HandleWrapper(handle);
  return w ? w->lockedPitch : 0;
}

void UnlockTexture(TextureWrapper* wrapper) {
  if (!wrapper || !wrapper->locked) return;
  if (wrapper->texture) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
      if (gfx::Succeeded(wrapper->texture->unlockRect(0))) break;
    }
  }
  // The lock state is cleared even when every unlock attempt failed, so the old pointer is not
  // handed out by a later LockTexture.
  wrapper->locked = 0;
  wrapper->lockedPitch = 0;
  wrapper->lockedBits = nullptr;
}

int CopyTextureSurface(TextureWrapper* source, TextureWrapper* destination) {
  if (!source || !destination || !source->surface || !destination->surface) return 0;
  // Without a device the pixels are copied by the library in memory, so copies also work before a
  // device exists.
  gfx::Result r = D3DDevice ? D3DDevice->copySurface(source->surface, destination->surface)
                            : gfx::CopySurfacePixels(source->surface, destination->surface);
  return gfx::Succeeded(r) ? 1 : 0;
}

TextureHandle CreateTextureFromImages(const void* colorImage, uint32_t colorSize, const void* maskImage,
                                      uint32_t maskSize, gfx::Format format, size_t colorAvailable,
                                      size_t maskAvailable) {
  // A size of 0 is the BMP header's, which must lie within the bytes available.
  ImageSource color{static_cast<const uint8_t*>(colorImage), colorSize, colorAvailable};
  ImageSource mask{static_cast<const uint8_t*>(maskImage), maskSize, maskAvailable};
  gfxx::Image image;
  if (!ComposeTextureImage(color, mask, format, &image)) return nullptr;
  return CreateTextureFromImage(image);
}

int ClearTextCanvas() {
  TextureWrapper* w = HandleWrapper(TextCanvasTexture);
  if (!w) return 0;
  // Stays 0 for formats not listed, and then no pixels are touched although the result is still 1.
  // Only a missing canvas returns 0.
  int bpp = 0;
  switch (w->desc.format) {
    case gfx::Format::R8G8B8: bpp = 3; break;
    case gfx::Format::A8R8G8B8:
    case gfx::Format::X8R8G8B8: bpp = 4; break;
    default: break;
  }
  auto* bits = static_cast<uint8_t*>(LockTexture(w, nullptr));
  if (bits && bpp) {
    // Rows are addressed by pitch but cleared by pixel width, so padding is left alone. A
    // 512-pixel row at 4 bytes clears 2048 bytes.
    for (int y = 0; y < w->desc.height; ++y)
      std::memset(bits + static_cast<size_t>(y) * w->lockedPitch, 0, static_cast<size_t>(w->desc.width) * bpp);
  }
  return 1;
}

// Gives 0 for every format not listed, block-compressed ones among them, so check for 0 before
// using the result as a size or divisor.
int FormatBitsPerPixel(gfx::Format format) {
  using gfx::Format;
  switch (format) {
    case Format::R8G8B8: return 24;
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::D32: return 32;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::D16: return 16;
    case Format::A8:
    case Format::P8: return 8;
    default: return 0;
  }
}

const char* FormatName(gfx::Format format) {
  using gfx::Format;
  struct Entry {
    Format format;
    const char* name;
  };
  static const Entry kNames[] = {
      {Format::R8G8B8, "D3DFMT_R8G8B8"},         {Format::A8R8G8B8, "D3DFMT_A8R8G8B8"},
      {Format::X8R8G8B8, "D3DFMT_X8R8G8B8"},     {Format::R5G6B5, "D3DFMT_R5G6B5"},
      {Format::X1R5G5B5, "D3DFMT_X1R5G5B5"},     {Format::A1R5G5B5, "D3DFMT_A1R5G5B5"},
      {Format::A4R4G4B4, "D3DFMT_A4R4G4B4"},     {Format::R3G3B2, "D3DFMT_R3G3B2"},
      {Format::A8, "D3DFMT_A8"},                 {Format::A8R3G3B2, "D3DFMT_A8R3G3B2"},
      {Format::X4R4G4B4, "D3DFMT_X4R4G4B4"},     {Format::A2B10G10R10, "D3DFMT_A2B10G10R10"},
      {Format::A8B8G8R8, "D3DFMT_A8B8G8R8"},     {Format::X8B8G8R8, "D3DFMT_X8B8G8R8"},
      {Format::G16R16, "D3DFMT_G16R16"},         {Format::A2R10G10B10, "D3DFMT_A2R10G10B10"},
      {Format::A16B16G16R16, "D3DFMT_A16B16G16R16"}, {Format::A8P8, "D3DFMT_A8P8"},
      {Format::P8, "D3DFMT_P8"},                 {Format::L8, "D3DFMT_L8"},
      {Format::A8L8, "D3DFMT_A8L8"},             {Format::A4L4, "D3DFMT_A4L4"},
      {Format::V8U8, "D3DFMT_V8U8"},             {Format::L6V5U5, "D3DFMT_L6V5U5"},
      {Format::X8L8V8U8, "D3DFMT_X8L8V8U8"},     {Format::Q8W8V8U8, "D3DFMT_Q8W8V8U8"},
      {Format::V16U16, "D3DFMT_V16U16"},         {Format::A2W10V10U10, "D3DFMT_A2W10V10U10"},
      {Format::UYVY, "D3DFMT_UYVY"},             {Format::R8G8_B8G8, "D3DFMT_R8G8_B8G8"},
      {Format::YUY2, "D3DFMT_YUY2"},             {Format::G8R8_G8B8, "D3DFMT_G8R8_G8B8"},
      {Format::DXT1, "D3DFMT_DXT1"},             {Format::DXT2, "D3DFMT_DXT2"},
      {Format::DXT3, "D3DFMT_DXT3"},             {Format::DXT4, "D3DFMT_DXT4"},
      {Format::DXT5, "D3DFMT_DXT5"},             {Format::D16_LOCKABLE, "D3DFMT_D16_LOCKABLE"},
      {Format::D32, "D3DFMT_D32"},               {Format::D15S1, "D3DFMT_D15S1"},
      {Format::D24S8, "D3DFMT_D24S8"},           {Format::D24X8, "D3DFMT_D24X8"},
      {Format::D24X4S4, "D3DFMT_D24X4S4"},       {Format::D16, "D3DFMT_D16"},
      {Format::L16, "D3DFMT_L16"},               {Format::D32F_LOCKABLE, "D3DFMT_D32F_LOCKABLE"},
      {Format::D24FS8, "D3DFMT_D24FS8"},         {Format::VERTEXDATA, "D3DFMT_VERTEXDATA"},
      {Format::INDEX16, "D3DFMT_INDEX16"},       {Format::INDEX32, "D3DFMT_INDEX32"},
      {Format::Q16W16V16U16, "D3DFMT_Q16W16V16U16"}, {Format::MULTI2_ARGB8, "D3DFMT_MULTI2_ARGB8"},
      {Format::R16F, "D3DFMT_R16F"},             {Format::G16R16F, "D3DFMT_G16R16F"},
      {Format::A16B16G16R16F, "D3DFMT_A16B16G16R16F"}, {Format::R32F, "D3DFMT_R32F"},
      {Format::G32R32F, "D3DFMT_G32R32F"},       {Format::A32B32G32R32F, "D3DFMT_A32B32G32R32F"},
      {Format::CxV8U8, "D3DFMT_CxV8U8"},
  };
  // The names are string literals, so the returned pointer stays valid and must not be freed. An
  // unlisted format gets the fallback name, not null.
  for (const Entry& e : kNames) {
    if (e.format == format) return e.name;
  }
  return "D3DFMT_UNKNOWN";
}

void FailNextGraphicsInit() { gfx::testing::FailNextRuntimeCreation(); }
// Two failures, because CreateGraphicsDevice tries twice; with one, the software attempt would
// still succeed.
void FailNextDeviceCreation() { gfx::testing::FailNextDeviceCreations(2); }
