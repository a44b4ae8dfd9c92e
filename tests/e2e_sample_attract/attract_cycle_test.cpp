// The attract cycle of the game program on the sample data set, headless on the
// fixed clock and without any input: title, demo battle (loading behind the VS
// screen, battle), ranking, title, ... three times through, then the boot again.
//
// A demo battle of two computer players lasts its full 30-second round unless one
// falls, so the runs are kept short where the game itself allows: they start at the
// title ([Run] FirstScene), the title movie is left out (the title's idle time then
// runs from its first frame, as in a set without the movie), and the VS movie is a
// one-second movie (the VS screen is done when its movie ends). Even so one cycle is
// about 3700 frames, and the three cycles to the boot take several minutes under the
// sanitizers, so that run is kept for running by hand (--gtest_also_run_disabled_tests).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/file_io.h"
#include "formats/movie_writer.h"
#include "support/game_run.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::SceneEntry;
using testsupport::TempDir;

constexpr int kBattle = 1, kTitle = 2, kBoot = 3, kRanking = 11, kAttractDemo = 13;

// The longest each scene of the cycle may last, in frames: the title's idle limit
// (8 s) and its fade; the loading of a demo match behind a one-second VS movie; a
// demo battle of at most 80 s with its intros and outro; the 10-second ranking.
int LongestStay(int scene) {
  switch (scene) {
    case kTitle: return 540;
    case kAttractDemo: return 240;
    case kBattle: return 80 * 60 + 600;
    case kRanking: return 660;
    default: return 0;
  }
}

// The shortened attract run of `frames` frames, in `dir`; with `drawing` false the
// game draws nothing, so a long run costs only its logic.
GameRun RunAttract(const TempDir& dir, int frames, int timeoutSeconds, bool drawing = true) {
  const std::string movie = dir / "vs.mpeg";
  testsupport::MoviePlan one;
  one.frames = 30;  // 1 s at 30 frames a second
  one.withSound = false;
  std::string error;
  EXPECT_TRUE(testsupport::WriteTestMovie(movie, one, &error)) << error;
  GameRunPlan plan;
  plan.endAfterFrames = frames;
  plan.runLines = {"FirstScene=2"};
  if (!drawing) plan.runLines.push_back("Drawing=0");
  plan.files = {{"grp/title_OS/title_m00.mpeg", "no movie"},
                {"grp/vsdemo_OS/BGmove2(640_480).mpeg", testsupport::ReadFile(movie)}};
  plan.timeoutSeconds = timeoutSeconds;
  return testsupport::RunGame(dir, plan);
}

// The scene log begins with `cycles` times title, demo, battle, ranking, then `last`; no scene
// stays longer than it should; each ranking ran its course and each battle was freed.
void ExpectCycles(const GameRun& r, int cycles, int last) {
  std::vector<int> expected;
  for (int cycle = 0; cycle < cycles; ++cycle)
    expected.insert(expected.end(), {kTitle, kAttractDemo, kBattle, kRanking});
  expected.push_back(last);
  const std::vector<SceneEntry> log = r.scenes();
  // The run may end just after the next demo began: the cycles are its first scenes.
  std::vector<int> ids = r.sceneIds();
  ASSERT_GE(ids.size(), expected.size()) << (log.empty() ? "no scene" : "last scene " + std::to_string(log.back().scene));
  ids.resize(expected.size());
  ASSERT_EQ(ids, expected);
  for (size_t i = 0; i + 1 < expected.size(); ++i) {
    EXPECT_LE(log[i + 1].frame - log[i].frame, LongestStay(log[i].scene))
        << "scene " << log[i].scene << " entered at frame " << log[i].frame;
  }
  // What the cycles traced, up to the entry of `last`.
  const std::string cut = "scene " + std::to_string(log[expected.size() - 1].frame) + " " + std::to_string(last);
  const size_t end = r.trace.find(cut);
  ASSERT_NE(end, std::string::npos);
  auto count = [&](const std::string& line) {
    size_t n = 0;
    for (size_t at = r.trace.find(line); at < end; at = r.trace.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\nranking-result 1\n"), static_cast<size_t>(cycles));
  EXPECT_EQ(count("\nranking-result "), static_cast<size_t>(cycles));
  EXPECT_EQ(count("\nrelease-battle"), static_cast<size_t>(cycles));
}

TEST(SampleAttractCycle, WithoutInputTheDemoBattleAndTheRankingLeadBackToTheTitle) {
  TempDir dir;
  const GameRun r = RunAttract(dir, 3800, 400);
  ASSERT_TRUE(r.ok()) << r.run.output;
  ExpectCycles(r, 1, kTitle);
}

// The flow over three cycles, drawn once above: here nothing is drawn, and the run
// lasts as long as three cycles of the longest stays could.
TEST(SampleAttractCycle, WithoutInputTheCycleRunsThreeTimesThenTheBoot) {
  TempDir dir;
  const int longest = LongestStay(kTitle) + LongestStay(kAttractDemo) + LongestStay(kBattle) + LongestStay(kRanking);
  const GameRun r = RunAttract(dir, 3 * longest + 60, 880, false);
  ASSERT_TRUE(r.ok()) << r.run.output;
  ExpectCycles(r, 3, kBoot);
}

}  // namespace
