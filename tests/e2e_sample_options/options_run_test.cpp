// The game on the sample data set entering the options screen first: its music
// plays, the rows slide in, and up (onto Exit) then button 1 leaves to the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_run.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::TempDir;

constexpr int kEarly = 2;    // the first rows just starting
constexpr int kSettled = 100;  // every row at rest
constexpr int kUp = 120;
constexpr int kExit = 150;

int LitPixels(const GameRun& run, int frame) {
  int w = 0, h = 0;
  std::vector<uint32_t> argb;
  if (!run.capture(frame, &w, &h, &argb)) return -1;
  int lit = 0;
  for (uint32_t p : argb) {
    if ((p & 0xFFFFFFu) != 0) ++lit;
  }
  return lit;
}

TEST(SampleOptions, MusicRowsAndExitToTheTitle) {
  TempDir dir;
  GameRunPlan plan;
  plan.endAfterFrames = kExit + 30;
  plan.runLines = {"FirstScene=12"};
  plan.captureFrames = std::to_string(kEarly) + "," + std::to_string(kSettled);
  plan.inputScript = std::to_string(kUp) + " P1_UP 2\n" + std::to_string(kExit) + " P1_B1 2\n";
  GameRun run = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(run.ok()) << run.run.output;
  std::vector<int> scenes = run.sceneIds();
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[0], 12);
  EXPECT_EQ(scenes[1], 2);
  std::vector<testsupport::SceneEntry> log = run.scenes();
  EXPECT_GT(log[1].frame, kExit);
  EXPECT_LT(log[1].frame, kExit + 5);
  EXPECT_EQ(run.traceLines("options-music"), std::vector<std::string>{"options-music 86"});
  int early = LitPixels(run, kEarly);
  int settled = LitPixels(run, kSettled);
  ASSERT_GE(early, 0);
  EXPECT_GT(settled, early + 2000) << early << " " << settled;
}

}  // namespace
