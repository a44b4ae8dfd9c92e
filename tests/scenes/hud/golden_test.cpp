// The HUD on the OpenGL device: the circuit bar through its technique with the
// scroll parameters, and one reviewed picture of a prepared battle (side 0 in Heat,
// side 1 in Normal and hit, timer 57, a won round, a combo panel and two messages)
// over a plain scene, drawn from the fixture sheets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/Effects.h"
#include "hud_fixture.h"
#include "support/effect_scene.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"

namespace {

// Reads a float parameter from the effect binding that a queued command refers to by index. It
// returns -99 when the command has no valid binding and -98 when the effect holds no such float;
// both lie outside the values the tests expect. Call it before the next Frame(), which clears the
// bindings.
float Param(const DrawCommand* c, const char* name) {
  const int i = c->state.effectIndex;
  if (i <= 0 || !EffectBindingList || static_cast<unsigned>(i) >= EffectBindingList->count) return -99;
  auto* b = static_cast<EffectBinding*>(EffectBindingList->PointerAt(static_cast<unsigned>(i)));
  gfxx::EffectHandle h = b->holder.effect->getParameterByName(name);
  for (unsigned k = 0; k < b->params.count; ++k) {
    auto* p = static_cast<EffectParam*>(b->params.PointerAt(k));
    float v = 0;
    // The size is checked along with the handle, so the copy reads exactly four bytes from a value
    // that has four.
    if (p->handle == h && p->byteCount == sizeof v) {
      std::memcpy(&v, p->value, sizeof v);
      return v;
    }
  }
  return -98;
}

// The circuit bars (layer 707, y 440) of the default list.
std::vector<const DrawCommand*> Bars() {
  std::vector<const DrawCommand*> out;
  // A bucket's chain can end in three ways: a null link, the end marker or a header link. The cast
  // below needs all three ruled out first.
  for (DrawLink* l = DefaultDrawList.table[707].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader;
       l = l->next) {
    auto* c = static_cast<DrawCommand*>(l);
    if (std::lround(c->vertices[0].y) == 440) out.push_back(c);
  }
  return out;
}

// Runs the HUD on a real device, unlike HudTest with its recorder, because shader parameters and
// pixels only exist there. It shares the fixture's world and sheets but adds the effect bindings
// and the combo display to each frame.
class HudOnDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here skips the test body, but TearDown still runs.
    ASSERT_TRUE(g_.ok()) << "no OpenGL device";
    ASSERT_TRUE(scene_.ok());
    LoadShaderTechniques();
    hudtest::ResetBattleWorld();
    hudtest::MakeHudSheets();
    ClearDrawList(&DefaultDrawList);
  }
  void TearDown() override {
    // The list goes first, since its commands still point at the textures and bindings released
    // below.
    ClearDrawList(&DefaultDrawList);
    ClearEffectBindings();
    FreeHudTextures();
    FreeAllPlayerHudTextures();
    ClearEffectPools();
    hudtest::ResetBattleWorld();
  }
  BattleObject& F(int slot) { return PlayerSlots[slot].object; }
  void Frame() {
    ClearDrawList(&DefaultDrawList);
    // Commands name their binding by index, so both lists are cleared together; otherwise a frame
    // would add to the bindings of the one before.
    ClearEffectBindings();
    RunBattleHud();
    UpdateComboDisplay();
  }

  // Members are built in order and destroyed in reverse, so the device exists before the scene and
  // outlives it.
  testsupport::GfxTestGraphics g_{640, 480};
  testsupport::EffectScene scene_;
};

