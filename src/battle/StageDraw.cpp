#include "battle/StageDraw.h"

// STAND-IN: replaced by the stage animation and drawing.
uint8_t StageEffectActive[kStageEffectNumbers] = {};
