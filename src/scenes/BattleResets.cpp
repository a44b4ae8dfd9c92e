#include "scenes/BattleResets.h"

uint8_t TwoPlayerEntry = 0;
uint8_t SelectInputEnabled[4] = {};
float BattleCamera[3] = {};
BattleStandInCalls BattleStandInCallCounts = {};

void LoadStageList() { ++BattleStandInCallCounts.loadStageList; }

void ResetBattleStandIns() {
  TwoPlayerEntry = 0;
  for (uint8_t& e : SelectInputEnabled) e = 0;
  for (float& c : BattleCamera) c = 0;
  BattleStandInCallCounts = {};
}
