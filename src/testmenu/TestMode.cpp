/*
 * Keeps the test mode's objects in globals that StartTestMode makes, TickTestMode drives once a
 * frame and StopTestMode deletes. A tick folds pad and switch input into one word, hands it to the
 * root and draws the result. Allocations may fail, so pointers are tested before calls go through
 * them.
 */
#include "testmenu/TestMode.h"

#include "Dxtools/D3D_Tools.h"
#include "app/PlayerInput.h"
#include "arcade/ArcadeLink.h"
#include "testmenu/TCL_Draw_Demo.h"
#include "testmenu/TCL_TextConverter.h"
#include "testmenu/TclMenu_MainMenu.h"
#include "testmenu/tcl_locale.h"
#include "testmenu/tcl_test.h"

TCL_Draw_Demo* TestRenderer = nullptr;
TclTest* TestRoot = nullptr;
TclMenu_MainMenu* TestMainMenu = nullptr;
TCL_TextConverter* TestTextConverter = nullptr;

namespace {
int AllocationsToSkip = 0;
int AllocationsToFail = 0;
}  // namespace

void FailTestModeAllocations(int skip, int count) {
  AllocationsToSkip = skip;
  AllocationsToFail = count;
}

int PendingTestModeAllocationFailures() { return AllocationsToFail; }

bool TestModeAllocationAllowed() {
  if (AllocationsToFail <= 0) return true;
  // The skip count is used up before the failures: with skip 2 and count 1, two calls pass, the
  // third fails and the fourth passes again.
  if (AllocationsToSkip > 0) {
    --AllocationsToSkip;
    return true;
  }
  --AllocationsToFail;
  return false;
}

uint32_t TestSwitchWord(uint8_t direction, uint32_t pressedButtons, int serviceOn, int testOn) {
  uint32_t word = 0;
  switch (direction) {
    case 6: word |= kTclRight; break;
    case 4: word |= kTclLeft; break;
    case 2: word |= kTclDown; break;
    case 8: word |= kTclUp; break;
    default: break;
  }
  if (serviceOn) word |= kTclService;
  if ((pressedButtons & 1u) || testOn) word |= kTclTest;
  return word;
}

int StartTestMode() {
  TestRenderer = MakeTestObject<TCL_Draw_Demo>(D3DDevice);
  if (TestRenderer) TestRenderer->initDraw(0, Arcade ? Arcade->screenWidth : 640, Arcade ? Arcade->screenHeight : 480);
  TestRoot = MakeTestObject<TclTest>(TestRenderer);
  TestMainMenu = MakeTestObject<TclMenu_MainMenu>();
  if (TestRoot && TestMainMenu) TestRoot->addMenu(TestMainMenu);
  TestTextConverter = MakeTestObject<TCL_TextConverter>();
  TclLocale::instance().setConverter(TestTextConverter);
  return 1;
}

int TickTestMode() {
  if (!TestRoot) return 0;
  uint8_t direction = 0;
  uint32_t pressed = 0;
  ReadAnyMenuInput(nullptr, &direction, &pressed);
  const uint32_t word = TestSwitchWord(direction & kDirectionDigit, pressed, IsServiceSwitchOn(), IsTestSwitchOn());
  if (D3DDevice) D3DDevice->beginScene();
  if (TestRenderer) TestRenderer->setHideMarked(0);
  // Input is handled before drawing, so the frame already shows its effect.
  const int open = TestRoot->onTick(word);
  TestRoot->onRender(0, 2);
  if (D3DDevice) D3DDevice->endScene();
  return open > 0 ? 1 : 0;
}

int StopTestMode() {
  // The root goes first, while the page and renderer it was given still exist.
  delete TestRoot;
  TestRoot = nullptr;
  delete TestMainMenu;
  TestMainMenu = nullptr;
  delete TestRenderer;
  TestRenderer = nullptr;
  // The locale object outlives the test mode, so it must let go of the converter before that is
  // deleted. A converter set by someone else is left in place.
  if (TestTextConverter && TclLocale::instance().converter() == TestTextConverter)
    TclLocale::instance().setConverter(nullptr);
  delete TestTextConverter;
  TestTextConverter = nullptr;
  return 1;
}
