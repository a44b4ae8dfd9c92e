#pragma once
// A fighter's defensive gauges and actions: the guard gauge and guard quality, the
// instant guard, the shield with its exact window and meter upkeep, the charge, and
// the payment of booked meter costs with the break timer that follows.
#include <cstdint>

#include "battle/HitDetection.h"

struct BattleObject;
struct FrameCondition;

constexpr int kShieldMarkerCondition = 51;
constexpr int kChargeEffect = 130;
constexpr int32_t kCostEndsMode = 65535;

// 2 when the gauge reached its maximum, 1 when it fell to 0, else 0.
int AddGuardGauge(BattleObject* object, int delay, float amount);
void TickGuardGauge(BattleObject* object);
bool IsGuardGaugeLow(const BattleObject* object);
// A guarded hit's drain (a negative damage refills); the result of AddGuardGauge.
int ApplyGuardDamage(BattleObject* object, int32_t damage, int32_t* outDamage);

void AddGuardQuality(BattleObject* object, float amount);
void TickGuardQuality(BattleObject* object);

void TickCharge(BattleObject* object);
void StartCharge(BattleObject* object);

void TickInstantGuard(BattleObject* object);
bool IsInstantGuard(const BattleObject* object);

const FrameCondition* FindShieldMarker(const BattleObject* object);
// 1 in the round of the frame loop in which the shield ends.
int TickShield(BattleObject* object);
// 1 when a shield took the attacker's attack.
int DetectShieldContact(BattleObject* attacker);
// 2 exact, 1 plain.
int IsExactShield(const BattleObject* object);
// 0 the stances do not meet, 1 they do, 2 they do and the defender's strain fills.
int ShieldStanceMatch(const BattleObject* attacker, const BattleObject* defender);
int ApplyShield(BattleObject* attacker, BattleObject* defender, int kind, const HitRect& contactRect);
// The shared effect of a shield spark for a battle type and shield kind.
int ShieldSparkEffect(int type, int kind);

void PayPendingMeterCost(BattleObject* object);
bool IsBreakTimerRunning(const BattleObject* object);
int16_t GetBreakSuspended(const BattleObject* object);
void SetBreakTimer(int suspended, BattleObject* object, int value);
