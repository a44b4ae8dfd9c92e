// A battle-sized frame through the draw lists: about 200 sprites and 4,000 particle
// quads submitted, batched and drawn on the OpenGL device, beside a plain copy of the
// same vertex bytes (the floor any submission path has to pay) and beside the same
// quads drawn with plain OpenGL calls into the same kind of target (the floor of the
// rendering).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "host/clock.h"
#include "host/window.h"

namespace {

// Puts one synthetic frame through the draw list, through plain OpenGL and, as bare vertex bytes,
// through memcpy, and reports times and ratios. GetScene sets up the window, the device and the
// textures once; GetPlainGl builds a second context on that window, and both tell their callers
// through ok whether the setup succeeded. SubmitFrame defines the frame, while GetPlainGl and
// PlainVertices repeat its formulas by hand, so a change to one has to be made in the others. The
// device's calls need its own context current, so the plain side hands it back after use.
constexpr int kSprites = 200;
constexpr int kParticles = 4000;
constexpr int kQuads = kSprites + kParticles;

struct Scene {
  bool ok = false;
  TextureHandle characters[8] = {};
  TextureHandle effects[2] = {};
};

host::WindowHandle g_window = nullptr;

Scene* GetScene() {
  static Scene* scene = nullptr;
  if (scene) return scene;
  // The static pointer is set before the setup runs, so a setup that fails is remembered with ok
  // false and is not tried again by the next benchmark.
  scene = new Scene;
  host::WindowClass cls;
  cls.name = "cvos-bench";
  cls.proc = host::DefaultWindowProc;
  host::RegisterWindowClass(cls);
  host::WindowOptions options;
  options.windowed = true;
  g_window = host::CreateAppWindow(cls.name, "bench", options);
  if (!g_window) return scene;
  SDL_HideWindow(host::GetSdlWindow(g_window));
  if (!InitGraphics()) return scene;
  DeviceRequest request;
  request.window = g_window;
  request.windowed = 1;
  if (!CreateGraphicsDevice(&request)) return scene;
  InitGrpManager();
  for (TextureHandle& t : scene->characters) t = CreateTexture(256, 256, gfx::Format::A8R8G8B8);
  for (TextureHandle& t : scene->effects) t = CreateTexture(256, 256, gfx::Format::A8R8G8B8);
  scene->ok = true;
  return scene;
}

// Fighters, effects and HUD pieces on their layers, then the particles: additive,
// rotated quads from two effect pages.
void SubmitFrame(Scene* s) {
  for (int i = 0; i < kSprites; ++i) {
    // The steps of 37 and 53 scatter the sprites over 640 x 480. Sprite 100 lands at (500, 20) on
    // layer 500, with texture 4 and, as a multiple of 5, blend mode 2.
    int x = (i * 37) % 640, y = (i * 53) % 480;
    CurrentBlendMode = (i % 5 == 0) ? 2 : 1;
    SubmitSprite(nullptr, s->characters[i % 8], x, y, 128, 128, (i % 2) * 128, 0, 128, 128, 0xFFFFFFFF, 0,
                 300 + (i % 40) * 10);
  }
  CurrentBlendMode = 2;
  CurrentTextureFilter = 2;
  for (int i = 0; i < kParticles; ++i) {
    int x = (i * 7) % 640, y = (i * 11) % 480;
    float angle = static_cast<float>(i % 360);
    // The page changes every 500 particles and the layer every 1,000: particle 1700 uses
    // effects[1] on layer 601, turned by 260 degrees. Layers 600 to 603 lie inside the sprites'
    // range of 300 to 690, so some sprites are drawn after the particles.
    SubmitSpriteRotated(nullptr, s->effects[(i / 500) % 2], x, y, 0, 16, 16, 8, 8, (i % 16) * 16, 0, 16, 16, 0, 0,
                        angle, 0x80FFFFFF, 0, 600 + (i / 1000));
  }
  CurrentBlendMode = 1;
  // The sprite loop sets the blend mode but not the filter. Without this reset the next frame's
  // sprites would be submitted with filter 2, while the plain frame gives them filter 1.
  CurrentTextureFilter = 1;
}

void BM_SubmitAndRenderBattleFrame(benchmark::State& state) {
  Scene* s = GetScene();
  if (!s->ok) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  host::SetFixedClock(true);  // presents without the 60 Hz pacing
  for (auto _ : state) {
    ClearDrawList(nullptr);
    SubmitFrame(s);
    RenderDrawList(nullptr);
    PresentFrame(0.0f);
  }
  host::SetFixedClock(false);
  state.counters["quads"] = kQuads;
  // Four vertices per quad make 16,800 vertices a frame, the same amount that the copy benchmarks
  // move, so the byte rates can be compared.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kQuads * 4 * static_cast<int64_t>(sizeof(ScreenVertex)));
}
BENCHMARK(BM_SubmitAndRenderBattleFrame)->Unit(benchmark::kMicrosecond);

void BM_SubmitBattleFrame(benchmark::State& state) {
  Scene* s = GetScene();
  if (!s->ok) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  for (auto _ : state) {
    ClearDrawList(nullptr);
    SubmitFrame(s);
    benchmark::ClobberMemory();
  }
  // Drops the last iteration's quads, which were submitted and not rendered, so that they don't
  // stay in the default list.
  ClearDrawList(nullptr);
  state.counters["quads"] = kQuads;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kQuads * 4 * static_cast<int64_t>(sizeof(ScreenVertex)));
}
BENCHMARK(BM_SubmitBattleFrame)->Unit(benchmark::kMicrosecond);

