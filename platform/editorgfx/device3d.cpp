// The 3D object and device: pre-transformed triangles drawn by OpenGL into an
// off-screen framebuffer of an EGL context without a window (Mesa's surfaceless
// platform). A scene loads the render target's pixels into the framebuffer and
// reads them back at its end; the context is current only on the scene's thread.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <thread>

#include "editorgfx/internal.h"

namespace edgfx {

using testing::TakeFailure;

namespace {

// ---- EGL ----

struct EglState {
  std::mutex lock;
  // Set before the attempt, so the outcome is kept either way: after a failure, later calls return
  // EGL_NO_DISPLAY without trying again.
  bool tried = false;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
};
// Allocated once and never destroyed, so it can still be used by a device that is released while
// the program's static objects are being torn down.
EglState& Egl() {
  static auto* state = new EglState;
  return *state;
}

// Matches whole names only. A search for "EGL_KHR_image" passes over "EGL_KHR_image_base", where
// the character after the match is '_', and goes on to the next hit. A null list, which a failed
// query gives, counts as having no extensions.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
  return false;
}

// The process's EGL display on the surfaceless platform; EGL_NO_DISPLAY when none.
EGLDisplay EglDisplay(EGLConfig* config) {
  EglState& e = Egl();
  std::lock_guard<std::mutex> g(e.lock);
  if (!e.tried) {
    e.tried = true;
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
      EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      EGLint major = 0, minor = 0;
      if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor) && eglBindAPI(EGL_OPENGL_API)) {
        const char* ext = eglQueryString(d, EGL_EXTENSIONS);
        bool ok = HasExtension(ext, "EGL_KHR_surfaceless_context");
        // Stays null when the display supports contexts without a config; NewContext then passes
        // EGL_NO_CONFIG_KHR instead.
        EGLConfig cfg = nullptr;
        if (ok && !HasExtension(ext, "EGL_KHR_no_config_context")) {
          const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
          EGLint count = 0;
          ok = eglChooseConfig(d, attrs, &cfg, 1, &count) && count == 1;
        }
        if (ok) {
          e.display = d;
          e.config = cfg;
        }
      }
    }
  }
  *config = e.config;
  return e.display;
}

// Creates a 3.3 core context, the level that the "#version 330 core" shaders need. No display and
// a failed creation both come back as EGL_NO_CONTEXT, so the caller has one value to test.
EGLContext NewContext() {
  EGLConfig config = nullptr;
  EGLDisplay d = EglDisplay(&config);
  if (d == EGL_NO_DISPLAY) return EGL_NO_CONTEXT;
  const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                          EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                          EGL_NONE};
  return eglCreateContext(d, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
}

// Binds the context to the calling thread without a surface, so drawing has to go to a framebuffer
// object. EGL_NO_CONTEXT as the argument detaches the thread's current context.
bool MakeCurrent(EGLContext context) {
  EGLConfig config;
  EGLDisplay d = EglDisplay(&config);
  return d != EGL_NO_DISPLAY && eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

// The attribute locations are those enabled in SetUpGl. Positions arrive already in clip
// coordinates, so there is no matrix to apply.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aUv;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vUv;
void main() {
  gl_Position = aPos;
  vDiffuse = aDiffuse;
  vSpecular = aSpecular;
  vUv = aUv;
}
)";

// Stage 0 of the fixed function: colour and alpha each from an operation on the
// texture and the diffuse colour, then the specular colour added.
const char* const kFragmentShader = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vUv;
uniform sampler2D uTexture;
uniform int uHasTexture;
uniform ivec3 uColor;  // op, arg1, arg2
uniform ivec3 uAlpha;
uniform int uSpecular;
uniform int uAlphaFunc;  // 0: no test
uniform float uAlphaRef;
out vec4 fragColor;
vec4 Arg(int a, vec4 tex) { return a == 2 ? tex : vDiffuse; }
vec4 Op(ivec3 op, vec4 tex) {
  if (op.x == 1) return vDiffuse;
  if (op.x == 2) return Arg(op.y, tex);
  if (op.x == 3) return Arg(op.z, tex);
  return Arg(op.y, tex) * Arg(op.z, tex);
}
bool Pass(float a) {
  if (uAlphaFunc == 1) return false;
  if (uAlphaFunc == 2) return a < uAlphaRef;
  if (uAlphaFunc == 3) return a == uAlphaRef;
  if (uAlphaFunc == 4) return a <= uAlphaRef;
  if (uAlphaFunc == 5) return a > uAlphaRef;
  if (uAlphaFunc == 6) return a != uAlphaRef;
  if (uAlphaFunc == 7) return a >= uAlphaRef;
  return true;
}
void main() {
  vec4 tex = uHasTexture != 0 ? texture(uTexture, vUv) : vec4(1.0);
  vec4 c = vec4(Op(uColor, tex).rgb, Op(uAlpha, tex).a);
  if (uSpecular != 0) c.rgb = min(c.rgb + vSpecular.rgb, vec3(1.0));
  if (!Pass(floor(c.a * 255.0 + 0.5))) discard;
  fragColor = c;
}
)";

