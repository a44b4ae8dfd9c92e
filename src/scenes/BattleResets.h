#pragma once
// What the title and the boot scene reset and read of the battle, the match
// loading, the character select, the practice mode and the dummy recording.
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
// The battle camera put back at the origin as the title leaves it: the shown point,
// its base and its target 0. The zoom keeps its value, so a story scene drawn before
// the next battle's camera reset still has a view.
void ZeroBattleCamera();
// TwoPlayerEntry and the select input switches cleared, the camera zeroed (tests).
void ResetSharedBattleWords();
