#include "battle/BattleScene.h"

#include <algorithm>

#include "arcade/Credits.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/EffectObjects.h"
#include "battle/FrameEffects.h"
#include "battle/HitApplication.h"
#include "battle/StateMachine.h"
#include "Dxtools/Kvt6Data.h"
#include "battle/Stage.h"
#include "Dxtools/CellTextureCache.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleHud.h"
#include "scenes/BattleServices.h"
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
int32_t SparkFreeze = 0;
int32_t SparkFlag = 0;
int32_t ThrowMade = 0;
// STAND-IN: replaced by the battle scene.
int32_t BattleCycleCounter = 0;
uint8_t BattleFrameAdvanced = 0;
int32_t BattleLogicFrames = 0;
uint8_t CameraEdgeReached = 0;

namespace {

constexpr int32_t kStageViewEdge = 67584;
constexpr int32_t kHalfView = 40960;
constexpr int32_t kCameraTopLimit = -43520;

void CountDown(int32_t& v) {
  if (v != 0) {
    --v;
    StopActive = 1;
  }
}

}  // namespace

void TickBattleTimers() {
  BattleFrameAdvanced = 0;
  if (Paused == 1) return;
  if (PendingFreeze != 0) Freeze = PendingFreeze;
  AllObjectsAct = 0;
  if (!PreFightLock) ++BattleFrame;
  const bool logicFrame = SlowMotion == 0 || BattleFrame % 3 == 0;
  if (JudgeState == 0 && !PreFightLock && logicFrame) {
    ++RoundFrames;
    ++MatchFrames;
    if (HumanSide < 2) ++SideArcadeProgress[HumanSide].battleTime;
  }
  StopActive = 0;
  if (Freeze > 0) {
    --Freeze;
    StopActive = 1;
  }
  for (StopRecord& r : StopRecords) {
    if (Freeze == 0) {
      CountDown(r.stopFrames);
      CountDown(r.stopSubFrames);
    }
    for (int i = 0; i < kEffectTimers; ++i) {
      if (i < kEffectTimers / 2 && FinishHold) continue;
      if (r.effectTimers[i] != 0) {
        CountDown(r.effectTimers[i]);
        ++r.effectCounters[i];
      }
    }
  }
  if (FinishHold) --FinishHold;
  if (SlowMotion != 0 && FinishHold == 0) --SlowMotion;
  if (PendingSlowMotion != 0) {
    SlowMotion = PendingSlowMotion;
    PendingSlowMotion = 0;
  }
  if (StageFreezeTimer > 0) --StageFreezeTimer;
  if (JudgeWait > 0) --JudgeWait;
  if (ScreenShake > 0) --ScreenShake;
  if (SlowMotion == 0 || BattleFrame % 3 == 0) {
    ++BattleLogicFrames;
    BattleFrameAdvanced = 1;
  }
}

int ExitBattleScene() {
  if (EndReason == 0) return 0;
  SceneEnterFlag = 1;
  if (EndReason == 255) {
    RoundIndex = (RoundIndex + 1) % 9;
    EndReason = 0;
    return 0;
  }
  if (EndReason == 254) {
    GameMode = GameMode::VsPlayer;
    Challenger = 2;
    ChangeScene(SceneId::CharaSelect);
    FreeStage();
    FreeAllPlayerHudTextures();
    FlushCellTextureCache();
    return 1;
  }
  ArcadeProgress& run = SideArcadeProgress[HumanSide < 2 ? HumanSide : 0];
  SceneId next = SceneId::Battle;
  switch (GameMode) {
    case GameMode::VsPlayer:
    case GameMode::Arcade:
    case GameMode::VsCpu:
    case GameMode::TagBattle:
    case GameMode::TeamBattle:
      if (AttractBattle) {
        next = EndReason == 100 ? SceneId::Title : SceneId::Ranking;
        if (EndReason == 100) TitleSkipIntro = 1;
      } else if (EndReason == 2) {
        if (!(PracticeFlags & 1) && Challenger == 0) {
          next = SceneId::CharaSelect;
        } else {
          run.stageIndex = run.battleCount;
          next = SceneId::WinResult;
        }
      } else if (EndReason == 3) {
        ++run.stageIndex;
        next = SceneId::NextStage;
      } else if (EndReason == 4) {
        next = SceneId::VsLoading;
      } else if (EndReason == 13) {
        run.stageIndex = run.battleCount;
        StoryKind = kStoryEnding;
        next = SceneId::Story;
      } else {
        next = SceneId::WinResult;
      }
      break;
    case GameMode::OneRoundArcade:
      next = SceneId::WinResult;
      if (EndReason == 1 && Winner == HumanSide) {
        ++run.stageIndex;
        if (run.stageIndex < run.battleCount) next = SceneId::VsLoading;
      }
      break;
    default:
      break;  // the battle restarts
  }
  ChangeScene(next);
  if (next != SceneId::WinResult) FreeStage();
  FreeAllPlayerHudTextures();
  FlushCellTextureCache();
  return 1;
}