// Returns 0 when compilation fails, after deleting the shader, so the caller only has to clean up
// the ones that succeeded.
GLuint Compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Maps a stored blend value to OpenGL, with GL_ONE for a value not listed. The two "both" source
// values do not arrive here as a source factor, because SetRenderState has already split them into
// a pair.
GLenum BlendFactor(uint32_t f) {
  switch (f) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// A mode other than wrap and mirror clamps to the edge.
GLint Address(uint32_t a) {
  switch (a) {
    case kAddressWrap: return GL_REPEAT;
    case kAddressMirror: return GL_MIRRORED_REPEAT;
    default: return GL_CLAMP_TO_EDGE;
  }
}

// The pixels of a surface as RGBA bytes (the caller holds its lock).
void ToRgba(const Surface* s, std::vector<uint8_t>* out) {
  int w = s->desc.width, h = s->desc.height, bpp = BytesPerPixel(s->desc.format);
  out->resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  uint8_t* o = out->data();
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = s->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s->desc.pitch);
    for (int x = 0; x < w; ++x, o += 4) {
      // The decoded pixel has alpha in its top byte, then red, green and blue: 0x80FF4000 is
      // stored as FF 40 00 80. The output rows are packed without gaps, whatever the pitch of the
      // surface.
      uint32_t c = DecodePixel(s->desc.format, row + static_cast<size_t>(x) * static_cast<size_t>(bpp));
      o[0] = static_cast<uint8_t>(c >> 16);
      o[1] = static_cast<uint8_t>(c >> 8);
      o[2] = static_cast<uint8_t>(c);
      o[3] = static_cast<uint8_t>(c >> 24);
    }
  }
}

// Takes one byte of a packed colour to 0.0 to 1.0, so 0xFF gives exactly 1.0.
float Channel(uint32_t c, int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; }

}  // namespace

// Holds one reference to its display from QueryEngine3D until it is destroyed.
struct Engine3D : Object {
  Engine3D() { CountObject(1); }
  ~Engine3D() override {
    Release(display);
    CountObject(-1);
  }
  Display* display = nullptr;
};

// An OpenGL copy of a surface, with the surface's serial at the last upload. A different serial
// means the pixels have changed since then.
struct CachedTexture {
  GLuint id = 0;
  uint64_t serial = 0;
};

// Setters only record state under the lock; OpenGL is used from BeginScene to EndScene and in the
// destructor. The device owns its context and holds references to its engine, its targets, its
// stage textures and the surfaces in its cache.
struct Device3D : Object {
  Device3D() { CountObject(1); }
  ~Device3D() override;

  // Surface locks are taken while this one is held, so code that needs both must take the device's
  // first.
  std::mutex lock;
  Engine3D* engine = nullptr;
  DeviceDesc desc;
  Surface* target = nullptr;  // references
  Surface* textures[kStageCount] = {};
  uint32_t rs[static_cast<int>(RenderState::Count)] = {};
  uint32_t ss[kStageCount][static_cast<int>(StageState::Count)] = {};
  float transforms[3][16] = {};
  Viewport viewport;

  // Scene and GL state.
  EGLContext context = EGL_NO_CONTEXT;
  bool inScene = false;
  std::thread::id sceneThread;
  // Can differ from `target` after SetRenderTarget, until the next draw or EndScene calls
  // FollowTarget.
  Surface* sceneTarget = nullptr;  // what the framebuffer holds (a reference)
  bool glReady = false;
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0, fbo = 0, colour = 0;
  int fbWidth = 0, fbHeight = 0;
  std::map<Surface*, CachedTexture> cache;  // each key holds a reference
  // Shared by uploads and the read-back, so its contents last only until the next of these.
  std::vector<uint8_t> scratch;
  std::vector<float> vertexData;
};