// ---- the same frame with plain OpenGL ----
//
// Its own context on the same window, so the device's state is left alone: a 640 x 480
// colour texture as the target, the same ten 256 x 256 textures (empty, as the device's
// are), the quads of SubmitFrame in the order the draw list draws them (layers upward,
// the last submitted first within a layer), one draw per run of equal texture, blend
// mode and filter, as the batches of the device, then the target blitted to the window
// and the window swapped.
struct PlainQuad {
  // order is the place in submission: 0 to 199 are sprites, 200 to 4199 particles. It breaks ties
  // within a layer and tells PlainVertices which formula to use.
  int layer, order, texture, blend, filter;  // texture: 0..7 characters, 8..9 effects
};

struct PlainBatch {
  // first and count are in quads of the sorted list; PlainFrame turns them into indices and byte
  // offsets.
  int first, count, texture, blend, filter;
};

struct PlainGl {
  bool ok = false;
  SDL_Window* window = nullptr;
  SDL_GLContext device = nullptr, own = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0, fbo = 0, target = 0;
  GLuint textures[10] = {};
  GLuint samplers[2] = {};  // point, linear
  GLint size = -1;
  // The sorted quads and their batches are built once in GetPlainGl; only the vertices are
  // computed again for each frame.
  std::vector<PlainQuad> quads;
  std::vector<PlainBatch> batches;
  std::vector<ScreenVertex> vertices;
};

// Returns 0 when the compilation fails, which GetPlainGl tests before it links.
GLuint Compile(GLenum kind, const char* text) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  return ok ? s : 0;
}

