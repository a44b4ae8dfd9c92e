#pragma once
// The VS screen shown while a match loads: the background movie, both fighters'
// portraits sliding in behind a white flash, their large names, per-side cut-ins
// swept by black bands and composed in off-screen targets, and two information
// panels (name, colour number and swatch, style, command lines). It runs on its own
// clock, taken from the movie while it plays, and is done at 9.4 s.
#include <cstdint>

constexpr float kVsDuration = 9.4f;
constexpr int kVsNameChars = 32;

struct VsScreenEntry {
  int32_t character;
  int32_t hidden;  // 1: shown as an unrevealed opponent
  char name[kVsNameChars];  // the character list Name, NUL-terminated
  int32_t controller;
  int32_t recordIndex;
  int32_t palette;
  int32_t style;
};

// Entries 0 and 1: the left (side 0) and right (side 1) fighter.
struct VsScreenParamsRecord {
  int32_t entryCount;
  VsScreenEntry entries[4];
};
extern VsScreenParamsRecord VsScreenParams;

extern float VsClock;
extern int32_t VsDone;  // 1 once VsClock reached 9.4
extern int32_t VsFrameCounter;

// Loads everything and starts the movie; its result is not used.
int InitVsScreen();
// Advances the clocks and builds the cut-in lists.
void TickVsScreen();
// Submits the frame.
void DrawVsScreen();
// Frees everything InitVsScreen made and destroys the movie object.
void FreeVsScreen();

// The command-line row of a style: {0, 1, 2, 3, 0, 0, 0, 0, 3, 3}; others row 0.
int VsStyleRow(int style);

// A panel row's slide at fraction u (0-1) of the panel time: x offset and alpha.
struct VsPanelSlide {
  int offset;
  int alpha;
};
VsPanelSlide PanelSlide(int side, int row, float u);
