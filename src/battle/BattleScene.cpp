#include "battle/BattleScene.h"

#include "arcade/Credits.h"
#include "scenes/SceneManager.h"

namespace {
constexpr int kBattleFrames = 1800;
int BattleFrames = 0;
}  // namespace

int RunBattleScene() {
  if (SceneEnterFlag) {
    SceneEnterFlag = 0;
    BattleFrames = 0;
  }
  ++BattleFrames;
  if (AttractBattle) {
    if (CreditAdded[0] || CreditAdded[1] || MayStart[0] || MayStart[1]) {
      TitleSkipIntro = 1;
      ChangeScene(SceneId::Title);
    } else if (BattleFrames > kBattleFrames) {
      ChangeScene(SceneId::Ranking);
    }
  } else if (BattleFrames > kBattleFrames) {
    ChangeScene(SceneId::WinResult);
  }
  return 0;
}

void ReleaseBattle() {}

// STAND-IN: replaced by the battle scene.
void SetCameraZoomStep(int step) {}
