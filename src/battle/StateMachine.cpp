/*
 * Advances a battle object through its patterns and frames, its reactions and its movement.
 * UpdateBattleObject runs the timers, then loops: it takes a waiting request, handles a landing,
 * runs the system state and advances the frame, repeating while a step leaves a new request.
 * Requests and system states are parked in fields with a priority and taken up by that loop, so
 * posting one changes no frame by itself. Entering a frame goes through EnterFrame, which sets the
 * speeds and may step a hit reaction on. MoveObject applies those speeds separately and raises
 * landedThisFrame, which HandleLanding consumes in a later update.
 */
#include "battle/StateMachine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Dxtools/Kvt6Data.h"
#include "Dxtools/Kvt6Files.h"
#include "_SrcOld/soundproc.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/BuiltinEffects.h"
#include "battle/CommandInput.h"
#include "battle/DamageGauges.h"
#include "battle/EffectObjects.h"
#include "battle/FrameConditions.h"
#include "battle/FrameEffects.h"
#include "battle/GuardShield.h"
#include "battle/HitApplication.h"
#include "battle/ObjectDrawing.h"
#include "battle/PartnerControl.h"
#include "battle/VectorTable.h"
#include "scenes/BattleServices.h"

const FrameStatus kNoStatus = {};
const Kvt6Frame kNoFrame = {};

namespace {

// Priority of the patterns the system states request.
constexpr int kRecoveryPriority = 30001;
// High enough to beat the normal attacks, low enough to give way to jump cancels and to the
// recovery patterns.
constexpr int kReturnPriority = 999;

const Kvt6Data* DataOf(const BattleObject* o) { return o && o->charaData ? o->charaData->data : nullptr; }

bool Free(const FrameStatus& s) { return s.ASMV == 1; }
bool Grounded(uint8_t stance) { return stance == kStanceStanding || stance == kStanceCrouching; }
int Sign(const BattleObject* o) { return o->facing ? -1 : 1; }

template <typename T>
void CountDown(T& value) {
  if (value > 0) --value;
}


// Forcing lets a pattern restart while it is already running. It does not override priority: an
// equal or higher pending request still wins.
void RequestForced(BattleObject* o, int pattern, int priority) { RequestPattern(o, pattern, priority, 1); }

void ClearRequest(BattleObject* o) {
  o->requestedPattern = -1;
  o->requestPriority = -1;
}

// The stored direction is relative to the facing, so it is mirrored with it; a held 6 becomes 4.
void TurnNow(BattleObject* o) {
  o->facing = o->wantedFacing;
  o->lastDirection = MirrorDirection(o->lastDirection);
}

bool CanTurnInto(const BattleObject* o, int request) {
  const FrameStatus& s = CurrentStatus(o);
  if (s.ASSS == kStanceAirborne) return false;
  // Forward and back jumps may turn from a busy ground frame. Other requests need a free frame,
  // ASCN 2 or a target of PSTS 1 at level 0.
  if (Free(s) || s.ASCN == 2 || request == 35 || request == 37) return true;
  const Kvt6Pattern* p = GetKvt6Pattern(DataOf(o), request);
  return p && p->PSTS == 1 && p->PLVL == 0;
}

// The frame an end mode leads to (pattern, frame), as the advance would take it.
void NextPosition(const BattleObject* o, int* pattern, int* frame) {
  const Kvt6Frame& f = CurrentFrameOf(o);
  *pattern = o->pattern;
  *frame = o->frame;
  switch (f.AFFL) {
    case kEndNext:
      *frame = o->frame + 1;
      break;
    case kEndLoop: {
      // Works on the count as AdvanceFrame will leave it, without changing the object. With one
      // loop left this gives 0, so a frame with flag 2 already points to its exit AFLP. Bits 4 and
      // 8 of AFFE make the two targets relative to the current position.
      int left = o->loopsLeft > 0 ? o->loopsLeft - 1 : 0;
      if ((f.AFFE & 2) && left == 0) {
        *frame = f.AFLP + ((f.AFFE & 8) ? o->frame : 0);
      } else {
        *frame = f.AFJP + ((f.AFFE & 4) ? o->frame : 0);
      }
      break;
    }
    case kEndJump:
      *pattern = o->kind == kObjectEffect ? 0 : f.AFJP + ((f.AFFE & 4) ? o->pattern : 0);
      *frame = 0;
      break;
    default:
      *pattern = 0;
      *frame = 0;
      break;
  }
}

void UpdateNextGraphic(BattleObject* o) {
  int pattern = 0, frame = 0;
  NextPosition(o, &pattern, &frame);
  o->nextGraphic = GetFrameGraphic(o, pattern, frame);
}

// One step of an oscillator of mode 1 (periods below 2 do not oscillate).
int32_t OscillatorStep(int16_t mode, int16_t amplitude, int16_t& phase, int16_t period) {
  if (mode != 1 || period < 2) return 0;
  // The half period is an integer division, so an odd period of 5 counts as 2 here. The result is
  // a change of position, not a position: amplitude 10 and period 4 give 1280 at phase 0 and -1280
  // at phase 1.
  double k = 3.14159265358979323846 / static_cast<double>(period / 2);
  int32_t d = static_cast<int32_t>(amplitude * std::sin(k * (phase + 1))) -
              static_cast<int32_t>(amplitude * std::sin(k * phase));
  phase = static_cast<int16_t>(phase + 1 >= period ? 0 : phase + 1);
  return 128 * d;
}

void SystemEffect(BattleObject* o, int type, int32_t a, int32_t b, int32_t c, int32_t d) {
  const int32_t values[4] = {a, b, c, d};
  SpawnSystemEffect(o, type, values);
}

// Row 255 means no reaction and is tested first, so it is never used to look up a vector.
bool StepHasFlag(const BattleObject* o, uint32_t mask) {
  return o->reactionRow != 255 && HasVectorFlag(o->reactionRow, o->reactionStep, mask);
}

// The lock under which the system actions do nothing but stand the fighter down.
bool SystemActionsLocked(const BattleObject* o) { return PreFightLock == 2 || o->actionLocked; }

}  // namespace

// ---------------------------------------------------------------- look-ups

uint8_t MirrorDirection(uint8_t direction) {
  // Directions follow the number pad: left and right columns swap, 2, 5 and 8 stay. Values from 10
  // up are returned unchanged.
  static const uint8_t kMirror[10] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
  return direction < 10 ? kMirror[direction] : direction;
}

int CheckFrameIndex(const BattleObject* o) {
  const Kvt6Pattern* p = GetKvt6Pattern(DataOf(o), o ? o->pattern : -1);
  if (!p) return -1;
  if (o->frame < 0 || static_cast<unsigned>(o->frame) >= p->frameCount()) return -2;
  return 0;
}

