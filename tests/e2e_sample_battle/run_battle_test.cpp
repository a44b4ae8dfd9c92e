// The game program entering a battle straight from start-up ([Run] Battle) on the
// sample data set, on the fixed clock: player 1 walks in and presses A every 40
// frames until the knock-out; the run ends when the battle is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_run.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::TempDir;

constexpr const char* kBattleFile =
    "[Battle]\n"
    "Mode=versus\n"
    "Rounds=1\n"
    "Damage=2\n"
    "TimeSpeed=1\n"
    "Stage=1\n"
    "[P1]\n"
    "Chara=0\n"
    "[P2]\n"
    "Chara=1\n"
    "Palette=1\n";

constexpr int kCaptureFrame = 400;

GameRunPlan BattlePlan() {
  GameRunPlan plan;
  plan.endAfterFrames = 4000;
  plan.runLines = {"Battle=battle.ini"};
  plan.files = {{"board/battle.ini", kBattleFile}};
  std::string script = "0 P1_RIGHT 4000\n";
  for (int f = 0; f < 4000; f += 40) script += std::to_string(f) + " P1_B1\n";
  plan.inputScript = script;
  plan.captureFrames = std::to_string(kCaptureFrame);
  return plan;
}

// The battle's own lines of the trace.
std::vector<std::string> BattleLines(const GameRun& r) { return r.traceLines("battle frame="); }

// Pixels of a capture's fighter band that differ from the sky above them, per half
// of the screen.
struct Halves {
  int left = 0, right = 0;
};

TEST(SampleRunBattle, StandingAPressesKnockOutAndTheRunEnds) {
  TempDir dirA, dirB;
  GameRun a = testsupport::RunGame(dirA, BattlePlan());
  ASSERT_TRUE(a.ok()) << a.run.output << a.trace.substr(0, 4000);
  std::vector<int> ids = a.sceneIds();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 1) << "the run starts in the battle";
  std::vector<std::string> lines = BattleLines(a);
  ASSERT_FALSE(lines.empty()) << a.trace.substr(0, 4000);
  int knockOut = -1, ended = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (knockOut < 0 && lines[i].find(" judge=199") != std::string::npos) knockOut = static_cast<int>(i);
    if (ended < 0 && lines[i].find(" end=1") != std::string::npos) ended = static_cast<int>(i);
  }
  ASSERT_GE(knockOut, 0) << lines.back();
  EXPECT_GT(ended, knockOut);
  EXPECT_FALSE(a.traceLines("run-battle-end").empty());
  EXPECT_FALSE(a.traceLines("release-battle").empty());

  GameRun b = testsupport::RunGame(dirB, BattlePlan());
  ASSERT_TRUE(b.ok()) << b.run.output;
  EXPECT_EQ(BattleLines(b), lines) << "two runs on the fixed clock trace alike";

  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(a.capture(kCaptureFrame, &w, &h, &px));
  ASSERT_EQ(px.size(), static_cast<size_t>(w) * h);
  // Mid-fight one fighter stands in each half: each half's fighter band differs from
  // the sky row above it.
  Halves changed;
  const int ground = h * 3 / 4;
  for (int y = h / 3; y < ground; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t c = px[static_cast<size_t>(y) * w + x] & 0xF0F0F0u;
      const uint32_t sky = px[static_cast<size_t>(h / 8) * w + x] & 0xF0F0F0u;
      if (c == sky) continue;
      (x < w / 2 ? changed.left : changed.right)++;
    }
  }
  EXPECT_GT(changed.left, 200) << "no fighter on the left";
  EXPECT_GT(changed.right, 200) << "no fighter on the right";
  // The stage fills the screen behind the fighters: between the gauges at the top
  // and the panels at the bottom hardly a pixel is black.
  int black = 0, area = 0;
  for (int y = h / 4; y < h * 7 / 8; ++y) {
    for (int x = 0; x < w; ++x, ++area) {
      const uint32_t c = px[static_cast<size_t>(y) * w + x];
      if (((c >> 16) & 0xFF) < 16 && ((c >> 8) & 0xFF) < 16 && (c & 0xFF) < 16) ++black;
    }
  }
  EXPECT_LT(black, area / 50) << black << " of " << area << " stage pixels are black";
}

}  // namespace
