// The device on OpenGL 3.3 core. Render targets are textures attached to one
// framebuffer object; they store rows top to bottom, so the framebuffer's row r is
// screen row r and CPU textures upload without flipping. The back buffer is such a
// target of its own size, stretched to the window when presented.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>

#include "gfx/device.h"
#include "gfx/format.h"
#include "gfx/png.h"
#include "gfx/test_hooks.h"
#include "host/process.h"
#include "host/clock.h"
#include "host/window.h"

namespace gfx {

namespace {

constexpr int kMaxTargets = 3;
constexpr int kStages = 2;
constexpr int kSamplers = kMaxSamplerStages;

// Turns target pixels into clip space. On a target 640 wide, x = 0 becomes 0.5 / 640 * 2 - 1, the
// centre of the first column. The position's w holds a reciprocal: multiplying by 1 / w before GL
// divides it out keeps the pixel position and gives perspective-correct interpolation, and a zero
// is taken as 1. Depth 0..1 is widened to GL's -1..1. Y is not negated, since row 0 of a target is
// the top row.
const char kVertexShader[] = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aUv;
uniform vec2 uTarget;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vUv;
void main() {
  // Screen pixel centres sit on integer coordinates; GL's sit half a pixel further.
  float w = (aPos.w == 0.0) ? 1.0 : 1.0 / aPos.w;
  vec2 ndc = (aPos.xy + 0.5) / uTarget * 2.0 - 1.0;
  gl_Position = vec4(ndc * w, (aPos.z * 2.0 - 1.0) * w, w);
  vDiffuse = aDiffuse;
  vSpecular = aSpecular;
  vUv = aUv;
}
)";

// The fixed-function fragment stage. The stage settings it branches on are names that
// the generic program binds to uniforms and a program made for one setting to
// constants, which the shader compiler folds away.
const char kFragmentGenericHead[] = R"(#version 330 core
uniform bool uHasTex;
uniform int uColorOp;
uniform int uColorArg1;
uniform int uColorArg2;
uniform int uAlphaOp;
uniform int uAlphaArg1;
uniform int uAlphaArg2;
uniform bool uSpecular;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
#define HAS_TEX uHasTex
#define COLOR_OP uColorOp
#define COLOR_ARG1 uColorArg1
#define COLOR_ARG2 uColorArg2
#define ALPHA_OP uAlphaOp
#define ALPHA_ARG1 uAlphaArg1
#define ALPHA_ARG2 uAlphaArg2
#define SPECULAR uSpecular
#define ALPHA_TEST uAlphaTest
#define ALPHA_FUNC uAlphaFunc
#define CLAMP true
)";

// Shared by the generic and the specialised programs; the head placed before it defines the
// capitalised names. A missing texture reads as white. Colour op 1 passes the diffuse colour
// through, its alpha included. The alpha test rounds alpha to 0..255 before comparing, so tests
// for equality work on whole numbers against uAlphaRef, which uses the same scale.
const char kFragmentBody[] = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vUv;
uniform sampler2D uTex;
uniform float uAlphaRef;
layout(location = 0) out vec4 oColor;

vec4 Arg(int a, vec4 t) {
  int sel = a & 7;
  if (sel == 2) return t;
  if (sel == 4) return vSpecular;
  return vDiffuse;
}

vec4 Op(int op, vec4 a1, vec4 a2) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 5) return a1 * a2 * 2.0;
  if (op == 6) return a1 * a2 * 4.0;
  if (op == 7) return a1 + a2;
  return a1 * a2;
}

bool Pass(int f, float a, float ref) {
  if (f == 1) return false;
  if (f == 2) return a < ref;
  if (f == 3) return a == ref;
  if (f == 4) return a <= ref;
  if (f == 5) return a > ref;
  if (f == 6) return a != ref;
  if (f == 7) return a >= ref;
  return true;
}

void main() {
  vec4 t = HAS_TEX ? texture(uTex, vUv) : vec4(1.0);
  vec4 c = vDiffuse;
  if (COLOR_OP != 1) c.rgb = Op(COLOR_OP, Arg(COLOR_ARG1, t), Arg(COLOR_ARG2, t)).rgb;
  if (ALPHA_OP != 1 && COLOR_OP != 1) c.a = Op(ALPHA_OP, Arg(ALPHA_ARG1, t), Arg(ALPHA_ARG2, t)).a;
  if (CLAMP) c = clamp(c, 0.0, 1.0);
  if (SPECULAR) c.rgb = min(c.rgb + vSpecular.rgb, vec3(1.0));
  if (ALPHA_TEST && !Pass(ALPHA_FUNC, floor(c.a * 255.0 + 0.5), uAlphaRef)) discard;
  oColor = c;
}
)";

// The stage settings the fixed-function fragment stage branches on, each reduced to
// the cases the shader tells apart (so that settings drawing alike share a program).
// Every input lies in [0, 1] and targets are fixed-point, which clamp what they blend
// and store: only the ops that can leave [0, 1] need the clamp, for the alpha test.
struct FixedStage {
  bool hasTex = false;
  int colorOp = 0, colorArg1 = 0, colorArg2 = 0, alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
  bool specular = false, alphaTest = false;
  int alphaFunc = 0;

  // Ops the shader has no case for end in its plain multiply, as op 4 does, so they share number 4
  // and one program.
  static int CanonicalOp(uint32_t op) { return (op >= 1 && op <= 7 && op != 4) ? static_cast<int>(op) : 4; }
  // Mirrors Arg in the shader: the low three bits select texture (2) or specular (4), and other
  // values mean diffuse, stored as 0.
  static int CanonicalArg(uint32_t a) { return (a & 7) == 2 ? 2 : (a & 7) == 4 ? 4 : 0; }
  uint32_t key() const {
    // Packs the settings into separate bit fields: three bits for an op or argument, four for the
    // alpha function, which reaches 8. Texture on, colour op 4 with arguments 2 and 0, alpha op 2
    // with arguments 2 and 0 gives 1 + 8 + 32 + 2048 + 16384 = 18473. The canonical values must
    // fit their fields, or two settings would share a key.
    return uint32_t(hasTex) | uint32_t(colorOp) << 1 | uint32_t(colorArg1) << 4 | uint32_t(colorArg2) << 7 |
           uint32_t(alphaOp) << 10 | uint32_t(alphaArg1) << 13 | uint32_t(alphaArg2) << 16 | uint32_t(specular) << 19 |
           uint32_t(alphaTest) << 20 | uint32_t(alphaFunc) << 21;
  }
  // Ops 5, 6 and 7 scale or add and can pass 1; the lower ones select or multiply values already
  // within range.
  static bool Exceeds(int op) { return op >= 5; }
  // The head of a program made for these settings.
  std::string head() const {
    // The longest text these settings give is 251 characters, so the buffer does not cut it off.
    char text[512];
    std::snprintf(text, sizeof text,
                  "#version 330 core\n#define HAS_TEX %s\n#define COLOR_OP %d\n#define COLOR_ARG1 %d\n"
                  "#define COLOR_ARG2 %d\n#define ALPHA_OP %d\n#define ALPHA_ARG1 %d\n#define ALPHA_ARG2 %d\n"
                  "#define SPECULAR %s\n#define ALPHA_TEST %s\n#define ALPHA_FUNC %d\n#define CLAMP %s\n",
                  hasTex ? "true" : "false", colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2,
                  specular ? "true" : "false", alphaTest ? "true" : "false", alphaFunc,
                  Exceeds(colorOp) || Exceeds(alphaOp) ? "true" : "false");
    return text;
  }
};

// Programs made for single settings, at most this many; other settings draw with the
// generic program.
constexpr size_t kMaxFixedPrograms = 32;

// A program of the fixed-function stage and its uniforms (-1: folded into the program).
struct FixedProgram {
  // Stays 0 when the program could not be built, which fixedProgram takes as a sign to use the
  // generic one.
  GLuint name = 0;
  // GL ignores a uniform call with location -1, so callers may set a uniform that was folded away.
  GLint uTarget = -1, uHasTex = -1, uColorOp = -1, uColorArg1 = -1, uColorArg2 = -1, uAlphaOp = -1, uAlphaArg1 = -1,
        uAlphaArg2 = -1, uSpecular = -1, uAlphaTest = -1, uAlphaFunc = -1, uAlphaRef = -1, uTex = -1;
};

// Unknown factors act as One.
GLenum GlBlendFactor(uint32_t b) {
  switch (static_cast<Blend>(b)) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return GL_DST_ALPHA;
    case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return GL_DST_COLOR;
    case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// Source and destination factors, with the two "both" forms expanded.
void GlBlendPair(uint32_t src, uint32_t dst, GLenum* s, GLenum* d) {
  // A "both" value in the source factor sets the two factors together, and the destination value
  // is ignored.
  if (src == static_cast<uint32_t>(Blend::BothSrcAlpha)) {
    *s = GL_SRC_ALPHA;
    *d = GL_ONE_MINUS_SRC_ALPHA;
  } else if (src == static_cast<uint32_t>(Blend::BothInvSrcAlpha)) {
    *s = GL_ONE_MINUS_SRC_ALPHA;
    *d = GL_SRC_ALPHA;
  } else {
    *s = GlBlendFactor(src);
    *d = GlBlendFactor(dst);
  }
}

GLenum GlBlendOp(uint32_t op) {
  switch (static_cast<BlendOp>(op)) {
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum GlCompare(uint32_t f) {
  switch (static_cast<CompareFunc>(f)) {
    case CompareFunc::Never: return GL_NEVER;
    case CompareFunc::Less: return GL_LESS;
    case CompareFunc::Equal: return GL_EQUAL;
    case CompareFunc::LessEqual: return GL_LEQUAL;
    case CompareFunc::Greater: return GL_GREATER;
    case CompareFunc::NotEqual: return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// The internal format is the GPU's storage, format and type describe the pixels handed over, and
// the swizzle says what the shader sees in each channel.
struct GlTexFormat {
  GLenum internal;
  GLenum format;
  GLenum type;
  GLint swizzle[4];
  int align;
};

// How a texture of a format lives on the GPU.
GlTexFormat GlFormatFor(Format f, bool renderTarget) {
  const GLint rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  // Reads alpha as 1 for formats without it, whatever the stored channel holds.
  const GLint rgb1[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
  auto make = [](GLenum i, GLenum fm, GLenum t, const GLint* sw, int al) {
    GlTexFormat g{i, fm, t, {sw[0], sw[1], sw[2], sw[3]}, al};
    return g;
  };
  // Targets exchange pixels with the CPU as 32-bit ARGB words, so their transfer layout is the
  // same for each format and GL converts to the narrower storage.
  if (renderTarget) {
    switch (f) {
      case Format::X8R8G8B8: return make(GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, rgb1, 4);
      case Format::R5G6B5: return make(GL_RGB565, GL_BGRA, GL_UNSIGNED_BYTE, rgb1, 4);
      // The storage has an alpha bit the format does not; the swizzle hides it from shaders, and
      // readSurface fills it in for CPU reads.
      case Format::X1R5G5B5: return make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_BYTE, rgb1, 4);
      case Format::A1R5G5B5: return make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_BYTE, rgba, 4);
      case Format::A4R4G4B4: return make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_BYTE, rgba, 4);
      default: return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, rgba, 4);
    }
  }
  switch (f) {
    case Format::A8R8G8B8: return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, rgba, 4);
    case Format::X8R8G8B8: return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, rgb1, 4);
    case Format::A8B8G8R8: return make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, rgba, 4);
    case Format::X8B8G8R8: return make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, rgb1, 4);
    case Format::R8G8B8: return make(GL_RGBA8, GL_BGR, GL_UNSIGNED_BYTE, rgb1, 1);
    case Format::R5G6B5: return make(GL_RGBA8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rgb1, 2);
    // The reversed packed type with BGRA puts blue in the low five bits and alpha in the top bit,
    // the layout of the CPU pixels. The same type serves A1R5G5B5, where the alpha bit stays
    // visible.
    case Format::X1R5G5B5: return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, rgb1, 2);
    case Format::A1R5G5B5: return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, rgba, 2);
    case Format::A4R4G4B4: return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, rgba, 2);
    case Format::X4R4G4B4: return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, rgb1, 2);
    case Format::A8: {
      // The single stored channel is shown as alpha over black, as the CPU decoder does.
      const GLint a[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
      return make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, a, 1);
    }
    case Format::L8: {
      const GLint l[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
      return make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, l, 1);
    }
    case Format::A8L8: {
      // The first byte is luminance and the second alpha; GL stores them as red and green.
      const GLint la[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
      return make(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, la, 2);
    }
    default:  // compressed: decoded to ARGB words before the upload
      return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, rgba, 4);
  }
}

