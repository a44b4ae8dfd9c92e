// The sample data set's stages: the list, and every listed stage selects, builds
// with layers and pictures, runs and draws.
#include <cstdlib>
#include <map>
#include <memory>

#include "Dxtools/TarnelFiles.h"

#include "stage_fixture.h"

namespace stagetest {
namespace {

class SampleStages : public ::testing::Test {
 protected:
  // Both tests run in the sample set's folder with its stage list loaded.
  void SetUp() override {
    InitCellTextureCache();
    FreeStage();
    FreeStageList();
    const std::string set = testsupport::BinaryDir() + "/sample-data";
    if (!std::filesystem::exists(set + "/Bg/BgList.ini")) GTEST_SKIP() << "no sample data set in " << set;
    working_ = std::make_unique<testsupport::WorkingDir>(set);
    ASSERT_TRUE(working_->entered());
    LoadStageList();
  }
  void TearDown() override {
    FreeStage();
    FreeStageList();
    FreeCellTextureCache();
    if (DefaultDrawList.table) ClearDrawList(&DefaultDrawList);
  }
  testsupport::CpuTextureGraphics graphics_;
  std::unique_ptr<testsupport::WorkingDir> working_;
};

TEST_F(SampleStages, EveryListedStageBuildsRunsAndDraws) {
  ASSERT_NE(StageList[0], nullptr);
  int listed = 0, falling = 0, lit = 0;
  for (int n = 1; n < kStageListSize; ++n) {
    if (!StageList[n]) continue;
    SCOPED_TRACE(n);
    ++listed;
    ASSERT_EQ(SelectStage(n, 0), 1);
    EXPECT_TRUE(IsStageLoaded(n));
    ASSERT_EQ(BuildStage(), 1);
    ASSERT_NE(StageLayerData, nullptr);
    ASSERT_NE(StageImageSet, nullptr);
    int running = 0;
    for (int frame = 0; frame < 30; ++frame) {
      AdvanceStageLayers();
      MoveStageLayers();
      RunStageLayerActions();
      CheckStageLayerConditions();
      UpdateDropObjects();
    }
    for (const StageLayer& o : StageLayers) running += o.state == 2;
    EXPECT_GT(running, 0);
    ClearDrawList(&DefaultDrawList);
    DrawStage(nullptr, 1.0f);
    EXPECT_FALSE(testsupport::QueuedOn(kStageBackgroundLayer).empty());
    falling += DropObjOn != 0;
    lit += LightCount > 0;
  }
  EXPECT_GT(listed, 1);
  EXPECT_GT(falling, 0);
  EXPECT_GT(lit, 0);
  EXPECT_TRUE(StageList[99] && StageList[99]->IsGiantStage);
}

// The sample stages as the game draws them at the camera's rest: every picture's
// pixels reach its cell texture, and the background renders back to front (layers
// that move less with the camera behind those that move more).
TEST_F(SampleStages, StagePicturesFillTheirTexturesAndRenderBackToFront) {
  for (int n = 1; n <= 6; ++n) {
    if (!StageList[n]) continue;
    SCOPED_TRACE(n);
    ASSERT_EQ(SelectStage(n, 0), 1);
    ASSERT_EQ(BuildStage(), 1);
    ASSERT_NE(StageImageSet, nullptr);
    TarnelImageSet* images = StageImageSet;
    // Each shown image's lit pixels, and the parallax of the layer that shows it.
    std::map<gfx::Texture*, int> parallaxOf;
    for (const StageLayer& o : StageLayers) {
      if (o.state == 0 || o.foreground) continue;
      const uint8_t* f = StageFrame(o.definition, o.frame);
      ASSERT_NE(f, nullptr);
      const int image = (f[0] | f[1] << 8) - 10000;
      const TarnelImage* img = GetTarnelImage(images, image);
      ASSERT_NE(img, nullptr);
      const int cs = images->cellSize;
      int lit = 0;
      for (size_t i = 0; i < static_cast<size_t>(img->cellCount) * cs * cs; ++i) lit += images->pixelPool[img->pixelOffset + i] != 0;
      TextureWrapper* w = HandleWrapper(FindCellTexture(image | ((StageImageSetStage | 0x7000) << 16)));
      ASSERT_TRUE(w && w->surface) << "image " << image;
      std::unique_ptr<uint32_t[]> argb(new uint32_t[static_cast<size_t>(w->desc.width) * w->desc.height]);
      ASSERT_TRUE(gfx::Succeeded(gfx::ReadSurfacePixels(w->surface, argb.get())));
      int shown = 0;
      for (int i = 0; i < w->desc.width * w->desc.height; ++i) shown += (argb[i] >> 24) != 0;
      EXPECT_EQ(shown, lit) << "image " << image;
      parallaxOf[w->texture] = o.parallax;
    }
    AdvanceStageLayers();
    CameraX = CameraY = 0;
    CameraZoom = 1;
    ClearDrawList(&DefaultDrawList);
    DrawStage(nullptr, 1.0f);
    const std::vector<testsupport::QueuedDraw> drawn = testsupport::QueuedOn(kStageBackgroundLayer);
    ASSERT_FALSE(drawn.empty());
    int before = -1;
    for (const testsupport::QueuedDraw& d : drawn) {
      ASSERT_EQ(parallaxOf.count(d.texture), 1u);
      EXPECT_GE(parallaxOf[d.texture], before) << "a nearer layer renders behind a farther one";
      before = parallaxOf[d.texture];
    }
    // The sky stays on the screen: it covers it from its top-left corner.
    EXPECT_NEAR(drawn.front().x0, -1, 0.5);
    EXPECT_NEAR(drawn.front().y0, -1, 0.5);
    EXPECT_GE(drawn.front().y1, 479);
  }
}

}  // namespace
}  // namespace stagetest
