#pragma once
// Stage animation and drawing.
// STAND-IN: replaced by the stage animation and drawing; no stage effect is active.
#include <cstdint>

constexpr int kStageEffectNumbers = 64;
// 1 for the effect-timer numbers the stage effects visited this frame.
extern uint8_t StageEffectActive[kStageEffectNumbers];