// The formats FormatHasStencil accepts fall to the default and get a combined buffer.
// prepareTargets depends on this when it picks the attachment point, so the two functions must
// change together.
GLenum GlDepthFormat(Format f) {
  switch (f) {
    case Format::D16:
    case Format::D16_LOCKABLE:
      return GL_DEPTH_COMPONENT16;
    case Format::D32:
    case Format::D24X8:
      return GL_DEPTH_COMPONENT24;
    default:
      return GL_DEPTH24_STENCIL8;
  }
}

bool FormatHasStencil(Format f) {
  return f == Format::D24S8 || f == Format::D24X4S4 || f == Format::D15S1 || f == Format::D24FS8;
}

class GlDevice;

// A program of the caller's fragment stage: the GL program, its active uniforms and
// the values set on them.
class GlProgram final : public Program {
 public:
  explicit GlProgram(GlDevice* device) : device_(device) {}
  uint32_t addRef() override { return ++refs_; }
  uint32_t release() override;
  Result setFloats(const char* name, const float* values, int count) override;
  Result setInt(const char* name, int value) override;
  // The device's own uTarget and uHasTex are not in the map, so they are reported as absent. The
  // transparent comparison lets the name be looked up without building a string.
  bool hasUniform(const char* name) const override { return name && uniforms_.count(std::string_view(name)) != 0; }

  struct Uniform {
    GLint location = -1;
    GLenum type = 0;
    float f[4] = {};
    int i = 0;
    // Until a value is set nothing is sent, and the uniform keeps the value GLSL gave it at link
    // time.
    bool set = false;
  };
  // Sends every value set so far (the program is in use).
  void apply() const;

  GlDevice* device_;  // null once the device is gone
  GLuint name = 0;
  GLint uTarget = -1, uHasTex = -1;
  // Bit i stands for target i; draws use it to choose which bound targets to write.
  uint32_t outputs = 1;
  std::map<std::string, Uniform, std::less<>> uniforms_;

 private:
  // Not public, so a program ends through release() and cannot be deleted past its count.
  ~GlProgram() override = default;
  // Starts at one for the caller of createProgram.
  std::atomic<uint32_t> refs_{1};
};

// The GPU side of one texture.
class GpuTexture final : public DeviceResource {
 public:
  GpuTexture(GlDevice* device, Texture* texture) : device_(device), texture_(texture) {}
  void textureGone() override;

  GlDevice* device_;
  Texture* texture_;
  GLuint name = 0;  // texture, or renderbuffer for depth buffers
  bool renderbuffer = false;
  // The version of the texture's pixels the GPU copy holds; upload compares it with the current
  // version to skip needless transfers.
  uint64_t uploaded = 0;
};

// Setters record states and bindings, and GL sees them at the next draw. A draw runs enter (make
// the context current, free retired names), prepareTargets (attach the targets), stageTexture
// (upload or copy what is sampled) and applyStates, in that order, because the middle steps
// disturb GL state the last one sets. Textures and programs may be released on other threads, so
// their GL names are queued and deleted in enter.
class GlDevice final : public Device {
 public:
  GlDevice() = default;
  ~GlDevice() override;

  Result init(SDL_Window* window, const PresentParams& pp, const CaptureOptions* capture);

  Result testCooperativeLevel() override { return kResultOk; }
  Result createTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                       Texture** out) override;
  Result createDepthStencilSurface(int width, int height, Format format, Surface** out) override;
  // Just a request: the GPU copies are dropped in the next enter, on the thread that owns the
  // context.
  void evictManagedResources() override { evictRequested_ = true; }

  Result getBackBuffer(Surface** out) override;
  Result setRenderTarget(int index, Surface* surface) override;
  Result getRenderTarget(int index, Surface** out) override;
  Surface* boundRenderTarget(int index) override;
  Result setDepthStencilSurface(Surface* surface) override;
  Result getDepthStencilSurface(Surface** out) override;
  Result setViewport(const Viewport& vp) override;
  Result getViewport(Viewport* out) override;

  Result beginScene() override;
  Result endScene() override;
  Result clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
  Result setRenderState(RenderState state, uint32_t value) override;
  Result getRenderState(RenderState state, uint32_t* value) override;
  Result setTextureStageState(int stage, StageState state, uint32_t value) override;
  Result getTextureStageState(int stage, StageState state, uint32_t* value) override;
  Result setSamplerState(int sampler, SamplerState state, uint32_t value) override;
  Result getSamplerState(int sampler, SamplerState state, uint32_t* value) override;
  Result setTexture(int stage, Texture* texture) override;
  Result setVertexFormat(uint32_t fvf) override;
  Result drawIndexedUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t primitiveCount,
                       const uint32_t* indices, const void* vertices, uint32_t stride) override;
  Result present(int64_t frameNumber) override;
  Result copySurface(Surface* src, Surface* dst) override;
  Result readSurface(Surface* src, std::vector<uint32_t>* argb) override;

  Result createProgram(const char* fragmentSource, uint32_t outputs, Program** out, std::string* log) override;
  Result setProgram(Program* program) override;

  // Called from any thread when a texture with a GPU side goes.
  void retire(GpuTexture* g);
  // Called when a program's last reference goes.
  void retireProgram(GlProgram* p);

 private:
  bool onThread() const { return std::this_thread::get_id() == thread_; }
  void enter();
  GpuTexture* gpuFor(Texture* t);
  bool upload(GpuTexture* g);
  bool prepareTargets();
  void applyStates(bool hasTex, bool specular);
  const FixedProgram* fixedProgram(const FixedStage& stage);
  GLuint samplerFor(int stage);
  GLuint feedbackCopy(GpuTexture* g, const SurfaceDesc& d, int stage);
  GLuint stageTexture(int stage);
  void attachForRead(GpuTexture* g);
  void savePresented(int64_t frame);
  void pace();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  // Set in init; clears, draws, presents and program creation are refused on another thread.
  std::thread::id thread_;
  PresentParams params_;
  CaptureOptions capture_;
  int64_t presentCount_ = 0;
  std::chrono::steady_clock::time_point lastPresent_{};
  bool presentedOnce_ = false;

  Texture* backBuffer_ = nullptr;
  // Bindings (references held). The depth buffer may be swapped by texture creation
  // on a loader thread, so bindings are guarded.
  std::mutex bindLock_;
  // bindLock_ may be held while resourceLock_ is taken, as prepareTargets does through gpuFor.
  // Code that took them in the opposite order could deadlock.
  Surface* targets_[kMaxTargets] = {};
  Surface* depth_ = nullptr;
  // Set whenever a binding or a GL name behind an attachment may have changed; prepareTargets
  // rebuilds the attachments and clears it.
  bool fboDirty_ = true;
  Viewport viewport_;
  bool inScene_ = false;

  uint32_t rs_[static_cast<int>(RenderState::Count)] = {};
  uint32_t stage_[kStages][static_cast<int>(StageState::Count)] = {};
  uint32_t sampler_[kSamplers][static_cast<int>(SamplerState::Count)] = {};
  Texture* textures_[kSamplers] = {};
  // Must become kFvfScreenVertex before a draw is accepted.
  uint32_t fvf_ = 0;

  GLuint vertexShader_ = 0;
  FixedProgram generic_;
  // Keyed by FixedStage::key(). A failed build is kept too, with name 0, so it is not tried again
  // at each draw.
  std::map<uint32_t, FixedProgram> fixedPrograms_;
  // The caller's program draws run (reference held), and every live one.
  GlProgram* userProgram_ = nullptr;
  // Guarded by resourceLock_, because the last release of a program may happen on another thread.
  std::set<GlProgram*> programs_;
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  // drawFbo_ keeps the bound targets attached, readFbo_ holds the source of a read or blit, and
  // copyFbo_ takes a texture for one clear or copy and is then emptied.
  GLuint drawFbo_ = 0, readFbo_ = 0, copyFbo_ = 0;
  // False also when a depth buffer is bound but was too small to attach; depth testing and depth
  // clears are then skipped.
  bool depthAttached_ = false;
  std::map<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>, GLuint> samplers_;
  // One copy per sampler stage, so a draw that samples two bound targets does not overwrite the
  // first copy with the second.
  struct Scratch {
    GLuint name = 0;
    int width = 0, height = 0;
    GLenum internal = 0;
  } scratch_[kSamplers];
  // Holds decoded words of a compressed texture during an upload and is kept to avoid a new
  // allocation each time.
  std::vector<uint32_t> staging_;

  // GPU objects of textures, and names to free on the device's thread.
  std::mutex resourceLock_;
  // Guarded by resourceLock_. gpuFor also uses it to tell this device's records from another's, so
  // a record must be in here for as long as it exists.
  std::set<GpuTexture*> live_;
  std::vector<GLuint> retiredTextures_;
  std::vector<GLuint> retiredRenderbuffers_;
  std::vector<GLuint> retiredPrograms_;
  std::atomic<bool> evictRequested_{false};
};

