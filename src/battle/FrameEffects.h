#pragma once
// The frame-effect commands of the battle objects' frames.
// STAND-IN: replaced by the frame-effect commands, which do nothing here yet.
#include <cstdint>

struct BattleObject;

// Runs the effect list of the object's current frame.
void RunFrameEffects(BattleObject* object);
