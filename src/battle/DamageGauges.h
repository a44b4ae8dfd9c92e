#pragma once
// Damage, gauges and score: the circuit meter's modes and the strain gauge.
// STAND-IN: the circuit and strain recovery ticks are replaced by the damage and
// gauge rules, which do nothing here yet.
#include <cstdint>

struct BattleObject;

// One frame of the fighter's circuit mode.
void TickMagicCircuitMode(BattleObject* fighter);
// One frame of the strain gauge's recovery.
void RecoverStrain(BattleObject* object);
// Adds to the strain gauge (kept within 0-10000) and raises its hold to `delay`;
// nothing while the hold is frozen at 30000.
void AddStrain(BattleObject* object, int delay, int amount);

// STAND-IN: replaced by the damage and gauge rules.
void AddMeter(BattleObject* object, int32_t amount, int kind, int scaled);
void ApplyProration(int32_t value, BattleObject* attacker, int mode);
void SetCircuitMode(BattleObject* object, int mode, int32_t timer, int32_t minDelay);
int32_t ComputeDamage(BattleObject* defender, BattleObject* attacker, int32_t base, int realHit);
int32_t ScoreForDamage(BattleObject* attacker, int32_t damage);