int GetFrameGraphic(const BattleObject* o, int pattern, int frame) {
  const Kvt6Frame* f = GetKvt6Frame(DataOf(o), pattern, frame);
  return f ? f->AFGP_number : 0;
}

const FrameAttack* GetActiveAttack(const BattleObject* o) {
  const Kvt6Frame* f = o ? o->currentFrame : nullptr;
  if (!f || !f->HRAT_slots) return nullptr;
  // Attack data alone is not enough: one box must be set, otherwise the frame counts as having no
  // active attack.
  for (unsigned i = 0; i < f->HRAT_slotCount; ++i) {
    if (IsBoxSet(f->HRAT_slots[i])) return o->currentAttack;
  }
  return nullptr;
}

void SetCurrentFrame(BattleObject* o) {
  const Kvt6Data* data = DataOf(o);
  o->currentPattern = GetKvt6Pattern(data, o->pattern);
  Kvt6Frame* f = GetKvt6Frame(data, o->pattern, o->frame);
  o->currentFrame = f;
  o->currentAttack = nullptr;
  if (!f) return;
  // In data mode 1 the missing attack record is created on the first visit and stored in the
  // character data, so later visits find it there.
  if (!f->attack && data->mode == 1) f->attack = NewFrameAttack();
  o->currentAttack = f->attack;
}

// ---------------------------------------------------------------- requests

int RequestPattern(BattleObject* o, int pattern, int priority, int forceSame) {
  // Equal priority loses, so the first of two equal requests stands. An idle object holds -1,
  // which lets even priority 0 through.
  if (!o || priority <= o->requestPriority) return 0;
  if (pattern == o->pattern && forceSame != 1) return 0;
  o->requestedPattern = static_cast<int16_t>(pattern);
  o->requestPriority = static_cast<int16_t>(priority);
  o->requestTaken = 0;
  return 1;
}

int RequestFrame(BattleObject* o, int frame, int priority) {
  // Frame requests have their own priority and wait while a pattern request exists; ChangePattern
  // discards them.
  if (!o || priority <= o->frameRequestPriority) return 0;
  o->requestedFrame = static_cast<int16_t>(frame);
  o->frameRequestPriority = static_cast<int16_t>(priority);
  return 1;
}

// ---------------------------------------------------------------- pattern and frame

void ChangePattern(BattleObject* o) {
  // Resets and looks up only; speeds and frame effects wait for EnterFrame. That lets
  // ApplyPatternRequest pass through a second pattern, such as a turn, without running the effects
  // of the first. The caller must enter the frame afterwards.
  o->requestedPattern = o->requestPriority = o->requestedFrame = o->frameRequestPriority = -1;
  // The value 2 marks a new pattern, and EnterFrame takes care not to lower it to 1, the mark of a
  // mere frame change. SetUpFrameMotion relies on the difference.
  o->frameChange = o->frameChangeLatched = 2;
  o->frameTimer = 0;
  o->colourKind = 0;
  o->afterimageKind = 0;
  o->attackResult = 0;
  o->attackResultShared = 0;
  o->hitsLeft = 0;
  o->patternTime = 0;
  o->attackContacts = 0;
  o->statusCT = 0;
  o->cancelOverride = 0;
  if (o->reactionTimer == 0) o->hitStopShareMark = 0;
  if (o->resetInputOnPattern) {
    o->resetInputOnPattern = 0;
    if (o->ownSlot) AgeInputHistory(o->ownSlot->inputHistory);
  }
  // A pattern or frame the data does not have falls back to pattern 0, frame 0.
  if (CheckFrameIndex(o) != 0) o->pattern = o->frame = 0;
  SetCurrentFrame(o);
  o->landedThisFrame = 0;
  o->patternStarted = 1;
  KillChildrenOnChange(o);
}

int EnterFrame(BattleObject* o) {
  if (CheckFrameIndex(o) != 0) o->pattern = o->frame = 0;
  // Must be read before SetCurrentFrame replaces the frame the stance comes from.
  uint8_t oldStance = CurrentStatus(o).ASSS;
  SetCurrentFrame(o);
  const Kvt6Frame& f = CurrentFrameOf(o);
  const FrameStatus& s = CurrentStatus(o);
  if (s.ASSS == kStanceAirborne && oldStance != kStanceAirborne) o->airActionCount = 0;
  if (f.AFPR != 0) SetDrawPriority(f.AFPR, o);
  if (o->frameChange != 2) o->frameChange = 1;
  if (o->frameChangeLatched != 2) o->frameChangeLatched = 1;
  // Zero leaves a running loop count alone, so frames inside the loop do not restart it.
  if (f.AFCT != 0) o->loopsLeft = static_cast<uint8_t>(f.AFCT & 0xFF);
  // A frame with a hit count arms the attack again and forgets earlier contacts, so cancels that
  // need a contact wait for a new one.
  if (s.ASAA != 0) {
    o->hitsLeft = s.ASAA;
    o->attackResult = 0;
  }
  UpdateNextGraphic(o);
  // Values 1 and 2 are kept until a later frame changes them, 3 switches them off, and others
  // leave the state as it is.
  if (s.ASCT >= 1 && s.ASCT <= 3) o->statusCT = s.ASCT == 3 ? 0 : s.ASCT;
  if (Free(s)) {
    // A negative timer belongs to a reaction without a fixed length. Reaching a free frame before
    // landing ends it here and gives eight ticks against throws.
    if (o->reactionTimer < 0 && !o->landedFlag) {
      o->reactionStep = 0;
      o->reactionTimer = 0;
      o->reactionFrames = 0;
      o->reactionRow = 255;
      o->hitImmunity = 0;
      o->throwInvulnTimer = 8;
      o->invulnTimer2 = 1;
    }
    o->guarding = 0;
  }
  SetUpFrameMotion(o);
  RunFrameEffects(o);
  return 1;
}

void SetFrame(BattleObject* o, int frame) {
  o->frame = frame;
  o->frameTimer = 0;
  EnterFrame(o);
}

