// `cvos /T` itself, headless with a fixed clock and an input script: the main page's
// cursor, links and EXIT, the hand-over to the board, and captures of the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gfx_images.h"
#include "support/golden.h"
#include "support/test_env.h"

namespace {

struct TestModeRun {
  testsupport::RunResult result;
  std::string masterLog;
  std::string trace;
  std::string board;
};

class TestModeE2e : public ::testing::Test {
 protected:
  TestModeRun Run(const std::string& script, const std::string& ini = "", int frames = 400) {
    TestModeRun run;
    run.board = dir_ / "board";
    testsupport::MakeDirs(run.board);
    testsupport::WriteFile(run.board + "/input.txt", script);
    testsupport::WriteFile(run.board + "/board.ini", "[Run]\nFixedClock=1\nWindowed=1\nInputScript=input.txt\n"
                                                     "EndAfterFrames=" + std::to_string(frames) + "\n" + ini);
    run.result = testsupport::RunProgram(
        {testsupport::BinaryDir() + "/cvos", "/T"},
        {"CVOS_BOARD_DIR=" + run.board, "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
         "CVOS_TRACE_FILE=" + (dir_ / "trace.txt")},
        dir_.path(), 120);
    run.masterLog = testsupport::ReadFile(run.board + "/master.log");
    run.trace = testsupport::ReadFile(dir_ / "trace.txt");
    return run;
  }

  // The test-menu lines of the trace.
  static std::vector<std::string> MenuTrace(const std::string& trace) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < trace.size()) {
      size_t end = trace.find('\n', at);
      if (end == std::string::npos) end = trace.size();
      std::string line = trace.substr(at, end - at);
      if (line.rfind("testmenu ", 0) == 0) lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }

  testsupport::TempDir dir_;
};

const char kMain[] = "CORVANE OSTREL RZ / GAME TEST MENU";

TEST_F(TestModeE2e, TestOnTheStartCursorEndsTheTestAndHandsOverCode3) {
  TestModeRun r = Run("10 TEST 2\n");
  ASSERT_FALSE(r.result.timedOut) << r.result.output;
  EXPECT_EQ(r.result.exitCode, 0) << r.result.output;
  EXPECT_EQ(r.masterLog, "next-process 3\n\n");
  EXPECT_EQ(MenuTrace(r.trace),
            (std::vector<std::string>{std::string("testmenu enter ") + kMain, std::string("testmenu leave ") + kMain}));
}

TEST_F(TestModeE2e, ServiceAndDownMoveUpMovesBackTestAndButtonADecide) {
  // EXIT -SERVICE-> BOOKKEEPING -DOWN-> INPUT TEST -DOWN-> GAME ASSIGNMENTS -UP-> INPUT
  // TEST; A opens it, SERVICE with TEST leaves it. SERVICE -> GAME ASSIGNMENTS, TEST
  // opens it and decides its EXIT; UP three times wraps from BOOKKEEPING to EXIT,
  // TEST ends the test.
  TestModeRun r = Run(
      "10 SERVICE 2\n20 P1_DOWN\n30 P1_DOWN\n40 P1_UP\n50 P1_B1\n70 SERVICE+TEST 2\n"
      "90 SERVICE 2\n100 TEST 2\n120 TEST 2\n"
      "140 P1_UP\n150 P1_UP\n160 P1_UP\n170 TEST 2\n");
  ASSERT_FALSE(r.result.timedOut) << r.result.output;
  EXPECT_EQ(r.result.exitCode, 0) << r.result.output;
  EXPECT_EQ(r.masterLog, "next-process 3\n\n");
  EXPECT_EQ(MenuTrace(r.trace), (std::vector<std::string>{
                                    std::string("testmenu enter ") + kMain,
                                    "testmenu enter INPUT TEST",
                                    "testmenu leave INPUT TEST",
                                    "testmenu enter GAME ASSIGNMENTS",
                                    "testmenu leave GAME ASSIGNMENTS",
                                    std::string("testmenu leave ") + kMain,
                                }));
}

// The row (0 BOOKKEEPING .. 4 EXIT) drawn in the cursor's red on a 640 x 480 capture.
int CursorRow(const std::vector<uint32_t>& px) {
  int found = -1;
  for (int row = 0; row < 5; ++row) {
    const int y0 = (5 + row) * 18;
    int red = 0;
    for (int y = y0; y < y0 + 18; ++y) {
      for (int x = 80; x < 560; ++x) {
        const uint32_t p = px[static_cast<size_t>(y) * 640 + x];
        if (((p >> 16) & 255) > 200 && ((p >> 8) & 255) < 120) ++red;
      }
    }
    if (red > 0) found = found < 0 ? row : 99;
  }
  return found;
}

TEST_F(TestModeE2e, AHeldDirectionMovesOnceThenAtTheRecordsRepeatPulses) {
  struct Case {
    int frames;  // P1_DOWN held from frame 10
    int row;     // where the cursor ends, from EXIT
  } cases[] = {
      {20, 0},  // the change alone
      {36, 3},  // and the repeat pulses 24, 28 and 32 frames after it
  };
  for (const Case& c : cases) {
    TestModeRun r = Run("10 P1_DOWN " + std::to_string(c.frames) + "\n", "CaptureFrames=80\n", 82);
    ASSERT_FALSE(r.result.timedOut) << r.result.output;
    EXPECT_EQ(r.result.exitCode, 0) << r.result.output;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(testsupport::GfxReadPng(r.board + "/captures/frame-000080.png", &w, &h, &px));
    ASSERT_EQ(w, 640);
    EXPECT_EQ(CursorRow(px), c.row) << c.frames;
  }
}

TEST_F(TestModeE2e, MainPageCapturesAtTwoScreenSizes) {
  struct Case {
    const char* ini;
    int width, height;
    const char* golden;
  } cases[] = {
      {"", 640, 480, "testmenu_main_640x480.png"},
      {"[Dipsw]\nValue=48\n", 1024, 768, "testmenu_main_1024x768.png"},
  };
  for (const Case& c : cases) {
    TestModeRun r = Run("", std::string("CaptureFrames=5\n") + c.ini, 7);
    ASSERT_FALSE(r.result.timedOut) << r.result.output;
    EXPECT_EQ(r.result.exitCode, 0) << r.result.output;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(testsupport::GfxReadPng(r.board + "/captures/frame-000005.png", &w, &h, &px)) << r.result.output;
    ASSERT_EQ(w, c.width);
    ASSERT_EQ(h, c.height);
    testsupport::MatchGolden(c.golden, w, h, px);
  }
}

}  // namespace
