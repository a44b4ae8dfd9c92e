#pragma once
// The stage list and the held stage.
// STAND-IN: replaced by the stage list, stage data and loading; holds and frees
// nothing.

// Frees the expanded stage; the held stage stays selected.
void FreeStageData();
// Frees the expanded stage and forgets the held one.
void FreeStage();
// Frees the stage list.
void FreeStageList();

#include <cstdint>

// STAND-IN: replaced by the stage list, stage data and loading (the stage's lights and colour factors).
constexpr int kStageLights = 10;
// Lights of the stage: a light at x = LightPos - 512 pixels reaches LightPower pixels.
extern int32_t LightCount;
extern int32_t LightPos[kStageLights];
extern int32_t LightPower[kStageLights];
// Red, green and blue factors of the fighters' colours.
extern float FighterLightFactors[3];