TEST_F(HudOnDevice, TheCircuitBarScrollsThroughItsTechnique) {
  struct Case {
    uint8_t mode;
    int16_t breakTimer;
    int32_t meter;
    float value, colour;  // fValue, fColor
  };
  // Frame counter 130: fValue = fract(130 x 0.01 x direction).
  const Case cases[] = {
      {CircuitMode::Normal, 0, 3000, 0.3f, 1.0f},       // direction 1
      {CircuitMode::Normal, 0, 15000, 0.6f, 1.0f},      // 2
      {CircuitMode::Normal, 0, 27000, 0.9f, 1.0f},      // 3
      {CircuitMode::Heat, 0, 0, 0.6f, 1.0f},            // 2
      {CircuitMode::Heat, 100, 0, 0.0f, 0.1f},          // the second gauge: direction 0
  };
  BattleLogicFrames = 130;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meter + c.breakTimer);
    F(0).circuitMode = c.mode;
    F(0).circuitMeter = c.meter;
    F(0).circuitTimer = 300;
    F(0).circuitMax = 600;
    F(0).breakTimer = c.breakTimer;
    F(0).breakTimerMax = 200;
    // The frame counter stays at 130 during these frames, so they settle the bar without moving
    // the scroll value.
    for (int i = 0; i < 60; ++i) Frame();
    std::vector<const DrawCommand*> bars = Bars();
    ASSERT_FALSE(bars.empty());
    const DrawCommand* bar = bars[0];
    ASSERT_GT(bar->state.effectIndex, 0);
    EXPECT_NEAR(Param(bar, "fValue"), c.value, 1e-4f);
    EXPECT_NEAR(Param(bar, "fColor"), c.colour, 1e-6f);
    // Both are in sheet widths: the bar is 192 texels wide and starts at texel 224 of a 512-texel
    // sheet, as GaugeSheetPixel lays it out.
    EXPECT_NEAR(Param(bar, "fWidth"), 192.0f / 512, 1e-6f);
    EXPECT_NEAR(Param(bar, "fSU"), 224.0f / 512, 1e-6f);
  }
}

TEST_F(HudOnDevice, APreparedBattleLooksAsReviewed) {
  TimeSpeed = 1;
  RoundTimer = 56 * 60 + 30;  // 57
  RoundWins[0] = 1;
  WinMarks[0][0] = 1;
  PlayerSetups[1].palette = 3;
  PlayerSetups[1].style = 1;
  F(0).circuitMeter = 18000;
  F(1).circuitMeter = 15000;
  SideArcadeProgress[0].winStreak = 2;
  // Lets the gauges settle at full life first, so the combo below leaves a visible trail behind
  // the life bar.
  for (int i = 0; i < 100; ++i) Frame();
  // Side 1 takes a five-hit combo of 3420 damage.
  F(1).life = kLifeMax * 6 / 10;
  F(1).redLife = kLifeMax * 7 / 10;
  F(1).reactionTimer = 30;
  F(1).guardGauge = 400.0f;
  F(1).guardQuality = 60.0f;
  SideRecords[0].comboLog[0].hits = 5;
  SideRecords[0].comboLog[0].damage = 3420;
  HudSideState[1].lifeFlash = 24;
  // The order of events fixes what the picture shows. The life flash of 24 frames is over by the
  // end, the messages have had 20 frames, and Heat has had 10, so its fade stands at about a
  // third. Changing any of these counts changes the picture.
  for (int i = 0; i < 60; ++i) {
    if (i == 40) {
      PushHitMessage(1, 4);
      PushHitMessage(1, 7);
    }
    if (i == 50) {
      F(0).circuitMode = CircuitMode::Heat;
      F(0).circuitTimer = 400;
      F(0).circuitMax = 600;
    }
    Frame();
  }

  TextureHandle target = CreateRenderTarget(640, 480, gfx::Format::A8R8G8B8);
  ASSERT_NE(target, nullptr);
  SetRenderTargetTexture(target);
  D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF283830u, 1.0f, 0);
  RenderDrawList(nullptr);
  ClearDrawList(nullptr);
  const std::vector<uint32_t> full = g_.Read(target);
  // The texture may be wider than the 640 pixels asked for, so its real width is read before it is
  // freed.
  const int pitch = static_cast<int>(HandleWrapper(target)->desc.width);
  SetRenderTargetTexture(nullptr);
  FreeTexture(target);
  ASSERT_GE(full.size(), static_cast<size_t>(pitch) * 480u);
  std::vector<uint32_t> px;
  // Copies the first 640 pixels of each row and drops any padding, so the result has the size of
  // the stored picture.
  for (int y = 0; y < 480; ++y) px.insert(px.end(), full.begin() + y * pitch, full.begin() + y * pitch + 640);
  std::string result = testsupport::GfxCompareGolden("battle_hud.png", 640, 480, px);
  // A run that has just written the picture compared nothing, so it is reported as skipped and not
  // as passed.
  if (result == "written") GTEST_SKIP() << "wrote tests/golden/battle_hud.png";
  EXPECT_EQ(result, "");
}

}  // namespace
