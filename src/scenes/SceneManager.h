#pragma once
// The scene manager's entry points the frame calls.
// STAND-IN: one empty boot scene; the real scene manager replaces it.
#include <cstdint>

enum class SceneId : int32_t { Boot = 0, Battle = 1, Title = 2, Quit = 255 };

extern SceneId CurrentScene;

int InitGame();
int DispatchScene();
void ReleaseCommonData();