int AdvanceFrame(BattleObject* o) {
  const Kvt6Frame* f = o->currentFrame;
  // A missing frame holds the object where it is.
  if (!f || o->frameTimer < f->AFDL) return -1;
  switch (f->AFFL) {
    case kEndJump:
      o->frameTimer = f->AFDL;
      o->patternJumped = 1;
      // Written directly, without a priority, for the next round of the update loop to take. It
      // goes through ApplyPatternRequest like other requests, and patternJumped tells that code
      // the change was automatic.
      o->requestedPattern = static_cast<int16_t>(f->AFJP + ((f->AFFE & 4) ? o->pattern : 0));
      break;
    case kEndNext:
      o->frame += 1;
      o->frameTimer = 0;
      EnterFrame(o);
      break;
    case kEndLoop:
      // With a count of 3 the end is reached three times: twice it jumps back to AFJP, the third
      // time it leaves for AFLP. Without flag 2 it keeps jumping back whatever the count.
      if (o->loopsLeft) --o->loopsLeft;
      o->frameTimer = 0;
      if ((f->AFFE & 2) && o->loopsLeft == 0) {
        o->frame = f->AFLP + ((f->AFFE & 8) ? o->frame : 0);
      } else {
        o->frame = f->AFJP + ((f->AFFE & 4) ? o->frame : 0);
      }
      EnterFrame(o);
      break;
    default:
      break;
  }
  return 1;
}

void SkipToReactionLoop(BattleObject* o) {
  if (o->sysStateKind != 5 || CurrentStatus(o).ASSS == kStanceAirborne || !o->currentPattern) return;
  unsigned count = o->currentPattern->frameCount();
  // Skips ahead to the first frame that does not simply lead to the next, stopping at the last
  // one. SetCurrentFrame is used instead of EnterFrame so that the effects of skipped frames do
  // not run.
  while (o->currentFrame && o->currentFrame->AFFL == kEndNext && static_cast<unsigned>(o->frame) + 1 < count) {
    ++o->frame;
    SetCurrentFrame(o);
  }
}

void ApplyPatternRequest(BattleObject* o) {
  if (o->freezeOnStart) {
    o->hitStop = 6;
    o->freezeOnStart = 0;
  }
  // Copied by value, and the override and jump mark saved as well, because ChangePattern replaces
  // the frame and clears cancelOverride before they are used below.
  const FrameStatus old = CurrentStatus(o);
  const Kvt6Pattern* oldPattern = o->currentPattern;
  uint8_t oldCancel = o->cancelOverride;
  bool jumped = o->patternJumped != 0;
  o->pattern = o->requestedPattern;
  o->frame = 0;
  ChangePattern(o);
  if (o->ownSlot) o->ownSlot->prevFreeState = old.ASMV;

  // The chain record, and the strain of a reverse beat.
  if (CommitChainMark(o) && GetTypeRow(o->type).ReverseBeat && old.ASMV == 0 && old.ASCN != 0 && oldPattern &&
      o->currentPattern && oldPattern->PSTS == 1 && o->currentPattern->PSTS == 1) {
    // Two normals of level 0 cost a strain of 8, a step down such as level 2 to 1 costs 60 and
    // shows a message, and a step up costs nothing.
    if (oldPattern->PLVL == 0 && o->currentPattern->PLVL == 0) {
      AddStrain(o, 8, 150);
    } else if (o->currentPattern->PLVL < oldPattern->PLVL) {
      AddStrain(o, 60, 4100);
      PushHitMessage(o->side, 10);
    }
  }

  // Turning into neutral.
  if (o->wantedFacing != o->facing && (o->pattern == 0 || o->pattern == 13) && CurrentStatus(o).ASMV != 0) {
    uint8_t stance = CurrentStatus(o).ASSS;
    // Standing and crouching fighters pass through turn patterns 15 and 16; in the air only the
    // facing changes.
    int turn = stance == kStanceStanding ? 15 : stance == kStanceCrouching ? 16 : -1;
    o->facing = o->wantedFacing;
    if (turn >= 0) {
      o->pattern = turn;
      o->lastDirection = MirrorDirection(o->lastDirection);
      ChangePattern(o);
    }
  }
  if (o->pattern >= 35 && o->pattern <= 37) o->turnTimer = 3;

  // ChangePattern has already cleared the override, so it is charged from the saved copy. An
  // automatic jump, a running reaction or the action lock avoids the charge and drops the shield
  // state instead.
  if ((oldCancel == 1 || oldCancel == 2) && o->reactionTimer == 0 && !SystemActionsLocked(o) && !jumped) {
    AddStrain(o, 90, oldCancel == 1 ? 5460 : 7280);
  } else {
    o->cancelOverride = 0;
    o->shieldFrames = 0;
    o->shieldKind = 0;
  }

  if (o->kind < kObjectChildFirst && o->wantedFacing != o->facing &&
      (o->pattern == 38 || o->pattern == 39 || o->pattern == 40)) {
    TurnNow(o);
    if (o->pattern != 39) {
      // After the turn, forward and back have changed places, so swapping 38 and 40 keeps the jump
      // going the same way across the stage. The upward jump needs no swap.
      o->pattern = o->pattern == 38 ? 40 : 38;
      ChangePattern(o);
    }
  }
  SkipToReactionLoop(o);
  EnterFrame(o);
}

// ---------------------------------------------------------------- the update

void TickObjectTimers2(BattleObject* o) {
  // These run before the freeze and hit stop checks, so they keep counting through both. The
  // timers in TickObjectTimers stop during a freeze that holds the object but still count through
  // hit stop.
  CountDown(o->flashTime);
  CountDown(o->hitStopShown);
  CountDown(o->throwEscapeWindow);
  o->heldFrames = o->heldByThrow ? static_cast<int16_t>(o->heldFrames + 1) : 0;
}

void TickObjectTimers(BattleObject* o) {
  for (int i = 0; i < kStatusTimers; ++i) {
    if (i == 0 && o->statusTimers[0] == 10001) continue;
    CountDown(o->statusTimers[i]);
  }
  CountDown(o->addedEffectTimer);
  CountDown(o->breakTimer);
  // 255 keeps this timer from running down. For invulnTimer2 the same value is instead dropped to
  // zero at once.
  if (o->invulnTimer != 255) CountDown(o->invulnTimer);
  CountDown(o->throwInvulnTimer);
  if (o->invulnTimer2 == 255) o->invulnTimer2 = 0;
  CountDown(o->invulnTimer2);
  CountDown(o->turnTimer);
  CountDown(o->shortCountdown);
  if (CurrentStatus(o).ASSS == kStanceAirborne) ++o->airFrames;
  o->frameChange = 0;
  o->patternStarted = 0;
}

