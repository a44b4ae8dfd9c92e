#pragma once
// The title scene on a simulated board (credit library, backup memory, control
// panel) over CPU textures: each frame runs the board link, the credit loop and the
// input records, then the title.
#include <gtest/gtest.h>

#include <string>

#include "Dxtools/GrpManager.h"
#include "_SrcOld/soundproc.h"
#include "arcade/Bookkeeping.h"
#include "arcade/GameSettings.h"
#include "arcade/backup/board_fixture.h"
#include "host/clock.h"
#include "scenes/BattleResets.h"
#include "scenes/SceneManager.h"
#include "scenes/TitleScene.h"
#include "support/cpu_texture_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"

// JVS switch word bits.
constexpr uint16_t kPanelStart = 0x8000;
constexpr uint16_t kPanelUp = 0x2000, kPanelDown = 0x1000, kPanelLeft = 0x0800, kPanelRight = 0x0400;
constexpr uint16_t kPanelA = 0x0200, kPanelB = 0x0100, kPanelC = 0x0080, kPanelD = 0x0040, kPanelE = 0x0020;

class TitleFixture : public BoardFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    PowerOn();
    StartGame();
  }
  void TearDown() override {
    ClearDrawList(&DefaultDrawList);
    ResetTitleState();
    ResetSceneState();
    ResetSharedBattleWords();
    ResetGameSettingsState();
    LoadedBookkeeping = nullptr;
    SetDemoMuteQuery(nullptr);
    host::SetFixedClock(false);
    BoardFixture::TearDown();
  }
  // The records loaded and the title entered, as after the boot sequence.
  void StartGame() {
    LoadGameRecords();
    ResetSceneState();
    ResetTitleState();
    ResetSharedBattleWords();
    ClearSoundRequests();
    AttractSoundMode = 1;
    ChangeScene(SceneId::Title);
  }
  // One frame with the panel words held -> the title's result.
  int Tick(uint16_t p1 = 0, uint16_t p2 = 0, int coinPlayer = -1) {
    board::PanelState s;
    s.word[0] = p1;
    s.word[1] = p2;
    if (coinPlayer >= 0) s.coin[coinPlayer] = true;
    board::OverridePanel(&s);
    Frame();
    ClearDrawList(&DefaultDrawList);
    int r = RunTitleScene();
    if (host::IsFixedClock()) host::AdvanceFixedFrame();
    return r;
  }
  // A press: one frame held, one released -> the first result not 1 (or 1).
  int Press(uint16_t p1, uint16_t p2 = 0) {
    int a = Tick(p1, p2);
    int b = Tick();
    return a != 1 ? a : b;
  }
  // Frames until the title returns something else than 1 (-1 after `limit`).
  int RunToResult(int limit, int* frames = nullptr) {
    for (int f = 0; f < limit; ++f) {
      int r = Tick();
      if (r != 1) {
        if (frames) *frames = f;
        return r;
      }
    }
    return -1;
  }

  testsupport::CpuTextureGraphics g_;
  testsupport::TempDir work_;
  testsupport::WorkingDir cwd_{work_.path()};
};
