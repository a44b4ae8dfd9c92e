#pragma once
// What the title and the boot scene reset and read of the battle, the match
// loading, the character select, the practice mode and the dummy recording.
// STAND-IN: replaced by the match rules, the camera and the
// character select; the words held here are cleared, the loaders hold nothing.
#include <cstdint>

#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/MatchLoader.h"
#include "scenes/BattleServices.h"
#include "scenes/StageSelect.h"

// Whether a second human plays: 0 no, 1 a challenger approaches, 2 a challenger
// joined during a one-player battle, 255 both players entered together.
extern uint8_t TwoPlayerEntry;
// The battle camera's position and zoom.
extern float BattleCamera[3];
// Difficulty, damage, rounds to win and time speed of the coming battle.
void SetMatchRules();
// Counts of the calls above since the last ResetBattleStandIns (tests).
struct BattleStandInCalls {
  int setMatchRules;
};
extern BattleStandInCalls BattleStandInCallCounts;
void ResetBattleStandIns();
