#include "scenes/Options.h"

#include "scenes/SceneManager.h"

int RunOptionsScene() {
  SceneEnterFlag = 0;
  return 0;
}