PlainGl* GetPlainGl() {
  static PlainGl* gl = nullptr;
  if (gl) return gl;
  gl = new PlainGl;
  if (!GetScene()->ok) return gl;
  gl->window = host::GetSdlWindow(g_window);
  // Has to be read before the next call, because SDL makes a newly created context current.
  gl->device = SDL_GL_GetCurrentContext();
  gl->own = SDL_GL_CreateContext(gl->window);
  if (!gl->own) return gl;
  SDL_GL_MakeCurrent(gl->window, gl->own);
  // The swap interval belongs to the current context, so it is set after the switch; with 0 the
  // plain frame's swap doesn't wait for the display.
  SDL_GL_SetSwapInterval(0);
  // Positions come in pixels with y downward: (0, 0) becomes (-1, 1) and (320, 240) the centre. A
  // colour such as 0x80FFFFFF lies in memory as blue, green, red, alpha on a little-endian
  // machine, hence the bgra swizzle.
  GLuint vs = Compile(GL_VERTEX_SHADER,
                      "#version 330 core\n"
                      "layout(location = 0) in vec4 position;\n"
                      "layout(location = 1) in vec4 diffuse;\n"
                      "layout(location = 2) in vec2 uv;\n"
                      "uniform vec2 size;\n"
                      "out vec4 colour;\n"
                      "out vec2 coord;\n"
                      "void main() {\n"
                      "  gl_Position = vec4(position.x * 2.0 / size.x - 1.0, 1.0 - position.y * 2.0 / size.y, 0.0, 1.0);\n"
                      "  colour = diffuse.bgra;\n"
                      "  coord = uv;\n"
                      "}\n");
  GLuint fs = Compile(GL_FRAGMENT_SHADER,
                      "#version 330 core\n"
                      "in vec4 colour;\n"
                      "in vec2 coord;\n"
                      "uniform sampler2D tex;\n"
                      "out vec4 result;\n"
                      "void main() { result = texture(tex, coord) * colour; }\n");
  if (!vs || !fs) return gl;
  gl->program = glCreateProgram();
  glAttachShader(gl->program, vs);
  glAttachShader(gl->program, fs);
  glLinkProgram(gl->program);
  GLint linked = 0;
  glGetProgramiv(gl->program, GL_LINK_STATUS, &linked);
  if (!linked) return gl;
  gl->size = glGetUniformLocation(gl->program, "size");

  std::vector<uint8_t> empty(256 * 256 * 4, 0);
  glGenTextures(10, gl->textures);
  for (GLuint t : gl->textures) {
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, empty.data());
  }
  // The textures have a single level and keep their default minifying filter, which expects
  // mipmaps. A bound sampler object overrides that, and lets one texture be drawn with either
  // filter.
  glGenSamplers(2, gl->samplers);
  const GLint filters[2] = {GL_NEAREST, GL_LINEAR};
  for (int i = 0; i < 2; ++i) {
    glSamplerParameteri(gl->samplers[i], GL_TEXTURE_MIN_FILTER, filters[i]);
    glSamplerParameteri(gl->samplers[i], GL_TEXTURE_MAG_FILTER, filters[i]);
    glSamplerParameteri(gl->samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(gl->samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glGenTextures(1, &gl->target);
  glBindTexture(GL_TEXTURE_2D, gl->target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 640, 480, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &gl->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, gl->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl->target, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return gl;

  glGenVertexArrays(1, &gl->vao);
  glBindVertexArray(gl->vao);
  glGenBuffers(1, &gl->vbo);
  glGenBuffers(1, &gl->ibo);
  glBindBuffer(GL_ARRAY_BUFFER, gl->vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuads * 4 * sizeof(ScreenVertex)), nullptr, GL_STREAM_DRAW);
  const GLsizei stride = sizeof(ScreenVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ScreenVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ScreenVertex, diffuse)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ScreenVertex, u)));
  std::vector<uint32_t> indices(size_t(kQuads) * 6);
  for (uint32_t q = 0; q < uint32_t(kQuads); ++q) {
    // The corners run top left, top right, bottom left, bottom right. The two triangles share the
    // diagonal and wind the same way: quad 2 gives 8, 9, 10 and 11, 10, 9.
    const uint32_t n = 4 * q, pattern[6] = {n, n + 1, n + 2, n + 3, n + 2, n + 1};
    std::copy(pattern, pattern + 6, &indices[6 * q]);
  }
  // The index buffer binding is stored in the vertex array object, so it is made while vao is
  // bound, and PlainFrame gets it back by binding vao alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl->ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);

  // The quads of SubmitFrame in drawing order, and their runs of equal state.
  for (int i = 0; i < kSprites; ++i) gl->quads.push_back({300 + (i % 40) * 10, i, i % 8, (i % 5 == 0) ? 2 : 1, 1});
  for (int i = 0; i < kParticles; ++i) gl->quads.push_back({600 + (i / 1000), kSprites + i, 8 + (i / 500) % 2, 2, 2});
  // On layer 600 this puts particles 999 down to 0 first and then sprites 190, 150, 110, 70 and
  // 30, since the sprites were submitted earlier.
  std::stable_sort(gl->quads.begin(), gl->quads.end(), [](const PlainQuad& a, const PlainQuad& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.order > b.order;
  });
  for (int q = 0; q < kQuads; ++q) {
    const PlainQuad& p = gl->quads[size_t(q)];
    PlainBatch* last = gl->batches.empty() ? nullptr : &gl->batches.back();
    // Only the batch just before is extended, because joining quads further apart would change the
    // drawing order. The five sprites of a layer share texture and blend mode, giving 40 batches;
    // each of the four particle layers splits by page into two, so the frame has 48.
    if (last && last->texture == p.texture && last->blend == p.blend && last->filter == p.filter) ++last->count;
    else gl->batches.push_back({q, 1, p.texture, p.blend, p.filter});
  }
  gl->vertices.resize(size_t(kQuads) * 4);
  // The device's next calls go to whichever context is current, so its own is restored before ok
  // is set.
  SDL_GL_MakeCurrent(gl->window, gl->device);
  gl->ok = true;
  return gl;
}

