// The test mode's shell: the switch word, the renderer's layout and text drawing
// (recorded by a recording font, and real pixels on llvmpipe), the main page, the
// entry points and failed allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/PlayerInput.h"
#include "gfxx/font_hooks.h"
#include "support/gfx_recording_device.h"
#include "support/gfx_test_device.h"
#include "support/gfx_test_graphics.h"
#include "support/recording_font.h"
#include "testmenu/TCL_Draw_Demo.h"
#include "testmenu/TCL_TextConverter.h"
#include "testmenu/TclMenu_Bookkeeping.h"
#include "testmenu/TclMenu_MainMenu.h"
#include "testmenu/TestMode.h"
#include "testmenu/tcl_locale.h"
#include "testmenu/tcl_test.h"

namespace {

using testsupport::RecordedText;
using testsupport::RecordingFonts;

// Directions follow a numeric keypad: 6, 4, 2 and 8 each set one bit of the low four, while the
// diagonals, 5 and 0 set none. Service adds 0x10. Button A and the test switch share 0x20, so the
// last row, with everything on at once, gives 0x04 | 0x10 | 0x20 = 0x34.
TEST(TestSwitchWord, DirectionEventsSwitchesAndButtonA) {
  struct Case {
    uint8_t direction;
    uint32_t pressed;
    int service, test;
    uint32_t want;
  } cases[] = {
      {6, 0, 0, 0, 0x01}, {4, 0, 0, 0, 0x02}, {2, 0, 0, 0, 0x04}, {8, 0, 0, 0, 0x08},
      {7, 0, 0, 0, 0},    {9, 0, 0, 0, 0},    {1, 0, 0, 0, 0},    {3, 0, 0, 0, 0},
      {0, 0, 0, 0, 0},    {5, 0, 0, 0, 0},    {0, 0, 1, 0, 0x10}, {0, 1, 0, 0, 0x20},
      {0, 0, 0, 1, 0x20}, {0, 2, 0, 0, 0},  // button B is no decide
      {2, 1, 1, 1, 0x34},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TestSwitchWord(c.direction, c.pressed, c.service, c.test), c.want)
        << int(c.direction) << " " << c.pressed << " " << c.service << c.test;
  }
}

// The output starts as "old" and is reused, so a conversion that appended to it or left it
// untouched would show. An unknown id such as 999 has to empty the string, not keep the previous
// text.
TEST(TestTextConverter, StringTableAndUtf8) {
  TCL_TextConverter c;
  std::wstring out = L"old";
  c.convertResource(&out, 1);
  EXPECT_EQ(out, L"CORVANE OSTREL RZ");
  c.convertResource(&out, 999);
  EXPECT_EQ(out, L"");
  c.convertUtf8(&out, "EXIT");
  EXPECT_EQ(out, L"EXIT");
  // Three UTF-8 bytes become one wide character: 0x3 << 12 | 0x03 << 6 | 0x06 is 0x30C6.
  c.convertUtf8Copy(&out, "\xE3\x83\x86");
  EXPECT_EQ(out, L"\x30C6");
  c.convertUtf8(&out, "");
  EXPECT_EQ(out, L"");
}

// ---- the renderer over a recording font ----

class Renderer : public ::testing::Test {
 protected:
  testsupport::GfxRecordingDevice dev;
  // Each character counts as 10 wide, which makes the expected positions below plain arithmetic,
  // independent of any installed font.
  RecordingFonts fonts{10};
};

// The expected numbers fit a 36 by 27 grid on a centred square as wide as the screen is high, with
// cell sizes rounded to the nearest pixel. At 800x600, 600 / 36 gives 17, 600 / 27 gives 22, and
// the left margin is (800 - 600) / 2 = 100.
TEST_F(Renderer, GridAndFontFollowTheScreenSize) {
  struct Case {
    int width, height, cellW, cellH, font, x0;
  } cases[] = {{640, 480, 13, 18, 15, 80}, {1024, 768, 21, 28, 23, 128}, {800, 600, 17, 22, 18, 100}};
  for (const Case& c : cases) {
    TCL_Draw_Demo r(&dev);
    r.initDraw(0, c.width, c.height);
    EXPECT_EQ(r.getColumns(), 36);
    EXPECT_EQ(r.getRows(), 27);
    EXPECT_EQ(r.getCellWidth(), c.cellW) << c.width;
    EXPECT_EQ(r.getCellHeight(), c.cellH) << c.width;
    EXPECT_EQ(r.columnX(0), c.x0) << c.width;
    ASSERT_NE(r.font(), nullptr);
    EXPECT_EQ(r.font()->desc().height, c.font) << c.width;
    EXPECT_NE(r.sprite(), nullptr);
    EXPECT_NE(r.line(), nullptr);
  }
  // The last font made belongs to the 800x600 case; the face, weight, pitch and quality are
  // checked on that one only.
  const gfxx::FontDesc& d = fonts.made.back();
  EXPECT_EQ(d.faceName, "Lucida Console");
  EXPECT_EQ(d.weight, 400);
  EXPECT_EQ(d.pitchAndFamily, gfxx::kFontFixedPitch | gfxx::kFontFamilyModern);
  EXPECT_EQ(d.quality, gfxx::kFontQualityAntialiased);
}

