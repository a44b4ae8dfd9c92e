// On the OpenGL device through the scene function: FADE TEST before and after its
// first second, and one reviewed picture of "Particle Smoke" after 60 frames.
#include <cmath>

#include "devmenu_fixture.h"
#include "support/effect_scene.h"
#include "support/golden.h"

namespace {

using devmenu::PointerX;
using devmenu::PointerY;

std::vector<uint32_t> Solid(int w, int h, uint32_t argb) { return std::vector<uint32_t>(w * h, argb); }

// An 8 x 4 sheet of 64 x 64 soft puffs, each cell a little smaller than the last.
std::vector<uint32_t> SmokeSheet() {
  std::vector<uint32_t> px(512 * 256, 0);
  for (int cell = 0; cell < 32; ++cell) {
    const int cx = (cell % 8) * 64 + 32, cy = (cell / 8) * 64 + 32;
    // The radius shrinks from 30 in cell 0 to 14.5 in cell 31, so each puff stays inside its own
    // 64-pixel cell.
    const float r = 30.0f - static_cast<float>(cell) * 0.5f;
    for (int y = cy - 32; y < cy + 32; ++y)
      for (int x = cx - 32; x < cx + 32; ++x) {
        const float d = std::hypot(static_cast<float>(x - cx) + 0.5f, static_cast<float>(y - cy) + 0.5f) / r;
        if (d >= 1.0f) continue;
        const uint32_t a = static_cast<uint32_t>((1.0f - d) * 200.0f);
        px[static_cast<size_t>(y) * 512 + x] = a << 24 | 0xFFFFFFu;
      }
  }
  return px;
}

// The ring band: rows 192-255 of a 64 x 256 picture, bright in its middle columns.
std::vector<uint32_t> RingBand() {
  std::vector<uint32_t> px(64 * 256, 0);
  for (int y = 192; y < 256; ++y)
    for (int x = 0; x < 32; ++x) {
      // Columns 15 and 16 get 247 and the outer columns 0 and 31 get 7, so the value stays within
      // a byte.
      const uint32_t v = static_cast<uint32_t>(255 - std::abs(2 * x - 31) * 8);
      px[static_cast<size_t>(y) * 64 + x] = 0xFF000000u | v << 16 | (v / 2) << 8 | 40u;
    }
  return px;
}

class DevPixels : public ::testing::Test {
 protected:
  // The pictures are registered before the change to ProcTest, so that they are there when that
  // scene's tests ask for them.
  void SetUp() override {
    ASSERT_TRUE(g_.ok()) << "no OpenGL device";
    ASSERT_TRUE(scene_.ok());
    std::vector<uint32_t> ramp(640 * 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 640; ++x) {
        // The ramp rises from 0 at the left to 255 at the right, and the fade test relies on the
        // left side changing first. At x 10 it is 3, at x 630 it is 251.
        const uint32_t v = static_cast<uint32_t>(x * 255 / 639);
        ramp[static_cast<size_t>(y) * 640 + x] = 0xFF000000u | v << 16 | v << 8 | v;
      }
    scene_.AddFile("grp/EXFADE.png", testsupport::GfxMakePng(640, 4, ramp));
    scene_.AddFile("grp/ending/ed_bg/ed_chaBG03_00.png", testsupport::GfxMakePng(640, 480, Solid(640, 480, 0xFFC02020u)));
    scene_.AddFile("grp/ending/ed_bg/ed_chaBG04_00.png", testsupport::GfxMakePng(640, 480, Solid(640, 480, 0xFF2040C0u)));
    scene_.AddFile("grp/_test/sm_04.png", testsupport::GfxMakePng(512, 256, SmokeSheet()));
    scene_.AddFile("grp/system/eff00.png", testsupport::GfxMakePng(64, 256, RingBand()));
    host::SetPointerSource(devmenu::ScriptedPointer);
    ChangeScene(SceneId::ProcTest);
    Frame();
  }
  void TearDown() override {
    // Presses B at most four times, so a test that does not close cannot hang the teardown.
    for (int i = 0; i < 4 && DebugSceneSelected != 0; ++i) Frame(kDebugB);
    host::SetPointerSource(nullptr);
    ClearEffectBindings();
  }
  // The draw list and bindings are emptied first so that Render sees this frame's draws alone, and
  // the input record is reset afterwards so that a press does not last into the next frame. The
  // buttons come first here but second in SetInput.
  static void Frame(uint32_t pressed = 0, uint8_t direction = 0) {
    ClearDrawList(&DefaultDrawList);
    ClearEffectBindings();
    devmenu::SetInput(direction, pressed);
    RunProcTestScene();
    InputRecords[0] = InputRecord{};
  }
  // Steps the cursor to the row with this id, then presses A. The search has no end check, so the
  // id must be in DebugSceneTable. The last call runs the chosen test for its first frame.
  static void Choose(int32_t id) {
    int row = 0;
    while (DebugSceneTable[row].id != id) ++row;
    while (DebugSceneCursor != row) Frame(0, 2);
    Frame(kDebugA);
    Frame();
  }
  std::vector<uint32_t> Render() {
    scene_.Bind(0xFF000000u);
    scene_.Render();
    return scene_.Read(0);
  }

  // Declared before scene_, so the device is made first and destroyed last.
  testsupport::GfxTestGraphics g_{640, 480};
  testsupport::EffectScene scene_;
};

TEST_F(DevPixels, FadeTestShowsTheSecondPictureAfterOneSecond) {
  Choose(9);  // drawn with power 0
  std::vector<uint32_t> px = Render();
  for (int x : {10, 320, 630}) EXPECT_TRUE(testsupport::GfxNear(testsupport::EffectScene::At(px, x, 240), 0xFFC02020u, 3)) << x;
  for (int i = 0; i < 30; ++i) Frame();  // power 0.5: the left part shows the second picture
  px = Render();
  EXPECT_TRUE(testsupport::GfxNear(testsupport::EffectScene::At(px, 10, 240), 0xFF2040C0u, 3));
  EXPECT_TRUE(testsupport::GfxNear(testsupport::EffectScene::At(px, 630, 240), 0xFFC02020u, 3));
  for (int i = 0; i < 40; ++i) Frame();  // past one second: all of it
  px = Render();
  for (int x : {10, 320, 630}) EXPECT_TRUE(testsupport::GfxNear(testsupport::EffectScene::At(px, x, 240), 0xFF2040C0u, 3)) << x;
}

TEST_F(DevPixels, ParticleSmokeAfterSixtyFramesLooksAsReviewed) {
  // Seed and counter are fixed before the test is opened, since the random draws and the ring
  // frames depend on them and the picture must repeat.
  SeedRandomStream(4242, kGlobalRandomStream);
  ParticleSmoke.frameCounter = 0;
  PointerX = 200;
  PointerY = 360;
  Choose(10);
  // Starts at 1 because Choose has already run the first of the 60 frames.
  for (int i = 1; i < 60; ++i) {
    PointerX = 200 + 4 * i;
    PointerY = 360 - static_cast<int>(40.0 * std::sin(i / 10.0));
    Frame();
  }
  std::vector<uint32_t> px = Render();
  std::vector<uint32_t> crop;
  for (int y = 160; y < 400; ++y)
    for (int x = 160; x < 480; ++x) crop.push_back(testsupport::EffectScene::At(px, x, y));
  std::string result = testsupport::GfxCompareGolden("dev_particle_smoke.png", 320, 240, crop);
  if (result == "written") GTEST_SKIP() << "wrote tests/golden/dev_particle_smoke.png";
  EXPECT_EQ(result, "");
}

}  // namespace
