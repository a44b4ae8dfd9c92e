/*
 * Turns a fighter's buttons and direction into pattern requests; no pattern is switched here,
 * since RequestPattern only stores a number and priority that the state machine takes up later.
 * RunSystemActions is the entry: it handles the action lock, the universal buttons and recovery
 * first, then branches on the current frame's ASMV (0 busy, 1 free) and ASSS (stance). A later
 * request replaces an earlier one only with a higher priority, which lets an attack override a
 * walk asked for in the same call. guardHoldTimer, airJumpState and recoveryState carry the input
 * history between calls.
 */
#include "battle/Stance.h"

#include "Dxtools/Kvt6Data.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/CommandInput.h"
#include "battle/CpuPlayer.h"
#include "battle/EffectObjects.h"
#include "battle/PartnerControl.h"
#include "battle/StateMachine.h"
#include "battle/UniversalButtons.h"
#include "battle/VectorTable.h"

namespace {

constexpr int kStandPriority = 1;
constexpr int kAirJumpPriority = 10;
constexpr int kRecoveryRowBase = 90;
constexpr int kRecoveryEffect = 137;
constexpr int kRecoverySpark = 172;
// High bit of airJumpState, set once direction 0 has been seen in the air. The low seven bits
// count the air jumps already used.
constexpr uint8_t kAirJumpNeutral = 0x80;

const FrameStatus& StatusOf(const BattleObject* o) { return CurrentStatus(o); }

bool IsHuman(const BattleObject* o) { return o->controller == 0; }

// A request of the shared repertoire: only over a lower pending priority.
bool Request(BattleObject* o, int pattern, int priority = kStandPriority) {
  if (o->requestPriority >= priority) return false;
  return RequestPattern(o, pattern, priority, 0) != 0;
}

// The same, not when the fighter is already in the pattern.
void RequestUnlessIn(BattleObject* o, int pattern, int priority = kStandPriority) {
  if (o->pattern != pattern) Request(o, pattern, priority);
}

bool IsWalking(const BattleObject* o) { return o->pattern == kPatWalkForward || o->pattern == kPatWalkBack; }

int JumpFor(int direction) {
  return direction == 7 ? kPatJumpBack : direction == 8 ? kPatJumpUp : kPatJumpForward;
}

bool IsJumpDirection(int d) { return d >= 7 && d <= 9; }

// ASCN 1 asks for a contact, and the two callers differ in what counts: with attackResult 0x10 a
// jump cancel passes but a normal cancel does not, because it looks at the low four bits alone.
// ASCN 3 needs bit 2 of the result.
bool CancelByState(const BattleObject* o, uint8_t ascn, bool anyResult) {
  switch (ascn) {
    case 1: return anyResult ? o->attackResult != 0 : (o->attackResult & 0xF) != 0;
    case 2: return true;
    case 3: return (o->attackResult & 2) != 0;
    default: return false;
  }
}

int ThreatOf(const BattleObject* self, const BattleObject* o) {
  if (o == self || o->side == self->side || o->down || !o->hitsLeft) return 0;
  const FrameAttack* a = GetActiveAttack(o);  // an attack with a box
  if (!a || (a->ATGD & 0x4000)) return 0;
  // Widened to 64 bits so that the difference of two distant positions cannot overflow. The
  // distance is horizontal only, and exactly kThreatDistance is already out of range.
  int64_t dx = static_cast<int64_t>(o->x) - self->x;
  if (dx < 0) dx = -dx;
  if (dx >= kThreatDistance) return 0;
  return o->frameTimer == 0 ? 2 : 1;
}

void SpawnEffectAt(BattleObject* o, int type, int32_t dy) {
  const int32_t values[4] = {64, 4096, 0, dy};
  SpawnSystemEffect(o, type, values);
}

}  // namespace

// Shortens running protection to its last tick, which TickObjectTimers then counts off. A timer at
// zero stays zero, so acting never grants protection.
void CutStrikeProtect(BattleObject* o) {
  if (o->invulnTimer2) o->invulnTimer2 = 1;
}

int IsInGuardStance(const BattleObject* o) {
  return (o->pattern == kPatStandGuard || o->pattern == kPatCrouchGuard) && o->guarding != 1 &&
                 o->reactionTimer == 0 && IsHuman(o)
             ? 1
             : 0;
}

// The neutral patterns may always move, and 15 is the standing turn the state machine inserts by
// itself. Elsewhere bit 4 of ASF0 forbids it.
int CanWalkOrGuard(const BattleObject* o) {
  switch (o->pattern) {
    case kPatStand:
    case kPatWalkForward:
    case kPatWalkBack:
    case kPatCrouching:
    case kPatStandUp:
    case 15:
      return 1;
    default:
      return (StatusOf(o).ASF0 & 4) == 0 ? 1 : 0;
  }
}

