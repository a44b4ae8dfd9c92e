// The editor's input devices with virtual controllers.
#include "editor/EditorInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/virtual_pad.h"

namespace {

using editor::EditorInput;

// Plugs virtual controllers, runs InitEditorInput against a 640 x 480 window and checks what it
// leaves in the state that EditorInput() returns. That state is shared by the tests, so TearDown
// releases it before the pads and the window it was set up with go away. A test plugs its pads,
// and names a device that is to refuse its format, before the set-up call, because the call is
// what opens the devices.
class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = edgfx::CreateWindow(0, 0, 640, 480);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    editor::ReleaseEditorInput();
    input::testing::RefuseDataFormat("");
    pads_.clear();
    edgfx::DestroyWindow(window_);
  }
  void Plug(const std::string& name, int axes = 3) {
    pads_.push_back(std::make_unique<testsupport::VirtualPad>(name, axes, 4, 1));
    ASSERT_TRUE(pads_.back()->attached());
  }
  // Asks the opened device itself for its name. A failed query gives an empty string, so the
  // caller's comparison with a pad name fails.
  static std::string NameOf(int entry) {
    input::DeviceInstance info;
    if (host::Failed(input::GetDeviceInfo(EditorInput().controllers[entry], &info))) return "";
    return info.productName;
  }

  edgfx::Window* window_ = nullptr;
  std::vector<std::unique_ptr<testsupport::VirtualPad>> pads_;
};

TEST_F(Input, WithoutControllersTheKeyboardAndMouseAreSetUp) {
  ASSERT_EQ(editor::InitEditorInput(window_), 1);
  const editor::InputState& st = EditorInput();
  EXPECT_NE(st.keyboard, nullptr);
  EXPECT_NE(st.mouse, nullptr);
  EXPECT_EQ(st.keyboardSetUp, 1);
  EXPECT_EQ(st.keyboardAcquired, 1);
  EXPECT_EQ(st.mouseSetUp, 1);
  EXPECT_EQ(st.mouseAcquired, 1);
  EXPECT_EQ(st.controllerCount, 0);
  EXPECT_EQ(st.controllersPresent, 0);
  EXPECT_EQ(st.window, window_);
}

TEST_F(Input, SeventeenControllersOpenSixteen) {
  for (int i = 0; i < 17; ++i) Plug("pad " + std::to_string(i));
  ASSERT_EQ(editor::InitEditorInput(window_), 1);
  const editor::InputState& st = EditorInput();
  EXPECT_EQ(st.controllerCount, 16);
  EXPECT_EQ(st.controllersPresent, 1);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(st.controllerReady[k], 1);
    // Entries follow the order of plugging: pads 0 to 15 fill the sixteen entries and pad 16 is
    // left out.
    EXPECT_EQ(NameOf(k), "pad " + std::to_string(k));
  }
  // Each is configured for the full range on X and Y and acquired.
  input::JoyState js;
  pads_[0]->SetAxis(0, 32767);
  pads_[0]->SetAxis(1, -32768);
  ASSERT_EQ(input::Poll(st.controllers[0]), host::kResultOk);
  ASSERT_EQ(input::GetJoyState(st.controllers[0], &js), host::kResultOk);
  EXPECT_EQ(js.axes[0], 65535);
  EXPECT_EQ(js.axes[1], -65535);
}

TEST_F(Input, AControllerThatRefusesItsFormatIsSkipped) {
  Plug("first");
  Plug("stubborn");
  Plug("third");
  input::testing::RefuseDataFormat("stubborn");
  ASSERT_EQ(editor::InitEditorInput(window_), 1);
  const editor::InputState& st = EditorInput();
  EXPECT_EQ(st.controllerCount, 2);
  EXPECT_EQ(NameOf(0), "first");
  EXPECT_EQ(NameOf(1), "third");
  // Accepted controllers are packed without a gap: "third" moves up to entry 1, so entry 2 stays
  // unused.
  EXPECT_EQ(st.controllerReady[2], 0);
  EXPECT_EQ(st.controllers[2], nullptr);
}

TEST_F(Input, AControllerWithoutAYAxisIsSkippedOneWithoutZIsNot) {
  // The second argument is the number of axes, so this pad has X alone and the next one X and Y.
  Plug("one axis", 1);
  Plug("two axes", 2);
  ASSERT_EQ(editor::InitEditorInput(window_), 1);
  EXPECT_EQ(EditorInput().controllerCount, 1);
  EXPECT_EQ(NameOf(0), "two axes");
}

TEST_F(Input, WithoutAWindowTheKeyboardStepEndsTheSetUp) {
  Plug("pad");
  EXPECT_EQ(editor::InitEditorInput(nullptr), 0);
  const editor::InputState& st = EditorInput();
  EXPECT_EQ(st.keyboardSetUp, 0);
  // The set-up stops at the keyboard, so neither the mouse nor the plugged pad is reached.
  EXPECT_EQ(st.mouse, nullptr);
  EXPECT_EQ(st.controllerCount, 0);
}

TEST_F(Input, ReleaseBeforeSetUpAndTwiceIsHarmless) {
  editor::ReleaseEditorInput();
  EXPECT_EQ(EditorInput().system, nullptr);
  Plug("pad");
  ASSERT_EQ(editor::InitEditorInput(window_), 1);
  editor::ReleaseEditorInput();
  EXPECT_EQ(EditorInput().keyboard, nullptr);
  EXPECT_EQ(EditorInput().controllers[0], nullptr);
  editor::ReleaseEditorInput();
  // The pad itself is still there for others.
  EXPECT_TRUE(pads_[0]->attached());
}

}  // namespace
