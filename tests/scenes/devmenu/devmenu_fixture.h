#pragma once
// Runs scene 50 in-process over recorded graphics: scripted menu input of player 1,
// a scripted pointer, pictures of the tests written into a temporary folder, and
// the system fonts with a cell texture so the menu's texts are queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpManager.h"
#include "app/PlayerInput.h"
#include "app/SysFont.h"
#include "host/window.h"
#include "scenes/DevMenu.h"
#include "scenes/DevParticles.h"
#include "scenes/SceneManager.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"

namespace devmenu {

inline int PointerX = 0, PointerY = 0;
inline void ScriptedPointer(int* x, int* y) {
  *x = PointerX;
  *y = PointerY;
}

// Player 1's menu input for one frame: a direction digit and pressed buttons.
inline void SetInput(uint8_t direction, uint32_t pressed, uint32_t held = 0) {
  InputRecords[0] = InputRecord{};
  if (direction) InputRecords[0].menuDirection = static_cast<uint8_t>(kInputChanged | direction);
  for (int i = 0; i < kMenuButtons; ++i) {
    if (pressed & (1u << i)) InputRecords[0].buttons[i] |= kInputPressed | kInputHeld;
    if (held & (1u << i)) InputRecords[0].buttons[i] |= kInputHeld;
  }
}

inline const char* kPictures[] = {
    "grp/ending/ed_bg/ed_chaBG03_00", "grp/ending/ed_bg/ed_chaBG04_00", "grp/ending/ed_bg/ed_chaBG20c_00",
    "grp/_NewFx/WaterDrop00",         "story/window/st_win00",          "grp/_test/sm_04",
    "grp/system/eff00",               "grp/nextstage_OS/map_BG01",      "grp/vsdemo_OS/vs_cut/vs_cut01",
};

template <class Graphics>
class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    for (const char* p : kPictures) Picture(p, 64, 64, 0xFF4080C0u);
    for (SysFont& f : SysFonts) {
      f = {};
      for (int& w : f.widths) w = 16;
      f.FontWidth = f.FontHeight = 32;
      f.FontWidthNum = 16;
      f.texture = CreateTexture(512, 512, gfx::Format::A8R8G8B8);
    }
    host::SetPointerSource(ScriptedPointer);
    PointerX = PointerY = 0;
    SeedRandomStream(1234, kGlobalRandomStream);
    NormalTestMode = 0;
    ClearDrawList(&DefaultDrawList);
    ChangeScene(SceneId::ProcTest);
  }
  void TearDown() override {
    // Leave whatever test runs, then the menu.
    for (int i = 0; i < 4 && DebugSceneSelected != 0; ++i) Frame(0, kDebugB | kDebugA);
    host::SetPointerSource(nullptr);
    for (SysFont& f : SysFonts) {
      FreeTexture(f.texture);
      f = {};
    }
    ClearDrawList(&DefaultDrawList);
    InputRecords[0] = InputRecord{};
  }
  void Picture(const std::string& base, int w, int h, uint32_t argb) {
    ASSERT_TRUE(testsupport::WriteFile(dir_ / (base + ".png"),
                                       testsupport::GfxMakePng(w, h, std::vector<uint32_t>(w * h, argb))));
  }
  // One frame of the scene with this input -> the scene's result.
  int Frame(uint8_t direction = 0, uint32_t pressed = 0, uint32_t held = 0) {
    ClearDrawList(&DefaultDrawList);
    SetInput(direction, pressed, held);
    const int r = RunProcTestScene();
    InputRecords[0] = InputRecord{};
    return r;
  }
  // From the menu: moves the cursor down to `row` and chooses it; the test then
  // runs its first (initialising) frame.
  void Choose(int row) {
    while (DebugSceneCursor != row) Frame(2);
    ASSERT_EQ(Frame(0, kDebugA), DebugSceneTable[row].id);
    Frame();
  }
  static int RowOf(int32_t id) {
    for (int i = 0; i < kDebugSceneRows; ++i)
      if (DebugSceneTable[i].id == id) return i;
    return -1;
  }

  Graphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

}  // namespace devmenu
