#pragma once
// The simulated board as a whole: its frame clock and its reset. The game calls
// BeginFrame once at the start of every frame; it samples the control panels
// (keyboard and game controllers, or the input script) for that frame.
namespace board {

void BeginFrame();
// Frames begun since the board was reset (the frame BeginFrame last began: 0 for
// the first frame; -1 before any).
int FrameNumber();
// Puts every simulated library back to its power-on state and drops the control
// panel's devices (tests; the configuration is kept).
void ResetBoard();

}  // namespace board
