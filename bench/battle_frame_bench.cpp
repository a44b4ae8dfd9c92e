// The battle frame: its camera and draw-list building (four fighters and the effect
// objects of a full pool drawn into the default draw list over a recording device, no
// rendering), and one whole battle-scene frame of a headless match (logic and
// draw-list building) with four fighters, 1,000 effect objects and 4,000 particles;
// each beside the same frame with empty pools. Reports the share of the 16.67 ms
// frame, and for the scene frame the share of the list's clear within it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/Kvt6Files.h"
#include "battle/drawing/drawing_fixture.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/ObjectDrawing.h"
#include "support/battle_harness.h"
#include "support/battle_objects.h"
#include "support/gfx_test_graphics.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

struct World {
  testsupport::GfxRecordingGraphics graphics;
  drawingfixture::DrawingCharacter character;
};

World& GetWorld() {
  static World* world = new World;
  return *world;
}

void Fill(bool full) {
  World& w = GetWorld();
  std::memset(PlayerSlots, 0, sizeof PlayerSlots);
  ClearEffectPools();
  ResetCameraEffects();
  for (int slot = 0; slot < (full ? kFighterSlots : 2); ++slot) {
    PlayerSlots[slot].active = 1;
    BattleObject& f = PlayerSlots[slot].object;
    f.slot = static_cast<uint8_t>(slot);
    f.side = static_cast<uint8_t>(slot & 1);
    f.charaData = &w.character.set;
    f.drawPriority = 120;
    f.scaleX = f.scaleY = 1.0f;
    f.x = (slot * 2 - 3) * 6000;
  }
  if (!full) return;
  for (int i = 0; i < kEffectObjectSlots; ++i) {
    EffectObjectSlot* e = AllocEffectObjectSlot();
    if (!e) break;
    BattleObject& o = e->object;
    o.kind = kObjectEffect;
    o.charaData = &w.character.set;
    o.drawPriority = 100;
    o.scaleX = o.scaleY = 1.0f;
    o.x = (i % 40 - 20) * 2000;
    o.y = -(i % 25) * 1000;
  }
}

void DrawFrame() {
  UpdateCamera();
  for (int slot = 0; slot < kFighterSlots; ++slot)
    if (PlayerSlots[slot].active) DrawFighter(&PlayerSlots[slot].object);
  for (EffectObjectSlot& e : EffectObjects)
    if (e.inUse) DrawBattleObject(&e.object);
  ClearDrawList(nullptr);
}

void BM_BattleFrameDrawing(benchmark::State& state) {
  if (!GetWorld().character.ok()) {
    state.SkipWithError("no fixture data");
    return;
  }
  Fill(state.range(0) != 0);
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    DrawFrame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["frame_share"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
  std::memset(PlayerSlots, 0, sizeof PlayerSlots);
  ClearEffectPools();
}
BENCHMARK(BM_BattleFrameDrawing)->Arg(0)->Arg(1)->ArgName("full")->Unit(benchmark::kMicrosecond);

// A match of four fighters (each side with a partner), past its round call.
testsupport::BattleHarness& GetMatch() {
  static testsupport::BattleHarness* match = [] {
    testsupport::BattleHarnessPlan plan;
    plan.secondMembers = true;
    plan.timeSpeed = 0;  // no clock: the round never ends
    auto* h = new testsupport::BattleHarness(plan);
    for (int i = 0; i < 120; ++i) h->Step();
    return h;
  }();
  return *match;
}

void BM_BattleSceneFrame(benchmark::State& state) {
  testsupport::BattleHarness& h = GetMatch();
  if (!h.loaded()) {
    state.SkipWithError("no fighters");
    return;
  }
  const bool full = state.range(0) != 0;
  ClearEffectPools();
  double seconds = 0, clearSeconds = 0;
  for (auto _ : state) {
    if (full) {
      state.PauseTiming();
      h.FillEffectObjects(kEffectObjectSlots);
      h.FillParticles(kParticleSlots);
      state.ResumeTiming();
    }
    auto t0 = std::chrono::steady_clock::now();
    h.Step();
    auto t1 = std::chrono::steady_clock::now();
    ClearDrawList(nullptr);
    auto t2 = std::chrono::steady_clock::now();
    seconds += std::chrono::duration<double>(t2 - t0).count();
    clearSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["frame_share"] = seconds / frames / kFrameSeconds;
  // The part of it that releases the list's texture references (a render does that
  // in a real frame).
  state.counters["clear_share"] = clearSeconds / frames / kFrameSeconds;
  ClearEffectPools();
}
BENCHMARK(BM_BattleSceneFrame)->Arg(0)->Arg(1)->ArgName("full")->Unit(benchmark::kMicrosecond);

}  // namespace
