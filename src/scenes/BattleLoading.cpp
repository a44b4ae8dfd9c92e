#include "scenes/BattleLoading.h"

#include "scenes/SceneManager.h"

int RunBattleLoadingScene() {
  SceneEnterFlag = 0;
  return 0;
}

int RunStoryIntermissionScene() {
  SceneEnterFlag = 0;
  return 0;
}

int RunAttractDemoScene() {
  SceneEnterFlag = 0;
  return 0;
}
