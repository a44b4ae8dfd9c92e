#pragma once
// The challenger, continue and game-over overlays, loaded once at start-up, and the
// per-frame hand-off between the credit loop and the ranking name entry.

// STAND-IN: replaced by the challenger screen's pictures; loads and frees nothing.
void LoadChallengerScreen();
void FreeChallengerScreen();
// The continue and game-over pictures (ContinueScreen.cpp); freed first.
void LoadContinueScreen();
void FreeContinueScreen();

// The challenger-approach animation: started, then ticked and drawn by its caller;
// done at the first tick after 5 s.
// STAND-IN: replaced by the challenger screen; it counts its ticks and draws nothing.
void StartChallengerScreen();
void UpdateChallengerScreen();
void DrawChallengerScreen();
int IsChallengerScreenDone();

// One frame of the player's name entry, driven by the player's menu input (none
// when `active` is 0). A done entry is stored, the bookkeeping written, the slot
// made idle and the player's run cleared -> 120; else 0.
int ProcessNameEntry(int player, int active);