TEST_F(Renderer, TextPositionByAlignment) {
  TCL_Draw_Demo r(&dev);
  r.initDraw(0, 640, 480);
  // "ABCD" measures 40; column 2 lies at 106, row 3 at 54.
  struct Case {
    // Alignment 1 centres on the screen and ignores the column: 320 - 40 / 2 = 300. Alignment 2
    // counts the column from the right edge of the grid: 560 - 2 * 13 - 40 = 494. 3 acts like 1,
    // and values outside the range, such as 7 and -1, fall back to the left column.
    int alignment, x;
  } cases[] = {{0, 106}, {1, 300}, {2, 494}, {3, 300}, {7, 106}, {-1, 106}};
  for (const Case& c : cases) {
    // Neither -1 is an expected result, so a coordinate that getTextPos left unwritten fails the
    // check.
    int x = -1, y = -1;
    r.getTextPos(&x, &y, {2, 3}, L"ABCD", c.alignment);
    EXPECT_EQ(x, c.x) << c.alignment;
    EXPECT_EQ(y, 54) << c.alignment;
  }
  EXPECT_EQ(r.measureText(L"ABCD"), 40);
  EXPECT_EQ(r.measureText(L""), 0);
}

// The shadow has to be recorded first, because the later draw covers the earlier one where they
// overlap. The text rectangle is a single 13 by 18 cell although "HELLO" measures 50, so the
// no-clip flag is what keeps the string from being cut after its first letter.
TEST_F(Renderer, ShadowFirstInOpaqueBlackThenTheColourInOneCell) {
  TCL_Draw_Demo r(&dev);
  r.initDraw(0, 640, 480);
  r.drawString(100, 50, TclColor(255, 128, 0), L"HELLO");
  ASSERT_EQ(fonts.drawn.size(), 2u);
  const RecordedText& shadow = fonts.drawn[0];
  const RecordedText& text = fonts.drawn[1];
  EXPECT_EQ(shadow.text, L"HELLO");
  EXPECT_EQ(shadow.rect.left, 101);
  EXPECT_EQ(shadow.rect.top, 51);
  EXPECT_EQ(shadow.color, 0xFF000000u);
  EXPECT_EQ(text.rect.left, 100);
  EXPECT_EQ(text.rect.top, 50);
  EXPECT_EQ(text.rect.right, 113);
  EXPECT_EQ(text.rect.bottom, 68);
  EXPECT_EQ(text.color, 0xFFFF8000u);
  EXPECT_EQ(text.format, gfxx::kTextNoClip | gfxx::kTextVCenter);
  EXPECT_TRUE(text.throughSprite);
  EXPECT_FLOAT_EQ(text.transform.a, 1.0f);
  EXPECT_FLOAT_EQ(text.transform.ty, 0.0f);
}

// A framework colour holds blue, green and red from the top byte down, and its lowest byte is
// dropped. 0x12345678 thus becomes red 0x56, green 0x34 and blue 0x12 under a forced alpha of
// 0xFF. For the same reason the plain 255 passed as a colour in other tests means opaque black.
TEST(RendererColour, FrameworkColoursBecomeOpaqueDeviceColours) {
  struct Case {
    uint32_t in, out;
  } cases[] = {{255, 0xFF000000u},          {0, 0xFF000000u},
               {TclColor(255, 0, 0), 0xFFFF0000u}, {TclColor(0, 255, 0), 0xFF00FF00u},
               {TclColor(0, 0, 255), 0xFF0000FFu}, {0x12345678u, 0xFF563412u}};
  for (const Case& c : cases) EXPECT_EQ(TCL_Draw_Demo::DeviceColour(c.in), c.out) << std::hex << c.in;
}