int UpdateBattleObject(BattleObject* o) {
  o->updatedThisFrame = 0;
  o->prevStance = CurrentStatus(o).ASSS;
  if (Paused == 1) return 1;
  TickObjectTimers2(o);
  if (o->ownSlot) {
    TickMagicCircuitMode(o);
    TickBraceState(o->ownSlot, (o->buttonState & 0xF) != 0 ? 1 : 0);
  }
  FollowSpawnerPriority(o);
  TickInstantGuard(o);
  if (Freeze && !CanObjectAct(o)) return 1;
  TickGuardGauge(o);
  TickGuardQuality(o);
  TickCharge(o);
  TickDamageScale(o);
  TickObjectTimers(o);
  RecoverStrain(o);
  // The flag goes from 1 to 2 to 0, so it outlasts one full update after being set.
  if (o->twoStepFlag) o->twoStepFlag = o->twoStepFlag == 1 ? 2 : 0;

  if (o->hitStop) {
    // The tick that brings the count to zero runs normally: a stop of 6 holds the object for five
    // updates. While hitStopExempt lasts, the object acts although the count is still going down.
    --o->hitStop;
    if (o->hitStopExempt) {
      --o->hitStopExempt;
    } else {
      o->landedThisFrame = 0;
      if (o->hitStop != 0) return 1;
    }
  }
  if (o->heldByThrow) return 1;
  if (o->lockCounter != 0 && o->lockCounter != 4095) {
    // Counts to 61, then waits for a grounded frame that is free or cancellable before locking the
    // actions, so an attack or a jump is not cut in the middle. 4095 stays out of the count.
    if (o->lockCounter <= 60) {
      ++o->lockCounter;
    } else {
      const FrameStatus& s = CurrentStatus(o);
      if ((Free(s) || s.ASCN != 0) && s.ASSS != kStanceAirborne) {
        o->actionLocked = 1;
        o->landedThisFrame = 0;
        o->rootHitMark = 0;
        o->lockCounter = 0;
      }
    }
  }
  uint8_t stanceBefore = CurrentStatus(o).ASSS;
  ++o->patternTime;
  o->updatedThisFrame = 1;
  CheckTurn(o);
  CheckWallBounce(o);

  // The bound ends the update even if patterns keep requesting one another.
  for (int round = 0; round < kFrameLoopRounds; ++round) {
    o->prevStance = stanceBefore;
    if (Free(CurrentStatus(o))) ClearMoveChain(o);
    int changed = 0;
    // A pending system state holds a pattern request back for this round; the free
    // status read now is the one that request leaves (a hit's reaction must
    // survive it), so the reaction state is cleared in the next round, after it.
    const bool requestHeld = o->pendingSysState != -1 && o->requestedPattern != -1;
    if (o->pendingSysState == -1) {
      if (o->requestedPattern != -1) {
        ApplyPatternRequest(o);
        changed = 1;
      } else if (o->requestedFrame != -1) {
        // Taken only when no pattern request waits, since a new pattern would make the frame
        // number meaningless.
        o->frame = o->requestedFrame;
        o->frameTimer = 0;
        o->requestedFrame = -1;
        o->frameRequestPriority = -1;
        EnterFrame(o);
        changed = 1;
      }
    }
    if (!requestHeld) ClearReactionState(o);
    // Cleared after the request above has been entered. EnterFrame ends in StepHitReaction, which
    // needs the mark left by a landing in the previous round; clearing it earlier would stop the
    // reaction from moving on.
    o->landingHandled = 0;
    if (Grounded(CurrentStatus(o).ASSS)) {
      o->rootHitMark = 0;
      o->airFrames = 0;
    }
    if (o->pattern == 0 || o->pattern == 13) {
      o->guarding = 0;
      CheckTurn(o);
    }
    if (HandleLanding(o)) changed = 1;
    if (TickSystemState(o)) changed = 1;
    // A round that changed something does not also count a tick, so a newly entered frame keeps
    // its timer at zero. An active shield holds the frame as well.
    if (!TickShield(o) && !changed) {
      ++o->frameTimer;
      o->patternJumped = 0;
      AdvanceFrame(o);
    }
    stanceBefore = CurrentStatus(o).ASSS;
    if (o->patternJumped && o->kind != kObjectFighter && o->kind != kObjectSystem && EndOnPatternJump(o)) break;
    if (o->requestedPattern == -1 && o->requestedFrame == -1) break;
  }
  CountBusyFrames(o);
  return 1;
}

void CheckTurn(BattleObject* o) {
  if (o->facing == o->wantedFacing) return;
  const FrameStatus& s = CurrentStatus(o);
  // Packs freedom and stance into one number: 16 is free and standing, 18 free and crouching.
  int key = s.ASMV * 16 + s.ASSS;
  int request = o->requestedPattern;
  bool madeHere = false;
  bool neutral = o->pattern == 0 || o->pattern == 13 || request == 0 || request == 13;
  if (!neutral) {
    if (request != -1) {
      if (CanTurnInto(o, request)) TurnNow(o);
      // Both tests use the copy taken earlier, so the second does not swap back what the first has
      // just swapped.
      if (request == 35) o->requestedPattern = 37;
      if (request == 37) o->requestedPattern = 35;
    } else if (o->pattern == 10 && o->requestPriority < 1) {
      // A forward walk becomes a backward walk when the wanted facing flips, which keeps the
      // direction of travel.
      madeHere = RequestPattern(o, 11, 1, 0) != 0;
    }
  } else {
    if (o->guarding) return;
    if (key == 16 && o->pattern != 15 && o->requestPriority < 1) madeHere = RequestPattern(o, 15, 1, 0) != 0;
    if (key == 18 && o->pattern != 16 && o->requestPriority < 1) madeHere = RequestPattern(o, 16, 1, 0) != 0;
  }
  if (o->requestedPattern == -1) return;
  if (madeHere) {
    // A turn made here is entered at once and bypasses ApplyPatternRequest, so it costs no strain
    // and adds nothing to the chain. The request is then cleared to keep the loop from applying it
    // a second time, except after a landing or during a reaction.
    o->facing = o->wantedFacing;
    o->requestedFrame = -1;
    o->pattern = o->requestedPattern;
    o->frame = 0;
    o->frameTimer = 0;
    EnterFrame(o);
    o->lastDirection = MirrorDirection(o->lastDirection);
    if (!o->landedThisFrame && o->reactionTimer == 0) ClearRequest(o);
  } else if (Free(s) && s.ASSS != kStanceAirborne) {
    o->facing = o->wantedFacing;
  }
}

