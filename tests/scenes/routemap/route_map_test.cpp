// The arcade route map: the route built from the arcade progress, the map's camera
// projection, the skip after 0.2 s, a marked row's pictures, and a challenger
// freezing the map on the way to versus select.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/PlayerInput.h"
#include "arcade/Credits.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "formats/battle_tables_writer.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleResets.h"
#include "scenes/PlayerSetup.h"
#include "scenes/RouteMap.h"
#include "scenes/SceneManager.h"
#include "scenes/StageSelect.h"
#include "support/sized_pictures.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace {

// A challenger that joins once when the test sets it.
int32_t PendingChallenger = 0;
int FakeChallengerCheck() {
  if (TwoPlayerEntry != 0 || !PendingChallenger) return 0;
  PendingChallenger = 0;
  return 1;
}


class RouteMap : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    NewChallengerCheck = &FakeChallengerCheck;
    ResetSceneState();
    InitArcadeProgress();
    GameMode = GameMode::Arcade;
    HumanSide = 0;
    TwoPlayerEntry = 0;
    PlayerSetups[0] = {0, 0, 3, 0, 0, 0, 0, 100, 0};
    PlayerSetups[1] = {1, 0, 7, 0, 1, 0, 0, 100, 0};
    std::memset(InputRecords, 0, sizeof(InputRecord) * 4);
    // Three battles: opponent 7 on stage 12, opponent 14 on its home stage, a marked
    // opponent 9 on stage 200 (outside 0-99, so also its home stage).
    ArcadeProgress& p = SideArcadeProgress[0];
    p.battleCount = 3;
    p.stageIndex = 1;
    p.battleTable[0] = {7, {255, 255, 255}, 12, 0, 0, -1, 0};
    p.battleTable[1] = {14, {255, 255, 255}, 0, 0, 0, -1, 0};
    p.battleTable[2] = {9, {255, 255, 255}, 200, 0, 1, -1, 0};
  }
  void TearDown() override {
    FreeNextStageScreen();
    PendingChallenger = 0;
    NewChallengerCheck = &CheckNewChallenger;
    TwoPlayerEntry = 0;
    ResetSceneState();
  }
  void Picture(const std::string& path) { pictures_.Add(path); }
  // Runs the scene `frames` times; the last frame's draws by picture name.
  std::multimap<std::string, uint32_t> Frames(int frames) {
    std::multimap<std::string, uint32_t> out;
    for (int i = 0; i < frames; ++i) {
      ClearDrawList(&DefaultDrawList);
      RunNextStageScene();
    }
    const DrawList& list = DefaultDrawList;
    for (int b = 0; b < list.bucketCount; ++b) {
      for (DrawLink* l = list.table[b].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader; l = l->next) {
        auto* c = static_cast<DrawCommand*>(l);
        if (!c->texture) continue;
        std::string name = pictures_.NameOf(c->texture);
        if (name != "?") out.emplace(name, c->vertices[0].diffuse);
      }
    }
    ClearDrawList(&DefaultDrawList);
    return out;
  }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
  testsupport::SizedPictures pictures_{dir_.path()};
};

TEST_F(RouteMap, TheRouteTakesHomeStagesForRowsWithoutOneAndFixesTheNextStage) {
  ChangeScene(SceneId::NextStage);
  SelectedStage = 33;
  RunNextStageScene();
  ASSERT_EQ(Route.count, 3);
  EXPECT_EQ(Route.current, 1);
  EXPECT_EQ(Route.character, 3);
  EXPECT_EQ(Route.entries[0].stage, 12);
  EXPECT_EQ(Route.entries[1].stage, 23) << "character 14's home stage";
  EXPECT_EQ(Route.entries[2].stage, 4) << "a stage outside 0-99 counts as 0: character 9's home stage";
  EXPECT_EQ(Route.entries[2].mark, 1);
  EXPECT_EQ(SelectedStage, 23);
  EXPECT_EQ(PlayerCredits[0].creditMode, 0);
}

TEST_F(RouteMap, ARunPastItsLastBattleReadsNoEntry) {
  SideArcadeProgress[0].battleCount = 16;
  SideArcadeProgress[0].stageIndex = 16;
  ChangeScene(SceneId::NextStage);
  SelectedStage = 33;
  for (int i = 0; i < 400; ++i) RunNextStageScene();  // the whole map, nothing read past the table
  EXPECT_EQ(NextRouteEntry(), nullptr);
  EXPECT_EQ(SelectedStage, 0);
}