namespace {

// Builds the OpenGL objects once per context, on the first scene, and needs that context current.
// `glReady` is set only at the end, so the destructor deletes these objects only after a complete
// setup.
bool SetUpGl(Device3D* d) {
  if (d->glReady) return true;
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  d->program = glCreateProgram();
  glAttachShader(d->program, vs);
  glAttachShader(d->program, fs);
  glLinkProgram(d->program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(d->program, GL_LINK_STATUS, &ok);
  if (!ok) return false;
  glGenVertexArrays(1, &d->vao);
  glGenBuffers(1, &d->vbo);
  glGenBuffers(1, &d->ibo);
  glGenFramebuffers(1, &d->fbo);
  glGenTextures(1, &d->colour);
  // The vertex array must be bound first, because it records the index buffer binding and the
  // attribute layout made below. Draws then only bind it again.
  glBindVertexArray(d->vao);
  glBindBuffer(GL_ARRAY_BUFFER, d->vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->ibo);
  // A vertex is 14 floats, 56 bytes: position at byte 0, diffuse at 16, specular at 32 and texture
  // coordinates at 48. DrawIndexedPrimitive fills its array in exactly this layout.
  const GLsizei stride = 14 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12 * sizeof(float)));
  d->glReady = true;
  return true;
}

// Loads a surface's pixels into the framebuffer (the context is current).
void LoadTarget(Device3D* d, Surface* s) {
  {
    // The lock covers only the conversion, so other users of the surface do not wait for the
    // upload.
    std::lock_guard<std::mutex> g(s->lock);
    ToRgba(s, &d->scratch);
  }
  glBindTexture(GL_TEXTURE_2D, d->colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->desc.width, s->desc.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, d->scratch.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, d->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->colour, 0);
  d->fbWidth = s->desc.width;
  d->fbHeight = s->desc.height;
  // The new reference is taken before the old one is dropped; if both are the same surface, the
  // other order could destroy it.
  AddRef(s);
  Release(d->sceneTarget);
  d->sceneTarget = s;
}

// Writes the framebuffer back into the surface it was loaded from.
void StoreTarget(Device3D* d) {
  Surface* s = d->sceneTarget;
  if (!s) return;
  d->scratch.resize(static_cast<size_t>(d->fbWidth) * static_cast<size_t>(d->fbHeight) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, d->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, d->fbWidth, d->fbHeight, GL_RGBA, GL_UNSIGNED_BYTE, d->scratch.data());
  std::lock_guard<std::mutex> g(s->lock);
  // The surface was not locked during the scene and may have been lost or resized since it was
  // loaded. The drawing no longer fits it then and is dropped.
  if (s->lost || s->desc.width != d->fbWidth || s->desc.height != d->fbHeight) return;
  int bpp = BytesPerPixel(s->desc.format);
  const uint8_t* p = d->scratch.data();
  for (int y = 0; y < d->fbHeight; ++y) {
    uint8_t* row = s->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s->desc.pitch);
    for (int x = 0; x < d->fbWidth; ++x, p += 4) {
      // Puts the RGBA bytes back into the alpha-first order that EncodePixel takes, the reverse of
      // ToRgba.
      uint32_t c = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                   (static_cast<uint32_t>(p[1]) << 8) | p[2];
      EncodePixel(s->desc.format, c, row + static_cast<size_t>(x) * static_cast<size_t>(bpp));
    }
  }
  // Tells TextureOf, on this device or another, that a cached copy of this surface is out of date.
  ++s->serial;
}

// The framebuffer follows the device's render target.
void FollowTarget(Device3D* d) {
  // When the target has changed, the old surface gets its pixels back before the new one is
  // loaded, as one framebuffer serves both. Without a change this costs nothing, so each draw can
  // call it.
  if (d->target == d->sceneTarget) return;
  StoreTarget(d);
  if (d->target) LoadTarget(d, d->target);
}

// Drops cached textures nobody else holds any more.
void PurgeCache(Device3D* d) {
  for (auto it = d->cache.begin(); it != d->cache.end();) {
    // A count of 1 means that the cache's own reference is the last. A texture still set on a
    // stage has a second one and stays. Deleting the OpenGL name needs the context to be current.
    if (it->first->refs.load() == 1) {
      glDeleteTextures(1, &it->second.id);
      Release(it->first);
      it = d->cache.erase(it);
    } else {
      ++it;
    }
  }
}

