#include "scenes/TitleScene.h"

#include "scenes/SceneManager.h"

int RunTitleScene() {
  SceneEnterFlag = 0;
  return 0;
}
