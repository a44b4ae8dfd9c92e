#include "battle/FrameEffects.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the frame-effect commands.

void RunFrameEffects(BattleObject* object) {}

// STAND-IN: replaced by the frame-effect commands.
void RunSoundCommand(BattleObject* object, int number, int sound) {}