// Returns the OpenGL texture for a surface, creating it on first use and uploading again when the
// serial differs. A cache hit does not bind the texture, so the caller must do so.
GLuint TextureOf(Device3D* d, Surface* s) {
  auto it = d->cache.find(s);
  if (it == d->cache.end()) {
    CachedTexture t;
    glGenTextures(1, &t.id);
    AddRef(s);
    it = d->cache.emplace(s, t).first;
  }
  // Read before the pixels. If they are written between this and the copy, the older serial is
  // stored with newer pixels, which costs one more upload later but does not leave stale ones in
  // use.
  uint64_t serial = s->serial.load();
  if (it->second.serial != serial) {
    {
      std::lock_guard<std::mutex> g(s->lock);
      ToRgba(s, &d->scratch);
    }
    glBindTexture(GL_TEXTURE_2D, it->second.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->desc.width, s->desc.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, d->scratch.data());
    it->second.serial = serial;
  }
  return it->second.id;
}

// The context is current only on the thread that began the scene, so a call from another thread is
// treated as having no scene open.
bool InSceneHere(const Device3D* d) {
  return d->inScene && d->sceneThread == std::this_thread::get_id();
}

// States not set here keep the 0 of their initialisers, so alpha blending, the alpha test and
// specular start switched off.
void DefaultStates(Device3D* d) {
  d->rs[static_cast<int>(RenderState::SrcBlend)] = kBlendOne;
  d->rs[static_cast<int>(RenderState::DestBlend)] = kBlendZero;
  d->rs[static_cast<int>(RenderState::ZFunc)] = kCmpLessEqual;
  d->rs[static_cast<int>(RenderState::AlphaFunc)] = kCmpAlways;
  d->rs[static_cast<int>(RenderState::ShadeMode)] = kShadeGouraud;
  d->rs[static_cast<int>(RenderState::FillMode)] = kFillSolid;
  d->rs[static_cast<int>(RenderState::CullMode)] = kCullCcw;
  d->rs[static_cast<int>(RenderState::TexturePerspective)] = 1;
  for (int st = 0; st < kStageCount; ++st) {
    uint32_t* s = d->ss[st];
    // Only stage 0 starts active: its colour is texture times diffuse and its alpha is the
    // texture's alone.
    s[static_cast<int>(StageState::ColorOp)] = st == 0 ? kOpModulate : kOpDisable;
    s[static_cast<int>(StageState::ColorArg1)] = kArgTexture;
    s[static_cast<int>(StageState::ColorArg2)] = kArgCurrent;
    s[static_cast<int>(StageState::AlphaOp)] = st == 0 ? kOpSelectArg1 : kOpDisable;
    s[static_cast<int>(StageState::AlphaArg1)] = kArgTexture;
    s[static_cast<int>(StageState::AlphaArg2)] = kArgCurrent;
    s[static_cast<int>(StageState::TexCoordIndex)] = static_cast<uint32_t>(st);
    s[static_cast<int>(StageState::Address)] = kAddressWrap;
    s[static_cast<int>(StageState::MagFilter)] = kFilterPoint;
    s[static_cast<int>(StageState::MinFilter)] = kFilterPoint;
  }
  // Every fifth element, 0, 5, 10 and 15, is the diagonal, which makes each matrix the identity.
  for (auto& m : d->transforms)
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// A device is matched by its id alone.
bool Usable(const DeviceDesc& desc, uint32_t deviceId) { return desc.deviceId == deviceId; }

}  // namespace

Device3D::~Device3D() {
  if (context != EGL_NO_CONTEXT) {
    EGLConfig config;
    EGLDisplay dpy = EglDisplay(&config);
    // OpenGL names can only be deleted while their context is current. If that fails, they go with
    // the context when it is destroyed below.
    if (MakeCurrent(context)) {
      for (auto& [s, t] : cache) glDeleteTextures(1, &t.id);
      if (glReady) {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &colour);
      }
      MakeCurrent(EGL_NO_CONTEXT);
    }
    eglDestroyContext(dpy, context);
  }
  // The surfaces are released after the OpenGL work. A surface may be held in several of these
  // roles, and each role has its own reference to give back.
  for (auto& [s, t] : cache) Release(s);
  Release(sceneTarget);
  Release(target);
  for (Surface* t : textures) Release(t);
  Release(engine);
  CountObject(-1);
}

void AddRef(Engine3D* o) { if (o) ++o->refs; }
void AddRef(Device3D* o) { if (o) ++o->refs; }
void Release(Engine3D* o) { ReleaseObject(o); }
void Release(Device3D* o) { ReleaseObject(o); }

