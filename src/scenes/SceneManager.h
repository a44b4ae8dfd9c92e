#pragma once
// The scene manager's entry points the frame calls.
// STAND-IN: the game's start-up and release of the common data the built subsystems
// need, and one empty boot scene; the real scene manager replaces it.
#include <cstdint>

enum class SceneId : int32_t { Boot = 0, Battle = 1, Title = 2, Quit = 255 };

extern SceneId CurrentScene;
// 1 while the attract demo runs (its sound follows the settings' DemoSound).
extern int AttractDemoFlag;

int InitGame();
int DispatchScene();
void ReleaseCommonData();
