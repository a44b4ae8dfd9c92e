#pragma once
// What the title and the boot scene reset and read of the battle, the match
// loading, the character select, the practice mode and the dummy recording.
// STAND-IN: replaced by the stage list, the camera and the character select; the
// words held here are cleared, the loaders hold nothing.
#include <cstdint>

#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/MatchLoader.h"
#include "scenes/BattleServices.h"

// Whether a second human plays: 0 no, 1 a challenger approaches, 2 a challenger
// joined during a one-player battle, 255 both players entered together.
extern uint8_t TwoPlayerEntry;
// The character select's four input switches.
extern uint8_t SelectInputEnabled[4];
// The battle camera's position and zoom.
extern float BattleCamera[3];
// Reads the stage list.
void LoadStageList();
// Counts of the call above since the last ResetBattleStandIns (tests).
struct BattleStandInCalls {
  int loadStageList;
};
extern BattleStandInCalls BattleStandInCallCounts;
void ResetBattleStandIns();
