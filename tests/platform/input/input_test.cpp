/*
 * Drives the input layer with virtual SDL joysticks, a keyboard and a mouse, and checks its result
 * codes and the state it reads. The usual path is to create a system, open a device, set its data
 * format, acquire it, then poll and read. Several tests leave that order on purpose to see the
 * call refused. Controllers are picked by instance id, so others attached to the machine do not
 * matter.
 */
#include "input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/window.h"
#include "support/virtual_pad.h"

namespace {

// Answers each message with 0; the window class needs a procedure, but no test depends on
// messages.
intptr_t QuietProc(host::WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// Holds one input system per test. Devices put in `devices_` are released in TearDown before the
// system, so a test that creates a device without Open must add it there itself.
class InputLayer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(input::CreateSystem(&system_), host::kResultOk); }
  void TearDown() override {
    for (input::Device* d : devices_) input::ReleaseDevice(d);
    input::ReleaseSystem(system_);
  }

  // Opens the attached controller that `pad` is, configured for polling in `lo` .. `hi`.
  input::Device* Open(testsupport::VirtualPad& pad, int32_t lo = -1000, int32_t hi = 1000) {
    // The instance id is the one field filled in, and it is enough to find the controller.
    input::DeviceInstance want;
    want.instanceId = pad.instanceId();
    input::Device* d = nullptr;
    if (host::Failed(input::CreateController(system_, want, &d))) return nullptr;
    // Recorded before the configuration steps, so the device is released even if one of them
    // fails.
    devices_.push_back(d);
    EXPECT_EQ(input::SetDataFormat(d, input::DataFormat::Joystick), host::kResultOk);
    // Background access works without a window, hence the null handle.
    EXPECT_EQ(input::SetCooperativeLevel(d, nullptr, input::kCoopExclusive | input::kCoopBackground),
              host::kResultOk);
    // Carries the device and limits through the callback's untyped pointer, because a lambda
    // passed as a plain function cannot capture them.
    struct Range {
      input::Device* d;
      int32_t lo, hi;
    } range{d, lo, hi};
    input::EnumerateObjects(
        d, input::ObjectFilter::Axes,
        [](const input::ObjectInstance& o, void* c) {
          auto* r = static_cast<Range*>(c);
          EXPECT_EQ(input::SetAxisRange(r->d, o.id, r->lo, r->hi), host::kResultOk);
          return true;
        },
        &range);
    // The device is configured but not yet acquired; callers do that themselves before Read.
    return d;
  }

  // Polls first to refresh the state, then copies it out. The device must be acquired, or the Poll
  // check fails. The state starts zeroed, so a failed read does not compare leftover memory.
  input::JoyState Read(input::Device* d) {
    input::JoyState s{};
    EXPECT_EQ(input::Poll(d), host::kResultOk);
    EXPECT_EQ(input::GetJoyState(d, &s), host::kResultOk);
    return s;
  }

  input::System* system_ = nullptr;
  std::vector<input::Device*> devices_;
};

TEST_F(InputLayer, ControllersAreListedWithTheirNames) {
  // The counts are axes, buttons and hats, in that order.
  testsupport::VirtualPad a("layer pad A", 2, 4, 1), b("layer pad B", 2, 4, 1);
  ASSERT_TRUE(a.attached());
  ASSERT_TRUE(b.attached());
  std::vector<input::DeviceInstance> seen;
  input::EnumerateControllers(
      system_,
      [](const input::DeviceInstance& i, void* c) {
        static_cast<std::vector<input::DeviceInstance>*>(c)->push_back(i);
        return true;
      },
      &seen);
  // Positions of the two pads in the listing, -1 while not found. Other controllers may be listed
  // too, so their order is compared and not their exact places.
  int ia = -1, ib = -1;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].instanceId == a.instanceId()) ia = static_cast<int>(i);
    if (seen[i].instanceId == b.instanceId()) ib = static_cast<int>(i);
  }
  ASSERT_GE(ia, 0);
  ASSERT_GT(ib, ia);  // attachment order
  EXPECT_STREQ(seen[ia].productName, "layer pad A");
  // An SDL joystick GUID has 16 bytes, written as 32 hex digits.
  EXPECT_EQ(std::string(seen[ia].guid).size(), 32u);

  // The callback ends the listing by returning false.
  int calls = 0;
  // The first call raises the count to 1, and 1 < 1 is false, so the listing stops there although
  // two pads are attached.
  input::EnumerateControllers(
      system_, [](const input::DeviceInstance&, void* c) { return ++*static_cast<int*>(c) < 1; }, &calls);
  EXPECT_EQ(calls, 1);
}

