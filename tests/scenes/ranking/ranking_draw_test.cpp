// The ranking screen's drawing over a recording device, with generated pictures of
// distinct sizes so that each draw tells which picture it took.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "arcade/Bookkeeping.h"
#include "scenes/Ranking.h"
#include "scenes/SceneManager.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace {

using Size = std::pair<int, int>;

// Writes blank pictures into a temporary directory, runs the real scene on them and counts the
// quads drawn per texture size. The size is the only thing that identifies a picture, so changing
// one here changes what the tests count.
class RankingDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    Picture("rank_font00", 512, 1024);
    Picture("rank_name00", 256, 2048);  // large plates
    Picture("rank_name01", 256, 1024);  // small plates
    Picture("rank_circle00", 64, 64);
    for (int i = 0; i < 6; ++i) Picture("rank_noise0" + std::to_string(i), 128, 128);
    for (int c = 0; c < 10; ++c) Picture("rank_chara/rank_ch010" + std::to_string(c), 512, 32);
    // What a number outside the cast would name: never loaded.
    Picture("rank_chara/rank_ch01150", 512, 32);
    Picture("rank_chara/rank_ch01-7", 512, 32);
    // The portrait and its mask share one size, so their draws are counted together under 1024 by
    // 1024.
    Picture("rank_chara/rank_ch0000", 1024, 1024);
    Picture("noise_mask/rank_noise_m00", 1024, 1024);
    ResetSceneState();
  }
  void TearDown() override {
    FreeRankingScreen();
    // The pointer refers to book_, a member of this fixture, so it is dropped before the fixture
    // is destroyed.
    LoadedBookkeeping = nullptr;
    ResetSceneState();
  }
  void Picture(const std::string& name, int w, int h) {
    // Takes the folder part of the name: "rank_chara/rank_ch0100" gives "rank_chara", and a name
    // without a slash gives an empty string, which leaves the base folder.
    testsupport::MakeDirs(dir_ / ("grp/ranking_OS/" + name.substr(0, name.rfind('/') == std::string::npos ? 0 : name.rfind('/'))));
    ASSERT_TRUE(testsupport::WriteFile(dir_ / ("grp/ranking_OS/" + name + ".png"),
                                       testsupport::GfxMakePng(w, h, std::vector<uint32_t>(w * h, 0xFFFFFFFFu))));
  }
  // Runs the scene to `frames` and renders its last frame -> quads by picture size.
  std::map<Size, int> QuadsAt(int frames) {
    for (int i = 0; i < frames; ++i) {
      // The draw list and the device record are both emptied before each frame, so after the loop
      // only the last frame is left to render and count.
      ClearDrawList(&DefaultDrawList);
      g_.device.ClearRecord();
      EXPECT_EQ(RunRankingScene(), 0);
    }
    RenderDrawList(&DefaultDrawList);
    std::map<Size, int> quads;
    for (const auto& d : g_.device.draws) {
      if (!d.texture) continue;
      const gfx::SurfaceDesc& desc = d.texture->desc();
      // A quad is two triangles, so half the primitive count is the number of quads, even when
      // several are joined in one draw.
      quads[{desc.width, desc.height}] += static_cast<int>(d.primitiveCount / 2);
    }
    ClearDrawList(&DefaultDrawList);
    return quads;
  }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
  Bookkeeping book_{};
};

TEST_F(RankingDraw, RowsWithoutAPlateOrOutsideTheCastDrawNoPlateOrStrip) {
  SetDefaultRanking(&book_.ranking);
  // Rows count from 0, so rows 3 to 5 are places 4 to 6. Nine small rows less these three leaves
  // the six expected below.
  book_.ranking.rows[3].character = 16;     // no plate
  book_.ranking.rows[4].character = 150;    // outside 0-99: no plate, no strip
  book_.ranking.rows[5].character = -7;
  LoadedBookkeeping = &book_;
  RankingFromTitle = 1;
  ChangeScene(SceneId::Ranking);
  std::map<Size, int> quads = QuadsAt(240);  // t = 4 s: every row at rest, the first place shown
  EXPECT_EQ((quads[{256, 2048}]), 1) << "the first place's large plate";
  EXPECT_EQ((quads[{256, 1024}]), 6) << "small plates of places 2, 3, 7, 8, 9 and 10";
  EXPECT_EQ((quads[{512, 32}]), 6) << "strips of places 2, 3, 7, 8, 9 and 10 (no picture for 16)";
  EXPECT_EQ((quads[{1024, 1024}]), 3) << "the portrait once, its mask in both compositions";
  EXPECT_EQ((quads[{128, 128}]), 1) << "one noise frame";
  EXPECT_EQ((quads[{512, 512}]), 2) << "the two composed targets";
  EXPECT_EQ((quads[{64, 64}]), 1) << "the circle";
  EXPECT_GT((quads[{512, 1024}]), 0) << "the font sheet";
}

TEST_F(RankingDraw, TheFirstPlaceWaitsForTwoAndAHalfSeconds) {
  SetDefaultRanking(&book_.ranking);
  LoadedBookkeeping = &book_;
  RankingFromTitle = 1;
  ChangeScene(SceneId::Ranking);
  std::map<Size, int> before = QuadsAt(150);  // t = 2.5 s: not yet
  EXPECT_EQ((before[{256, 2048}]), 0);
  EXPECT_EQ((before[{1024, 1024}]), 0);
  EXPECT_EQ((before[{512, 512}]), 0);
  EXPECT_EQ((before[{256, 1024}]), 9) << "the rows are drawn";
  // Continues the same scene for one more frame. Frame 150 is exactly 2.5 s and still shows
  // nothing, so the first place appears on frame 151.
  std::map<Size, int> after = QuadsAt(1);
  EXPECT_EQ((after[{256, 2048}]), 1);
  EXPECT_EQ((after[{1024, 1024}]), 3);
  EXPECT_EQ((after[{512, 512}]), 2);
}

}  // namespace
