#pragma once
// Hit application: hit reactions and their steps.
// STAND-IN: replaced by the hit application, which do nothing here yet.
#include <cstdint>

struct BattleObject;

// Applies step `step` of reaction row `row` to the object.
void SetHitReaction(int row, BattleObject* object, int step, int direction, int mirror, int extra);
// The param of a reaction row's step.
int32_t ReactionStepParam(int step, int row);
// The fighter credited with an object's hits.
BattleObject* RootFighter(BattleObject* object);

// STAND-IN: replaced by the hit application.
extern uint8_t FinishKindLast;
int DecideFinishKind(BattleObject* object);
int32_t RecoveryDisabledTime(BattleObject* object, int32_t time);
void ApplyBreak(BattleObject* defender, int32_t breakTime, int flags);
void SetAddedEffect(BattleObject* object, int32_t value, int kind);
