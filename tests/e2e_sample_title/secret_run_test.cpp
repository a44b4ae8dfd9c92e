// The game on the sample data set: the title's hidden input sequence, entered on
// player 1's stick and buttons, shows the challenger-approach screen over the title.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "support/game_run.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::TempDir;

// A coin during the boot logos enters the title at once (with a credit).
constexpr int kCoin = 1200;
constexpr int kFirstStep = kCoin + 60;
constexpr int kStepFrames = 10;
constexpr int kSteps = 17;
constexpr int kShot = kFirstStep + kSteps * kStepFrames + 100;  // about 1.6 s into the screen

std::string SecretScript() {
  const char* steps[kSteps] = {"P1_RIGHT", "P1_DOWN", "P1_LEFT", "P1_B3", "P1_B1", "P1_UP",   "P1_UP",   "P1_B5", "P1_DOWN",
                               "P1_B2",    "P1_RIGHT", "P1_B4",  "P1_B4", "P1_LEFT", "P1_B1", "P1_DOWN", "P1_B3"};
  std::string script = std::to_string(kCoin) + " P1_COIN 2\n";
  for (int i = 0; i < kSteps; ++i) script += std::to_string(kFirstStep + i * kStepFrames) + " " + steps[i] + " 2\n";
  return script;
}

GameRun RunTitle(const TempDir& dir, const std::string& script) {
  GameRunPlan plan;
  plan.endAfterFrames = kShot + 2;
  plan.captureFrames = std::to_string(kShot);
  plan.inputScript = script.empty() ? std::to_string(kCoin) + " P1_COIN 2\n" : script;
  return testsupport::RunGame(dir, plan);
}

TEST(SampleTitle, TheHiddenSequenceShowsTheChallengerScreen) {
  TempDir plainDir, secretDir;
  // The two runs side by side.
  auto plainRun = std::async(std::launch::async, [&] { return RunTitle(plainDir, ""); });
  GameRun secret = RunTitle(secretDir, SecretScript());
  GameRun plain = plainRun.get();
  ASSERT_TRUE(plain.ok()) << plain.run.output;
  ASSERT_TRUE(secret.ok()) << secret.run.output;
  // Both runs stay on the title: the screen plays over it.
  ASSERT_EQ(secret.sceneIds(), plain.sceneIds());
  ASSERT_EQ(secret.sceneIds().back(), 2);
  int w = 0, h = 0;
  std::vector<uint32_t> a, b;
  ASSERT_TRUE(plain.capture(kShot, &w, &h, &a));
  ASSERT_TRUE(secret.capture(kShot, &w, &h, &b));
  ASSERT_EQ(a.size(), b.size());
  // The silhouette strip runs down the middle of the screen: most of its pixels differ
  // from the title's alone.
  int changed = 0, total = 0;
  for (int y = 0; y < h; y += 4) {
    for (int x = 400; x < 470; x += 2) {
      const uint32_t p = a[static_cast<size_t>(y) * w + x], q = b[static_cast<size_t>(y) * w + x];
      int d = 0;
      for (int s : {0, 8, 16}) d += std::abs(static_cast<int>((p >> s) & 0xFF) - static_cast<int>((q >> s) & 0xFF));
      changed += d > 48;
      ++total;
    }
  }
  EXPECT_GT(changed, total / 2) << secret.capturePath(kShot);
}

}  // namespace
