#include "battle/BattleScene.h"

#include "arcade/Credits.h"
#include "battle/BattleCamera.h"
#include "battle/BattleState.h"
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

uint8_t BattleFrameAdvanced = 0;

// STAND-IN: replaced by the battle scene's camera operations (the clamps keep the view inside the stage).
void ClampCameraX(int32_t x) { CameraTargetX = x; }

int32_t ClampCameraY(int32_t y) {
  CameraTargetY = y;
  return y;
}

// STAND-IN: replaced by the battle scene's camera operations.
void ResetCameraEffects() {
  CameraZoom = CameraZoomTarget = 1.0f;
  CameraX = CameraY = CameraBaseX = CameraBaseY = CameraTargetX = CameraTargetY = 0;
  CameraDeltaX = CameraDeltaY = 0;
  ZoomSettleFrames = 0;
  CameraSnap = CameraHold = 0;
  CameraFocusSlot = 255;
  for (uint8_t& b : CameraTrackMask) b = 1;
  ScreenShake = ScreenShakeKind = 0;
}
