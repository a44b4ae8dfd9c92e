// Surface slots: sizes and memory, texture formats and limits, fills, clipped
// copies against a reference, locks, line drawing and the preview snapshot.
#include "editor/SurfaceSlots.h"

#include "graphics_fixture.h"

namespace editortest {
namespace {

using editor::Graphics;
using edgfx::Rect;

// Checks the slot functions against the device that the test hooks simulate. Each test starts from
// the graphics layer as the main dialog sets it up, makes the further slots it needs from 2 up,
// and lets the calls under test change them. Pixel contents go in through Pattern or a fill and
// come back through Pixels; both lock the slot, so neither can run while a lock or device context
// on it is open. Failures show as a 0 or null result and, for some calls, as a code in the
// last-error records of Graphics(), which tests clear first when an earlier error could be
// mistaken for a new one.
class Slots : public GraphicsTest {
 protected:
  // The base set-up has to run first: it resets the hooks and creates the window that
  // SetUpAsTheDialog passes on.
  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_EQ(SetUpAsTheDialog(), 1);
  }
};

TEST_F(Slots, SizesRoundUpToEightAndOnlySlotsFromTwoAreMade) {
  // Both sides go up to the next multiple of 8: 637 becomes 640 and 479 becomes 480.
  ASSERT_EQ(editor::CreateSurfaceSlot(2, 637, 479, 5), 1);
  const edgfx::SurfaceDesc& d = Graphics().table.slots[2].desc;
  EXPECT_EQ(d.width, 640);
  EXPECT_EQ(d.height, 480);
  EXPECT_TRUE(d.caps & edgfx::kCaps3DDevice);
  EXPECT_TRUE(d.caps & edgfx::kCapsVideoMemory);
  // The pitch may be larger than the row's 640 * 4 bytes, so code that walks rows has to step by
  // the pitch, not by the width.
  EXPECT_GE(d.pitch, 640 * 4);
  // Slots 0 and 1 belong to the set-up and cannot be made here; 2200 and -1 are refused in the
  // same way, with 0.
  for (int slot : {0, 1, 2200, -1}) EXPECT_EQ(editor::CreateSurfaceSlot(slot, 64, 64, 0), 0) << slot;
  EXPECT_EQ(editor::SurfaceSlotExists(2), 1);
  EXPECT_EQ(editor::SurfaceSlotExists(4), 0);
  EXPECT_EQ(editor::SurfaceSlotExists(2200), 0);
  // Over the largest side: no surface, the slot stays empty.
  EXPECT_EQ(editor::CreateSurfaceSlot(4, 8200, 8, 2), 0);
  EXPECT_EQ(editor::SurfaceSlotExists(4), 0);
}

TEST_F(Slots, VideoMemoryThatCannotHoldTheSurfaceFallsBackToSystemMemory) {
  // The memory is taken away after the set-up, so its surfaces already exist and just the two
  // creations below meet the shortage.
  hooks::SetVideoMemory(0);
  ASSERT_EQ(editor::CreateSurfaceSlot(2, 640, 480, 5), 1);
  EXPECT_TRUE(Graphics().table.slots[2].desc.caps & edgfx::kCapsSystemMemory);
  EXPECT_EQ(editor::CreateSurfaceSlot(3, 640, 480, 2), 1);
  EXPECT_TRUE(Graphics().table.slots[3].desc.caps & edgfx::kCapsSystemMemory);
}

// A code depends on the format's flags and layout, and 0 stands for a format without a code, such
// as a depth format or one with alpha alone.
TEST_F(Slots, FormatCodesOfReportedFormats) {
  edgfx::PixelFormat alphaOnly;
  alphaOnly.flags = edgfx::kPfAlpha;
  alphaOnly.bitCount = 8;
  edgfx::PixelFormat bgr565 = edgfx::FormatR5G6B5();
  // Swapping red and blue still gives 23, so the order of the colour masks does not count.
  std::swap(bgr565.redMask, bgr565.blueMask);
  edgfx::PixelFormat argbNoFlag = edgfx::FormatArgb8888();
  argbNoFlag.flags = edgfx::kPfRgb;  // alpha mask without the alpha-pixels flag
  struct Case {
    edgfx::PixelFormat f;
    int32_t code;
  } cases[] = {
      {edgfx::FormatPalette8(), 41}, {edgfx::FormatRgb888(), 20},    {edgfx::FormatArgb8888(), 21},
      {edgfx::FormatXrgb8888(), 22}, {edgfx::FormatR5G6B5(), 23},    {edgfx::FormatA1R5G5B5(), 25},
      {edgfx::FormatX1R5G5B5(), 24}, {edgfx::FormatA4R4G4B4(), 26},  {edgfx::FormatDepth(16), 0},
      {alphaOnly, 0},                {bgr565, 23},                   {argbNoFlag, 22},
  };
  for (const Case& c : cases) EXPECT_EQ(editor::FormatCodeOf(c.f), c.code) << c.f.bitCount;
  // Just the top four bits of the flags choose the format: 0 and 2 give 21, 1 gives 26, 3 gives 41
  // and 5 gives 25, while 4 and 15 have no format. The last case sets all the lower 28 bits and
  // still gives 21.
  struct FlagCase {
    uint32_t flags;
    int32_t code;
  } flags[] = {{0, 21},          {0x20000000u, 21}, {0x10000000u, 26}, {0x30000000u, 41},
               {0x50000000u, 25}, {0x40000000u, 0},  {0xF0000000u, 0},  {0x0FFFFFFFu, 21}};
  for (const FlagCase& c : flags) EXPECT_EQ(editor::FormatCodeOfFlags(c.flags), c.code) << std::hex << c.flags;
}

TEST_F(Slots, TexturesTakeTheFormatTheirFlagsName) {
  // These flags map to format code 0, so the call fails before the slot holds anything.
  EXPECT_EQ(editor::CreateTextureSlot(12, 256, 256, 0x40000000u), 0);
  EXPECT_EQ(editor::SurfaceSlotExists(12), 0);
  ASSERT_EQ(editor::CreateTextureSlot(12, 256, 256, 0x20000000u), 1);
  ASSERT_EQ(editor::CreateTextureSlot(13, 256, 256, 0), 1);
  EXPECT_EQ(Graphics().table.slots[12].desc.format, edgfx::FormatArgb8888());
  EXPECT_EQ(Graphics().table.slots[13].desc.format, Graphics().table.slots[12].desc.format);
  ASSERT_EQ(editor::CreateTextureSlot(14, 64, 64, 0x10000000u), 1);
  EXPECT_EQ(Graphics().table.slots[14].desc.format, edgfx::FormatA4R4G4B4());
  EXPECT_TRUE(Graphics().table.slots[14].desc.caps2 & edgfx::kCaps2TextureManage);
  EXPECT_EQ(editor::CreateTextureSlot(1, 64, 64, 0), 0);
  // Making a slot again releases the old surface.
  ASSERT_EQ(editor::CreateTextureSlot(14, 32, 32, 0), 1);
  // The new width shows that the slot was replaced. A leaked old surface would show up in
  // TearDown, which expects no live objects.
  EXPECT_EQ(Graphics().table.slots[14].desc.width, 32);
}

TEST_F(Slots, AFormatTheDeviceDoesNotOfferMakesNoTexture) {
  // The set-up reads the device's formats, so a new list takes effect only after a release and a
  // second set-up.
  editor::ReleaseEditorGraphics();
  hooks::SetTextureFormats({edgfx::FormatArgb8888(), edgfx::FormatR5G6B5()});
  ASSERT_EQ(SetUpAsTheDialog(), 1);
  EXPECT_EQ(Graphics().textureFormatCount, 2);
  // These flags ask for four bits per channel, which is not among the two offered formats; no
  // nearby format is put in its place. Flags 0 ask for 32-bit ARGB, which is offered.
  EXPECT_EQ(editor::CreateTextureSlot(12, 64, 64, 0x10000000u), 0);
  EXPECT_EQ(editor::SurfaceSlotExists(12), 0);
  EXPECT_EQ(editor::CreateTextureSlot(12, 64, 64, 0), 1);
}

TEST_F(Slots, TheDevicesLargestTextureIsAsked) {
  struct Case {
    int32_t max;
    int32_t side;
    int ok;
  } cases[] = {{1024, 2048, 0}, {1024, 1024, 1}, {0, 4096, 1}, {0, 8192, 1}};
  for (const Case& c : cases) {
    editor::ReleaseEditorGraphics();
    // Without this reset the device list would count as already started, and the device given to
    // the hooks below would not be picked up.
    Graphics().deviceListStarted = false;
    hooks::FakeDevice d;
    d.description = d.name = "limited";
    d.desc.deviceId = 7;
    d.desc.devCaps = edgfx::kDevCapsHwRasterization;
    d.desc.renderBitDepths = edgfx::kBitDepth32;
    d.desc.maxTextureWidth = c.max;
    d.desc.maxTextureHeight = c.max;
    hooks::SetDevices({d});
    ASSERT_EQ(SetUpAsTheDialog(), 1);
    // Cleared so that the 0 expected below speaks for this creation and not for something the
    // set-up recorded.
    Graphics().lastDirect3DError = {};
    EXPECT_EQ(editor::CreateTextureSlot(12, c.side, c.side, 0), c.ok) << c.max << " " << c.side;
    EXPECT_EQ(Graphics().lastDirect3DError.code, 0);  // refused silently
  }
}

TEST_F(Slots, AFailingCapsQueryIsRecorded) {
  // The last argument is how many calls fail. Unlike a texture that is too large, a failed query
  // leaves its error code behind.
  hooks::FailCall("GetCaps", edgfx::kErrGeneric, 1);
  EXPECT_EQ(editor::CreateTextureSlot(12, 64, 64, 0), 0);
  EXPECT_EQ(Graphics().lastDirect3DError.code, edgfx::kErrGeneric);
}

TEST_F(Slots, FillsAreClampedToTheSurface) {
  MakePreviewSlots();
  // The rectangle reaches past all four sides of the 640 x 480 surface and still fills it whole.
  // Pixels reports the alpha as 0xFF although the fill colour has 0 there.
  Rect big{-10, -10, 5000, 5000};
  ASSERT_EQ(editor::FillSurfaceSlot(2, &big, 0x00123456u), 1);
  for (uint32_t p : Pixels(2)) ASSERT_EQ(p, 0xFF123456u);
  // Clamped, this leaves x 630 to 639 and y 470 to 479. The pixel at (639, 469), one row above,
  // has to keep the first colour.
  Rect part{630, 470, 700, 700};
  ASSERT_EQ(editor::FillSurfaceSlot(2, &part, 0x00FF0000u), 1);
  std::vector<uint32_t> px = Pixels(2);
  EXPECT_EQ(px[470 * 640 + 630], 0xFFFF0000u);
  EXPECT_EQ(px[479 * 640 + 639], 0xFFFF0000u);
  EXPECT_EQ(px[469 * 640 + 639], 0xFF123456u);
  EXPECT_EQ(editor::FillSurfaceSlot(5, nullptr, 0), 0);
  EXPECT_EQ(editor::FillSurfaceSlot(2200, nullptr, 0), 0);
}

// What a copy of S onto D must leave in the destination: each destination pixel
// inside both the destination surface and D takes the source pixel the unclipped
// mapping gives it (nearest, mirrored as asked), when that lies in the source.
std::vector<uint32_t> Reference(const std::vector<uint32_t>& before, int W, int H, const Rect& D, const Rect& S,
                                int SW, int SH, int mirror) {
  // Pixels that no source pixel reaches keep what the destination held before.
  std::vector<uint32_t> out = before;
  // The sizes may be 0 for an empty rectangle, but the divisions below run only for a pixel inside
  // D, where dw and dh are at least 1.
  long long dw = D.right - D.left, dh = D.bottom - D.top, sw = S.right - S.left, sh = S.bottom - S.top;
  for (int y = std::max(0, D.top); y < std::min(H, D.bottom); ++y)
    for (int x = std::max(0, D.left); x < std::min(W, D.right); ++x) {
      // The offset is taken from the unclipped D. With D from -20 to 108 and a source 64 wide, x =
      // 0 gives 20 * 64 / 128 = 10, so clipping shifts the source start instead of squeezing the
      // picture.
      long long rx = (x - D.left) * sw / dw, ry = (y - D.top) * sh / dh;
      // Bit 2 mirrors left-right and bit 4 up-down, counting back from the last pixel: with
      // S.right = 40 and rx = 5 the column is 34.
      long long sx = (mirror & 2) ? S.right - 1 - rx : S.left + rx;
      long long sy = (mirror & 4) ? S.bottom - 1 - ry : S.top + ry;
      // With S.left = -4 and D.left = 4, columns 4 to 7 map to -4 to -1 and are skipped; column 8
      // takes source column 0.
      if (sx < 0 || sy < 0 || sx >= SW || sy >= SH) continue;
      // The source colour is computed, not read, so the source slot must have been filled by
      // Pattern.
      out[y * W + x] = GraphicsTest::PatternColour(static_cast<int>(sx), static_cast<int>(sy));
    }
  return out;
}

TEST_F(Slots, ClippedCopiesMatchTheReferencePixelByPixel) {
  struct Case {
    const char* what;
    int W, H, SW, SH;
    Rect D, S;
    int mirror;
  } cases[] = {
      {"one to one over the left edge of a 1024 x 768 target", 1024, 768, 640, 480, {-100, 20, 540, 500},
       {0, 0, 640, 480}, 0},
      {"one to one over every edge", 64, 48, 80, 64, {-8, -5, 72, 59}, {0, 0, 80, 64}, 0},
      {"source reaching outside its surface", 64, 48, 32, 32, {4, 4, 44, 44}, {-4, -6, 36, 34}, 0},
      {"scaled 2:1 starting at x = -20", 104, 64, 64, 32, {-20, 0, 108, 64}, {0, 0, 64, 32}, 0},
      {"scaled 1:2 over right and bottom", 40, 32, 64, 64, {8, 6, 40, 38}, {0, 0, 64, 64}, 0},
      {"left-right mirror, clipped both sides", 32, 16, 40, 24, {-5, -3, 35, 21}, {0, 0, 40, 24}, 2},
      {"left-right mirror scaled", 32, 16, 16, 8, {-8, 0, 24, 16}, {0, 0, 16, 8}, 2},
      {"up-down mirror, clipped", 32, 16, 40, 24, {-5, -3, 35, 21}, {0, 0, 40, 24}, 4},
      {"both mirrors, clipped", 32, 16, 40, 24, {-5, -3, 35, 21}, {0, 0, 40, 24}, 6},
      {"both mirrors inside", 32, 16, 20, 10, {4, 2, 24, 12}, {0, 0, 20, 10}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(editor::CreateSurfaceSlot(4, c.W, c.H, 2), 1);
    ASSERT_EQ(editor::CreateSurfaceSlot(5, c.SW, c.SH, 2), 1);
    ASSERT_EQ(Graphics().table.slots[4].desc.height, c.H);  // the cases use multiples of 8
    // White cannot be mistaken for copied data, since the low four bits of a pattern colour are
    // 0xA.
    ASSERT_EQ(editor::FillSurfaceSlot(4, nullptr, 0x00FFFFFFu), 1);
    Pattern(5);
    // Has to come before the copy, because it starts from the destination's present pixels.
    std::vector<uint32_t> want = Reference(Pixels(4), c.W, c.H, c.D, c.S, c.SW, c.SH, c.mirror);
    ASSERT_EQ(editor::BlitSurfaceSlot(4, &c.D, 5, &c.S, 0, c.mirror), 1);
    std::vector<uint32_t> got = Pixels(4);
    int wrong = 0;
    // Stops after five wrong pixels, so a broken case does not flood the output.
    for (size_t i = 0; i < got.size() && wrong < 5; ++i)
      if (got[i] != want[i]) {
        ADD_FAILURE() << "pixel " << i % c.W << "," << i / c.W << std::hex << " got " << got[i] << " want "
                      << want[i];
        ++wrong;
      }
  }
}

TEST_F(Slots, TheLeftEdgeCaseCopiesColumnsFromAHundredOn) {
  ASSERT_EQ(editor::CreateSurfaceSlot(4, 1024, 768, 2), 1);
  ASSERT_EQ(editor::CreateSurfaceSlot(5, 640, 480, 2), 1);
  Pattern(5);
  Rect d{-100, 20, 540, 500};
  ASSERT_EQ(editor::BlitSurfaceSlot(4, &d, 5, nullptr, 0, 0), 1);
  std::vector<uint32_t> px = Pixels(4);
  // Target column 0 lies 100 to the right of d.left and so takes source column 100; row 20 is the
  // first row of the copy.
  EXPECT_EQ(px[20 * 1024 + 0], PatternColour(100, 0));
  EXPECT_EQ(px[499 * 1024 + 539], PatternColour(639, 479));
  // The right edge is exclusive: column 540 is the first one untouched and still has the black of
  // the new surface.
  EXPECT_EQ(px[20 * 1024 + 540], 0xFF000000u);
  // 2:1 from x = -20: the source starts 10 pixels in.
  ASSERT_EQ(editor::CreateSurfaceSlot(6, 64, 32, 2), 1);
  Pattern(6);
  Rect s2{-20, 0, 108, 64};
  ASSERT_EQ(editor::BlitSurfaceSlot(4, &s2, 6, nullptr, 0, 0), 1);
  px = Pixels(4);
  // The scale is 128 / 64 = 2, so columns 0 and 1 give 20 / 2 and 21 / 2, both 10, and column 2
  // gives 11.
  EXPECT_EQ(px[0], PatternColour(10, 0));
  EXPECT_EQ(px[1], PatternColour(10, 0));
  EXPECT_EQ(px[2], PatternColour(11, 0));
}

// An empty or wholly clipped copy counts as done and returns 1; 0 is for a slot without a surface.
TEST_F(Slots, CopiesThatDrawNothing) {
  ASSERT_EQ(editor::CreateSurfaceSlot(4, 64, 64, 2), 1);
  ASSERT_EQ(editor::CreateSurfaceSlot(5, 32, 32, 2), 1);
  Pattern(5);
  ASSERT_EQ(editor::FillSurfaceSlot(4, nullptr, 0x00FFFFFFu), 1);
  const std::vector<uint32_t> white = Pixels(4);
  struct Case {
    const char* what;
    Rect D, S;
  } cases[] = {
      {"wholly right of the target", {65, 0, 97, 32}, {0, 0, 32, 32}},
      {"wholly below", {0, 65, 32, 97}, {0, 0, 32, 32}},
      {"wholly left", {-40, 0, -8, 32}, {0, 0, 32, 32}},
      {"wholly above", {0, -40, 32, -1}, {0, 0, 32, 32}},
      {"no destination width", {10, 10, 10, 20}, {0, 0, 32, 32}},
      {"no destination height", {10, 10, 40, 10}, {0, 0, 32, 32}},
      {"no source width, scaled", {-10, 0, 20, 30}, {5, 0, 5, 16}},
      {"no source height", {0, -10, 20, 30}, {0, 5, 16, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Mirroring changes how the source is clipped, so each empty case runs with all four
    // combinations.
    for (int mirror : {0, 2, 4, 6}) {
      EXPECT_EQ(editor::BlitSurfaceSlot(4, &c.D, 5, &c.S, 0, mirror), 1);
      EXPECT_EQ(Pixels(4), white);
    }
  }
  EXPECT_EQ(editor::BlitSurfaceSlot(4, nullptr, 7, nullptr, 0, 0), 0);
  EXPECT_EQ(editor::BlitSurfaceSlot(7, nullptr, 5, nullptr, 0, 0), 0);
}

TEST_F(Slots, ACopyOntoThePrimaryLandsInTheDialogsImage) {
  MakePreviewSlots();
  Pattern(3);
  edgfx::MoveWindow(window_, 10, 100, 1000, 700);
  // The preview's place: the client origin plus (354, 27), as the screen rectangle.
  edgfx::Point o = editor::GetClientOrigin();
  Rect screen{o.x + 354, o.y + 27, o.x + 994, o.y + 507};
  Rect whole{0, 0, 640, 480};
  ASSERT_EQ(editor::BlitSurfaceSlot(0, &screen, 3, &whole, 0, 0), 1);
  std::vector<uint32_t> image;
  int w = 0, h = 0;
  edgfx::CopyWindowImage(window_, &image, &w, &h);
  ASSERT_EQ(w, 1000);
  // The window image carries no alpha, hence the mask. The copy covers columns 354 to 993 and rows
  // 27 to 506; the neighbours just outside must stay 0.
  EXPECT_EQ(image[27 * w + 354], PatternColour(0, 0) & 0xFFFFFFu);
  EXPECT_EQ(image[506 * w + 993], PatternColour(639, 479) & 0xFFFFFFu);
  EXPECT_EQ(image[26 * w + 354], 0u);
  EXPECT_EQ(image[27 * w + 994], 0u);
  // Moved so that the preview reaches past the screen's right edge (x 1024).
  edgfx::MoveWindow(window_, 600, 100, 1000, 700);
  // A flat colour tells the second copy from the pattern that the first one left in the window.
  ASSERT_EQ(editor::FillSurfaceSlot(3, nullptr, 0x00ABCDEFu), 1);
  o = editor::GetClientOrigin();
  Rect moved{o.x + 354, o.y + 27, o.x + 994, o.y + 507};
  ASSERT_EQ(editor::BlitSurfaceSlot(0, &moved, 3, &whole, 0, 0), 1);
  edgfx::CopyWindowImage(window_, &image, &w, &h);
  EXPECT_EQ(image[27 * w + 354], 0xABCDEFu);
  EXPECT_EQ(image[27 * w + 423], 0xABCDEFu);                          // screen x 1023
  // Column 424 is 70 columns into the preview, so it still shows pattern column 70 from the first
  // copy.
  EXPECT_EQ(image[27 * w + 424], PatternColour(70, 0) & 0xFFFFFFu);  // off the screen: as it was
}

TEST_F(Slots, LocksGivePixelsAndPitchAndReportTheirFailures) {
  MakePreviewSlots();
  void* p = editor::LockSurfaceSlot(2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Graphics().table.slots[2].desc.pixels, p);
  EXPECT_GE(Graphics().table.slots[2].desc.pitch, 640 * 4);
  // A slot that is already locked cannot be locked again, and the failed attempt leaves the first
  // lock in place for the unlock below.
  EXPECT_EQ(editor::LockSurfaceSlot(2), nullptr);
  EXPECT_EQ(editor::UnlockSurfaceSlot(2), 1);
  Graphics().lastDirectDrawError = {};
  EXPECT_EQ(editor::UnlockSurfaceSlot(2), 0);
  EXPECT_EQ(Graphics().lastDirectDrawError.code, edgfx::kErrNotLocked);
  // The unlock repeats while the surface is still busy. The count is two earlier calls, three
  // failures and the success, 6 in all.
  hooks::FailCall("Unlock", edgfx::kErrWasStillDrawing, 3);
  ASSERT_NE(editor::LockSurfaceSlot(2), nullptr);
  EXPECT_EQ(editor::UnlockSurfaceSlot(2), 1);
  EXPECT_EQ(hooks::CallCount("Unlock"), 6);
  hooks::LoseSurfaces();
  EXPECT_EQ(editor::LockSurfaceSlot(2), nullptr);
  EXPECT_EQ(Graphics().lastDirectDrawError.code, edgfx::kErrSurfaceLost);
  // A result of 0 from rfind with start 0 means that the text begins with the error's name.
  EXPECT_EQ(std::string(Graphics().lastDirectDrawError.text).rfind("DDERR_SURFACELOST ", 0), 0u);
  EXPECT_EQ(editor::LockSurfaceSlot(9), nullptr);
  EXPECT_EQ(editor::UnlockSurfaceSlot(9), 0);
}

TEST_F(Slots, BoxOutlinesThroughTheContextCloseAtEveryCorner) {
  MakePreviewSlots();
  ASSERT_EQ(editor::FillSurfaceSlot(3, nullptr, 0), 1);
  edgfx::DeviceContext* dc = editor::GetSurfaceDC(3);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(editor::LockSurfaceSlot(3), nullptr);  // busy while the context is out
  // Pen colours have red in the low byte, while Pixels gives it in bits 16 to 23, so 0x000000FF is
  // read back as 0xFFFF0000.
  edgfx::SelectPen(dc, 0x000000FFu);                // red
  edgfx::MoveTo(dc, 10, 20);
  edgfx::LineTo(dc, 30, 20);
  edgfx::LineTo(dc, 30, 25);
  edgfx::LineTo(dc, 10, 25);
  edgfx::LineTo(dc, 10, 20);
  edgfx::SelectPen(dc, 0x0000FFFFu);  // yellow cross over the whole picture
  edgfx::MoveTo(dc, 100, 0);
  // The line runs to y = 480, one past the last row, so that row 479 is drawn even if a line
  // leaves out its end point.
  edgfx::LineTo(dc, 100, 480);
  // The context must go back before Pixels is called, because the slot cannot be locked until
  // then.
  ASSERT_EQ(editor::ReleaseSurfaceDC(3, dc), 1);
  std::vector<uint32_t> px = Pixels(3);
  for (int y = 15; y < 30; ++y)
    for (int x = 5; x < 35; ++x) {
      // The scanned area is wider than the box by a few pixels on each side, so a line that
      // overshoots a corner fails as well as a gap.
      bool edge = ((y == 20 || y == 25) && x >= 10 && x <= 30) || ((x == 10 || x == 30) && y >= 20 && y <= 25);
      EXPECT_EQ(px[y * 640 + x], edge ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
    }
  for (int y = 0; y < 480; ++y) ASSERT_EQ(px[y * 640 + 100], 0xFFFFFF00u) << y;
  EXPECT_EQ(editor::GetSurfaceDC(2200), nullptr);
  EXPECT_EQ(editor::GetSurfaceDC(-1), nullptr);
  EXPECT_EQ(editor::GetSurfaceDC(8), nullptr);
  EXPECT_EQ(editor::ReleaseSurfaceDC(8, nullptr), 0);
}

TEST_F(Slots, TheRenderTargetSlotComesBack) {
  MakePreviewSlots();
  // A successful call returns the slot that was the target before, here 1 from the fixture; a
  // failed call returns 0.
  EXPECT_EQ(editor::SetRenderTargetSlot(3), 1);
  EXPECT_EQ(editor::SetRenderTargetSlot(1), 3);
  EXPECT_EQ(editor::SetRenderTargetSlot(9), 0);
  EXPECT_EQ(editor::SetRenderTargetSlot(2191), 0);  // a texture is no render target
  EXPECT_EQ(Graphics().lastDirect3DError.code, edgfx::kErrInvalidCaps);
  // The result 1 shows that the two failed calls left the target as it was.
  EXPECT_EQ(editor::SetRenderTargetSlot(1), 1);
}

TEST_F(Slots, TheSnapshotCopiesTheBackSurfaceWhileThePreviewIsSuspended) {
  MakePreviewSlots();
  Pattern(1);
  EXPECT_EQ(Graphics().previewSuspended.load(), 0);
  editor::SuspendPreview();
  EXPECT_EQ(Graphics().previewSuspended.load(), 1);
  // Slot 2 must already exist at the same size as slot 1, since the two pixel lists are compared
  // whole.
  EXPECT_EQ(Pixels(2), Pixels(1));
  editor::ResumePreview();
  EXPECT_EQ(Graphics().previewSuspended.load(), 0);
}

}  // namespace
}  // namespace editortest
