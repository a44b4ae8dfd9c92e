// The sample data set's stages: the list, and every listed stage selects, builds
// with layers and pictures, runs and draws.
#include <cstdlib>

#include "stage_fixture.h"

namespace stagetest {
namespace {

class SampleStages : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCellTextureCache();
    FreeStage();
    FreeStageList();
  }
  void TearDown() override {
    FreeStage();
    FreeStageList();
    FreeCellTextureCache();
    if (DefaultDrawList.table) ClearDrawList(&DefaultDrawList);
  }
  testsupport::CpuTextureGraphics graphics_;
};

TEST_F(SampleStages, EveryListedStageBuildsRunsAndDraws) {
  const std::string set = testsupport::BinaryDir() + "/sample-data";
  if (!std::filesystem::exists(set + "/Bg/BgList.ini")) GTEST_SKIP() << "no sample data set in " << set;
  testsupport::WorkingDir working(set);
  ASSERT_TRUE(working.entered());
  LoadStageList();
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

}  // namespace
}  // namespace stagetest
