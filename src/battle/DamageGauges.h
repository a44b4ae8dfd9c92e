#pragma once
// The numbers of a hit: the damage formula, the circuit meter and its modes, the
// strain gauge that caps an attacker's damage, the per-side combo log and the arcade
// score. Main thread only.
#include <cstdint>

struct BattleObject;
struct FrameAttack;
struct SideBattleRecord;

constexpr int kDamageLevels = 5;
constexpr int32_t kStrainFull = 10000;
constexpr int16_t kStrainLocked = 30000;

int32_t ComputeDamage(BattleObject* defender, BattleObject* attacker, int32_t base, int realHit);
// 0.7 for a braced defender, else 1.0.
float SlotStateDamageScale(BattleObject* defender);
void ApplyProration(int32_t value, BattleObject* attacker, int mode);
void CountComboHit(BattleObject* attacker, const FrameAttack* attack, BattleObject* defender);
void AddComboDamage(SideBattleRecord* ring, int32_t amount);
// A hit counted on the ring's current entry without an attack (throw frames); the
// entry's hits after it.
int CountComboEntryHit(SideBattleRecord* ring);
void NextComboLogEntry(SideBattleRecord* ring);
int32_t ScoreForDamage(BattleObject* attacker, int32_t damage);

// Circuit meter gain: kind 0 attacker, 1 guard, 2 hit taken; scaled applies MC_PlusVal.
void AddMeter(BattleObject* object, int32_t amount, int kind, int scaled);
uint8_t GetCircuitMode(const BattleObject* object);
void SetCircuitMode(BattleObject* fighter, int mode, int32_t timer, int minDelay);
// The fill of the meter (mode 0) or of the running mode's timer.
float CircuitRatio(const BattleObject* fighter);
int32_t CircuitDuration(const BattleObject* fighter, int mode);
bool CanEnterCircuitMode(const BattleObject* fighter, int mode);
int32_t CircuitHpPlus(int kind, const BattleObject* fighter);
// One frame of the fighter's circuit mode.
void TickMagicCircuitMode(BattleObject* fighter);

int32_t StrainDamagePercent(const BattleObject* object);
// Adds to the strain gauge (kept within 0-10000) and raises its hold to `delay`;
// nothing while the hold is locked at 30000.
void AddStrain(BattleObject* object, int delay, int amount);
// One frame of the strain gauge's recovery.
void RecoverStrain(BattleObject* object);