void CheckWallBounce(BattleObject* o) {
  // The bounce needs both the wall side and a speed into that wall, so an object already moving
  // away does not trigger it again.
  if (o->reactionTimer != 0 && StepHasFlag(o, 1) && ((o->wallSide == 1 && o->vx > 0) || (o->wallSide == 2 && o->vx < 0))) {
    RequestSound(25);
    o->groundRecoveryOk = 1;
    o->airRecoveryOk = 1;
    ScreenShake = 15;
    ScreenShakeKind = 1;
    BattleObject* spawner = o->spawner;
    // For a flagged child or effect the hit stop goes to its spawner on the same side, and the
    // object itself flies on.
    if (o->kind >= kObjectChildFirst && (o->effectFlags2 & 8) && spawner && spawner->side == o->side) {
      spawner->hitStop = 8;
      o->hitStop = 0;
    } else {
      o->hitStop = 8;
    }
    ++o->hitImmunity;
    int away = o->vx >= 0 ? 1 : 0;
    // The object is turned away from the wall: moving right into the right wall gives facing 1,
    // which is left.
    o->facing = o->wantedFacing = static_cast<uint8_t>(away);
    o->hitStopExempt = 1;
    SetHitReaction(7, o, 0, o->vx < 0 ? 1 : 0, 1, 0);
    if (o->requestPriority < 0) {
      o->requestedPattern = 26;
      o->requestPriority = 0;
      o->requestTaken = 0;
    }
    SystemEffect(o, 67, 0, -64, 64, 4096);
    int32_t block[kEffectBlockEntries];
    MakePointBlock(block, o->x, o->y - 16384);
    SpawnParticleEffect(block, 100, o->facing);
  } else if (StepHasFlag(o, 1) && o->hitStop == 0 && o->y >= -8192 && o->stunCount % 6 == 0) {
    SystemEffect(o, 18, 0, 0, 128, 4096);
  }
  if (o->landedThisFrame && StepHasFlag(o, 4)) SystemEffect(o, 50, 0, 0, 0, 0);
}

int HandleLanding(BattleObject* o) {
  if (!o->landedThisFrame) return 0;
  o->landingHandled = 0;
  const Kvt6Frame& f = CurrentFrameOf(o);
  // Bit 1 of AFFE decides how AFJC is read: as a pattern when set, otherwise as a frame of the
  // current pattern. In the second case landingHandled allows StepHitReaction to go on when that
  // frame is entered.
  if (f.AFFE & 1) {
    o->frameTimer = f.AFDL;
    o->patternJumped = 1;
    o->requestedPattern = f.AFJC;
    o->requestedFrame = -1;
    o->frameRequestPriority = -1;
  } else {
    o->landingHandled = 1;
    o->requestedFrame = f.AFJC;
    if (o->reactionTimer < 0) {
      ++o->hitImmunity;
      o->landedFlag = 1;
      SystemEffect(o, 4, 0, 0, 192, 4160);
      ScreenShake = 12;
      ScreenShakeKind = 0;
      RequestSound(37);
    }
    FreeChildrenMarked(o);
  }
  // Landing gives back the air jumps and air actions, and clearing the landing mark keeps the next
  // round from handling it again.
  o->stunCount = 0;
  o->landedThisFrame = 0;
  o->airJumpState = 0;
  o->airActionCount = 0;
  o->guarding = 0;
  o->unhittable = 0;
  if (o->facing != o->wantedFacing) o->historyTurnPending = 1;
  return 1;
}

// ---------------------------------------------------------------- system states

void PostSystemState(const SystemStateRecord* r, BattleObject* o) {
  if (!r || !o) return;
  // A pending state is kept only if both its priority and its kind are at least as high. With kind
  // 5 waiting at priority 0, kind 8 at 0 replaces it and the neutral kind 0 is refused. A negative
  // priority always gets in and leaves the stored priority as it was.
  if (r->priority >= 0 && o->pendingSysPriority >= r->priority && o->pendingSysState >= r->kind) return;
  o->pendingSysState = r->kind;
  std::memcpy(o->pendingSysParams, r->params, sizeof o->pendingSysParams);
  if (r->priority >= 0) o->pendingSysPriority = r->priority;
}

void PostNeutralState(BattleObject* o) {
  const SystemStateRecord neutral = {0, 0, {0, 0, 0, 0, 0}};
  PostSystemState(&neutral, o);
}

int TickSystemState(BattleObject* o) {
  // Taking the pending state frees the slot first, so the code below can post a follow-up. The
  // entered mark holds for this one call.
  if (o->pendingSysState != -1) {
    o->sysStateKind = o->pendingSysState;
    o->sysStatePriority = o->pendingSysPriority;
    o->sysStateParam1 = o->pendingSysParams[0];
    std::memcpy(o->sysStateParams, o->pendingSysParams + 1, sizeof o->sysStateParams);
    o->sysStateTime = 0;
    o->sysStateEntered = 1;
    o->pendingSysState = -1;
    o->pendingSysPriority = -1;
  }
  bool entered = o->sysStateEntered != 0;
  o->sysStateEntered = 0;
  int changed = 0;
  const int param = o->sysStateParam1;
  switch (o->sysStateKind) {
    case 4:
      o->setAx = o->setAy = 0;
      o->addVx = o->addVy = 0;
      o->hitStopShown = 0;
      o->guarding = 0;
      o->invulnTimer = 1;
      o->throwInvulnTimer = 1;
      PostNeutralState(o);
      break;
    case 5:
    case 10: {
      if (entered) {
        o->reactionFrames = 0;
        // If the reaction's pattern is still only requested, the first call stops here, and the
        // stun is not counted until that pattern runs. The entered mark is already gone, so the
        // next call counts normally.
        if (o->requestPriority >= 0) return 0;
      }
      ++o->stunCount;
      if (o->hitImmunity > 2) o->hitImmunity = 240;
      ++o->reactionFrames;
      if (o->reactionTimer > 0) {
        bool held = o->kind == kObjectFighter && o->pattern == 27 && o->side < 2 &&
                    SideRecords[o->side].sideLock == 1 && o->roundEndFlags;
        if (!held) --o->reactionTimer;
        // Ends at 1, not 0: a timer of 3 lasts two calls. EndReaction then zeroes it, which makes
        // the test further down post the neutral state in the same call.
        if (o->reactionTimer <= 1) {
          EndReaction(o);
          o->throwInvulnTimer = 8;
          changed = 1;
        }
      } else if (Free(CurrentStatus(o))) {
        o->reactionRow = 255;
        o->reactionTimer = 0;
      }
      if (o->reactionTimer == 0) {
        o->cpuGuardState = 0;
        PostNeutralState(o);
      }
      break;
    }
    case 7:
      if (entered) {
        if (param == 1) {
          o->groundRecoveryOk = 0;
          o->airRecoveryOk = 0;
          o->hitStopExempt = 1;
          SetHitReaction(32, o, 0, o->reactionDirection, 0, 0);
          RequestForced(o, 30, kRecoveryPriority);
          // Far past the limit of 60, so the next call goes straight on to state 10. The other
          // parameters start from 0 and wait through their pattern first.
          o->sysStateTime = 999;
          o->hitStopShown = o->hitStop;
        } else {
          RequestForced(o, param == 2 ? 282 : 280, kRecoveryPriority);
          o->reactionTimer = 0;
          o->sysStateTime = 0;
          o->hitStopShown = 60;
        }
        return 1;
      }
      if (o->sysStateTime >= 60) {
        if (param == 1) {
          const SystemStateRecord stun = {10, 0, {0, 0, 0, 0, 0}};
          PostSystemState(&stun, o);
        } else {
          RequestForced(o, param == 2 ? 283 : 281, kRecoveryPriority);
          PostNeutralState(o);
        }
      }
      break;
    case 8:
      if (entered) {
        RequestForced(o, 280, kRecoveryPriority);
        o->reactionTimer = 0;
        SetHitReaction(1, o, 0, o->reactionDirection, 0, 0);
        o->invulnTimer = 23;
      } else if (o->sysStateTime >= 10) {
        // EndReaction may ask for a neutral pattern at priority 999; the forced request after it
        // has the higher priority and replaces it.
        EndReaction(o);
        RequestForced(o, 281, kRecoveryPriority);
        PostNeutralState(o);
      }
      break;
    case 9:
      if (entered) {
        EndReaction(o);
        // Here the parameter is itself the pattern number, and the state lasts until that pattern
        // reaches a free frame.
        RequestForced(o, param, kRecoveryPriority);
        if (o->ownSlot) AgeInputHistory(o->ownSlot->inputHistory);
        o->circuitBreak = 1;
        o->invulnTimer = 2;
        o->throwInvulnTimer = 2;
        PushHitMessage(o->side, 7);
      } else if (Free(CurrentStatus(o))) {
        PostNeutralState(o);
      }
      break;
    default:
      break;
  }
  ++o->sysStateTime;
  return changed;
}

