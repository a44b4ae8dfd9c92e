#pragma once
// The win result scene after a battle.
// STAND-IN: replaced by the win result scene and post-battle menu; it goes to the
// title at once.

int RunWinResultScene();

// STAND-IN: replaced by the win result scene's challenger check; no challenger.
int CheckArcadeChallenger();
