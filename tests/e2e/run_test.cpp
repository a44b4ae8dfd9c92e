// Runs the game program itself, headless, with a board folder.
#include <gtest/gtest.h>

#include "support/test_env.h"

namespace {

using testsupport::TempDir;

struct GameRunResult {
  testsupport::RunResult run;
  std::string trace;
};

// 120 frames on a fixed clock, leak checking on.
GameRunResult RunGame(const TempDir& dir, const std::vector<std::string>& args) {
  // The frame limit makes the program end by itself, so the tests see its normal teardown rather
  // than a killed process.
  testsupport::WriteFile(dir / "board/board.ini", "[Run]\r\nEndAfterFrames=120\r\nFixedClock=1\r\n");
  std::string trace = dir / "trace.txt";
  std::vector<std::string> argv = {testsupport::BinaryDir() + "/cvos"};
  argv.insert(argv.end(), args.begin(), args.end());
  GameRunResult out;
  out.run = testsupport::RunProgram(
      argv,
      {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "CVOS_TRACE_FILE=" + trace,
       "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0",
       "LSAN_OPTIONS=suppressions=" + testsupport::SourceDir() + "/tests/lsan.supp:print_suppressions=0"},
      dir.path(), 120);
  // Read once the program has ended, so the teardown lines are in it too.
  out.trace = testsupport::ReadFile(trace);
  return out;
}

// Each step found after the one before it.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& steps) {
  size_t at = 0;
  for (const std::string& step : steps) {
    // The line end is part of the search, so "scene 0 3" does not match "scene 0 30". The start of
    // the line is not checked, and other lines may lie between two steps.
    size_t found = log.find(step + "\n", at);
    // A fatal failure here leaves this helper only; the calling test goes on with its remaining
    // checks.
    ASSERT_NE(found, std::string::npos) << step << " missing or out of order in:\n" << log;
    // Going on behind the start of the match keeps one line from serving two equal steps.
    at = found + 1;
  }
}

TEST(GameRun, EndsAfterTheConfiguredFramesWithStartUpTheBootSceneAndTeardownInOrder) {
  TempDir dir;
  GameRunResult r = RunGame(dir, {});
  // Stops here on a time-out, since the exit code and trace of an unfinished run would only add
  // misleading failures.
  ASSERT_FALSE(r.run.timedOut) << r.run.output;
  EXPECT_EQ(r.run.exitCode, 0) << r.run.output;
  ExpectInOrder(r.trace, {"Start", "InitGame", "LoadCommonData", "scene 0 3", "ReleaseFrameResources",
                          "ReleaseCommonData", "ShutdownGraphics", "ShutdownGrpManager", "ReleaseInputDevices",
                          "PostQuitMessage", "ArcadeExit", "DestroyArcadeContext", "Exit"});
  // The boot scene stays: it is entered once.
  EXPECT_EQ(r.trace.find("scene ", r.trace.find("scene 0 3") + 1), std::string::npos) << r.trace;
  EXPECT_EQ(r.trace.find("StartTestMode"), std::string::npos);
}

TEST(GameRun, TestModeStartsTheTestMenusAndRunsNoScene) {
  TempDir dir;
  GameRunResult r = RunGame(dir, {"/T"});
  ASSERT_FALSE(r.run.timedOut) << r.run.output;
  EXPECT_EQ(r.run.exitCode, 0) << r.run.output;
  // The test menus stop after the common data is released but before the graphics shut down.
  ExpectInOrder(r.trace, {"Start", "InitGame", "LoadCommonData", "StartTestMode", "ReleaseFrameResources",
                          "ReleaseCommonData", "StopTestMode", "ShutdownGraphics", "Exit"});
  // Not even the boot scene, which a run without /T logs as "scene 0 3", may appear.
  EXPECT_EQ(r.trace.find("scene "), std::string::npos) << r.trace;
}

}  // namespace
