/*
 * Exercises the path from a game controller to a player's record: a controller's state is polled
 * into a summary, assignment codes pick values out of that summary, and those values fill the
 * PadRecord of the player the controller is assigned to. A virtual SDL pad has to be attached
 * before InitInputDevices to be seen, and the first poll after that only acquires it. Slots,
 * summaries, assignments and records are globals, so the tests reset or restore what they change.
 */
#include "app/InputDevices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/AppFrame.h"
#include "board/board_config.h"
#include "board/board_sim.h"
#include "board/control_panel.h"
#include "host/window.h"
#include "support/test_env.h"
#include "support/virtual_pad.h"

namespace {

intptr_t QuietProc(host::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// Gives a test a real window, which InitInputDevices needs to succeed, and starts it with default
// assignments and cleared pad records. Starting the input devices is left to the test, since its
// pads must be attached first.
class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host::RegisterWindowClass({"input devices test", QuietProc}));
    host::WindowOptions opts;
    opts.windowed = true;
    window_ = host::CreateAppWindow("input devices test", "input", opts);
    ASSERT_NE(window_, nullptr);
    Reset();
  }
  // Also runs after tests that have released the devices already or never started them, so the
  // release has to tolerate both. The devices go before the window they were set up with.
  void TearDown() override {
    ReleaseInputDevices();
    Reset();
    host::DestroyAppWindow(window_);
  }
  static void Reset() {
    for (PadAssignment& a : PadAssignments) a = PadAssignment();
    ClearPadRecords();
  }

  // The slot the pad was opened into, or -1.
  static int SlotOf(const testsupport::VirtualPad& pad) {
    // Matches by SDL instance id instead of assuming slot 0, as other controllers on the machine
    // may take earlier slots.
    for (int i = 0; i < ControllerCount; ++i) {
      if (ControllerSlots[i].instance.instanceId == pad.instanceId()) return i;
    }
    return -1;
  }

  // Player `player` reads the pad in `slot`: the hat for the directions, buttons
  // 1 to 12 for the twelve logical buttons, X/Y and RX/RY for the sticks.
  static void AssignHatPad(int player, int slot) {
    PadAssignment& a = PadAssignments[player];
    a = PadAssignment();
    // The device number counts from 1 while slots count from 0, so slot 0 is stored as 1.
    a.device = slot + 1;
    a.up = kAssignPovUp;
    a.down = kAssignPovDown;
    a.left = kAssignPovLeft;
    a.right = kAssignPovRight;
    for (int i = 0; i < kPadButtonCount; ++i) a.buttons[i] = kAssignButton1 + i;
    // Axis codes come in pairs from 21: axis n reads its positive side through 21 + 2n and its
    // negative side through 22 + 2n. RY is axis 4, so RY+ is 29 and RY- is 30.
    const int32_t sticks[8] = {24, 23, 22, 21, 30, 29, 28, 27};  // Y-, Y+, X-, X+, RY-, RY+, RX-, RX+
    for (int i = 0; i < 8; ++i) a.axes[i] = sticks[i];
  }

  host::WindowHandle window_ = nullptr;
};

