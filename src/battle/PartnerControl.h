#pragma once
// A side's second fighter: the tag partner waiting off stage, the team member, or
// the second body of a two-file character. The member swap, the waiting member's
// control steps, member resolution, the opponent finders and the facing rule.
#include <cstdint>

#include "battle/BattleObject.h"

// Distances beyond which the finders see nobody.
constexpr int32_t kTurnSearchLimit = 3000000;
constexpr int32_t kNearestLimit = 16777216;
constexpr int32_t kNearestXYLimit = 33554431;

bool IsActiveMember(const BattleObject* object);
BattleObject* ResolveActiveMember(BattleObject* object);
BattleObject* GetInactiveMember(BattleObject* object);

// The tag call; 1 when handled.
int TagSwitch(BattleObject* object);
// Once per battle frame, before the fighters' passes.
void SwapMembers();
void TagPartnerStep(BattleObject* object);
void CompanionStep(BattleObject* object);
void CopyMemberGauges(const BattleObject* from, BattleObject* to);

// Sets the wanted facing toward the nearest opponent; the facing.
int TurnToOpponent(BattleObject* object, int offset);
void FaceTowardPartner(BattleObject* object);

BattleObject* FindFarthestFighter(const BattleObject* object, int32_t* outDistance);
BattleObject* FindNearestOpponent(const BattleObject* object, int32_t* outDistance);
BattleObject* FindNearestOpponentXY(const BattleObject* object, int32_t* outDx, int32_t* outDy);
BattleObject* FindLastOpponentOrNearest(const BattleObject* object, int32_t* outDistance);