// `*out` is cleared before the other checks, so a failure leaves null there. On success the caller
// owns the one reference to the new engine.
Result QueryEngine3D(Display* display, Engine3D** out) {
  if (!out) return kErrInvalidParams;
  *out = nullptr;
  if (!display) return kErrInvalidObject;
  if (Result r = TakeFailure("QueryEngine3D")) return r;
  Engine3D* e = new (std::nothrow) Engine3D();
  if (!e) return kErrOutOfMemory;
  e->display = display;
  AddRef(display);
  *out = e;
  return kOk;
}

// The callback stops the listing by returning false, which still counts as success. CreateDevice
// also accepts kSoftwareDeviceId when this list does not have it.
Result EnumDevices(Engine3D* engine, DeviceCallback callback, void* context) {
  if (!engine || !callback) return kErrInvalidParams;
  if (Result r = TakeFailure("EnumDevices")) return r;
  for (const testing::FakeDevice& d : MachineCopy().devices)
    if (!callback(d.description.c_str(), d.name.c_str(), d.desc, context)) break;
  return kOk;
}

Result EnumDepthFormats(Engine3D* engine, uint32_t deviceId, FormatCallback callback, void* context) {
  if (!engine || !callback) return kErrInvalidParams;
  if (Result r = TakeFailure("EnumDepthFormats")) return r;
  for (const PixelFormat& f : MachineCopy().depthFormats)
    if (!callback(f, context)) break;
  return kOk;
}

// Checks the target and finds the device before it makes a context, so the cheap failures leave
// nothing to undo. The device takes its own references to the engine and target, and the caller
// may release theirs.
Result CreateDevice(Engine3D* engine, uint32_t deviceId, Surface* target, Device3D** out) {
  if (!out) return kErrInvalidParams;
  *out = nullptr;
  if (!engine || !target) return kErrInvalidParams;
  if (Result r = TakeFailure("CreateDevice")) return r;
  if (!(target->desc.caps & kCaps3DDevice)) return kErrInvalidCaps;
  DeviceDesc desc;
  bool found = false;
  for (const testing::FakeDevice& d : MachineCopy().devices) {
    if (Usable(d.desc, deviceId)) {
      desc = d.desc;
      found = true;
      break;
    }
  }
  // A listed device with the software id has been found above and wins; this built-in description
  // is used only when there is none.
  if (!found && deviceId == kSoftwareDeviceId) {
    desc.deviceId = kSoftwareDeviceId;
    desc.renderBitDepths = kBitDepth16 | kBitDepth32;
    desc.maxTextureWidth = 2048;
    desc.maxTextureHeight = 2048;
    found = true;
  }
  if (!found) return kErrNotFound;
  EGLContext context = NewContext();
  if (context == EGL_NO_CONTEXT) return kErr3DContext;
  Device3D* d = new (std::nothrow) Device3D();
  if (!d) {
    EGLConfig config;
    // No device owns the context yet, so it has to be destroyed here.
    eglDestroyContext(EglDisplay(&config), context);
    return kErrOutOfMemory;
  }
  d->context = context;
  d->engine = engine;
  AddRef(engine);
  d->desc = desc;
  d->target = target;
  AddRef(target);
  // Starts with the whole target and the full depth range. SetRenderTarget does not adjust it, so
  // a target of another size needs a SetViewport call as well.
  d->viewport = {0, 0, target->desc.width, target->desc.height, 0.0f, 1.0f};
  DefaultStates(d);
  *out = d;
  return kOk;
}

Result GetCaps(Device3D* device, DeviceDesc* out) {
  if (!device || !out) return kErrInvalidParams;
  if (Result r = TakeFailure("GetCaps")) return r;
  *out = device->desc;
  return kOk;
}

Result EnumTextureFormats(Device3D* device, FormatCallback callback, void* context) {
  if (!device || !callback) return kErrInvalidParams;
  if (Result r = TakeFailure("EnumTextureFormats")) return r;
  for (const PixelFormat& f : MachineCopy().textureFormats)
    if (!callback(f, context)) break;
  return kOk;
}

Result SetTransform(Device3D* device, TransformKind kind, const float matrix[16]) {
  if (!device || !matrix) return kErrInvalidParams;
  if (Result r = TakeFailure("SetTransform")) return r;
  std::lock_guard<std::mutex> g(device->lock);
  std::memcpy(device->transforms[static_cast<int>(kind)], matrix, 16 * sizeof(float));
  return kOk;
}

