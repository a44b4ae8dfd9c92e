#include "battle/FrameEffects.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the frame-effect commands.

void RunFrameEffects(BattleObject* object) {}
