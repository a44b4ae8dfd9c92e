#include "scenes/DevMenu.h"

#include "scenes/SceneManager.h"

int RunDevSceneMenu() {
  SceneEnterFlag = 0;
  return -1;
}
