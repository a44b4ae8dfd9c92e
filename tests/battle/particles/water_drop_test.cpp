// The water drop (type 3000) on the OpenGL device with the shipped effect files: the
// scene target holds a picture whose red and green are the pixel's own x and y, so a
// pixel read back inside the drop tells how far the drop's refraction moved the
// scene under it; outside the drop the picture is untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "particle_fixture.h"
#include "support/effect_scene.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"

namespace {

using namespace particletest;
using testsupport::EffectScene;
using testsupport::GfxChannel;
using testsupport::GfxHex;

// The world pixel (80, 25) is the screen pixel (360, 150): the view doubles and
// moves by (200, 100).
constexpr int kWorldX = 80 << 7, kWorldY = 25 << 7;
constexpr int kCentreX = 360, kCentreY = 150;

// A managed texture of w x h filled by `pixel(x, y)`.
template <typename F>
TextureHandle Picture(int w, int h, F pixel) {
  TextureHandle t = CreateTexture(w, h, gfx::Format::A8R8G8B8);
  if (!t) return nullptr;
  auto* bits = static_cast<uint8_t*>(LockTexture(*t, nullptr));
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bits + y * GetTexturePitch(t));
    for (int x = 0; x < w; ++x) row[x] = pixel(x, y);
  }
  UnlockTexture(*t);
  return t;
}

class WaterDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g.ok()) << "no OpenGL device";
    ASSERT_TRUE(scene.ok());
    ClearParticleWorld();
    LoadShaderTechniques();
    MatrixIdentity(&BattleViewMatrix);
    MultiplyScaling(&BattleViewMatrix, 2, 2, 1);
    MultiplyTranslation(&BattleViewMatrix, 200, 100, 0);
    picture_ = Picture(640, 480, [](int x, int y) {
      return 0xFF000040u | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8;
    });
    // The two normal maps: 00 bends along the drop's own x axis, 01 along its y axis.
    WaterDrop00 = Picture(32, 32, [](int, int) { return 0xFFFF8080u; });
    WaterDrop01 = Picture(32, 32, [](int, int) { return 0xFF80FF80u; });
    ASSERT_TRUE(picture_ && WaterDrop00 && WaterDrop01);
  }
  void TearDown() override {
    ClearParticleWorld();
    MatrixIdentity(&BattleViewMatrix);
    FreeTexture(WaterDrop00);
    FreeTexture(WaterDrop01);
    FreeTexture(picture_);
    WaterDrop00 = WaterDrop01 = nullptr;
  }

  // One frame of the drop over the picture; the scene target read back.
  std::vector<uint32_t> Frame() {
    scene.Bind(0xFF000000);
    CurrentTextureFilter = 1;
    SubmitSprite(nullptr, picture_, 0, 0, 640, 480, 0, 0, 640, 480, 0xFFFFFFFF, 0, 0);
    RunParticles();
    scene.Render();
    ClearEffectBindings();
    return scene.Read(0);
  }
  // How far the scene under screen pixel (x, y) was moved: the picture's x and y
  // read there, less the pixel's own.
  static std::pair<int, int> Shift(const std::vector<uint32_t>& px, int x, int y) {
    uint32_t c = EffectScene::At(px, x, y);
    return {GfxChannel(c, 16) - (x & 0xFF), GfxChannel(c, 8) - (y & 0xFF)};
  }

  testsupport::GfxTestGraphics g{640, 480};
  EffectScene scene;
  TextureHandle picture_ = nullptr;
};

TEST_F(WaterDrop, TheDropBendsTheSceneUnderItByItsPowerAlongItsAngle) {
  // P1 the angle (1/10000 turns), P2 the map, P3 the radius and P4 its growth in
  // world pixels, P5 the power in 1/1000 pixels (0: 24 pixels). The radius maps to
  // twice as many screen pixels: the drop is a square of 2r about its centre.
  const struct {
    const char* name;
    int life, age;  // age: frames already run of the life
    int32_t angle, map, radius, growth, power;
    int side;       // of the drop on the screen
    int dx, dy;     // the shift inside it
  } cases[] = {
      {"new, default power", 20, 0, 0, 0, 20, 40, 0, 40, 24, 0},
      {"half its life: the power halves, the drop grows", 20, 10, 0, 0, 20, 40, 0, 80, 12, 0},
      {"own power", 20, 0, 0, 0, 20, 0, 10000, 40, 10, 0},
      {"a quarter turn bends downward", 20, 0, 2500, 0, 20, 0, 0, 40, 0, 24},
      {"the second map bends along the drop's y axis", 20, 0, 0, 1, 20, 0, 0, 40, 0, 24},
      {"both: the second map turned a quarter bends leftward", 20, 0, 2500, 1, 20, 0, 0, 40, -24, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearParticleWorld();
    EffectParticle* p = Make(3000, c.life, kWorldX, kWorldY);
    p->life = static_cast<int16_t>(c.life - c.age);
    p->param[1] = c.angle;
    p->param[2] = c.map;
    p->param[3] = c.radius;
    p->param[4] = c.growth;
    p->param[5] = c.power;
    std::vector<uint32_t> px = Frame();
    ASSERT_FALSE(px.empty());
    const int half = c.side / 2;
    // Inside, near each corner and at the centre.
    for (auto [x, y] : {std::pair{kCentreX, kCentreY}, {kCentreX - half + 2, kCentreY - half + 2},
                        {kCentreX + half - 3, kCentreY + half - 3}}) {
      auto [dx, dy] = Shift(px, x, y);
      EXPECT_NEAR(dx, c.dx, 1) << x << "," << y << " " << GfxHex(EffectScene::At(px, x, y));
      EXPECT_NEAR(dy, c.dy, 1) << x << "," << y << " " << GfxHex(EffectScene::At(px, x, y));
    }
    // Just outside each side, and far away: the picture as it was.
    for (auto [x, y] : {std::pair{kCentreX - half - 2, kCentreY}, {kCentreX + half + 1, kCentreY},
                        {kCentreX, kCentreY - half - 2}, {kCentreX, kCentreY + half + 1}, {40, 400}}) {
      EXPECT_EQ(Shift(px, x, y), (std::pair{0, 0})) << x << "," << y << " " << GfxHex(EffectScene::At(px, x, y));
    }
  }
}

TEST_F(WaterDrop, WithoutItsTechniqueTheDropDrawsNothing) {
  ReleaseShaderTechniques();
  InitEffectRegistry();
  Make(3000, 20, kWorldX, kWorldY)->param[3] = 20;
  std::vector<uint32_t> px = Frame();
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(Shift(px, kCentreX, kCentreY), (std::pair{0, 0}));
  EXPECT_EQ(Live(3000).size(), 1u);
}

}  // namespace
