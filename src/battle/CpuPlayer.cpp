#include "battle/CpuPlayer.h"

// STAND-IN: replaced by the computer player, which loads the slot's patterns.
int LoadCpuPatterns(int slot) { return 1; }

// STAND-IN: replaced by the computer player's input step.
void CpuInputStep(BattleObject* object) {}
// STAND-IN: replaced by the computer player's throw escape.
int CpuThrowEscape(BattleObject* object) { return 0; }
// STAND-IN: replaced by the computer player.
bool CanAutoGuard(const BattleObject* object) { return false; }
