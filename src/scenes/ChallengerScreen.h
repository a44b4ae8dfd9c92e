#pragma once
#include <cstdint>
// The challenger, continue and game-over overlays, loaded once at start-up, and the
// per-frame hand-off between the credit loop and the ranking name entry.

// The challenger pictures; freed first.
void LoadChallengerScreen();
void FreeChallengerScreen();
// The continue and game-over pictures (ContinueScreen.cpp); freed first.
void LoadContinueScreen();
void FreeContinueScreen();

// The challenger-approach animation: started (music 81, the silhouettes shuffled),
// then ticked and drawn by its caller; done at the first tick after 5 s.
extern float ChallengerClock;
extern int ChallengerSilhouetteOrder[24];
constexpr int kChallengerMusic = 81;
// The values each tick derives from the clock (0 until their start).
struct ChallengerValues {
  float emblem, flare, rippleAlpha, noiseTime, lineTime, silhouetteTime, titleTime, titleSqueeze;
};
extern ChallengerValues ChallengerDerived;
// Emblem pictures that loaded.
extern int ChallengerEmblemCount;
void StartChallengerScreen();
void UpdateChallengerScreen();
void DrawChallengerScreen();
int IsChallengerScreenDone();

// One frame of the player's name entry, driven by the player's menu input (none
// when `active` is 0). A done entry is stored, the bookkeeping written, the slot
// made idle and the player's run cleared -> 120; else 0.
int ProcessNameEntry(int player, int active);