// Fighters are searched before effects and the first threat found ends the search, so the result
// describes that object, not the nearest one.
int IsThreatNear(const BattleObject* self) {
  for (const PlayerSlot& s : PlayerSlots) {
    if (!s.active) continue;
    if (int t = ThreatOf(self, &s.object)) return t;
  }
  for (const EffectObjectSlot& e : EffectObjects) {
    if (!e.inUse) continue;
    if (int t = ThreatOf(self, &e.object)) return t;
  }
  return 0;
}

int TryStartGuard(BattleObject* o) {
  if (!IsHuman(o) || (StatusOf(o).ASF1 & 0x80000000u) || !IsThreatNear(o)) return 0;
  uint8_t stance = StatusOf(o).ASSS;
  if (stance == kStanceAirborne || !CanWalkOrGuard(o)) return 0;
  int pattern = stance == kStanceCrouching ? kPatCrouchGuard : kPatStandGuard;
  // A pending request above 0 is left alone. The hold timer starts only after the request was
  // accepted, so a refused guard leaves no timer running.
  if (o->pattern == pattern || o->requestPriority > 0) return 0;
  if (!RequestPattern(o, pattern, kStandPriority, 0)) return 0;
  o->guardHoldTimer = kGuardHoldFrames;
  return 1;
}

int CanNormalCancel(const BattleObject* o) {
  const FrameStatus& s = StatusOf(o);
  // Bit 4 of ASF1 refuses a normal cancel even under cancelOverride 2. CanJumpCancel tests the two
  // the other way round, and there the same bit helps the cancel.
  if (s.ASF1 & 4) return 0;
  if (o->cancelOverride == 2) return 1;
  return CancelByState(o, s.ASCN, false) ? 1 : 0;
}

int CanJumpCancel(const BattleObject* o) {
  if (o->cancelOverride == 2) return 1;
  const FrameStatus& s = StatusOf(o);
  if (!CancelByState(o, s.ASCN, true)) return 0;
  if (s.ASSS == kStanceAirborne) return 1;
  // On the ground ASCN 2 alone is not enough: some contact is needed, and bit 1 of the result
  // blocks the jump unless ASF1 has bit 4. A result of 2 passes, while 3 passes only with that
  // flag.
  return o->attackResult != 0 && ((s.ASF1 & 4) || !(o->attackResult & 1)) ? 1 : 0;
}

int TryAirJump(BattleObject* o, int direction) {
  if (o->landedThisFrame || !(o->airJumpState & kAirJumpNeutral)) return 0;
  const CommandData* d = o->ownSlot ? o->ownSlot->commandData : nullptr;
  int used = o->airJumpState & 0x7F;
  if (!d || used >= d->AirJumpNum || !IsJumpDirection(direction)) return 0;
  int pattern = direction == 7 ? kPatAirJumpBack : direction == 8 ? kPatAirJumpUp : kPatAirJumpForward;
  if (!Request(o, pattern, kAirJumpPriority)) return 0;
  // Storing the count without the high bit forces a return to neutral before the next air jump.
  // With AirJumpNum 2 the value runs 0x80, 1, 0x81, 2, and then the count refuses a third.
  o->airJumpState = static_cast<uint8_t>(used + 1);
  return 1;
}

int CheckNormalChain(int pattern, BattleObject* o) {
  int r = CompareLevels(o, pattern);
  if (r == 0) return 1;
  if (GetTypeRow(o->type).ReverseBeat == 0) return r == 1 ? 1 : 0;
  const PlayerSlot* slot = o->ownSlot;
  // The range test also keeps the shift below 32, where it would be undefined. Without a slot the
  // pattern counts as unused. The bits are cleared by ClearMoveChain once the fighter is free, so
  // a reverse beat can use each normal once per chain.
  bool used = slot && pattern >= 0 && pattern < 32 && (slot->basicPatternBits & (1u << pattern));
  return used ? 0 : 1;
}

