/*
 * Builds, queries and tears down the DirectDraw and Direct3D objects the editor draws with, held
 * in the one state that Graphics() returns. InitEditorGraphics runs the chain: display object, 3D
 * engine, device choice, primary and back surfaces, clipper, optional depth buffer, device,
 * transforms, viewport and render states. Later steps use what earlier ones stored, and a required
 * step that fails ends the set-up with 0. Error codes and texts go to the last-error records. The
 * enumeration callbacks get the state as their context and fill its fixed-size lists. After
 * activation, lost surfaces are restored and the graphics uploaded again.
 */
#include "editor/EditorGraphics.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "editor/CharacterStore.h"
#include "editor/EditorUi.h"
#include "editor/GraphicsUpload.h"
#include "editor/SpriteQuads.h"
#include "editor/SurfaceSlots.h"

namespace editor {

namespace {

// "ＤｉｒｅｃｔＸのバージョンが古いようです\n動作にはＤｉｒｅｃｔＸ７以降が必要です"
const char kMsgOldGraphicsVersion[] =
    "\202c\202\211\202\222\202\205\202\203\202\224\202w\202\314\203o\201[\203W\203\207\203\223"
    "\202\252\214\303\202\242\202\346\202\244\202\305\202\267\n\223\256\215\354\202\311\202\315"
    "\202c\202\211\202\222\202\205\202\203\202\224\202w\202V\210\310\215~\202\252\225K\227v\202\305"
    "\202\267";
const char kCaptionWarning[] = "\214x\215\220";  // 警告

// View, projection and world matrices of the set-up.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// With Direct3D's row vectors this gives z' = z - 1 and w' = z, so x and y are divided by depth.
// The point (2, 4, 2) becomes (2, 4, 1) with w 2, which is (1, 2, 0.5) after the divide.
const float kProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};

// The pointer is cleared along with the release, so a later pass over the same slot does not meet
// an object that is already gone.
void ReleaseRef(edgfx::Surface*& s) {
  edgfx::Release(s);
  s = nullptr;
}
void ReleaseRef(edgfx::Clipper*& c) {
  edgfx::Release(c);
  c = nullptr;
}

// Drops the surfaces but keeps the slot count and the descriptions. The loop covers the whole
// array, whatever the count says.
void EmptySlots(GraphicsState& g) {
  // A flip chain's back buffer goes with its primary.
  if (g.flipChain) g.table.slots[kBackSlot].surface = nullptr;
  g.flipChain = 0;
  for (int i = 0; i < kSurfaceSlotCount; ++i) ReleaseRef(g.table.slots[i].surface);
}

// Surfaces, clippers and the display object, as the release does them.
void ReleaseDisplayObjects(GraphicsState& g) {
  // The extra surfaces go first, then the back and primary ones by name, and the display object
  // that made them goes last. flipChain must still hold its old value here, as it decides whether
  // the back surface is released on its own.
  int count = g.table.count;
  for (int i = 2; i < count; ++i) ReleaseRef(g.table.slots[i].surface);
  if (g.flipChain) g.table.slots[kBackSlot].surface = nullptr;  // went with the primary
  else ReleaseRef(g.table.slots[kBackSlot].surface);
  ReleaseRef(g.table.slots[kPrimarySlot].surface);
  ReleaseRef(g.backClipper);
  for (auto& c : g.windowClippers) ReleaseRef(c);
  edgfx::Release(g.display);
  g.display = nullptr;
  g.flipChain = 0;
}

// The state of SetUpDirectDraw step 2.
void ResetDisplayState(GraphicsState& g) {
  // Objects of an earlier set-up are released, not forgotten.
  edgfx::Release(g.display);
  g.display = nullptr;
  ReleaseRef(g.backClipper);
  // A zero count means a table not yet used or one given up by ReleaseEditorGraphics. With any
  // other count the old descriptions stay until they are read anew.
  if (g.table.count == 0) {
    g.table.count = kSurfaceSlotCount;
    for (auto& s : g.table.slots) s.desc = edgfx::SurfaceDesc();
  }
  EmptySlots(g);
  g.fillFx = edgfx::BltFx();
  g.mirrorFx = edgfx::BltFx();
}

void SampleTimer(GraphicsState& g) {
  using Clock = std::chrono::steady_clock;
  // Ticks per second of the steady clock: a period of 1/1,000,000,000 s gives 1,000,000,000.
  // Elapsed seconds are the current tick count less timerStart, divided by this.
  g.timerFrequency = static_cast<int64_t>(Clock::period::den / Clock::period::num);
  g.timerStart = static_cast<int64_t>(Clock::now().time_since_epoch().count());
}

// Makes the display object and readies it for the window.
int CreateDisplayObject(GraphicsState& g, edgfx::Window* window, uint32_t mode, int width, int height,
                        int depth, uint32_t level) {
  edgfx::Result r = edgfx::CreateDisplay(&g.display);
  if (r != edgfx::kOk) {
    RecordDirectDrawError(r);
    Ui().ShowMessage(edgfx::WindowOwnerData(window), kMsgOldGraphicsVersion, kCaptionWarning, MessageButtons::kOk);
    return 0;
  }
  // From here on g.display is set, so this query and the QueryDisplayMode calls below use the held
  // object instead of making a temporary one.
  if (!ListDisplayModes()) return 0;
  r = edgfx::SetCooperativeLevel(g.display, window, level);
  if (r != edgfx::kOk) {
    RecordDirectDrawError(r);
    return 0;
  }
  bool fullScreen = (mode & kGraphicsFullScreen) != 0;
  // A depth of 0 leaves the window where it is; SetUpDirectDraw passes 0 for kGraphicsKeepWindow.
  if (!fullScreen && depth != 0) {
    // Our windows have no frame: the outer size is the client size.
    int32_t dw = 0, dh = 0, dd = 0;
    QueryDisplayMode(&dw, &dh, &dd);
    // Centres the window on the desktop: 640 by 480 on 1024 by 768 goes to 512 - 320 = 192 and 384
    // - 240 = 144.
    edgfx::MoveWindow(window, dw / 2 - width / 2, dh / 2 - height / 2, width, height);
    edgfx::ShowCursor(true);
    g.flipChain = 0;
  }
  if (fullScreen) {
    int32_t dw = 0, dh = 0, dd = 0;
    QueryDisplayMode(&dw, &dh, &dd);
    edgfx::MoveWindow(window, 0, 0, dw, dh);
    r = edgfx::SetDisplayMode(g.display, width, height, depth);
    if (r != edgfx::kOk) {
      RecordDirectDrawError(r);
      return 0;
    }
    // Set only once the mode change has worked. It tells the release code that the back surface
    // belongs to the primary.
    g.flipChain = 1;
  }
  edgfx::DeviceIdentifier id;
  edgfx::GetDeviceIdentifier(g.display, &id);
  return 1;
}

bool OnDevice(const char* description, const char* name, const edgfx::DeviceDesc& desc, void* context) {
  GraphicsState& g = *static_cast<GraphicsState*>(context);
  // Returning false ends the enumeration. The test comes before the write because the list may
  // already be full on entry: InitEditorGraphics zeroes the count on its first run only.
  if (g.deviceCount >= kMaxDeviceRecords) return false;
  DeviceRecord& rec = g.devices[g.deviceCount++];
  rec = DeviceRecord();
  std::snprintf(rec.description, sizeof rec.description, "%s", description ? description : "");
  std::snprintf(rec.name, sizeof rec.name, "%s", name ? name : "");
  rec.hardware = (desc.devCaps & edgfx::kDevCapsHwRasterization) ? 1 : 0;
  // Transform and lighting counts only together with hardware rasterization, so SelectDevice can
  // take it as the higher rank.
  rec.transformAndLight = rec.hardware && (desc.devCaps & edgfx::kDevCapsHwTransformAndLight) ? 1 : 0;
  rec.desc = desc;
  return g.deviceCount < kMaxDeviceRecords;
}

bool OnDepthFormat(const edgfx::PixelFormat& format, void* context) {
  GraphicsState& g = *static_cast<GraphicsState*>(context);
  if (format.flags != edgfx::kPfZBuffer) return false;
  if (g.depthFormatCount >= kMaxDepthFormats) return false;
  g.depthFormats[g.depthFormatCount++] = format;
  return g.depthFormatCount < kMaxDepthFormats;
}

bool OnDisplayMode(const edgfx::DisplayMode& mode, void* context) {
  GraphicsState& g = *static_cast<GraphicsState*>(context);
  // A mode too large in either direction is passed over, but true keeps the listing going: 1280 by
  // 720 is skipped for its width alone.
  if (mode.width > 1024 || mode.height > 768) return true;
  // No room check is needed before the write: ListDisplayModes starts from zero, and the return
  // below stops the enumeration when the last entry is filled.
  g.modes[g.modeCount++] = {mode.width, mode.height, mode.bitDepth};
  return g.modeCount < kMaxDisplayModes;
}

// The display object for a query: the held one, or a temporary one.
edgfx::Display* QueryObject(GraphicsState& g, bool* temporary) {
  *temporary = false;
  // The held object stays the state's own. When *temporary comes back true, the caller must
  // release the result; on null the error is already recorded.
  if (g.display) return g.display;
  edgfx::Display* d = nullptr;
  edgfx::Result r = edgfx::CreateDisplay(&d);
  if (r != edgfx::kOk) {
    RecordDirectDrawError(r);
    return nullptr;
  }
  *temporary = true;
  return d;
}

}  // namespace

