#include "battle/GuardShield.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the guard gauge, shield and charge.

void TickInstantGuard(BattleObject* object) {}

void TickGuardGauge(BattleObject* object) {}

void TickGuardQuality(BattleObject* object) {}

void TickCharge(BattleObject* object) {}

int TickShield(BattleObject* object) {
  return 0;
}

// STAND-IN: replaced by the guard gauge, shield and charge.
int AddGuardGauge(BattleObject* object, int32_t delay, int32_t amount) { return 0; }
void AddGuardQuality(BattleObject* object, float amount) {}