// The vertices of one quad of SubmitFrame, as a plain program would compute them.
void PlainVertices(const PlainQuad& q, ScreenVertex* v) {
  float xs[4], ys[4], us[4], vs[4];
  uint32_t colour;
  const float hu = 0.5f / 256.0f;
  if (q.order < kSprites) {
    int i = q.order, x = (i * 37) % 640, y = (i * 53) % 480;
    float l = float(x), t = float(y), r = float(x + 128), b = float(y + 128);
    float uL = float((i % 2) * 128) / 256.0f + hu, uR = uL + 128.0f / 256.0f - hu;
    float vT = hu, vB = vT + 128.0f / 256.0f - hu;
    const float px[4] = {l, r, l, r}, py[4] = {t, t, b, b}, pu[4] = {uL, uR, uL, uR}, pv[4] = {vT, vT, vB, vB};
    std::copy(px, px + 4, xs), std::copy(py, py + 4, ys), std::copy(pu, pu + 4, us), std::copy(pv, pv + 4, vs);
    colour = 0xFFFFFFFF;
  } else {
    int i = q.order - kSprites, x = (i * 7) % 640, y = (i * 11) % 480;
    // The factor turns degrees into radians. The corners are rotated about the particle's centre
    // and then moved to it; as y points down, positive angles turn clockwise. Particle 90 has its
    // centre at (630, 30), and its corner (-8, -8) goes to (638, 22).
    float a = float(i % 360) * 0.017453292f, c = std::cos(a), s = std::sin(a);
    const float cx[4] = {-8, 8, -8, 8}, cy[4] = {-8, -8, 8, 8};
    float uL = float((i % 16) * 16) / 256.0f + hu, uR = uL + 16.0f / 256.0f - hu;
    float vT = hu, vB = vT + 16.0f / 256.0f - hu;
    const float pu[4] = {uL, uR, uL, uR}, pv[4] = {vT, vT, vB, vB};
    for (int k = 0; k < 4; ++k) {
      xs[k] = cx[k] * c - cy[k] * s + float(x);
      ys[k] = cx[k] * s + cy[k] * c + float(y);
    }
    std::copy(pu, pu + 4, us), std::copy(pv, pv + 4, vs);
    colour = 0x80FFFFFF;
  }
  for (int k = 0; k < 4; ++k) v[k] = ScreenVertex{xs[k], ys[k], 0.0f, 1.0f, colour, 0u, us[k], vs[k]};
}

void PlainFrame(PlainGl* gl) {
  // The vertices are computed within the frame so that the plain time includes this work, as the
  // device's time includes that of SubmitFrame.
  for (int q = 0; q < kQuads; ++q) PlainVertices(gl->quads[size_t(q)], &gl->vertices[size_t(q) * 4]);
  glBindFramebuffer(GL_FRAMEBUFFER, gl->fbo);
  glViewport(0, 0, 640, 480);
  glUseProgram(gl->program);
  glUniform2f(gl->size, 640.0f, 480.0f);
  glBindVertexArray(gl->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl->vbo);
  // Passing the full size again gives the buffer a new store, so the driver needn't wait for draws
  // that still read the previous frame's vertices.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(gl->vertices.size() * sizeof(ScreenVertex)), gl->vertices.data(),
               GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  for (const PlainBatch& b : gl->batches) {
    glBlendEquation(GL_FUNC_ADD);
    // Mode 2 adds the source, weighted by its alpha, to the target; the other mode mixes the two
    // by that alpha. The target's alpha is accumulated the same way in both.
    if (b.blend == 2) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, gl->textures[b.texture]);
    glBindSampler(0, gl->samplers[b.filter == 2 ? 1 : 0]);
    // A quad has six 4-byte indices, 24 bytes: a batch with first 5 and count 5 draws 30 indices
    // from byte 120.
    glDrawElements(GL_TRIANGLES, b.count * 6, GL_UNSIGNED_INT, reinterpret_cast<void*>(uintptr_t(b.first) * 24));
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(gl->window, &dw, &dh);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl->fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, 640, 480, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  SDL_GL_SwapWindow(gl->window);
}

