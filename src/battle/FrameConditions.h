#pragma once
// The frame conditions of the battle objects' frames.
// STAND-IN: replaced by the frame conditions, which do nothing here yet.
#include <cstdint>

struct BattleObject;

// Ends the object for a jump-ending condition of its frame; 1 when it ended.
int EndOnPatternJump(BattleObject* object);

// STAND-IN: replaced by the frame conditions.
// Runs the conditions of pass `pass` of the object's current frame.
void RunFrameConditions(BattleObject* object, int pass);
