/*
 * Evaluates the conditions attached to an object's current animation frame and applies the
 * outcome: a frame jump, a pattern request, a change of speed, counter or variable, or the end of
 * the object. RunFrameConditions walks the frame's slots for one pass, ConditionPass says which
 * pass a type belongs to, and EvalFrameCondition picks the case by type number, so a parameter's
 * meaning depends on the type. Effects apply slot by slot, and a later slot works on what an
 * earlier one left behind. A pattern request still pending on the object holds back many of the
 * types.
 */
#include "battle/FrameConditions.h"

#include <cmath>
#include <cstdlib>

#include "Dxtools/AppUtil.h"
#include "_SrcOld/soundproc.h"
#include "Dxtools/Kvt6Data.h"
#include "battle/BattleCamera.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/CpuPlayer.h"
#include "battle/EffectObjects.h"
#include "battle/GuardShield.h"
#include "battle/HitApplication.h"
#include "battle/HitDetection.h"
#include "battle/PartnerControl.h"
#include "battle/StateMachine.h"
#include "battle/UniversalButtons.h"

int32_t NextStageNumber = 0;

// With SpecialArcade set in arcade mode the old number stays, and condition type 22 goes on
// comparing against it.
void TakeSelectedStage(int32_t stage) {
  if (GameMode == GameMode::Arcade && SpecialArcade) return;
  NextStageNumber = stage;
}

namespace {

// The bound P checks before indexing IFPR, so it must not exceed the length of that array. A
// number outside 1 to 10 reads as 0.
constexpr int kConditionParams = 10;
// Positions count 128 units to a pixel. Type 2 adds this margin outside the screen edges, so an
// object ends only when it is well out of view.
constexpr int32_t kEdgeMargin = 12800;  // 100 pixels

// Parameter n (1-based, as the condition table names them).
int32_t P(const FrameCondition* c, int n) { return n >= 1 && n <= kConditionParams ? c->IFPR[n - 1] : 0; }

bool InReaction(const BattleObject* o) { return o->reactionTimer != 0; }
// A negative priority means that no request exists, so a request of priority 0 already counts as
// pending.
bool RequestPending(const BattleObject* o) { return o->requestPriority >= 0; }

// Goes up one step from a child kind to its rootOwner. A child without one stands for itself.
BattleObject* ConditionRoot(BattleObject* o) {
  return o->kind >= kObjectChildFirst && o->rootOwner ? o->rootOwner : o;
}

// Types 1, 6, 7, 11, 31 and 35 read direction, buttons or moves from this object, so a child
// reacts to the input of its root's active member and not to its own fields.
BattleObject* MemberOfRoot(BattleObject* o) { return ResolveActiveMember(ConditionRoot(o)); }

// Outside team rules this is the object itself, even for a child. Under team rules it is the
// side's fighter, with the object as fallback when there is none.
BattleObject* ActingFighter(BattleObject* o) {
  if (!TeamRules()) return o;
  BattleObject* f = GetSideFighter(0, o->side);
  return f ? f : o;
}

void JumpTo(BattleObject* o, int32_t frame) { SetFrame(o, frame); }

void RequestAt(BattleObject* o, int32_t pattern, int priority) { RequestPattern(o, pattern, priority, 1); }

// Code n: n <= 9999 a frame jump, else a request of pattern n - 10000.
void RunCode(BattleObject* o, int32_t code, int priority) {
  // Code 250 jumps to frame 250 and code 10250 requests pattern 250. The priority matters only for
  // the request.
  if (code <= 9999) {
    JumpTo(o, code);
  } else {
    RequestAt(o, code - 10000, priority);
  }
}

// Turns a facing-relative direction into one where 6 means growing x. Values from 10 up are passed
// through unmirrored.
uint8_t ScreenDirection(const BattleObject* o, uint8_t d) {
  return o->facing && d < 10 ? MirrorDirection(d) : d;
}

// Directions follow the numeric keypad. Codes 10 to 13 name groups: sideways, sideways or up, the
// upper row, the lower row. Other codes must equal the direction. The value 255 for "any" is not
// known here, so callers test it first.
bool DirectionFits(int32_t code, int d) {
  switch (code) {
    case 10: return d == 4 || d == 6;
    case 11: return d == 4 || d == 6 || d == 7 || d == 8 || d == 9;
    case 12: return d >= 7 && d <= 9;
    case 13: return d >= 1 && d <= 3;
    default: return code == d;
  }
}

// An index out of range gives null, so callers must test the result before they read or write.
int16_t* Variable(BattleObject* o, int32_t index) {
  return index >= 0 && index < kObjectVars ? &o->vars[index] : nullptr;
}

// Tests the low bits of attackResult. The extended form, used by type 3 but not by type 38, also
// accepts bit 8 for kinds 2, 3, 6 and 7: a result of 8 satisfies kind 6 only when extended. Kind 4
// and unlisted kinds never hold.
bool ContactKind(uint16_t r, int32_t kind, bool extended) {
  switch (kind) {
    case 0: return r & 2;
    case 1: return r & 3;
    case 2: return extended ? (r & 0xE) : (r & 6);
    case 3: return extended ? (r & 0xF) : (r & 7);
    case 5: return r & 1;
    case 6: return extended ? (r & 0xC) : (r & 4);
    case 7: return extended ? (r & 0xD) : (r & 5);
    default: return false;
  }
}

// 0 sets no restriction, 1 needs bit 16 and 2 needs bit 32 of the result; other values never hold.
bool TargetState(uint16_t r, int32_t p3) {
  return p3 == 0 || (p3 == 1 && (r & 16)) || (p3 == 2 && (r & 32));
}

// True when one more win reaches RoundsToWin: with 2 needed, from the first win on. A FinalRound
// of 255 makes it true for both sides.
bool SideAtMatchPoint(int side) {
  return FinalRound == 255 || RoundWins[side & 1] + 1 >= RoundsToWin;
}

// Finds the member that is not active: the partner of an active root, otherwise the root itself.
// Returns false when an active root has no partner.
bool OtherMember(BattleObject* o, BattleObject** out) {
  BattleObject* root = ConditionRoot(o);
  *out = IsActiveMember(root) ? root->partner : root;
  return *out != nullptr;
}

void EndObject(BattleObject* o) { FreeEffectObject(o); }

constexpr int kOwnSpecialBox = kBoxesSpecialFirst;  // "box kind 3": the first special box

// The box-search contact of types 14 and 20: the target used up and hit-stop for both.
void TakeContact(BattleObject* o, BattleObject* t, bool useUp, int32_t hitStop) {
  // The test stops hitsLeft at 0. The contact below is counted whether or not a hit was used up.
  if (useUp && t->hitsLeft) --t->hitsLeft;
  ++t->attackContacts;
  // A hit-stop of 0 leaves one that is already running on either object untouched.
  if (hitStop) {
    SetHitStop(hitStop, o, 0);
    SetHitStop(hitStop, t, 0);
  }
}

// Facing 1 looks toward smaller x. At equal x there is no side to choose, so the facing stays.
// wantedFacing is set along with facing so that the two agree.
void FaceRelative(BattleObject* o, const BattleObject* t, bool toward) {
  if (t->x == o->x) return;
  uint8_t facing = t->x < o->x ? 1 : 0;
  if (!toward) facing ^= 1;
  o->facing = o->wantedFacing = facing;
}

void ChargeCondition(BattleObject* o, const FrameCondition* c) {
  if (InReaction(o)) return;
  int32_t frame = P(c, 1);
  // A child starts no charge of its own. It watches the root's chargeMark and jumps once that is
  // 0, so it ends together with the fighter's charge.
  if (o->kind >= kObjectChildFirst) {
    if (frame >= 0 && ConditionRoot(o)->chargeMark == 0) JumpTo(o, frame);
    return;
  }
  // chargeMark lets StartCharge run once per charge although this condition is evaluated again and
  // again. Clearing it below lets a later evaluation start a new one.
  if (o->chargeMark == 0) {
    StartCharge(o);
    o->chargeMark = 1;
  }
  bool lost = o->heldByThrow || o->actionLocked || InReaction(o);
  if (frame >= 0) {
    uint32_t held = o->buttonState >> 12;
    // The third held button is needed together with the first or the second: 5, 6 and 7 keep the
    // charge going, 3 does not. With a negative frame the buttons are not looked at, and only a
    // loss of control clears the mark.
    bool chord = ((held & 5) == 5) || ((held & 6) == 6);
    if (!chord || o->circuitMode != CircuitMode::Normal || lost) {
      o->chargeMark = 0;
      JumpTo(o, frame);
    }
  } else if (lost) {
    o->chargeMark = 0;
  }
}

// Type 70: the first edge passed, in the order left, right, top, bottom.
void EdgeCondition(BattleObject* o, const FrameCondition* c) {
  const int order[4] = {0, 1, 2, 3};
  // The parameters are stored as top, bottom, left, right, while edges are numbered left, right,
  // top, bottom; this array reorders them. A negative frame switches its edge off.
  const int32_t frames[4] = {P(c, 3), P(c, 4), P(c, 1), P(c, 2)};
  for (int edge : order) {
    if (frames[edge] < 0) continue;
    int32_t dx = 0, dy = 0;
    if (!GetScreenEdgeCorrection(edge, o->x, o->y, o->vx, o->vy, &dx, &dy, 3)) continue;
    // The object is put back onto the edge before the jump, and the return limits each evaluation
    // to one edge.
    o->x += dx;
    o->y += dy;
    JumpTo(o, frames[edge]);
    return;
  }
}

}  // namespace

