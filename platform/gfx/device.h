#pragma once
// The 3D device: the runtime that reports the display and makes devices, and the
// device that binds render targets, sets states and draws pre-transformed
// vertices. The OpenGL device makes GPU objects only on the thread that created it
// (the main thread); textures may be made, locked and released on any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/texture.h"
#include "gfx/types.h"

struct SDL_Window;

namespace gfx {

enum class SwapEffect : uint32_t { Discard = 1, Flip = 2, Copy = 3 };
enum class PresentInterval : uint32_t { Default = 0, One = 1, Immediate = 0x80000000u };

// Behaviour flags of device creation (recorded; both run the same here).
constexpr uint32_t kCreateMultithreaded = 0x04;
constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20;
constexpr uint32_t kCreateMixedVertexProcessing = 0x80;

struct PresentParams {
  int backBufferWidth = 640;
  int backBufferHeight = 480;
  Format backBufferFormat = Format::X8R8G8B8;
  int backBufferCount = 1;
  uint32_t multiSampleType = 0;
  SwapEffect swapEffect = SwapEffect::Discard;
  SDL_Window* window = nullptr;
  bool windowed = false;
  bool autoDepthStencil = true;
  Format autoDepthStencilFormat = Format::D16;
  uint32_t flags = 0;
  int refreshRate = 0;
  PresentInterval presentInterval = PresentInterval::One;
};

// Run options of the board for the device. Saving presented frames: the presents
// whose frame number is listed are written as `frame-NNNNNN.png` into the folder.
// Without drawing, clears, draws and the present's copy to the window do nothing
// (for long headless runs of the game's flow; captures then hold no picture).
struct CaptureOptions {
  std::vector<int> frames;
  std::string dir;
  bool drawing = true;
};

struct AdapterIdentifier {
  char driver[512] = {};
  char description[512] = {};
  uint32_t vendorId = 0;
  uint32_t deviceId = 0;
};

// Texture stages a draw may sample: the fixed-function stages use stage 0 (stage
// states exist for stages 0 and 1); programs may read every stage.
constexpr int kMaxSamplerStages = 8;

// A shader program of a device: the device's own vertex stage (pre-transformed
// vertices as the fixed-function draws take them) and a fragment stage of the
// caller's. The vertex stage hands the fragment stage
//   in vec4 vDiffuse; in vec4 vSpecular; in vec2 vUv;
// and gl_FragCoord.xy is the pixel of the bound target 0 (row 0 at the top). The
// device sets `uTarget` and, when the fragment stage declares `uniform bool uHasTex`,
// whether stage 0 holds a texture. The fragment stage writes
// `layout(location = i) out vec4 ...` for each target i of its output mask.
// Uniform values are kept by the program and sent with every draw that uses it.
class Program {
 public:
  virtual uint32_t addRef() = 0;
  virtual uint32_t release() = 0;
  // Float, vec2, vec3 and vec4 uniforms take 1 to 4 floats; int, bool and sampler
  // uniforms (a sampler takes its stage) one int. kResultFail when the program has
  // no active uniform of that name (the compiler drops unused ones), kErrInvalidCall
  // for a count that does not fit the uniform's type.
  virtual Result setFloats(const char* name, const float* values, int count) = 0;
  virtual Result setInt(const char* name, int value) = 0;
  // True when the program has an active uniform of that name.
  virtual bool hasUniform(const char* name) const = 0;

 protected:
  virtual ~Program() = default;
};

struct DeviceCaps {
  int maxTextureWidth = 0;
  int maxTextureHeight = 0;
  int numSimultaneousRenderTargets = 0;
  int maxAnisotropy = 0;
};

class Device {
 public:
  virtual ~Device() = default;

  // kResultOk while the device can draw (it is never lost here).
  virtual Result testCooperativeLevel() = 0;

  // Resources (any thread).
  virtual Result createTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                               Texture** out) = 0;
  virtual Result createDepthStencilSurface(int width, int height, Format format, Surface** out) = 0;
  // The device lets the GPU copies of managed textures go (they come back on use).
  virtual void evictManagedResources() = 0;

