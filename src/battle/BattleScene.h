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

#include <cstdint>
// STAND-IN: replaced by the battle scene (the spark freeze and spark flag of the
// circuit spark, the throw-made flag of a caught throw).
extern int32_t SparkFreeze;
extern int32_t SparkFlag;
extern int32_t ThrowMade;
// STAND-IN: replaced by the battle scene (the battle-cycle counter).
extern int32_t BattleCycleCounter;
