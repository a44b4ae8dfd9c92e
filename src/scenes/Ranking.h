#pragma once
// The ranking screen: the ten best runs of the stored table, the first large with
// its character's portrait, the others as rows on an arc that swings in. After an
// attract cycle it ends by itself after 10 s, at once on a coin or a startable
// player; from the title it scrolls and a button ends it after the first second.
#include <cstdint>

#include "arcade/RankingTable.h"

// The screen's copy of the table, taken on entry (header words 0).
extern RankingTable RankingScreenTable;

// -> 0 running, 1 done, 2 done by a coin or start (attract only).
int RunRankingScene();
void LoadRankingScreen();
void FreeRankingScreen();
void ResetRankingScreen();
void BeginRankingFrame();
void DrawRankingScreen();

// The screen's clock and scroll.
struct RankingScreenState {
  float t;          // seconds shown
  int32_t frames;
  int32_t exitFlag;  // bit 0 a button, bit 31 a coin or startable player
  int32_t scroll;    // 0 or below
};
extern RankingScreenState RankingScreen;

// Fills the screen's table from the loaded bookkeeping (zero rows without one).
void CopyRankingTable();

// The screen's first frame and its end, shared by the ranking scene and the options
// screen's ranking page: the table copied, the screen loaded, the music stopped and
// the screen reset; at the end the screen freed and the music stopped and freed.
void EnterRankingScreen();
void LeaveRankingScreen();

// Layout, for drawing and tests.
struct RankingPoint {
  float x;
  float y;
};
RankingPoint RankingPivot(float t);
struct RankingRowLayout {
  float start;  // seconds
  float p;      // progress 0..1
  float e;      // eased progress
  float angle;  // degrees
  int x;        // anchor
  int y;
  float alpha;  // 0..255
  int layer;    // base layer
};
// Row of place k + 1 (k 1-9).
RankingRowLayout LayoutRankingRow(int k, float t, int scroll);
// The first place's timing from f = t - 2.5 s.
struct TopRankLayout {
  float alpha;      // 0..255
  int glyphX;       // rank glyph, score and initials
  int plateX;       // large name plate
  int lineX;        // the sliding line
  float portraitE;  // the rank glyph's easing, which also places the portrait
  float glow;       // 0..1 white added to the style strip and icon
  bool styleShown;
};
TopRankLayout LayoutTopRank(float t);
// Character number -> name plate index, -1 none (also outside 0-99).
int NamePlateIndex(int character);
// Style -> glyph number of the style strip and icon.
int StyleGlyph(int style);
// The score text: "%08u%02u" of score / 100 and score % 100, negative as 0,
// cut to ten characters.
void FormatRankingScore(int64_t score, char out[11]);
// At most three initials, whether or not a NUL follows.
int RankingInitialsLength(const RankingEntry& entry);
// The two colour digits of a palette (palette + 1, kept to two digits).
void PaletteDigits(int32_t palette, int* tens, int* ones);
