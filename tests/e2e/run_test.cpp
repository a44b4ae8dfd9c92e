// Runs the game program itself, headless, with a board folder.
#include <gtest/gtest.h>

#include "support/test_env.h"

namespace {

using testsupport::TempDir;

TEST(GameRun, EndsAfterTheConfiguredFramesWithTheTeardownInOrder) {
  TempDir dir;
  testsupport::WriteFile(dir / "board/board.ini", "[Run]\r\nEndAfterFrames=120\r\nFixedClock=1\r\n");
  std::string trace = dir / "trace.txt";
  auto r = testsupport::RunProgram({testsupport::BinaryDir() + "/cvos"},
                                   {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                    "CVOS_TRACE_FILE=" + trace},
                                   dir.path(), 120);
  ASSERT_FALSE(r.timedOut) << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::string log = testsupport::ReadFile(trace);
  const char* order[] = {"Start", "InitGame", "ReleaseFrameResources", "ReleaseCommonData",
                         "ShutdownGraphics", "ShutdownGrpManager", "ReleaseInputDevices",
                         "PostQuitMessage", "ArcadeExit", "DestroyArcadeContext", "Exit"};
  size_t at = 0;
  for (const char* step : order) {
    size_t found = log.find(std::string(step) + "\n", at);
    ASSERT_NE(found, std::string::npos) << step << " missing or out of order in:\n" << log;
    at = found + 1;
  }
}

}  // namespace
