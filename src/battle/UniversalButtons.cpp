/*
 * Turns a player's input, or the CPU's wish flags, into the actions every character shares: tag,
 * throw, circuit spark, dash cancel and shield counter, tried in that order. Most of them end in a
 * pattern request at kButtonActionPriority, made only while the pending request is weaker, so an
 * earlier action holds its place against a later one. The throw works in two stages: the input
 * only starts the throw pattern, and a frame condition later looks for a victim in range and grabs
 * it.
 */
#include "battle/UniversalButtons.h"

#include "Dxtools/Kvt6Data.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleTables.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/DamageGauges.h"
#include "battle/EffectObjects.h"
#include "battle/GuardShield.h"
#include "battle/HitApplication.h"
#include "battle/PartnerControl.h"
#include "battle/StateMachine.h"
#include "scenes/BattleServices.h"

namespace {

constexpr int kGroundThrowRange = 48;
constexpr int kAirThrowRange = 60;
constexpr int kHitMessageSpark = 5;
constexpr int kHitMessageCancelSpark = 17;

// Wraps the text in a zeroed move entry so that it goes through the same matcher as a character's
// own moves.
bool MatchText(PlayerSlot* slot, const char* text) {
  MoveEntry scratch = {};
  BuildCommandString(text, scratch.command);
  return MatchMoveCommand(slot, &scratch) != 0;
}

uint8_t StanceOf(const BattleObject* o) { return CurrentStatus(o).ASSS; }
bool OnGround(const BattleObject* o) { return StanceOf(o) == kStanceStanding || StanceOf(o) == kStanceCrouching; }
int SparkTypeOf(const BattleObject* o) { return GetTypeRow(o->type).SparkType; }
bool InReaction(const BattleObject* o) { return o->reactionTimer != 0; }
bool CancelFree(BattleObject* o) { return CheckCancel(o, 255) || IsFreshFreeStart(o); }

void Stale(BattleObject* o) {
  if (o->ownSlot) AgeInputHistory(o->ownSlot->inputHistory);
}

// The height offset goes into the last of the four values; the two between stay 0.
void Spawn(BattleObject* o, int type, int32_t flags, int32_t dy) {
  const int32_t values[4] = {flags, 0, 0, dy};
  SpawnSystemEffect(o, type, values);
}

const ThrowParamRecord* ThrowParams(const BattleObject* o, bool air) {
  const CommandData* d = o->ownSlot ? o->ownSlot->commandData : nullptr;
  if (!d) return nullptr;
  return air ? &d->throwAir : &d->throwGround;
}

// An object without a partner always counts as current.
bool IsCurrentMember(const BattleObject* o) { return !o->partner || IsActiveMember(o); }

bool FrameHasCondition(const BattleObject* o, int32_t type) {
  const Kvt6Frame& f = CurrentFrameOf(o);
  for (int i = 0; f.conditionSlots && i < f.conditionSlotCount; ++i) {
    if (f.conditionSlots[i] && f.conditionSlots[i]->IFTP == type) return true;
  }
  return false;
}

// The conditions that air and ground throws share; the callers add stance, reaction and timer
// checks.
bool CommonThrowable(const BattleObject* t) {
  return SideRecords[t->side & 1].memberChangeState == 0 && t->unhittable != 1 && t->down != 1 && !t->heldByThrow &&
         t->statusTimers[0] != 10001 && CurrentStatus(t).ASYS != 4;
}

}  // namespace

int HasCondition51(const BattleObject* o) { return FrameHasCondition(o, 51) ? 1 : 0; }

// Looks at box slots 1 to 8 only; a box in slot 0 does not count.
int HasHurtBox(const BattleObject* o) {
  const Kvt6Frame& f = CurrentFrameOf(o);
  for (int b = 1; b <= 8 && f.HRNM_slots && b < f.HRNM_slotCount; ++b) {
    if (f.HRNM_slots[b]) return 1;
  }
  return 0;
}

// Positions have 256 units per range step, so range 48 reaches 12288 units. The distance is
// mirrored by facing, which makes a target behind the thrower negative and out of range. The
// 64-bit difference cannot overflow.
int IsInThrowRange(const BattleObject* thrower, const BattleObject* target, int range) {
  int64_t dx = static_cast<int64_t>(target->x) - thrower->x;
  if (thrower->facing) dx = -dx;
  return dx >= 0 && dx <= static_cast<int64_t>(range) * 256 ? 1 : 0;
}