void GpuTexture::textureGone() { device_->retire(this); }

// Builds a shader from one or two source strings, which GL joins in order; this is how a fragment
// head is put before the shared body. Returns 0 after printing the log when compilation fails.
GLuint Compile(GLenum kind, const char* src, const char* more = nullptr) {
  GLuint s = glCreateShader(kind);
  const char* parts[2] = {src, more};
  glShaderSource(s, more ? 2 : 1, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "gfx: shader compile failed: %s\n", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Links the fixed-function program of a fragment head with the vertex shader.
bool LinkFixed(GLuint vertexShader, const char* head, FixedProgram* out) {
  GLuint fs = Compile(GL_FRAGMENT_SHADER, head, kFragmentBody);
  if (!fs) return false;
  GLuint p = glCreateProgram();
  glAttachShader(p, vertexShader);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The vertex shader is shared and must outlive this program, so it is detached. The fragment
  // shader is still attached when deleted, and GL frees it together with the program.
  glDetachShader(p, vertexShader);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(p);
    // The caller's struct has not been touched, so its name stays 0.
    return false;
  }
  FixedProgram f;
  f.name = p;
  // Pairs a struct field with its uniform name, so one loop fills in the locations; those folded
  // into constants come back as -1.
  static const std::pair<GLint FixedProgram::*, const char*> kUniforms[] = {
      {&FixedProgram::uTarget, "uTarget"},       {&FixedProgram::uHasTex, "uHasTex"},
      {&FixedProgram::uColorOp, "uColorOp"},     {&FixedProgram::uColorArg1, "uColorArg1"},
      {&FixedProgram::uColorArg2, "uColorArg2"}, {&FixedProgram::uAlphaOp, "uAlphaOp"},
      {&FixedProgram::uAlphaArg1, "uAlphaArg1"}, {&FixedProgram::uAlphaArg2, "uAlphaArg2"},
      {&FixedProgram::uSpecular, "uSpecular"},   {&FixedProgram::uAlphaTest, "uAlphaTest"},
      {&FixedProgram::uAlphaFunc, "uAlphaFunc"}, {&FixedProgram::uAlphaRef, "uAlphaRef"},
      {&FixedProgram::uTex, "uTex"}};
  for (const auto& [member, uniform] : kUniforms) f.*member = glGetUniformLocation(p, uniform);
  *out = f;
  return true;
}

Result GlDevice::init(SDL_Window* window, const PresentParams& pp, const CaptureOptions* capture) {
  window_ = window;
  params_ = pp;
  if (capture) capture_ = *capture;
  thread_ = std::this_thread::get_id();

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The window needs no depth buffer: scenes are drawn into drawFbo_ with its own depth
  // attachment.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    std::fprintf(stderr, "gfx: no OpenGL 3.3 context: %s\n", SDL_GetError());
    // With no context the destructor takes its short branch, which makes no GL calls.
    return kErrNotAvailable;
  }
  SDL_GL_MakeCurrent(window_, context_);
  host::PinLoadedLibraries();
  // Every interval but Immediate waits for one refresh; pace limits the rate in either case.
  SDL_GL_SetSwapInterval(pp.presentInterval == PresentInterval::Immediate ? 0 : 1);

  vertexShader_ = Compile(GL_VERTEX_SHADER, kVertexShader);  // shared by every program
  if (!vertexShader_ || !LinkFixed(vertexShader_, kFragmentGenericHead, &generic_)) return kErrNotAvailable;

  glGenVertexArrays(1, &vao_);
  // The vertex array records the attribute layout and the element buffer binding, so a draw has to
  // bind just the array and the vertex buffer.
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  // The offsets below must match TransformedVertex: four position floats at 0, diffuse at 16,
  // specular at 20 and two texture coordinates at 24.
  const GLsizei stride = sizeof(TransformedVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  // GL_BGRA as the size reorders a 0xAARRGGBB word, stored as B, G, R, A, into red, green, blue
  // and alpha for the shader; GL requires normalised bytes with it.
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(20));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
  glGenFramebuffers(1, &drawFbo_);
  glGenFramebuffers(1, &readFbo_);
  glGenFramebuffers(1, &copyFbo_);

  // The states a new device starts with.
  auto rs = [this](RenderState s, uint32_t v) { rs_[static_cast<int>(s)] = v; };
  rs(RenderState::ZEnable, pp.autoDepthStencil ? 1 : 0);
  rs(RenderState::ZWriteEnable, 1);
  rs(RenderState::ZFunc, static_cast<uint32_t>(CompareFunc::LessEqual));
  rs(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Always));
  rs(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
  rs(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
  rs(RenderState::BlendOp, static_cast<uint32_t>(BlendOp::Add));
  rs(RenderState::SrcBlendAlpha, static_cast<uint32_t>(Blend::One));
  rs(RenderState::DestBlendAlpha, static_cast<uint32_t>(Blend::Zero));
  rs(RenderState::BlendOpAlpha, static_cast<uint32_t>(BlendOp::Add));
  rs(RenderState::ColorVertex, 1);
  rs(RenderState::FillMode, static_cast<uint32_t>(FillMode::Solid));
  rs(RenderState::ShadeMode, static_cast<uint32_t>(ShadeMode::Gouraud));
  rs(RenderState::CullMode, static_cast<uint32_t>(CullMode::CounterClockwise));
  rs(RenderState::LastPixel, 1);
  rs(RenderState::Lighting, 1);
  rs(RenderState::ColorWriteEnable, 0xF);
  // Stage 0 starts by multiplying texture and current colour and taking the texture's alpha; stage
  // 1 starts disabled.
  for (int s = 0; s < kStages; ++s) {
    uint32_t* st = stage_[s];
    st[static_cast<int>(StageState::ColorOp)] = static_cast<uint32_t>(s == 0 ? StageOp::Modulate : StageOp::Disable);
    st[static_cast<int>(StageState::ColorArg1)] = static_cast<uint32_t>(StageArg::Texture);
    st[static_cast<int>(StageState::ColorArg2)] = static_cast<uint32_t>(StageArg::Current);
    st[static_cast<int>(StageState::AlphaOp)] = static_cast<uint32_t>(s == 0 ? StageOp::SelectArg1 : StageOp::Disable);
    st[static_cast<int>(StageState::AlphaArg1)] = static_cast<uint32_t>(StageArg::Texture);
    st[static_cast<int>(StageState::AlphaArg2)] = static_cast<uint32_t>(StageArg::Current);
    st[static_cast<int>(StageState::TexCoordIndex)] = static_cast<uint32_t>(s);
  }
  for (int s = 0; s < kSamplers; ++s) {
    uint32_t* sm = sampler_[s];
    sm[static_cast<int>(SamplerState::AddressU)] = static_cast<uint32_t>(TextureAddress::Wrap);
    sm[static_cast<int>(SamplerState::AddressV)] = static_cast<uint32_t>(TextureAddress::Wrap);
    sm[static_cast<int>(SamplerState::MagFilter)] = static_cast<uint32_t>(TextureFilterType::Point);
    sm[static_cast<int>(SamplerState::MinFilter)] = static_cast<uint32_t>(TextureFilterType::Point);
    sm[static_cast<int>(SamplerState::MipFilter)] = static_cast<uint32_t>(TextureFilterType::None);
    sm[static_cast<int>(SamplerState::MaxAnisotropy)] = 1;
  }

  // The back buffer and its depth buffer.
  Result r = Texture::Create(pp.backBufferWidth, pp.backBufferHeight, kUsageRenderTarget, pp.backBufferFormat,
                             Pool::Default, &backBuffer_);
  if (Failed(r)) return r;
  // This takes its own reference on top of the one backBuffer_ holds, and sets the viewport to the
  // full size.
  Result bound = setRenderTarget(0, backBuffer_->surface());
  if (Failed(bound)) return bound;
  if (pp.autoDepthStencil) {
    Surface* ds = nullptr;
    r = createDepthStencilSurface(pp.backBufferWidth, pp.backBufferHeight, pp.autoDepthStencilFormat, &ds);
    if (Failed(r)) return r;
    // Takes over the reference from creation, so there is no addRef here.
    depth_ = ds;
  }
  // A new back buffer is black.
  enter();
  if (prepareTargets()) {
    // glClearBufferfv obeys the scissor and the colour mask, so both are opened to reach the whole
    // target.
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // gpuFor cleared the new target to transparent black; the back buffer has to be opaque.
    const GLfloat black[4] = {0, 0, 0, 1};
    glClearBufferfv(GL_COLOR, 0, black);
  }
  return kResultOk;
}

GlDevice::~GlDevice() {
  if (context_) {
    // The deletions below need this device's context to be current.
    SDL_GL_MakeCurrent(window_, context_);
    for (int s = 0; s < kSamplers; ++s) {
      // References go before resourceLock_ is taken further down: a last release leads to retire,
      // which takes the same lock.
      if (textures_[s]) textures_[s]->release();
      textures_[s] = nullptr;
    }
    // Released before the loop over programs_, since a last release erases the program from that
    // set and would upset the iteration.
    if (userProgram_) userProgram_->release();
    userProgram_ = nullptr;
    for (GlProgram* p : programs_) {
      // A program that outlives the device keeps only its object.
      glDeleteProgram(p->name);
      p->name = 0;
      // With no device pointer, a later release just deletes the object and does not call back
      // into a device that is gone.
      p->device_ = nullptr;
    }
    programs_.clear();
    for (GLuint name : retiredPrograms_) glDeleteProgram(name);
    retiredPrograms_.clear();
    // Specialised programs are linked from this shader on demand, so it is kept until the device
    // ends.
    if (vertexShader_) glDeleteShader(vertexShader_);
    for (auto& t : targets_) {
      if (t) t->release();
      t = nullptr;
    }
    if (depth_) depth_->release();
    depth_ = nullptr;
    if (backBuffer_) backBuffer_->release();
    backBuffer_ = nullptr;
    {
      std::lock_guard<std::mutex> g(resourceLock_);
      for (GpuTexture* gt : live_) {
        // A texture that outlives the device keeps only its pixels.
        gt->texture_->takeDeviceResource();
        if (gt->renderbuffer) glDeleteRenderbuffers(1, &gt->name);
        else glDeleteTextures(1, &gt->name);
        delete gt;
      }
      live_.clear();
      // Names queued since the last enter, including those from the releases above, are freed here
      // because no further enter will come.
      if (!retiredTextures_.empty()) glDeleteTextures(static_cast<GLsizei>(retiredTextures_.size()), retiredTextures_.data());
      if (!retiredRenderbuffers_.empty())
        glDeleteRenderbuffers(static_cast<GLsizei>(retiredRenderbuffers_.size()), retiredRenderbuffers_.data());
    }
    for (auto& s : samplers_) glDeleteSamplers(1, &s.second);
    for (Scratch& sc : scratch_) {
      if (sc.name) glDeleteTextures(1, &sc.name);
    }
    glDeleteFramebuffers(1, &drawFbo_);
    glDeleteFramebuffers(1, &readFbo_);
    glDeleteFramebuffers(1, &copyFbo_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
    glDeleteVertexArrays(1, &vao_);
    if (generic_.name) glDeleteProgram(generic_.name);
    for (auto& [key, p] : fixedPrograms_) {
      if (p.name) glDeleteProgram(p.name);
    }
    // The context is taken off the thread before it is deleted.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  } else {
    for (auto& t : targets_) {
      if (t) t->release();
    }
    for (Texture* t : textures_) {
      if (t) t->release();
    }
    if (depth_) depth_->release();
    if (backBuffer_) backBuffer_->release();
  }
}

// May run on a thread without the GL context, so it queues the name and makes no GL call. The
// record is deleted here, and the caller must not use the pointer afterwards.
void GlDevice::retire(GpuTexture* g) {
  std::lock_guard<std::mutex> lock(resourceLock_);
  if (g->name) (g->renderbuffer ? retiredRenderbuffers_ : retiredTextures_).push_back(g->name);
  live_.erase(g);
  delete g;
}

// Must come before GL work in a public method: it makes the context current and frees what other
// threads have retired. The lists are swapped out under the lock and deleted after it, so a
// releasing thread does not wait for GL.
void GlDevice::enter() {
  if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  std::vector<GLuint> textures, renderbuffers, programs;
  {
    std::lock_guard<std::mutex> g(resourceLock_);
    textures.swap(retiredTextures_);
    renderbuffers.swap(retiredRenderbuffers_);
    programs.swap(retiredPrograms_);
    // The exchange consumes the request, so one call to evictManagedResources drops the copies
    // once.
    if (evictRequested_.exchange(false)) {
      for (GpuTexture* gt : live_) {
        // Managed textures alone are dropped. Their name and version go to zero, so the next use
        // makes a new texture in gpuFor and upload fills it again.
        if (gt->texture_->desc().pool == Pool::Managed && gt->name) {
          textures.push_back(gt->name);
          gt->name = 0;
          gt->uploaded = 0;
        }
      }
    }
  }
  if (!textures.empty()) {
    // A name about to go may still be attached for reading.
    glBindFramebuffer(GL_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    // A deleted name may still be attached to drawFbo_, which is not bound here, and GL may hand
    // the same number out again; the attachments are therefore rebuilt.
    fboDirty_ = true;
  }
  if (!renderbuffers.empty()) {
    glDeleteRenderbuffers(static_cast<GLsizei>(renderbuffers.size()), renderbuffers.data());
    fboDirty_ = true;
  }
  for (GLuint name : programs) glDeleteProgram(name);
}

// Finds or makes the GPU record of a texture and makes sure it has GL storage. The pixels are not
// sent here; that is upload's work. It can change the texture, renderbuffer and framebuffer
// bindings, so callers bind what they need afterwards.
GpuTexture* GlDevice::gpuFor(Texture* t) {
  DeviceResource* res = t->deviceResource();
  GpuTexture* g = nullptr;
  if (res) {
    {
      std::lock_guard<std::mutex> lock(resourceLock_);
      // The pointer is compared before it is used as a record, which keeps a record of another
      // device from being touched.
      if (live_.count(static_cast<GpuTexture*>(res))) g = static_cast<GpuTexture*>(res);
    }
    if (!g) return nullptr;  // the GPU side of another device
  } else {
    g = new GpuTexture(this, t);
    {
      std::lock_guard<std::mutex> lock(resourceLock_);
      live_.insert(g);
    }
    t->setDeviceResource(g);
  }
  // A zero name means a new record or an evicted one; both continue below and get fresh storage.
  if (g->name) return g;
  const SurfaceDesc& d = t->desc();
  if (t->isDepthStencil()) {
    // Depth buffers are not sampled here (setTexture refuses them), so a renderbuffer is enough.
    g->renderbuffer = true;
    glGenRenderbuffers(1, &g->name);
    glBindRenderbuffer(GL_RENDERBUFFER, g->name);
    glRenderbufferStorage(GL_RENDERBUFFER, GlDepthFormat(d.format), d.width, d.height);
    return g;
  }
  GlTexFormat f = GlFormatFor(d.format, t->isRenderTarget());
  glGenTextures(1, &g->name);
  glBindTexture(GL_TEXTURE_2D, g->name);
  // Just level 0 exists, and the cap keeps the texture complete under a filter that would look for
  // mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The swizzle affects sampling alone. glReadPixels and blits see the stored channels, which is
  // why readSurface repairs alpha itself.
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f.internal), d.width, d.height, 0, f.format, f.type, nullptr);
  g->uploaded = 0;
  if (t->isRenderTarget()) {
    // A new target starts transparent black.
    glBindFramebuffer(GL_FRAMEBUFFER, copyFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->name, 0);
    // The scissor and mask from an earlier draw would leave part of the new target uncleared.
    // Draws and clears set both again for themselves.
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const GLfloat zero[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, zero);
    // Detached again so that copyFbo_ does not hold on to a texture that may be deleted later.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    fboDirty_ = true;
  }
  return g;
}

bool GlDevice::upload(GpuTexture* g) {
  Texture* t = g->texture_;
  // Textures without CPU pixels, such as targets drawn by the GPU, have nothing to send; equal
  // versions mean the GPU copy is current.
  if (!t->hasPixels() || g->uploaded == t->version()) return true;
  const SurfaceDesc& d = t->desc();
  // Uses the plain texture layout, not the target one, because the pixels arrive in the texture's
  // own format.
  GlTexFormat f = GlFormatFor(d.format, false);
  glBindTexture(GL_TEXTURE_2D, g->name);
  bool compressed = IsCompressedFormat(d.format);
  if (compressed) staging_.resize(static_cast<size_t>(d.width) * d.height);
  // A texture a caller holds locked keeps its previous GPU copy until it is unlocked.
  t->readPixels([&](const uint8_t* bits, int pitch) {
    // Rows of one-, two- or three-byte pixels need not end on a four-byte boundary, which is GL's
    // default assumption.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (compressed) {
      DecodeToArgb(d.format, bits, pitch, d.width, d.height, staging_.data());
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, d.width, d.height, GL_BGRA, GL_UNSIGNED_BYTE, staging_.data());
    } else {
      // GL counts the row length in pixels: a pitch of 1024 bytes at 2 bytes a pixel is 512. It
      // goes back to 0 afterwards, so that other uploads read tight rows.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / FormatPixelBytes(d.format));
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, d.width, d.height, f.format, f.type, bits);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    // Recorded inside the callback: if the pixels are not read, the old version stays and the next
    // draw tries again.
    g->uploaded = t->version();
  });
  return true;
}

