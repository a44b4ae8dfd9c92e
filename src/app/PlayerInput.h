#pragma once
// Player input records: once per frame the JVS control panel words and the pad
// records become four per-player input records (numpad direction with a change
// bit, a repeating menu copy of it, button and start bytes with held, pressed and
// released bits, stick directions). Everything else reads them: the battle
// through GetInputDirection and GetButtonMask, the menus through the menu
// readers, the credit logic through the start byte.
//
// Directions are numpad digits: 8 up, 2 down, 4 left, 6 right, 7 9 1 3 the
// diagonals, 0 none.
#include <cstdint>

#include "app/InputDevices.h"

// One player's panel, read on demand.
struct PanelInput {
  int32_t direction;  // numpad digit
  int32_t buttons;    // bits 0 to 4: buttons A to E
  int32_t start;      // 1 while held
};

// Bits of a button byte, of `start` and of the direction bytes.
enum : uint8_t {
  kInputHeld = 0x01,
  kInputPressed = 0x02,
  kInputReleased = 0x04,
  kInputChanged = 0x80,  // direction bytes: changed (menu copy: or repeating)
  kDirectionDigit = 0x0F,
};

// Button bytes: 0 to 4 panel buttons A to E; 5, 6, 7 the chord buttons; 9 select.
constexpr int kInputButtons = 32;
constexpr int kMenuButtons = 12;  // bytes that the menu masks report

struct InputRecord {
  uint8_t direction;          // digit in bits 0-3; bit 7 on the frame it changed
  uint8_t buttons[kInputButtons];
  uint8_t start;
  uint8_t menuDirection;      // `direction`, bit 7 also on the repeat frames
  int32_t directionFrames;    // frames since the digit last changed
  uint8_t stickDirection[2];  // left, right stick digit; bit 7 when it changed
};

// Kept by the battle per fighter: bits 0-4 panel button went down this frame,
// bits 12-16 panel button is down.
using ButtonHoldState = uint32_t;

// One source button standing for several target buttons; the table ends with a
// row whose source is 0xFF.
struct ButtonChordRow {
  uint8_t source;
  uint8_t targetCount;
  uint8_t targets[3];
};

extern InputRecord InputRecords[4];
extern const uint8_t FacingMirrorTable[10];
extern const uint8_t PointInvertTable[10];
extern const uint32_t PadButtonMasks[kMenuButtons];
extern const ButtonChordRow ButtonChordTable[4];

// Player 0 or 1's panel from the arcade context; zeros for other players.
void ReadPanelSwitches(int player, PanelInput* out);
// Numpad digit of a stick at (x, y), y positive downwards; 64 is the threshold.
int StickDigit(int32_t x, int32_t y);
// Digit of a pad record's stick 0 (left) or 1 (right).
int StickToDirection(int stick, const PadRecord* pad);
// Builds the four records; once per frame.
void SamplePads();

// Menu readers. Masks have bit i for button byte i (0 to 11). Null outputs are
// skipped. The outputs are only added to unless a reader says it clears them.
void ReadMenuInput(const InputRecord* record, uint8_t* direction, uint32_t* pressed, uint32_t* held,
                   int keepNeutral);
void ReadMenuPressed(uint8_t* direction, uint32_t* pressed, const InputRecord* record);
// Clears the outputs, then reads all four players.
void ReadAnyMenuInput(uint32_t* held, uint8_t* direction, uint32_t* pressed);
// The held direction (not an event) when `direction` holds 0, and the masks.
void ReadPadState(uint8_t* direction, const InputRecord* record, uint32_t* held, uint32_t* pressed);
// Clears the outputs, then reads the players that may drive menus in the game mode.
void ReadAllowedMenuInput(uint8_t* direction, uint32_t* pressed, uint32_t* held);

// The battle's button events of one slot for panel buttons 0 to 4 (with chords).
void GetButtonMask(uint32_t* released, int slot, ButtonHoldState* hold);
// A fighter's direction: inverted when `invert` is non-zero, mirrored when
// `facing` is 1; then GetButtonMask for the slot.
void GetInputDirection(uint8_t* direction, int slot, ButtonHoldState* hold, uint32_t* released, int facing,
                       int invert);
// The same translation of the right stick's digit; no button events.
void GetStickInputDirection(int slot, uint8_t* direction, int facing, int invert);

// The operator's switches, from the JVS nodes, the board's push switches or pad 0.
int IsTestSwitchOn();
int IsServiceSwitchOn();
