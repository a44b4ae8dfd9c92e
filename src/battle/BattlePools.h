#pragma once
// The battle's pools (fighter slots, effect objects, particles, stop records, side
// records, the fighters' draw order), the look-ups that find a side's fighters and
// the resets that prepare fighters, battles and matches. Main thread only.
#include <cstdint>

#include "battle/BattleObject.h"
#include "battle/BattleState.h"

constexpr int kFighterSlots = 4;
constexpr int kEffectObjectSlots = 1000;
constexpr int kParticleSlots = 4000;
constexpr int32_t kLifeMax = 11400;
constexpr int16_t kNewFighterPriority = 120;
constexpr int16_t kRoundFighterPriority = 128;

extern PlayerSlot PlayerSlots[kFighterSlots];
extern EffectObjectSlot EffectObjects[kEffectObjectSlots];
extern EffectParticle EffectParticles[kParticleSlots];
// The slot-shaped record whose object owns the shared effect data.
extern PlayerSlot EffectOwnerSlot;
extern PlayerSlot* FighterDrawOrder[kFighterSlots];
extern StopRecord StopRecords[kFighterSlots];
extern SideBattleRecord SideRecords[2];
// The four fighter data sets (one per slot) and the shared effect set.
extern CharacterDataSet FighterDataSets[kFighterSlots];
extern CharacterDataSet SharedEffectData;

// Player slot of a side's member: with team rules the (which+1)-th active slot of
// the side (4 when there is none); otherwise which 0 is the side's current member,
// which 1 the current member's partner with tag rules; -1 when there is none.
int32_t GetSideSlot(int side, int which);
// The object of GetSideSlot(side, which), or null when that is no active slot.
BattleObject* GetSideFighter(int which, int side);
// An effect's root owner, then with team rules its side's current member (null when
// not active); otherwise the object itself.
BattleObject* GetControllingFighter(BattleObject* object);
bool IsHeatActive(int skipType1);
// Seconds on the round clock: -1 without a timer (or in practice), 0 at 0 frames.
float GetRoundTimeSeconds();
bool IsSlowMotionSkipFrame();
// Whether an object may run during a stop.
bool CanObjectAct(const BattleObject* object);
bool PatternExists(const BattleObject* object, int pattern);

void ResetFighterInputState(PlayerSlot* slot);
// The next round of a fighter already in battle (and every battle of the point
// fighters); the entry of a second member.
void PlaceFighterForRound(PlayerSlot* slot, int side, int32_t x, int facing);
void PlaceNewFighter(PlayerSlot* slot, int side, int facing);
void BindFighterData();
void SortFighterDrawOrder();

void ResetBattleGlobals();
// Win marks of 100 or more (won in the round just played) become plain marks; the
// battle start calls it, so a mark is pending only in the round it was won.
void SettlePendingWinMarks();
void ResetMatchState();
void ClearGameProgress();
// Clears the pools of effect objects and particles (and the spark count).
void ClearEffectPools();
// The first free effect-object slot, marked in use; null when all are taken.
EffectObjectSlot* AllocEffectObjectSlot();

// -1 for a side of size 40, 1 for 160, else 0.
int GetPlayerSizeClass(int side);
