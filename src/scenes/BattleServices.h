#pragma once
// The screens' records the battle reads and writes: the side's arcade run as far as
// the battle's tables use it. The practice records come with Practice.h, the HUD's
// hit messages and life flash with ComboDisplay.h, the winner banner's figures with
// Banners.h, the story view shake with StoryPlayer.h.
// STAND-IN: replaced by the arcade progress screens, which keep this record themselves.
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "battle/StoryBattleTable.h"
#include "scenes/ComboDisplay.h"
#include "scenes/Practice.h"

// The side's arcade run as the battle's tables use it.
struct SideArcadeRun {
  int32_t stageIndex;
  int32_t exTables;     // 1: the run uses the Ex story tables
  int32_t runFinished;  // 1 finished
  StoryBattleTable table;
};
SideArcadeRun* GetSideArcadeRun(int side);
void ClearSideArcadeRun(int side);