int32_t ScreenLeft() { return CameraX - static_cast<int32_t>(40960 / CameraZoom) + 2048; }
int32_t ScreenRight() { return CameraX + static_cast<int32_t>(40960 / CameraZoom) - 2048; }
// y grows downward. At zoom 1 the view spans 424 pixels above CameraY and 56 below it, 480 in all,
// with no inset as at the sides.
int32_t ScreenTop() { return CameraY - static_cast<int32_t>(54272 / CameraZoom); }
int32_t ScreenBottom() { return CameraY + static_cast<int32_t>(7168 / CameraZoom); }

// Type 14 gets the value that RunFrameConditions accepts in whichever pass it runs, so it can act
// more than once a frame. A type not listed here falls into the update pass.
int ConditionPass(int32_t type) {
  if (type == 14 || type == 51) return kConditionPassEvery;
  if (type == 15 || type == 19 || type == 20) return kConditionPassCollision;
  return kConditionPassUpdate;
}

// The listed types wait until no request is pending, so their jump cannot cut in ahead of it.
// Types left out either test for a request themselves, as 1, 6 and 7 do, or run regardless, as 2
// and 3 do.
bool IsBlockedByRequest(const FrameCondition* c, const BattleObject* o) {
  switch (c->IFTP) {
    case 8: case 10: case 21: case 22: case 24: case 25: case 27: case 28: case 29: case 30:
    case 33: case 36: case 39: case 40: case 41: case 50: case 70:
      return RequestPending(o);
    default:
      return false;
  }
}

void ApplyUseCounterChange(int counter, int amount, int global, BattleObject* o) {
  if (counter < 0 || counter >= kUseCounters) return;
  if (global) {
    int32_t& g = GlobalUseCounters[counter];
    g -= amount;
    g = g - amount > 0 ? g - amount : 0;
    return;
  }
  // Per-object counts are kept on the root, so a fighter and its children share them. The result
  // stops at 0: 2 less 3 stores 0, not -1.
  BattleObject* owner = o->kind >= kObjectChildFirst && o->rootOwner ? o->rootOwner : o;
  int v = owner->useCounters[counter] - amount;
  owner->useCounters[counter] = static_cast<int8_t>(v > 0 ? v : 0);
}

// The digits hold scope, counter and amount: 23 means amount 3 on the root's counter 2, and 123
// the same counter and amount in the global set. A negative code changes nothing.
void ApplyCounterCode(int32_t code, BattleObject* o) {
  if (code < 0) return;
  ApplyUseCounterChange((code % 100) / 10, code % 10, code >= 100 ? 1 : 0, o);
}

