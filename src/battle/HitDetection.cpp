#include "battle/HitDetection.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the hit detection.
void DetectClashBoxes(BattleObject* object) {}
void DetectAttackHits(BattleObject* object) {}
void DetectThrowHits(BattleObject* object) {}
