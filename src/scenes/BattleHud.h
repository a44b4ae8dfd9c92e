#pragma once
// The battle HUD: per side the point fighter's face, life bar with its red part and
// combo trail, dial, guard and circuit gauges, badge, round-win marks and counters;
// the timer block in the top centre; the score and win captions. The gauges ease
// from a per-slot model toward the fighters' values. Also the HUD's sheets and each
// player's face, colour swatch and cut-in pictures.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

constexpr int kHudGaugeSheets = 10;

// One per fighter slot; cleared at a match's first round, kept between rounds.
struct HudGaugeRecord {
  int32_t maxLife;
  float lifeTarget, lifeShown;
  float redTarget, redShown;
  int32_t flash;  // frames left of the life flash, from 24
  float trailTarget, trailShown;
  int32_t guardState;  // 2 broken
  float guardFraction;
  float guardQuality;
  int32_t circuitMode;
  float meterTarget, meterShown;
  int32_t meterRaw;
  int32_t style, palette;
  float dialAngle;  // degrees
  int32_t dialFlag;
  float dialFade;
  int32_t secondGauge;  // 1 while the second gauge runs
};
extern HudGaugeRecord HudGauges[4];

// A player's pictures: face, colour swatch, five cut-ins and a spare (index 5, never
// loaded); the character's TagType decides whose cut-ins a slot shows.
struct HudPlayerTextureSet {
  TextureHandle face;
  TextureHandle swatch;
  TextureHandle cutIns[6];
  int32_t tagType;
};
extern HudPlayerTextureSet HudPlayerTextures[4];

extern TextureHandle HudGaugeSheets[kHudGaugeSheets];
extern TextureHandle HudComboSheets[2];
// Loaded with the HUD for the demo overlay, the stage's super-move backdrop, the
// battle's fades and the practice input display.
extern TextureHandle DemoOverlayTexture;
extern TextureHandle Flare00;
extern TextureHandle FadeBlackTexture;
extern TextureHandle MonitorTexture;

// The round time in seconds the timer shows; -1 without a timer.
extern float HudRoundTime;
// The dials' fade while a heat stop holds the timer, 0..1.
extern float HudHeatFade;

// -> 1.
int LoadHudTextures();
void FreeHudTextures();
// Loader thread: frees the slot's pictures, then loads face, swatch and cut-ins of
// the character-list entry in the colour -> 1.
int LoadPlayerHudTextures(int player, int chara, int colour);
void FreePlayerHudTextures(int player);
void FreeAllPlayerHudTextures();
// The cut-in picture (0-4; 5 the spare) of a slot, or of its side's lead slot for a
// TagType 2 or 3 character; null outside slots 0-3 and pictures 0-5.
TextureHandle GetCutInTexture(int slot, int index);

// meterRaw = value; meterTarget = value / maximum within 0..1, 0 for a maximum of 0.
void SetGaugeFraction(HudGaugeRecord* record, int32_t value, int32_t maximum);
// The shown value one step toward the target: a quarter of the gap, at least `down`
// when falling and `up` when rising, never past the target.
float ApproachGaugeValue(float shown, float target, float divisor = 4.0f, float down = 0.002f, float up = 0.005f);

// The gauge records and the arcade meter grants, at a match's first round.
void ResetHudGauges();

// One battle frame of the HUD.
void RunBattleHud();
void ApplyPracticeGauges();
void GrantArcadeMeter();
void UpdateGaugeModel();
void DrawHudGauges();
void DrawGuardGauge(int slot);
void DrawCircuitGauge(int slot);
void DrawPlayerBadge(int slot);
void DrawHudFace(int slot);
void DrawTimerBlock();
void DrawWinsCaption(int side);

// Text and digits.
void DrawRoundTimer(int y, int grey, int layer);
void DrawGaugePercent(int y, int x, int tenths, int layer);
void DrawSmallGlyphText(int advance, int x, int y, const char* text, int layer);
void DrawScoreAndWins(int x, int y, uint32_t score, int side);

// A cell of a sheet: nothing when the sheet is missing or the source rectangle (a
// negative width mirrors it) leaves the picture.
void DrawHudCell(TextureHandle sheet, int x, int y, int width, int height, int sourceX, int sourceY,
                 int sourceWidth, int sourceHeight, uint32_t argb, uint32_t specular, int layer);
