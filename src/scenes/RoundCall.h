#pragma once
// The round call that opens every round (an overlay rendered through two private
// draw lists and targets, with its typed caption) and the fight call that follows
// it and frees the fighters. The battle's particles drive them once per frame; every
// clock steps exactly 1/60 s per update call (the main clocks are the update count
// / 60, so the timelines' breakpoints fall on whole frames).
#include <cstdint>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"

struct RoundCallState {
  float t;  // updates / 60
  int32_t updates;
  float veilAlpha;
  float bandStart;
  float bandAlpha;
  float bandHeight;
  float noiseBandHeight;
  float diskOffset;
  float diskAlpha;
  float textStart;
  float typedChars;
  float glyphTime;
  float programmeStart;
  float programmeY;
  float flicker;
  float flareStart;
  float flareAlpha;
  float flareScale;
  float streakHeight;
  float streakWidth;
  float clusterStart;
  float clusterAlpha;
  float clusterClock;
  int32_t soundOnce[2];
  int32_t done;
  int32_t traced;
};

struct RoundCallCaptionState {
  float clock;  // updates / 60
  int32_t updates;
  float typingClock;
  int32_t typed;  // 0-12
  int32_t glitchStep;  // 0-3
  float glitchTimer;
  float glitchPause;
  int32_t blink;
};

struct FightCallState {
  float t;  // updates / 60
  int32_t updates;
  float holdEnd;
  int32_t glyphRow;
  float glyphAlpha;
  float spread;
  float veilAlpha;
  float noiseAlpha;
  float flashAlpha;
  int32_t soundOnce;
};

// The resources: private lists and targets, pictures.
struct RoundCallResources {
  DrawList listA;  // overlay elements, 10 layers
  DrawList listB;  // noise band
  TextureHandle targetA;  // 640 x 480
  TextureHandle targetB;  // 640 x 160
  TextureHandle stageNames[100];
  TextureHandle disks[2];
  TextureHandle sheet;
  TextureHandle noise;
  TextureHandle flare;
  TextureHandle streak;
  TextureHandle programme[2];
  // The caption's own handles.
  TextureHandle captionEdge;
  TextureHandle captionFont;
  // The fight call's.
  DrawList fightList;
  TextureHandle fightTarget;  // 640 x 160
  TextureHandle fightGlyphs;
  TextureHandle fightNoise;
};

extern RoundCallState RoundCall;
extern RoundCallCaptionState RoundCallCaption;
extern FightCallState FightCall;
extern RoundCallResources RoundCallRes;

int LoadRoundCallTextures();
void FreeRoundCallTextures();
int LoadRoundCallCaption();
void FreeRoundCallCaption();
int LoadFightCallTextures();
void FreeFightCallTextures();

// Clears both overlay lists and puts the overlay state back to its start; the
// disk-cluster start follows the round number then held (winner mode: 0.4 s).
void ResetRoundCall();
// ResetRoundCall and the caption's start; clears the done flag and the fight request.
void StartRoundCall();
void UpdateRoundCall();
void DrawRoundCall();
void UpdateRoundCallCaption();
void DrawRoundCallCaption();

void StartFightCall();
void UpdateFightCall();
void DrawFightCall();