// Leaves drawFbo_ bound with the current targets attached and colour output going to target 0.
// Returns false when there is no target 0 or GL finds the set incomplete; callers must not draw
// then.
bool GlDevice::prepareTargets() {
  std::lock_guard<std::mutex> lock(bindLock_);
  if (!targets_[0]) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  // Unchanged bindings cost one framebuffer bind.
  if (!fboDirty_) return true;
  for (int i = 0; i < kMaxTargets; ++i) {
    GLuint name = 0;
    if (targets_[i]) {
      GpuTexture* g = gpuFor(targets_[i]->container());
      if (g) name = g->name;
    }
    // Bound again inside the loop because gpuFor binds copyFbo_ when it has to clear a new target.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    // An empty slot attaches name 0, which removes a target left from before.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, name, 0);
  }
  const SurfaceDesc& rt = targets_[0]->desc();
  depthAttached_ = false;
  GLuint ds = 0;
  bool stencil = false;
  if (depth_) {
    const SurfaceDesc& dd = depth_->desc();
    // A depth buffer smaller than the target would shrink the drawn area; it is left off.
    if (dd.width >= rt.width && dd.height >= rt.height) {
      GpuTexture* g = gpuFor(depth_->container());
      if (g) {
        ds = g->name;
        stencil = FormatHasStencil(dd.format);
      }
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  // The combined attachment point names both the depth and the stencil point.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  // A depth-only buffer must not go to the combined point, where it would leave the stencil half
  // without a valid image. With no depth buffer, name 0 keeps the point empty.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                            GL_RENDERBUFFER, ds);
  depthAttached_ = ds != 0;
  const GLenum one[1] = {GL_COLOR_ATTACHMENT0};
  // Target 0 alone is the resting state. Clears and program draws widen the list and must put this
  // back.
  glDrawBuffers(1, one);
  fboDirty_ = false;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // Stays marked, so the next call attaches again and does not take the broken set as ready.
    fboDirty_ = true;
    return false;
  }
  return true;
}

// Sampler objects are shared between stages with equal settings and kept until the device ends.
// The mip filter is not part of the key, because textures have a single level.
GLuint GlDevice::samplerFor(int stage) {
  const uint32_t* sm = sampler_[stage];
  auto key = std::make_tuple(sm[static_cast<int>(SamplerState::MagFilter)], sm[static_cast<int>(SamplerState::MinFilter)],
                             sm[static_cast<int>(SamplerState::AddressU)], sm[static_cast<int>(SamplerState::AddressV)],
                             sm[static_cast<int>(SamplerState::MaxAnisotropy)]);
  auto it = samplers_.find(key);
  if (it != samplers_.end()) return it->second;
  GLuint s = 0;
  glGenSamplers(1, &s);
  // Point and None give nearest; other values, anisotropic included, give linear.
  auto filter = [](uint32_t f) {
    return f == static_cast<uint32_t>(TextureFilterType::Point) || f == static_cast<uint32_t>(TextureFilterType::None)
               ? GL_NEAREST
               : GL_LINEAR;
  };
  auto address = [](uint32_t a) {
    switch (static_cast<TextureAddress>(a)) {
      case TextureAddress::Mirror: return GL_MIRRORED_REPEAT;
      case TextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
      case TextureAddress::Border: return GL_CLAMP_TO_BORDER;
      default: return GL_REPEAT;
    }
  };
  uint32_t mag = std::get<0>(key), min = std::get<1>(key);
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter(mag));
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter(min));
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, address(std::get<2>(key)));
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, address(std::get<3>(key)));
  if ((mag == static_cast<uint32_t>(TextureFilterType::Anisotropic) ||
       min == static_cast<uint32_t>(TextureFilterType::Anisotropic)) &&
      epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
    // The level is held within 1 to 16, so 0 becomes 1 and 32 becomes 16.
    float aniso = static_cast<float>(std::max<uint32_t>(std::get<4>(key), 1));
    glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(aniso, 16.0f));
  }
  samplers_[key] = s;
  return s;
}

