#include "battle/FrameEffects.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the frame-effect commands.

void RunFrameEffects(BattleObject* object) {}

// STAND-IN: replaced by the frame-effect commands.
void RunSoundCommand(BattleObject* object, int number, int sound) {}
// STAND-IN: replaced by the frame-effect commands (the end of a throw).
void ReleaseReaction(int row, BattleObject* thrown, int flags) {}
void ReleaseHold(BattleObject* grabber, BattleObject* thrown, int time, int flags) {}