// Returns 1 when the edge is passed and gives the correction back along the path of flight to the
// crossing point. At the right edge, 200 units past with vx 400 and vy 100, dx is -200 and dy is
// -100 * 200 / 400 = -50. Both outputs are 0 when the edge is not passed, and either pointer may
// be null.
int GetScreenEdgeCorrection(int edge, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t* outDx, int32_t* outDy,
                            int mode) {
  // 64 bits, because the product of a speed and a distance can exceed 32.
  int64_t dx = 0, dy = 0;
  bool passed = false;
  if (edge == 0 || edge == 1) {
    int32_t line = edge == 0 ? ScreenLeft() : ScreenRight();
    passed = edge == 0 ? x < line : x > line;
    if (passed) {
      dx = static_cast<int64_t>(line) - x;
      // Without a horizontal speed the object goes straight back onto the edge.
      dy = vx != 0 ? -static_cast<int64_t>(vy) * (static_cast<int64_t>(x) - line) / vx : 0;
    }
  } else if (edge == 2 || edge == 3) {
    // For the lower edge, mode 3 takes the bottom of the view; other modes take the ground line at
    // y 0.
    int32_t line = edge == 2 ? ScreenTop() : (mode == 3 ? ScreenBottom() : 0);
    passed = edge == 2 ? y < line : y > line;
    if (passed) {
      dy = static_cast<int64_t>(line) - y;
      dx = vy != 0 ? -static_cast<int64_t>(vx) * (static_cast<int64_t>(y) - line) / vy : 0;
    }
  }
  if (outDx) *outDx = static_cast<int32_t>(dx);
  if (outDy) *outDy = static_cast<int32_t>(dy);
  return passed ? 1 : 0;
}

// Counts each active slot of another side, including a fighter who is not the active member of a
// pair; FindOpponentForCondition leaves those out.
int IsCharacterOnOtherSide(const BattleObject* o, int character) {
  for (const PlayerSlot& s : PlayerSlots) {
    if (s.active && s.object.side != o->side && s.object.chara == character) return 1;
  }
  return 0;
}

// Prefers the attached object, then the last opponent, then the first fitting slot. A fighter with
// a partner qualifies in the last two steps only while it is the active member. The result may be
// null.
BattleObject* FindOpponentForCondition(BattleObject* o) {
  if (o->attachedObject) return o->attachedObject;
  BattleObject* last = o->lastOpponent;
  if (last && (!last->partner || IsActiveMember(last))) return last;
  for (PlayerSlot& s : PlayerSlots) {
    BattleObject* f = &s.object;
    if (s.active && f->side != o->side && (!f->partner || IsActiveMember(f))) return f;
  }
  return nullptr;
}

int TouchesTeammateSpecialBox(BattleObject* o) {
  if (o->hitStop) return 0;
  BattleObject* t = FindTouchingObject(0, o, kBoxesSpecialFirst, 1, 1, 10);
  return t && t != o && t->kind == kObjectFighter && t->side == o->side ? 1 : 0;
}

// Kind 1 needs one of the bits 1, 2 or 4, kind 2 needs bit 2, kind 3 needs bit 1 or 4, and other
// kinds need none. Result 18 (16 + 2) passes kind 2 with flag 1 but fails kind 3. The lock is read
// from the side's current fighter, not from o.
int TestContact(BattleObject* o, int flags, int kind) {
  if (InReaction(o)) return 0;
  BattleObject* current = GetSideFighter(0, o->side);
  if (current && current->actionLocked) return 0;
  uint16_t r = o->attackResult;
  if (kind == 1 && !(r & 7)) return 0;
  if (kind == 2 && !(r & 2)) return 0;
  if (kind == 3 && !(r & 5)) return 0;
  if ((flags & 1) && !(r & 16)) return 0;
  if ((flags & 2) && !(r & 32)) return 0;
  return 1;
}

// Returns 1 when the input matches. outTarget can be filled even when the result is 0, so it
// counts only after a 1. With P5 set the target is relative: P3 = 3 in pattern 200 gives 203.
int TestInputCondition(BattleObject* o, const FrameCondition* c, int* outTarget) {
  if (RequestPending(o)) return 0;
  if (o->reactionRow != 255 && (o->addVx || o->addVy || o->setAx || o->setAy)) return 0;
  BattleObject* m = MemberOfRoot(o);
  // A locked member reads as direction 0 with no buttons. Negated conditions can still hold in
  // that state.
  int d = m->actionLocked ? 0 : m->lastDirection;
  uint32_t e = m->actionLocked ? 0 : m->buttonState;
  int32_t p1 = P(c, 1), p2 = P(c, 2), p4 = P(c, 4);
  if (outTarget) *outTarget = P(c, 3) + (P(c, 5) ? o->pattern : 0);
  // Bit 8 refuses a guarding reaction and bit 16 one without guard; both together refuse any
  // reaction.
  if ((p4 & 8) && InReaction(m) && m->guarding) return 0;
  if ((p4 & 16) && InReaction(m) && !m->guarding) return 0;
  if ((p4 & 32) && o->attackResult == 0) return 0;
  bool negate = (p4 & 1) != 0;
  if (p1 != 255) {
    bool fits = DirectionFits(p1, d);
    if (negate ? fits : !fits) return 0;
  }
  if (p2 == 255) return 1;
  // Bit 2 of P4 reads the held buttons, from bit 12 up, in place of the low byte.
  uint32_t h = (p4 & 2) ? ((e >> 12) & 0xFF) : (e & 0xFF);
  uint32_t l = static_cast<uint32_t>(p2) & h;
  bool any = (p4 & 4) != 0;
  // With mask 3 and only button 1 down, the negated test holds in the plain form, as not all
  // buttons are down, but fails in the "any" form, which wants none of them.
  if (negate) return any ? (l == 0) : (l != static_cast<uint32_t>(p2));
  if (e == 0 && p2 != 0) return 0;
  // A single-button mask tolerates other buttons, while a mask of several must match exactly: mask
  // 1 accepts buttons 3, but mask 3 rejects buttons 7.
  if (p2 != 0 && (p2 & (p2 - 1)) == 0) any = true;
  return any ? (l != 0) : (h == static_cast<uint32_t>(p2));
}

