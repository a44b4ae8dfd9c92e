#pragma once
// The editor's graphics layer: one process-wide set of display and 3D objects made
// for the main dialog's window, the numbered surface slots every drawing works on,
// the chosen 3D device with its default render state, the restore after surfaces
// were lost, and the last failure of each kind as a code and a text.
//
// Plain functions over process-wide state; 1 (or a pointer) is success, 0 (or
// null) failure. Nothing here shows a message but the start-up warning when the
// display object cannot be made.
#include <atomic>
#include <cstdint>

#include "editorgfx/editorgfx.h"

namespace editor {

// InitEditorGraphics mode bits.
constexpr uint32_t kGraphicsFullScreen = 0x1;
constexpr uint32_t kGraphicsKeepWindow = 0x10000000;  // keep style, size, place; no depth
// InitEditorGraphics flags bits.
constexpr uint32_t kGraphicsBackClipper = 0x1;   // full screen: a clipper on the back surface
constexpr uint32_t kGraphicsDepthBuffer = 0x10000000;

constexpr int kSurfaceSlotCount = 2200;
constexpr int kPrimarySlot = 0;
constexpr int kBackSlot = 1;
constexpr int kSnapshotSlot = 2;
constexpr int kPreviewSlot = 3;
constexpr int kWorkTextureSmallSlot = 2190;
constexpr int kWorkTextureLargeSlot = 2191;
constexpr int kMaxDeviceRecords = 5;
constexpr int kMaxDepthFormats = 5;
constexpr int kMaxTextureFormats = 30;
constexpr int kMaxDisplayModes = 100;
constexpr int kWindowClipperCount = 10;

struct SurfaceSlot {
  edgfx::Surface* surface;   // null when empty
  edgfx::SurfaceDesc desc;   // read back at creation; a lock sets pixels and pitch
};

struct SurfaceSlotTable {
  int32_t count;  // 2200 once set up, 0 after release
  SurfaceSlot slots[kSurfaceSlotCount];
};

struct DeviceRecord {
  char description[100];
  char name[28];
  int32_t hardware;
  int32_t transformAndLight;
  edgfx::DeviceDesc desc;
};

struct TextureFormatEntry {
  int32_t formatCode;  // 0: not one of the known formats
  edgfx::PixelFormat format;
};

struct DisplayModeEntry {
  int32_t width, height, bitDepth;
};

struct GraphicsError {
  int32_t code;
  char text[256];
};

struct AngleTables {
  float sine[360];
  float cosine[360];
  float tangent[360];
};

struct GraphicsState {
  edgfx::Window* window;
  edgfx::Display* display;
  edgfx::Engine3D* engine;
  edgfx::Device3D* device;
  edgfx::Surface* depthBuffer;
  int32_t flipChain;
  edgfx::Clipper* windowClippers[kWindowClipperCount];
  edgfx::Clipper* backClipper;
  SurfaceSlotTable table;
  DeviceRecord devices[kMaxDeviceRecords];
  int32_t deviceCount;
  int32_t selectedDevice;  // -1 when none fits
  bool deviceListStarted;  // the list is cleared on the program's first enumeration only
  edgfx::PixelFormat depthFormats[kMaxDepthFormats];
  int32_t depthFormatCount;
  int32_t chosenDepthFormat;
  bool depthListStarted;
  TextureFormatEntry textureFormats[kMaxTextureFormats];
  int32_t textureFormatCount;
  DisplayModeEntry modes[kMaxDisplayModes];
  int32_t modeCount;
  AngleTables angles;
  GraphicsError lastDirectDrawError;
  GraphicsError lastDirect3DError;
  edgfx::BltFx fillFx;    // the fill colour of FillSurfaceSlot
  edgfx::BltFx mirrorFx;  // the mirror mode of BlitSurfaceSlot
  // Set by the dialog thread and the playback thread.
  std::atomic<int32_t> renderTargetSlot;  // 1 at program start
  std::atomic<int32_t> previewSuspended;
  uint8_t defaultBlend;
  uint8_t defaultFilter;
  int64_t timerFrequency;
  int64_t timerStart;
};

// The process-wide state.
GraphicsState& Graphics();

// Sets up for `window` (null: the active window), which must stay open until the
// release. The main dialog calls it with
// (its window, kGraphicsKeepWindow, kGraphicsBackClipper, 640, 480, 16).
int InitEditorGraphics(edgfx::Window* window, uint32_t mode, uint32_t flags, int width, int height,
                       int depth);
// Releases everything; harmless when nothing is set up.
void ReleaseEditorGraphics();
// 1 when at least one slot's surface had been lost and was restored.
int RestoreLostSurfaces();
// The activation handler: restores, and after a restore uploads the graphics again.
int OnActivateApp();
int QueryDisplayMode(int32_t* width, int32_t* height, int32_t* depth);
int ListDisplayModes();
const char* DirectDrawErrorText(int32_t code);
edgfx::Point GetClientOrigin();

// Steps of the set-up, also used on their own.
int SetUpDirectDraw(edgfx::Window* window, uint32_t mode, int width, int height, int depth);
int SelectDevice();
void SetEditorDefaultRenderStates();

// Fill a last-error record with a code and its text.
void RecordDirectDrawError(int32_t code);
void RecordDirect3DError(int32_t code);

}  // namespace editor
