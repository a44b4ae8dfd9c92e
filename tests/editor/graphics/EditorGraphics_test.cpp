// Set-up, device choice, display modes, error texts, release and restore of the
// editor's graphics layer.
#include "editor/EditorGraphics.h"

#include "editor/SpriteQuads.h"
#include "graphics_fixture.h"

namespace editortest {
namespace {

using editor::Graphics;

// Builds one fake entry for the device list. The hardware and the transform-and-lighting flags are
// set independently, so a test can describe a device that claims lighting without hardware. The id
// is what tests later read back through the caps to tell which device was really created.
hooks::FakeDevice Device(const char* name, bool hw, bool tnl, uint32_t depths, uint32_t id) {
  hooks::FakeDevice d;
  d.description = name;
  d.name = name;
  d.desc.deviceId = id;
  d.desc.devCaps = (hw ? edgfx::kDevCapsHwRasterization : 0u) | (tnl ? edgfx::kDevCapsHwTransformAndLight : 0u);
  d.desc.renderBitDepths = depths;
  d.desc.maxTextureWidth = 2048;
  d.desc.maxTextureHeight = 2048;
  return d;
}

using GraphicsSetUp = GraphicsTest;

// Checks the slot table and device that the fixture's dialog-style call leaves behind. Slot 0 has
// the width of the 1024-wide desktop, slot 1 is the 640 by 480 surface the device can render to,
// and the two work textures sit near the end of the 2200 slots.
TEST_F(GraphicsSetUp, TheDialogsCallMakesTheSlotsDeviceAndWorkTextures) {
  ASSERT_EQ(SetUpAsTheDialog(), 1);
  const editor::GraphicsState& g = Graphics();
  EXPECT_EQ(g.table.count, 2200);
  EXPECT_EQ(g.selectedDevice, 0);
  ASSERT_NE(g.device, nullptr);
  EXPECT_EQ(g.table.slots[0].desc.width, 1024);
  EXPECT_EQ(g.table.slots[1].desc.width, 640);
  EXPECT_EQ(g.table.slots[1].desc.height, 480);
  EXPECT_TRUE(g.table.slots[1].desc.caps & edgfx::kCaps3DDevice);
  EXPECT_EQ(g.table.slots[2190].desc.width, 256);
  EXPECT_EQ(g.table.slots[2191].desc.width, 1024);
  EXPECT_EQ(g.table.slots[2191].desc.format, edgfx::FormatArgb8888());
  // This call asks for no depth buffer, which is also why DefaultRenderStates expects the Z states
  // to be 0.
  EXPECT_EQ(g.depthBuffer, nullptr);
  EXPECT_EQ(g.textureFormatCount, 8);
  EXPECT_EQ(g.defaultBlend, 1);
  EXPECT_EQ(g.defaultFilter, 1);
  // The editor's windowed call keeps the window where it is, and the cursor as it was.
  EXPECT_EQ(edgfx::ClientOrigin(window_).x, 200);
  EXPECT_EQ(edgfx::ClientOrigin(window_).y, 100);
  EXPECT_EQ(editor::GetClientOrigin().x, 200);
  EXPECT_TRUE(ui_.messages.empty());
}

// Reads the states back from the device rather than from the layer's own record, so a value that
// was stored but never sent to the device would fail here.
TEST_F(GraphicsSetUp, DefaultRenderStates) {
  ASSERT_EQ(SetUpAsTheDialog(), 1);
  edgfx::Device3D* d = Graphics().device;
  using edgfx::RenderState;
  struct Case {
    RenderState state;
    uint32_t value;
  } cases[] = {
      {RenderState::AlphaBlendEnable, 1},
      {RenderState::SrcBlend, edgfx::kBlendSrcAlpha},
      {RenderState::DestBlend, edgfx::kBlendInvSrcAlpha},
      {RenderState::ZEnable, 0},
      {RenderState::ZWriteEnable, 0},
      {RenderState::SpecularEnable, 1},
      {RenderState::CullMode, edgfx::kCullNone},
      {RenderState::ShadeMode, edgfx::kShadeGouraud},
  };
  for (const Case& c : cases) {
    // Starts at 99 so that the rows expecting 0 pass only if the getter really wrote a 0.
    uint32_t v = 99;
    ASSERT_EQ(edgfx::GetRenderState(d, c.state, &v), edgfx::kOk);
    EXPECT_EQ(v, c.value) << static_cast<int>(c.state);
  }
  uint32_t v = 0;
  edgfx::GetStageState(d, 0, edgfx::StageState::Address, &v);
  EXPECT_EQ(v, edgfx::kAddressClamp);
  edgfx::GetStageState(d, 0, edgfx::StageState::ColorArg2, &v);
  EXPECT_EQ(v, edgfx::kArgDiffuse);
  // Disabling the colour operation of stage 1 ends the texture cascade there, so stage 0 alone
  // decides the pixel colour.
  edgfx::GetStageState(d, 1, edgfx::StageState::ColorOp, &v);
  EXPECT_EQ(v, edgfx::kOpDisable);
}

// The formats are listed as 24, 16 and 32 bits, so index 1 must win: neither the first nor the
// deepest entry is taken. All three are still counted, because the choice is made by index into
// the collected list.
TEST_F(GraphicsSetUp, ADepthBufferTakesTheFirstSixteenBitFormat) {
  hooks::SetDepthFormats({edgfx::FormatDepth(24), edgfx::FormatDepth(16), edgfx::FormatDepth(32)});
  ASSERT_EQ(editor::InitEditorGraphics(window_, editor::kGraphicsKeepWindow, editor::kGraphicsDepthBuffer, 640,
                                       480, 16),
            1);
  const editor::GraphicsState& g = Graphics();
  EXPECT_EQ(g.depthFormatCount, 3);
  EXPECT_EQ(g.chosenDepthFormat, 1);
  ASSERT_NE(g.depthBuffer, nullptr);
  edgfx::SurfaceDesc zd;
  edgfx::GetSurfaceDesc(g.depthBuffer, &zd);
  EXPECT_EQ(zd.format.bitCount, 16u);
  uint32_t z = 0;
  edgfx::GetRenderState(g.device, edgfx::RenderState::ZEnable, &z);
  EXPECT_EQ(z, 1u);
}

// The listing stops at a format carrying any flag besides plain depth, instead of skipping it.
// Here the stencil format comes first, so the usable 16-bit format behind it is never reached, the
// count stays 0 and a set-up that asked for a depth buffer fails.
TEST_F(GraphicsSetUp, ADepthListEndsAtTheFirstFormatThatIsNotPlainDepth) {
  edgfx::PixelFormat stencil = edgfx::FormatDepth(24);
  stencil.flags |= 0x4000;  // depth with stencil
  hooks::SetDepthFormats({stencil, edgfx::FormatDepth(16)});
  EXPECT_EQ(editor::InitEditorGraphics(window_, editor::kGraphicsKeepWindow, editor::kGraphicsDepthBuffer, 640,
                                       480, 16),
            0);
  EXPECT_EQ(Graphics().depthFormatCount, 0);
}

TEST_F(GraphicsSetUp, ANonZeroDepthInAWindowCentresItAndShowsTheCursor) {
  // Hidden beforehand, so a visible cursor at the end can only come from the set-up call.
  edgfx::ShowCursor(false);
  ASSERT_EQ(editor::InitEditorGraphics(window_, 0, 0, 640, 480, 16), 1);
  // On the 1024 by 768 desktop the client area starts at 512 - 320 = 192 across and 384 - 240 =
  // 144 down.
  EXPECT_EQ(edgfx::ClientOrigin(window_).x, 1024 / 2 - 640 / 2);
  EXPECT_EQ(edgfx::ClientOrigin(window_).y, 768 / 2 - 480 / 2);
  EXPECT_TRUE(edgfx::CursorShown());
}

TEST_F(GraphicsSetUp, KeepingTheWindowLeavesTheCursorAlone) {
  edgfx::ShowCursor(false);
  ASSERT_EQ(SetUpAsTheDialog(), 1);
  EXPECT_FALSE(edgfx::CursorShown());
  // Shows the cursor again, because the set-up under test leaves it hidden.
  edgfx::ShowCursor(true);
}

// The bit depth is a filter applied before capabilities are compared. In the first row the desktop
// is 32-bit, so device a is out despite its hardware and lighting, and the plain software device b
// at index 1 is chosen. Among devices that fit, lighting on hardware beats hardware alone, which
// beats software, and a tie keeps the earlier one.
TEST_F(GraphicsSetUp, DeviceSelection) {
  using edgfx::kBitDepth16;
  using edgfx::kBitDepth32;
  struct Case {
    const char* what;
    int desktop;
    std::vector<hooks::FakeDevice> devices;
    // Index into the row's devices, or -1 when none supports the wanted depth and the set-up must
    // fail.
    int selected;
  } cases[] = {
      {"32-bit desktop takes a 32-bit device", 32,
       {Device("a", true, true, kBitDepth16, 1), Device("b", false, false, kBitDepth32, 2)}, 1},
      {"16-bit desktop takes a 16-bit device", 16,
       {Device("a", true, true, kBitDepth32, 1), Device("b", false, false, kBitDepth16, 2)}, 1},
      {"any other depth asks for 16 bits", 24,
       {Device("a", true, false, kBitDepth32, 1), Device("b", true, false, kBitDepth16, 2)}, 1},
      {"transform and lighting listed second wins", 32,
       {Device("a", true, false, kBitDepth32, 1), Device("b", true, true, kBitDepth32, 2)}, 1},
      {"hardware beats software", 32,
       {Device("a", false, false, kBitDepth32, 1), Device("b", true, false, kBitDepth32, 2)}, 1},
      {"equal devices keep the first", 32,
       {Device("a", true, true, kBitDepth32, 1), Device("b", true, true, kBitDepth32, 2)}, 0},
      {"transform and lighting needs hardware", 32,
       {Device("a", true, false, kBitDepth32, 1), Device("b", false, true, kBitDepth32, 2)}, 0},
      {"none fits", 32, {Device("a", true, true, kBitDepth16, 1)}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    editor::ReleaseEditorGraphics();
    // The list is cleared only while this flag is false. Without the reset, a row's devices would
    // be added behind those of the row before and the expected indexes would no longer match.
    Graphics().deviceListStarted = false;
    hooks::SetDesktop(1024, 768, c.desktop);
    hooks::SetDevices(c.devices);
    // Kept in a variable instead of asserted, because the last row expects failure.
    int ok = SetUpAsTheDialog();
    EXPECT_EQ(Graphics().selectedDevice, c.selected);
    EXPECT_EQ(ok, c.selected >= 0 ? 1 : 0);
    if (ok) {
      edgfx::DeviceDesc caps;
      ASSERT_EQ(edgfx::GetCaps(Graphics().device, &caps), edgfx::kOk);
      // The chosen index alone does not prove which device was made, so the id is compared with
      // the live device's caps too.
      EXPECT_EQ(caps.deviceId, c.devices[c.selected].desc.deviceId);
    }
  }
}

// Seven devices with ids 10 to 16 are offered and the first five, 10 to 14, are kept. The list
// survives a release, so on the second set-up it is already full and the late device is turned
// away, although its lighting would have won. The tie among the old five again goes to id 10.
TEST_F(GraphicsSetUp, TheDeviceListKeepsFiveAndIsClearedOnlyOnTheFirstCall) {
  std::vector<hooks::FakeDevice> seven;
  for (int i = 0; i < 7; ++i) seven.push_back(Device("dev", true, false, edgfx::kBitDepth32, 10 + i));
  hooks::SetDevices(seven);
  ASSERT_EQ(SetUpAsTheDialog(), 1);
  EXPECT_EQ(Graphics().deviceCount, 5);
  editor::ReleaseEditorGraphics();
  hooks::SetDevices({Device("late", true, true, edgfx::kBitDepth32, 99)});
  ASSERT_EQ(SetUpAsTheDialog(), 1);
  EXPECT_EQ(Graphics().deviceCount, 5);
  EXPECT_EQ(Graphics().devices[Graphics().selectedDevice].desc.deviceId, 10u);
}

TEST_F(GraphicsSetUp, AFailingDeviceFallsBackToTheSoftwareRasteriser) {
  // Only the first creation fails, so the second call counted below is the fallback.
  hooks::FailCall("CreateDevice", edgfx::kErrGeneric, 1);
  ASSERT_EQ(SetUpAsTheDialog(), 1);
  EXPECT_EQ(hooks::CallCount("CreateDevice"), 2);
  edgfx::DeviceDesc caps;
  ASSERT_EQ(edgfx::GetCaps(Graphics().device, &caps), edgfx::kOk);
  EXPECT_EQ(caps.deviceId, edgfx::kSoftwareDeviceId);
}

TEST_F(GraphicsSetUp, TwoFailingDevicesFailTheSetUpAndReleaseCleansUp) {
  // Two failures use up both the chosen device and the software fallback, leaving nothing more to
  // try.
  hooks::FailCall("CreateDevice", edgfx::kErrOutOfVideoMemory, 2);
  ASSERT_EQ(SetUpAsTheDialog(), 0);
  const editor::GraphicsState& g = Graphics();
  EXPECT_EQ(g.lastDirect3DError.code, edgfx::kErrOutOfVideoMemory);
  EXPECT_STREQ(g.lastDirect3DError.text,
               "DDERR_OUTOFVIDEOMEMORY DirectDraw does not have enough memory to perform the operation.");
  // A failed set-up does not undo its earlier steps: the engine, the first two surfaces and the
  // clipper stay alive until the caller releases them.
  EXPECT_NE(g.engine, nullptr);
  EXPECT_NE(g.table.slots[0].surface, nullptr);
  EXPECT_NE(g.table.slots[1].surface, nullptr);
  EXPECT_NE(g.windowClippers[0], nullptr);
  // The layer without a device: every operation that needs one gives 0.
  EXPECT_EQ(editor::SetRenderTargetSlot(1), 0);
  EXPECT_EQ(editor::CreateTextureSlot(12, 256, 256, 0), 0);
  EXPECT_EQ(editor::BeginPreviewScene(), 0);
  EXPECT_EQ(editor::EndPreviewScene(), 0);

  editor::ReleaseEditorGraphics();
  // The reference taken above still names the one shared state, so it shows the result of the
  // release.
  EXPECT_EQ(g.table.count, 0);
  EXPECT_EQ(g.engine, nullptr);
  EXPECT_EQ(g.display, nullptr);
  EXPECT_EQ(g.table.slots[0].surface, nullptr);
  EXPECT_EQ(g.windowClippers[0], nullptr);
  // Counts the objects still alive in the fake, which catches a leaked reference that a cleared
  // pointer would hide.
  EXPECT_EQ(hooks::LiveObjects(), 0);
  editor::ReleaseEditorGraphics();  // a second call does nothing
  EXPECT_EQ(g.table.count, 0);
}

// Makes one call fail per row and checks that the set-up stops with 0 and files the code and its
// text in the right record. The flag in each row tells whether that is the Direct3D or the
// DirectDraw one.
TEST_F(GraphicsSetUp, NamedStepsFailTheSetUpWithTheirRecord) {
  struct Case {
    const char* call;
    bool direct3D;
  } cases[] = {
      {"SetCooperativeLevel", false}, {"CreateSurface", false}, {"CreateClipper", false},
      {"QueryEngine3D", true},        {"SetViewport", true},    {"SetTransform", true},
      {"EnumDisplayModes", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    editor::ReleaseEditorGraphics();
    // Both records are emptied first, since each row uses the same error code and a leftover from
    // the previous row would otherwise pass.
    Graphics().lastDirectDrawError = {};
    Graphics().lastDirect3DError = {};
    hooks::FailCall(c.call, edgfx::kErrInvalidParams, 1);
    EXPECT_EQ(SetUpAsTheDialog(), 0);
    const editor::GraphicsError& e = c.direct3D ? Graphics().lastDirect3DError : Graphics().lastDirectDrawError;
    EXPECT_EQ(e.code, edgfx::kErrInvalidParams);
    EXPECT_STREQ(e.text, "DDERR_INVALIDPARAMS One or more of the parameters passed to the function are incorrect.");
  }
  // The loop releases only at the start of a row, so the last failed set-up is cleaned up here.
  editor::ReleaseEditorGraphics();
  EXPECT_EQ(hooks::LiveObjects(), 0);
}

TEST_F(GraphicsSetUp, WithoutTheDisplayObjectTheWarningShowsAndNothingElseWorks) {
  hooks::SetDisplayUnavailable(true);
  EXPECT_EQ(SetUpAsTheDialog(), 0);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].caption, "\x8C\x78\x8D\x90");  // 警告
  // The text is in double-byte characters, so six bytes cover the first three of them.
  EXPECT_EQ(ui_.messages[0].text.substr(0, 6), "\x82\x63\x82\x89\x82\x92");  // ＤｉｒｅｃｔＸ...
  EXPECT_NE(ui_.messages[0].text.find('\n'), std::string::npos);
  EXPECT_EQ(Graphics().lastDirectDrawError.code, edgfx::kErrNoDirectDrawHw);
  EXPECT_EQ(editor::CreateSurfaceSlot(2, 640, 480, 5), 0);
  EXPECT_EQ(editor::FillSurfaceSlot(1, nullptr, 0), 0);
  EXPECT_EQ(editor::SetRenderTargetSlot(3), 0);
  EXPECT_EQ(editor::RestoreLostSurfaces(), 0);
  // Activation reports 1 even though there was nothing to restore. Its result does not tell
  // whether surfaces came back.
  EXPECT_EQ(editor::OnActivateApp(), 1);
  int32_t w = 1, h = 1, d = 1;
  EXPECT_EQ(editor::QueryDisplayMode(&w, &h, &d), 0);
  // The three values started at 1, so the zero sum shows that a failed query clears its outputs.
  EXPECT_EQ(w + h + d, 0);
  editor::ReleaseEditorGraphics();
  EXPECT_EQ(ui_.messages.size(), 1u);
}

// Of the three modes added per round, only the middle one lies within 1024 by 768; 800 by 769 is a
// single line too tall. That leaves 130 fitting modes, of which the first 100 are kept in order,
// with widths 640 to 739.
TEST_F(GraphicsSetUp, DisplayModesKeepAHundredOfThoseThatFit) {
  std::vector<edgfx::DisplayMode> modes;
  for (int i = 0; i < 130; ++i) {
    modes.push_back({1280, 1024, 32});
    modes.push_back({640 + i, 480, 16});
    modes.push_back({800, 769, 32});
  }
  hooks::SetDisplayModes(modes);
  ASSERT_EQ(editor::ListDisplayModes(), 1);
  const editor::GraphicsState& g = Graphics();
  ASSERT_EQ(g.modeCount, 100);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(g.modes[i].width, 640 + i);
    EXPECT_EQ(g.modes[i].height, 480);
  }
  // A mode of exactly 1024 by 768 still fits, so the limits are inclusive. The count of 2 also
  // shows that a new listing replaces the old hundred instead of adding to it.
  hooks::SetDisplayModes({{1024, 768, 32}, {1280, 1024, 32}, {320, 240, 16}});
  ASSERT_EQ(editor::ListDisplayModes(), 1);
  EXPECT_EQ(g.modeCount, 2);
  EXPECT_EQ(hooks::LiveObjects(), 0);  // the temporary object went again
  hooks::FailCall("EnumDisplayModes", edgfx::kErrGeneric, 1);
  EXPECT_EQ(editor::ListDisplayModes(), 0);
  EXPECT_EQ(g.lastDirectDrawError.code, edgfx::kErrGeneric);
}

TEST_F(GraphicsSetUp, TheDesktopModeIsQueriedWithATemporaryObject) {
  hooks::SetDesktop(1280, 720, 16);
  int32_t w = 0, h = 0, d = 0;
  ASSERT_EQ(editor::QueryDisplayMode(&w, &h, &d), 1);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  EXPECT_EQ(d, 16);
  // The outputs still hold 1280, 720 and 16 from the successful query, so the zero sum below
  // proves they were cleared.
  hooks::FailCall("GetDisplayMode", edgfx::kErrGeneric, 1);
  EXPECT_EQ(editor::QueryDisplayMode(&w, &h, &d), 0);
  EXPECT_EQ(w + h + d, 0);
  EXPECT_EQ(Graphics().lastDirectDrawError.code, edgfx::kErrGeneric);
}

// Needs no fixture, because the lookup depends on the code alone. The unknown rows cover a
// positive and a negative number, a Direct3D code, and a number that carries DirectDraw's high
// bits but has no text.
TEST(DirectDrawErrorText, KnownUnknownAndNoError) {
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {
      {0, "No error."},
      {edgfx::kErrSurfaceLost,
       "DDERR_SURFACELOST Access to this surface is being refused because the surface memory is gone. The "
       "DirectDrawSurface object representing this surface should have Restore called on it."},
      {edgfx::kErrNotLocked,
       "DDERR_NOTLOCKED Surface was not locked.  An attempt to unlock a surface that was not locked at all, or "
       "by this process, has been attempted."},
      {edgfx::kErrInvalidParams,
       "DDERR_INVALIDPARAMS One or more of the parameters passed to the function are incorrect."},
      {edgfx::kErrOutOfVideoMemory,
       "DDERR_OUTOFVIDEOMEMORY DirectDraw does not have enough memory to perform the operation."},
      {12345, "Unrecognized error value."},
      {-5, "Unrecognized error value."},
      {edgfx::kErr3DNoSceneOpen, "Unrecognized error value."},
      {static_cast<int32_t>(0x88760000u | 451), "Unrecognized error value."},
  };
  for (const Case& c : cases) EXPECT_STREQ(editor::DirectDrawErrorText(c.code), c.text) << c.code;
  // Every code the layer reports has a text.
  for (int32_t code : {edgfx::kErrGeneric, edgfx::kErrOutOfMemory, edgfx::kErrUnsupported, edgfx::kErrInvalidRect,
                       edgfx::kErrTooBigSize, edgfx::kErrWasStillDrawing, edgfx::kErrNoDirectDrawHw,
                       edgfx::kErrCannotAttachSurface, edgfx::kErrNoHwnd, edgfx::kErrCantCreateDc}) {
    std::string text = editor::DirectDrawErrorText(code);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The fallback text for unknown codes would fail it.
    EXPECT_EQ(text.rfind("DDERR_", 0), 0u) << code;
  }
}

// Activation refills the page textures only after a restore that brought surfaces back. Slot 12
// acts as the marker in three rounds: nothing lost, so it stays; surfaces lost and restored, so it
// is emptied; restore failed, so it stays.
TEST_F(GraphicsSetUp, RestoreAndTheActivationUpload) {
  ASSERT_EQ(SetUpAsTheDialog(), 1);
  MakePreviewSlots();
  // The upload empties the page slots and refills them from the (here empty)
  // store: a page texture left in slot 12 shows whether it ran.
  ASSERT_EQ(editor::CreateTextureSlot(12, 64, 64, 0), 1);
  // Gives 0 because nothing was lost, so no refill follows.
  EXPECT_EQ(editor::RestoreLostSurfaces(), 0);
  EXPECT_EQ(editor::OnActivateApp(), 1);
  EXPECT_EQ(editor::SurfaceSlotExists(12), 1);

  hooks::LoseSurfaces();
  // A lost surface refuses drawing until it is restored, and the same fill succeeds after the
  // activation below.
  EXPECT_EQ(editor::FillSurfaceSlot(3, nullptr, 0), 0);
  EXPECT_EQ(Graphics().lastDirectDrawError.code, edgfx::kErrSurfaceLost);
  EXPECT_EQ(editor::OnActivateApp(), 1);
  EXPECT_EQ(editor::SurfaceSlotExists(12), 0);
  EXPECT_EQ(editor::FillSurfaceSlot(3, nullptr, 0), 1);
  EXPECT_EQ(editor::RestoreLostSurfaces(), 0);

  // The refill removed the marker, so it is made again before the failing round.
  ASSERT_EQ(editor::CreateTextureSlot(12, 64, 64, 0), 1);
  hooks::LoseSurfaces();
  // With one restore failing, the activation still gives 1 but skips the refill, leaving slot 12
  // in place. The failure is used up by then, so the direct call at the end succeeds.
  hooks::FailCall("Restore", edgfx::kErrGeneric, 1);
  EXPECT_EQ(editor::OnActivateApp(), 1);
  EXPECT_EQ(editor::SurfaceSlotExists(12), 1);
  EXPECT_EQ(editor::RestoreLostSurfaces(), 1);  // the rest come back now
}

}  // namespace
}  // namespace editortest
