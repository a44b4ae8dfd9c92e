// The built game with the capture run option writes the presented frames as PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gfx_images.h"
#include "support/test_env.h"

namespace {

using testsupport::BinaryDir;
using testsupport::RunProgram;
using testsupport::TempDir;

// Each test gives the game a fresh temporary folder, lets it run ten frames in its own process,
// then checks which PNG files it left behind. RunGame writes the board settings and hands back the
// exit status together with the board folder, since capture paths are worked out from that folder.
// The temporary folder must outlive the checks that read from it.
struct GameRun {
  testsupport::RunResult result;
  std::string boardDir;
};

GameRun RunGame(const TempDir& tmp, const std::string& runSection) {
  std::string board = tmp / "board";
  testsupport::MakeDirs(board);
  // The caller's text goes last, so its keys still fall under [Run].
  testsupport::WriteFile(board + "/board.ini", "[Run]\r\nWindowed=1\r\nEndAfterFrames=10\r\nFixedClock=1\r\n" + runSection);
  GameRun r;
  r.boardDir = board;
  r.result = RunProgram({BinaryDir() + "/cvos"}, {"CVOS_BOARD_DIR=" + board, "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"},
                        tmp.path(), 120);
  return r;
}

std::vector<std::string> PngNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a missing folder gives an empty list instead of an exception, and the
  // name comparison then fails.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  // Directory order is unspecified, so sort before comparing.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(GameCapture, TheListedFrameIsSavedAtTheScreenSize) {
  TempDir tmp;
  GameRun run = RunGame(tmp, "CaptureFrames=5\r\n");
  ASSERT_FALSE(run.result.timedOut) << run.result.output;
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  std::string dir = run.boardDir + "/captures";  // the default folder, beside board.ini
  EXPECT_EQ(PngNames(dir), std::vector<std::string>{"frame-000005.png"});
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(testsupport::GfxReadPng(dir + "/frame-000005.png", &w, &h, &px));
  // The default DIP switches select 640 x 480; the composed frame is the black scene.
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // First, centre and last pixel: row 240, column 320 is index 153920 of 307200.
  for (uint32_t p : {px.front(), px[240 * 640 + 320], px.back()}) EXPECT_EQ(p, 0xFF000000u);
}

TEST(GameCapture, SeveralFramesIntoAFolderOfTheBoard) {
  TempDir tmp;
  // Frames count from 0, so 9 is the last of ten. The list has uneven spaces, and the backslash
  // must become a folder separator.
  GameRun run = RunGame(tmp, "CaptureFrames=0, 9 ,42\r\nCaptureDir=shots\\run1\r\n");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  // Frame 42 never comes in a ten-frame run.
  EXPECT_EQ(PngNames(run.boardDir + "/shots/run1"), (std::vector<std::string>{"frame-000000.png", "frame-000009.png"}));
}

TEST(GameCapture, AnAbsoluteFolderIsUsedAsItStands) {
  TempDir tmp;
  TempDir out;
  GameRun run = RunGame(tmp, "CaptureFrames=3\r\nCaptureDir=" + out.path() + "/caps\r\n");
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  EXPECT_EQ(PngNames(out.path() + "/caps"), std::vector<std::string>{"frame-000003.png"});
}

}  // namespace
