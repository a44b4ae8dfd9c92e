#include "battle/FrameConditions.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the frame conditions.

int EndOnPatternJump(BattleObject* object) {
  return 0;
}

// STAND-IN: replaced by the frame conditions.
void RunFrameConditions(BattleObject* object, int pass) {}
