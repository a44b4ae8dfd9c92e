#pragma once
// What the title and the boot scene reset and read of the battle, the match
// loading, the character select, the practice mode and the dummy recording.
// STAND-IN: replaced by the camera and the character select; the words held here
// are cleared.
#include <cstdint>

#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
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
// Clears the words above (tests).
void ResetBattleStandIns();