TEST_F(Renderer, LinesOneCellApartTabsRemovedLongLinesCut) {
  TCL_Draw_Demo r(&dev);
  r.initDraw(0, 640, 480);
  r.drawTextLines(L"AB\n\nCD", 10, 20, TclColor(255, 255, 255));
  ASSERT_EQ(fonts.drawn.size(), 2u);  // the empty line draws nothing but takes its row
  EXPECT_EQ(fonts.drawn[0].text, L"AB");
  EXPECT_EQ(fonts.drawn[0].rect.top, 20);
  EXPECT_EQ(fonts.drawn[1].text, L"CD");
  EXPECT_EQ(fonts.drawn[1].rect.top, 20 + 2 * 18);

  fonts.drawn.clear();
  r.setHideMarked(0);
  r.drawItemText({0, 0}, L"A\tBC\tD", TclColor(255, 255, 255), 0, 0);
  // One line gives two records here, shadow and text, whereas drawTextLines above gave one per
  // line; index 1 is therefore the coloured text.
  ASSERT_EQ(fonts.drawn.size(), 2u);
  EXPECT_EQ(fonts.drawn[1].text, L"ABCD");

  fonts.drawn.clear();
  // A line of 600 characters is cut, not wrapped: exactly two records remain, and the second is
  // the next line, so the dropped tail takes no row of its own.
  r.drawTextLines(std::wstring(600, L'X') + L"\nY", 0, 0, 255);
  ASSERT_EQ(fonts.drawn.size(), 2u);
  EXPECT_EQ(fonts.drawn[0].text.size(), TCL_Draw_Demo::kMaxLineChars);
  EXPECT_EQ(fonts.drawn[1].text, L"Y");
}

// With the first argument 1 the grid swaps to 27 by 36 and the text is turned a quarter, then
// shifted by 480, the width given to initDraw. The tolerance leaves room for a float cosine of a
// quarter turn that isn't exactly zero.
TEST_F(Renderer, VerticalLayoutTurnsTheSprite) {
  TCL_Draw_Demo r(&dev);
  r.initDraw(1, 480, 640);
  EXPECT_EQ(r.getColumns(), 27);
  EXPECT_EQ(r.getRows(), 36);
  r.drawTextLines(L"A", 0, 0, 255);
  ASSERT_EQ(fonts.drawn.size(), 1u);
  const gfxx::SpriteTransform& t = fonts.drawn[0].transform;
  EXPECT_NEAR(t.a, 0.0f, 1e-5);
  EXPECT_NEAR(t.b, -1.0f, 1e-5);
  EXPECT_NEAR(t.c, 1.0f, 1e-5);
  EXPECT_NEAR(t.ty, 480.0f, 1e-5);
}

TEST_F(Renderer, WithoutFontOrSpriteNothingIsDrawnAndWidthIsZero) {
  struct Case {
    bool failFont, failSprite;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases) {
    // The failures are armed before the renderer exists, so they hit its own font or sprite. A
    // count of 0 disarms the other kind, and each case loses exactly one of the two.
    gfxx::testing::FailNextFontCreations(c.failFont ? 1 : 0);
    gfxx::testing::FailNextSpriteCreations(c.failSprite ? 1 : 0);
    TCL_Draw_Demo r(&dev);
    r.initDraw(0, 640, 480);
    EXPECT_EQ(r.font() == nullptr, c.failFont);
    EXPECT_EQ(r.sprite() == nullptr, c.failSprite);
    fonts.drawn.clear();
    r.drawItemText({1, 1}, L"TEXT", TclColor(255, 255, 255), 1, 0);
    r.drawString(0, 0, 255, L"TEXT");
    EXPECT_TRUE(fonts.drawn.empty());
    EXPECT_EQ(r.measureText(L"TEXT"), 0);
  }
  // The failure counters outlive this test, so they are set back to zero for the tests that
  // follow.
  gfxx::testing::FailNextFontCreations(0);
  gfxx::testing::FailNextSpriteCreations(0);
}

// ---- the main page and the entry points ----

class Shell : public ::testing::Test {
 protected:
  // The input records are global, so they are cleared before the start; a press left by another
  // test would otherwise reach the first tick.
  void SetUp() override {
    for (InputRecord& r : InputRecords) r = InputRecord{};
    StartTestMode();
  }
  // This runs before the fixture's members are destroyed, so the test mode stops while the
  // recording graphics and fonts still exist.
  void TearDown() override {
    StopTestMode();
    FailTestModeAllocations(0, 0);
    for (InputRecord& r : InputRecords) r = InputRecord{};
  }
  // One frame with the given input on player 1's record.
  int Frame(uint8_t menuDirection = 0, bool pressA = false) {
    // Starting from an empty record makes each press last a single frame: the next plain Frame()
    // is already the release.
    InputRecords[0] = InputRecord{};
    if (menuDirection) InputRecords[0].menuDirection = menuDirection | kInputChanged;
    if (pressA) InputRecords[0].buttons[0] = kInputHeld | kInputPressed;
    return TickTestMode();
  }
  testsupport::GfxRecordingGraphics graphics;
  RecordingFonts fonts{10};
};

