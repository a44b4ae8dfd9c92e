#include "scenes/BattleResets.h"

uint8_t TwoPlayerEntry = 0;
float BattleCamera[3] = {};

void ResetBattleStandIns() {
  TwoPlayerEntry = 0;
  for (uint8_t& e : SelectInputEnabled) e = 0;
  for (float& c : BattleCamera) c = 0;
}
