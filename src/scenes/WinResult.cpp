#include "scenes/WinResult.h"

#include "scenes/SceneManager.h"

int RunWinResultScene() {
  ChangeScene(SceneId::Title);
  return 0;
}
