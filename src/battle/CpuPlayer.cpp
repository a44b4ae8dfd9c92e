#include "battle/CpuPlayer.h"

// STAND-IN: replaced by the computer player, which loads the slot's patterns.
int LoadCpuPatterns(int slot) { return 1; }

// STAND-IN: replaced by the computer player.
bool CanAutoGuard(const BattleObject* object) { return false; }
