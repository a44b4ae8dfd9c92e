#pragma once
// The battle scene: one frame of scene 1, and what is freed when it is left.
// STAND-IN: replaced by the battle scene and its passes. It draws nothing; an
// attract battle goes to the ranking after 1800 frames, or to the title with its
// intro skipped once a credit is added or a player may start; any other battle goes
// to the win result after 1800 frames.

// One battle frame -> 0.
int RunBattleScene();
// Frees what the battle scene loaded; run once by the scene manager the frame after
// the battle was left.
void ReleaseBattle();

// STAND-IN: replaced by the battle scene.
void SetCameraZoomStep(int step);