// Centred lines follow from the 10-wide characters: the 17 of the title give 320 - 170 / 2 = 235.
// Items start at column 4, 80 + 4 * 13 = 132, and rows are 18 apart. The cursor starts on EXIT,
// whose two leading blanks become the arrow and whose colour turns red.
TEST_F(Shell, TheMainPageTextsPositionsAndColours) {
  ASSERT_EQ(Frame(), 1);
  const uint32_t yellow = 0xFFFFFF00u, white = 0xFFFFFFFFu, red = 0xFFFF4040u, green = 0xFF40FF40u;
  struct Want {
    const wchar_t* text;
    int x, y;
    uint32_t colour;
  } want[] = {
      {L"CORVANE OSTREL RZ", 235, 36, yellow},
      {L"GAME TEST MENU", 250, 54, yellow},
      {L"  BOOKKEEPING", 132, 90, white},
      {L"  INPUT TEST", 132, 108, white},
      {L"  GAME ASSIGNMENTS", 132, 126, white},
      {L"  BACKUP DATA CLEAR", 132, 144, white},
      {L"->EXIT", 132, 162, red},
      {L"SELECT WITH SERVICE BUTTON", 190, 414, green},
      {L"AND PRESS TEST BUTTON", 215, 432, green},
  };
  // Every text is recorded twice, shadow at 2 * i and coloured text at 2 * i + 1. The size is
  // asserted first because the loop indexes up to the last pair.
  ASSERT_EQ(fonts.drawn.size(), 2 * std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const RecordedText& shadow = fonts.drawn[2 * i];
    const RecordedText& text = fonts.drawn[2 * i + 1];
    EXPECT_EQ(text.text, want[i].text) << i;
    EXPECT_EQ(text.rect.left, want[i].x) << want[i].text;
    EXPECT_EQ(text.rect.top, want[i].y) << want[i].text;
    EXPECT_EQ(text.color, want[i].colour) << want[i].text;
    EXPECT_EQ(shadow.text, want[i].text);
    EXPECT_EQ(shadow.rect.left, want[i].x + 1);
    EXPECT_EQ(shadow.rect.top, want[i].y + 1);
    EXPECT_EQ(shadow.color, 0xFF000000u);
  }
  // Drawn inside one scene of the device.
  EXPECT_EQ(graphics.device.Count(testsupport::GfxCallKind::BeginScene), 1);
  EXPECT_EQ(graphics.device.Count(testsupport::GfxCallKind::EndScene), 1);
}

TEST_F(Shell, ExitOnTheStartCursorEndsOnTheSecondTickAfterTheDecide) {
  ASSERT_EQ(Frame(), 1);
  EXPECT_EQ(TestMainMenu->cursorItem()->key(), "MAIN_EXIT");
  EXPECT_EQ(Frame(0, true), 1);  // decided
  EXPECT_EQ(Frame(), 1);         // the page is told it is left
  EXPECT_EQ(Frame(), 0);         // and removed: the test ends
}

TEST_F(Shell, DownMovesForwardUpBackAndALinkOpensItsPage) {
  Frame();
  // The cursor wraps both ways: down from EXIT, the last item, reaches the first link, and up from
  // there returns to EXIT. Directions 6, 4 and 3 leave it in place. The final step puts it on the
  // bookkeeping link, which the decide below opens.
  struct Step {
    uint8_t direction;
    const char* cursor;
  } steps[] = {{2, "LINK_BOOKKEEPING"}, {2, "LINK_INPUT"}, {8, "LINK_BOOKKEEPING"}, {8, "MAIN_EXIT"},
               {6, "MAIN_EXIT"},        {4, "MAIN_EXIT"},  {3, "MAIN_EXIT"},        {2, "LINK_BOOKKEEPING"}};
  for (const Step& s : steps) {
    Frame(s.direction);  // a direction event is a press only after a tick without it
    Frame();
    EXPECT_EQ(TestMainMenu->cursorItem()->key(), s.cursor) << int(s.direction);
  }
  Frame(0, true);
  EXPECT_EQ(Frame(), 1);
  // The main page stays open beneath the page it opened, hence two menus with the new one on top.
  EXPECT_EQ(TestRoot->openMenus(), 2);
  EXPECT_EQ(TestRoot->openMenu(), static_cast<TclMenu*>(TestMainMenu->bookkeeping()));
}

