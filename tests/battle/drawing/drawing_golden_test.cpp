// One reviewed picture on the OpenGL device: a fighter of the fixture character with
// its floor shadow and a trail of blue afterimages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/Kvt6Files.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/ObjectDrawing.h"
#include "battle/Stage.h"
#include "drawing_fixture.h"
#include "support/effect_scene.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"

namespace {

// Lays down a trail of positions, draws the afterimages and the fighter into a small off-screen
// target on the OpenGL device and compares the pixels with a stored picture. The battle globals
// are first put into a known state by hand; the draw calls then fill the shared draw list, which
// RenderDrawList turns into pixels. The player slots are cleared before the picture is checked,
// because slot 0 points at the local character.
TEST(DrawingPicture, AFighterWithItsShadowAndAfterimagesLooksAsReviewed) {
  testsupport::GfxTestGraphics g{640, 480};
  ASSERT_TRUE(g.ok()) << "no OpenGL device";
  testsupport::EffectScene scene;
  ASSERT_TRUE(scene.ok());
  FreeCellTextureCache();
  LoadShaderTechniques();
  drawingfixture::DrawingCharacter character;
  ASSERT_TRUE(character.ok());

  std::memset(PlayerSlots, 0, sizeof PlayerSlots);
  ResetBattleGlobals();
  ResetCameraEffects();
  LightCount = 0;
  // At half size, the fighter's foot at (128, 110) of a 256 x 128 picture.
  CameraZoom = 0.5f;
  // Positions are 128 units to a pixel, so the foot lands at 320 - 384 x 0.5 = 128 across and 432
  // - 644 x 0.5 = 110 down.
  CameraX = 384 * 128;
  CameraY = 644 * 128;
  BuildViewMatrices();
  PlayerSlots[0].active = 1;
  BattleObject* f = &PlayerSlots[0].object;
  f->charaData = &character.set;
  f->drawPriority = 120;
  f->scaleX = f->scaleY = 1.0f;
  f->afterimageKind = 1;
  f->afterimageInterval = 6;
  f->afterimageCount = 3;
  // The last record lies at x = 0, where the fighter stands. With interval 6 the three images come
  // from 6, 12 and 18 records back, at -48, -96 and -144 pixels.
  for (int i = 0; i < 24; ++i) {
    f->x = (8 * i - 8 * 23) * 128;
    AfterimageRecord(0, f);
  }
  f->x = 0;
  for (int j = 0; j < f->afterimageCount; ++j) DrawAfterimage(0, j, f);
  DrawFighter(f);

  TextureHandle target = CreateRenderTarget(256, 128, gfx::Format::A8R8G8B8);
  ASSERT_NE(target, nullptr);
  SetRenderTargetTexture(target);
  D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFFA0A0A0u, 1.0f, 0);
  RenderDrawList(nullptr);
  ClearDrawList(nullptr);
  std::vector<uint32_t> px = g.Read(target);
  SetRenderTargetTexture(nullptr);
  FreeTexture(target);
  ClearEffectBindings();
  std::memset(PlayerSlots, 0, sizeof PlayerSlots);
  ResetCameraEffects();
  ASSERT_EQ(px.size(), 256u * 128u);
  std::string result = testsupport::GfxCompareGolden("battle_fighter.png", 256, 128, px);
  if (result == "written") GTEST_SKIP() << "wrote tests/golden/battle_fighter.png";
  EXPECT_EQ(result, "");
}

}  // namespace
