#pragma once
// Input devices: the keyboard, the mouse and up to 16 game controllers opened at
// start-up, the controllers polled once per frame into per-controller summaries,
// and the summaries turned into four per-player pad records through the players'
// pad assignments (which controller and which of its inputs stand for each
// logical pad input). Only the start-up launcher fills the assignments, so in the
// running game the pad records stay neutral; the keyboard and mouse are opened
// and acquired but never read.
#include <cstdint>

#include "host/window.h"
#include "input/input.h"

constexpr int kMaxControllers = 16;
constexpr int kPadPlayers = 4;

// One opened controller, in enumeration order.
struct ControllerSlot {
  input::Device* device;
  input::DeviceInstance instance;  // read once when opened
  input::Capabilities caps;        // read once when opened
  int32_t povCount;                // POV hats; without one the POV stays centred
  input::JoyState state;           // the last poll
};

// One controller as the frame sees it; rebuilt on every poll.
struct ControllerSummary {
  int32_t axes[6];  // X, Y, Z, RX, RY, RZ: raw x 0.1275, about -127 .. 127
  uint32_t pov;     // POV hat 0 in 1/100 degree; 0xFFFF in the low half = centred
  int32_t slider;   // slider 0 x 0.1275
  int32_t unused;
  uint32_t held, notHeld, pressed, released;  // buttons 0 to 31
  uint8_t valid;
};

// Logical pad buttons, in the order of PadAssignment::buttons and of the PadRecord masks.
enum PadButton : int {
  kPadStart, kPadSelect, kPadCross, kPadCircle, kPadSquare, kPadTriangle,
  kPadL1, kPadR1, kPadL2, kPadR2, kPadL3, kPadR3, kPadButtonCount
};

// Assignment codes: which controller input a logical input reads.
enum AssignmentCode : int32_t {
  kAssignNone = 0,
  kAssignButton1 = 1,   // 1 .. 16: controller buttons 1 .. 16 (127 when held)
  kAssignButton16 = 16,
  kAssignPovUp = 17,    // POV digit 7, 8 or 9
  kAssignPovDown = 18,  // 1, 2 or 3
  kAssignPovLeft = 19,  // 1, 4 or 7
  kAssignPovRight = 20, // 3, 6 or 9
  kAssignAxisXPlus = 21,  // 21 .. 32: X, Y, Z, RX, RY, RZ, each (+) then (-)
  kAssignAxisRZMinus = 32,
  kAssignSliderPlus = 33,
  kAssignSliderMinus = 34,
  kAssignCodeCount = 35
};

// Which controller and inputs stand for one player's pad (all zero: no pad).
struct PadAssignment {
  int32_t device;   // controller slot + 1; 0 = none
  char name[256];   // product name as the launcher stored it
  int32_t up, down, left, right;
  int32_t buttons[12];  // PadButton order
  int32_t axes[8];      // left stick up, down, left, right; right stick up, down, left, right
};

// One player's pad this frame.
struct PadRecord {
  int32_t direction;          // numpad digit, 0 none
  int32_t changedDirection;   // the new digit on the frame it changed, else 0
  int32_t releasedDirection;  // the old digit on the frame the direction went to 0, else 0
  int32_t unused;
  int32_t stickLX, stickLY, stickRX, stickRY;  // about -127 .. 127, y positive downwards
  uint32_t held, pressed, released;            // bit i = PadButton i
};

extern ControllerSlot ControllerSlots[kMaxControllers];
extern int ControllerCount;
extern ControllerSummary ControllerSummaries[kMaxControllers];
extern PadAssignment PadAssignments[kPadPlayers];
extern PadRecord PadRecords[kPadPlayers];

// Opens the input system, the keyboard, the mouse and the attached controllers.
// 1, or 0 when the system, the keyboard or the mouse cannot be set up.
int InitInputDevices(host::WindowHandle mainWindow);
// Opens the attached controllers (at most 16) into the slots; the summaries are cleared.
void EnumGameControllers();
// Polls every slot and rebuilds its summary.
void PollInputDevices();
// Once per frame: polls the controllers, then rebuilds the four pad records.
void UpdatePlayerInput();
// The value of one assignment code on controller slot `slot` (0 .. 15); 0 for
// unknown codes and slots.
int32_t ReadAssignedInput(int slot, int32_t code);
// Numpad digit of a POV value.
int PovToDirection(uint32_t pov);
// Rebuilds slot `slot`'s summary from its last state.
void SummariseController(int slot);
// Zeroes the four pad records.
void ClearPadRecords();
// Releases every device and the input system; again, or without a start, nothing happens.
void ReleaseInputDevices();