GraphicsState& Graphics() {
  // Made on the first call and never deleted, so the reference stays valid until the process ends.
  // A selectedDevice of -1 means none chosen.
  static auto* state = [] {
    auto* s = new GraphicsState();
    s->selectedDevice = -1;
    s->renderTargetSlot = 1;
    return s;
  }();
  return *state;
}

void RecordDirectDrawError(int32_t code) {
  GraphicsError& e = Graphics().lastDirectDrawError;
  e.code = code;
  std::snprintf(e.text, sizeof e.text, "%s", DirectDrawErrorText(code));
}

void RecordDirect3DError(int32_t code) {
  GraphicsError& e = Graphics().lastDirect3DError;
  e.code = code;
  std::snprintf(e.text, sizeof e.text, "%s", DirectDrawErrorText(code));
}

int SetUpDirectDraw(edgfx::Window* window, uint32_t mode, int width, int height, int depth) {
  GraphicsState& g = Graphics();
  BuildAngleTables(&g.angles);
  ResetDisplayState(g);
  SampleTimer(g);
  uint32_t level = (mode & kGraphicsFullScreen) ? (edgfx::kCoopFullscreen | edgfx::kCoopExclusive)
                                                : edgfx::kCoopNormal;
  // Only the depth argument differs between the branches, and only the second one has a fallback
  // size.
  if (mode & kGraphicsKeepWindow) {
    if (!CreateDisplayObject(g, window, mode, width, height, 0, level)) return 0;
  } else if (!CreateDisplayObject(g, window, mode, width, height, depth, level)) {
    // A failed 320 by 240 set-up gets one more try at 640 by 480. The first try may have left a
    // display object behind, so everything is released and reset in between.
    if (width != 320 || height != 240) return 0;
    ReleaseDisplayObjects(g);
    ResetDisplayState(g);
    if (!CreateDisplayObject(g, window, mode, 640, 480, depth, level)) return 0;
  }
  g.window = window;
  return 1;
}

