#pragma once
// The character select screen's background and moving chains, shown in their
// simple form behind the ranking screen too.
// STAND-IN: replaced by the character select presentation layers; loads, ticks and
// draws nothing.

void LoadCselBackground(int simple);
void TickCselBackground();
void DrawCselBackground();
void FreeCselBackground();
void LoadChains();
void TickChains();
void DrawChains();
void FreeChains();

// STAND-IN: replaced by the character select presentation layers' colour grids
// Puts the side's colour grid back on the side's colour (called on a new character).
void ResetColourGrid(int side);
// Calls of ResetColourGrid per side since the program started (tests).
extern int ResetColourGridCalls[2];