// A target in a reaction can be thrown only at y -16384 or less, which is 64 range steps; one that
// is not reacting has no such limit.
int IsAirThrowable(const BattleObject* t) {
  return StanceOf(t) == kStanceAirborne && CommonThrowable(t) && t->hitImmunity <= 2 && t->throwInvulnTimer == 0 &&
                 (!InReaction(t) || t->y < -16383)
             ? 1
             : 0;
}

int IsGroundThrowable(const BattleObject* t) {
  return StanceOf(t) != kStanceAirborne && CommonThrowable(t) && !InReaction(t) && t->throwInvulnTimer == 0 &&
                 t->turnTimer == 0 && HasHurtBox(t)
             ? 1
             : 0;
}

// Returns the first opponent in slot order that passes, not the nearest. Mode 0 is the air test
// with a height window, mode 1 the ground test, and another mode skips range and throwable tests.
// The heights matter in mode 0 alone: -60 and 90 give a window from 60 steps below the thrower's y
// value to 30 above it.
BattleObject* FindThrowTarget(int range, BattleObject* thrower, int mode, int heightLow, int heightSpan) {
  if (thrower->heldByThrow || thrower->attachedObject) return nullptr;
  for (PlayerSlot& s : PlayerSlots) {
    BattleObject* c = &s.object;
    if (!s.active || c == thrower || c->side == thrower->side || !IsCurrentMember(c)) continue;
    if (GetCharaGiantFlag(c) || c->heldByThrow || c->attachedObject) continue;
    // The widening is per target, so it starts again from the given range for each candidate.
    int r = range;
    if (HasCondition51(c) || CurrentStatus(thrower).ASYS == 3) r += 8;
    bool ok;
    if (mode == 0) {
      int64_t low = static_cast<int64_t>(thrower->y) + static_cast<int64_t>(heightLow) * 256;
      int64_t high = static_cast<int64_t>(thrower->y) + static_cast<int64_t>(heightLow + heightSpan) * 256;
      ok = IsInThrowRange(thrower, c, r) && c->y >= low && c->y <= high && IsAirThrowable(c);
    } else if (mode == 1) {
      ok = IsInThrowRange(thrower, c, r) && IsGroundThrowable(c);
    } else {
      ok = true;
    }
    if (ok) return c;
  }
  return nullptr;
}

// Runs the throw condition of a frame: parameter 1 selects air or ground, and the others give the
// frames to continue with. Nothing is changed until StartGrab accepts the target.
int TryConditionThrow(BattleObject* o, const FrameCondition* c) {
  bool air = c->IFPR[1] != 0;
  const ThrowParamRecord* params = ThrowParams(o, air);
  if (!params || !params->present) return 0;
  BattleObject* target = air ? FindThrowTarget(kAirThrowRange, o, 0, -60, 90)
                             : FindThrowTarget(params->second ? params->second : kGroundThrowRange, o, 1, 0, 0);
  if (!target) return 0;
  // Read before the grab, so that the frame choice below rests on the target's state at the moment
  // it was caught.
  bool inReaction = InReaction(target);
  if (!StartGrab(target, o)) return 0;
  SideBattleRecord& side = SideRecords[o->side & 1];
  ComboLogEntry& entry = side.comboLog[side.comboRingIndex % kComboLogEntries];
  if (entry.escaped == 0 && target->recoveryTried) entry.escaped = 1;
  int32_t p1 = c->IFPR[0], p3 = c->IFPR[2], p4 = c->IFPR[3];
  int32_t frame = p1;
  // A target caught in a reaction can lead to another frame, and a zero parameter falls back to
  // the one before it. With frames 10, 20 and 0, a free target gives 10, and a reacting one gives
  // 20 whether the chain is short or has reached 2.
  if (inReaction) {
    int32_t chain = o->ownSlot ? o->ownSlot->chainLength : 0;
    if (chain < 2) frame = p3 ? p3 : p1;
    else frame = p4 ? p4 : p3 ? p3 : p1;
  }
  ThrowMade = 1;
  if (frame != o->frame) RequestFrame(o, frame, kButtonActionPriority);
  if (air) {
    target->airRecoveryOk = 0;
  } else {
    target->airRecoveryOk = CurrentStatus(target).ASMV == 0 ? 0 : 1;
  }
  return 1;
}

