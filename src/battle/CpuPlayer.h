#pragma once
// The computer player's pattern files.
// STAND-IN: replaced by the computer player, which loads the slot's patterns.

// Loads the computer-player patterns of the slot's character; 1 (nothing loads yet).
int LoadCpuPatterns(int slot);

struct BattleObject;
// STAND-IN: replaced by the computer player (its input step writes no input yet).
void CpuInputStep(BattleObject* object);
// STAND-IN: replaced by the computer player (it escapes no throw yet); 1 to escape.
int CpuThrowEscape(BattleObject* object);
// STAND-IN: replaced by the computer player.
// The computer fighter guards this contact by itself.
bool CanAutoGuard(const BattleObject* object);
