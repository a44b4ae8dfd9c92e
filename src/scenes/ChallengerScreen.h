#pragma once
// The challenger, continue and game-over overlays, loaded once at start-up.
// STAND-IN: replaced by the challenger, continue and game-over screens; loads and
// frees nothing.

void LoadChallengerScreen();
void FreeChallengerScreen();
void LoadContinueScreen();
void FreeContinueScreen();
