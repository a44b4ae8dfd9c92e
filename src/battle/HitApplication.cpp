/*
 * Turns the contacts recorded on a defender into guarding, damage, knock-outs, grabs, reactions,
 * hit stop and meter. ApplyHits drives it: it copies the contacts, settles one guard result for
 * the group, then builds a HitContext per contact and pays out its effects. Reactions are merged
 * across contacts by CombineReactions, so the pushback, pattern request and system state are
 * written once, after the loop. Part of the credit goes to the attacking object and part to its
 * RootFighter. Reaction rows come from LoadedVectorTables, and a missing row reads as null or
 * zero.
 */
#include "battle/HitApplication.h"

#include <algorithm>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Kvt6Data.h"
#include "_SrcOld/soundproc.h"
#include "battle/BattleCamera.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/BuiltinEffects.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/CpuPlayer.h"
#include "battle/DamageGauges.h"
#include "battle/EffectObjects.h"
#include "battle/FrameEffects.h"
#include "battle/GuardShield.h"
#include "battle/HitDetection.h"
#include "battle/PartnerControl.h"
#include "battle/StateMachine.h"
#include "battle/VectorTable.h"
#include "scenes/BattleServices.h"

// Each row holds a particle effect, the three values ParticlesAt copies to block entries 2 to 4,
// and the sound used when the attack names none. ATHE[0] picks the row: 12 gives effect 22 with
// 10, 10, 15 and sound 6.
const HitSparkRow HitSparkTable[kHitSparks] = {
    {3, {9, 16, 0}, 0},    {3, {10, 20, 0}, 1},   {3, {12, 28, 0}, 2},  {3, {9, 16, 0}, 3},
    {3, {10, 20, 0}, 4},   {3, {12, 28, 0}, 5},   {3, {14, 32, 0}, 6},  {3, {14, 32, 0}, 7},
    {9, {20, 0, 0}, 8},    {6, {20, 0, 0}, 9},    {7, {3, 0, 0}, 10},   {8, {4, 0, 0}, 11},
    {22, {10, 10, 15}, 6}, {22, {10, 10, 15}, 6}, {-1, {0, 0, 0}, kNoSound}, {3, {12, 0, 0}, 2},
    {9, {0, 0, 0}, 8},     {9, {28, 0, 10}, 8},   {9, {12, 0, 1}, 8},   {9, {16, 0, 2}, 8},
    {9, {22, 0, 3}, 8},    {0, {0, 0, 0}, 0},
};

// One value for both sides: DecideFinishKind overwrites it on a knock-out and IsSpecialFinish
// reads it afterwards.
uint8_t FinishKindLast = 0;

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }
constexpr int kStateGuardStun = 5;
constexpr int kStateHitStun = 10;
constexpr int kStateCrush = 7;
// ApplyHits adds one per contact, so the request of a later contact outranks that of an earlier
// one.
constexpr int kFirstRequestPriority = 30000;

// Rounds toward zero, so 25.5 becomes 25 and -25.5 becomes -25.
int32_t Trunc(float v) { return static_cast<int32_t>(v); }

bool RowExists(int row) { return row >= 0 && static_cast<size_t>(row) < LoadedVectorTables.reactions.size(); }

// Negative reaction codes have no row, so callers must handle null.
const ReactionRow* RowOf(int row) { return RowExists(row) ? &LoadedVectorTables.reactions[row] : nullptr; }

// Negative timers count too; InFinalReactionStep relies on them.
bool InReaction(const BattleObject* o) { return o->reactionTimer != 0; }

// A stance above 2 reads as standing wherever it picks one of three entries.
int StanceIndex(int stance) { return stance >= 0 && stance <= 2 ? stance : 0; }

// Maps a stance to its ATGD bit: 0 to 1, airborne 1 to 2, crouching 2 to 4.
uint32_t StanceGuardBit(int stance) { return stance == 1 ? 2u : stance == 2 ? 4u : 1u; }

uint8_t HitStopLevel(const FrameAttack* a) { return a->ATSP < kHitStopLevels ? HitStopTable[a->ATSP] : 0; }

// The low byte is the row, bit 8 mirrors the push and bit 9 keeps just its direction. 0x0105 reads
// as row 5, mirrored, with the full vector.
void TakeReactionWord(HitContext* c, int16_t word) {
  c->reaction = word & 0xFF;
  c->mirror = (word >> 8) & 1;
  c->directionOnly = (word >> 9) & 1;
}

bool Practice() { return GameMode == GameMode::Practice; }

// A shared effect at a battle-screen point, as an offset of its owner.
void EffectAt(BattleObject* owner, int number, int32_t x, int32_t y, int32_t flagsA, int32_t flagsB) {
  ScreenToObjectOffset(owner, &x, &y);
  const int32_t values[4] = {x, y, flagsA, flagsB};
  SpawnSystemEffect(owner, number, values);
}

// A particle effect at a screen point; `params` (three values, or null) fill the
// block's entries 2 to 4.
void ParticlesAt(int number, int32_t x, int32_t y, int facing, const int32_t* params = nullptr) {
  int32_t block[kEffectBlockEntries];
  // One screen pixel is 128 world units, measured from the point 320, 432: x = 330 lands 1280
  // units beyond CameraX.
  MakePointBlock(block, CameraX + (x - 320) * 128, CameraY + (y - 432) * 128);
  if (params) std::copy(params, params + 3, block + 2);
  SpawnParticleEffect(block, number, facing);
}

// A sound named by the attack itself wins over the spark row's sound.
int SparkSound(const FrameAttack* a, int spark) {
  if (a->ATHE[1] != 0) return a->ATHE[1];
  return spark >= 0 && spark < kHitSparks ? HitSparkTable[spark].sound : kNoSound;
}

// A request must beat the pending priority; a tie keeps the older one. The priority is capped at
// 32767 because the field holds 16 bits.
void RequestReactionPattern(BattleObject* d, int pattern, int priority) {
  if (priority <= d->requestPriority) return;
  d->requestedPattern = static_cast<int16_t>(pattern);
  d->requestPriority = static_cast<int16_t>(std::min(priority, 32767));
  d->requestTaken = 0;
}

