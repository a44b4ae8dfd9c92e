// Game controllers wired to the simulated I/O board drive the players' switch words.
#include <SDL.h>
#include <gtest/gtest.h>

#include "link_fixture.h"

namespace {

// A virtual SDL controller takes the place of a real one: each test starts the link, sets raw
// buttons or axes on the joystick, runs one frame and compares the switch words in ctx_->panel.
// SetUp attaches the device before any test body calls Start, and TearDown stops the link before
// detaching it.
class PadTest : public LinkTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index_);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    LinkTest::TearDown();  // closes the board's controllers
    if (joystick_) SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(index_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // Virtual buttons and axes hold their last value, so without this an earlier table case would
  // leak bits into the next word.
  void Release() {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) SDL_JoystickSetVirtualButton(joystick_, b, 0);
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) SDL_JoystickSetVirtualAxis(joystick_, a, 0);
  }

  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(PadTest, TheFirstControllerDrivesPlayerOne) {
  Start("");
  // A button or axis of -1 is skipped, and value matters only with an axis. A tilt of 8000, about
  // a quarter of the range, must give no bit, while 30000 must.
  struct Case {
    const char* name;
    int button;
    int axis;
    int16_t value;
    uint16_t word;
  } cases[] = {
      {"dpad up", SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 0, 0x2000},
      {"stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -30000, 0x0800},
      {"stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, 30000, 0x1000},
      {"small tilt", -1, SDL_CONTROLLER_AXIS_LEFTX, 8000, 0x0000},
      {"a", SDL_CONTROLLER_BUTTON_A, -1, 0, 0x0200},
      {"y", SDL_CONTROLLER_BUTTON_Y, -1, 0, 0x0040},
      {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, 0, 0x0020},
      {"start", SDL_CONTROLLER_BUTTON_START, -1, 0, 0x8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Release();
    if (c.button >= 0) SDL_JoystickSetVirtualButton(joystick_, c.button, 1);
    if (c.axis >= 0) SDL_JoystickSetVirtualAxis(joystick_, c.axis, c.value);
    Frame();
    EXPECT_EQ(ctx_->panel[0].current, c.word);
    EXPECT_EQ(ctx_->panel[1].current, 0);
  }
}

TEST_F(PadTest, TheMappingComesFromBoardIni) {
  Start("[Pad]\nB1=x\nB2=\nB3=\nSTART=a,b\n");  // B2 and B3 unbound
  Release();
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_X, 1);
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_B, 1);
  Frame();
  // X gives 0x0200 and B alone is enough for START, 0x8000; exact equality also rejects any extra
  // bit from another binding.
  EXPECT_EQ(ctx_->panel[0].current, 0x8000 | 0x0200);
}

TEST_F(PadTest, AnInputScriptReplacesThePads) {
  testsupport::WriteFile(dir_ / "script.txt", "0 P2_B2\n");
  Start("[Run]\nInputScript=script.txt\n");
  board::OverridePanel(nullptr);
  Release();
  // With the pads in use, A would give player 1 0x0200, so the zero below shows it is ignored.
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, 1);
  Frame();
  EXPECT_EQ(ctx_->panel[0].current, 0);
  EXPECT_EQ(ctx_->panel[1].current, 0x0100);
}

}  // namespace
