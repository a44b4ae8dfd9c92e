/*
 * Clears the second player's entry, the select input switches and the camera positions, leaving
 * the zoom alone.
 */
#include "scenes/BattleResets.h"

#include "battle/BattleCamera.h"

uint8_t TwoPlayerEntry = 0;

void ZeroBattleCamera() {
  CameraX = CameraY = 0;
  CameraBaseX = CameraBaseY = 0;
  CameraTargetX = CameraTargetY = 0;
}

void ResetSharedBattleWords() {
  TwoPlayerEntry = 0;
  for (uint8_t& e : SelectInputEnabled) e = 0;
  ZeroBattleCamera();
}
