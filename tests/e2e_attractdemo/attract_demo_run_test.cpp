// The game program on the sample data set, headless on the fixed clock, into its
// attract demo: the title's idle time leads to the demo, whose VS screen loads a
// computer match on the loader thread and hands over to the battle; a coin during
// the demo leads back to the title; the window closed while loading exits cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_run.h"
#include "support/gfx_images.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::TempDir;

constexpr int kBoot = 3;
constexpr int kTitle = 2;
constexpr int kAttractDemo = 13;
constexpr int kBattle = 1;

// The frame the scene log first enters `scene`, -1 when never.
int EnteredAt(const GameRun& r, int scene) {
  for (const auto& e : r.scenes())
    if (e.scene == scene) return e.frame;
  return -1;
}

// Without the opening and title movies (replaced by files that do not open) the
// boot runs the warning and the logos only, and the title's idle time starts at
// once; on the fixed clock the demo then starts at this frame.
constexpr int kDemoStart = 2074;

GameRunPlan ShortBoot() {
  GameRunPlan plan;
  plan.files = {{"CVOS_OP.mpeg", "no movie"}, {"grp/title_OS/title_m00.mpeg", "no movie"}};
  return plan;
}


TEST(AttractDemoRun, TheDemoLoadsAComputerMatchBehindTheVsScreenAndStartsTheBattle) {
  TempDir dir;
  GameRunPlan plan = ShortBoot();
  plan.endAfterFrames = kDemoStart + 580;
  plan.captureFrames = std::to_string(kDemoStart + 120) + "," + std::to_string(kDemoStart + 360);
  GameRun r = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(r.ok()) << r.run.output;
  EXPECT_EQ(r.sceneIds(), (std::vector<int>{kBoot, kTitle, kAttractDemo, kBattle})) << r.trace.substr(0, 2000);
  ASSERT_EQ(EnteredAt(r, kAttractDemo), kDemoStart);
  // The VS screen is done after 9.4 s of its movie; the battle follows at once.
  EXPECT_NEAR(EnteredAt(r, kBattle) - kDemoStart, 565, 3);
  int w = 0, h = 0;
  std::vector<uint32_t> portraits, panels;
  ASSERT_TRUE(r.capture(kDemoStart + 120, &w, &h, &portraits));
  ASSERT_TRUE(r.capture(kDemoStart + 360, &w, &h, &panels));
  EXPECT_GT(testsupport::GfxDistinctColours(portraits), 8) << "2 s: portraits over the movie";
  EXPECT_GT(testsupport::GfxDistinctColours(panels), 8) << "6 s: cut-ins and panels";
}

TEST(AttractDemoRun, ACoinDuringTheDemoLeadsToTheTitle) {
  TempDir dir;
  GameRunPlan plan = ShortBoot();
  plan.endAfterFrames = kDemoStart + 90;
  plan.inputScript = std::to_string(kDemoStart + 30) + " P1_COIN 2\n";
  GameRun r = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(r.ok()) << r.run.output;
  EXPECT_EQ(r.sceneIds(), (std::vector<int>{kBoot, kTitle, kAttractDemo, kTitle})) << r.trace.substr(0, 2000);
  int back = EnteredAt(r, kAttractDemo) >= 0 ? r.scenes().back().frame : -1;
  EXPECT_GT(back, kDemoStart + 30);
  EXPECT_LT(back, kDemoStart + 60) << "the title once the loader ended, not after the VS screen";
}

TEST(AttractDemoRun, ClosingTheWindowWhileLoadingExitsCleanly) {
  TempDir dir;
  GameRunPlan plan = ShortBoot();
  plan.endAfterFrames = kDemoStart + 1;  // the demo's first frame starts the loader
  GameRun r = testsupport::RunGame(dir, plan);
  EXPECT_TRUE(r.ok()) << r.run.output;
  EXPECT_EQ(r.scenes().back().scene, kAttractDemo);
  EXPECT_EQ(r.traceLines("ReleaseCommonData").size(), 1u);
}

}  // namespace
