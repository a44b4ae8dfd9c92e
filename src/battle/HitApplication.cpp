#include "battle/HitApplication.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the hit application.

void SetHitReaction(int row, BattleObject* object, int step, int direction, int mirror, int extra) {}

int32_t ReactionStepParam(int step, int row) {
  return 0;
}

BattleObject* RootFighter(BattleObject* object) {
  return nullptr;
}

// STAND-IN: replaced by the hit application.
uint8_t FinishKindLast = 0;
int DecideFinishKind(BattleObject* object) { return 0; }
int32_t RecoveryDisabledTime(BattleObject* object, int32_t time) { return time; }
void ApplyBreak(BattleObject* defender, int32_t breakTime, int flags) {}
void SetAddedEffect(BattleObject* object, int32_t value, int kind) {}
