#pragma once
// The battle loading (VS) scene, the story intermission and the attract demo.
// STAND-IN: replaced by the battle loading, attract demo and story intermission
// scenes; each draws nothing and stays.

int RunBattleLoadingScene();
int RunStoryIntermissionScene();
// -> -1 once the demo battle is loaded (the battle follows).
int RunAttractDemoScene();