  // Targets. Binding render target 0 also resets the viewport to its full size.
  virtual Result getBackBuffer(Surface** out) = 0;
  virtual Result setRenderTarget(int index, Surface* surface) = 0;
  virtual Result getRenderTarget(int index, Surface** out) = 0;
  // The surface bound as render target `index`, without a reference (null when none or
  // for a bad index): only to note which target is bound, never to use it afterwards.
  virtual Surface* boundRenderTarget(int index) = 0;
  virtual Result setDepthStencilSurface(Surface* surface) = 0;
  virtual Result getDepthStencilSurface(Surface** out) = 0;
  virtual Result setViewport(const Viewport& vp) = 0;
  virtual Result getViewport(Viewport* out) = 0;

  // Scenes and drawing (main thread).
  virtual Result beginScene() = 0;
  virtual Result endScene() = 0;
  // Clears the viewport of every bound render target (kClearTarget) and the depth
  // buffer (kClearZBuffer, kClearStencil).
  virtual Result clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
  virtual Result setRenderState(RenderState state, uint32_t value) = 0;
  virtual Result getRenderState(RenderState state, uint32_t* value) = 0;
  virtual Result setTextureStageState(int stage, StageState state, uint32_t value) = 0;
  virtual Result getTextureStageState(int stage, StageState state, uint32_t* value) = 0;
  virtual Result setSamplerState(int sampler, SamplerState state, uint32_t value) = 0;
  virtual Result getSamplerState(int sampler, SamplerState state, uint32_t* value) = 0;
  virtual Result setTexture(int stage, Texture* texture) = 0;
  virtual Result setVertexFormat(uint32_t fvf) = 0;
  // Draws indexed primitives from caller memory: 32-bit indices into `vertices`,
  // `stride` bytes apart, in the device's one vertex format.
  virtual Result drawIndexedUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t primitiveCount,
                               const uint32_t* indices, const void* vertices, uint32_t stride) = 0;

  // Programmable stages (main thread). `createProgram` compiles a fragment stage
  // (GLSL 3.30 core, whole source) with the device's vertex stage; `outputs` has bit
  // i set for each target the stage writes. kErrInvalidCall with the compiler's
  // words in `log` when it does not build; kErrNotAvailable on a device without
  // programs. While a program is set, draws run it instead of the fixed-function
  // stages: every stage's texture is bound (a texture that is also a bound target is
  // read from a copy made just before the draw), blending applies to target 0, and
  // the other targets of the output mask that are bound are written as they come.
  virtual Result createProgram(const char* fragmentSource, uint32_t outputs, Program** out, std::string* log) {
    if (out) *out = nullptr;
    if (log) *log = "no programmable stages";
    return kErrNotAvailable;
  }
  // Null returns to the fixed-function stages. The device holds a reference.
  virtual Result setProgram(Program* program) { return program ? kErrNotAvailable : kResultOk; }

  // Shows the back buffer. `frameNumber` names the frame for captures (-1: the
  // count of presents so far).
  virtual Result present(int64_t frameNumber) = 0;

  // Copies one surface into another, converting the format; the overlap of the two
  // sizes is copied and the rest of the destination becomes transparent black.
  // Render targets take part through the GPU (main thread).
  virtual Result copySurface(Surface* src, Surface* dst) = 0;
  // Reads a whole surface as ARGB words, rows top to bottom (render targets on the
  // main thread).
  virtual Result readSurface(Surface* src, std::vector<uint32_t>* argb) = 0;
};

// The graphics runtime: display information and device creation.
class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual Result getAdapterDisplayMode(int adapter, DisplayMode* out) = 0;
  virtual Result getAdapterIdentifier(int adapter, AdapterIdentifier* out) = 0;
  virtual int getAdapterModeCount(int adapter, Format format) = 0;
  virtual Result enumAdapterModes(int adapter, Format format, int index, DisplayMode* out) = 0;
  virtual Result getDeviceCaps(int adapter, DeviceCaps* out) = 0;
  // kResultOk when a device can show `backBufferFormat` on a display of `displayFormat`.
  virtual Result checkDeviceType(int adapter, Format displayFormat, Format backBufferFormat, bool windowed) = 0;
  // kResultOk when a resource of the format and usage can be made.
  virtual Result checkDeviceFormat(int adapter, Format adapterFormat, uint32_t usage, ResourceType type,
                                   Format format) = 0;
  virtual Result createDevice(int adapter, SDL_Window* focusWindow, uint32_t behaviour, PresentParams* params,
                              const CaptureOptions* capture, Device** out) = 0;
};

// The OpenGL runtime (starts SDL's video); null when there is no video.
Runtime* CreateRuntime();

}  // namespace gfx