void RecoverStuckState(BattleObject* f) {
  if (!f) return;
  constexpr int kReleaseRow = 7;
  constexpr int kFallPattern = 26;
  if (f->heldByThrow) {
    BattleObject* holder = f->spawner;
    if (!holder || holder->kind == kObjectFighter) return;
    int cursor = 0;
    if (NextEffectHolding(&cursor, f)) return;
    const BattleObject* control = holder->kind >= kObjectChildFirst && holder->rootOwner ? holder->rootOwner : holder;
    if (CurrentStatus(control).ASMV == 0) return;
    f->x += f->holdOffsetX;
    f->y = std::min(f->y + f->holdOffsetY, 0);
    f->holdOffsetX = f->holdOffsetY = 0;
    f->pattern = f->requestedPattern = kFallPattern;
    f->frame = f->frameTimer = 0;
    ReleaseReaction(kReleaseRow, f, 0);
    ReleaseHold(holder, f, 20, 0);
    return;
  }
  if (f->reactionTimer >= 0 || CurrentStatus(f).ASSS != kStanceAirborne) return;
  if (f->vx || f->vy || f->ax || f->ay || f->addVx || f->addVy || f->setAx || f->setAy) return;
  SetHitReaction(kReleaseRow, f, 0, f->facing, 1, 0);
  if (f->requestPriority < 0) {
    f->requestedPattern = kFallPattern;
    f->requestPriority = 0;
    f->requestTaken = 0;
  }
}

void ResetCameraEffects() {
  CameraZoom = CameraZoomTarget = 1.0f;
  CameraX = CameraY = CameraBaseX = CameraBaseY = CameraTargetX = CameraTargetY = 0;
  CameraDeltaX = CameraDeltaY = 0;
  ZoomSettleFrames = 0;
  CameraSnap = CameraHold = 0;
  CameraEdgeReached = 0;
  CameraFocusSlot = 255;
  ScreenShake = ScreenShakeKind = 0;
}

int32_t SetCameraZoomStep(int32_t step) {
  if (step == 0 || step == 1) {
    CameraZoom = CameraZoomTarget = step == 0 ? 1.0f : kCameraZoomMin;
    CameraSnap = 1;
    return 0;
  }
  CameraSnap = 2;
  return step - 1;
}

void ClampCameraX(int32_t x) {
  const int32_t w = static_cast<int32_t>(1.0f / CameraZoom * static_cast<float>(kHalfView));
  CameraEdgeReached = 0;
  if (x <= w - kStageViewEdge) {
    x = w - kStageViewEdge;
    CameraEdgeReached = 1;
  } else if (x >= kStageViewEdge - w) {
    x = kStageViewEdge - w;
    CameraEdgeReached = 2;
  }
  CameraTargetX = x;
}

int32_t ClampCameraY(int32_t y) {
  const float limit = CameraZoom == 1.0f ? static_cast<float>(kCameraTopLimit)
                                         : -((1.0f / CameraZoom - 1.0f) * -61440.0f) + kCameraTopLimit;
  const int32_t v = std::max(static_cast<int32_t>(limit), y);
  CameraTargetY = v > 0 ? 0 : v;
  return CameraTargetY;
}