int TryNormalAttack(int direction, int mode, BattleObject* o, uint32_t buttons) {
  if (PreFightLock) return 0;
  // Mode 0x12 splits into stance 2 and free; a plain 2 is the same stance while busy, which has to
  // pass the chain check below.
  int stance = mode & 0xF;
  bool free = (mode >> 4) == 1;
  int pattern = -1, priority = 0;
  // The highest button bit wins when several are down: 5 (bits 4 and 1) in the air gives pattern
  // 9. Crouching attacks carry priorities two above the standing ones for the same button.
  uint32_t b = buttons & 7;
  if (stance == kStanceAirborne) {
    if (b & 4) pattern = 9, priority = 10;
    else if (b & 2) pattern = 8, priority = 6;
    else if (b & 1) pattern = 7, priority = 2;
  } else if (direction >= 1 && direction <= 3) {
    if (b & 4) pattern = 6, priority = 12;
    else if (b & 2) pattern = 5, priority = 8;
    else if (b & 1) pattern = 4, priority = 4;
  } else {
    if (b & 4) pattern = 3, priority = 10;
    else if (b & 2) pattern = 2, priority = 6;
    else if (b & 1) pattern = 1, priority = 2;
  }
  bool requested = false;
  if (free) {
    if (mode != 0x10 && mode != 0x11 && mode != 0x12) return 0;
    if (pattern >= 0 && o->requestPriority < priority) requested = RequestPattern(o, pattern, priority, 0) != 0;
    // Runs for a free airborne fighter even if no attack was asked for or the request was refused.
    if (mode == 0x11) o->guarding = o->hitImmunity = 0;
  } else if ((mode >> 4) == 0 && pattern >= 0) {
    if (CheckNormalChain(pattern, o) && o->requestPriority < priority) {
      requested = RequestPattern(o, pattern, priority, 0) != 0;
      if (requested) {
        // On the ground a chained attack turns to the opponent before it starts; in the air the
        // fighter keeps its facing.
        if (stance != kStanceAirborne) {
          TurnToOpponent(o, 0);
          o->facing = o->wantedFacing;
        }
        // ApplyPatternRequest turns this mark into six ticks of hit stop when the new pattern
        // begins.
        if (o->attackResult & 4) o->freezeOnStart = 1;
      }
    }
  }
  if (requested) CutStrikeProtect(o);
  return requested ? 1 : 0;
}

int CanAirRecover(const BattleObject* o) {
  return o->reactionStep != 0 && o->reactionStep != 255 && o->reactionTimer < 1 && o->stunCount < 5 ? 1 : 0;
}

int CanLandRecover(const BattleObject* o) {
  const FrameStatus& s = StatusOf(o);
  return s.ASMV == 0 && s.ASSS == kStanceAirborne && o->reactionTimer <= 0 && o->stunCount >= o->noRecoveryTime ? 1
                                                                                                               : 0;
}

void StartRecovery(BattleObject* o, int kind) {
  int row = kRecoveryRowBase + kind;
  const ReactionStep& step = GetReactionRow(row).steps[0];
  const VectorRecord& v = GetVectorRecord(step.vector);
  // The sign is read before the facing is changed, so the push follows the old facing: with facing
  // 1 a vector value of 500 becomes -500. Swapping the two lines would reverse the push whenever
  // the fighter turns.
  int sign = o->facing ? -1 : 1;
  o->facing = o->wantedFacing;
  o->addVx = v.values[0] * sign;
  o->addVy = v.values[1];
  o->setAx = static_cast<int16_t>(v.values[2] * sign);
  o->setAy = static_cast<int16_t>(v.values[3]);
  o->reactionStep = 0;
  o->reactionRow = static_cast<uint8_t>(row);
  o->reactionTimer = step.time;
  o->reactionFrames = 0;
  o->floatLevel = 0.0f;
  o->ukemiPenalty = 0;
  o->hitImmunity = 0;
  o->recoveryTried = 0;
  o->recoveryBlock = 0;
  // Cut to eight bits because it fills byte-sized timers below; kinds 3 to 5 take their protection
  // and flash time from it.
  uint8_t n = static_cast<uint8_t>(step.param);
  if (kind <= 2) {
    o->flashTime = 0;
    o->flashKind = 0;
    o->invulnTimer = 1;
    o->throwInvulnTimer = 2;
    o->airActionCount = 100;
  } else {
    o->invulnTimer = o->throwInvulnTimer = o->flashTime = n;
    if (n) o->flashKind = 1;
  }
  // This priority lies above a jump cancel, so recovery replaces one already pending.
  if (o->requestPriority < kRecoveryPriority) RequestPattern(o, step.pattern, kRecoveryPriority, 0);
  SpawnEffectAt(o, kRecoverySpark, kind > 2 ? -32 : 0);
}