// Returns the throw pattern to request, or 0 for none. Only the cancel check differs by stance: 0
// in the air, 255 on the ground.
int TryThrowInput(PlayerSlot* slot) {
  BattleObject* o = &slot->object;
  if (!MatchText(slot, "-+A+D") && !o->cpuWantsThrow) return 0;
  bool air = !OnGround(o);
  if (!(CheckCancel(o, air ? 0 : 255) || IsFreshFreeStart(o))) return 0;
  const ThrowParamRecord* params = ThrowParams(o, air);
  return params && params->present ? params->first : 0;
}

int IsSparkEntered(PlayerSlot* slot) { return MatchText(slot, "A+B+C") ? 1 : 0; }

// Decides whether a spark may start; RunUniversalButtons tests the result only for nonzero. Types
// 2 and 8 ignore the button and start as soon as mode 2 can be entered outside a reaction.
int ChooseSparkAction(BattleObject* o, int pressed) {
  switch (SparkTypeOf(o)) {
    case 0:
      if (!OnGround(o) || !CancelFree(o) || !pressed) return 0;
      return CanEnterCircuitMode(o, 3) ? 3 : CanEnterCircuitMode(o, 1) ? 1 : 0;
    case 1: {
      uint8_t mode = GetMeterHolder(o)->circuitMode;
      return pressed && (mode == CircuitMode::Disabled || mode == CircuitMode::Max) ? 3 : 0;
    }
    case 2:
    case 8:
      return !InReaction(o) && CanEnterCircuitMode(o, 2) ? 1 : 0;
    case 9:
      return pressed ? 3 : 0;
    default:
      return 0;
  }
}

// Enters Heat at once without requesting a pattern, so a caller that wants an animation must
// request it itself. The result is always 0 and says nothing about success.
int StartCircuitSpark(BattleObject* o) {
  SetCircuitMode(o, CircuitMode::Heat, CircuitDuration(o, CircuitMode::Heat), 10);
  o->circuitMeter = 0;
  PushHitMessage(o->side & 1, kHitMessageSpark);
  o->flashKind = 5;
  o->flashTime = o->flashTimeMax = 30;
  SparkFreeze = 16;
  SparkFlag = 0;
  Spawn(o, 196, 64 | 4096, -64);
  AddGuardQuality(o, -100.0f);
  return 0;
}

// Refused in the air or when a request of equal or higher priority is pending; in both cases the
// input history is left as it was.
int RequestCircuitPose(BattleObject* o) {
  if (!o->ownSlot) return 0;
  uint8_t stance = StanceOf(o);
  if (stance == kStanceAirborne) return 0;
  if (o->requestPriority >= kButtonActionPriority) return 0;
  RequestPattern(o, OnGround(o) ? kPatCircuitPose : 0, kButtonActionPriority, 0);
  Stale(o);
  o->circuitBreak = 0;
  return 1;
}

// Pattern 0 means no cancel spark in the air, but is accepted on the ground. Past that check the
// message and effects come even when the pattern request is skipped, and the result is 1.
int StartCancelSpark(BattleObject* o) {
  const CommandData* d = o->ownSlot ? o->ownSlot->commandData : nullptr;
  if (!d) return 0;
  bool air = StanceOf(o) == kStanceAirborne;
  int pattern = air ? d->CancelSparkPat_Air : d->CancelSparkPat_Ground;
  if (air && pattern == 0) return 0;
  if (o->pattern != pattern && o->requestPriority < kButtonActionPriority)
    RequestPattern(o, pattern, kButtonActionPriority, 0);
  PushHitMessage(o->side & 1, kHitMessageCancelSpark);
  if (!air) Spawn(o, 140, 192, 0);
  Spawn(o, 141, 64, 0);
  Stale(o);
  o->circuitBreak = 0;
  return 1;
}

