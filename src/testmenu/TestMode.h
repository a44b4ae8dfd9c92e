#pragma once
// The operator test mode: its objects and the entry points the game's start-up,
// frame and shut-down call.
#include <cstdint>
#include <new>
#include <utility>

class TCL_Draw_Demo;
class TclTest;
class TclMenu_MainMenu;
class TCL_TextConverter;

// Null outside test mode and where an allocation failed.
extern TCL_Draw_Demo* TestRenderer;
extern TclTest* TestRoot;
extern TclMenu_MainMenu* TestMainMenu;
extern TCL_TextConverter* TestTextConverter;

// Makes the renderer (with the game's device), the root, the main page and the
// text converter. Always 1.
int StartTestMode();
// One test-mode frame: input to the switch word, the framework's tick and drawing
// between the device's BeginScene and EndScene. 1 while the test goes on, 0 when it
// has ended (the main page was left, or there is no root).
int TickTestMode();
// Deletes the root, the main page, the renderer and the converter. Always 1.
int StopTestMode();

// The framework's switch word: 0x01 right, 0x02 left, 0x04 down, 0x08 up for the
// menu direction event (diagonals and none give no bit), 0x10 SERVICE held, 0x20
// button A pressed (bit 0 of the pressed mask) or TEST held.
uint32_t TestSwitchWord(uint8_t direction, uint32_t pressedButtons, int serviceOn, int testOn);

// Test hooks: the next `count` test-mode allocations after `skip` others fail.
void FailTestModeAllocations(int skip, int count);
// Failures set up that have not happened yet.
int PendingTestModeAllocationFailures();
// Used by the test-mode code: false when the allocation is to fail.
bool TestModeAllocationAllowed();

// Allocates without throwing; null when that fails.
template <typename T, typename... Args>
T* MakeTestObject(Args&&... args) {
  if (!TestModeAllocationAllowed()) return nullptr;
  return new (std::nothrow) T(std::forward<Args>(args)...);
}
