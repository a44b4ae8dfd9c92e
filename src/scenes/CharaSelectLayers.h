#pragma once
// The character select screen's layers, each loaded, ticked, drawn and freed on its
// own: the scrolling background with its frame pieces, the timer and the colour
// panels (the ranking screen shows its simple form and the chains too); the chains;
// the light streaks; the rings and sparks at the foot; the icon grid with the
// cursors; the style disks; and the colour grids. A layer that is not loaded ticks
// and draws nothing; a picture that did not load is not drawn.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

struct ColourGridState;

struct CselBackgroundState {
  int loaded;
  int simple;  // no parts sheet, frame pieces, timer or colour panels
  float scroll[2];
  float g;  // brightness
  float o;  // opening level
  float corner;
  float topCentre;
  float topFlash;
  float sidePiece;
  float timerAlpha;
  float panel[2];
};
extern CselBackgroundState CselBackground;

struct ChainRecord {
  int32_t state;  // 0 moving, 1 waiting
  int32_t timer;  // frames in the current state
  float x, y;
  float scroll;
  int32_t picture;  // 0 32 wide, 1 16 wide
  float angle;      // degrees
  int32_t mode;     // 0 bounce, 1 wrap
  float limit;
  float speed;
  int32_t wait;
};
constexpr int kChainCount = 7;
extern ChainRecord Chains[kChainCount];
extern float ChainFade;
extern int ChainsLoaded;

struct StreakRecord {
  int32_t state;  // 0 free, 1 in, 10 hold, 100 out
  int32_t frames;
  float x, y;
  float alpha;
  int32_t cell;  // 0-6
  int32_t hold;
  float speed;
};
constexpr int kStreakCount = 10;
extern StreakRecord Streaks[kStreakCount];
extern int StreaksLoaded;

struct RingRecord {
  int32_t state;  // 0 free, 1 in, 10 hold, 100 out
  int32_t frames;
  float size;
  float growth;
  float alpha;
};
struct SparkRecord {
  int32_t inUse;
  int32_t cell;       // 0-1
  int32_t direction;  // sway direction, -1 or 1
  int32_t frames;
  float rise;
  float phase;  // 0-1
  float speed;
};
constexpr int kRingCount = 4;
constexpr int kSparkCount = 20;
extern RingRecord Rings[kRingCount];
extern SparkRecord Sparks[kSparkCount];
extern int32_t SparkCountdown;
extern int FloorEffectsLoaded;

struct GridCursorAnim {
  int32_t tick;
  int32_t frame;  // 0-9
  int32_t glow;   // 0-511
};
extern GridCursorAnim GridCursorAnims[2];
extern int32_t GridRevealCounter;
extern int IconGridLoaded;

constexpr int32_t kDiskChoosing = 1;
constexpr int32_t kDiskChosen = 100;
constexpr int32_t kDiskBadgeOpening = 1000;
constexpr int32_t kDiskBadgeShown = 1001;
struct StyleDiskState {
  int32_t refresh;
  int32_t state;     // 1 choosing, 100 chosen, 1000 badge opening, 1001 badge shown, other hidden
  int32_t position;  // 0-4
  int32_t frames;
  float angle;       // degrees, 60 per position
  float turnOffset;  // eases toward 0 over 12 frames
  float level;
  float eased;
  float flash;
  int32_t badgeFrame;
  int32_t badgeTick;
  float badgeGlow;
  float badgeX, badgeY;
};
extern StyleDiskState StyleDisks[2];
extern int StyleDisksLoaded;

// The pictures of the layers (null until loaded or when missing).
struct CselPictures {
  TextureHandle bg[2];
  TextureHandle colourMask[2];
  TextureHandle parts;
  TextureHandle chain[2];
  TextureHandle streak;
  TextureHandle ring;
  TextureHandle icons;
  TextureHandle cursor;
  TextureHandle disk[2];
  TextureHandle style;
};
extern CselPictures CselPics;

void LoadCselBackground(int simple);
void TickCselBackground();
void DrawCselBackground();
void FreeCselBackground();
void LoadChains();
void TickChains();
void DrawChains();
void FreeChains();
void LoadStreaks();
void TickStreaks();
void DrawStreaks();
void FreeStreaks();
void LoadFloorEffects();
void TickFloorEffects();
void DrawFloorEffects();
void FreeFloorEffects();
void LoadIconGrid();
void TickIconGrid();
void DrawIconGrid();
void FreeIconGrid();
void LoadStyleDisks();
void TickStyleDisks();
void DrawStyleDisks();
void FreeStyleDisks();

// Icon cell of a character number (-1 none); the RANDOM cell uses icon 29.
int GetSelectIconIndex(int character);
// The timer's colour and text: "%02d.%02d" capped at 99.99, "" without a limit.
uint32_t TimerColour(float seconds, float alpha);
void FormatTimerText(float seconds, char* out, int capacity);

// Colour grids: new target places for colour c's column in front, the others behind.
void SetColourGridTarget(int colour, ColourGridState* grid);
// Puts the side's colour grid on the side's colour: at rest, no pop-out, no RANDOM.
void ResetColourGrid(int side);
// One frame of a side's colour grid: its level toward shown or hidden, then drawn.
void DrawColourGrid(int side, int shown);
// The place of colour slot s of a side's fan (before the slide-in shift).
void ColourSlotPlace(int side, int slot, float* x, float* y);
