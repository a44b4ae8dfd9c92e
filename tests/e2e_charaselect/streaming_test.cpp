// Character select run in this process by the application frame on the OpenGL
// device and a simulated board, while the loader thread streams a large portrait in
// 64 KiB chunks: every frame is presented, and the portrait's bytes arrive over many
// frames (the frame never waits for the thread). On the real clock the thread's
// pauses are real 20 ms waits; on the fixed clock they return at once and each
// presented frame is one fixed-clock frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppFrame.h"
#include "arcade/Backup.h"
#include "arcade/Credits.h"
#include "battle/CharaList.h"
#include "battle/GameMode.h"
#include "board/board_config.h"
#include "board/board_sim.h"
#include "formats/battle_tables_writer.h"
#include "host/clock.h"
#include "host/window.h"
#include "scenes/CharaSelect.h"
#include "scenes/CharaSelectLoader.h"
#include "scenes/CharaSelectPortraits.h"
#include "scenes/SceneManager.h"
#include "support/app_frame_close.h"
#include "support/gfx_images.h"
#include "support/test_env.h"

namespace {

// Bytes this process has read so far (every thread), from /proc/self/io.
int64_t BytesRead() {
  std::ifstream in("/proc/self/io");
  std::string key;
  int64_t value = -1;
  while (in >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// An uncompressed picture of w x h pixels of noise (3 bytes a pixel).
std::vector<uint8_t> NoiseBmp(int w, int h, uint32_t seed) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (uint32_t& p : px) {
    seed = seed * 1664525u + 1013904223u;
    p = seed | 0xFF000000u;
  }
  return testsupport::GfxMakeBmp(w, h, px, 24);
}

class PortraitStreaming : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::getcwd(cwd_, sizeof cwd_), cwd_);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    // Character 0 (side 0's first cell) has a portrait of 25 chunks.
    portraitBytes_ = NoiseBmp(1024, 512, 7);
    ASSERT_GT(portraitBytes_.size(), 24u * 0x10000u);
    ASSERT_TRUE(testsupport::WriteFile(dir_ / "grp/c_sel_OS/Chara/csel_c00.bmp", portraitBytes_));
    ASSERT_TRUE(testsupport::WriteFile(dir_ / "grp/c_sel_OS/Palette/color_c00.bmp", NoiseBmp(128, 128, 9)));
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

  // Starts the frame as the program does and enters character select of an arcade
  // game directly.
  void Start(bool fixedClock) {
    testsupport::MakeDirs(dir_ / "board");
    board::LoadConfigText(dir_ / "board", std::string("[Run]\nWindowed=1\nFixedClock=") + (fixedClock ? "1" : "0") + "\n");
    board::ApplyClockOptions();
    board::ResetBoard();
    ResetAppFrameState();
    ResetBackupState();
    ASSERT_EQ(StartArcadeLink(), 1);
    ASSERT_EQ(RegisterAppWindowClass(), 1);
    ASSERT_EQ(CreateAppWindow(1), 1);
    ASSERT_EQ(InitDevices(), 1);
    ASSERT_EQ(InitGameLoop(), 1);
    started_ = true;
    testsupport::CharaSelectPlan list;
    list.entries.push_back(testsupport::CharaSelectEntryPlan::Of(0, "first", "0"));
    LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
    GameMode = GameMode::Arcade;
    HumanSide = 0;
    ChangeScene(SceneId::CharaSelect);
  }
  void Stop() {
    if (!started_) return;
    started_ = false;
    ReleaseCharaSelect();
    FreeCharaList();
    testsupport::CloseAppWindowAndBoard();
    GameMode = 0;
    ResetAppFrameState();
    ResetSceneState();
  }

  // What the frames showed while side 0's portrait was streamed in.
  struct Streamed {
    int frames = 0;           // frames run
    int presented = 0;        // of them presented
    int fixedFrames = 0;      // fixed-clock frames that passed
    int loadingFrames = 0;    // frames that began and ended with the slot at the thread
    int framesWithBytes = 0;  // frames during which at least half a chunk was read
    int64_t bytes = 0;        // read while the slot was at the thread
    bool shown = false;       // the slot came back loaded
  };
  Streamed Run() {
    Streamed s;
    const uint64_t fixed0 = host::FixedFrameCount();
    bool handedOver = false;
    for (int i = 0; i < 1500 && !s.shown; ++i) {
      const int64_t before = BytesRead();
      const int counter = FrameCounter;
      bool atThread = PortraitSlots && PortraitSlots[0].shown.load(std::memory_order_acquire) == 0;
      if (RunFrame() != 1) break;
      ++s.frames;
      if (PresentedLastFrame && FrameCounter == counter + 1) ++s.presented;
      if (!PortraitSlots) break;
      const bool stillAtThread = PortraitSlots[0].shown.load(std::memory_order_acquire) == 0;
      handedOver = handedOver || stillAtThread;
      if (atThread && stillAtThread) ++s.loadingFrames;
      if (atThread || stillAtThread) {
        const int64_t got = BytesRead() - before;
        s.bytes += got;
        if (got >= 0x8000) ++s.framesWithBytes;
      }
      s.shown = handedOver && !stillAtThread && PortraitSlots[0].portraitsLoaded && PortraitSlots[0].portrait;
    }
    s.fixedFrames = static_cast<int>(host::FixedFrameCount() - fixed0);
    return s;
  }

  testsupport::TempDir dir_;
  char cwd_[4096] = {};
  bool started_ = false;
  std::vector<uint8_t> portraitBytes_;
};

TEST_F(PortraitStreaming, OnTheRealClockEveryFrameIsPresentedWhileTheChunksArrive) {
  ASSERT_GE(BytesRead(), 0) << "no /proc/self/io";
  Start(false);
  Streamed s = Run();
  ASSERT_TRUE(s.shown) << "the portrait never came back after " << s.frames << " frames";
  EXPECT_EQ(s.presented, s.frames);
  // The file's head may be read in the frame that hands the slot over, before the
  // frame sees it at the thread: all but one chunk is read while it is there.
  EXPECT_GE(s.bytes, static_cast<int64_t>(portraitBytes_.size()) - 0x10000);
  // 25 chunks with a 20 ms pause after each: the frame goes on meanwhile, and the
  // bytes come in over many frames, not all within one that waited.
  EXPECT_GE(s.loadingFrames, 6) << s.framesWithBytes << " frames with bytes";
  EXPECT_GE(s.framesWithBytes, 4) << s.loadingFrames << " frames while loading";
}

TEST_F(PortraitStreaming, OnTheFixedClockEachPresentedFrameIsOneClockFrame) {
  Start(true);
  Streamed s = Run();
  ASSERT_TRUE(s.shown) << "the portrait never came back after " << s.frames << " frames";
  EXPECT_EQ(s.presented, s.frames);
  EXPECT_EQ(s.fixedFrames, s.frames);
}

}  // namespace
