#include "battle/DamageGauges.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the damage and gauge rules.
void TickMagicCircuitMode(BattleObject* fighter) {}

void RecoverStrain(BattleObject* object) {}

void AddStrain(BattleObject* object, int delay, int amount) {
  if (!object || object->strainDelay == 30000) return;
  int value = object->strainGauge + amount;
  object->strainGauge = static_cast<int16_t>(value < 0 ? 0 : value > 10000 ? 10000 : value);
  if (delay > object->strainDelay) object->strainDelay = static_cast<int16_t>(delay);
}

// STAND-IN: replaced by the damage and gauge rules.
void AddMeter(BattleObject* object, int32_t amount, int kind, int scaled) {}
void ApplyProration(int32_t value, BattleObject* attacker, int mode) {}
void SetCircuitMode(BattleObject* object, int mode, int32_t timer, int32_t minDelay) {}
int32_t ComputeDamage(BattleObject* defender, BattleObject* attacker, int32_t base, int realHit) { return base; }
int32_t ScoreForDamage(BattleObject* attacker, int32_t damage) { return 0; }