// A child object with bit 8 of effectFlags2 hands its stop to a spawner of the same side and does
// not freeze itself. The clamp keeps the count within the byte it is stored in.
void PassHitStop(BattleObject* m, int frames) {
  BattleObject* spawner = m->spawner;
  uint8_t v = static_cast<uint8_t>(std::clamp(frames, 0, 255));
  if (m->kind >= kObjectChildFirst && (m->effectFlags2 & 8) && spawner && spawner->side == m->side) {
    spawner->pendingHitStop = v;
    m->pendingHitStop = 0;
  } else {
    m->pendingHitStop = v;
  }
}

// True when the defender has also hit this attacker, that is, when the two traded. The second loop
// bound guards against a contact count larger than the array.
bool IsAmongAttackers(const BattleObject* m, const BattleObject* d) {
  for (int i = 0; i < m->contactCount && i < kObjectContacts; ++i) {
    if (m->contactAttacker[i] == d) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- reactions

bool IsValidReaction(int row) {
  const ReactionRow* r = RowOf(row);
  // A row whose first step has pattern 0 is an empty entry and counts as no reaction.
  return r && r->steps[0].pattern != 0;
}

int32_t ReactionStepCount(int row) {
  const ReactionRow* r = RowOf(row);
  return r ? r->stepCount : 0;
}

int32_t ReactionStepParam(int step, int row) {
  const ReactionRow* r = RowOf(row);
  return r && step >= 0 && step < kReactionSteps ? r->steps[step].param : 0;
}

void ReactionStepVector(VectorRecord* out, int step, int row) {
  *out = {};
  const ReactionRow* r = RowOf(row);
  if (r && step >= 0 && step < kReactionSteps) *out = GetVectorRecord(r->steps[step].vector);
}

// A reaction is in its last phase once the timer is negative and no step follows. A row missing
// from the table also counts as finished, so an object cannot wait on steps that do not exist.
bool InFinalReactionStep(const BattleObject* o) {
  if (o->reactionTimer >= 0) return false;
  return o->reactionRow == kReactionDown || !RowExists(o->reactionRow) ||
         o->reactionStep >= ReactionStepCount(o->reactionRow);
}

// Starts a step of a reaction by loading its push, acceleration and time. Direction 0 pushes
// toward positive x and any other value toward negative x; mirror flips that. Direction 1 with
// mirror 1 therefore leaves a vector of 500 at +500.
int SetHitReaction(int row, BattleObject* o, int step, int direction, int mirror, int directionOnly) {
  int sign = direction == 0 ? 1 : -1;
  if (mirror == 1) sign = -sign;
  VectorRecord v;
  ReactionStepVector(&v, step, row);
  if (directionOnly) {
    // Keeps a push of one unit, enough to carry the sign, while the vertical values still come
    // from the vector.
    o->addVx = sign;
    o->setAx = 0;
  } else {
    o->addVx = sign * v.values[0];
    o->setAx = static_cast<int16_t>(sign * v.values[2]);
  }
  o->addVy = v.values[1];
  o->setAy = static_cast<int16_t>(v.values[3]);
  const ReactionRow* r = RowOf(row);
  o->reactionTimer = r && step >= 0 && step < kReactionSteps ? r->steps[step].time : 0;
  o->reactionDirection = static_cast<uint8_t>(direction);
  o->reactionStep = static_cast<uint8_t>(step);
  o->reactionRow = static_cast<uint8_t>(row);
  o->reactionFrames = 0;
  o->invulnTimer = o->throwInvulnTimer = 0;
  o->attackResult = o->attackResultShared = 0;
  o->landedThisFrame = o->landingHandled = 0;
  o->landedFlag = 1;
  return 1;
}

// Merges the reaction of a further contact into the one already chosen. A negative current code
// stays put, which is why ApplyHits has to reset it after a guard crush. Equal priorities go to
// the newer reaction.
int CombineReactions(int current, int next) {
  if (current == kReactionNone) return next;
  if (current < 0) return current;
  const ReactionRow* c = RowOf(current);
  const ReactionRow* n = RowOf(next);
  int32_t cp = c ? c->priority : 0;
  int32_t np = n ? n->priority : 0;
  if (next == kReactionKnockOut || np >= cp) {
    // A row without noKo can itself show the knock-out, so it is kept; a noKo row gives way to the
    // knock-out row. KoReactionFor applies the same rule to a single contact.
    if (next == kReactionKnockOut && (!c || c->noKo == 0)) return current;
    return next;
  }
  return n && n->downgrade != 0 ? n->downgrade : next;
}

// Picks the reaction for a defender who is already finished. A contact without a reaction stays at
// -1 unless it is the one that landed the knock-out; other negative codes become row 0.
int KoReactionFor(HitContext* c, bool now) {
  if (c->reaction == -1 && (!c->koAllowed || !now)) return -1;
  if (c->reaction < 0) return 0;
  if (c->reaction == kReactionNone) {
    c->floatFactor = 0.0f;
    return kReactionKnockOut;
  }
  const ReactionRow* r = RowOf(c->reaction);
  return r && r->noKo ? kReactionKnockOut : c->reaction;
}

// ---------------------------------------------------------------- guard

bool CanGuardNow(const BattleObject* d) {
  // An earlier hit that has not been cleared from hitsTaken rules out guarding, so a combo cannot
  // be blocked midway.
  if (d->hitsTaken != 0 || d->finishKind != 0) return false;
  if (d->side < 2 && SideRecords[d->side].memberChangeState != 0) return false;
  const FrameStatus& s = CurrentStatus(d);
  if (s.ASMV == 1) return !(d->requestedPattern >= 1 && d->requestedPattern <= 9);
  // These three bits make the frame guard on its own. Refusing a chosen guard here leaves the
  // decision to ResolveGuard, which reads the same bits and answers 2.
  if (s.ASF0 & (Bit(8) | Bit(9) | Bit(10))) return false;
  if (d->guarding) return true;
  return d->pattern == 17 || d->pattern == 18;
}

// Returns 0 for no guard, 1 standing, 2 crouching, 3 airborne. Directions follow the number pad,
// with 1, 4 and 7 as away. If both fighters face the same way, 3, 6 and 9 count as well, so
// direction 6 then gives 1.
int HumanGuardChoice(const BattleObject* d, const BattleObject* attacker) {
  bool crossUp = attacker && d->facing == attacker->facing && !d->heldByThrow;
  uint8_t dir = d->lastDirection;
  if (CurrentStatus(d).ASSS == kStanceAirborne) {
    if (dir == 1 || dir == 4 || dir == 7) return 3;
    if ((dir == 3 || dir == 6 || dir == 9) && crossUp) return 3;
  } else {
    if (dir == 1) return 2;
    if (dir == 3 && crossUp) return 2;
    if (dir == 4) return 1;
    if (dir == 6 && crossUp) return 1;
  }
  // A defender already guarding stays in guard whatever direction is held; the direction merely
  // picks low or high.
  if (!d->guarding) return 0;
  if (CurrentStatus(d).ASSS == kStanceAirborne) return 3;
  return dir >= 1 && dir <= 3 ? 2 : 1;
}

// Prefers the current stance and switches when ATGD allows just the other one: a standing defender
// facing ATGD 4 answers 2. An airborne defender has no alternative and answers 3 or 0.
int CpuGuardChoice(const BattleObject* d, const FrameAttack* a) {
  uint8_t stance = CurrentStatus(d).ASSS;
  int choice;
  if (stance == kStanceAirborne) {
    choice = a->ATGD & 2 ? 3 : 0;
  } else if (stance == kStanceCrouching) {
    choice = a->ATGD & 4 ? 2 : a->ATGD & 1 ? 1 : 0;
  } else {
    choice = a->ATGD & 1 ? 1 : a->ATGD & 4 ? 2 : 0;
  }
  if (!Practice()) return choice;
  int dummy = TrainingSettings.dummyStance;
  if (dummy >= 3 && dummy <= 5) return choice;
  // With this setting the dummy blocks just the attacks its configured stance can guard, without
  // changing stance for the others.
  if (TrainingSettings.guardSetting == 2 && dummy >= 0 && dummy <= 2 && !(a->ATGD & StanceGuardBit(dummy))) choice = 0;
  if (TrainingSettings.guardMode == 2 && choice != 0) {
    bool unnatural = (choice == 2 && stance == kStanceStanding) || (choice == 1 && stance == kStanceCrouching);
    // A guard that needs a stance change fails about half the time in this mode.
    if (unnatural && NextRandom() % 2 != 0) choice = 0;
  }
  return choice;
}

// Returns 0 for a hit, 1 for a guard by choice and 2 for a guard supplied by the frame. The stance
// matching the choice is written back, because PrepareHitContext later uses it to pick the
// reaction entry.
int ResolveGuard(int choice, const BattleObject* d, const FrameAttack* a, int* stance) {
  if (choice == 1) *stance = 0;
  if (choice == 2) *stance = 2;
  if (choice == 3) *stance = 1;
  uint32_t bit = choice == 1 ? 1u : choice == 2 ? 4u : choice == 3 ? 2u : 0u;
  const FrameStatus& s = CurrentStatus(d);
  int result = 0;
  if (bit & static_cast<uint32_t>(a->ATGD)) {
    result = 1;
  } else if (((s.ASF0 >> 8) & 7) & static_cast<uint32_t>(a->ATGD)) {
    result = 2;
  }
  if (result && !(s.ASF1 & Bit(31))) return result;
  if (a->ATGD & 7) return 0;
  // An attack with no guard bits and no valid hit reaction answers 1, so it does not break the
  // guard held against the other contacts. PrepareHitContext turns that contact back into a hit.
  return IsValidReaction(a->ATHV[StanceIndex(*stance)] & 0xFF) ? 0 : 1;
}

// Any nonzero result raises the damage; 1 is a one in 32 roll and 2 is forced by the practice
// setting. Attacks without damage leave before rolling.
int RollCriticalHit(const FrameAttack* a) {
  if (a->ATAT == 0 || (a->ATF1 & Bit(14))) return 0;
  if (Practice() && TrainingSettings.critical == 1) return 0;
  if (Practice() && TrainingSettings.critical == 2) return 2;
  return NextRandom() % 32 == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- the hit context

void PrepareHitContext(HitContext* c, BattleObject* d) {
  const FrameAttack* a = c->attack;
  int s = StanceIndex(c->stance);
  if (c->guard == 1 && !(a->ATGD & StanceGuardBit(s)) && !IsValidReaction(a->ATHV[s] & 0xFF)) c->guard = 0;
  if (c->guard) {
    c->koAllowed = c->critical = c->counterLevel = 0;
    // Guarding costs an eighth of one kind of damage: real life with bit 0 set, red life
    // otherwise. An ATAT of 1000 with the bit gives 125.
    if (a->ATF1 & Bit(0)) {
      c->damage = a->ATAT >> 3;
      c->redDamage = 0;
    } else {
      c->damage = 0;
      c->redDamage = a->ATGS >> 3;
    }
    c->guardDamage = a->ATKZ;
    if (c->guard == 1) {
      TakeReactionWord(c, a->ATGV[s]);
    } else {
      // A guard supplied by the frame plays no guard reaction, so the defender carries on with its
      // own pattern.
      c->reaction = -1;
    }
    c->floatFactor = 0.0f;
  } else {
    c->critical = RollCriticalHit(a);
    // Throws do not knock out through this contact, nor do attacks with bit 1.
    c->koAllowed = !(a->ATF1 & Bit(1)) && a->ATNG == 0;
    c->damage = c->critical ? Trunc(static_cast<float>(a->ATAT) * 1.15f) : a->ATAT;
    c->redDamage = a->ATGS >= 10 ? a->ATGS : 0;
    c->guardDamage = 0;
    c->counterLevel = (a->ATF1 & Bit(18)) ? 0 : d->statusCT;
    // The practice setting replaces the counter level last, so it also overrules bit 18. It holds
    // off during a combo or throw, where counters would otherwise repeat on each hit.
    if (Practice() && !InReaction(d) && !d->heldByThrow) {
      switch (TrainingSettings.counterHit) {
        case 1:
          c->counterLevel = 2;
          break;
        case 2:
          c->counterLevel = 1;
          break;
        case 3:
          c->counterLevel = NextRandom() % 3;
          break;
        case 4:
          c->counterLevel = NextRandom() % 2 == 0 ? 2 : 0;
          break;
        case 5:
          c->counterLevel = NextRandom() % 2 == 0 ? 1 : 0;
          break;
        default:
          break;
      }
    }
    TakeReactionWord(c, a->ATHV[s]);
    // This negative code replaces the attack's own reaction while the status lasts, and it passes
    // the validity check below because that check looks at rows from 0 up.
    if (d->statusTimers[0] != 0) c->reaction = kReactionStatusHit;
    // Zero in ATUH means the default weight of 1; an attack that must add no float needs bit 17.
    c->floatFactor = (a->ATF1 & Bit(17)) ? 0.0f : a->ATUH == 0.0f ? 1.0f : a->ATUH;
    // A defender lying down, or past the last step of a reaction, takes the down reaction in place
    // of the attack's own.
    if (d->reactionRow != kReactionNone && IsValidReaction(c->reaction) &&
        (d->reactionRow == kReactionDown ||
         (d->reactionStep >= ReactionStepCount(d->reactionRow) && d->unhittable == 0))) {
      c->reaction = kReactionDown;
      c->mirror = c->directionOnly = 0;
    }
  }
  if (c->reaction >= 0 && !IsValidReaction(c->reaction)) c->reaction = -1;

  // ATSN overrides the level table; with bit 16, ATGN replaces both for guarded contacts, down
  // hits and status hits.
  int32_t base = a->ATSN != 0 ? a->ATSN : HitStopLevel(a);
  if ((a->ATF1 & Bit(16)) && (c->guard || c->reaction == kReactionDown || c->reaction == kReactionStatusHit)) {
    base = a->ATGN;
  }
  c->hitStopSelf = (a->ATF1 & Bit(10)) ? 0 : base;
  c->hitStopTarget = base;
  // The adjustments stack in this order. A base of 8 on an airborne defender gives 10; counter
  // level 1 then makes it 21 and level 2 makes it 23.
  if (!c->guard) {
    if (c->reaction == kReactionDown && base > 0) {
      c->hitStopTarget = base - 1;
    } else if (s == 1) {
      c->hitStopTarget = base + 2;
    }
    if (c->counterLevel == 1) c->hitStopTarget = c->hitStopTarget * 2 + 1;
    if (c->counterLevel == 2) c->hitStopTarget = c->hitStopTarget * 2 + 3;
  }
  // Outside the active member, and under most practice settings, life can run out without a
  // knock-out.
  if ((Practice() && TrainingSettings.knockOutSetting != 4) || !IsActiveMember(d)) c->koAllowed = 0;
}

// Records on the attacker what its attack achieved: 0x01 for contact, 0x02 for a hit or grab, plus
// 0x20 against an airborne defender or 0x10 otherwise. An attacker who is in a reaction gets no
// mark, so a trade does not count as a success.
void MarkAttackResult(BattleObject* d, int bits, BattleObject* m, int stance) {
  if (InReaction(m)) return;
  if (InFinalReactionStep(d) && !(m->attackResult & 0x02)) {
    m->attackResult |= 0x100;
  } else if (bits & 0x02) {
    m->lastOpponent = d;
  }
  m->attackResult |= static_cast<uint16_t>(bits | (stance == 1 ? 0x20 : 0x10));
  BattleObject* root = RootFighter(m);
  // A child object's result is also collected on its fighter, in a separate field so it is not
  // mistaken for the fighter's own contact.
  if (root != m && m->kind >= kObjectChildFirst && root->side == m->side && !InReaction(root)) {
    root->attackResultShared |= m->attackResult;
  }
}

// ---------------------------------------------------------------- grabs, breaks, meter, stun

int StartGrab(BattleObject* d, BattleObject* g) {
  // A grab is refused with 0 if either side is already tied up, if the grabber has a pattern
  // pending or if the defender guards. This is why ApplyHits clears guarding before it handles
  // contacts.
  if (g->attachedObject == d || g->requestedPattern != -1 || g->attachedObject || d->heldByThrow || InReaction(g) ||
      d->guarding) {
    return 0;
  }
  // Takes back one step of movement; this has to precede the clearing of the velocities below.
  d->x -= d->vx;
  d->y -= d->vy;
  d->heldFrames = 0;
  g->attachedObject = d;
  g->attachedFlag = 1;
  if (BattleObject* root = RootFighter(g)) root->attachedObject = d;
  d->spawner = g;
  d->lastAttacker = g;
  g->attackResult |= 0x02;
  if (!InReaction(g)) g->attackResult |= CurrentStatus(d).ASSS == kStanceAirborne ? 0x20 : 0x10;
  d->statusTimers[0] = 0;
  d->vx = d->vy = 0;
  d->ax = d->ay = 0;
  d->addVx = d->addVy = 0;
  d->setAx = d->setAy = 0;
  d->holdOffsetX = d->holdOffsetY = 0;
  d->reactionTimer = 0;
  d->contactCount = 0;
  d->hitImmunity = 0;
  d->reactionStep = 0;
  d->invulnTimer = d->throwInvulnTimer = d->invulnTimer2 = 0;
  // Tells a fighter's own throw, 1, from a hold by another kind of object, 2.
  d->heldByThrow = g->kind == kObjectFighter ? 1 : 2;
  d->reactionRow = 8;
  d->reactionDirection = g->facing;
  return 2;
}

// The timer and circuit belong to the controlling fighter, while the effects and the first break
// check use the struck object. Bit 20 spares the circuit; without it the fighter loses 10000 meter
// or drops out of a special mode.
void ApplyBreak(BattleObject* d, int time, uint32_t flags) {
  BattleObject* t = GetControllingFighter(RootFighter(d));
  if (!t) return;
  bool inBreak = IsInBreak(d);
  if (!inBreak) {
    const int32_t burst[4] = {0, 0, 80, 7360};
    const int32_t mark[4] = {0, 0, 0, 4160};
    SpawnSystemEffect(d, 100, burst);
    SpawnSystemEffect(d, 53, mark);
    PushHitMessage(d->side, 9);
  }
  if (!(flags & Bit(20))) {
    if (t->circuitMode == CircuitMode::Normal) {
      t->circuitMeter = std::max(0, t->circuitMeter - 10000);
    } else if (t->circuitMode == CircuitMode::Heat || t->circuitMode == CircuitMode::Max ||
               t->circuitMode == CircuitMode::BloodHeat) {
      SetCircuitMode(t, CircuitMode::Normal, 0, 0);
    }
  }
  // A repeated break counts half and cannot shorten the running one. A time of 600 becomes 300, so
  // a timer with 320 left keeps running and just resets its maximum to 320.
  if (inBreak) time /= 2;
  if (IsInBreak(t) && t->breakTimer >= time) {
    t->breakTimerMax = t->breakTimer;
    return;
  }
  if (!IsInBreak(t)) t->breakSuspended = 0;
  t->breakTimer = t->breakTimerMax = static_cast<int16_t>(time);
}

// Scales meter in a straight line from 1 at the start level to 1 + MC_PlusHoseiMax at float level
// 1. With a start of 0.5 and a maximum of 1.0, level 0.75 gives a factor of 1.5. A start of 1
// would divide by zero, so it returns early.
int32_t ScaleDefenderMeter(const BattleObject* d, int32_t a) {
  float s = MC_PlusHoseiStart;
  float f = d->floatLevel;
  if (f < s || s == 1.0f) return a;
  return Trunc(static_cast<float>(a) * ((f - s) / (1.0f - s) * MC_PlusHoseiMax + 1.0f));
}

// The attacker is paid first and the defender's share derives from that gain. An ATCA of 200 on an
// ordinary guard pays 170, then 25 to the defender, or 85 for an instant guard. If the gain is 0,
// the defender receives a fixed amount instead.
void GainMeterFromContact(const HitContext* c, BattleObject* d, BattleObject* m) {
  int32_t g = c->attack->ATCA;
  bool attackerBreak = IsBreakTimerRunning(m);
  if (c->guard) {
    int32_t gain = attackerBreak ? Trunc(static_cast<float>(g * GetBreakSuspended(m) / 256) * 0.9f)
                                 : Trunc(static_cast<float>(g) * 0.85f);
    AddMeter(m, gain, 0, 1);
    if (GetTypeRow(d->type).MC_GuardPlus == 0) return;
    bool instant = IsInstantGuard(d);
    int32_t amount = 0;
    // During a break the defender earns meter through instant guards alone.
    if (IsBreakTimerRunning(d)) {
      if (!instant) return;
      amount = gain ? Trunc(static_cast<float>(gain) * 0.35f) : 100;
    } else if (instant) {
      amount = gain ? Trunc(static_cast<float>(gain) * 0.5f) : 150;
    } else {
      amount = gain ? Trunc(static_cast<float>(gain) * 0.15f) : 89;
    }
    AddMeter(d, amount, 1, 1);
    return;
  }
  int32_t gain = attackerBreak ? g * GetBreakSuspended(m) / 256 : g;
  AddMeter(m, gain, 0, 1);
  if (IsBreakTimerRunning(d)) return;
  int32_t amount = gain ? Trunc(static_cast<float>(gain) * 0.3f) : 111;
  AddMeter(d, ScaleDefenderMeter(d, amount), 2, 1);
}

// Recovery comes sooner as the float level rises and with each penalty point, down to a floor.
// With start 0 and minus value 20, a time of 30 at level 0.5 becomes 20, and a penalty of 2 makes
// it 18. A minus value of 0 switches off all of it, including penalty and floor.
int32_t RecoveryDisabledTime(const BattleObject* d, int32_t t) {
  float s = UkemiTime_StartVal;
  int32_t m = UkemiTime_MinusVal;
  if (m == 0) return t;
  float f = d->floatLevel;
  int32_t shortened = t;
  if (f >= s && s != 1.0f) shortened = Trunc(static_cast<float>(t) - (f - s) / (1.0f - s) * static_cast<float>(m));
  return std::max(shortened - d->ukemiPenalty, UkemiTime_LimitVal);
}

void ApplyHitStun(const HitContext* c, BattleObject* d) {
  if (c->reaction < 0) return;
  const FrameAttack* a = c->attack;
  d->groundRecoveryOk = (a->ATF1 & Bit(7)) || c->counterLevel ? 0 : 1;
  const ReactionRow* row = RowOf(c->reaction);
  int32_t time = a->ATSU != 0 ? a->ATSU : row ? row->defaultTime : 0;
  d->noRecoveryTime = static_cast<int16_t>((a->ATF1 & Bit(17)) ? time : RecoveryDisabledTime(d, time));
  // Raised after this hit's time is computed, so the penalty shortens the following hits and not
  // this one.
  if (a->ATF1 & Bit(22)) ++d->ukemiPenalty;
  d->airRecoveryOk = (a->ATF1 & Bit(8)) && c->reaction != kReactionDown ? 0 : 1;
  d->cpuHitNotice1 = d->cpuHitNotice2 = 1;
}

// Must run after SetHitReaction, which writes the addVy that is damped here. The damping uses the
// level from before this hit: at level 0.25, an addVy of -800 becomes -600, and the level rises
// afterwards.
void AddFloatLevel(BattleObject* d, float sum) {
  if (FloatLimit == 0.0f) return;
  float step = sum == 0.0f ? FloatLimit : FloatLimit * sum;
  if (d->addVy < 0) d->addVy = Trunc(static_cast<float>(d->addVy) * std::max(1.0f - d->floatLevel, 0.0f));
  d->floatLevel += step;
}

// ---------------------------------------------------------------- knock-out

int KoVoiceFor(const BattleObject* d) {
  // Voice 99 is the default; a rare voice, where the character defines one, replaces it about once
  // in 32 knock-outs.
  const BattleObject* root = RootFighter(const_cast<BattleObject*>(d));
  int32_t rare = root && root->ownSlot ? GetCommandKoRareVoice(root->ownSlot) : 0;
  if (rare == 0) return 99;
  return NextRandom() % 32 == 0 ? rare : 99;
}

int DecideFinishKind(BattleObject* m) {
  BattleObject* root = RootFighter(m);
  int chara = root ? root->chara : 0;
  // A point fighter's entry may name another character with CharaNum1, a second
  // member's with CharaNum2.
  if (const CharaListEntry* entry = root ? GetCharaListEntry(chara) : nullptr) {
    int redirect = root->slot < 2 ? entry->CharaNum1 : entry->CharaNum2;
    if (redirect >= 0) chara = redirect;
  }
  // The character comes from the owning fighter but the pattern from the object that struck, so a
  // projectile is looked up by its own pattern.
  FinishKindLast = static_cast<uint8_t>(GetFinishKind(chara, m ? m->pattern : 0));
  return FinishKindLast;
}

// Asks whether losing this round costs the defender the match, so the opponent's wins are counted
// with this round added: one win out of two needed gives true.
bool KoEndsMatchFor(const BattleObject* d) {
  if (FinalRound == 255) return true;
  int other = d->side == 0 ? 1 : 0;
  return RoundWins[other] + 1 >= RoundsToWin;
}

bool KoEndsMatchForOther(const BattleObject* d) {
  if (FinalRound == 255) return true;
  return RoundWins[d->side & 1] + 1 >= RoundsToWin;
}

bool IsSpecialFinish() { return FinishKindLast == kFinishAd || FinishKindLast == kFinishLa; }

// Null comes back as null, and a child object without an owner comes back as itself.
BattleObject* RootFighter(BattleObject* object) {
  if (object && object->kind >= kObjectChildFirst && object->rootOwner) return object->rootOwner;
  return object;
}

bool CommandCounterBelowTwo(const BattleObject* o) { return !o->ownSlot || o->ownSlot->chainLength < 2; }

// ---------------------------------------------------------------- the hit pass

void ApplyHits(BattleObject* d) {
  // Contacts made by a throw check in progress are left alone.
  if (!d || d->throwContact || d->contactCount == 0) return;
  // A grab clears the count: the contacts are read from a copy.
  const int count = std::min<int>(d->contactCount, kObjectContacts);
  const FrameAttack* attacks[kObjectContacts];
  BattleObject* attackers[kObjectContacts];
  HitRect rects[kObjectContacts];
  for (int i = 0; i < count; ++i) {
    attacks[i] = d->contactAttack[i];
    attackers[i] = d->contactAttacker[i];
    rects[i] = d->contactRect[i];
  }

  int stance = StanceIndex(CurrentStatus(d).ASSS);
  int guard = 1;
  // One guard result covers the whole group: the first contact that gets through ends the search,
  // and the others then start out as hits too.
  for (int i = 0; i < count; ++i) {
    if (!attacks[i] || !attackers[i]) continue;
    int choice = d->controller == 0 ? (CanGuardNow(d) ? HumanGuardChoice(d, attackers[i]) : 0)
                                    : (CanAutoGuard(d) ? CpuGuardChoice(d, attacks[i]) : 0);
    guard = ResolveGuard(choice, d, attacks[i], &stance);
    if (guard == 0) break;
  }
  // Cleared after the choice, since CanGuardNow and HumanGuardChoice read it, and set again below
  // by a contact guarded by choice.
  d->guarding = 0;
  d->cpuGuardState = 0;

  int requestPriority = kFirstRequestPriority;
  float floatSum = 0.0f;
  // `chosen` is the merged reaction so far; `applied` is the one whose direction and pattern were
  // last recorded. They differ just when a contact changes the outcome.
  int chosen = kReactionNone, applied = kReactionNone;
  int stateKind = -1, stateParam = 0;
  int direction = 0, mirror = 0, directionOnly = 0, reactionPattern = 0;
  int32_t counterSum = 0;
  bool anyLight = false, crushed = false, crushOpen = false;

  for (int i = 0; i < count; ++i) {
    const FrameAttack* a = attacks[i];
    BattleObject* m = attackers[i];
    if (!a || !m) continue;
    BattleObject* r = RootFighter(m);
    const HitRect& rect = rects[i];
    ++requestPriority;

    HitContext c = {};
    c.attack = a;
    c.stance = stance;
    c.guard = guard;
    bool special = false;
    if (r->ownSlot && GetCommandSPCritical(r->ownSlot) != 0 && NextRandom() % 8 == 0) {
      special = true;
      c.guard = 0;
    }
    int32_t w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    // Hits spark at a random point of the overlap, guards at one of its side edges picked by the
    // defender's facing.
    int32_t px = c.guard == 0 ? rect.x0 + (w > 0 ? NextRandom() % w : 0) : (d->facing ? rect.x0 : rect.x1);
    int ry = NextRandom();
    int32_t py = rect.y0 + (h > 0 ? ry % h : 0);
    PrepareHitContext(&c, d);
    // The mark 255 records a trade and still lets the counter effect below appear.
    if (m->contactCount > 0 && IsAmongAttackers(m, d)) r->hitStopShareMark = 255;
    if (!(a->ATF1 & Bit(21)) && CurrentFrameOf(m).AFPR != 2) SetDrawPriority(2, d);

    const int spark = a->ATHE[0] >= 0 && a->ATHE[0] < kHitSparks ? a->ATHE[0] : kNoHitSpark;
    int sound = kNoSound;
    bool light = false, crush = false;
    int32_t damage = 0, red = 0;
    if (c.guard) {
      light = IsInstantGuard(d);
      if (light) {
        c.damage /= 2;
        c.redDamage /= 2;
        // Instant guard shortens the defender's stop by two frames but leaves at least one.
        c.hitStopTarget = std::max(c.hitStopTarget - 2, 1);
      }
      int32_t chip = ComputeDamage(d, m, c.damage, 0);
      int32_t redChip = Trunc(static_cast<float>(ComputeDamage(d, m, c.redDamage, 0)) * 2.5f);
      // Life changes while JudgeState is 0; the effects, sounds and combo counting go on
      // regardless.
      if (JudgeState == 0) {
        d->life = std::max(d->life - chip, 0);
        // Red life must not fall below life: life 5000, red life 5200 and a loss of 400 give 5000.
        d->redLife = std::max(d->life, d->redLife - redChip);
      }
      int32_t drained = 0;
      if (light) {
        // A negative guard damage: instant guard passes back a twentieth of the maximum gauge.
        ApplyGuardDamage(d, -Trunc(GetTypeRow(d->type).GG_MaxVal / 20.0f), &drained);
        r->shortCountdown = 120;
      } else if (ApplyGuardDamage(d, c.guardDamage, &drained) == 1) {
        crush = true;
      }
    } else {
      if (a->ATKK >= 1 && a->ATKK <= 3) {
        d->addedEffectTimer = 120;
      } else if (a->ATKK == 4) {
        d->statusTimers[1] = 600;
      }
      if (a->ATKK >= 1 && a->ATKK <= 4) d->stunKind = a->ATKK;
      damage = ComputeDamage(d, m, c.damage, 1);
      if (JudgeState == 0) d->life -= damage;
      if (d->side < 2) HudSideState[d->side].lifeFlash = 24;
      ScoreForDamage(m, c.damage);
      bool now = false;
      // The test needs the unclamped value, so the clamp to 0 has to come after it. The finishKind
      // check keeps later contacts from finishing the defender twice.
      if (c.koAllowed && !d->finishKind && d->life < 0) {
        d->statusTimers[0] = 0;
        d->hitStopShareMark = 0;
        RunSoundCommand(d, 1, KoVoiceFor(d));
        FinishKindLast = kFinishPlain;
        d->finishKind = static_cast<uint8_t>(DecideFinishKind(m));
        now = true;
      }
      if (d->finishKind) c.reaction = KoReactionFor(&c, now);
      d->life = std::max(d->life, 0);
      float vs = GetTypeRow(r->type).VSDamageVal;
      red = ComputeDamage(d, m, Trunc(static_cast<float>(c.redDamage) * vs), 0);
      if (JudgeState == 0) d->redLife = std::max(0, std::max(d->life, d->redLife - red));
      r->shortCountdown = 0;
    }
    anyLight = anyLight || light;

    // A throw takes hold when it was not guarded, or when this contact broke the guard.
    const bool isThrow = a->ATNG != 0 && (c.guard == 0 || crush);
    if (c.guard) {
      ++d->guardCount;
      if (crush) {
        crushed = crushOpen = true;
        ParticlesAt(265, px, py, d->facing);
        EffectAt(d, 94, px, py, 0, 4096);
        ScreenShake = 24;
        ScreenShakeKind = 1;
        c.reaction = -1;
        RequestSound(36);
      } else {
        if (c.guard == 1) d->guarding = 1;
        if (light) PushHitMessage(d->side, 0);
        RequestSound(20);
        if (spark != kNoHitSpark) {
          EffectAt(d, light ? 135 : IsGuardGaugeLow(d) ? 92 : 93, px, py, 0, 4096);
          ParticlesAt(101, px, py, d->facing);
        }
      }
    }
    if (isThrow) {
      StartGrab(d, m);
      d->statusCT = 0;
      d->circuitDelay = 60;
      d->lastAttacker = m;
      sound = SparkSound(a, spark);
      stateKind = kStateHitStun;
      stateParam = 0;
      d->throwEscapeWindow = 0;
      d->airRecoveryOk = 0;
    } else if (!c.guard) {
      if (c.critical) PushHitMessage(m->side, 4);
      if (spark != kNoHitSpark) {
        if (c.critical) EffectAt(d, 170, px, py, 64, 4096);
        if (special) {
          EffectAt(d, 151, px, py, 0, 4096);
        } else {
          ParticlesAt(HitSparkTable[spark].effect, px, py, d->facing, HitSparkTable[spark].params);
        }
        sound = SparkSound(a, spark);
      }
      if (a->ATF1 & Bit(6)) {
        ScreenShake = HitStopLevel(a);
        ScreenShakeKind = 0;
      }
      if (!d->heldByThrow && (a->ATF1 & Bit(2))) d->hitImmunity = 10;
    }
    if (sound >= 0 && sound < kSoundRequestCount) RequestSound(sound);

    if (!c.guard || isThrow) {
      if (SideBattleRecord* rec = m->side < 2 ? &SideRecords[m->side] : nullptr) {
        AddComboDamage(rec, damage);
        ComboRecord& cr = rec->comboRecords[rec->comboRecordIndex & 1];
        cr.damage += damage;
        cr.attackPower += a->ATAT;
        cr.redDamage += red;
      }
      CountComboHit(m, a, d);
    }

    if (isThrow) {
      MarkAttackResult(d, 0x02, m, stance);
    } else {
      if (c.reaction < 0) {
        // A contact without a reaction row settles the result just when no earlier contact has
        // chosen one.
        if (chosen == kReactionNone) applied = chosen = c.reaction;
        if (c.reaction == kReactionStatusHit) {
          d->lastAttacker = m;
          d->flashKind = 7;
          d->flashTime = d->flashTimeMax = 16;
          ReduceDamageScale(d, 0.1f);
        } else if (c.reaction == -3) {
          d->lastAttacker = m;
          d->flashKind = 5;
          d->flashTime = d->flashTimeMax = 30;
        }
        if (crush) {
          // The shared value changes too, so the remaining contacts land as hits, and the meter
          // and break steps below treat this one as a hit.
          guard = c.guard = 0;
          d->guarding = 0;
        }
      } else {
        // CombineReactions would hold on to -1, so a contact following the crush gets row 0 to
        // compete against.
        if (crushOpen && chosen == -1) {
          chosen = 0;
          crushOpen = false;
        }
        chosen = CombineReactions(chosen, c.reaction);
        // A contact that leaves the merged row unchanged keeps the earlier direction, pattern and
        // float, and adds nothing to hitsTaken.
        if (chosen != applied) {
          mirror = c.mirror;
          directionOnly = c.directionOnly;
          if (a->ATF1 & Bit(19)) {
            // Pushes away from the attacker's position instead of along its facing. A defender at
            // the greater x gets 0, which SetHitReaction turns into a positive push.
            direction = d->x > m->x ? 0 : d->x < m->x ? 1 : d->facing == 0 ? 1 : 0;
          } else {
            direction = m->facing;
          }
          // A factor of 0 wipes what earlier contacts added: 1.0 and 0.5 make 1.5, and a following
          // 0 brings it back to 0.
          floatSum = c.floatFactor == 0.0f ? 0.0f : floatSum + c.floatFactor;
          const ReactionRow* row = RowOf(chosen);
          reactionPattern = row ? (d->guarding ? row->steps[0].guardPattern : row->steps[0].pattern) : 0;
          int32_t giant = GetCharaGiantFlag(d);
          // This code is negative, so the closing step requests the pattern without starting a
          // push. Pattern 45 is for a knock-out that decides the match.
          if ((giant == 1 || giant == 2) && d->finishKind) {
            chosen = kReactionGiantKnockOut;
            reactionPattern = KoEndsMatchFor(d) ? 45 : 44;
          } else if (giant == 2 && row && row->steps[0].time < 0) {
            chosen = 2;
            const ReactionRow* two = RowOf(2);
            reactionPattern = two ? two->steps[0].pattern : 0;
          }
          d->lastAttacker = m;
          if (!c.guard) ++d->hitsTaken;
          applied = chosen;
        }
      }
      int bits = crush ? 0x02 : c.guard ? 0x01 : c.reaction < 0 ? 0x01 : 0x02;
      MarkAttackResult(d, bits, m, stance);

      PassHitStop(m, c.hitStopSelf);
      if (chosen != -1 && c.hitStopTarget >= 1) {
        if (c.counterLevel) {
          // Counter stops add up over the contacts of one pass, so 21 and 21 ask for 42, and a
          // longer stop already running is kept.
          counterSum += c.hitStopTarget;
          GiveHitStop(std::max<int>(d->hitStop, counterSum), d, 0);
          // Once the level is stored in the mark, further counter hits skip the effect until the
          // mark is cleared.
          if (r->hitStopShareMark == 0 || r->hitStopShareMark == 255) {
            EffectAt(d, 85, px, py, 64, 4096);
            if (m->side < 2) SideRecords[m->side].counterDisplay = 60;
          }
          r->hitStopShareMark = static_cast<uint8_t>(c.counterLevel);
        } else {
          GiveHitStop(c.hitStopTarget, d, 0);
        }
        d->hitStopShown = std::min<uint8_t>(d->hitStop, 60);
      }
    }

    GainMeterFromContact(&c, d, m);
    if (!c.guard && a->ATBT != 0) ApplyBreak(d, a->ATBT, a->ATF1);
    if (a->ATF1 & Bit(12)) d->recoveryBlock = 1;
    if (a->ATF1 & Bit(4)) r->rootHitMark = 1;
    if (!crush && !d->finishKind && !d->heldByThrow) {
      // Recovery follows the merged reaction, not this contact's own, so the copy carries
      // `chosen`.
      HitContext stun = c;
      stun.reaction = chosen;
      ApplyHitStun(&stun, d);
    } else {
      d->groundRecoveryOk = d->airRecoveryOk = 0;
    }
  }

  if (anyLight) {
    d->instantGuardState = 0;
    d->instantGuardFrames = 0;
  }
  if (crushed) {
    d->guardQualityDelay = 0;
    d->guardQuality = 0.0f;
    PendingSlowMotion = 30;
    PushHitMessage(d->side, 12);
  }
  // Stays at kReactionNone when the contacts were all throws, which preserves the hold StartGrab
  // set up.
  if (applied != kReactionNone) {
    if (applied < 0) {
      if (crushed && stateKind == -1) {
        stateKind = kStateCrush;
        stateParam = stance;
      }
      // No guard reaction follows, so the guard flag set in the loop must not linger.
      if (guard == 1) d->guarding = 0;
      if (applied == kReactionGiantKnockOut) {
        d->reactionRow = kReactionNone;
        d->reactionTimer = 0;
        RequestReactionPattern(d, reactionPattern, requestPriority);
      }
    } else {
      d->reactionStep = 0;
      // With pattern 0 neither a push nor a stun state is started.
      if (reactionPattern) {
        RequestReactionPattern(d, reactionPattern, requestPriority);
        SetHitReaction(applied, d, 0, direction, mirror, directionOnly);
        if (floatSum != 0.0f) AddFloatLevel(d, floatSum);
        stateKind = guard ? kStateGuardStun : kStateHitStun;
      }
    }
    if (stateKind == kStateHitStun) d->guardGaugeDelay = 0;
    d->guardHoldTimer = 0;
    d->stunCount = 0;
    d->hitStopExempt = 1;
  }
  // Posted last, when the defender's fields are final. A throw reaches this point with its state
  // set in the loop.
  if (stateKind != -1) {
    const SystemStateRecord record = {stateKind, -1, {stateParam, 0, 0, 0, 0}};
    PostSystemState(&record, d);
  }
}

