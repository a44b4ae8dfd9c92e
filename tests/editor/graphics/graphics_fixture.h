#pragma once
// The editor's graphics layer set up as the main dialog does it, on the default
// machine of the device's test hooks, with a scripted user interface.
#include <gtest/gtest.h>

#include <vector>

#include "editor/EditorGraphics.h"
#include "editor/SurfaceSlots.h"
#include "editor/chardata/editor_fixture.h"
#include "editorgfx/test_hooks.h"

namespace editortest {

namespace hooks = edgfx::testing;

class GraphicsTest : public ::testing::Test {
 public:
  // Each pixel a colour of its own position: red x, green y, blue the high bits.
  static uint32_t PatternColour(int x, int y) {
    return 0xFF000000u | ((x & 0xFF) << 16) | ((y & 0xFF) << 8) | (((x >> 8) + (y >> 8) * 4) << 4) | 0xA;
  }

 protected:
  void SetUp() override {
    hooks::Reset();
    // Each test is a fresh program: the device and depth lists start empty.
    editor::GraphicsState& g = editor::Graphics();
    g.deviceListStarted = false;
    g.depthListStarted = false;
    g.deviceCount = 0;
    g.depthFormatCount = 0;
    g.renderTargetSlot = 1;
    editor::SetUi(&ui_);
    window_ = edgfx::CreateWindow(200, 100, 1000, 700);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    editor::ReleaseEditorGraphics();
    edgfx::DestroyWindow(window_);
    editor::SetUi(nullptr);
    EXPECT_EQ(hooks::LiveObjects(), 0);
    hooks::Reset();
  }
  // The main dialog's call.
  int SetUpAsTheDialog() {
    return editor::InitEditorGraphics(window_, editor::kGraphicsKeepWindow, editor::kGraphicsBackClipper,
                                      640, 480, 16);
  }
  // Slots 2 and 3 as the main dialog makes them.
  void MakePreviewSlots() {
    ASSERT_EQ(editor::CreateSurfaceSlot(2, 640, 480, 5), 1);
    ASSERT_EQ(editor::CreateSurfaceSlot(3, 640, 480, 5), 1);
  }

  static uint8_t* PixelAt(int slot, int x, int y) {
    const edgfx::SurfaceDesc& d = editor::Graphics().table.slots[slot].desc;
    return static_cast<uint8_t*>(d.pixels) + y * d.pitch + x * static_cast<int>(d.format.bitCount / 8);
  }
  // All pixels of a slot as 0xAARRGGBB.
  static std::vector<uint32_t> Pixels(int slot) {
    std::vector<uint32_t> out;
    if (!editor::LockSurfaceSlot(slot)) return out;
    const edgfx::SurfaceDesc& d = editor::Graphics().table.slots[slot].desc;
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) out.push_back(edgfx::DecodePixel(d.format, PixelAt(slot, x, y)));
    editor::UnlockSurfaceSlot(slot);
    return out;
  }
  static void Pattern(int slot) {
    ASSERT_NE(editor::LockSurfaceSlot(slot), nullptr);
    const edgfx::SurfaceDesc& d = editor::Graphics().table.slots[slot].desc;
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) edgfx::EncodePixel(d.format, PatternColour(x, y), PixelAt(slot, x, y));
    ASSERT_EQ(editor::UnlockSurfaceSlot(slot), 1);
  }
  FakeUi ui_;
  edgfx::Window* window_ = nullptr;
};

}  // namespace editortest