TEST_F(RouteMap, StageMapPointsCoverStages0To99) {
  const int cases[][2] = {{0, 0}, {4, 9}, {9, 1}, {13, 19}, {33, 20}, {56, 20}, {57, 20}, {99, 20}, {100, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(StageMapPoint(c[0]), c[1]) << c[0];
}

TEST_F(RouteMap, TheCameraCentresTheMapThenTravelsToTheNextPlace) {
  float x = 0, y = 0;
  ProjectMapPixel(RouteMapMatrix(0, 0.0f, 0.0f), 256, 256, &x, &y);
  EXPECT_NEAR(x, 320, 0.01);
  EXPECT_NEAR(y, 290, 0.01);
  // Place 0 (346, 308) lies right of the centre, place 1 (100, 352) left of it.
  ProjectMapPixel(RouteMapMatrix(0, 1.0f, 0.0f), 346, 308, &x, &y);
  EXPECT_NEAR(x, 410, 0.01);
  EXPECT_NEAR(y, 340, 0.01);
  ProjectMapPixel(RouteMapMatrix(1, 1.0f, 0.0f), 100, 352, &x, &y);
  EXPECT_NEAR(x, 410, 0.01);
  EXPECT_NEAR(y, 340, 0.01);
  // A left-half place turns the map half a turn: its top edge comes out below.
  float rightTop = 0, leftTop = 0;
  ProjectMapPixel(RouteMapMatrix(0, 1.0f, 0.0f), 256, 0, &x, &rightTop);
  ProjectMapPixel(RouteMapMatrix(1, 1.0f, 0.0f), 256, 0, &x, &leftTop);
  EXPECT_LT(rightTop, 340);
  EXPECT_GT(leftTop, 340);
  // Half way the turn is a quarter: the top edge lies beside the place.
  ProjectMapPixel(RouteMapMatrix(1, 0.5f, 0.0f), 100, 0, &x, &y);
  float px = 0, py = 0;
  ProjectMapPixel(RouteMapMatrix(1, 0.5f, 0.0f), 100, 352, &px, &py);
  EXPECT_GT(std::abs(x - px), std::abs(y - py));
  // The extra depth of the first segment puts the map farther away.
  float nearX = 0, farX = 0;
  ProjectMapPixel(RouteMapMatrix(0, 0.0f, 0.0f), 512, 256, &nearX, &y);
  ProjectMapPixel(RouteMapMatrix(0, 0.0f, 0.15f), 512, 256, &farX, &y);
  EXPECT_LT(farX, nearX);
}

TEST_F(RouteMap, APressSkipsOnlyAfterTheFirstFifthOfASecond) {
  ChangeScene(SceneId::NextStage);
  InputRecords[0].buttons[0] = kInputPressed;
  for (int i = 0; i < 13; ++i) RunNextStageScene();
  EXPECT_EQ(CurrentScene, SceneId::NextStage) << "pressed on frames 0-12 (t up to 0.2 s)";
  RunNextStageScene();
  EXPECT_EQ(CurrentScene, SceneId::VsLoading);
  EXPECT_EQ(SceneEnterFlag, 1);
}

TEST_F(RouteMap, WithoutAPressTheMapLastsTenSeconds) {
  ChangeScene(SceneId::NextStage);
  for (int i = 0; i < 600; ++i) RunNextStageScene();
  EXPECT_EQ(CurrentScene, SceneId::NextStage);
  RunNextStageScene();
  EXPECT_EQ(CurrentScene, SceneId::VsLoading);
}

TEST_F(RouteMap, AMarkedRowShowsName99AndABlackFace) {
  SideArcadeProgress[0].stageIndex = 2;
  for (const char* p : {"c_name/map_cn07", "c_name/map_cn14", "c_name/map_cn09", "c_name/map_cn99", "face/map_c07",
                        "face/map_c14", "face/map_c09", "map_Bar00", "map_Bar01"})
    Picture(std::string("grp/nextstage_OS/") + p);
  ChangeScene(SceneId::NextStage);
  auto d = Frames(60 * 6 + 30);  // 6.5 s: every row in place, the current face shown
  EXPECT_EQ(d.count("map_cn99"), 1u);
  EXPECT_EQ(d.count("map_cn09"), 0u);
  EXPECT_EQ(d.count("map_cn07"), 1u);
  ASSERT_EQ(d.count("map_c09"), 1u);
  EXPECT_EQ(d.find("map_c09")->second & 0xFFFFFFu, 0u) << "a black silhouette";
  ASSERT_EQ(d.count("map_c07"), 1u);
  EXPECT_EQ(d.find("map_c07")->second & 0xFFFFFFu, 0x808080u) << "an earlier row, in grey";
  EXPECT_EQ(d.count("map_Bar00"), 3u);
}

TEST_F(RouteMap, AChallengerFreezesTheMapThenLeadsToVersusSelect) {
  ChangeScene(SceneId::NextStage);
  for (int i = 0; i < 60; ++i) RunNextStageScene();
  PendingChallenger = 1;
  RunNextStageScene();
  EXPECT_EQ(TwoPlayerEntry, 1);
  const int frozen = NextStageTime.frames;
  InputRecords[0].buttons[0] = kInputPressed;  // presses no longer reach the map
  int frames = 1;
  while (CurrentScene == SceneId::NextStage && frames < 700) RunNextStageScene(), ++frames;
  EXPECT_EQ(NextStageTime.frames, frozen);
  EXPECT_EQ(CurrentScene, SceneId::CharaSelect);
  EXPECT_EQ(frames, 301);
  EXPECT_EQ(GameMode, GameMode::VsPlayer);
  EXPECT_EQ(TwoPlayerEntry, 2);
}

}  // namespace