void ClearReactionState(BattleObject* o) {
  const FrameStatus& s = CurrentStatus(o);
  // A busy frame keeps its reaction data. UpdateBattleObject calls this in each round where no
  // held request is waiting, so it has to be harmless to repeat.
  if (s.ASMV == 0) return;
  if (s.ASSS != kStanceAirborne && !(s.ASF0 & 4)) o->airActionCount = 0;
  if (o->guarding) {
    o->throwInvulnTimer = 8;
    o->guarding = 0;
  }
  o->hitImmunity = 0;
  o->floatLevel = 0.0f;
  o->reactionStep = 0;
  o->recoveryBlock = 0;
  o->stunCount = 0;
  o->heldFrames = 0;
  o->hitsTaken = 0;
  o->ukemiPenalty = 0;
  o->recoveryTried = 0;
  o->recoveryState = 0;
  o->guardCount = 0;
  o->reactionRow = 255;
}

void EndReaction(BattleObject* o) {
  o->reactionRow = 255;
  o->reactionTimer = 0;
  o->reactionFrames = 0;
  // A guarded hit does not change pattern: it moves to the next frame of the guard pattern with
  // its speeds cleared. Other reactions ask for standing or crouching by the current stance.
  if (o->guarding == 1) {
    o->frame += 1;
    o->setAx = o->setAy = 0;
    o->addVx = o->addVy = 0;
    o->hitStopShown = 0;
    o->frameTimer = 0;
    o->guarding = 0;
    EnterFrame(o);
    PostNeutralState(o);
  } else if (o->requestPriority < kReturnPriority) {
    RequestPattern(o, CurrentStatus(o).ASSS == kStanceCrouching ? 13 : 0, kReturnPriority, 0);
  }
}

void StepHitReaction(BattleObject* o) {
  if (o->reactionRow == 255 || !o->landingHandled) return;
  o->landingHandled = 0;
  // Flag 16 makes this step the last one, and a guarding object does not continue either.
  if (StepHasFlag(o, 16) || o->guarding) {
    o->reactionRow = 255;
    o->reactionTimer = 0;
    return;
  }
  ++o->reactionStep;
  const ReactionRow& row = GetReactionRow(o->reactionRow);
  // Each landing moves one step further: a row of three steps goes from 0 to 1 to 2, and a further
  // landing requests nothing. A request already pending keeps its place, though the step has been
  // counted.
  if (o->reactionStep >= row.stepCount || o->reactionStep >= kReactionSteps || o->requestPriority >= 0) return;
  o->requestedPattern = static_cast<int16_t>(row.steps[o->reactionStep].pattern);
  o->requestPriority = 0;
  o->requestTaken = 0;
  SetHitReaction(o->reactionRow, o, o->reactionStep, o->reactionDirection, 0, 0);
  o->stunCount = 0;
}

void SetUpFrameMotion(BattleObject* o) {
  const FrameStatus& s = CurrentStatus(o);
  const FrameStatusVector* v = s.ASV0;
  const FrameStatusT0* t = s.AST0;
  // The mode holds one digit per axis: 0 leaves the speed alone, 1 replaces it, and other values
  // add to it. 0x12 replaces the horizontal speed and adds to the vertical one.
  int xMode = v ? v->mode >> 4 : 0;
  int yMode = v ? v->mode & 15 : 0;
  if (o->landedFlag) {
    o->inertiaVx = 0;
    o->inertiaPending = 0;
    if (o->reactionTimer < 0 && xMode == 1 && yMode == 1) --o->reactionTimer;
  }
  // With the top bit of ASF0 set, the vector acts only when the pattern has just begun, so a loop
  // back to this frame does not add its speed again.
  if (o->frameChange == 2 || !(s.ASF0 & 0x80000000u)) {
    int sign = Sign(o);
    if (xMode == 1) {
      o->vx = 0;
      o->ax = 0;
      o->vxTarget = 0;
      o->waveXMode = o->waveXAmp = o->waveXPhase = o->waveXPeriod = 0;
    }
    if (yMode == 1) {
      o->vy = 0;
      o->ay = 0;
      o->waveYMode = o->waveYAmp = o->waveYPhase = o->waveYPeriod = 0;
      o->landedFlag = 0;
      o->speedCapPattern = 0;
    }
    if (xMode != 0) {
      // With facing 1, a speed of 300 and a value of 500, mode 1 gives -500 and mode 2 gives -200.
      // Queued pushes such as addVx are used up here, and stay queued while the axis has mode 0.
      o->vx += v->values[0] * sign;
      o->ax = static_cast<int16_t>(v->values[2] * sign);
      o->vxTarget = static_cast<int16_t>(sign * s.ASMX);
      o->vx += o->addVx;
      o->addVx = 0;
      if (o->setAx) {
        o->ax = o->setAx;
        o->setAx = 0;
      }
    }
    if (t && (t->byteValue >> 4) > 0) {
      o->waveXMode = static_cast<int16_t>(t->byteValue >> 4);
      o->waveXAmp = static_cast<int16_t>(t->values[0] * sign);
      o->waveXPeriod = t->values[2];
      // The float is a share of the period: 0.25 of a period of 40 starts the wave at phase 10.
      o->waveXPhase = static_cast<int16_t>(t->floats[0] * t->values[2]);
    }
    if (yMode != 0) {
      o->vy += v->values[1];
      o->ay = v->values[3];
      o->vy += o->addVy;
      o->addVy = 0;
      if (o->setAy) {
        o->ay = o->setAy;
        o->setAy = 0;
      }
    }
    if (t && (t->byteValue & 15) > 0) {
      o->waveYMode = static_cast<int16_t>(t->byteValue & 15);
      o->waveYAmp = t->values[1];
      o->waveYPeriod = t->values[3];
      o->waveYPhase = static_cast<int16_t>(t->floats[1] * t->values[3]);
    }
  }
  // On leaving a pattern marked by flag 4096, the horizontal speed is limited and the character's
  // own gravity takes over. A frame that sets its vertical speed anew has cleared the mark above
  // and skips this.
  if (o->speedCapPattern && o->speedCapPattern != o->pattern) {
    int32_t cap = GetCharaGravityMaxX(o);
    if (o->vx > cap) o->vx = cap;
    if (o->vx < -cap) o->vx = -cap;
    o->ay = static_cast<int16_t>(GetCharaGravityAddY(o));
    o->ax = 0;
    o->speedCapPattern = static_cast<int16_t>(o->pattern);
  }
  if (o->pattern != o->inertiaPattern) {
    // The speed carried out of the old pattern becomes inertia, and a tenth of it is the loss per
    // grounded move: 1000 fades in ten moves.
    o->inertiaVx += o->inertiaPending;
    o->inertiaDecay = static_cast<int16_t>(o->inertiaVx / 10);
  }
  if (s.ASF0 & 4) o->inertiaVx = 0;
  o->inertiaPending = (s.ASF0 & 2) ? o->vx : 0;
  o->speedCapPattern = static_cast<int16_t>((s.ASF0 & 4096) ? o->pattern : 0);
  // Last, because a reaction step queues speeds and a pattern for the next entry, which the code
  // above would otherwise consume for this frame.
  StepHitReaction(o);
}

