#include "scenes/BootScene.h"

#include "scenes/SceneManager.h"

int RunBootScene() {
  SceneEnterFlag = 0;
  return 0;
}

int RunArcadeEndingScene() {
  SceneEnterFlag = 0;
  return 0;
}

int RunShowSplash() {
  SceneEnterFlag = 0;
  return 0;
}
