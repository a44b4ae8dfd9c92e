#pragma once
// The simulated control panels: two players' sticks and buttons wired to the JVS
// I/O board, and the board's TEST and SERVICE push switches. Each frame they are
// read from the keyboard (mapping in [Keys]) and up to two SDL game controllers
// (the first to player 1, the second to player 2, mapping in [Pad]), or, when
// [Run] InputScript names a file, from that script alone.
#include <cstdint>
#include <string>
#include <vector>

namespace board {

// Input ids: per player p (0, 1) the id p * kPlayerInputs + the input below; then
// the board's push switches and the I/O board's own test input.
enum PanelInput : int {
  kInUp, kInDown, kInLeft, kInRight, kInB1, kInB2, kInB3, kInB4, kInB5,
  kInStart, kInService, kInCoin, kPlayerInputs
};
constexpr int kInTest = 2 * kPlayerInputs;   // board push switch TEST
constexpr int kInBoardService = kInTest + 1;  // board push switch SERVICE
constexpr int kInIoTest = kInTest + 2;        // the I/O board's test input
constexpr int kInputCount = kInTest + 3;

// "P1_UP", ..., "P2_COIN", "TEST", "SERVICE", "IO_TEST"; -1 for any other name.
int InputIdFromName(const std::string& name);
const char* InputName(int id);

struct PanelState {
  // JVS switch words: bit 15 start, 14 service, 13 up, 12 down, 11 left, 10 right,
  // 9 to 5 push buttons 1 to 5.
  uint16_t word[2] = {0, 0};
  bool coin[2] = {false, false};
  bool test = false;     // push switch TEST
  bool service = false;  // push switch SERVICE
  bool ioTest = false;   // I/O board test input (system switch byte bit 7)
};

// The panel state from a set of held inputs (bit id of `held`).
PanelState PanelFromInputs(uint64_t held);
// The panel state of the current frame.
const PanelState& CurrentPanel();
// Reads the panels for a new frame (BeginFrame).
void SamplePanels();
// Test hook: the frames that follow use `state` instead of the devices; null
// returns to the devices or the script.
void OverridePanel(const PanelState* state);

// One line of an input script: from `frame` on, `held` is held for `duration` frames.
struct ScriptEvent {
  int frame = 0;
  uint64_t held = 0;
  int duration = 1;
};
// Parses "FRAME INPUT[+INPUT...] [DURATION]" lines, '#' comments. Bad lines are
// skipped and described in `errors` (one line each).
std::vector<ScriptEvent> ParseInputScript(const std::string& text, std::string* errors);
// What the script holds at `frame`.
uint64_t ScriptInputsAt(const std::vector<ScriptEvent>& events, int frame);

}  // namespace board
