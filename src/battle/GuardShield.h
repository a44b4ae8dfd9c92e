#pragma once
// Guard gauge, guard quality, charge, instant guard and shield.
// STAND-IN: replaced by the guard gauge, shield and charge, which do nothing here yet.
#include <cstdint>

struct BattleObject;

void TickInstantGuard(BattleObject* object);
void TickGuardGauge(BattleObject* object);
void TickGuardQuality(BattleObject* object);
void TickCharge(BattleObject* object);
// 1 while the shield holds the frame.
int TickShield(BattleObject* object);

// STAND-IN: replaced by the guard gauge, shield and charge.
int AddGuardGauge(BattleObject* object, int32_t delay, int32_t amount);
void AddGuardQuality(BattleObject* object, float amount);