// Binds the read side alone. Callers bind drawFbo_ again once they have finished, so that later
// code finds it on both sides.
void GlDevice::attachForRead(GpuTexture* g) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->name, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// A copy of a bound target for a draw that samples it.
GLuint GlDevice::feedbackCopy(GpuTexture* g, const SurfaceDesc& d, int stage) {
  GLenum internal = GlFormatFor(d.format, true).internal;
  Scratch& scratch = scratch_[stage];
  // The copy is reused while size and storage match; sampling a target of another size at this
  // stage makes a new one.
  if (!scratch.name || scratch.width != d.width || scratch.height != d.height || scratch.internal != internal) {
    if (scratch.name) glDeleteTextures(1, &scratch.name);
    glGenTextures(1, &scratch.name);
    glBindTexture(GL_TEXTURE_2D, scratch.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    GlTexFormat f = GlFormatFor(d.format, true);
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), d.width, d.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    scratch.width = d.width;
    scratch.height = d.height;
    scratch.internal = internal;
  }
  attachForRead(g);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFbo_);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratch.name, 0);
  // A blit is cut by the scissor of the draw side, so it is turned off to copy the whole target.
  // applyStates turns it on again.
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  // Puts drawFbo_ back on both the read and the draw side, both of which were changed above.
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  return scratch.name;
}

// The program made for a stage setting, made on first use; the generic program once
// the set is full or when making one failed.
const FixedProgram* GlDevice::fixedProgram(const FixedStage& stage) {
  const uint32_t key = stage.key();
  auto it = fixedPrograms_.find(key);
  if (it == fixedPrograms_.end()) {
    // Settings beyond the limit are not added, and entries already made stay.
    if (fixedPrograms_.size() >= kMaxFixedPrograms) return &generic_;
    FixedProgram p;
    LinkFixed(vertexShader_, stage.head().c_str(), &p);  // on failure p.name stays 0
    // A map does not move its entries when it grows, so the returned pointer stays valid.
    it = fixedPrograms_.emplace(key, p).first;
  }
  return it->second.name ? &it->second : &generic_;
}

// `specular`: some vertex of the draw has a specular colour (without one, adding it
// changes nothing).
void GlDevice::applyStates(bool hasTex, bool specular) {
  auto rs = [this](RenderState s) { return rs_[static_cast<int>(s)]; };
  if (rs(RenderState::AlphaBlendEnable)) {
    glEnablei(GL_BLEND, 0);
    GLenum s, d, sa, da;
    GlBlendPair(rs(RenderState::SrcBlend), rs(RenderState::DestBlend), &s, &d);
    GLenum op = GlBlendOp(rs(RenderState::BlendOp)), opA = op;
    // Without separate alpha settings, alpha uses the colour factors and operation.
    if (rs(RenderState::SeparateAlphaBlendEnable)) {
      GlBlendPair(rs(RenderState::SrcBlendAlpha), rs(RenderState::DestBlendAlpha), &sa, &da);
      opA = GlBlendOp(rs(RenderState::BlendOpAlpha));
    } else {
      sa = s;
      da = d;
    }
    glBlendEquationSeparate(op, opA);
    // The blend switch below and above is per target: this function enables it for target 0 and
    // turns it off for the others when a program is set.
    glBlendFuncSeparate(s, d, sa, da);
  } else {
    glDisablei(GL_BLEND, 0);
  }
  if (depthAttached_ && rs(RenderState::ZEnable)) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(rs(RenderState::ZFunc)));
    glDepthMask(rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  } else {
    // With the depth test off GL writes no depth either, so the depth mask can be left as it was.
    glDisable(GL_DEPTH_TEST);
  }
  // Screen rows run downwards, framebuffer rows upwards: the winding flips.
  switch (static_cast<CullMode>(rs(RenderState::CullMode))) {
    case CullMode::CounterClockwise:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      // Corners (0,0), (0,10), (10,0) run counter-clockwise on a screen whose rows go down but
      // clockwise to GL, so such a triangle is a back face and is dropped here.
      glCullFace(GL_BACK);
      break;
    case CullMode::Clockwise:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_FRONT);
      break;
    default:
      glDisable(GL_CULL_FACE);
      break;
  }
  switch (static_cast<FillMode>(rs(RenderState::FillMode))) {
    case FillMode::Point: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case FillMode::Wireframe: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
  }
  uint32_t mask = rs(RenderState::ColorWriteEnable);
  // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha; a mask of 7 keeps the target's alpha.
  glColorMaski(0, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);

  const SurfaceDesc& rt = targets_[0]->desc();
  // The GL viewport covers the whole target because vertices are already in target pixels. The
  // recorded viewport therefore moves and scales nothing; it just cuts, through the scissor.
  glViewport(0, 0, rt.width, rt.height);
  glEnable(GL_SCISSOR_TEST);
  // Target rows are stored top first, so the viewport's y is used as it is, without the usual
  // flip.
  glScissor(viewport_.x, viewport_.y, viewport_.width, viewport_.height);

  if (userProgram_) {
    for (int i = 1; i < kMaxTargets; ++i) {
      // Blending and the colour write mask apply to target 0 alone; the extra outputs of a program
      // are stored as written.
      glDisablei(GL_BLEND, i);
      glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    glUseProgram(userProgram_->name);
    if (userProgram_->uTarget >= 0)
      glUniform2f(userProgram_->uTarget, static_cast<float>(rt.width), static_cast<float>(rt.height));
    // Uniform values go out after glUseProgram because glUniform calls act on the program in use.
    userProgram_->apply();
    // The stage settings and the alpha test belong to the fixed-function shader and play no part
    // in a program draw.
    return;
  }
  const uint32_t* st = stage_[0];
  auto ss = [st](StageState s) { return st[static_cast<int>(s)]; };
  FixedStage fs;
  fs.hasTex = hasTex;
  fs.colorOp = FixedStage::CanonicalOp(ss(StageState::ColorOp));
  fs.colorArg1 = FixedStage::CanonicalArg(ss(StageState::ColorArg1));
  fs.colorArg2 = FixedStage::CanonicalArg(ss(StageState::ColorArg2));
  fs.alphaOp = FixedStage::CanonicalOp(ss(StageState::AlphaOp));
  fs.alphaArg1 = FixedStage::CanonicalArg(ss(StageState::AlphaArg1));
  fs.alphaArg2 = FixedStage::CanonicalArg(ss(StageState::AlphaArg2));
  fs.specular = specular && rs(RenderState::SpecularEnable) != 0;
  fs.alphaTest = rs(RenderState::AlphaTestEnable) != 0;
  const uint32_t func = rs(RenderState::AlphaFunc);
  // With the test off the function is stored as 0, so changing it does not create another program.
  // Values outside 1 to 7 become 8, which the shader lets pass.
  fs.alphaFunc = !fs.alphaTest ? 0 : (func >= 1 && func <= 7) ? static_cast<int>(func) : 8;
  const FixedProgram* p = fixedProgram(fs);
  glUseProgram(p->name);
  glUniform2f(p->uTarget, static_cast<float>(rt.width), static_cast<float>(rt.height));
  // The generic program takes the raw stage values, since its shader sorts out unknown ops and
  // arguments itself; a specialised one has them built in.
  if (p == &generic_) {
    glUniform1i(p->uHasTex, hasTex ? 1 : 0);
    glUniform1i(p->uColorOp, static_cast<GLint>(ss(StageState::ColorOp)));
    glUniform1i(p->uColorArg1, static_cast<GLint>(ss(StageState::ColorArg1)));
    glUniform1i(p->uColorArg2, static_cast<GLint>(ss(StageState::ColorArg2)));
    glUniform1i(p->uAlphaOp, static_cast<GLint>(ss(StageState::AlphaOp)));
    glUniform1i(p->uAlphaArg1, static_cast<GLint>(ss(StageState::AlphaArg1)));
    glUniform1i(p->uAlphaArg2, static_cast<GLint>(ss(StageState::AlphaArg2)));
    glUniform1i(p->uSpecular, fs.specular ? 1 : 0);
    glUniform1i(p->uAlphaTest, fs.alphaTest ? 1 : 0);
    glUniform1i(p->uAlphaFunc, static_cast<GLint>(func));
  }
  // The reference is the low byte, on the same 0..255 scale the shader rounds alpha to.
  glUniform1f(p->uAlphaRef, static_cast<float>(rs(RenderState::AlphaRef) & 0xFF));
  glUniform1i(p->uTex, 0);
}

Result GlDevice::createTexture(int width, int height, int levels, uint32_t usage, Format format, Pool pool,
                               Texture** out) {
  if (levels < 0 || levels > 1) {
    // One level is all the program uses; more are not made.
    if (out) *out = nullptr;
    return kErrInvalidCall;
  }
  // Other usage bits are dropped, so Texture::Create sees just the two kinds the device treats
  // differently.
  return Texture::Create(width, height, usage & (kUsageRenderTarget | kUsageDepthStencil), format, pool, out);
}

Result GlDevice::createDepthStencilSurface(int width, int height, Format format, Surface** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  Texture* t = nullptr;
  Result r = Texture::Create(width, height, kUsageDepthStencil, format, Pool::Default, &t);
  if (Failed(r)) return r;
  *out = t->surface();  // the creation's reference becomes the surface's
  return kResultOk;
}

Result GlDevice::getBackBuffer(Surface** out) {
  if (!out) return kErrInvalidCall;
  // The reference is taken on the texture and handed out with its surface; the caller releases it.
  backBuffer_->addRef();
  *out = backBuffer_->surface();
  return kResultOk;
}