// Takes one of two routes. If the 255 cancel check passes, only the pose is requested; otherwise
// one of checks 0 to 2 must pass, and the cancel spark and Heat start together.
int RunSparkType1(BattleObject* o) {
  if (CheckCancel(o, 255)) return RequestCircuitPose(o);
  if (!CheckCancel(o, 0) && !CheckCancel(o, 1) && !CheckCancel(o, 2)) return 0;
  const CommandData* d = o->ownSlot ? o->ownSlot->commandData : nullptr;
  if (!d) return 0;
  bool air = StanceOf(o) == kStanceAirborne;
  int pattern = air ? d->CancelSparkPat_Air : d->CancelSparkPat_Ground;
  if (air && pattern == 0) return 0;
  if (o->requestPriority < kButtonActionPriority) RequestPattern(o, pattern, kButtonActionPriority, 0);
  if (!StartCancelSpark(o)) return 0;
  StartCircuitSpark(o);
  return 1;
}

// Returns 1 without requesting anything when the mode does not allow the pose, which keeps the
// caller from trying the other sparks.
int RunSparkType9(BattleObject* o) {
  if (SparkTypeOf(o) != 9 || !CheckCancel(o, 255)) return 0;
  uint8_t mode = GetMeterHolder(o)->circuitMode;
  if (mode == CircuitMode::Disabled || mode == CircuitMode::Max || CanEnterCircuitMode(o, 1))
    return RequestCircuitPose(o);
  return 1;
}

// Covers type 1 in Normal mode, which ChooseSparkAction leaves out because it accepts only
// Disabled and Max.
int CanType1Spark(BattleObject* o, int pressed) {
  return OnGround(o) && SparkTypeOf(o) == 1 && pressed && CancelFree(o) &&
                 GetMeterHolder(o)->circuitMode == CircuitMode::Normal
             ? 1
             : 0;
}

int RequestType1Spark(BattleObject* o) {
  if (!o->ownSlot || o->requestPriority >= kButtonActionPriority) return 0;
  RequestPattern(o, kPatType1Spark, kButtonActionPriority, 0);
  Stale(o);
  o->circuitBreak = 0;
  return 1;
}

// A spark out of a reaction, so it is refused when the object could cancel anyway. In the air it
// needs a stun count of 9 or less and reaction step 0; on the ground, a reaction timer that is not
// negative.
int CanReactionSpark(BattleObject* o, int pressed) {
  if (CheckCancel(o, 255)) return 0;
  if (!InReaction(o) || o->recoveryBlock || o->hitStop || o->sysStateKind == 8) return 0;
  uint8_t stance = StanceOf(o);
  if (stance == kStanceAirborne) {
    if (o->stunCount > 9 || o->reactionStep != 0) return 0;
  } else if (o->reactionTimer < 0) {
    return 0;
  }
  switch (SparkTypeOf(o)) {
    case 0:
    case 1:
      return pressed && stance <= 2 && CanEnterCircuitMode(o, 3) ? 1 : 0;
    case 2:
    case 8:
      // While mode 2 can be entered, the button decides. Otherwise Heat is required, and then the
      // button is needed only when guarding.
      if (CanEnterCircuitMode(o, 2)) return pressed ? 1 : 0;
      // The spark-lock byte is not kept: it reads as 0.
      return GetMeterHolder(o)->circuitMode == CircuitMode::Heat && (!o->guarding || pressed) ? 1 : 0;
    case 9:
      return pressed && stance <= 2 ? 1 : 0;
    default:
      return 0;
  }
}

// Goes through a system state with the pattern as its first parameter, not through a pattern
// request, so the button priority plays no part here.
void PostReactionSpark(BattleObject* o) {
  if (!o->ownSlot) return;
  uint8_t stance = StanceOf(o);
  int32_t pattern = stance == kStanceAirborne ? kPatReactionSparkAir : stance <= 2 ? kPatReactionSparkGround : 0;
  SystemStateRecord rec = {9, 0, {pattern, 0, 0, 0, 0}};
  PostSystemState(&rec, o);
}

// Returns 1 for the ground dash and 2 for the air dash; the caller picks the pattern by it.
int CanDashCancel(BattleObject* o) {
  if (CurrentStatus(o).ASMV != 0 || o->heldByThrow || !CheckCancel(o, 1)) return 0;
  return OnGround(o) ? 1 : StanceOf(o) == kStanceAirborne ? 2 : 0;
}