void DeviceFrame(Scene* s) {
  ClearDrawList(nullptr);
  SubmitFrame(s);
  RenderDrawList(nullptr);
  PresentFrame(0.0f);
}

// The device's frame (submit, render, present) and the plain frame in turn, each
// finished (glFinish) inside its own timing: device_per_plain is the ratio.
void BM_DeviceAgainstPlainGl(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Scene* s = GetScene();
  PlainGl* gl = GetPlainGl();
  if (!s->ok || !gl->ok) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  host::SetFixedClock(true);
  double device = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    DeviceFrame(s);
    // OpenGL only queues the work; waiting here puts the rendering itself inside the device's
    // time.
    glFinish();
    auto t1 = Clock::now();
    // Both context switches fall outside the timed spans, this one between t1 and t2 and the one
    // back after t3.
    SDL_GL_MakeCurrent(gl->window, gl->own);
    auto t2 = Clock::now();
    PlainFrame(gl);
    glFinish();
    auto t3 = Clock::now();
    SDL_GL_MakeCurrent(gl->window, gl->device);
    device += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t3 - t2).count();
  }
  host::SetFixedClock(false);
  double n = double(state.iterations());
  state.counters["device_us"] = device * 1e6 / n;
  state.counters["plain_us"] = plain * 1e6 / n;
  // The ratio is taken from the summed times, so longer iterations weigh more than in a mean of
  // single ratios.
  state.counters["device_per_plain"] = plain > 0 ? device / plain : 0;
  state.counters["batches"] = double(gl->batches.size());
}
BENCHMARK(BM_DeviceAgainstPlainGl)->Unit(benchmark::kMicrosecond);

// Submission alone against a plain copy of the same vertex bytes, in turn:
// submit_per_copy is the ratio.
void BM_SubmitAgainstCopy(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Scene* s = GetScene();
  if (!s->ok) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  std::vector<ScreenVertex> src(static_cast<size_t>(kQuads) * 4), dst(src.size());
  for (size_t i = 0; i < src.size(); ++i) src[i] = ScreenVertex{float(i), float(i), 0, 1, 0xFFFFFFFF, 0, 0, 0};
  double submit = 0, copy = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ClearDrawList(nullptr);
    SubmitFrame(s);
    benchmark::ClobberMemory();
    // Stamped before the warming copy, so that copy counts neither as submission nor as copy time.
    auto tSubmitted = Clock::now();
    // The copy is timed warm (its second run), as the floor.
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(ScreenVertex));
    // Together with the clobber this makes the copied bytes count as used; otherwise the compiler
    // could drop the first memcpy, which the second overwrites.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    auto t1 = Clock::now();
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(ScreenVertex));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    submit += std::chrono::duration<double>(tSubmitted - t0).count();
    copy += std::chrono::duration<double>(t2 - t1).count();
  }
  ClearDrawList(nullptr);
  double n = double(state.iterations());
  state.counters["submit_us"] = submit * 1e6 / n;
  state.counters["copy_us"] = copy * 1e6 / n;
  state.counters["submit_per_copy"] = copy > 0 ? submit / copy : 0;
}
BENCHMARK(BM_SubmitAgainstCopy)->Unit(benchmark::kMicrosecond);

// The same vertex bytes copied once, as into a batch: the lower bound.
void BM_CopyVertexBytes(benchmark::State& state) {
  std::vector<ScreenVertex> src(static_cast<size_t>(kQuads) * 4), dst(src.size());
  for (size_t i = 0; i < src.size(); ++i) src[i] = ScreenVertex{float(i), float(i), 0, 1, 0xFFFFFFFF, 0, 0, 0};
  for (auto _ : state) {
    // The loop copies the same two buffers each time, so after the first iteration it too measures
    // a warm copy.
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(ScreenVertex));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["quads"] = kQuads;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size() * sizeof(ScreenVertex)));
}
BENCHMARK(BM_CopyVertexBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
