#include "scenes/BattleResets.h"

uint8_t TwoPlayerEntry = 0;
uint8_t SpecialArcade = 0;
uint8_t SelectInputEnabled[4] = {};
uint8_t InputRecordFlags = 0;
int32_t BattlePaused = 0;
float BattleCamera[3] = {};
PracticeRecoverySettings TrainingRecovery = {};
BattleStandInCalls BattleStandInCallCounts = {};

void ReleaseFighters() { ++BattleStandInCallCounts.releaseFighters; }
void ReleasePlayerSounds(int) { ++BattleStandInCallCounts.releasePlayerSounds; }
void ClearGameProgress() { ++BattleStandInCallCounts.clearGameProgress; }
void ResetBattleGlobals() { ++BattleStandInCallCounts.resetBattleGlobals; }
void SetMatchRules() { ++BattleStandInCallCounts.setMatchRules; }
void LoadCharaList(const char*) { ++BattleStandInCallCounts.loadCharaList; }
void FreeCharaList() {}
void LoadStageList() { ++BattleStandInCallCounts.loadStageList; }

void ResetBattleStandIns() {
  TwoPlayerEntry = 0;
  SpecialArcade = 0;
  for (uint8_t& e : SelectInputEnabled) e = 0;
  InputRecordFlags = 0;
  BattlePaused = 0;
  for (float& c : BattleCamera) c = 0;
  TrainingRecovery = {};
  BattleStandInCallCounts = {};
}