// Returns 1 when a move was chosen, even if its pattern then was not requested. A negative frame
// only tests, 0 requests the move's own pattern, and a positive frame jumps there instead.
int TryMoveList(BattleObject* o, const int32_t* numbers, int count, int frame, int priority) {
  PlayerSlot* slot = o->ownSlot;
  const CommandData* d = slot ? slot->commandData : nullptr;
  if (!d) return 0;
  const MoveEntry* chosen = nullptr;
  const MoveEntry* usable[8];
  int collected = 0;
  bool human = o->controller == 0;
  for (int i = 0; i < count; ++i) {
    int32_t n = numbers[i];
    if (n == 0 || n < 0 || static_cast<size_t>(n) >= d->moves.size() || !d->moves[n]) continue;
    const MoveEntry* m = d->moves[n].get();
    if (!CanUseMove(m, o, 1, nullptr) || !HasMeterFor(o, m->meterCost)) continue;
    if (human) {
      // The command is matched against the input of the side's current fighter, while the move
      // list stays that of o. For a human the first match wins, so the order of the numbers is
      // their priority.
      BattleObject* current = GetSideFighter(0, o->side);
      PlayerSlot* inputSlot = current && current->ownSlot ? current->ownSlot : slot;
      if (MatchMoveCommand(inputSlot, m)) {
        chosen = m;
        break;
      }
    } else if (o->cpuWantsMove && collected < 8) {
      usable[collected++] = m;
    }
  }
  // The CPU draws one of up to eight usable moves, the size of the array. Its wish is used up
  // here, even by a call that only tests.
  if (!human && collected > 0) {
    chosen = usable[NextRandom() % collected];
    o->cpuWantsMove = 0;
  }
  if (!chosen) return 0;
  if (frame < 0) return 1;
  // 0 gives 5000, 20 gives 4980 and 10300 gives 300, so values below 10000 count down from the
  // default and larger ones state the priority directly.
  int p = priority == 0 ? 5000 : priority < 10000 ? 5000 - priority : priority - 10000;
  if (frame != 0) {
    JumpTo(o, frame);
    BookMeterCost(chosen->meterCost, o);
    slot->pendingMoveId = chosen->number;
  } else if (chosen->pattern != o->pattern && o->requestPriority < p) {
    RequestAt(o, chosen->pattern, p);
    BookMeterCost(chosen->meterCost, o);
    slot->pendingMoveId = chosen->number;
  }
  if (chosen->flags & kMoveResetInput) AgeInputHistory(slot->inputHistory);
  // From here on InReaction no longer holds for the object. A mere test has returned earlier and
  // leaves the timer alone.
  o->reactionTimer = 0;
  return 1;
}

// Mode 0 adds a push toward the opponent on each evaluation. Modes 1 and 2 replace the speed so
// that the object heads for a point offset from the opponent or from the root; other modes do
// nothing.
void HomeTowardTarget(BattleObject* o, const FrameCondition* c) {
  int32_t mode = P(c, 8);
  BattleObject* t = mode == 2 ? ConditionRoot(o) : FindOpponentForCondition(o);
  if (!t) return;
  if (mode == 0) {
    // Aims 4096 units, or 32 pixels, above the target's y.
    double angle = std::atan2(static_cast<double>(t->y - 4096 - o->y), static_cast<double>(t->x - o->x));
    o->vx += static_cast<int32_t>(P(c, 2) * std::cos(angle));
    o->vy += static_cast<int32_t>(P(c, 2) * std::sin(angle));
    o->ax = o->ay = 0;
    return;
  }
  if (mode != 1 && mode != 2) return;
  int64_t ox = static_cast<int64_t>(P(c, 1)) * 128;
  // The offset is in pixels and mirrored with the target's facing, so a positive P1 lies in front
  // of it.
  if (t->facing) ox = -ox;
  int64_t dx = t->x + ox - o->x;
  int64_t dy = t->y + static_cast<int64_t>(P(c, 2)) * 128 - o->y;
  if (dx == 0 && dy == 0) {
    o->vx = o->vy = 0;
    o->ax = o->ay = 0;
    return;
  }
  if (P(c, 3)) {
    double angle = std::atan2(static_cast<double>(dy / 8), static_cast<double>(dx / 8));
    double sx = P(c, 3) * std::cos(angle), sy = P(c, 3) * std::sin(angle);
    // When one step at speed P3 would cover what is left on both axes, the rest itself becomes the
    // speed, which prevents overshooting: with dx 300, dy 0 and P3 500, vx becomes 300.
    bool reachX = dx == 0 || std::fabs(sx) >= std::fabs(static_cast<double>(dx));
    bool reachY = dy == 0 || std::fabs(sy) >= std::fabs(static_cast<double>(dy));
    if (reachX && reachY) {
      o->vx = static_cast<int32_t>(dx);
      o->vy = static_cast<int32_t>(dy);
      o->ax = o->ay = 0;
      return;
    }
  }
  // Dividing the remaining distance slows the approach as the object gets nearer: dx 1000 with P4
  // = 10 gives vx 100, and dx 500 gives 50.
  if (P(c, 4)) {
    o->vx = static_cast<int32_t>(dx / P(c, 4));
    o->vy = static_cast<int32_t>(dy / P(c, 4));
    o->ax = o->ay = 0;
  }
  if ((P(c, 5) & 1) && t->x != o->x) o->facing = o->wantedFacing = t->x < o->x ? 1 : 0;
}

