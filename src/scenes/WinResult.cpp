#include "scenes/WinResult.h"

#include "scenes/SceneManager.h"

int RunWinResultScene() {
  ChangeScene(SceneId::Title);
  return 0;
}

// STAND-IN: replaced by the win result scene's challenger check.
int CheckArcadeChallenger() { return 0; }