// Binds a surface made as a render target. Slot 0 cannot be emptied, because drawing, the viewport
// and the depth size check rely on it.
Result GlDevice::setRenderTarget(int index, Surface* surface) {
  if (index < 0 || index >= kMaxTargets) return kErrInvalidCall;
  if (index == 0 && !surface) return kErrInvalidCall;
  if (surface && !surface->container()->isRenderTarget()) return kErrInvalidCall;
  std::lock_guard<std::mutex> lock(bindLock_);
  // The new reference comes before the old one is dropped, so binding the surface that is already
  // bound cannot destroy it.
  if (surface) surface->addRef();
  if (targets_[index]) targets_[index]->release();
  targets_[index] = surface;
  fboDirty_ = true;
  if (index == 0) {
    viewport_ = Viewport{0, 0, surface->desc().width, surface->desc().height, 0.0f, 1.0f};
  }
  return kResultOk;
}

Result GlDevice::getRenderTarget(int index, Surface** out) {
  if (!out || index < 0 || index >= kMaxTargets) return kErrInvalidCall;
  std::lock_guard<std::mutex> lock(bindLock_);
  *out = targets_[index];
  // An empty slot gives a null pointer and a failure, with no reference taken.
  if (!*out) return kResultFail;
  (*out)->addRef();
  return kResultOk;
}

Surface* GlDevice::boundRenderTarget(int index) {
  if (index < 0 || index >= kMaxTargets) return nullptr;
  std::lock_guard<std::mutex> lock(bindLock_);
  return targets_[index];
}

Result GlDevice::setDepthStencilSurface(Surface* surface) {
  if (surface && !surface->container()->isDepthStencil()) return kErrInvalidCall;
  std::lock_guard<std::mutex> lock(bindLock_);
  // References are swapped in the same order as for render targets, so binding the same buffer
  // again keeps it alive. Null is accepted and removes the depth buffer.
  if (surface) surface->addRef();
  if (depth_) depth_->release();
  depth_ = surface;
  fboDirty_ = true;
  return kResultOk;
}

Result GlDevice::getDepthStencilSurface(Surface** out) {
  if (!out) return kErrInvalidCall;
  std::lock_guard<std::mutex> lock(bindLock_);
  *out = depth_;
  if (!*out) return kResultFail;
  (*out)->addRef();
  return kResultOk;
}

Result GlDevice::setViewport(const Viewport& vp) {
  // The rectangle is not compared with the target size; it ends up as a scissor, where an excess
  // has no effect.
  if (vp.width <= 0 || vp.height <= 0 || vp.x < 0 || vp.y < 0) return kErrInvalidCall;
  viewport_ = vp;
  return kResultOk;
}

Result GlDevice::getViewport(Viewport* out) {
  if (!out) return kErrInvalidCall;
  *out = viewport_;
  return kResultOk;
}

// The flag makes begin and end alternate, and a second begin without an end fails. Draws, clears
// and presents do not look at it.
Result GlDevice::beginScene() {
  if (inScene_) return kErrInvalidCall;
  inScene_ = true;
  return kResultOk;
}

Result GlDevice::endScene() {
  if (!inScene_) return kErrInvalidCall;
  inScene_ = false;
  return kResultOk;
}

Result GlDevice::clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  if (!onThread()) return kErrWrongThread;
  if ((flags & (kClearTarget | kClearZBuffer | kClearStencil)) == 0) return kErrInvalidCall;
  // Checked after the arguments, so a run without drawing still reports a bad call.
  if (!capture_.drawing) return kResultOk;
  enter();
  if (!prepareTargets()) return kErrInvalidCall;
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
  if (flags & kClearTarget) {
    // Splits the 0xAARRGGBB colour into floats: 0xFF804020 gives red 128 / 255, green 64 / 255,
    // blue 32 / 255 and alpha 1.
    const GLfloat c[4] = {((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                          ((color >> 24) & 255) / 255.0f};
    // Empty slots stay GL_NONE. With targets 0 and 2 bound the list is attachment 0, none,
    // attachment 2 and count is 3.
    GLenum buffers[kMaxTargets] = {GL_NONE, GL_NONE, GL_NONE};
    int count = 0;
    {
      std::lock_guard<std::mutex> lock(bindLock_);
      for (int i = 0; i < kMaxTargets; ++i) {
        if (targets_[i]) {
          buffers[i] = GL_COLOR_ATTACHMENT0 + i;
          count = i + 1;
        }
      }
    }
    glDrawBuffers(count, buffers);
    for (int i = 0; i < count; ++i) {
      if (buffers[i] == GL_NONE) continue;
      // Clearing ignores the recorded colour write mask; the next draw sets its own again.
      glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClearBufferfv(GL_COLOR, i, c);
    }
    const GLenum one[1] = {GL_COLOR_ATTACHMENT0};
    // Back to target 0 alone, as prepareTargets left it.
    glDrawBuffers(1, one);
  }
  if (depthAttached_ && (flags & (kClearZBuffer | kClearStencil))) {
    // Depth clears obey the depth mask, which an earlier draw may have switched off.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    GLfloat depth = std::clamp(z, 0.0f, 1.0f);
    GLint s = static_cast<GLint>(stencil & 0xFF);
    // A combined buffer is cleared in one call when both parts are asked for.
    if ((flags & kClearZBuffer) && (flags & kClearStencil)) glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, s);
    else if (flags & kClearZBuffer) glClearBufferfv(GL_DEPTH, 0, &depth);
    else glClearBufferiv(GL_STENCIL, 0, &s);
  }
  return kResultOk;
}

// Values are stored without a check of their meaning; the mapping functions used at draw time
// choose a default for unknown ones.
Result GlDevice::setRenderState(RenderState state, uint32_t value) {
  int i = static_cast<int>(state);
  if (i < 0 || i >= static_cast<int>(RenderState::Count)) return kErrInvalidCall;
  rs_[i] = value;
  return kResultOk;
}

Result GlDevice::getRenderState(RenderState state, uint32_t* value) {
  int i = static_cast<int>(state);
  if (!value || i < 0 || i >= static_cast<int>(RenderState::Count)) return kErrInvalidCall;
  *value = rs_[i];
  return kResultOk;
}

// Both stages can be set and read back, while the fixed-function draw takes its settings from
// stage 0.
Result GlDevice::setTextureStageState(int stage, StageState state, uint32_t value) {
  int i = static_cast<int>(state);
  if (stage < 0 || stage >= kStages || i < 0 || i >= static_cast<int>(StageState::Count)) return kErrInvalidCall;
  stage_[stage][i] = value;
  return kResultOk;
}

Result GlDevice::getTextureStageState(int stage, StageState state, uint32_t* value) {
  int i = static_cast<int>(state);
  if (!value || stage < 0 || stage >= kStages || i < 0 || i >= static_cast<int>(StageState::Count)) return kErrInvalidCall;
  *value = stage_[stage][i];
  return kResultOk;
}

// Takes effect at the next draw that samples a texture at this stage, when samplerFor looks the
// settings up.
Result GlDevice::setSamplerState(int sampler, SamplerState state, uint32_t value) {
  int i = static_cast<int>(state);
  if (sampler < 0 || sampler >= kSamplers || i < 0 || i >= static_cast<int>(SamplerState::Count)) return kErrInvalidCall;
  sampler_[sampler][i] = value;
  return kResultOk;
}

Result GlDevice::getSamplerState(int sampler, SamplerState state, uint32_t* value) {
  int i = static_cast<int>(state);
  if (!value || sampler < 0 || sampler >= kSamplers || i < 0 || i >= static_cast<int>(SamplerState::Count))
    return kErrInvalidCall;
  *value = sampler_[sampler][i];
  return kResultOk;
}

Result GlDevice::setTexture(int stage, Texture* texture) {
  if (stage < 0 || stage >= kSamplers) return kErrInvalidCall;
  // Depth textures live in renderbuffers, which a shader cannot sample.
  if (texture && texture->isDepthStencil()) return kErrInvalidCall;
  // Adds the new reference before releasing the old, so setting the same texture twice is
  // harmless.
  if (texture) texture->addRef();
  if (textures_[stage]) textures_[stage]->release();
  textures_[stage] = texture;
  return kResultOk;
}

Result GlDevice::setVertexFormat(uint32_t fvf) {
  fvf_ = fvf;
  return kResultOk;
}

// Checks the whole call first, then prepares targets, textures and states, and finally streams the
// caller's vertices and indices into GL. Nothing of the caller's memory is kept after it returns.
Result GlDevice::drawIndexedUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t primitiveCount,
                               const uint32_t* indices, const void* vertices, uint32_t stride) {
  if (!onThread()) return kErrWrongThread;
  // The attribute layout was fixed in init, so another vertex format or stride would be misread.
  if (fvf_ != kFvfScreenVertex || stride != sizeof(TransformedVertex) || !indices || !vertices) return kErrInvalidCall;
  if (primitiveCount == 0) return kResultOk;
  GLenum mode;
  // Counted in 64 bits, because 2,000,000,000 triangles need 6,000,000,000 indices and would wrap
  // in 32.
  uint64_t indexCount;
  if (type == PrimitiveType::TriangleList) {
    mode = GL_TRIANGLES;
    indexCount = static_cast<uint64_t>(primitiveCount) * 3;
  } else if (type == PrimitiveType::LineList) {
    mode = GL_LINES;
    indexCount = static_cast<uint64_t>(primitiveCount) * 2;
  } else {
    return kErrInvalidCall;
  }
  uint64_t end = static_cast<uint64_t>(minIndex) + vertexCount;
  // GL takes the count as a signed 32-bit number.
  if (indexCount > 0x7FFFFFFF || end > 0x7FFFFFFF) return kErrInvalidCall;
  for (uint64_t i = 0; i < indexCount; ++i) {
    // Indices are absolute: with minIndex 4 and vertexCount 4, 4 to 7 are accepted. An index past
    // the end would make the GPU read beyond the uploaded vertices.
    if (indices[i] < minIndex || indices[i] >= end) return kErrInvalidCall;
  }
  if (!capture_.drawing) return kResultOk;
  enter();
  if (!prepareTargets()) return kErrInvalidCall;

  // The fixed-function stages read stage 0, a program every stage; a texture that is
  // also a bound target is sampled from a copy.
  const int stages = userProgram_ ? kSamplers : 1;
  GLuint names[kSamplers] = {};
  // Done before applyStates, because making, clearing or copying a texture changes the scissor,
  // the colour mask and the framebuffer.
  for (int s = 0; s < stages; ++s) names[s] = stageTexture(s);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  bool specular = false;
  if (!userProgram_ && rs_[static_cast<int>(RenderState::SpecularEnable)]) {
    const TransformedVertex* v = static_cast<const TransformedVertex*>(vertices);
    uint32_t any = 0;
    // Combining the colours with OR shows in one pass whether a vertex has specular red, green or
    // blue. The alpha byte is masked out, as the shader adds just the colour. Skipping the
    // addition lets more draws share a program.
    for (uint64_t i = minIndex; i < end; ++i) any |= v[i].specular;
    specular = (any & 0x00FFFFFFu) != 0;
  }
  applyStates(names[0] != 0, specular);
  // Runs downwards so that unit 0 is active at the end; the texture binds in gpuFor and upload
  // rely on whichever unit is active.
  for (int s = stages - 1; s >= 0; --s) {
    glActiveTexture(GL_TEXTURE0 + s);
    glBindTexture(GL_TEXTURE_2D, names[s]);
    // Sampler 0 removes a sampler object left on an unused stage.
    glBindSampler(s, names[s] ? samplerFor(s) : 0);
  }
  if (userProgram_) {
    if (userProgram_->uHasTex >= 0) glUniform1i(userProgram_->uHasTex, names[0] ? 1 : 0);
    // An output whose target is not bound goes to GL_NONE and is dropped.
    GLenum buffers[kMaxTargets] = {GL_NONE, GL_NONE, GL_NONE};
    {
      std::lock_guard<std::mutex> lock(bindLock_);
      for (int i = 0; i < kMaxTargets; ++i) {
        if ((userProgram_->outputs & (1u << i)) && targets_[i]) buffers[i] = GL_COLOR_ATTACHMENT0 + i;
      }
    }
    glDrawBuffers(kMaxTargets, buffers);
  }

  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Vertices are sent from the start of the array, including those before minIndex, so the indices
  // can be used unchanged. New storage for each draw spares GL from waiting on a draw that still
  // reads the old data.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(end * stride), vertices, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * 4), indices, GL_STREAM_DRAW);
  glDrawElements(mode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, nullptr);
  if (userProgram_) {
    const GLenum one[1] = {GL_COLOR_ATTACHMENT0};
    // Puts back the single output, which fixed-function draws expect to find.
    glDrawBuffers(1, one);
  }
  return kResultOk;
}

