#pragma once
// The editor's 2D/3D graphics device. Surfaces are CPU pixel buffers (size, row
// pitch, channel masks); the display object makes them, copies between them
// (scaled, mirrored, with a colour key), fills them and hands out one-pixel line
// drawing on them. The 3D device draws pre-transformed, textured and blended
// triangles with OpenGL into an off-screen target through EGL's surfaceless
// platform: a scene starts from the render target's pixels and ends with them read
// back. GL work happens only inside a scene, on the thread that began it.
//
// The primary surface stands for the screen: a copy onto it through a clipper
// bound to a window lands in that window's preview image (screen rectangle minus
// the window's client origin, clipped to the client area), which the toolkit shows.
//
// Every call reports failure as a result code, never by aborting. Objects are
// reference counted: Release drops one reference, the last one frees the object.
#include <cstdint>
#include <vector>

#include "host/result.h"
#include "host/window.h"

namespace edgfx {

using Result = host::Result;

// Result codes. The values are the ones the editor's error table is keyed by.
constexpr Result MakeCode(uint32_t code) { return static_cast<Result>(0x88760000u | code); }
constexpr Result kOk = host::kResultOk;
constexpr Result kErrGeneric = host::kResultFail;
constexpr Result kErrInvalidParams = host::kResultInvalidArg;
constexpr Result kErrOutOfMemory = host::kResultOutOfMemory;
constexpr Result kErrUnsupported = static_cast<Result>(0x80004001u);
constexpr Result kErrCannotAttachSurface = MakeCode(10);
constexpr Result kErrInvalidCaps = MakeCode(100);
constexpr Result kErrInvalidMode = MakeCode(120);
constexpr Result kErrInvalidObject = MakeCode(130);
constexpr Result kErrInvalidPixelFormat = MakeCode(145);
constexpr Result kErrInvalidRect = MakeCode(150);
constexpr Result kErrNo3D = MakeCode(170);
constexpr Result kErrNoCooperativeLevelSet = MakeCode(212);
constexpr Result kErrNoColorKey = MakeCode(215);
constexpr Result kErrNotFound = MakeCode(255);
constexpr Result kErrOutOfVideoMemory = MakeCode(380);
constexpr Result kErrSurfaceAlreadyAttached = MakeCode(410);
constexpr Result kErrSurfaceBusy = MakeCode(430);
constexpr Result kErrSurfaceLost = MakeCode(450);
constexpr Result kErrSurfaceNotAttached = MakeCode(460);
constexpr Result kErrTooBigHeight = MakeCode(470);
constexpr Result kErrTooBigSize = MakeCode(480);
constexpr Result kErrTooBigWidth = MakeCode(490);
constexpr Result kErrWasStillDrawing = MakeCode(540);
constexpr Result kErrNoDirectDrawHw = MakeCode(563);
constexpr Result kErrPrimarySurfaceAlreadyExists = MakeCode(564);
constexpr Result kErrNoHwnd = MakeCode(569);
constexpr Result kErrNotLocked = MakeCode(584);
constexpr Result kErrCantCreateDc = MakeCode(585);
constexpr Result kErrNoDc = MakeCode(586);
// 3D device codes (outside the display's table).
constexpr Result kErr3DInvalidCall = static_cast<Result>(0x88760BB8u);
constexpr Result kErr3DNoSceneOpen = static_cast<Result>(0x88760BB9u);
constexpr Result kErr3DSceneInUse = static_cast<Result>(0x88760BBAu);
constexpr Result kErr3DContext = static_cast<Result>(0x88760BBBu);

// The largest side of any surface.
constexpr int kMaxSurfaceSide = 8192;

struct Rect {
  int32_t left, top, right, bottom;  // right and bottom exclusive
};
struct Point {
  int32_t x, y;
};

// Pixel format flags.
enum : uint32_t {
  kPfAlphaPixels = 0x1,
  kPfAlpha = 0x2,
  kPfPaletteIndexed8 = 0x20,
  kPfRgb = 0x40,
  kPfZBuffer = 0x400,
};
struct PixelFormat {
  uint32_t flags = 0;
  uint32_t bitCount = 0;  // bits per pixel; the depth bits of a depth format
  uint32_t redMask = 0;   // the depth mask of a depth format
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  uint32_t alphaMask = 0;
};
bool operator==(const PixelFormat& a, const PixelFormat& b);

// Common formats.
PixelFormat FormatArgb8888();
PixelFormat FormatXrgb8888();
PixelFormat FormatRgb888();
PixelFormat FormatR5G6B5();
PixelFormat FormatX1R5G5B5();
PixelFormat FormatA1R5G5B5();
PixelFormat FormatA4R4G4B4();
PixelFormat FormatPalette8();
PixelFormat FormatDepth(uint32_t bits);

// Pixel conversion: one pixel of the format to and from 0xAARRGGBB. Formats
// without alpha read 255; palettised pixels read opaque black (no palette support).
uint32_t DecodePixel(const PixelFormat& format, const uint8_t* pixel);
void EncodePixel(const PixelFormat& format, uint32_t argb, uint8_t* pixel);

// Surface capabilities.
enum : uint32_t {
  kCapsBackBuffer = 0x4,
  kCapsComplex = 0x8,
  kCapsFlip = 0x10,
  kCapsOffscreenPlain = 0x40,
  kCapsPrimarySurface = 0x200,
  kCapsSystemMemory = 0x800,
  kCapsTexture = 0x1000,
  kCaps3DDevice = 0x2000,
  kCapsVideoMemory = 0x4000,
  kCapsZBuffer = 0x20000,
};
enum : uint32_t { kCaps2TextureManage = 0x10 };
// Which fields of a SurfaceDesc are given.
enum : uint32_t {
  kDescCaps = 0x1,
  kDescHeight = 0x2,
  kDescWidth = 0x4,
  kDescPitch = 0x8,
  kDescBackBufferCount = 0x20,
  kDescPixelFormat = 0x1000,
  kDescTextureStage = 0x100000,
};

struct SurfaceDesc {
  uint32_t fields = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;        // bytes from one row to the next
  void* pixels = nullptr;   // set by a lock
  uint32_t backBufferCount = 0;
  uint32_t textureStage = 0;
  PixelFormat format;
  uint32_t caps = 0;
  uint32_t caps2 = 0;
};

// Blit flags and effects.
enum : uint32_t {
  kBltColorFill = 0x400,
  kBltDdFx = 0x800,
  kBltKeySrc = 0x8000,
  kBltWait = 0x1000000,
};
enum : uint32_t { kFxMirrorLeftRight = 0x2, kFxMirrorUpDown = 0x4 };
struct BltFx {
  uint32_t fx = 0;          // mirror bits
  uint32_t fillColor = 0;   // raw pixel value in the destination's format
};

// Cooperative levels of the display object.
enum : uint32_t { kCoopFullscreen = 0x1, kCoopNormal = 0x8, kCoopExclusive = 0x10 };

struct DisplayMode {
  int32_t width = 0, height = 0, bitDepth = 0;
};

struct DeviceIdentifier {
  char driver[64] = {};
  char description[128] = {};
};

// Render bit depths and capability bits of a 3D device.
enum : uint32_t { kBitDepth32 = 0x100, kBitDepth16 = 0x400 };
enum : uint32_t { kDevCapsHwTransformAndLight = 0x10000, kDevCapsHwRasterization = 0x80000 };
// The software rasteriser every 3D object offers.
constexpr uint32_t kSoftwareDeviceId = 0x52474220u;

struct DeviceDesc {
  uint32_t deviceId = 0;
  uint32_t devCaps = 0;
  uint32_t renderBitDepths = 0;
  int32_t maxTextureWidth = 0;
  int32_t maxTextureHeight = 0;
};

// A window the toolkit shows: where its client area lies on the screen, and the
// image blits onto the primary surface land in (xRGB, client size, row-major).
struct Window;
// A window of `width` x `height` client pixels at screen position (x, y); it
// becomes the active window. Null when memory cannot be had.
Window* CreateWindow(int x, int y, int width, int height);
void DestroyWindow(Window* window);  // closes it and drops the caller's reference
Window* ActiveWindow();             // the last one made or activated that is still open
void ActivateWindow(Window* window);
bool IsWindowOpen(const Window* window);
void MoveWindow(Window* window, int x, int y, int width, int height);
Point ClientOrigin(const Window* window);  // screen position of client (0, 0)
Rect ClientRect(const Window* window);      // (0, 0, width, height)
// A pointer of the toolkit's own for the window (its owner for message boxes).
void SetWindowOwnerData(Window* window, void* data);
void* WindowOwnerData(const Window* window);
// The host window record the input layer takes for the same window.
host::WindowHandle HostWindow(const Window* window);
// A copy of the preview image (width x height pixels); the count of writes so far.
uint64_t CopyWindowImage(const Window* window, std::vector<uint32_t>* out, int* width, int* height);
// Called on the writing thread after each write into the image (null: none).
using ImageChanged = void (*)(Window* window, void* context);
void SetImageChangedCallback(Window* window, ImageChanged callback, void* context);
void ShowCursor(bool show);
bool CursorShown();

struct Display;
struct Surface;
struct Clipper;
struct DeviceContext;
struct Engine3D;
struct Device3D;

void AddRef(Display*);
void AddRef(Surface*);
void AddRef(Clipper*);
void AddRef(Engine3D*);
void AddRef(Device3D*);
void Release(Display*);
void Release(Surface*);
void Release(Clipper*);
void Release(Engine3D*);
void Release(Device3D*);

// The display object.
Result CreateDisplay(Display** out);
Result SetCooperativeLevel(Display* display, Window* window, uint32_t level);
using DisplayModeCallback = bool (*)(const DisplayMode& mode, void* context);  // false stops
Result EnumDisplayModes(Display* display, DisplayModeCallback callback, void* context);
Result GetDisplayMode(Display* display, DisplayMode* out);
Result SetDisplayMode(Display* display, int width, int height, int bitDepth);
Result GetDeviceIdentifier(Display* display, DeviceIdentifier* out);
// The primary needs a cooperative level and exists once per display.
Result CreateSurface(Display* display, const SurfaceDesc& desc, Surface** out);
Result CreateClipper(Display* display, Clipper** out);

Result SetClipperWindow(Clipper* clipper, Window* window);

Result GetSurfaceDesc(Surface* surface, SurfaceDesc* out);
// Locks the whole surface: out gets the description with pixels and pitch.
Result Lock(Surface* surface, SurfaceDesc* out);
Result Unlock(Surface* surface);
Result IsLost(Surface* surface);
Result Restore(Surface* surface);  // the pixels come back zeroed
// `fx` may be null unless kBltColorFill or kBltDdFx is given.
Result Blt(Surface* dest, const Rect* destRect, Surface* source, const Rect* sourceRect,
           uint32_t flags, const BltFx* fx);
Result SetColorKey(Surface* surface, uint32_t key);  // source colour key, raw pixel value
Result SetClipper(Surface* surface, Clipper* clipper);  // null detaches
Result GetAttachedSurface(Surface* surface, uint32_t caps, Surface** out);  // adds a reference
Result AddAttachedSurface(Surface* surface, Surface* attached);
// A count that grows with every change of the pixels.
uint64_t SurfaceSerial(const Surface* surface);

// Line drawing on a surface, one pixel wide; a line leaves out its end point.
Result GetDC(Surface* surface, DeviceContext** out);
Result ReleaseDC(Surface* surface, DeviceContext* dc);
// colour as 0x00BBGGRR; a surface without a selected pen draws black.
void SelectPen(DeviceContext* dc, uint32_t colorRef);
void MoveTo(DeviceContext* dc, int x, int y);
void LineTo(DeviceContext* dc, int x, int y);

// The 3D object of a display and its devices.
Result QueryEngine3D(Display* display, Engine3D** out);
using DeviceCallback = bool (*)(const char* description, const char* name,
                                const DeviceDesc& desc, void* context);  // false stops
Result EnumDevices(Engine3D* engine, DeviceCallback callback, void* context);
using FormatCallback = bool (*)(const PixelFormat& format, void* context);  // false stops
Result EnumDepthFormats(Engine3D* engine, uint32_t deviceId, FormatCallback callback, void* context);
// The target must be a 3D-capable surface.
Result CreateDevice(Engine3D* engine, uint32_t deviceId, Surface* target, Device3D** out);

Result GetCaps(Device3D* device, DeviceDesc* out);
Result EnumTextureFormats(Device3D* device, FormatCallback callback, void* context);

enum class TransformKind { World, View, Projection };
Result SetTransform(Device3D* device, TransformKind kind, const float matrix[16]);
struct Viewport {
  int32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};
Result SetViewport(Device3D* device, const Viewport& viewport);

enum class RenderState {
  TexturePerspective, AlphaBlendEnable, SrcBlend, DestBlend, ZEnable, ZWriteEnable, ZFunc,
  AlphaTestEnable, AlphaFunc, AlphaRef, ColorKeyBlendEnable, ShadeMode, FillMode,
  DitherEnable, SpecularEnable, CullMode, Count
};
enum : uint32_t {
  kBlendZero = 1, kBlendOne, kBlendSrcColor, kBlendInvSrcColor, kBlendSrcAlpha,
  kBlendInvSrcAlpha, kBlendDestAlpha, kBlendInvDestAlpha, kBlendDestColor,
  kBlendInvDestColor, kBlendSrcAlphaSat, kBlendBothSrcAlpha, kBlendBothInvSrcAlpha
};
enum : uint32_t {
  kCmpNever = 1, kCmpLess, kCmpEqual, kCmpLessEqual, kCmpGreater, kCmpNotEqual,
  kCmpGreaterEqual, kCmpAlways
};
enum : uint32_t { kShadeFlat = 1, kShadeGouraud = 2 };
enum : uint32_t { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };
enum : uint32_t { kCullNone = 1, kCullCw = 2, kCullCcw = 3 };
Result SetRenderState(Device3D* device, RenderState state, uint32_t value);
Result GetRenderState(Device3D* device, RenderState state, uint32_t* value);

enum class StageState {
  ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2, TexCoordIndex, Address,
  MagFilter, MinFilter, Count
};
enum : uint32_t { kOpDisable = 1, kOpSelectArg1, kOpSelectArg2, kOpModulate };
enum : uint32_t { kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2 };
enum : uint32_t { kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3 };
enum : uint32_t { kFilterPoint = 1, kFilterLinear = 2 };
constexpr int kStageCount = 2;
Result SetStageState(Device3D* device, int stage, StageState state, uint32_t value);
Result GetStageState(Device3D* device, int stage, StageState state, uint32_t* value);
// A texture surface (or null) for a stage.
Result SetTexture(Device3D* device, int stage, Surface* texture);
Result SetRenderTarget(Device3D* device, Surface* target);

// A scene holds the device for the calling thread until EndScene.
Result BeginScene(Device3D* device);
Result EndScene(Device3D* device);

// Pre-transformed vertices: x, y, z, rhw, diffuse, specular, tu1, tv1, tu2, tv2.
constexpr uint32_t kFvfTransformedTex2 = 0x2C4;
struct TransformedVertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;  // 0xAARRGGBB
  float tu1, tv1, tu2, tv2;
};
static_assert(sizeof(TransformedVertex) == 40);
enum class Primitive { TriangleList = 4 };
enum : uint32_t { kDrawWait = 0x1 };
// Draws inside the scene of the calling thread.
Result DrawIndexedPrimitive(Device3D* device, Primitive primitive, uint32_t fvf,
                            const TransformedVertex* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, uint32_t flags);

}  // namespace edgfx
