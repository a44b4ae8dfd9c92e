#pragma once
// Hit application: the contacts recorded against a fighter become guards or hits
// with their damage, gauges, knock-out, sparks and sounds, throws, hit-stop and the
// hit reaction with its knock-back from the vector file. Main thread only.
#include <cstdint>

struct BattleObject;
struct FrameAttack;
struct VectorRecord;

// Special reaction numbers.
constexpr int kReactionDown = 98;
constexpr int kReactionKnockOut = 99;
constexpr int kReactionNone = 255;
constexpr int kReactionStatusHit = -2;
constexpr int kReactionGiantKnockOut = -255;

constexpr int kHitSparks = 22;
constexpr int kNoHitSpark = 14;
constexpr int kNoSound = 10000;

struct HitSparkRow {
  int effect;
  int32_t params[3];
  int sound;
};
extern const HitSparkRow HitSparkTable[kHitSparks];

struct HitContext {
  const FrameAttack* attack;
  int stance;  // 0 standing, 1 airborne, 2 crouching
  int guard;   // 0 hit, 1 guarded by input, 2 by the frame's automatic guard
  int32_t koAllowed;
  int32_t damage;
  int32_t redDamage;
  int32_t guardDamage;
  int32_t critical;
  int32_t counterLevel;
  int32_t hitStopTarget;
  int32_t hitStopSelf;
  int32_t reaction;
  int32_t mirror;
  int32_t directionOnly;
  float floatFactor;
};

// The finish kind of the latest knock-out.
extern uint8_t FinishKindLast;

void ApplyHits(BattleObject* defender);
// Puts the object into step `step` of reaction `row`; 1.
int SetHitReaction(int row, BattleObject* object, int step, int direction, int mirror, int directionOnly);
void PrepareHitContext(HitContext* context, BattleObject* defender);

bool CanGuardNow(const BattleObject* defender);
int HumanGuardChoice(const BattleObject* defender, const BattleObject* attacker);
int CpuGuardChoice(const BattleObject* defender, const FrameAttack* attack);
int ResolveGuard(int choice, const BattleObject* defender, const FrameAttack* attack, int* stance);
int RollCriticalHit(const FrameAttack* attack);
int CombineReactions(int current, int next);
void MarkAttackResult(BattleObject* defender, int bits, BattleObject* attacker, int stance);

// A reaction row exists and its step 0 has a pattern.
bool IsValidReaction(int row);
bool InFinalReactionStep(const BattleObject* object);
int32_t ReactionStepCount(int row);
// The param of a reaction row's step.
int32_t ReactionStepParam(int step, int row);
void ReactionStepVector(VectorRecord* out, int step, int row);

int StartGrab(BattleObject* grabbed, BattleObject* grabber);
void ApplyBreak(BattleObject* defender, int breakTime, uint32_t flags);
void GainMeterFromContact(const HitContext* context, BattleObject* defender, BattleObject* attacker);
void ApplyHitStun(const HitContext* context, BattleObject* defender);
int32_t RecoveryDisabledTime(const BattleObject* object, int32_t time);
int32_t ScaleDefenderMeter(const BattleObject* object, int32_t amount);
void AddFloatLevel(BattleObject* object, float sum);

int KoReactionFor(HitContext* context, bool knockedOutNow);
int KoVoiceFor(const BattleObject* object);
// The finish kind a knock-out by the attacker's pattern has.
int DecideFinishKind(BattleObject* attacker);
bool KoEndsMatchFor(const BattleObject* object);
bool KoEndsMatchForOther(const BattleObject* object);
bool IsSpecialFinish();

// The fighter credited with an object's hits: an effect's root owner, else the
// object itself.
BattleObject* RootFighter(BattleObject* object);
bool CommandCounterBelowTwo(const BattleObject* object);