// The GL texture a draw reads at a stage (0 for none); a texture that is also a
// bound target is read from a copy made now.
GLuint GlDevice::stageTexture(int stage) {
  Texture* t = textures_[stage];
  if (!t) return 0;
  GpuTexture* g = gpuFor(t);
  if (!g) return 0;
  // Comes before the copy decision, so a texture with CPU pixels is up to date when sampled.
  upload(g);
  bool bound = false;
  {
    std::lock_guard<std::mutex> lock(bindLock_);
    // Targets are compared by their texture: GL leaves the result undefined when a draw reads the
    // texture it is writing to.
    for (Surface* s : targets_) bound = bound || (s && s->container() == t);
  }
  return bound ? feedbackCopy(g, t->desc(), stage) : g->name;
}

// ---- programs ----

uint32_t GlProgram::release() {
  uint32_t left = --refs_;
  if (left == 0) {
    // The device must take the GL name before the object goes; it deletes the name later on its
    // own thread. Without a device the name has already been deleted.
    if (device_) device_->retireProgram(this);
    delete this;
  }
  return left;
}

Result GlProgram::setFloats(const char* name, const float* values, int count) {
  if (!name || !values) return kErrInvalidCall;
  auto it = uniforms_.find(std::string_view(name));
  if (it == uniforms_.end()) return kResultFail;
  Uniform& u = it->second;
  // The uniform's type fixes the number of floats. Types not listed give 0 and are refused, so an
  // int uniform cannot be set through this method.
  int want = u.type == GL_FLOAT        ? 1
             : u.type == GL_FLOAT_VEC2 ? 2
             : u.type == GL_FLOAT_VEC3 ? 3
             : u.type == GL_FLOAT_VEC4 ? 4
                                       : 0;
  if (want == 0 || count != want) return kErrInvalidCall;
  // Unused components are zeroed, so no old value stays behind.
  for (int i = 0; i < 4; ++i) u.f[i] = i < count ? values[i] : 0.0f;
  u.set = true;
  return kResultOk;
}

Result GlProgram::setInt(const char* name, int value) {
  if (!name) return kErrInvalidCall;
  auto it = uniforms_.find(std::string_view(name));
  if (it == uniforms_.end()) return kResultFail;
  Uniform& u = it->second;
  if (u.type != GL_INT && u.type != GL_BOOL && u.type != GL_SAMPLER_2D) return kErrInvalidCall;
  // A sampler's value is a stage number and must name one that draws bind, 0 to 7.
  if (u.type == GL_SAMPLER_2D && (value < 0 || value >= kSamplers)) return kErrInvalidCall;
  // Kept on the CPU side; GL gets it from apply at the next draw, so no context is needed here.
  u.i = value;
  u.set = true;
  return kResultOk;
}

void GlProgram::apply() const {
  for (const auto& [n, u] : uniforms_) {
    if (!u.set) continue;
    switch (u.type) {
      case GL_FLOAT: glUniform1f(u.location, u.f[0]); break;
      case GL_FLOAT_VEC2: glUniform2f(u.location, u.f[0], u.f[1]); break;
      case GL_FLOAT_VEC3: glUniform3f(u.location, u.f[0], u.f[1], u.f[2]); break;
      case GL_FLOAT_VEC4: glUniform4f(u.location, u.f[0], u.f[1], u.f[2], u.f[3]); break;
      // The remaining types that can be set are int, bool and the 2D sampler, which all take one
      // integer; the setters refuse others, so those are skipped above.
      default: glUniform1i(u.location, u.i); break;
    }
  }
}

namespace {
std::string ShaderLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // At least one character is reserved, so there is a valid buffer even when GL reports an empty
  // log.
  std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
  if (program) glGetProgramInfoLog(object, length, nullptr, text.data());
  else glGetShaderInfoLog(object, length, nullptr, text.data());
  // Building from the C string drops the terminator that GL counts in the length.
  return std::string(text.c_str());
}
}  // namespace

// Compiles the caller's fragment stage, links it with the shared vertex shader and lists the
// uniforms it really uses. On failure no GL object is left over and the log holds the compiler's
// or linker's text.
Result GlDevice::createProgram(const char* fragmentSource, uint32_t outputs, Program** out, std::string* log) {
  if (out) *out = nullptr;
  if (log) log->clear();
  // Three targets give a permitted mask of 7, so outputs of 0 or 8 are refused.
  if (!out || !fragmentSource || outputs == 0 || (outputs & ~((1u << kMaxTargets) - 1)) != 0) return kErrInvalidCall;
  if (!onThread()) return kErrWrongThread;
  enter();
  GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(fs, 1, &fragmentSource, nullptr);
  glCompileShader(fs);
  GLint ok = 0;
  glGetShaderiv(fs, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (log) *log = ShaderLog(fs, false);
    glDeleteShader(fs);
    return kErrInvalidCall;
  }
  GLuint name = glCreateProgram();
  // Detached again after linking, because the same vertex shader goes into the other programs.
  glAttachShader(name, vertexShader_);
  glAttachShader(name, fs);
  glLinkProgram(name);
  glDetachShader(name, vertexShader_);
  glDetachShader(name, fs);
  glDeleteShader(fs);
  glGetProgramiv(name, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (log) *log = ShaderLog(name, true);
    glDeleteProgram(name);
    return kErrInvalidCall;
  }
  auto* p = new GlProgram(this);
  p->name = name;
  p->outputs = outputs;
  p->uTarget = glGetUniformLocation(name, "uTarget");
  p->uHasTex = glGetUniformLocation(name, "uHasTex");
  GLint count = 0;
  glGetProgramiv(name, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char buf[256];
    GLsizei len = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(name, static_cast<GLuint>(i), sizeof buf, &len, &size, &type, buf);
    std::string uname(buf, static_cast<size_t>(std::max<GLsizei>(len, 0)));
    // These two belong to the device, which sets them at each draw; keeping them out of the map
    // stops a caller from overriding them.
    if (uname == "uTarget" || uname == "uHasTex") continue;
    GlProgram::Uniform u;
    u.location = glGetUniformLocation(name, uname.c_str());
    u.type = type;
    // Uniforms without a location, such as members of a uniform block, cannot be set one by one
    // and are left out.
    if (u.location >= 0) p->uniforms_[uname] = u;
  }
  {
    std::lock_guard<std::mutex> lock(resourceLock_);
    programs_.insert(p);
  }
  *out = p;
  return kResultOk;
}

Result GlDevice::setProgram(Program* program) {
  auto* p = static_cast<GlProgram*>(program);
  if (p) {
    std::lock_guard<std::mutex> lock(resourceLock_);
    // A program made by another device, or one whose device has gone, is refused.
    if (p->device_ != this || !programs_.count(p)) return kErrInvalidCall;
  }
  if (p) p->addRef();
  // The lock has been given up by now: a last release calls retireProgram, which takes
  // resourceLock_ again and would deadlock.
  if (userProgram_) userProgram_->release();
  userProgram_ = p;
  return kResultOk;
}

// Called from GlProgram::release on the releasing thread, just before the object is deleted. The
// name waits in the queue until enter or the destructor.
void GlDevice::retireProgram(GlProgram* p) {
  std::lock_guard<std::mutex> lock(resourceLock_);
  programs_.erase(p);
  if (p->name) retiredPrograms_.push_back(p->name);
}

void GlDevice::savePresented(int64_t frame) {
  // Frames not on the list return before the costly read from the GPU.
  if (std::find(capture_.frames.begin(), capture_.frames.end(), frame) == capture_.frames.end()) return;
  std::vector<uint32_t> pixels;
  if (Failed(readSurface(backBuffer_->surface(), &pixels))) return;
  // An error in making the folder is not examined here; it shows up as a failed write below.
  std::error_code ec;
  std::string dir = capture_.dir.empty() ? std::string(".") : capture_.dir;
  std::filesystem::create_directories(dir, ec);
  char name[32];
  // Six digits keep the files in order: frame 42 becomes frame-000042.png.
  std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
  std::string path = dir + "/" + name;
  const SurfaceDesc& d = backBuffer_->desc();
  if (!WritePngRgb(path, d.width, d.height, pixels.data()))
    std::fprintf(stderr, "gfx: cannot write the capture %s\n", path.c_str());
}