TEST(ShellAllocations, AFailedCreationLeavesItsPointerNullAndTheTestRunsOrEnds) {
  testsupport::GfxRecordingGraphics graphics;
  RecordingFonts fonts{10};
  // Each allocation of the start-up fails in turn: the renderer (first), the root
  // (second), the main page (third), the pages and items, last the converter.
  int allocations = 0;
  // The loop has no bound of its own. It ends when an armed failure is never used up, meaning the
  // start-up made exactly `skip` allocations.
  for (int skip = 0;; ++skip) {
    for (InputRecord& r : InputRecords) r = InputRecord{};
    FailTestModeAllocations(skip, 1);
    EXPECT_EQ(StartTestMode(), 1);
    // Read before the disarming call below, since zero pending failures is the only sign that this
    // round's allocation really failed.
    const bool failed = PendingTestModeAllocationFailures() == 0;
    FailTestModeAllocations(0, 0);
    // Only a missing root or main page ends the test. Without the renderer the ticks keep
    // returning 1 but draw nothing, which is why the drawing check covers skip 0 as well.
    const bool ends = failed && (skip == 1 || skip == 2);
    fonts.drawn.clear();
    EXPECT_EQ(TickTestMode(), ends ? 0 : 1) << skip;
    EXPECT_EQ(TickTestMode(), ends ? 0 : 1) << skip;
    EXPECT_EQ(fonts.drawn.empty(), failed && skip <= 2) << skip;
    // Stopping has to work after any partial start and null every global pointer, or the next
    // round would begin with leftovers.
    EXPECT_EQ(StopTestMode(), 1);
    EXPECT_EQ(TestRoot, nullptr);
    EXPECT_EQ(TestMainMenu, nullptr);
    EXPECT_EQ(TestRenderer, nullptr);
    EXPECT_EQ(TestTextConverter, nullptr);
    EXPECT_EQ(TclLocale::instance().converter(), nullptr);
    if (!failed) {
      allocations = skip;
      break;
    }
  }
  // Guards against a loop that left early because the failure hook was never reached.
  EXPECT_GT(allocations, 10);
  // The converter is the last one.
  FailTestModeAllocations(allocations - 1, 1);
  StartTestMode();
  EXPECT_EQ(TestTextConverter, nullptr);
  EXPECT_NE(TestRoot, nullptr);
  StopTestMode();
  FailTestModeAllocations(0, 0);
}

// ---- real pixels ----

TEST(RendererPixels, AStringLiesInsideItsMeasuredRectangleBlended) {
  testsupport::GfxTestDevice dev(640, 480);
  ASSERT_TRUE(dev.ok()) << dev.error();
  gfx::Texture* target = dev.MakeTarget(640, 480);
  ASSERT_NE(target, nullptr);
  gfx::Device* d = dev.device();
  d->setRenderTarget(0, target->surface());
  d->clear(gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
  {
    // The inner block destroys the renderer before the target is released and while the device
    // still lives.
    TCL_Draw_Demo r(d);
    r.initDraw(0, 640, 480);
    ASSERT_NE(r.font(), nullptr);
    const std::wstring text = L"GAME ASSIGNMENTS";
    int x = 0, y = 0;
    r.getTextPos(&x, &y, {4, 7}, text, 0);
    const int w = r.measureText(text);
    ASSERT_GT(w, 0);
    d->beginScene();
    r.drawTextLines(text, x, y, TclColor(255, 255, 255));
    d->endScene();
    std::vector<uint32_t> px = dev.Read(target->surface());
    int lit = 0, partial = 0;
    for (size_t i = 0; i < px.size(); ++i) {
      // The target was cleared to black, so any non-zero blue byte belongs to the text. Pixels run
      // row by row: index 1285 is x 5, y 2.
      const uint32_t v = px[i] & 0xFF;
      if (v == 0) continue;
      const int px_x = static_cast<int>(i % 640), px_y = static_cast<int>(i / 640);
      EXPECT_GE(px_x, x);
      EXPECT_LT(px_x, x + w);
      EXPECT_GE(px_y, y);
      EXPECT_LT(px_y, y + r.getCellHeight());
      ++lit;
      if (v < 255) ++partial;
      EXPECT_EQ((px[i] >> 16) & 0xFF, v);  // grey: white blended over black
    }
    // Without a lit pixel the bounds checks above would pass untested. Partly lit ones show that
    // the glyph edges were blended.
    EXPECT_GT(lit, 0);
    EXPECT_GT(partial, 0);
  }
  target->release();
}

}  // namespace
