/*
 * Keeps one arcade run record per side; a side other than 0 or 1 gives null, and clearing it does
 * nothing.
 */
#include "scenes/BattleServices.h"

#include <algorithm>
#include <cstring>

// STAND-IN: replaced by the arcade progress screens.

namespace {
SideArcadeRun g_sideRuns[2] = {};
}  // namespace

SideArcadeRun* GetSideArcadeRun(int side) { return side == 0 || side == 1 ? &g_sideRuns[side] : nullptr; }

void ClearSideArcadeRun(int side) {
  SideArcadeRun* run = GetSideArcadeRun(side);
  if (!run) return;
  *run = {};
  ClearStoryBattleTable(&run->table);
}