// Presents come at most once per 1/60 s, also when the swap does not wait for the display.
void GlDevice::pace() {
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(16667);
  auto now = clock::now();
  // The first present has no predecessor to wait for.
  if (presentedOnce_) {
    auto due = lastPresent_ + period;
    while (now < due) {
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(due - now);
      // Sleeps to about 1 ms before the due time and yields for the rest, because a sleep may
      // overrun. With 10 ms left it sleeps 9.
      if (left > std::chrono::microseconds(1500)) std::this_thread::sleep_for(left - std::chrono::microseconds(1000));
      else std::this_thread::yield();
      now = clock::now();
    }
  }
  presentedOnce_ = true;
  // The next period counts from the actual time, so a late frame is not followed by a burst of
  // quick ones.
  lastPresent_ = now;
}

// Saves the frame if asked, stretches the back buffer over the window, swaps and then waits for
// the frame's time. The back buffer keeps its contents, since it is a texture and not the window's
// own buffer.
Result GlDevice::present(int64_t frameNumber) {
  if (!onThread()) return kErrWrongThread;
  enter();
  // An unnumbered frame takes the count before this present, so the first one is 0.
  int64_t frame = frameNumber >= 0 ? frameNumber : presentCount_;
  ++presentCount_;
  if (!capture_.frames.empty()) savePresented(frame);

  GpuTexture* g = gpuFor(backBuffer_);
  int dw = 0, dh = 0;
  // The drawable size is read at each present, so a resized window is followed at once.
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  glDisable(GL_SCISSOR_TEST);
  glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, dw, dh);
  glClearColor(0, 0, 0, 1);
  // The window is cleared first, and the whole of it is then covered by the stretched picture.
  if (capture_.drawing) glClear(GL_COLOR_BUFFER_BIT);
  if (capture_.drawing && g && dw > 0 && dh > 0) {
    const SurfaceDesc& d = backBuffer_->desc();
    attachForRead(g);
    // Equal sizes copy pixel for pixel; otherwise the picture is smoothed.
    GLenum filter = (dw == d.width && dh == d.height) ? GL_NEAREST : GL_LINEAR;
    // The destination runs from dh down to 0, which turns the picture over: row 0 is the top of
    // the back buffer, while the window's y starts at the bottom.
    glBlitFramebuffer(0, 0, d.width, d.height, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, filter);
  }
  SDL_GL_SwapWindow(window_);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  // With a fixed clock, time moves one frame per present and there is no waiting.
  if (host::IsFixedClock()) host::AdvanceFixedFrame();
  else pace();
  return kResultOk;
}

Result GlDevice::readSurface(Surface* src, std::vector<uint32_t>* argb) {
  if (!src || !argb) return kErrInvalidCall;
  Texture* t = src->container();
  const SurfaceDesc& d = t->desc();
  argb->assign(static_cast<size_t>(d.width) * d.height, 0u);
  // Textures with CPU pixels are read directly, which works on other threads; from here on the GPU
  // is needed.
  if (t->hasPixels()) return ReadSurfacePixels(src, argb->data());
  if (!t->isRenderTarget()) return kErrInvalidCall;
  if (!onThread()) return kErrWrongThread;
  enter();
  GpuTexture* g = gpuFor(t);
  if (!g) return kErrInvalidCall;
  attachForRead(g);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // Rows come out top first without flipping, since targets are stored that way, and BGRA bytes
  // form ARGB words in memory.
  glReadPixels(0, 0, d.width, d.height, GL_BGRA, GL_UNSIGNED_BYTE, argb->data());
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  if (!FormatHasAlpha(d.format)) {
    // The stored alpha has no meaning for these formats, so it is set to opaque, as the CPU
    // decoder does.
    for (uint32_t& p : *argb) p |= 0xFF000000u;
  }
  return kResultOk;
}

Result GlDevice::copySurface(Surface* src, Surface* dst) {
  if (!src || !dst) return kErrInvalidCall;
  Texture* s = src->container();
  Texture* d = dst->container();
  if (s->isDepthStencil() || d->isDepthStencil()) return kErrInvalidCall;
  // When both sides have CPU pixels the copy needs no GPU and is not tied to the device's thread.
  if (s->hasPixels() && d->hasPixels()) return CopySurfacePixels(src, dst);
  if (!onThread()) return kErrWrongThread;
  const SurfaceDesc& sd = s->desc();
  const SurfaceDesc& dd = d->desc();
  // A 640 x 480 source into a 512 x 512 destination copies 512 x 480.
  int w = std::min(sd.width, dd.width), h = std::min(sd.height, dd.height);
  std::vector<uint32_t> from;
  Result r = readSurface(src, &from);
  if (Failed(r)) return r;
  // Starts as zeros, which gives the transparent black outside the overlap.
  std::vector<uint32_t> to(static_cast<size_t>(dd.width) * dd.height, 0u);
  for (int y = 0; y < h; ++y)
    std::memcpy(&to[static_cast<size_t>(y) * dd.width], &from[static_cast<size_t>(y) * sd.width], static_cast<size_t>(w) * 4);
  // If just the source is a target, the words are converted into the destination's CPU pixels; a
  // later draw uploads them.
  if (d->hasPixels()) return WriteSurfacePixels(dst, to.data());
  enter();
  GpuTexture* g = gpuFor(d);
  if (!g) return kErrInvalidCall;
  glBindTexture(GL_TEXTURE_2D, g->name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The words are tight rows, and an earlier upload's row length must not apply to them.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, dd.width, dd.height, GL_BGRA, GL_UNSIGNED_BYTE, to.data());
  return kResultOk;
}

// ---- runtime ----

class GlRuntime final : public Runtime {
 public:
  Result getAdapterDisplayMode(int adapter, DisplayMode* out) override {
    if (adapter != 0 || !out) return kErrInvalidCall;
    SDL_DisplayMode m;
    // Without a desktop mode from SDL a plain 640 x 480 mode at 60 Hz is reported, and the call
    // still succeeds.
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) {
      *out = DisplayMode{640, 480, 60, Format::X8R8G8B8};
      return kResultOk;
    }
    *out = DisplayMode{m.w, m.h, m.refresh_rate ? m.refresh_rate : 60, Format::X8R8G8B8};
    return kResultOk;
  }

  Result getAdapterIdentifier(int adapter, AdapterIdentifier* out) override {
    if (adapter != 0 || !out) return kErrInvalidCall;
    *out = AdapterIdentifier{};
    std::snprintf(out->driver, sizeof out->driver, "SDL2 OpenGL");
    std::snprintf(out->description, sizeof out->description, "OpenGL 3.3 core device");
    return kResultOk;
  }

  int getAdapterModeCount(int adapter, Format format) override {
    // Modes are listed for the one display format this runtime reports; other formats have none.
    if (adapter != 0 || format != Format::X8R8G8B8) return 0;
    int n = SDL_GetNumDisplayModes(0);
    // SDL returns a negative number on error, which becomes an empty list.
    return n > 0 ? n : 0;
  }

  Result enumAdapterModes(int adapter, Format format, int index, DisplayMode* out) override {
    // A wrong adapter or format has a count of 0, so this one test refuses it along with a bad
    // index.
    if (!out || index < 0 || index >= getAdapterModeCount(adapter, format)) return kErrInvalidCall;
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, index, &m) != 0) return kErrInvalidCall;
    *out = DisplayMode{m.w, m.h, m.refresh_rate ? m.refresh_rate : 60, Format::X8R8G8B8};
    return kResultOk;
  }

  Result getDeviceCaps(int adapter, DeviceCaps* out) override {
    if (adapter != 0 || !out) return kErrInvalidCall;
    *out = DeviceCaps{8192, 8192, kMaxTargets, 16};
    return kResultOk;
  }

  Result checkDeviceType(int adapter, Format displayFormat, Format backBufferFormat, bool windowed) override {
    if (adapter != 0) return kErrInvalidCall;
    // An unknown format means "use the current one" and is accepted for windowed devices.
    bool display = displayFormat == Format::X8R8G8B8 || (windowed && displayFormat == Format::Unknown);
    bool back = backBufferFormat == Format::X8R8G8B8 || backBufferFormat == Format::A8R8G8B8 ||
                (windowed && backBufferFormat == Format::Unknown);
    return display && back ? kResultOk : kErrNotAvailable;
  }

  Result checkDeviceFormat(int adapter, Format adapterFormat, uint32_t usage, ResourceType type, Format format) override {
    if (adapter != 0) return kErrInvalidCall;
    // Render target usage is looked at first, so it decides when both usage bits are given.
    bool ok = (usage & kUsageRenderTarget) ? IsRenderTargetFormat(format)
              : (usage & kUsageDepthStencil) ? IsDepthFormat(format)
                                             : IsTextureFormat(format);
    return ok ? kResultOk : kErrNotAvailable;
  }

  Result createDevice(int adapter, SDL_Window* focusWindow, uint32_t behaviour, PresentParams* params,
                      const CaptureOptions* capture, Device** out) override {
    if (!out) return kErrInvalidCall;
    *out = nullptr;
    if (adapter != 0 || !params) return kErrInvalidCall;
    if (testing::TakeDeviceFailure()) return kErrNotAvailable;
    // The window in the parameters wins over the focus window.
    SDL_Window* window = params->window ? params->window : focusWindow;
    if (!window) return kErrInvalidCall;
    // Works on a copy, so the caller's parameters change just when the device is made, and then
    // hold the values really used.
    PresentParams pp = *params;
    if (pp.backBufferFormat == Format::Unknown) pp.backBufferFormat = Format::X8R8G8B8;
    // A missing width or height replaces both with the window's drawable size: 0 x 480 does not
    // keep the 480.
    if (pp.backBufferWidth <= 0 || pp.backBufferHeight <= 0) SDL_GL_GetDrawableSize(window, &pp.backBufferWidth, &pp.backBufferHeight);
    if (pp.backBufferWidth <= 0 || pp.backBufferHeight <= 0 || !IsRenderTargetFormat(pp.backBufferFormat) ||
        (pp.autoDepthStencil && !IsDepthFormat(pp.autoDepthStencilFormat)))
      return kErrInvalidCall;
    auto* d = new GlDevice;
    Result r = d->init(window, pp, capture);
    if (Failed(r)) {
      // The destructor copes with a device that init left half built, with or without a context.
      delete d;
      return r;
    }
    *params = pp;
    *out = d;
    return kResultOk;
  }
};

}  // namespace

// The caller owns the returned runtime. A planned test failure is taken first, before video is
// started.
Runtime* CreateRuntime() {
  if (testing::TakeRuntimeFailure()) return nullptr;
  if (!host::InitVideo()) return nullptr;
  return new GlRuntime;
}

}  // namespace gfx