TEST_F(InputLayer, CooperativeLevelsNeedOneOfEachPairAndAWindowForTheForeground) {
  ASSERT_TRUE(host::RegisterWindowClass({"input layer test", QuietProc}));
  host::WindowOptions opts;
  opts.windowed = true;
  host::WindowHandle window = host::CreateAppWindow("input layer test", "input", opts);
  ASSERT_NE(window, nullptr);
  input::Device* keyboard = nullptr;
  ASSERT_EQ(input::CreateKeyboard(system_, &keyboard), host::kResultOk);
  devices_.push_back(keyboard);
  // A valid set has exactly one flag of exclusive and non-exclusive and one of foreground and
  // background. Foreground also needs a window, and an unknown bit such as 0x10 is refused even
  // beside a valid pair.
  const struct {
    uint32_t flags;
    bool withWindow;
    host::Result result;
  } cases[] = {
      {input::kCoopNonExclusive | input::kCoopForeground, true, host::kResultOk},
      {input::kCoopNonExclusive | input::kCoopForeground, false, host::kResultInvalidArg},
      {input::kCoopExclusive | input::kCoopBackground, false, host::kResultOk},
      {input::kCoopExclusive | input::kCoopNonExclusive | input::kCoopBackground, true, host::kResultInvalidArg},
      {input::kCoopForeground | input::kCoopBackground | input::kCoopExclusive, true, host::kResultInvalidArg},
      {input::kCoopBackground, true, host::kResultInvalidArg},
      {0, true, host::kResultInvalidArg},
      {input::kCoopNonExclusive | input::kCoopBackground | 0x10, true, host::kResultInvalidArg},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(input::SetCooperativeLevel(keyboard, c.withWindow ? window : nullptr, c.flags), c.result)
        << "flags " << c.flags << " window " << c.withWindow;
  }
  host::DestroyAppWindow(window);
  // The same flags and handle passed in the first case; the destroyed window no longer counts as
  // one.
  EXPECT_EQ(input::SetCooperativeLevel(keyboard, window, input::kCoopNonExclusive | input::kCoopForeground),
            host::kResultInvalidArg);
}

TEST_F(InputLayer, FormatsMustFitTheDeviceBeforeItIsAcquired) {
  input::Device *keyboard = nullptr, *mouse = nullptr;
  ASSERT_EQ(input::CreateKeyboard(system_, &keyboard), host::kResultOk);
  devices_.push_back(keyboard);
  ASSERT_EQ(input::CreateMouse(system_, &mouse), host::kResultOk);
  devices_.push_back(mouse);
  // Refused because no data format has been set yet; the same call succeeds further down.
  EXPECT_EQ(input::Acquire(keyboard), host::kResultInvalidArg);
  EXPECT_EQ(input::SetDataFormat(keyboard, input::DataFormat::Mouse), host::kResultInvalidArg);
  EXPECT_EQ(input::SetDataFormat(keyboard, input::DataFormat::Joystick), host::kResultInvalidArg);
  EXPECT_EQ(input::SetDataFormat(keyboard, input::DataFormat::Keyboard), host::kResultOk);
  EXPECT_EQ(input::SetDataFormat(mouse, input::DataFormat::Mouse), host::kResultOk);
  EXPECT_EQ(input::SetBufferSize(keyboard, 8), host::kResultOk);
  EXPECT_EQ(input::SetBufferSize(keyboard, -1), host::kResultInvalidArg);
  EXPECT_EQ(input::Acquire(keyboard), host::kResultOk);
  // Acquiring twice is reported as having no effect, not as an error of its own kind.
  EXPECT_EQ(input::Acquire(keyboard), input::kResultNoEffect);
  // Keyboard and mouse need no polling and have no joystick state.
  EXPECT_EQ(input::Poll(keyboard), input::kResultNoEffect);
  input::JoyState s;
  EXPECT_EQ(input::GetJoyState(keyboard, &s), host::kResultInvalidArg);
}

