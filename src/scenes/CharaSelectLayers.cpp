#include "scenes/CharaSelectLayers.h"

void LoadCselBackground(int simple) {}
void TickCselBackground() {}
void DrawCselBackground() {}
void FreeCselBackground() {}
void LoadChains() {}
void TickChains() {}
void DrawChains() {}
void FreeChains() {}

// STAND-IN: replaced by the character select presentation layers' colour grids
int ResetColourGridCalls[2] = {};
void ResetColourGrid(int side) {
  if (side == 0 || side == 1) ++ResetColourGridCalls[side];
}
