// A battle-sized frame through the draw lists: about 200 sprites and 4,000 particle
// quads submitted, batched and drawn on the OpenGL device, beside a plain copy of the
// same vertex bytes (the floor any submission path has to pay).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "host/clock.h"
#include "host/window.h"

namespace {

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
    SubmitSpriteRotated(nullptr, s->effects[(i / 500) % 2], x, y, 0, 16, 16, 8, 8, (i % 16) * 16, 0, 16, 16, 0, 0,
                        angle, 0x80FFFFFF, 0, 600 + (i / 1000));
  }
  CurrentBlendMode = 1;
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
  ClearDrawList(nullptr);
  state.counters["quads"] = kQuads;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kQuads * 4 * static_cast<int64_t>(sizeof(ScreenVertex)));
}
BENCHMARK(BM_SubmitBattleFrame)->Unit(benchmark::kMicrosecond);

// The same vertex bytes copied once, as into a batch: the lower bound.
void BM_CopyVertexBytes(benchmark::State& state) {
  std::vector<ScreenVertex> src(static_cast<size_t>(kQuads) * 4), dst(src.size());
  for (size_t i = 0; i < src.size(); ++i) src[i] = ScreenVertex{float(i), float(i), 0, 1, 0xFFFFFFFF, 0, 0, 0};
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(ScreenVertex));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["quads"] = kQuads;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size() * sizeof(ScreenVertex)));
}
BENCHMARK(BM_CopyVertexBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
