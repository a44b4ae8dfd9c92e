/*
 * Empty bodies for the hit detection calls: three checks and the hit stop change nothing, and the
 * touch search reports that no object was found.
 */
#include "battle/HitDetection.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the hit detection.
void DetectClashBoxes(BattleObject* object) {}
void DetectAttackHits(BattleObject* object) {}
void DetectThrowHits(BattleObject* object) {}
BattleObject* FindTouchingObject(int selector, BattleObject* object, int otherSelector, int sideFilter, int passes,
                                 int filter) {
  return nullptr;
}
void GiveHitStop(int frames, BattleObject* object, int keepLonger) {}