Result SetViewport(Device3D* device, const Viewport& viewport) {
  if (!device) return kErrInvalidParams;
  if (Result r = TakeFailure("SetViewport")) return r;
  // An empty or negative area or a reversed depth range is refused, and the old viewport stays.
  // The area is not compared with the size of the target.
  if (viewport.width <= 0 || viewport.height <= 0 || viewport.x < 0 || viewport.y < 0 ||
      viewport.minZ < 0.0f || viewport.maxZ > 1.0f || viewport.minZ > viewport.maxZ)
    return kErrInvalidParams;
  std::lock_guard<std::mutex> g(device->lock);
  device->viewport = viewport;
  return kOk;
}

Result SetRenderState(Device3D* device, RenderState state, uint32_t value) {
  int i = static_cast<int>(state);
  if (!device || i < 0 || i >= static_cast<int>(RenderState::Count)) return kErrInvalidParams;
  if (Result r = TakeFailure("SetRenderState")) return r;
  std::lock_guard<std::mutex> g(device->lock);
  // These two values set both factors at once: kBlendBothSrcAlpha stores source alpha for the
  // source and its inverse for the destination. GetRenderState then returns the split values, not
  // the one passed in.
  if (state == RenderState::SrcBlend && (value == kBlendBothSrcAlpha || value == kBlendBothInvSrcAlpha)) {
    bool inv = value == kBlendBothInvSrcAlpha;
    device->rs[i] = inv ? kBlendInvSrcAlpha : kBlendSrcAlpha;
    device->rs[static_cast<int>(RenderState::DestBlend)] = inv ? kBlendSrcAlpha : kBlendInvSrcAlpha;
    return kOk;
  }
  device->rs[i] = value;
  return kOk;
}

Result GetRenderState(Device3D* device, RenderState state, uint32_t* value) {
  int i = static_cast<int>(state);
  if (!device || !value || i < 0 || i >= static_cast<int>(RenderState::Count)) return kErrInvalidParams;
  std::lock_guard<std::mutex> g(device->lock);
  *value = device->rs[i];
  return kOk;
}

Result SetStageState(Device3D* device, int stage, StageState state, uint32_t value) {
  int i = static_cast<int>(state);
  if (!device || stage < 0 || stage >= kStageCount || i < 0 || i >= static_cast<int>(StageState::Count))
    return kErrInvalidParams;
  if (Result r = TakeFailure("SetStageState")) return r;
  std::lock_guard<std::mutex> g(device->lock);
  device->ss[stage][i] = value;
  return kOk;
}

Result GetStageState(Device3D* device, int stage, StageState state, uint32_t* value) {
  int i = static_cast<int>(state);
  if (!device || !value || stage < 0 || stage >= kStageCount || i < 0 ||
      i >= static_cast<int>(StageState::Count))
    return kErrInvalidParams;
  std::lock_guard<std::mutex> g(device->lock);
  *value = device->ss[stage][i];
  return kOk;
}

// A null texture empties the stage. Nothing is uploaded here; that waits for the first draw that
// uses the texture.
Result SetTexture(Device3D* device, int stage, Surface* texture) {
  if (!device || stage < 0 || stage >= kStageCount) return kErrInvalidParams;
  if (Result r = TakeFailure("SetTexture")) return r;
  if (texture && !(texture->desc.caps & kCapsTexture)) return kErrInvalidParams;
  std::lock_guard<std::mutex> g(device->lock);
  // Taken before the old reference is dropped, so setting the texture that is already there cannot
  // destroy it.
  AddRef(texture);
  Release(device->textures[stage]);
  device->textures[stage] = texture;
  return kOk;
}

// Makes no OpenGL call, so it may run in mid-scene or on another thread. The pixels move in
// FollowTarget at the next draw or at EndScene.
Result SetRenderTarget(Device3D* device, Surface* target) {
  if (!device || !target) return kErrInvalidParams;
  if (Result r = TakeFailure("SetRenderTarget")) return r;
  if (!(target->desc.caps & kCaps3DDevice)) return kErrInvalidCaps;
  std::lock_guard<std::mutex> g(device->lock);
  AddRef(target);
  Release(device->target);
  device->target = target;
  return kOk;
}