void CountBusyFrames(BattleObject* o) {
  if (o->kind != kObjectFighter || !o->ownSlot || o->side > 1) return;
  if (Freeze && !CanObjectAct(o)) return;
  SideBattleRecord& record = SideRecords[o->side];
  // With a partner on the side, only the member now in play counts, so the pair does not advance
  // one counter twice.
  if (o->partner && record.currentMember != o->slot) return;
  record.busyFrames = Free(CurrentStatus(o)) ? 0 : record.busyFrames + 1;
}

// ---------------------------------------------------------------- movement

int StorePreviousPosition(BattleObject* o) {
  if (o->attachMode) return 0;
  o->prevX = o->x;
  o->prevY = o->y;
  return 1;
}

int GetWallContact(const BattleObject* o) { return o->x >= kStageEdge ? 1 : o->x < -(kStageEdge - 1) ? 2 : 0; }

int32_t GetStageEdgeOverlap(BattleObject* o) {
  // A held object widens the pair to whichever of the two reaches further out.
  int32_t right = o->x, left = o->x;
  if (o->attachedObject && o->attachedFlag) {
    right = std::max(right, o->attachedObject->x);
    left = std::min(left, o->attachedObject->x);
  }
  // The result is the shift that brings the outer object back: 200 units past the right edge gives
  // -200. Nothing is moved here.
  if (right > kStageEdge) {
    o->wallSide = 1;
    return kStageEdge - right;
  }
  if (left < -kStageEdge) {
    o->wallSide = 2;
    return -kStageEdge - left;
  }
  return 0;
}

int32_t ResolveOverlap(BattleObject* o, int32_t d) {
  if (o->kind >= kObjectChildFirst && o->kind < kObjectEffect) return 0;
  if (o->down && !StepHasFlag(o, 8)) return 0;
  // Computed in 64 bits and returned as a correction for the caller to add.
  int64_t x = static_cast<int64_t>(o->x) + d;
  int64_t correction = 0;
  if (o->kind == kObjectFighter) {
    int32_t distance = 0;
    if (const BattleObject* opponent = FindNearestOpponent(o, &distance)) {
      int64_t apart = x - opponent->x;
      if (apart > kMaxFighterDistance) correction -= apart - kMaxFighterDistance;
      if (apart < -kMaxFighterDistance) correction += -kMaxFighterDistance - apart;
    }
  }
  int64_t placed = x + correction;
  // The stage edge comes after the distance limit and works on the corrected place, so the edge
  // has the last word when the two disagree.
  if (placed > kStageEdge) correction += kStageEdge - placed;
  if (placed < -kStageEdge) correction += -kStageEdge - placed;
  return static_cast<int32_t>(correction);
}

void PushBackAttacker(BattleObject* o, int32_t c) {
  if (o->kind != kObjectFighter || o->heldByThrow || o->down || o->lockCounter) return;
  int32_t param = o->reactionTimer || o->guarding ? ReactionStepParam(o->reactionStep, o->reactionRow) : 0;
  // The attacker is pushed only during the first ticks of a reaction, as many as the step's
  // parameter, and only while the victim still moves sideways.
  if (o->reactionFrames >= param || o->vx == 0) return;
  int32_t push = c;
  // With a negative timer the overlap gives just the direction; the distance comes from the loaded
  // tables, with a separate value for row 98 if it is set.
  if (o->reactionTimer < 0) {
    int32_t distance = o->reactionRow == 98 && LoadedVectorTables.pushBack98 ? LoadedVectorTables.pushBack98
                                                                            : LoadedVectorTables.airPushBack;
    push = c < 0 ? -distance : distance;
  }
  BattleObject* attacker = o->lastAttacker;
  if (!attacker || attacker->finishKind) return;
  if (attacker->kind >= kObjectChildFirst && attacker->kind < kObjectEffect) return;
  // A hit by a flagged effect pushes the fighter at its root. The push may carry that fighter over
  // a limit, so it is corrected in turn.
  if (attacker->kind == kObjectEffect) {
    if (!(attacker->effectFlags1 & 8)) return;
    attacker = RootFighter(attacker);
    if (!attacker) return;
  }
  attacker->x += push;
  attacker->x += ResolveOverlap(attacker, 0);
}

int32_t MoveWithPushBoxes(BattleObject* o, int32_t dx, int32_t dy) {
  o->x += dx;
  o->y += dy;
  int32_t c = ResolveOverlap(o, 0);
  if (c != 0) {
    o->x += c;
    PushBackAttacker(o, c);
    o->wallSide = c < 0 ? 1 : 2;
  }
  return c;
}