int TryRecovery(BattleObject* o, uint32_t buttons, int direction) {
  PlayerSlot* slot = o->ownSlot;
  if (!IsHuman(o) || !slot || JudgeState != 0 || o->reactionRow == 255 || o->heldByThrow) return 0;
  // While air recovery is open the ground path below is not tried, even when no tap matches. The
  // taps are tested in table order and the first match decides the kind.
  if (o->airRecoveryOk && CanAirRecover(o)) {
    o->recoveryTried = 1;
    static const int kTaps[3][2] = {{0, 0}, {1, 2}, {3, 1}};  // tap kind, recovery kind
    for (const auto& tap : kTaps) {
      if (!MatchDirectionTap(tap[0], slot)) continue;
      StartRecovery(o, tap[1]);
      AgeInputHistory(slot->inputHistory);
      o->unhittable = 1;
      return 1;
    }
    return 0;
  }
  // Bit 0x10 remembers a button pressed close to the end of the stun. With noRecoveryTime 20,
  // presses count from stunCount 18 on; hit stop erases an earlier one.
  if (o->hitStop) {
    o->recoveryState &= ~0x10;
  } else if (o->noRecoveryTime - o->stunCount < 3 && (buttons & 0xF)) {
    o->recoveryState |= 0x10;
  }
  if (o->groundRecoveryOk != 1) return 0;
  o->recoveryState &= ~1;
  if (!CanLandRecover(o)) return 0;
  o->recoveryState |= 1;
  o->recoveryTried = 1;
  if (!(o->recoveryState & 0x10)) return 0;
  bool back = direction == 1 || direction == 4 || direction == 7;
  bool forward = direction == 3 || direction == 6 || direction == 9;
  bool same = o->facing == o->wantedFacing;
  // Row 90 plus the kind gives the reaction row: holding forward while already facing the wanted
  // way gives kind 4, row 94. Without a horizontal direction the kind depends on the facing alone.
  int kind = back ? 5 : forward ? (same ? 4 : 3) : (same ? 0 : 4);
  StartRecovery(o, kind);
  o->recoveryState &= ~0x10;
  return 1;
}

int TryThrowEscape(BattleObject* o) {
  // Success is also reported for a fighter who is not held, so 1 does not prove that an escape
  // took place.
  if (!o->heldByThrow) return 1;
  BattleObject* holder = o->spawner;
  if (!holder) return 0;
  if (!(o->throwEscapeWindow || o->airRecoveryOk) || o->stunCount > 7) return 0;
  if (IsHuman(o)) {
    // An open escape window frees a human without input; outside it the A+D command must match.
    if (!o->throwEscapeWindow) {
      MoveEntry scratch = {};
      BuildCommandString("A+D", scratch.command);
      if (!o->ownSlot || !MatchMoveCommand(o->ownSlot, &scratch)) return 0;
    }
  } else if (!CpuThrowEscape(o)) {
    return 0;
  }
  o->y = holder->y = 0;
  // The pair is parted by one unit on the side the held fighter was on, and both turn to face each
  // other: holder at 1000 and held at 900 puts the latter at 999. Equal positions go to the right.
  int side = o->x < holder->x ? -1 : 1;
  o->x = holder->x + side;
  o->facing = o->wantedFacing = side < 0 ? 0 : 1;
  holder->facing = holder->wantedFacing = side < 0 ? 1 : 0;
  SystemStateRecord rec = {8, 0, {0, 0, 0, 0, 0}};
  PostSystemState(&rec, o);
  PostSystemState(&rec, holder);
  if (holder->attachedObject == o) holder->attachedObject = nullptr;
  holder->attachedFlag = 0;
  // Until this is cleared, UpdateBattleObject and MoveObject return early for the fighter, and the
  // state posted above could not run.
  o->heldByThrow = 0;
  SpawnEffectAt(o, kRecoveryEffect, 0);
  return 1;
}