// Angles are in hundredths of a degree, and a keypad digit covers the 45 degrees from its own
// angle upwards, without rounding to the nearest: 4499 is still 8 (up) and 4500 becomes 9. Values
// from 36000 on, including the centred 0xFFFF, give 0.
TEST(PovDigits, QuartersOfEighthsAndCentre) {
  const struct {
    uint32_t pov;
    int digit;
  } cases[] = {
      {0, 8},          {4499, 8},   {4500, 9},      {9000, 6},      {13500, 3}, {18000, 2},
      {22500, 1},      {27000, 4},  {31500, 7},     {35999, 7},     {36000, 0}, {44999, 0},
      {45000, 0},      {0xFFFF, 0}, {0xFFFFFFFFu, 0}, {0x1FFFFu, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PovToDirection(c.pov), c.digit) << c.pov;
}

TEST(AssignedInput, EveryCodeReadsItsSourceOfTheSummary) {
  // Slot 3's summary is filled by hand, so no controller is needed; the saved copy goes back at
  // the end because the array is shared with the other tests.
  ControllerSummary saved = ControllerSummaries[3];
  ControllerSummary& s = ControllerSummaries[3];
  s = ControllerSummary();
  s.held = (1u << 0) | (1u << 15) | (1u << 16);
  s.pov = 31500;  // up-left
  // An axis code returns the size of the deflection on its own side and 0 on the other: axis 4 at
  // -1 gives 0 for code 29 and 1 for code 30. Buttons and hat directions give the full 127 when
  // on, so they share the range of the axes.
  const int32_t axes[6] = {-127, 127, 0, 50, -1, 127};
  std::memcpy(s.axes, axes, sizeof axes);
  s.slider = -90;
  const struct {
    int32_t code;
    int32_t value;
  } cases[] = {
      {kAssignNone, 0}, {1, 127}, {2, 0}, {16, 127},  // bit 16 is beyond button 16
      {kAssignPovUp, 127}, {kAssignPovDown, 0}, {kAssignPovLeft, 127}, {kAssignPovRight, 0},
      {21, 0}, {22, 127}, {23, 127}, {24, 0}, {25, 0}, {26, 0}, {27, 50}, {28, 0}, {29, 0}, {30, 1},
      {31, 127}, {32, 0}, {kAssignSliderPlus, 0}, {kAssignSliderMinus, 90}, {35, 0}, {-1, 0}, {1000, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAssignedInput(3, c.code), c.value) << "code " << c.code;
  // Slot numbers outside 0 to 15 must read as 0.
  EXPECT_EQ(ReadAssignedInput(16, 1), 0);
  EXPECT_EQ(ReadAssignedInput(-1, 1), 0);
  EXPECT_EQ(ReadAssignedInput(-2, 1), 0);

  s.pov = 13500;  // down-right
  EXPECT_EQ(ReadAssignedInput(3, kAssignPovDown), 127);
  EXPECT_EQ(ReadAssignedInput(3, kAssignPovRight), 127);
  EXPECT_EQ(ReadAssignedInput(3, kAssignPovUp), 0);
  s = saved;
}

TEST(ControllerSummaries, ButtonEdgesFollowTheHeldAndNotHeldMasks) {
  ControllerSlot saved = ControllerSlots[5];
  ControllerSlot& slot = ControllerSlots[5];
  ControllerSummary& s = ControllerSummaries[5];
  s = ControllerSummary();
  // A press is a button that is down now and was not held at the poll before, so all buttons start
  // as not held to make the first poll report presses.
  s.notHeld = 0xFFFFFFFFu;
  std::memset(&slot.state, 0, sizeof slot.state);
  // Raw axes run to 1000 either way and come out within 127 either way: 800 gives 102, and 999
  // already gives the full 127.
  slot.state.axes[0] = -1000;
  slot.state.axes[1] = 800;
  slot.state.sliders[0] = 999;
  slot.state.buttons[0] = 0x80;
  slot.state.buttons[31] = 0x80;
  slot.state.buttons[32] = 0x80;  // beyond the 32 summarised
  SummariseController(5);
  EXPECT_EQ(s.axes[0], -127);
  EXPECT_EQ(s.axes[1], 102);
  EXPECT_EQ(s.slider, 127);
  EXPECT_EQ(s.held, 0x80000001u);
  EXPECT_EQ(s.pressed, 0x80000001u);
  EXPECT_EQ(s.released, 0u);
  EXPECT_EQ(s.notHeld, 0x7FFFFFFEu);
  EXPECT_EQ(s.valid, 1);
  // Letting go of button 0 leaves only bit 31 held and sets released to 1 for this poll. The third
  // poll sees no change, so the edge is gone again.
  slot.state.buttons[0] = 0;
  SummariseController(5);
  EXPECT_EQ(s.held, 0x80000000u);
  EXPECT_EQ(s.pressed, 0u);
  EXPECT_EQ(s.released, 1u);
  SummariseController(5);
  EXPECT_EQ(s.released, 0u);
  slot = saved;
}

TEST_F(Devices, WithoutAnAssignmentEveryPadRecordStaysNeutral) {
  testsupport::VirtualPad pad("devices pad idle", 6, 16, 1);
  ASSERT_EQ(InitInputDevices(window_), 1);
  ASSERT_GE(SlotOf(pad), 0);
  for (int frame = 0; frame < 4; ++frame) {
    pad.SetHat(0, frame % 2 ? SDL_HAT_UP : SDL_HAT_LEFT);
    pad.SetButton(frame, true);
    pad.SetAxis(0, -32768);
    UpdatePlayerInput();
    // Compares whole records byte by byte for all players, so activity in any field would show.
    for (const PadRecord& r : PadRecords) {
      PadRecord zero = PadRecord();
      EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0) << "frame " << frame;
    }
  }
}

TEST_F(Devices, AnAssignedPadDrivesItsPlayersRecord) {
  testsupport::VirtualPad pad("devices pad assigned", 6, 16, 1);
  ASSERT_EQ(InitInputDevices(window_), 1);
  int slot = SlotOf(pad);
  ASSERT_GE(slot, 0);
  EXPECT_STREQ(ControllerSlots[slot].instance.productName, "devices pad assigned");
  EXPECT_EQ(ControllerSlots[slot].povCount, 1);
  // Player 1 gets the pad so that the check of PadRecords[0] in the loop can show that nothing
  // reaches a player without an assignment.
  AssignHatPad(1, slot);
  for (int a = 0; a < 6; ++a) pad.SetAxis(a, 0);

  struct Frame {
    uint8_t hat;
    uint32_t buttons;  // controller buttons 0..11 down
    int32_t direction, changed, releasedDirection;
    uint32_t held, pressed, released;
  };
  // The changed field carries the new digit only on the frame it changes, and releasedDirection
  // the old digit only when the hat returns to centre: 8 to 9 gives changed 9 and released 0,
  // while 9 to centre gives changed 0 and released 9. The button masks work bit by bit, so 0x401
  // followed by 0x400 releases 0x001.
  const Frame frames[] = {
      // The controller is acquired on the first poll, which therefore reads nothing.
      {SDL_HAT_UP, 0x001, 0, 0, 0, 0, 0, 0},
      {SDL_HAT_UP, 0x001, 8, 8, 0, 0x001, 0x001, 0},
      {SDL_HAT_RIGHTUP, 0x001, 9, 9, 0, 0x001, 0, 0},
      {SDL_HAT_RIGHTUP, 0x401, 9, 0, 0, 0x401, 0x400, 0},
      {SDL_HAT_CENTERED, 0x400, 0, 0, 9, 0x400, 0, 0x001},
      {SDL_HAT_LEFTDOWN, 0x000, 1, 1, 0, 0, 0, 0x400},
      {SDL_HAT_LEFT, 0xFFF, 4, 4, 0, 0xFFF, 0xFFF, 0},
      {SDL_HAT_DOWN, 0x000, 2, 2, 0, 0, 0, 0xFFF},
      {SDL_HAT_CENTERED, 0x000, 0, 0, 2, 0, 0, 0},
  };
  int n = 0;
  for (const Frame& f : frames) {
    pad.SetHat(0, f.hat);
    for (int b = 0; b < 12; ++b) pad.SetButton(b, (f.buttons >> b) & 1);
    UpdatePlayerInput();
    const PadRecord& r = PadRecords[1];
    EXPECT_EQ(r.direction, f.direction) << "frame " << n;
    EXPECT_EQ(r.changedDirection, f.changed) << "frame " << n;
    EXPECT_EQ(r.releasedDirection, f.releasedDirection) << "frame " << n;
    EXPECT_EQ(r.held, f.held) << "frame " << n;
    EXPECT_EQ(r.pressed, f.pressed) << "frame " << n;
    EXPECT_EQ(r.released, f.released) << "frame " << n;
    EXPECT_EQ(PadRecords[0].direction, 0);
    ++n;
  }

  // Sticks: y positive downwards, each side of an axis through its own code.
  const struct {
    int16_t x, y, rx, ry;
    int32_t lx, ly, rxOut, ryOut;
  } sticks[] = {
      {-32768, 32767, 32767, -32768, -127, 127, 127, -127},
      {0, 0, 0, 0, 0, 0, 0, 0},
      {16384, -16384, -3277, 3277, 63, -63, -12, 12},
  };
  for (const auto& c : sticks) {
    pad.SetAxis(0, c.x);
    pad.SetAxis(1, c.y);
    // The right stick is on axes 3 and 4; axis 2 belongs to neither stick.
    pad.SetAxis(3, c.rx);
    pad.SetAxis(4, c.ry);
    UpdatePlayerInput();
    const PadRecord& r = PadRecords[1];
    EXPECT_EQ(r.stickLX, c.lx);
    EXPECT_EQ(r.stickLY, c.ly);
    EXPECT_EQ(r.stickRX, c.rxOut);
    EXPECT_EQ(r.stickRY, c.ryOut);
  }
  pad.SetAxis(0, -32768);
  UpdatePlayerInput();
  EXPECT_EQ(ReadAssignedInput(slot, 22), 127);  // X(-) at -1000
  EXPECT_EQ(ReadAssignedInput(slot, 21), 0);    // X(+)
}

TEST_F(Devices, OpposedDirectionsResolveUpAndLeft) {
  testsupport::VirtualPad pad("devices pad buttons as directions", 2, 8, 0);
  ASSERT_EQ(InitInputDevices(window_), 1);
  int slot = SlotOf(pad);
  ASSERT_GE(slot, 0);
  PadAssignment& a = PadAssignments[2];
  a.device = slot + 1;
  a.up = 1;
  a.down = 2;
  a.left = 3;
  a.right = 4;
  UpdatePlayerInput();  // acquires
  // Up beats down and left beats right, with each pair settled by itself. 0xB is up, down and
  // right: up wins and joins right to give 9. 0xE is down, left and right: left wins and joins
  // down to give 1.
  const struct {
    uint32_t buttons;  // 1 up, 2 down, 4 left, 8 right
    int32_t direction;
  } cases[] = {{0x3, 8}, {0xC, 4}, {0xF, 7}, {0x7, 7}, {0xB, 9}, {0xE, 1}, {0xA, 3}, {0x0, 0}};
  for (const auto& c : cases) {
    for (int b = 0; b < 4; ++b) pad.SetButton(b, (c.buttons >> b) & 1);
    UpdatePlayerInput();
    EXPECT_EQ(PadRecords[2].direction, c.direction) << "buttons " << c.buttons;
  }
}

TEST_F(Devices, SliderAndPovlessControllers) {
  testsupport::VirtualPad pad("devices pad slider", 8, 2, 0);
  ASSERT_EQ(InitInputDevices(window_), 1);
  int slot = SlotOf(pad);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(ControllerSlots[slot].povCount, 0);
  // The pad's axis 6 arrives as the slider. Two updates follow because the first one only acquires
  // the controller.
  pad.SetAxis(6, -32768);
  UpdatePlayerInput();
  UpdatePlayerInput();
  EXPECT_EQ(ControllerSummaries[slot].slider, -127);
  EXPECT_EQ(ReadAssignedInput(slot, kAssignSliderMinus), 127);
  EXPECT_EQ(ReadAssignedInput(slot, kAssignSliderPlus), 0);
  // Without a hat the low 16 bits of pov hold the centred value, so the direction codes stay at 0.
  EXPECT_EQ(ControllerSummaries[slot].pov & 0xFFFF, 0xFFFFu);
  EXPECT_EQ(ReadAssignedInput(slot, kAssignPovUp), 0);
}

TEST_F(Devices, TheSeventeenthControllerIsNotOpened) {
  std::vector<std::unique_ptr<testsupport::VirtualPad>> pads;
  for (int i = 0; i < 17; ++i) {
    pads.push_back(std::make_unique<testsupport::VirtualPad>("devices pad " + std::to_string(i), 2, 2, 1));
    ASSERT_TRUE(pads.back()->attached());
  }
  ASSERT_EQ(InitInputDevices(window_), 1);
  EXPECT_EQ(ControllerCount, kMaxControllers);
  // pads[16] was attached last, so it is the one beyond the limit. SDL finds no open joystick for
  // it, which shows that no handle was left behind.
  EXPECT_EQ(SlotOf(*pads[16]), -1);
  EXPECT_EQ(SDL_JoystickFromInstanceID(pads[16]->instanceId()), nullptr);
  // No poll has run yet, so valid must already be set by the start itself.
  for (int i = 0; i < kMaxControllers; ++i) EXPECT_EQ(ControllerSummaries[i].valid, 1);
  ReleaseInputDevices();
  EXPECT_EQ(ControllerCount, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(SDL_JoystickFromInstanceID(pads[i]->instanceId()), nullptr);
}

TEST_F(Devices, AControllerPluggedInLaterIsNotSeen) {
  ASSERT_EQ(InitInputDevices(window_), 1);
  int before = ControllerCount;
  // Attached after InitInputDevices, which is where the slots are filled; polling does not look
  // for new controllers.
  testsupport::VirtualPad pad("devices pad late", 2, 2, 0);
  for (int i = 0; i < 3; ++i) UpdatePlayerInput();
  EXPECT_EQ(ControllerCount, before);
  EXPECT_EQ(SlotOf(pad), -1);
}

TEST_F(Devices, AFailedPollKeepsTheSummaryAndAnUnpluggedPadGoesNeutral) {
  testsupport::VirtualPad pad("devices pad unplugged", 2, 4, 1);
  ASSERT_EQ(InitInputDevices(window_), 1);
  int slot = SlotOf(pad);
  ASSERT_GE(slot, 0);
  AssignHatPad(0, slot);
  pad.SetButton(0, true);
  UpdatePlayerInput();
  UpdatePlayerInput();
  ASSERT_EQ(PadRecords[0].held, 1u);
  ASSERT_EQ(ControllerSummaries[slot].pressed, 1u);

  // A poll that fails (here: the device lost its acquisition) leaves the summary
  // as it was, pressed bit included; the next poll reads the pad again.
  input::Unacquire(ControllerSlots[slot].device);
  pad.SetButton(0, false);
  UpdatePlayerInput();
  // The button is already up, yet the player's record still says held, because it is built from
  // the kept summary. The release shows one poll later.
  EXPECT_EQ(ControllerSummaries[slot].held, 1u);
  EXPECT_EQ(ControllerSummaries[slot].pressed, 1u);
  EXPECT_EQ(PadRecords[0].held, 1u);
  UpdatePlayerInput();
  EXPECT_EQ(PadRecords[0].held, 0u);
  EXPECT_EQ(PadRecords[0].released, 1u);

  // Unplugged while a button and a direction are down: released once, then nothing.
  pad.SetButton(1, true);
  pad.SetHat(0, SDL_HAT_LEFT);
  UpdatePlayerInput();
  ASSERT_EQ(PadRecords[0].held, 2u);
  ASSERT_EQ(PadRecords[0].direction, 4);
  // Losing the pad has to look like letting go of everything, or the player would be stuck with
  // the last input: held 2 turns into released 2, and direction 4 into releasedDirection 4, for
  // one frame.
  pad.Detach();
  UpdatePlayerInput();
  EXPECT_EQ(PadRecords[0].held, 0u);
  EXPECT_EQ(PadRecords[0].released, 2u);
  EXPECT_EQ(PadRecords[0].direction, 0);
  EXPECT_EQ(PadRecords[0].releasedDirection, 4);
  for (int i = 0; i < 3; ++i) {
    UpdatePlayerInput();
    EXPECT_EQ(PadRecords[0].held | PadRecords[0].pressed | PadRecords[0].released, 0u);
    EXPECT_EQ(ControllerSummaries[slot].held, 0u);
  }
}

TEST_F(Devices, WithoutAWindowTheKeyboardCannotBeSetUp) {
  // A failed start must still leave a state that can be released, twice here and once more in
  // TearDown.
  EXPECT_EQ(InitInputDevices(nullptr), 0);
  ReleaseInputDevices();
  ReleaseInputDevices();
}

TEST_F(Devices, ReleasingTwiceLeavesOtherUsersOfThePadAlone) {
  testsupport::VirtualPad pad("devices pad released twice", 2, 2, 0);
  // SDL counts how often a joystick is opened and hands out the same pointer each time, so a
  // surplus close in ReleaseInputDevices would use up the test's own reference and end this
  // handle.
  SDL_Joystick* own = pad.Handle();
  ASSERT_NE(own, nullptr);
  ReleaseInputDevices();  // before any start: nothing
  ASSERT_EQ(InitInputDevices(window_), 1);
  ASSERT_GE(SlotOf(pad), 0);
  ReleaseInputDevices();
  ReleaseInputDevices();
  EXPECT_EQ(SDL_JoystickFromInstanceID(pad.instanceId()), own);
  EXPECT_TRUE(SDL_JoystickGetAttached(own));
  pad.SetButton(1, true);
  SDL_JoystickUpdate();
  EXPECT_EQ(SDL_JoystickGetButton(own, 1), 1);
}

// The window's teardown releases the input devices itself after the common data,
// which released them already.
TEST(FrameTeardown, ReleasesTheInputDevicesTwiceHarmlessly) {
  testsupport::VirtualPad pad("devices pad teardown", 2, 2, 0);
  SDL_Joystick* own = pad.Handle();
  // Registers AppWndProc itself, so destroying the window runs the application's own teardown; the
  // test makes no call to ReleaseInputDevices.
  ASSERT_TRUE(host::RegisterWindowClass({"input teardown test", AppWndProc}));
  host::WindowOptions opts;
  opts.windowed = true;
  host::WindowHandle window = host::CreateAppWindow("input teardown test", "input", opts);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(InitInputDevices(window), 1);
  host::DestroyAppWindow(window);
  host::Message m;
  // Empties the message queue instead of stopping at the quit message, so none is left over for
  // later tests.
  bool quit = false;
  while (host::PeekMessage(&m, true)) quit |= m.msg == host::kMsgQuit;
  EXPECT_TRUE(quit);
  EXPECT_EQ(ControllerCount, 0);
  EXPECT_TRUE(SDL_JoystickGetAttached(own));
  EXPECT_EQ(SDL_JoystickFromInstanceID(pad.instanceId()), own);
}

// The simulated control panel opens the first game controllers too; both read
// the same pad and neither closes it for the other.
TEST_F(Devices, ThePanelAndThePadLayerShareAController) {
  testsupport::TempDir dir;
  board::LoadConfigText(dir.path(), "");
  board::ResetBoard();
  testsupport::VirtualPad pad("devices pad shared", 6, 16, 1);
  ASSERT_EQ(InitInputDevices(window_), 1);
  int slot = SlotOf(pad);
  ASSERT_GE(slot, 0);
  AssignHatPad(0, slot);
  pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
  board::SamplePanels();
  UpdatePlayerInput();
  UpdatePlayerInput();
  bool panelSeesIt = false;
  // Bit 9 is the first push button of a panel word. It is accepted in any word, since the test
  // does not fix which player the panel gives the pad to.
  for (uint16_t w : board::CurrentPanel().word) panelSeesIt |= (w & (1u << 9)) != 0;
  EXPECT_TRUE(panelSeesIt);
  EXPECT_EQ(PadRecords[0].held & (1u << SDL_CONTROLLER_BUTTON_A), 1u << SDL_CONTROLLER_BUTTON_A);

  ReleaseInputDevices();
  // The pad layer has let go of the controller, and the panel must still read the button through
  // its own handle.
  board::SamplePanels();
  panelSeesIt = false;
  for (uint16_t w : board::CurrentPanel().word) panelSeesIt |= (w & (1u << 9)) != 0;
  EXPECT_TRUE(panelSeesIt);
  board::ResetBoard();
  board::LoadConfigText(dir.path(), "");
}

}  // namespace