int SelectDevice() {
  GraphicsState& g = Graphics();
  int32_t w = 0, h = 0, desktop = 0;
  QueryDisplayMode(&w, &h, &desktop);
  // Anything but a 32-bit desktop asks for 16-bit rendering, including the 0 that QueryDisplayMode
  // gives when it fails.
  uint32_t bit = desktop == 32 ? edgfx::kBitDepth32 : edgfx::kBitDepth16;
  int candidate = -1;
  for (int i = 0; i < g.deviceCount; ++i) {
    const DeviceRecord& rec = g.devices[i];
    if (!(rec.desc.renderBitDepths & bit)) continue;
    if (candidate < 0) {
      candidate = i;
      continue;
    }
    const DeviceRecord& best = g.devices[candidate];
    // Transform and lighting ranks above plain hardware, and hardware above the rest; a tie keeps
    // the earlier entry. For software, hardware, T&L, T&L the candidate moves 0, 1, 2 and stays at
    // 2.
    if (rec.transformAndLight && !best.transformAndLight) candidate = i;
    else if (!rec.transformAndLight && !best.transformAndLight && rec.hardware && !best.hardware)
      candidate = i;
  }
  g.selectedDevice = candidate;
  return candidate >= 0 ? 1 : 0;
}

void SetEditorDefaultRenderStates() {
  using edgfx::RenderState;
  using edgfx::StageState;
  struct StateValue {
    RenderState state;
    uint32_t value;
  };
  struct StageValue {
    int stage;
    StageState state;
    uint32_t value;
  };
  // The "both" blend factor sets the destination side too, so no destination blend is listed: an
  // alpha of 0.25 mixes a quarter of the source with three quarters of what is there.
  static const StateValue kFirst[] = {
      {RenderState::TexturePerspective, 1},
      {RenderState::AlphaBlendEnable, 1},
      {RenderState::SrcBlend, edgfx::kBlendBothSrcAlpha},
  };
  // Stage 0 multiplies texture by vertex colour, for colour and alpha alike. Stage 1's colour
  // operation is disabled, which ends the cascade there.
  static const StageValue kStages[] = {
      {0, StageState::TexCoordIndex, 0},
      {1, StageState::TexCoordIndex, 1},
      {0, StageState::MagFilter, edgfx::kFilterPoint},
      {0, StageState::MinFilter, edgfx::kFilterPoint},
      {1, StageState::MagFilter, edgfx::kFilterPoint},
      {1, StageState::MinFilter, edgfx::kFilterPoint},
      {0, StageState::Address, edgfx::kAddressClamp},
      {1, StageState::Address, edgfx::kAddressClamp},
      {0, StageState::ColorOp, edgfx::kOpModulate},
      {0, StageState::ColorArg1, edgfx::kArgTexture},
      {0, StageState::ColorArg2, edgfx::kArgDiffuse},
      {0, StageState::AlphaOp, edgfx::kOpModulate},
      {0, StageState::AlphaArg1, edgfx::kArgTexture},
      {0, StageState::AlphaArg2, edgfx::kArgDiffuse},
      {1, StageState::ColorOp, edgfx::kOpDisable},
      {1, StageState::ColorArg1, edgfx::kArgTexture},
      {1, StageState::ColorArg2, edgfx::kArgCurrent},
      {1, StageState::AlphaOp, edgfx::kOpModulate},
      {1, StageState::AlphaArg1, edgfx::kArgTexture},
      {1, StageState::AlphaArg2, edgfx::kArgDiffuse},
  };
  // The alpha test passes values above 0 only, so fully transparent pixels are dropped before they
  // can write depth and hide what is drawn behind them later.
  static const StateValue kWithDepth[] = {
      {RenderState::ZEnable, 1},
      {RenderState::ZWriteEnable, 1},
      {RenderState::ZFunc, edgfx::kCmpLessEqual},
      {RenderState::AlphaTestEnable, 1},
      {RenderState::AlphaFunc, edgfx::kCmpGreater},
      {RenderState::AlphaRef, 0},
      {RenderState::ColorKeyBlendEnable, 1},
  };
  static const StateValue kWithoutDepth[] = {
      {RenderState::ZEnable, 0},
      {RenderState::ZWriteEnable, 0},
  };
  static const StateValue kLast[] = {
      {RenderState::ShadeMode, edgfx::kShadeGouraud},
      {RenderState::FillMode, edgfx::kFillSolid},
      {RenderState::DitherEnable, 1},
      {RenderState::SpecularEnable, 1},
      {RenderState::CullMode, edgfx::kCullNone},
  };
  GraphicsState& g = Graphics();
  edgfx::Device3D* d = g.device;
  // These two are set even without a device; the device states are skipped then.
  g.defaultBlend = 1;
  g.defaultFilter = 1;
  if (!d) return;
  auto apply = [d](const auto& table) {
    for (const StateValue& s : table) edgfx::SetRenderState(d, s.state, s.value);
  };
  edgfx::SetTexture(d, 0, nullptr);
  apply(kFirst);
  for (const StageValue& s : kStages) edgfx::SetStageState(d, s.stage, s.state, s.value);
  if (g.depthBuffer) apply(kWithDepth);
  else apply(kWithoutDepth);
  apply(kLast);
}

