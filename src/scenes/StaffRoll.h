#pragma once
// The staff roll: credit strips cut from ten 512-pixel-wide pages scroll up over the
// host's picture as .\grp\ending\staffroll.txt lists them, then the logo fades in and
// the roll ends in a white flash. One global roll; the story player (XR, ED) and the
// developer test drive it.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

constexpr int kStaffRollLines = 200;
constexpr int kStaffRollPages = 10;
// StaffRollState values.
constexpr int32_t kStaffRollScrolling = 0;
constexpr int32_t kStaffRollCreditsDone = 10;
constexpr int32_t kStaffRollLogo = 100;
// StaffRollInput bits.
constexpr uint32_t kStaffRollSkip = 1u;
constexpr uint32_t kStaffRollFast = 1u << 31;

struct StaffRollLine {
  int32_t page;  // TPage; negative ends the list
  int32_t xShift;
  int32_t texV;
  int32_t texH;
  int32_t nextYPos;
};

struct StaffRollRecord {
  int32_t endRequested;
  StaffRollLine lines[kStaffRollLines];
  float dimTarget;
  float dim;
  float speed;
  TextureHandle pages[kStaffRollPages];
  TextureHandle logo;
  int32_t state;  // StaffRollState
  float time;     // seconds
  int32_t frameCounter;
  float logoStart;
  uint32_t input;  // StaffRollInput
  int32_t logoShown;
  int32_t finished;
  float scroll;
};
extern StaffRollRecord StaffRoll;

// Every field to its reset value; the pictures are untouched.
void ResetStaffRoll();
// Loads the eleven pictures and reads staffroll.txt into the line table.
void LoadStaffRoll();
// Reads a staffroll.txt text into the line table and the speed (the pictures untouched).
void ReadStaffRollText(const char* text);
// Advances the clock and applies the input of this step.
void StepStaffRoll();
// Queues this frame's sprites and makes the state changes that depend on drawing.
void DrawStaffRoll();
// Frees the pages and the logo.
void FreeStaffRoll();