// Opens the scene for the calling thread, which must also do the drawing and call EndScene. Every
// failure leaves the device without a scene and without a current context, so the call can be
// repeated.
Result BeginScene(Device3D* device) {
  if (!device) return kErrInvalidParams;
  if (Result r = TakeFailure("BeginScene")) return r;
  std::lock_guard<std::mutex> g(device->lock);
  if (device->inScene) return kErr3DSceneInUse;
  if (!device->target) return kErr3DInvalidCall;
  if (IsLost(device->target) != kOk) return kErrSurfaceLost;
  if (!MakeCurrent(device->context)) return kErr3DContext;
  if (!SetUpGl(device)) {
    MakeCurrent(EGL_NO_CONTEXT);
    return kErr3DContext;
  }
  // Done here because the context has just become current, which deleting textures needs.
  PurgeCache(device);
  LoadTarget(device, device->target);
  device->inScene = true;
  device->sceneThread = std::this_thread::get_id();
  return kOk;
}

// Closes the scene even when it returns a failure, so the device can begin another one.
Result EndScene(Device3D* device) {
  if (!device) return kErrInvalidParams;
  std::lock_guard<std::mutex> g(device->lock);
  if (!InSceneHere(device)) return kErr3DNoSceneOpen;
  Result r = TakeFailure("EndScene");
  if (r == kOk) {
    // Covers a target set after the last draw: the drawn surface is stored first and the new one
    // loaded. With a failure taken above, neither is stored and the drawing since the last store
    // is lost.
    FollowTarget(device);
    StoreTarget(device);
  }
  glFinish();
  Release(device->sceneTarget);
  device->sceneTarget = nullptr;
  // A context can be current on one thread at a time, so it is detached to let the next scene run
  // on another.
  MakeCurrent(EGL_NO_CONTEXT);
  device->inScene = false;
  device->sceneThread = std::thread::id();
  return r;
}