// A failure returns 0 and leaves in the state what was made so far; ReleaseEditorGraphics or the
// next call here releases it.
int InitEditorGraphics(edgfx::Window* window, uint32_t mode, uint32_t flags, int width, int height,
                       int depth) {
  GraphicsState& g = Graphics();
  if (!window) window = edgfx::ActiveWindow();
  // Released from the top down: depth buffer, device and engine before the surfaces and the
  // display object they were built on.
  ReleaseRef(g.depthBuffer);
  edgfx::Release(g.device);
  g.device = nullptr;
  edgfx::Release(g.engine);
  g.engine = nullptr;
  if (g.table.count == 0) g.table.count = kSurfaceSlotCount;
  EmptySlots(g);

  if (!SetUpDirectDraw(window, mode, width, height, depth)) return 0;

  edgfx::Result r = edgfx::QueryEngine3D(g.display, &g.engine);
  if (r != edgfx::kOk) {
    RecordDirect3DError(r);
    return 0;
  }
  if (!g.deviceListStarted) {
    g.deviceCount = 0;
    g.deviceListStarted = true;
  }
  edgfx::EnumDevices(g.engine, OnDevice, &g);
  // Needs the device list just filled and the display object, whose colour depth it matches.
  // Success guarantees that selectedDevice is a valid index below.
  if (!SelectDevice()) return 0;

  bool fullScreen = (mode & kGraphicsFullScreen) != 0;
  SurfaceSlot& primary = g.table.slots[kPrimarySlot];
  edgfx::SurfaceDesc desc;
  desc.fields = edgfx::kDescCaps;
  desc.caps = edgfx::kCapsPrimarySurface | edgfx::kCaps3DDevice;
  if (mode == kGraphicsFullScreen) {
    desc.fields |= edgfx::kDescBackBufferCount;
    desc.caps |= edgfx::kCapsFlip | edgfx::kCapsComplex;
    desc.backBufferCount = 1;
  }
  r = edgfx::CreateSurface(g.display, desc, &primary.surface);
  if (r != edgfx::kOk) {
    RecordDirectDrawError(r);
    return 0;
  }
  ReadSurfaceDescription(kPrimarySlot, &primary.desc);

  SurfaceSlot& back = g.table.slots[kBackSlot];
  // Full screen, the back surface is fetched from the primary's flip chain. In a window it is a
  // separate offscreen surface of the requested size.
  if (fullScreen) {
    r = edgfx::GetAttachedSurface(primary.surface, edgfx::kCapsBackBuffer, &back.surface);
  } else {
    edgfx::SurfaceDesc bd;
    bd.fields = edgfx::kDescCaps | edgfx::kDescWidth | edgfx::kDescHeight;
    bd.width = width;
    bd.height = height;
    bd.caps = edgfx::kCapsOffscreenPlain | edgfx::kCaps3DDevice;
    r = edgfx::CreateSurface(g.display, bd, &back.surface);
  }
  if (r != edgfx::kOk) {
    RecordDirectDrawError(r);
    return 0;
  }
  ReadSurfaceDescription(kBackSlot, &back.desc);
  // A new surface's pixels are undefined, so the back surface is filled before anything shows it.
  edgfx::BltFx fill;
  edgfx::Blt(back.surface, nullptr, nullptr, nullptr, edgfx::kBltColorFill, &fill);

  // In a window the primary surface is the whole screen, so the clipper keeps blits inside the
  // window's visible area. Full screen it is optional and sits on the back surface.
  if (!fullScreen || (flags & kGraphicsBackClipper)) {
    edgfx::Clipper* clipper = nullptr;
    r = edgfx::CreateClipper(g.display, &clipper);
    if (r == edgfx::kOk) r = edgfx::SetClipperWindow(clipper, window);
    if (r == edgfx::kOk) r = edgfx::SetClipper(fullScreen ? back.surface : primary.surface, clipper);
    if (r != edgfx::kOk) {
      edgfx::Release(clipper);
      RecordDirectDrawError(r);
      return 0;
    }
    edgfx::Clipper*& slot = fullScreen ? g.backClipper : g.windowClippers[0];
    edgfx::Release(slot);
    slot = clipper;
  }

  const DeviceRecord& device = g.devices[g.selectedDevice];
  if (!g.depthListStarted) {
    g.depthFormatCount = 0;
    g.depthListStarted = true;
  }
  edgfx::EnumDepthFormats(g.engine, device.desc.deviceId, OnDepthFormat, &g);
  // The first 16-bit format wins, else entry 0 stands: depths 24, 16, 16 choose index 1, and 24,
  // 32 choose 0.
  g.chosenDepthFormat = 0;
  for (int i = 0; i < g.depthFormatCount; ++i) {
    if (g.depthFormats[i].bitCount == 16) {
      g.chosenDepthFormat = i;
      break;
    }
  }

  if (flags & kGraphicsDepthBuffer) {
    if (g.depthFormatCount == 0) return 0;
    edgfx::SurfaceDesc zd;
    zd.fields = edgfx::kDescCaps | edgfx::kDescWidth | edgfx::kDescHeight | edgfx::kDescPixelFormat;
    zd.width = width;
    zd.height = height;
    zd.caps = edgfx::kCapsZBuffer | edgfx::kCapsVideoMemory;
    zd.format = g.depthFormats[g.chosenDepthFormat];
    r = edgfx::CreateSurface(g.display, zd, &g.depthBuffer);
    // The depth buffer is attached before CreateDevice, so the device finds it on its render
    // target.
    if (r == edgfx::kOk) r = edgfx::AddAttachedSurface(back.surface, g.depthBuffer);
    if (r != edgfx::kOk) {
      RecordDirectDrawError(r);
      return 0;
    }
  }

  r = edgfx::CreateDevice(g.engine, device.desc.deviceId, back.surface, &g.device);
  // The software device is the fallback; selectedDevice still names the first choice then.
  if (r != edgfx::kOk) r = edgfx::CreateDevice(g.engine, edgfx::kSoftwareDeviceId, back.surface, &g.device);
  if (r != edgfx::kOk) {
    RecordDirect3DError(r);
    return 0;
  }
  g.renderTargetSlot = kBackSlot;

  g.textureFormatCount = 0;
  edgfx::EnumTextureFormats(g.device, OnTextureFormat, &g);

  r = edgfx::SetTransform(g.device, edgfx::TransformKind::View, kIdentity);
  if (r == edgfx::kOk) r = edgfx::SetTransform(g.device, edgfx::TransformKind::Projection, kProjection);
  if (r != edgfx::kOk) {
    RecordDirect3DError(r);
    return 0;
  }
  edgfx::SetTransform(g.device, edgfx::TransformKind::World, kIdentity);

  edgfx::Viewport vp;
  vp.width = width;
  vp.height = height;
  r = edgfx::SetViewport(g.device, vp);
  if (r != edgfx::kOk) {
    RecordDirect3DError(r);
    return 0;
  }
  // Must follow the depth buffer and device steps, since it reads both to choose its states.
  SetEditorDefaultRenderStates();
  ResetQuadBatch();

  CreateTextureSlot(kWorkTextureLargeSlot, 1024, 1024, 0);
  CreateTextureSlot(kWorkTextureSmallSlot, 256, 256, 0);
  return 1;
}

