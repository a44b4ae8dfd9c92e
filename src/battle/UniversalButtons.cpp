#include "battle/UniversalButtons.h"

// STAND-IN: replaced by the universal button actions, which handle nothing yet.
int RunUniversalButtons(PlayerSlot* slot, BattleObject* object) { return 0; }