void CorrectLandingPosition(BattleObject* o, int32_t dx, int32_t dy, bool pushedAtWall) {
  if (o->y <= 0 || (o->kind == kObjectEffect && (o->effectFlags1 & 0x40))) return;
  int32_t below = o->y;
  o->landedThisFrame = 1;
  o->y = 0;
  if (pushedAtWall || dx == 0 || dy == 0) return;
  // Moves the object back along its path to where it met the ground. With dy 400, 100 units too
  // deep and dx 200, the ratio is 0.75 and x goes back by 50. After a wall correction dx no longer
  // describes the path, so this is skipped.
  float ratio = static_cast<float>(dy - below) / static_cast<float>(dy);
  o->x += static_cast<int32_t>(std::trunc(ratio * static_cast<float>(dx))) - dx;
}

// The held object sits on the holder's parts point and, with a non-negative angle
// offset, takes that point's angle in 1/10000 turn.
static void FollowHolderPartsPoint(const BattleObject* holder, BattleObject* held) {
  int32_t x = 0, y = 0;
  if (!GetPartsPoint(holder, holder->attachBase, &x, &y)) return;
  held->x = x;
  held->y = y;
  float degrees = 0.0f;
  if (holder->attachSpeed >= 0 && GetPartsAngle(holder, holder->attachBase, &degrees)) {
    int32_t turn = static_cast<int32_t>(std::trunc(degrees / 360.0f * 10000.0f)) % 10000;
    // Angles are kept within 0 to 9999: -90 degrees gives -2500 and is stored as 7500.
    held->rotation = turn < 0 ? turn + 10000 : turn;
  }
}

int MoveObject(BattleObject* o) {
  if (o->heldByThrow || Paused == 1 || (Freeze && !CanObjectAct(o)) || o->hitStop) return 0;
  const FrameStatus& s = CurrentStatus(o);
  if (s.ASF0 & 2) {
    o->inertiaPending = o->vx;
    o->inertiaPattern = static_cast<int16_t>(o->pattern);
  } else {
    o->inertiaPending = 0;
  }
  o->speedCapPattern = static_cast<int16_t>((s.ASF0 & 4096) ? o->pattern : 0);
  int32_t oldVx = o->vx;
  o->vx += o->ax;
  o->vy += o->ay;
  int32_t dx = o->vx + OscillatorStep(o->waveXMode, o->waveXAmp, o->waveXPhase, o->waveXPeriod);
  int32_t dy = o->vy + OscillatorStep(o->waveYMode, o->waveYAmp, o->waveYPhase, o->waveYPeriod);
  bool airborne = s.ASSS == kStanceAirborne;
  // Leaving the ground cuts the inertia to a third. prevStance comes from the update loop, so the
  // update has to run before the move.
  if (airborne && o->prevStance != kStanceAirborne) o->inertiaVx /= 3;
  int32_t oldX = o->x, oldY = o->y;
  int32_t step = dx + o->inertiaVx;
  int32_t c = MoveWithPushBoxes(o, step, dy);
  if (!airborne && o->inertiaDecay != 0) {
    int32_t decay = o->inertiaDecay < 0 ? -o->inertiaDecay : o->inertiaDecay;
    if (o->inertiaVx > 0) o->inertiaVx = o->inertiaVx > decay ? o->inertiaVx - decay : 0;
    if (o->inertiaVx < 0) o->inertiaVx = -o->inertiaVx > decay ? o->inertiaVx + decay : 0;
  }
  if (o->vxTarget != 0) {
    int32_t target = o->vxTarget;
    // Compares the speed before and after acceleration, so a step that jumps past the target is
    // noticed and set to it exactly.
    bool crossed = (oldVx < target && o->vx >= target) || (oldVx > target && o->vx <= target);
    bool beyond = o->ax == 0 && (o->facing ? o->vx < target : o->vx > target);
    if (crossed || beyond) {
      // A target of 0 means none, so 1 stands for coming to a stop: a speed of 30 with
      // acceleration -50 ends at 0.
      o->vx = target == 1 ? 0 : target;
      o->ax = 0;
    }
  }
  CorrectLandingPosition(o, step, dy, c != 0);
  if (o->attachedObject && o->attachedFlag) {
    BattleObject* held = o->attachedObject;
    // The held object follows the distance really covered, after the wall and landing corrections,
    // not the speed. Attach mode 200 then places it on the parts point instead.
    held->x += o->x - oldX;
    held->y += o->y - oldY;
    if (o->landedThisFrame) held->y = 0;
  }
  if (o->attachMode == 200 && o->attachedObject) FollowHolderPartsPoint(o, o->attachedObject);
  return o->x != oldX || o->y != oldY ? 1 : 0;
}

// ---------------------------------------------------------------- chain record

void ClearMoveChain(BattleObject* o) {
  PlayerSlot* slot = o->ownSlot;
  if (!slot) return;
  slot->basicPatternBits = 0;
  std::memset(slot->moveBits, 0, sizeof slot->moveBits);
  slot->chainLength = 0;
}

int CommitChainMark(BattleObject* o) {
  PlayerSlot* slot = o->ownSlot;
  if (!slot) return 0;
  // Patterns 1 to 9 are the normal attacks. One of them starting also drops a move that was
  // waiting to be recorded, so that move is not marked as used.
  if (o->pattern >= 1 && o->pattern <= 9) {
    MarkBasicPatternUsed(o, o->pattern);
    slot->pendingMoveId = -1;
    ++slot->chainLength;
    return 1;
  }
  if (slot->pendingMoveId != -1) {
    MarkMoveUsed(o, slot->pendingMoveId);
    slot->pendingMoveId = -1;
    ++slot->chainLength;
    return 2;
  }
  return 0;
}

PlayerSlot* SetPendingChainMove(BattleObject* o, int id) {
  // The move is only noted here and enters the chain when its pattern really starts, through
  // CommitChainMark; an id of -1 means none.
  if (o->ownSlot) o->ownSlot->pendingMoveId = id;
  return o->ownSlot;
}

void MarkBasicPatternUsed(BattleObject* o, int pattern) {
  if (o->ownSlot && pattern >= 0 && pattern < 32) o->ownSlot->basicPatternBits |= 1u << pattern;
}

void MarkMoveUsed(BattleObject* o, int id) {
  // One bit per move in 32-bit words: id 37 is bit 5 of word 1. Ids outside 0 to 1023 are ignored
  // here and read as unused by IsMoveUsed.
  if (o->ownSlot && id >= 0 && id < 1024) o->ownSlot->moveBits[id >> 5] |= 1u << (id & 31);
}

bool IsMoveUsed(int id, const BattleObject* o) {
  return o && o->ownSlot && id >= 0 && id < 1024 && (o->ownSlot->moveBits[id >> 5] >> (id & 31) & 1u);
}
