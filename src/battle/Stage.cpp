#include "battle/Stage.h"

void FreeStageData() {}
void FreeStage() {}
void FreeStageList() {}

// STAND-IN: replaced by the stage list, stage data and loading (the stage's lights and colour factors).
int32_t LightCount = 0;
int32_t LightPos[kStageLights] = {};
int32_t LightPower[kStageLights] = {};
float FighterLightFactors[3] = {1.0f, 1.0f, 1.0f};