TEST_F(InputLayer, AxesScaleOntoTheirRangeAndHatsBecomePovAngles) {
  // Eight axes fill the six entries of `axes` and both sliders; the second hat lets the test tell
  // pov[0] from pov[1].
  testsupport::VirtualPad pad("layer pad scale", 8, 12, 2);
  ASSERT_TRUE(pad.attached());
  input::Device* d = Open(pad);
  ASSERT_NE(d, nullptr);
  input::Capabilities caps;
  ASSERT_EQ(input::GetCapabilities(d, &caps), host::kResultOk);
  EXPECT_EQ(caps.axes, 8);
  EXPECT_EQ(caps.buttons, 12);
  EXPECT_EQ(caps.povs, 2);
  input::DeviceInstance info;
  ASSERT_EQ(input::GetDeviceInfo(d, &info), host::kResultOk);
  EXPECT_STREQ(info.productName, "layer pad scale");

  // Open leaves the device unacquired, so polling is refused until Acquire.
  EXPECT_EQ(input::Poll(d), input::kResultNotAcquired);
  ASSERT_EQ(input::Acquire(d), host::kResultOk);

  // Both ends of the raw range must reach the ends of the scaled one, though -32768 lies one step
  // further from zero than 32767. Half way, 16384 gives 500, and the tiny -1 comes out as 0.
  const struct {
    int16_t raw;
    int32_t scaled;
  } axes[] = {{-32768, -1000}, {32767, 1000}, {0, 0}, {-1, 0}, {16384, 500}, {-16384, -500}, {3277, 100}};
  for (const auto& c : axes) {
    for (int a = 0; a < 8; ++a) pad.SetAxis(a, c.raw);
    input::JoyState s = Read(d);
    for (int a = 0; a < 6; ++a) EXPECT_EQ(s.axes[a], c.scaled) << "axis " << a << " raw " << c.raw;
    EXPECT_EQ(s.sliders[0], c.scaled);
    EXPECT_EQ(s.sliders[1], c.scaled);
  }

  // Angles count clockwise from up in hundredths of a degree, so right is 9000 and down 18000.
  // 0xFFFFFFFF stands for centred, which keeps it apart from up, whose angle is 0.
  const struct {
    uint8_t hat;
    uint32_t pov;
  } hats[] = {
      {SDL_HAT_CENTERED, 0xFFFFFFFFu}, {SDL_HAT_UP, 0},        {SDL_HAT_RIGHTUP, 4500},
      {SDL_HAT_RIGHT, 9000},          {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
      {SDL_HAT_LEFTDOWN, 22500},      {SDL_HAT_LEFT, 27000},  {SDL_HAT_LEFTUP, 31500},
  };
  for (const auto& c : hats) {
    // Moves the second hat alone; the first must go on reading centred.
    pad.SetHat(1, c.hat);
    input::JoyState s = Read(d);
    EXPECT_EQ(s.pov[1], c.pov) << "hat " << int(c.hat);
    EXPECT_EQ(s.pov[0], 0xFFFFFFFFu);
    EXPECT_EQ(s.pov[2], 0xFFFFFFFFu);  // no such hat: centred
  }

  pad.SetButton(0, true);
  // The last of the twelve buttons. Index 12 below lies past it and must read as released.
  pad.SetButton(11, true);
  input::JoyState s = Read(d);
  EXPECT_EQ(s.buttons[0], 0x80);
  EXPECT_EQ(s.buttons[1], 0);
  EXPECT_EQ(s.buttons[11], 0x80);
  EXPECT_EQ(s.buttons[12], 0);
}

TEST_F(InputLayer, UnsetRangesReadTheFullDefaultRange) {
  testsupport::VirtualPad pad("layer pad default range", 2, 1, 0);
  // Opened by hand, because Open would set a range on each axis and hide the default.
  input::DeviceInstance want;
  want.instanceId = pad.instanceId();
  input::Device* d = nullptr;
  ASSERT_EQ(input::CreateController(system_, want, &d), host::kResultOk);
  devices_.push_back(d);
  ASSERT_EQ(input::SetDataFormat(d, input::DataFormat::Joystick), host::kResultOk);
  ASSERT_EQ(input::Acquire(d), host::kResultOk);
  // By default the raw value is shifted to start at zero: -32768 gives 0 and 32767 gives 65535.
  pad.SetAxis(0, -32768);
  pad.SetAxis(1, 32767);
  input::JoyState s = Read(d);
  EXPECT_EQ(s.axes[0], 0);
  EXPECT_EQ(s.axes[1], 65535);
  EXPECT_EQ(s.axes[2], 0);  // no such axis
}

TEST_F(InputLayer, AxisObjectsAreListedAndOnlyTheyTakeARange) {
  testsupport::VirtualPad pad("layer pad objects", 7, 3, 0);
  input::DeviceInstance want;
  want.instanceId = pad.instanceId();
  input::Device* d = nullptr;
  ASSERT_EQ(input::CreateController(system_, want, &d), host::kResultOk);
  devices_.push_back(d);
  std::vector<input::ObjectInstance> axes, absolute, buttons;
  auto collect = [](const input::ObjectInstance& o, void* c) {
    static_cast<std::vector<input::ObjectInstance>*>(c)->push_back(o);
    return true;
  };
  input::EnumerateObjects(d, input::ObjectFilter::Axes, collect, &axes);
  input::EnumerateObjects(d, input::ObjectFilter::AbsoluteAxes, collect, &absolute);
  input::EnumerateObjects(d, input::ObjectFilter::Buttons, collect, &buttons);
  ASSERT_EQ(axes.size(), 7u);
  EXPECT_EQ(absolute.size(), 7u);
  EXPECT_EQ(buttons.size(), 3u);
  EXPECT_STREQ(axes[0].name, "X");
  EXPECT_STREQ(axes[5].name, "RZ");
  // The first six axes have names of their own, and the seventh is the first slider.
  EXPECT_STREQ(axes[6].name, "Slider0");
  EXPECT_EQ(input::SetAxisRange(d, axes[6].id, -10, 10), host::kResultOk);
  // A range needs two different ends; 10 to 10 is refused.
  EXPECT_EQ(input::SetAxisRange(d, axes[0].id, 10, 10), host::kResultInvalidArg);
  // A button's id names a real object, but not an axis, and gets the same answer as the id just
  // past the last axis.
  EXPECT_EQ(input::SetAxisRange(d, buttons[0].id, -10, 10), input::kResultNoSuchObject);
  EXPECT_EQ(input::SetAxisRange(d, axes[6].id + 1, -10, 10), input::kResultNoSuchObject);
}

TEST_F(InputLayer, AnUnpluggedControllerLosesItsInputAndCannotBeAcquired) {
  testsupport::VirtualPad pad("layer pad unplugged", 2, 2, 1);
  input::Device* d = Open(pad);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(input::Acquire(d), host::kResultOk);
  pad.SetButton(0, true);
  EXPECT_EQ(Read(d).buttons[0], 0x80);
  pad.Detach();
  // The first poll after unplugging reports the loss and ends the acquisition, so the second finds
  // the device not acquired.
  EXPECT_EQ(input::Poll(d), input::kResultInputLost);
  EXPECT_EQ(input::Poll(d), input::kResultNotAcquired);
  EXPECT_EQ(input::Acquire(d), input::kResultUnplugged);
  input::JoyState s;
  EXPECT_TRUE(host::Failed(input::GetJoyState(d, &s)));

  // Opening an attachment that is gone fails.
  input::DeviceInstance old;
  // The device's description can still be read after unplugging, which supplies the id of the
  // attachment that is gone.
  ASSERT_EQ(input::GetDeviceInfo(d, &old), host::kResultOk);
  input::Device* again = nullptr;
  EXPECT_EQ(input::CreateController(system_, old, &again), input::kResultNoSuchDevice);
  EXPECT_EQ(again, nullptr);
}

TEST(InputSystem, LivesOnUntilItsLastDeviceIsReleased) {
  testsupport::VirtualPad pad("layer pad lifetime", 1, 1, 0);
  input::System* system = nullptr;
  ASSERT_EQ(input::CreateSystem(&system), host::kResultOk);
  input::DeviceInstance want;
  want.instanceId = pad.instanceId();
  input::Device* d = nullptr;
  ASSERT_EQ(input::CreateController(system, want, &d), host::kResultOk);
  // The open device keeps the system working from here on. The handle itself no longer creates
  // devices, as the refused keyboard shows, while `d` can still be set up, acquired and polled.
  input::ReleaseSystem(system);
  input::Device* more = nullptr;
  EXPECT_EQ(input::CreateKeyboard(system, &more), host::kResultInvalidArg);
  ASSERT_EQ(input::SetDataFormat(d, input::DataFormat::Joystick), host::kResultOk);
  ASSERT_EQ(input::Acquire(d), host::kResultOk);
  pad.SetButton(0, true);
  EXPECT_EQ(input::Poll(d), host::kResultOk);
  input::JoyState s;
  ASSERT_EQ(input::GetJoyState(d, &s), host::kResultOk);
  EXPECT_EQ(s.buttons[0], 0x80);
  // Releases the last device, which the system had stayed alive for.
  input::ReleaseDevice(d);
  // The pad's own handle is untouched by the layer's close.
  EXPECT_TRUE(SDL_JoystickGetAttached(pad.Handle()));
}

}  // namespace