void ReleaseEditorGraphics() {
  GraphicsState& g = Graphics();
  if (g.table.count < 2) return;
  ReleaseRef(g.depthBuffer);
  edgfx::Release(g.device);
  g.device = nullptr;
  edgfx::Release(g.engine);
  g.engine = nullptr;
  ReleaseDisplayObjects(g);
  // With the count at 0, a second call returns at once.
  g.table.count = 0;
  g.window = nullptr;
}

// 1 means surfaces were lost and all of them came back. 0 covers both nothing lost and a failed
// restore, which stops the loop.
int RestoreLostSurfaces() {
  GraphicsState& g = Graphics();
  int restored = 0;
  for (int i = 0; i < g.table.count; ++i) {
    edgfx::Surface* s = g.table.slots[i].surface;
    if (!s || edgfx::IsLost(s) != edgfx::kErrSurfaceLost) continue;
    restored = 1;
    if (edgfx::Restore(s) != edgfx::kOk) return 0;
  }
  return restored;
}

int OnActivateApp() {
  // Restored surfaces have lost their pixels.
  if (RestoreLostSurfaces() == 1) UploadGraphics(Store());
  return 1;
}

int QueryDisplayMode(int32_t* width, int32_t* height, int32_t* depth) {
  GraphicsState& g = Graphics();
  bool temporary = false;
  edgfx::Display* d = QueryObject(g, &temporary);
  edgfx::DisplayMode mode;
  // Without an object the generic error only leads to the zeroed outputs; QueryObject has recorded
  // the real one, so it is not overwritten below.
  edgfx::Result r = d ? edgfx::GetDisplayMode(d, &mode) : edgfx::kErrGeneric;
  if (temporary) edgfx::Release(d);
  if (r != edgfx::kOk) {
    if (d) RecordDirectDrawError(r);
    *width = *height = *depth = 0;
    return 0;
  }
  *width = mode.width;
  *height = mode.height;
  *depth = mode.bitDepth;
  return 1;
}

int ListDisplayModes() {
  GraphicsState& g = Graphics();
  bool temporary = false;
  edgfx::Display* d = QueryObject(g, &temporary);
  if (!d) return 0;
  // Zeroed only once an object is at hand, so failing to get one keeps the earlier list.
  g.modeCount = 0;
  edgfx::Result r = edgfx::EnumDisplayModes(d, OnDisplayMode, &g);
  if (temporary) edgfx::Release(d);
  if (r != edgfx::kOk) {
    RecordDirectDrawError(r);
    return 0;
  }
  return 1;
}

edgfx::Point GetClientOrigin() { return edgfx::ClientOrigin(Graphics().window); }

}  // namespace editor
