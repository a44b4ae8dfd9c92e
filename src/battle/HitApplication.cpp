#include "battle/HitApplication.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the hit application.

void SetHitReaction(int row, BattleObject* object, int step, int direction, int mirror, int extra) {}

int32_t ReactionStepParam(int step, int row) {
  return 0;
}

int DecideFinishKind(BattleObject* attacker) { return 0; }

BattleObject* RootFighter(BattleObject* object) {
  if (object && object->kind >= kObjectChildFirst && object->rootOwner) return object->rootOwner;
  return object;
}
