#pragma once
// Damage, gauges and score: the circuit meter's modes and the strain gauge.
// STAND-IN: the circuit and strain recovery ticks, AddMeter, SetCircuitMode and
// CircuitRatio are replaced by the damage and gauge rules, which do nothing here yet.
#include <cstdint>

struct BattleObject;

// One frame of the fighter's circuit mode.
void TickMagicCircuitMode(BattleObject* fighter);
// One frame of the strain gauge's recovery.
void RecoverStrain(BattleObject* object);
// Adds to the strain gauge (kept within 0-10000) and raises its hold to `delay`;
// nothing while the hold is frozen at 30000.
void AddStrain(BattleObject* object, int delay, int amount);
// Circuit meter gain: kind 0 attacker, 1 guard, 2 hit taken; scaled applies MC_PlusVal.
void AddMeter(BattleObject* object, int32_t amount, int kind, int scaled);
void SetCircuitMode(BattleObject* fighter, int mode, int32_t timer, int minDelay);
// The fill of the meter (mode 0) or of the running mode's timer.
float CircuitRatio(const BattleObject* fighter);