// Draws a list of triangles whose vertices are already in target pixels. The arguments are checked
// before the lock is taken, and the recorded states are then turned into OpenGL state for each
// draw, so nothing relies on what an earlier draw left behind.
Result DrawIndexedPrimitive(Device3D* device, Primitive primitive, uint32_t fvf,
                            const TransformedVertex* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, uint32_t flags) {
  if (!device) return kErrInvalidParams;
  if (Result r = TakeFailure("DrawIndexedPrimitive")) return r;
  if (primitive != Primitive::TriangleList || fvf != kFvfTransformedTex2) return kErrInvalidParams;
  // An empty list succeeds even with null arrays or outside a scene.
  if (indexCount == 0) return kOk;
  if (!vertices || !indices || indexCount % 3 != 0) return kErrInvalidParams;
  // One index outside the vertices refuses the whole call, so the graphics driver never reads past
  // the vertex buffer.
  for (uint32_t i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount) return kErrInvalidParams;
  std::lock_guard<std::mutex> g(device->lock);
  if (!InSceneHere(device)) return kErr3DNoSceneOpen;
  FollowTarget(device);
  if (!device->sceneTarget) return kErr3DInvalidCall;
  const float tw = static_cast<float>(device->fbWidth), th = static_cast<float>(device->fbHeight);

  // Screen positions (pixel centres on whole numbers) to clip coordinates; a
  // vertex with rhw != 1 keeps its perspective through w = 1 / rhw.
  std::vector<float>& v = device->vertexData;
  v.resize(static_cast<size_t>(vertexCount) * 14);
  for (uint32_t i = 0; i < vertexCount; ++i) {
    const TransformedVertex& in = vertices[i];
    // An rhw of 0.5 gives w = 2. Zero, negative and non-finite values count as 1, and so does one
    // so small that its inverse overflows.
    float w = (std::isfinite(in.rhw) && in.rhw > 0.0f) ? 1.0f / in.rhw : 1.0f;
    if (!std::isfinite(w)) w = 1.0f;
    float* o = &v[static_cast<size_t>(i) * 14];
    // On a 640-pixel target, x = 0 gives 0.5 / 640 * 2 - 1, the centre of the first pixel. The
    // factor w cancels in the later division by w and so changes only how colours and texture
    // coordinates are interpolated.
    o[0] = ((in.x + 0.5f) / tw * 2.0f - 1.0f) * w;
    // y is not flipped: the first surface row was loaded as the first framebuffer row and is read
    // back as such.
    o[1] = ((in.y + 0.5f) / th * 2.0f - 1.0f) * w;
    // Depth testing is off for each draw, so z only has to lie inside the clip range.
    o[2] = 0.0f;
    o[3] = w;
    o[4] = Channel(in.diffuse, 16);
    o[5] = Channel(in.diffuse, 8);
    o[6] = Channel(in.diffuse, 0);
    o[7] = Channel(in.diffuse, 24);
    o[8] = Channel(in.specular, 16);
    o[9] = Channel(in.specular, 8);
    o[10] = Channel(in.specular, 0);
    o[11] = Channel(in.specular, 24);
    o[12] = in.tu1;
    o[13] = in.tv1;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, device->fbo);
  glViewport(0, 0, device->fbWidth, device->fbHeight);
  const Viewport& vp = device->viewport;
  glEnable(GL_SCISSOR_TEST);
  // Vertices are placed by the size of the target, so the device's viewport only cuts off what
  // lies outside it. Its y needs no flip, for the same reason as the vertices.
  glScissor(vp.x, vp.y, vp.width, vp.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  const uint32_t* rs = device->rs;
  if (rs[static_cast<int>(RenderState::AlphaBlendEnable)]) {
    glEnable(GL_BLEND);
    glBlendFunc(BlendFactor(rs[static_cast<int>(RenderState::SrcBlend)]),
                BlendFactor(rs[static_cast<int>(RenderState::DestBlend)]));
  } else {
    glDisable(GL_BLEND);
  }
  glUseProgram(device->program);
  const uint32_t* s0 = device->ss[0];
  Surface* tex = device->textures[0];
  // Without a texture the shader uses opaque white: modulating leaves the diffuse colour as it is,
  // and the default alpha operation gives 1.0.
  bool textured = tex && s0[static_cast<int>(StageState::ColorOp)] != kOpDisable;
  glUniform1i(glGetUniformLocation(device->program, "uHasTexture"), textured ? 1 : 0);
  if (textured) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureOf(device, tex));
    bool linearMag = s0[static_cast<int>(StageState::MagFilter)] == kFilterLinear;
    bool linearMin = s0[static_cast<int>(StageState::MinFilter)] == kFilterLinear;
    // Filters and wrapping belong to the texture object, which other draws may use with other
    // stage states, so they are set each time. Only level 0 is uploaded, and these filters need no
    // further levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linearMin ? GL_LINEAR : GL_NEAREST);
    GLint address = Address(s0[static_cast<int>(StageState::Address)]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, address);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, address);
    glUniform1i(glGetUniformLocation(device->program, "uTexture"), 0);
  }
  // The stage values go to the shader as they are, and it compares them with literal numbers. A
  // change to an operation or argument constant must be made in the shader too.
  glUniform3i(glGetUniformLocation(device->program, "uColor"),
              static_cast<GLint>(s0[static_cast<int>(StageState::ColorOp)]),
              static_cast<GLint>(s0[static_cast<int>(StageState::ColorArg1)]),
              static_cast<GLint>(s0[static_cast<int>(StageState::ColorArg2)]));
  glUniform3i(glGetUniformLocation(device->program, "uAlpha"),
              static_cast<GLint>(s0[static_cast<int>(StageState::AlphaOp)]),
              static_cast<GLint>(s0[static_cast<int>(StageState::AlphaArg1)]),
              static_cast<GLint>(s0[static_cast<int>(StageState::AlphaArg2)]));
  glUniform1i(glGetUniformLocation(device->program, "uSpecular"),
              rs[static_cast<int>(RenderState::SpecularEnable)] ? 1 : 0);
  // With the test disabled 0 is sent, which the shader lets pass.
  glUniform1i(glGetUniformLocation(device->program, "uAlphaFunc"),
              rs[static_cast<int>(RenderState::AlphaTestEnable)]
                  ? static_cast<GLint>(rs[static_cast<int>(RenderState::AlphaFunc)]) : 0);
  // The shader compares in steps of 0 to 255: an alpha of 0.5 becomes floor(128.0) = 128 and
  // passes a greater-or-equal test against 128.
  glUniform1f(glGetUniformLocation(device->program, "uAlphaRef"),
              static_cast<float>(rs[static_cast<int>(RenderState::AlphaRef)] & 0xFF));
  // Must come before the index upload below, which goes to the index buffer recorded in this
  // vertex array.
  glBindVertexArray(device->vao);
  glBindBuffer(GL_ARRAY_BUFFER, device->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(uint16_t)), indices,
               GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, nullptr);
  return kOk;
}

}  // namespace edgfx
