/*
 * Puts the global battle state that the HUD reads into a known condition, fills the global sheet
 * handles with generated textures, and turns the queued draw commands into plain records a test
 * can compare. A HudTest changes the globals, often through F(), calls Frame() to run the HUD on
 * an emptied draw list, and then reads the result with Cells() or CellsOf(). The records describe
 * the latest frame only, so they must be read before the next one. Because the state is global, it
 * is reset both before and after a test. The textures have to exist before the first frame, and
 * are freed once the list no longer refers to them.
 */
#pragma once
// A prepared battle for the HUD tests: two fighters (slots 0 and 1) on their sides
// with type row 0, generated sheets for every HUD picture (each a flat colour with
// a darker line every 16 texels), and readers of what the HUD queued.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "app/PlayerInput.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleTables.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleHud.h"
#include "scenes/BattleServices.h"
#include "scenes/ComboDisplay.h"
#include "scenes/PlayerSetup.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"

namespace hudtest {

// A texture of the size whose pixels come from `pixel` (x, y) -> ARGB.
inline TextureHandle MakeSheet(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
  TextureHandle t = CreateTexture(w, h, gfx::Format::A8R8G8B8);
  TextureWrapper* wr = HandleWrapper(t);
  if (!wr) return t;
  auto* bits = static_cast<uint8_t*>(LockTexture(wr, nullptr));
  if (bits) {
    // Rows are stepped by the locked pitch in bytes, which can be larger than 4 x w.
    const int pitch = wr->lockedPitch;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(bits + y * pitch)[x] = pixel(x, y);
  }
  UnlockTexture(wr);
  return t;
}

inline TextureHandle FlatSheet(int w, int h, uint32_t argb) {
  return MakeSheet(w, h, [argb](int x, int y) {
    // Halves each colour channel and keeps the alpha: 0xFFE0E0E0 becomes 0xFF707070. The mask
    // removes the bit that the shift pushes in from the channel above.
    if (x % 16 == 15 || y % 16 == 15) return (argb & 0xFF000000u) | ((argb >> 1) & 0x7F7F7Fu);
    return argb;
  });
}

inline gfx::Texture* TextureOf(TextureHandle h) {
  TextureWrapper* w = HandleWrapper(h);
  return w ? w->texture : nullptr;
}

// A draw as the HUD queued it: layer, sheet, position and size, source in texels.
struct Cell {
  // The layer is the index of the draw list bucket the command was found in.
  int layer;
  gfx::Texture* texture;
  // Taken from two opposite corners. For a turned quad such as a dial, x and y are its first
  // corner, and w and h are no longer its side lengths.
  float x, y, w, h;
  float u, v, uw, vh;  // texels (top-left and size)
  uint32_t colour;
  uint32_t specular;
  uint8_t filter;
  int effect;
};

// Walks the buckets in ascending order and copies each command. Texture coordinates are fractions,
// so they are multiplied by the sheet's real size: u 0.125 on a 512-texel sheet becomes 64. An
// untextured quad uses a size of 1 and keeps its raw values.
inline std::vector<Cell> Cells() {
  std::vector<Cell> out;
  const DrawList& list = DefaultDrawList;
  if (!list.table) return out;
  for (int b = 0; b < list.bucketCount; ++b) {
    for (DrawLink* l = list.table[b].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader; l = l->next) {
      auto* c = static_cast<DrawCommand*>(l);
      const float tw = c->texture ? static_cast<float>(c->texture->desc().width) : 1.0f;
      const float th = c->texture ? static_cast<float>(c->texture->desc().height) : 1.0f;
      const auto& v0 = c->vertices[0];
      const auto& v3 = c->vertices[3];
      out.push_back({b, c->texture, v0.x, v0.y, v3.x - v0.x, v3.y - v0.y, v0.u * tw, v0.v * th,
                     (v3.u - v0.u) * tw, (v3.v - v0.v) * th, v0.diffuse, v0.specular, c->state.textureFilter,
                     static_cast<int>(c->state.effectIndex)});
    }
  }
  return out;
}

// A negative layer matches all layers.
inline std::vector<Cell> CellsOf(TextureHandle sheet, int layer = -1) {
  std::vector<Cell> out;
  for (const Cell& c : Cells())
    if (c.texture == TextureOf(sheet) && (layer < 0 || c.layer == layer)) out.push_back(c);
  return out;
}

// Every global the HUD reads, at a plain two-fighter VS battle.
inline void ResetBattleWorld() {
  // The slots are cleared before anything is filled in below, which also wipes the ownSlot
  // pointers, so those must be set again.
  std::memset(PlayerSlots, 0, sizeof PlayerSlots);
  std::memset(SideRecords, 0, sizeof SideRecords);
  std::memset(HudGauges, 0, sizeof HudGauges);
  std::memset(HudSideState, 0, sizeof HudSideState);
  std::memset(InputRecords, 0, sizeof InputRecords);
  std::memset(&TrainingSettings, 0, sizeof TrainingSettings);
  ResetHitMessages();
  // Comes before the assignments that follow, so the values chosen here are the ones that last.
  ResetBattleGlobals();
  for (ArcadeProgress& p : SideArcadeProgress) {
    p.stageIndex = 0;
    p.winStreak = 0;
  }
  // Each side's current fighter is the slot with its own number, matching the two slots filled at
  // the end.
  SideRecords[0].currentMember = 0;
  SideRecords[1].currentMember = 1;
  GameMode = GameMode::VsPlayer;
  HumanSide = 0;
  Paused = 0;
  Freeze = 0;
  SlowMotion = 0;
  PreFightLock = 0;
  JudgeState = 0;
  HudSlide = 0;
  TimeSpeed = 1;
  RoundTimer = 0;
  RoundsToWin = 2;
  RoundIndex = 0;
  FinalRound = 0;
  BattlePhase = kPhaseFighting;
  BattleLogicFrames = 0;
  // Zeroed fighters have type 0, so row 0 is the one they look up. Its maxima turn raw values into
  // fractions: a meter of 15000 of 30000 is half a bar.
  std::memset(&TypeRows[0], 0, sizeof TypeRows[0]);
  TypeRows[0].MagicCircuitMax = 30000;
  TypeRows[0].GG_MaxVal = 1000.0f;
  TypeRows[0].GQ_MaxVal = 100.0f;
  for (int s = 0; s < 2; ++s) {
    PlayerSlot& slot = PlayerSlots[s];
    slot.active = 1;
    BattleObject& o = slot.object;
    o.slot = static_cast<uint8_t>(s);
    o.side = static_cast<uint8_t>(s);
    o.kind = kObjectFighter;
    o.lifeMax = kLifeMax;
    o.life = o.redLife = kLifeMax;
    // Equal to the row's guard maximum, so both sides start with a full guard gauge.
    o.guardGauge = 1000.0f;
    o.guardGaugeState = 1;
    o.ownSlot = &slot;
    PlayerSetups[s].style = 0;
    PlayerSetups[s].palette = 0;
  }
}

// The gauge sheet: frames with a border and a clear inside, solid green life rows,
// red rows for the recoverable part, white bar rows, grey elsewhere.
inline uint32_t GaugeSheetPixel(int x, int y) {
  auto border = [](int x0, int y0, int w, int h, int x, int y) {
    // True for texels within 3 of an edge. Positions past the right or bottom edge pass as well,
    // so the space beside a frame is solid.
    return x - x0 < 3 || y - y0 < 3 || x0 + w - 1 - x < 3 || y0 + h - 1 - y < 3;
  };
  // Two frames of 320 x 96 lie one above the other, and y chooses which one's edges count.
  if (y < 192) return border(0, y < 96 ? 0 : 96, 320, 96, x, y) ? 0xFF4060C0u : 0x00000000u;
  if (y < 304) return border(0, y < 256 ? 192 : 256, 240, 48, x, y) ? 0xFF909090u : 0x00000000u;
  if ((y >= 374 && y < 384) || (y >= 406 && y < 416)) {
    if (x < 212) return 0xFF00FF00u;
  }
  if ((y >= 390 && y < 400) || (y >= 422 && y < 432)) {
    if (x < 212) return 0xFFFF5050u;
  }
  // Columns 224 to 415 are the 192 texels of the circuit bar, the start and width that its shader
  // parameters must match.
  if (y >= 374 && y < 438 && x >= 224 && x < 416) return 0xFFFFFFFFu;
  if (((y >= 72 && y < 96) || (y >= 104 && y < 128)) && x >= 320 && x < 436) return 0xFFFFFFFFu;
  if (y >= 344 && y < 368 && x < 288) return 0xFFA0A0A0u;
  return 0xFF404040u;
}

// Every HUD sheet and both players' face and swatch.
inline void MakeHudSheets() {
  // The tests compare source positions in texels, so these sizes matter. The second sheet's width
  // of 512, for instance, gives 32 glyphs of 16 to a row.
  static const int kSizes[kHudGaugeSheets][2] = {{512, 512}, {512, 256}, {128, 128}, {512, 128}, {128, 128},
                                                 {128, 128}, {256, 64},  {64, 256},  {256, 128}, {16, 16}};
  static const uint32_t kColours[kHudGaugeSheets] = {0xFF3050A0u, 0xFFE0E0E0u, 0xFFC08020u, 0xFFF0F0F0u,
                                                     0xFFD0D0D0u, 0xFFFFFFFFu, 0xFF60A060u, 0xFFE0C040u,
                                                     0xFF8080C0u, 0xFF000000u};
  HudGaugeSheets[0] = MakeSheet(512, 512, GaugeSheetPixel);
  // Starts at 1 because sheet 0 has its own pixel function and must not be overwritten.
  for (int i = 1; i < kHudGaugeSheets; ++i) HudGaugeSheets[i] = FlatSheet(kSizes[i][0], kSizes[i][1], kColours[i]);
  HudComboSheets[0] = FlatSheet(512, 256, 0xFFF0D060u);
  HudComboSheets[1] = FlatSheet(256, 512, 0xFFC04040u);
  for (int s = 0; s < 2; ++s) {
    HudPlayerTextures[s].face = FlatSheet(256, 96, s == 0 ? 0xFFB07050u : 0xFF5070B0u);
    // The height of 64 holds four rows of 16, so a swatch in a later row falls off the picture.
    HudPlayerTextures[s].swatch = FlatSheet(256, 64, 0xFF20C0C0u);
  }
}

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBattleWorld();
    MakeHudSheets();
    ClearDrawList(&DefaultDrawList);
  }
  void TearDown() override {
    // Queued commands point at the sheets' textures, so they are dropped before the textures are
    // freed.
    ClearDrawList(&DefaultDrawList);
    FreeHudTextures();
    FreeAllPlayerHudTextures();
    ResetBattleWorld();
  }
  // One HUD frame on an empty draw list.
  void Frame() {
    // Without this the draws of earlier frames would stay queued, and tests that count quads would
    // find too many.
    ClearDrawList(&DefaultDrawList);
    RunBattleHud();
  }
  BattleObject& F(int slot) { return PlayerSlots[slot].object; }

  // As a member it is built before SetUp runs, so the recording device is in place when the sheets
  // are created.
  testsupport::GfxRecordingGraphics g_;
};

}  // namespace hudtest
