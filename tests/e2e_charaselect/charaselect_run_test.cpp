// The game program on the sample data set, headless on the fixed clock: a coin and
// START at the title reach character select, player 1 confirms a character, a style
// and a colour, and the arcade run opens with the character's start text, or the
// route map without one. Closing the window while the portraits stream in ends the
// program cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_run.h"
#include "support/gfx_images.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::TempDir;

constexpr int kBoot = 3, kTitle = 2, kCharaSelect = 20, kStory = 9, kNextStage = 10;

// The warning screen holds the boot for 660 frames; the coin then skips the logos,
// START on the title starts an arcade game. The select screen is entered at frame
// 751 and its grid has revealed itself 105 frames later.
constexpr int kSelectEntry = 751;
constexpr int kCharacterConfirm = 900;
constexpr int kStyleConfirm = 920;
constexpr int kColourConfirm = 940;

std::string Script() {
  std::string s = "680 P1_COIN\n720 P1_START\n";
  for (int f : {kCharacterConfirm, kStyleConfirm, kColourConfirm}) s += std::to_string(f) + " P1_B1\n";
  return s;
}

std::vector<int> Ids(const GameRun& r) { return r.sceneIds(); }

TEST(CharaSelectRun, ThreeConfirmsOpenTheRunWithTheStartText) {
  TempDir dir;
  GameRunPlan plan;
  plan.endAfterFrames = 1000;
  plan.inputScript = Script();
  plan.captureFrames = "821,915,935";
  GameRun r = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(r.ok()) << r.run.output;
  EXPECT_EQ(Ids(r), (std::vector<int>{kBoot, kTitle, kCharaSelect, kStory})) << r.trace;
  std::vector<testsupport::SceneEntry> log = r.scenes();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[2].frame, kSelectEntry);
  // The grid revealing itself; the portrait with the style disk; the colour grid.
  for (int frame : {821, 915, 935}) {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(r.capture(frame, &w, &h, &px)) << frame;
    EXPECT_GT(testsupport::GfxDistinctColours(px), 8) << "capture " << frame << " shows no picture";
  }
}

TEST(CharaSelectRun, WithoutAStartTextTheRunGoesToTheRouteMap) {
  TempDir dir;
  GameRunPlan plan;
  plan.removeFiles = {"story/battle/Brakka_start.txt"};  // the first character's
  plan.endAfterFrames = 1000;
  plan.inputScript = Script();
  GameRun r = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(r.ok()) << r.run.output;
  EXPECT_EQ(Ids(r), (std::vector<int>{kBoot, kTitle, kCharaSelect, kNextStage})) << r.trace;
}

TEST(CharaSelectRun, ClosingWhileThePortraitsStreamInEndsCleanly) {
  TempDir dir;
  GameRunPlan plan;
  plan.endAfterFrames = kSelectEntry + 108;  // the loader has just been handed the slot
  plan.inputScript = Script();
  GameRun r = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(r.ok()) << r.run.output;
  EXPECT_EQ(Ids(r), (std::vector<int>{kBoot, kTitle, kCharaSelect})) << r.trace;
  EXPECT_FALSE(r.traceLines("Exit").empty()) << r.trace;
}

}  // namespace
