#include "scenes/CharaSelect.h"

#include "scenes/SceneManager.h"

int CharaSelectFrame() {
  SceneEnterFlag = 0;
  return 0;
}