// Applies the pattern-change part of type 2 outside the normal passes. After a result of 1 the
// object has been ended, so the caller must not go on running it.
int EndOnPatternJump(BattleObject* o) {
  if (!o->patternJumped) return 0;
  const Kvt6Frame& f = CurrentFrameOf(o);
  for (int i = 0; f.conditionSlots && i < f.conditionSlotCount; ++i) {
    const FrameCondition* c = f.conditionSlots[i];
    if (!c || c->IFTP != 2 || P(c, 3) == 0) continue;
    EndObject(o);
    ApplyCounterCode(P(c, 4), o);
    return 1;
  }
  return 0;
}

void EvalFrameCondition(BattleObject* o, const FrameCondition* c) {
  if (IsBlockedByRequest(c, o)) return;
  // Copied on entry, so a case judges the contact result as it stood before its own changes.
  const uint16_t r = o->attackResult;
  switch (c->IFTP) {
    case 1: {
      BattleObject* m = MemberOfRoot(o);
      int d = m->actionLocked ? 0 : m->lastDirection;
      bool fits = P(c, 1) == 10 ? (d == 3 || d == 6) : d == P(c, 1);
      bool holds = P(c, 3) == 0 ? fits : P(c, 3) == 1 ? !fits : false;
      if (!holds || RequestPending(o)) return;
      // The reverse of RunCode: 10020 jumps to frame 20, while 20 requests pattern 20.
      if (P(c, 2) > 9999) {
        JumpTo(o, P(c, 2) - 10000);
      } else if (P(c, 2) != o->pattern && o->requestPriority < 0) {
        RequestAt(o, P(c, 2), 0);
      }
      return;
    }
    case 2: {
      // One of the tests switched on by P1 to P3 is enough to end the object.
      bool end = false;
      if (P(c, 1) & 1) end |= o->x < ScreenLeft() - kEdgeMargin || o->x > ScreenRight() + kEdgeMargin;
      if (P(c, 1) & 2) end |= o->y < ScreenTop() - kEdgeMargin || o->y > ScreenBottom() + kEdgeMargin;
      if (P(c, 2)) end |= o->landedThisFrame == 1;
      if (P(c, 3)) end |= o->patternJumped != 0;
      if (!end) return;
      EndObject(o);
      ApplyCounterCode(P(c, 4), o);
      return;
    }
    case 3: {
      // Waits until the attack has no hits left, so the branch follows the last hit and not the
      // first.
      if (o->hitsLeft != 0 || r == 0) return;
      // Adding 100 to the kind excludes results with bit 256: 103 is kind 3 with that exclusion.
      if ((r & 256) && P(c, 2) >= 100) return;
      if (!ContactKind(r, P(c, 2) % 100, true) || !TargetState(r, P(c, 3))) return;
      if (P(c, 1) < 10000) JumpTo(o, P(c, 1));
      else RequestAt(o, P(c, 1) - 10000, 500);
      // A landing in the same frame is settled here: the object is set on the ground line and the
      // flag cleared, so later tests of it do not see a landing as well.
      if (o->landedThisFrame == 1) o->y = 0, o->landedThisFrame = 0;
      if (P(c, 4) > 0) ApplyUseCounterChange((P(c, 4) % 100) / 10, P(c, 4) % 10, 0, o);
      return;
    }
    case 4: {
      int64_t f = static_cast<int64_t>(o->addVx) + o->vx;
      if (o->facing) f = -f;
      int64_t v = static_cast<int64_t>(o->addVy) + o->vy;
      // After mirroring, positive f is forward. P2 asks for backward (1) or forward (2), P3 for
      // falling (1) or rising (2). A speed of 0 satisfies neither direction.
      bool h = P(c, 2) == 0 || (P(c, 2) == 1 && f < 0) || (P(c, 2) == 2 && f > 0);
      bool w = P(c, 3) == 0 || (P(c, 3) == 1 && v >= 1) || (P(c, 3) == 2 && v < 0);
      if (h && w) JumpTo(o, P(c, 1));
      return;
    }
    case 5:
      if (o->roundEndFlags) {
        JumpTo(o, P(c, 1));
      } else if (o->frameTimer == 0) {
        o->stunCount = 0;
        o->reactionStep = 255;
      }
      return;
    case 6:
    case 7: {
      int target = 0;
      if (!TestInputCondition(o, c, &target)) return;
      if (c->IFTP == 6) JumpTo(o, target);
      else RequestAt(o, target, 500);
      return;
    }
    case 8: {
      int32_t roll = NextRandom();
      // P2 is a chance out of 512: 128 gives one in four, and anything above 511 always passes.
      if (!(P(c, 2) > 511 || roll % 512 < P(c, 2))) return;
      if (P(c, 3) == 0) {
        JumpTo(o, P(c, 1));
      } else {
        // At least 1, since the modulo must not be by 0. P1 = 300 with P4 = 3 requests one of the
        // patterns 300 to 302.
        int32_t span = P(c, 4) > 0 ? P(c, 4) : 1;
        RequestAt(o, P(c, 1) + NextRandom() % span, 500);
      }
      return;
    }
    case 9:
      o->loopsLeft = static_cast<uint8_t>(P(c, 1) & 0xFF);
      return;
    case 10:
      if (o->loopsLeft == 0) JumpTo(o, P(c, 1));
      return;
    case 11: {
      BattleObject* m = MemberOfRoot(o);
      const int32_t moves[1] = {P(c, 1)};
      if (TestContact(m, P(c, 4), P(c, 2))) TryMoveList(m, moves, 1, P(c, 3), P(c, 8));
      return;
    }
    case 12: {
      int32_t flags = P(c, 3);
      if ((flags & 8) && (!o->ownSlot || o->ownSlot->chainLength >= 2)) return;
      if (P(c, 4) && !DirectionFits(P(c, 4), ScreenDirection(o, o->lastDirection))) return;
      // Flag 4 compares height in place of distance. Up is negative y, hence the sign, and a step
      // of 256 units is 2 pixels.
      if (flags & 4) {
        if (-static_cast<int64_t>(o->y) / 256 >= P(c, 2)) return;
      } else {
        BattleObject* t = FindOpponentForCondition(o);
        if (!t) return;
        // The distance is measured to a point P5 steps in front of the target, mirrored by its
        // facing.
        int64_t p = static_cast<int64_t>(t->x) + static_cast<int64_t>(P(c, 5)) * 256 * (t->facing ? -1 : 1);
        if (std::llabs(p - o->x) / 256 >= P(c, 2)) return;
        if ((flags & 1) && GetWallContact(t)) return;
      }
      if (flags & 2) {
        if (P(c, 1) != o->pattern) RequestAt(o, P(c, 1), 1000);
      } else {
        RequestFrame(o, P(c, 1), 255);
      }
      return;
    }
    case 13: {
      int d = ScreenDirection(o, o->lastDirection);
      if (P(c, 3) != 255 && !DirectionFits(P(c, 3), d)) return;
      int64_t reach = static_cast<int64_t>(P(c, 4)) * 256;
      bool nearLeft = static_cast<int64_t>(o->x) - ScreenLeft() <= reach;
      bool nearRight = static_cast<int64_t>(ScreenRight()) - o->x <= reach;
      bool frontIsRight = o->facing == 0;
      // P5 = 1 tests the edge in front, 2 the one behind, and other values accept either.
      bool holds = P(c, 5) == 1 ? (frontIsRight ? nearRight : nearLeft)
                   : P(c, 5) == 2 ? (frontIsRight ? nearLeft : nearRight)
                                  : nearLeft || nearRight;
      if (!holds) return;
      if (P(c, 6) & 1) o->vx = -o->vx, o->ax = static_cast<int16_t>(-o->ax);
      if (P(c, 6) & 2) o->facing ^= 1, o->wantedFacing ^= 1;
      // With -1 the object only bounces or turns as P6 says and stays in its frame sequence.
      if (P(c, 1) == -1) return;
      if (P(c, 2) == 0) RequestFrame(o, P(c, 1), 255);
      else if (!RequestPending(o) && P(c, 1) != o->pattern) RequestAt(o, P(c, 1), 1000);
      return;
    }
    case 14: {
      if (InReaction(o)) return;
      int32_t p2 = P(c, 2), p3 = P(c, 3), p5 = P(c, 5);
      int passes = p2 >= 10000 ? 1 : 2;
      // The upper digits of P3 make the filter: 21003 searches with 3 and filter 2 + 10 = 12. In
      // P2, 10000 and more means one pass, and a thousands digit rejects a target at the wall.
      int filter = (p3 / 10000) % 10 + ((p3 / 1000) % 10 ? 10 : 0);
      BattleObject* t = FindTouchingObject(kOwnSpecialBox, o, p3 % 1000, p2 % 1000, passes, filter);
      if (t && ((p2 % 10000) / 1000) && GetWallContact(t)) t = nullptr;
      // Bit 1 turns the condition round: it acts when nothing is touched, so there is no target to
      // use up or to face.
      if (p5 & 1) {
        if (!t) RunCode(o, P(c, 1), 500);
        return;
      }
      if (!t) return;
      TakeContact(o, t, p3 % 10000 == 0, P(c, 4));
      if (p5 & 2) FaceRelative(o, t, true);
      if (p5 & 4) FaceRelative(o, t, false);
      RunCode(o, P(c, 1), 500);
      return;
    }
    case 15: {
      if (InReaction(o)) return;
      int32_t p3 = P(c, 3);
      BattleObject* t = FindTouchingObject(kOwnSpecialBox, o, p3 % 1000, P(c, 2) % 1000, 1, (p3 / 10000) % 10);
      // StartGrab can refuse. The jump and the changes to the target come only after it has
      // accepted.
      if (!t || !StartGrab(t, o)) return;
      JumpTo(o, P(c, 1));
      t->throwEscapeWindow = 0;
      t->airRecoveryOk = 0;
      TakeContact(o, t, p3 == 0, P(c, 4));
      return;
    }
    case 19: {
      if (InReaction(o)) return;
      BattleObject* root = ConditionRoot(o);
      // With P8 the object itself changes hands: once its hits are spent and the result has bit 4,
      // it takes the side and facing of its last opponent. Without P8 it turns back an object it
      // touches.
      if (P(c, 8)) {
        BattleObject* last = o->lastOpponent;
        if (o->hitsLeft != 0 || !(r & 4) || !last) return;
        o->side = last->side;
        o->facing = last->facing;
        last->hitOwner = root;
        JumpTo(o, P(c, 1));
        if (P(c, 3)) ApplyUseCounterChange((P(c, 4) % 100) / 10, P(c, 4) % 10, 0, o);
        return;
      }
      BattleObject* found = FindTouchingObject(kOwnSpecialBox, o, kBoxesSpecialFirst + 3, 0, 2, 10);
      if (!found) return;
      auto reflect = [&](BattleObject* t) {
        t->side = o->side;
        t->facing ^= 1;
        // P1 is a factor in 256ths: 512 turns a vx of 300 into -600. A P1 of 0 reverses the speed
        // unscaled.
        int64_t scaled = (static_cast<int64_t>(P(c, 1)) * t->vx) >> 8;
        t->vx = P(c, 1) ? static_cast<int32_t>(-scaled) : -t->vx;
        t->ax = static_cast<int16_t>(-t->ax);
      };
      // Marked children of the found object turn back with it and are mirrored about its x: with
      // pivot 1000, a child at 1200 moves to 800.
      int32_t pivot = found->x;
      reflect(found);
      for (EffectObjectSlot& e : EffectObjects) {
        BattleObject* child = &e.object;
        if (!e.inUse || child->spawner != found || !(child->effectFlags1 & 4)) continue;
        reflect(child);
        child->x = 2 * pivot - child->x;
      }
      found->hitOwner = root;
      ++found->attackContacts;
      return;
    }
    case 20: {
      if (InReaction(o)) return;
      BattleObject* t = FindTouchingObject(P(c, 2), o, P(c, 3), 0, 1, 0);
      if (!t) return;
      if (P(c, 4) == 1) {
        int32_t column = (t->x - CameraX + 32768) / 256;
        if (column < 9 || column > 311) return;
      }
      JumpTo(o, P(c, 1));
      TakeContact(o, t, P(c, 3) == 0, P(c, 4));
      return;
    }
    case 16:
      // Adding the camera's own movement lets the object keep pace with the view on each axis
      // whose parameter is 0.
      if (P(c, 1) == 0) o->x += CameraDeltaX;
      if (P(c, 2) == 0) o->y += CameraDeltaY;
      return;
    case 17:
      if (r == 0 || o->attackContacts < P(c, 2)) return;
      JumpTo(o, P(c, 1));
      if (o->landedThisFrame == 1) o->y = 0, o->landedThisFrame = 0;
      if (P(c, 3) >= 0 && P(c, 3) < 100) ApplyUseCounterChange((P(c, 3) % 100) / 10, P(c, 3) % 10, 0, o);
      else if (P(c, 3) >= 100 && P(c, 3) < 1000) ApplyUseCounterChange(P(c, 3) / 100, P(c, 3) % 100, 1, o);
      return;
    case 18: {
      if (o->kind == kObjectFighter || !o->rootOwner) return;
      bool holds = P(c, 2) == 256 ? o->rootOwner->patternStarted != 0 : o->rootOwner->pattern == P(c, 2);
      if (holds) JumpTo(o, P(c, 1));
      return;
    }
    case 21: {
      if (TagRules() || TeamRules()) return;
      bool holds = false;
      if (P(c, 8)) {
        // P2 to P7 form a list that ends at the first negative entry.
        for (int n = 2; n <= 7 && P(c, n) >= 0 && !holds; ++n) holds = IsCharacterOnOtherSide(o, P(c, n));
      } else {
        holds = IsCharacterOnOtherSide(o, P(c, 2));
      }
      if (holds) JumpTo(o, P(c, 1));
      return;
    }
    case 22:
      if (NextStageNumber == P(c, 2)) JumpTo(o, P(c, 1));
      return;
    case 24: {
      int32_t code = P(c, 2);
      if (code < 0 || code / 10 >= kUseCounters) return;
      // Code 32 asks whether counter 3 of the root has reached 2.
      if (ConditionRoot(o)->useCounters[code / 10] >= code % 10) JumpTo(o, P(c, 1));
      return;
    }
    case 25: {
      // The tens digit of P4 chooses between root and object, the ones digit the comparison: 0
      // above P3, 1 below, 2 equal. So 11 asks whether the object's own variable is below P3.
      BattleObject* x = ResolveActiveMember(P(c, 4) / 10 == 0 ? ConditionRoot(o) : o);
      int16_t* v = Variable(x, P(c, 2));
      if (!v) return;
      int mode = P(c, 4) % 10;
      bool holds = mode == 0 ? P(c, 3) < *v : mode == 1 ? *v < P(c, 3) : mode == 2 ? *v == P(c, 3) : false;
      if (holds) RunCode(o, P(c, 1), 100);
      return;
    }
    case 26: {
      int d = ScreenDirection(o, o->lastDirection);
      int32_t code = P(c, 1), sx = P(c, 2), sy = P(c, 3);
      if (code == 10) {
        if (d == 6) o->vx += sx, o->vy += sy;
        if (d == 4) o->vx -= sx, o->vy += sy;
      } else if (code == 11) {
        if (d == 4) o->vx -= sx;
        if (d == 6) o->vx += sx;
        if (d == 7) o->vx -= sx, o->vy += sy;
        if (d == 8) o->vy += sy;
        if (d == 9) o->vx += sx, o->vy += sy;
      } else if (code == d) {
        o->vx += sx, o->vy += sy;
      }
      // The limit applies only to the side being pushed, so a faster speed the other way is kept.
      if (int32_t limit = P(c, 4)) {
        if ((d == 4 || d == 7) && o->vx < -limit) o->vx = -limit;
        if ((d == 6 || d == 9) && o->vx > limit) o->vx = limit;
      }
      return;
    }
    case 27: {
      BattleObject* root = o->rootOwner;
      if (!root) return;
      int32_t bits = P(c, 3);
      bool holds = (((bits & 1) || bits == 0) && root->heldByThrow) ||
                   ((bits & 2) && InReaction(root) && !root->guarding) ||
                   ((bits & 4) && InReaction(root) && root->guarding == 1);
      if (!holds) return;
      if (P(c, 2)) JumpTo(o, P(c, 1));
      else RequestAt(o, P(c, 1), 300);
      return;
    }
    case 28:
      if (JudgeState != 0) JumpTo(o, P(c, 1));
      return;
    case 29: {
      int32_t column = P(c, 2) == -30000 ? o->vars[0] : P(c, 2);
      // Columns are pixels with 320 at x 0. floor matters left of the centre: x -1 gives column
      // 319, where plain integer division would give 320.
      int32_t at = static_cast<int32_t>(std::floor(o->x / 128.0)) + 320;
      if (P(c, 3) ? at >= column : column >= at) {
        JumpTo(o, P(c, 1));
        // Snaps the object onto the column, so a fast one does not stay past it: column 100 gives
        // x -28160.
        o->x = (column - 320) * 128;
      }
      return;
    }
    case 30:
      if (o->facing == P(c, 2)) JumpTo(o, P(c, 1));
      return;
    case 31: {
      if (!o->ownSlot) return;
      const int32_t moves[1] = {P(c, 1)};
      // The frame of -1 makes this a test only; a hit writes the variable and does not start the
      // move.
      if (!TryMoveList(MemberOfRoot(o), moves, 1, -1, 0)) return;
      if (int16_t* v = Variable(o, P(c, 2))) *v = static_cast<int16_t>(P(c, 3));
      AgeInputHistory(o->ownSlot->inputHistory);
      return;
    }
    case 32: {
      if (GameMode != GameMode::Arcade) return;
      if (P(c, 2) == 0 && o->controller != 1) return;
      if (P(c, 2) == 1 && o->controller != 0) return;
      if (P(c, 3) == 1) {
        if (SpecialArcade) return;
        if (SceneFrames != 0 || BattlePhase != 0 || GetCharaGiantFlag(o)) return;
      }
      JumpTo(o, P(c, 1));
      return;
    }
    case 33: {
      constexpr int kSlotSounds = 250;
      // Each slot owns 250 sound numbers from 400 on, so slot 1 starts at 650 and its sound 3 is
      // 653. A P2 of 255 checks the slot's whole range.
      int first = 400 + kSlotSounds * o->slot;
      bool playing = false;
      if (P(c, 2) == 255) {
        for (int i = 0; i < kSlotSounds && !playing; ++i) playing = IsSePlaying(first + i) != 0;
      } else {
        playing = IsSePlaying(first + P(c, 2)) != 0;
      }
      if (!playing) JumpTo(o, P(c, 1));
      return;
    }
    case 34:
      HomeTowardTarget(o, c);
      return;
    case 35: {
      BattleObject* m = MemberOfRoot(o);
      const int32_t moves[4] = {P(c, 2), P(c, 3), P(c, 4), P(c, 5)};
      // P1 packs both arguments: 513 is flags 2 and kind 1.
      if (TestContact(m, (P(c, 1) / 256) % 256, P(c, 1) % 256)) TryMoveList(m, moves, 4, 0, P(c, 8));
      return;
    }
    case 36: {
      uint8_t mode = ActingFighter(o)->circuitMode;
      if (P(c, 3) == 0 ? mode == P(c, 2) : mode != P(c, 2)) JumpTo(o, P(c, 1));
      return;
    }
    case 37:
      RequestAt(o, P(c, 1), 300);
      return;
    case 38: {
      if (o->hitsLeft != 0 || r == 0) return;
      if ((r & 256) && P(c, 2) >= 100) return;
      if (!ContactKind(r, P(c, 2) % 100, false) || !TargetState(r, P(c, 3))) return;
      // Tens digit 0 of P5 writes to the root, others to the object itself. Unlike type 25, this
      // does not go on to the active member.
      BattleObject* target = P(c, 5) / 10 == 0 && o->rootOwner ? o->rootOwner : o;
      int16_t* v = Variable(target, P(c, 4));
      if (!v) return;
      if (P(c, 5) % 10 == 0) *v = static_cast<int16_t>(P(c, 1));
      else if (P(c, 5) % 10 == 1) *v = static_cast<int16_t>(*v + P(c, 1));
      return;
    }
    case 39: {
      if (TagRules() || TeamRules()) return;
      BattleObject* other = nullptr;
      if (OtherMember(o, &other) && other->pattern == P(c, 2)) JumpTo(o, P(c, 1));
      return;
    }
    case 40:
      if (o->patternTime >= P(c, 2)) JumpTo(o, P(c, 1));
      return;
    case 41:
      if (o->partner && !IsActiveMember(o)) JumpTo(o, P(c, 1));
      return;
    case 42:
      if (!SideAtMatchPoint(o->side)) RunCode(o, P(c, 1), 100);
      return;
    case 50:
      if (TouchesTeammateSpecialBox(o)) JumpTo(o, P(c, 1));
      return;
    case 52: {
      const CommandData* d = o->ownSlot ? o->ownSlot->commandData : nullptr;
      const ThrowParamRecord* t = d ? (P(c, 2) ? &d->throwAir : &d->throwGround) : nullptr;
      if (t && t->present) TryConditionThrow(o, c);
      return;
    }
    case 53: {
      BattleObject* root = ConditionRoot(o);
      // The object lasts only while its root passes HasCondition51 and has no cancelOverride.
      if (!HasCondition51(root) || root->cancelOverride) EndObject(o);
      return;
    }
    case 54: {
      BattleObject* root = ConditionRoot(o);
      // A thrown root counts only after its hit-stop has run out; a reaction counts at once.
      if ((root->heldByThrow && !root->hitStop) || InReaction(root)) JumpTo(o, P(c, 1));
      return;
    }
    case 55:
      JumpTo(o, ActingFighter(o)->slot % 2 == 0 ? P(c, 1) : P(c, 2));
      return;
    case 60:
      ChargeCondition(o, c);
      return;
    case 70:
      EdgeCondition(o, c);
      return;
    case 100: {
      BattleObject* partner = o->partner;
      if (!partner) return;
      // Once down, the object only copies its partner's hit-stop, so both stay frozen equally
      // long. Before that, touching special boxes send both to the same frame number.
      if (o->down) {
        o->hitStop = partner->hitStop;
        return;
      }
      o->frameTimer = 0;
      if (!SpecialBoxesTouch(o, partner)) return;
      JumpTo(o, P(c, 1));
      JumpTo(partner, P(c, 1));
      ++SideRecords[o->side & 1].memberChangeState;
      return;
    }
    case 150: {
      const CommandData* d = o->ownSlot ? o->ownSlot->commandData : nullptr;
      // With DestroyNum 2 this jumps at a reviveCount of 0 and 1, no longer at 2. Type 151 does
      // the counting and clears finishKind, which ends the state tested here.
      if (o->finishKind && d && o->reviveCount < d->DestroyNum) JumpTo(o, P(c, 1));
      return;
    }
    case 151:
      if (!o->finishKind) return;
      ++o->reviveCount;
      o->life = o->redLife = kLifeMax;
      o->finishKind = 0;
      o->actionLocked = 0;
      return;
    default:
      return;
  }
}

void RunFrameConditions(int pass, BattleObject* o) {
  if (!o || o->kind == kObjectSystem || Paused) return;
  // In slow motion conditions run only on each third battle frame.
  if (SlowMotion && BattleFrame % 3 != 0) return;
  for (int i = 0;; ++i) {
    // Looked up anew for each slot, as a condition may have changed the frame. The index carries
    // on, so after a change the walk continues at the next slot number of the new frame, not at
    // its first.
    const Kvt6Frame& f = CurrentFrameOf(o);
    if (!f.conditionSlots || i >= f.conditionSlotCount) return;
    const FrameCondition* c = f.conditionSlots[i];
    if (!c) continue;
    int p = ConditionPass(c->IFTP);
    if (p != pass && p != kConditionPassEvery) continue;
    EvalFrameCondition(o, c);
  }
}