int TryTagCall(BattleObject* o) {
  if (GetCharaTagType(o->chara) != 1 || !o->partner || !o->ownSlot) return 0;
  const BattleObject* holder = GetMeterHolder(o);
  bool meter = (holder->circuitMode == CircuitMode::Normal && holder->circuitMeter >= 10000) ||
               holder->circuitMode == CircuitMode::Max;
  // The longer command is tested first, because its ending is the tag command itself. When stance
  // and meter allow it, the tag gives way.
  if (CurrentStatus(o).ASMV == 1 && OnGround(o) && meter && MatchText(o->ownSlot, "020202D")) return 0;
  if (!MatchText(o->ownSlot, "0202D")) return 0;
  return TagSwitch(o);
}

// Returns 1 only after a tag switch; a throw, spark, dash or counter still gives 0. Those four are
// not exclusive within one call, so the priority checks settle which request stands.
int RunUniversalButtons(PlayerSlot* slot, BattleObject* o) {
  if (o->actionLocked == 1) return 0;
  if (TryTagCall(o)) return 1;
  if (PreFightLock == 1 || PreFightLock == 2) return 0;
  // The throw.
  if (!o->guarding && !o->heldByThrow) {
    int t = TryThrowInput(slot);
    if (t) {
      if (o->requestPriority < kButtonActionPriority) RequestPattern(o, t, kButtonActionPriority, 0);
      // A throw from a fresh free start is not recorded as a chain move; one made by cancelling
      // is.
      if (!IsFreshFreeStart(o)) SetPendingChainMove(o, t);
      AgeInputHistory(slot->inputHistory);
      if (OnGround(o)) o->throwEscapeWindow = 5;
    }
  }
  // The circuit spark.
  if (!IsInBreak(o) && !o->heldByThrow) {
    int pressed = IsSparkEntered(slot) || o->cpuWantsSpark ? 1 : 0;
    // Stays false when the chosen spark did not take effect, and also for types 2 and 8, so the
    // checks below still run.
    bool done = false;
    if (ChooseSparkAction(o, pressed)) {
      switch (SparkTypeOf(o)) {
        case 2:
        case 8:
          StartCircuitSpark(o);
          break;
        case 1:
          done = RunSparkType1(o) != 0;
          break;
        case 9:
          done = RunSparkType9(o) != 0;
          break;
        default:
          done = RequestCircuitPose(o) != 0;
          break;
      }
    }
    if (!done) {
      if (CanType1Spark(o, pressed)) {
        RequestType1Spark(o);
      } else if (CanReactionSpark(o, pressed)) {
        PostReactionSpark(o);
      }
    }
  }
  // The dash cancel.
  const CommandData* d = slot->commandData;
  int dash = CanDashCancel(o);
  if (dash && d && MatchText(slot, "6+A+B")) {
    int pattern = dash == 1 ? d->CancelDash_Ground : d->CancelDash_Air;
    if (pattern) {
      if (o->requestPriority < kButtonActionPriority) RequestPattern(o, pattern, kButtonActionPriority, 0);
      AgeInputHistory(slot->inputHistory);
    }
  }
  // The shield counter.
  if (o->cancelOverride && !o->heldByThrow && d) {
    // Type 1 must enter the command. Types 2, 8 and 9 counter without input unless the shield kind
    // is 5, and other types have no counter.
    int type = SparkTypeOf(o);
    bool entered = false;
    if (type == 1) {
      entered = MatchText(slot, "236D");
    } else if (type == 2 || type == 8 || type == 9) {
      entered = o->shieldKind == 5 ? MatchText(slot, "236D") : true;
    }
    if (entered) {
      uint8_t stance = StanceOf(o);
      int pattern = stance == kStanceStanding    ? d->ShieldCounterGround
                    : stance == kStanceCrouching ? d->ShieldCounterCrouch
                                                 : d->ShieldCounterAir;
      if (pattern) {
        if (o->requestPriority < kButtonActionPriority) RequestPattern(o, pattern, kButtonActionPriority, 0);
        AgeInputHistory(slot->inputHistory);
      }
    }
  }
  // The CPU's wishes last for one full pass. The early returns at the top leave them set for the
  // next call.
  o->cpuWantsSpark = 0;
  o->cpuWantsThrow = 0;
  return 0;
}
