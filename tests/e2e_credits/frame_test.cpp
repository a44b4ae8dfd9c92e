// The application frame run in this process on a simulated board with an input
// script, the test taking the part of the screens (it pays when a player may start
// and offers the continue): the credit line read back from the presented picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "app/AppFrame.h"
#include "app/SysFont.h"
#include "arcade/Backup.h"
#include "arcade/Credits.h"
#include "board/board_config.h"
#include "board/board_sim.h"
#include "host/window.h"
#include "scenes/SceneManager.h"
#include "formats/backup_writer.h"
#include "support/app_frame_close.h"
#include "support/gfx_images.h"
#include "support/test_env.h"

namespace {

class FrameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(::getcwd(cwd_, sizeof cwd_), cwd_);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    // The system font: font 1 with 16 x 24 cells, every character 10 wide, from a
    // picture that is white everywhere, so each glyph is a white box.
    testsupport::WriteFile(dir_ / "_sysfont.ini",
                           "[DATA00]\r\nFontWidth=16\r\nFontHeight=16\r\nFontWidthNum=16\r\n"
                           "[DATA01]\r\nTexWidth=256\r\nTexHeight=256\r\nFontWidth=16\r\nFontHeight=24\r\n"
                           "FontWidthNum=16\r\nDefault=10\r\n");
    testsupport::MakeDirs(dir_ / "grp/system");
    testsupport::WriteFile(dir_ / "grp/system/DBGFNT01.png",
                           testsupport::GfxMakePng(256, 256, std::vector<uint32_t>(256 * 256, 0xFFFFFFFFu)));
  }
  void TearDown() override {
    Stop();
    board::ResetBoard();
    board::LoadConfigText(dir_.path(), "");
    board::ApplyClockOptions();
    ResetBackupState();
    ResetCreditState();
    EXPECT_EQ(::chdir(cwd_), 0);
  }

  // Starts the frame as the program does, then loads what the game's start-up loads.
  void Start(const std::string& script) {
    testsupport::MakeDirs(dir_ / "board");
    testsupport::WriteFile(dir_ / "board/input.txt", script);
    board::LoadConfigText(dir_ / "board", "[Run]\nFixedClock=1\nInputScript=input.txt\nWindowed=1\n");
    board::ApplyClockOptions();
    board::ResetBoard();
    ResetAppFrameState();
    ResetBackupState();
    ASSERT_EQ(StartArcadeLink(), 1);
    // The test is the screens: the boot sequence (whose warning hides the credit
    // line) is replaced by a scene that draws nothing.
    SetSceneFunction(SceneId::Boot, [] {
      SceneEnterFlag = 0;
      return 0;
    });
    ASSERT_EQ(RegisterAppWindowClass(), 1);
    ASSERT_EQ(CreateAppWindow(1), 1);
    ASSERT_EQ(InitDevices(), 1);
    ASSERT_EQ(InitGameLoop(), 1);
    LoadGameRecords();
    LoadSysFonts();
    started_ = true;
  }
  void Stop() {
    if (!started_) return;
    started_ = false;
    ReleaseSysFonts();
    testsupport::CloseAppWindowAndBoard();
    ResetAppFrameState();
    ResetSceneTable();
  }

  // Runs one frame; 1 while the game goes on.
  int Frame() { return RunFrame(); }

  // The columns of the presented picture lit on row 12 (the middle of the credit
  // line), in [from, to).
  std::set<int> Lit(int from, int to) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(D3DDevice && D3DDevice->readSurface(BackBufferSurface, &px) == gfx::kResultOk);
    std::set<int> lit;
    if (px.size() < 640u * 480u) return lit;
    for (int x = from; x < to; ++x) {
      if (testsupport::GfxChannel(px[12 * 640 + x], 16) > 128) lit.insert(x);
    }
    return lit;
  }
  // The columns a credit-line text centred at `centre` covers: 14-pixel boxes one
  // pixel into 11-pixel cells.
  static std::set<int> Covered(int centre, const std::string& text) {
    std::set<int> cols;
    int x0 = centre - static_cast<int>(text.size()) * 11 / 2;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ' ') continue;
      int at = x0 + 11 * static_cast<int>(i) + 1;
      for (int x = at; x < at + 14; ++x) cols.insert(x);
    }
    return cols;
  }
  void ExpectLine(int player, const std::string& text) {
    int from = player == 0 ? 0 : 320;
    EXPECT_EQ(Lit(from, from + 320), text.empty() ? std::set<int>{} : Covered(player == 0 ? 160 : 472, text))
        << "player " << player + 1 << " \"" << text << "\"";
  }

  testsupport::TempDir dir_;
  char cwd_[4096] = {};
  bool started_ = false;
};

TEST_F(FrameRun, CoinsTheCreditLineAndAPaidStart) {
  Start("130 P1_COIN\n200 P1_START\n");
  struct Check {
    int frame;
    const char* p1;
    const char* p2;
  };
  const Check checks[] = {
      {10, "INSERT COIN(S)", "INSERT COIN(S)"},
      {70, "CREDIT(S) 0", "CREDIT(S) 0"},  // the texts change every 60 frames
      {140, "PRESS START BUTTON", "INSERT COIN(S)"},
      {195, "CREDIT(S) 1", "CREDIT(S) 0"},
      {205, "", "INSERT COIN(S)"},  // paid and playing: no text
  };
  size_t next = 0;
  bool paid = false;
  for (int frame = 0; frame <= 205; ++frame) {
    ASSERT_EQ(Frame(), 1) << frame;
    // The title screen's part: a player who may start pays and plays.
    if (MayStart[0] && !paid && frame > 131) {
      EXPECT_EQ(frame, 201);  // the press of frame 200, seen by the next frame's credit loop
      ASSERT_EQ(PayCredit(0), 1);
      PlayerCredits[0].playing = 1;
      paid = true;
    }
    if (next < std::size(checks) && checks[next].frame == frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      ExpectLine(0, checks[next].p1);
      ExpectLine(1, checks[next].p2);
      ++next;
    }
  }
  EXPECT_TRUE(paid);
  Frame();
  EXPECT_EQ(PlayerCredits[0].credits, 0);
}

TEST_F(FrameRun, TheContinueCountdownIsCutInItsLastSecondsOnly) {
  Start("20 P1_COIN\n100 P1_B1\n290 P1_B2\n");
  int cutAt = -1;
  for (int frame = 0; frame < 600; ++frame) {
    ASSERT_EQ(Frame(), 1) << frame;
    if (frame == 30) {
      // The screens offer player 1 a continue with ten seconds on the clock.
      SetPlayerEntry(0, 1, 1);
      PlayerCredits[0].continueFrames = 599;
      StartPlayTimer(&GamePlayTimer);
    }
    if (frame == 60) ExpectLine(0, "CONTINUE? 9");
    if (frame == 101) {
      EXPECT_EQ(GetContinueTimer(0), 599 - 71);  // 8 seconds left: the press changes nothing
    }
    if (frame == 291) {
      EXPECT_EQ(GetContinueTimer(0), 299);  // 5 seconds left: the press ends the second
      cutAt = frame;
    }
    if (frame == 300) ExpectLine(0, "CONTINUE? 4");
    if (cutAt > 0 && PlayerCredits[0].entryState == 0) break;
  }
  // The countdown ran out and ended the game: booked in the bookkeeping.
  EXPECT_EQ(PlayerCredits[0].entryState, 0);
  EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, 1);
  EXPECT_EQ(LoadedBookkeeping->GAME_TIME, 9);
}

}  // namespace
