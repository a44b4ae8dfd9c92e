#include "scenes/RouteMap.h"

#include "scenes/SceneManager.h"

int RunNextStageScene() {
  SceneEnterFlag = 0;
  return 0;
}