void RunSystemActions(BattleObject* o, uint32_t buttons, int direction) {
  const FrameStatus& s = StatusOf(o);
  if (PreFightLock == 2 || o->actionLocked) {
    if (!o->roundEndFlags && IsWalking(o)) Request(o, kPatStand);
    // Under the lock a guard is ended through its own exit pattern. The timer is cleared even if
    // the request is refused.
    if (o->guardHoldTimer) {
      if (o->pattern == kPatCrouchGuard) Request(o, kPatStandUp);
      else if (o->pattern == kPatStandGuard) Request(o, kPatStand);
    }
    o->guardHoldTimer = 0;
    return;
  }
  if (o->ownSlot && RunUniversalButtons(o->ownSlot, o) == 1) return;
  if (TryRecovery(o, buttons, direction)) return;
  uint8_t stance = s.ASSS;
  uint8_t freedom = s.ASMV;
  if (freedom > 1 || stance > kStanceCrouching) return;
  if (freedom == 0 && stance != kStanceAirborne) {
    if (IsInGuardStance(o)) {
      bool threat = IsThreatNear(o) != 0;
      if (threat && direction == 4) {
        RequestUnlessIn(o, kPatStandGuard);
        o->guardHoldTimer = kGuardHoldFrames;
      } else if (threat && direction == 1) {
        RequestUnlessIn(o, kPatCrouchGuard);
        o->guardHoldTimer = kGuardHoldFrames;
      } else if (direction != 4 && direction != 1) {
        o->guardHoldTimer = 0;
      }
      // With a threat near, holding 4 or 1 refills the timer to 8; without one it runs out over
      // the following calls. Other directions cleared it above, so the guard is left in this same
      // call.
      if (o->guardHoldTimer) --o->guardHoldTimer;
      if (o->guardHoldTimer == 0) {
        bool down = direction >= 1 && direction <= 3;
        if (down) Request(o, stance == kStanceCrouching ? kPatCrouching : kPatCrouchDown);
        else Request(o, stance == kStanceCrouching ? kPatStandUp : kPatStand);
      }
      // Comes after the exit request on purpose: normals have priority 2 or more and replace it.
      // The mode has no free nibble, so the chain check applies.
      if (TryNormalAttack(direction, stance, o, buttons)) o->guardHoldTimer = 0;
    } else if (o->jumpCancelUsed == 0 && CanJumpCancel(o)) {
      if (IsJumpDirection(direction)) {
        int pattern = JumpFor(direction);
        const CommandData* d = o->ownSlot ? o->ownSlot->commandData : nullptr;
        // A command file may replace the upward jump with its own pattern after a root hit; zero
        // there means no replacement.
        if (direction == 8 && o->rootHitMark == 1 && d && d->CancelHighJumpPat) pattern = d->CancelHighJumpPat;
        RequestUnlessIn(o, pattern, kJumpCancelPriority);
        o->jumpCancelUsed = 1;
      } else if (CanNormalCancel(o)) {
        TryNormalAttack(direction, stance, o, buttons);
      }
    } else if (CanNormalCancel(o)) {
      TryNormalAttack(direction, stance, o, buttons);
    }
    return;
  }
  if (freedom == 0) {  // busy in the air
    // Neutral is recorded on busy frames as well, so a direction released during an attack counts
    // for a later air jump.
    if (direction == 0) o->airJumpState |= kAirJumpNeutral;
    if (CanJumpCancel(o) && TryAirJump(o, direction)) return;
    if (CanNormalCancel(o)) TryNormalAttack(direction, kStanceAirborne, o, buttons);
    return;
  }
  switch (stance) {
    case kStanceStanding:
      // Standing free drops both the jump count and the neutral mark, so neutral must be seen
      // again after take-off.
      o->airJumpState = 0;
      if (direction == 0) {
        if (IsWalking(o)) Request(o, kPatStand);
      } else if (direction >= 1 && direction <= 3) {
        if (CanWalkOrGuard(o)) RequestUnlessIn(o, kPatCrouchDown);
      } else if (direction == 4) {
        if (!TryStartGuard(o) && CanWalkOrGuard(o)) RequestUnlessIn(o, kPatWalkBack);
      } else if (direction == 6) {
        if (CanWalkOrGuard(o)) RequestUnlessIn(o, kPatWalkForward);
      } else if (IsJumpDirection(direction)) {
        CutStrikeProtect(o);
        Request(o, JumpFor(direction));
      }
      // The movement above asks with priority 1, so a normal pressed in the same call takes its
      // place.
      TryNormalAttack(direction, 0x10, o, buttons);
      break;
    case kStanceAirborne:
      if (direction == 0) o->airJumpState |= kAirJumpNeutral;
      if (TryAirJump(o, direction)) {
        o->guarding = o->hitImmunity = 0;
      } else {
        TryNormalAttack(direction, 0x11, o, buttons);
      }
      break;
    default:
      // Crouching tries the attack first and skips movement when it is taken. Direction 1 can only
      // start a guard here, while 4 and 6 lead straight into walking.
      if (TryNormalAttack(direction, 0x12, o, buttons)) break;
      if (direction == 1) {
        TryStartGuard(o);
      } else if (direction == 4) {
        RequestUnlessIn(o, kPatWalkBack);
      } else if (direction == 6) {
        RequestUnlessIn(o, kPatWalkForward);
      } else if (IsJumpDirection(direction)) {
        CutStrikeProtect(o);
        Request(o, JumpFor(direction));
      }
      break;
  }
}
