/*
 * Keeps a side's two bodies in step: which one is in play, how the other follows or waits, and how
 * they change places. The side record's memberChangeState carries a change from TagSwitch, which
 * starts it, through TagPartnerStep or CompanionStep, which move the waiting body, to SwapMembers,
 * which makes that body the current one. Tag rules take the path 200, 255, then 100 or 101; the
 * other path starts at 1. The searches at the end measure distances between fighters and serve to
 * pick whom to face.
 */
#include "battle/PartnerControl.h"

#include <cstdlib>

#include "Dxtools/Kvt6Data.h"
#include "battle/BattlePools.h"
#include "battle/CommandInput.h"
#include "battle/StateMachine.h"

namespace {

constexpr int32_t kOffStage = -65536;
constexpr int32_t kFollowDistance = 38400;  // 300 pixels
constexpr int32_t kCloseDistance = 19200;   // 150 pixels
constexpr int32_t kPartnerReach = 65536;
constexpr int kPartnerCalled = 53;
constexpr int kCatchingUp = 245;
constexpr int kWalk = 10;

// Widened to 64 bits before subtracting, so positions at opposite ends of the int32 range cannot
// overflow.
int64_t Apart(const BattleObject* a, const BattleObject* b) { return std::llabs(static_cast<int64_t>(a->x) - b->x); }

SideBattleRecord* RecordOf(const BattleObject* o) { return o && o->side < 2 ? &SideRecords[o->side] : nullptr; }

BattleObject* Fighter(int slot) { return PlayerSlots[slot].active ? &PlayerSlots[slot].object : nullptr; }

bool Free(const BattleObject* o) { return CurrentStatus(o).ASMV == 1; }
bool Airborne(const BattleObject* o) { return CurrentStatus(o).ASSS == kStanceAirborne; }
bool Ready(const BattleObject* o) { return o->reactionTimer == 0 || o->statusTimers[0] != 0; }

void Protect(BattleObject* o) { o->invulnTimer = o->throwInvulnTimer = 2; }

// Used alone under tag rules, where each body keeps its own life and guard and only the circuit is
// shared.
void CopyCircuit(const BattleObject* from, BattleObject* to) {
  to->circuitTimer = from->circuitTimer;
  to->circuitMode = from->circuitMode;
  to->circuitMax = from->circuitMax;
  to->circuitMeter = from->circuitMeter;
}

// Points the wanted facing at x (unchanged at equal x) and marks a turn the
// input history has to follow.
void WantFacingTo(BattleObject* o, int64_t x) {
  // The turn is marked only if the body already faced the way it wanted before this call, so a
  // turn still pending is not marked again.
  uint8_t before = o->wantedFacing;
  if (o->x < x) o->wantedFacing = 0;
  if (o->x > x) o->wantedFacing = 1;
  if (o->wantedFacing != o->facing && o->facing == before) o->historyTurnPending = 1;
}

// Equal x counts as the facing side whichever way o faces.
bool OnFacingSide(const BattleObject* o, const BattleObject* c) { return o->facing ? c->x <= o->x : c->x >= o->x; }

// The point a two-body character's partner stands at: beyond the first body on its
// facing side.
int64_t FarSide(const BattleObject* partner) {
  // Facing 0 looks towards larger x: a partner at 10000 gives 29200, and with facing 1 it gives
  // -9200.
  return static_cast<int64_t>(partner->x) + (partner->facing ? -kCloseDistance : kCloseDistance);
}

}  // namespace

// A null object or one without a partner counts as active, so callers need no special case for
// single fighters.
bool IsActiveMember(const BattleObject* o) {
  if (!o || !o->partner) return true;
  const SideBattleRecord* r = RecordOf(o);
  return r && r->currentMember == o->slot;
}

BattleObject* ResolveActiveMember(BattleObject* o) {
  return o && o->partner && !IsActiveMember(o) ? o->partner : o;
}

BattleObject* GetInactiveMember(BattleObject* o) {
  if (!o || !o->partner) return nullptr;
  return IsActiveMember(o) ? o->partner : o;
}

void CopyMemberGauges(const BattleObject* from, BattleObject* to) {
  if (!from || !to) return;
  to->life = from->life;
  to->redLife = from->redLife;
  CopyCircuit(from, to);
  to->guardGauge = from->guardGauge;
  to->guardHealRate = from->guardHealRate;
  to->guardGaugeState = from->guardGaugeState;
  to->guardGaugeDelay = from->guardGaugeDelay;
  to->guardCount = from->guardCount;
  to->guardQualityDelay = from->guardQualityDelay;
  to->guardQuality = from->guardQuality;
}

// The result does not prove that a change began: 1 also comes back for a side with no second
// member, and outside tag rules even when the body was not able to make the call.
int TagSwitch(BattleObject* o) {
  SideBattleRecord* r = RecordOf(o);
  if (!r || TeamRules()) return 0;
  if (!r->hasSecondMember) return 1;
  if (JudgeState != 0) return 0;
  if (TagRules()) {
    uint8_t stance = CurrentStatus(o).ASSS;
    // Requiring state 0 keeps a second request from restarting a change that is under way.
    if (r->memberChangeState != 0 || (stance != kStanceStanding && stance != kStanceCrouching)) return 0;
    if (!CheckCancel(o, 0) && !CheckCancel(o, 1)) return 0;
    Protect(o);
    r->memberChangeState = 200;
    return 1;
  }
  if (o->reactionTimer == 0 && Free(o) && !Airborne(o) && !(o->partner && Airborne(o->partner))) {
    if (o->pattern != kPartnerCalled) RequestPattern(o, kPartnerCalled, 999, 0);
    r->memberChangeState = 1;
  }
  return 1;
}

void SwapMembers() {
  for (SideBattleRecord& r : SideRecords) {
    if (!r.hasSecondMember || r.currentMember < 0 || r.currentMember >= kFighterSlots) continue;
    int c = r.currentMember;
    // Members sit two slots apart: 0 pairs with 2, and 1 with 3.
    int d = c < 2 ? c + 2 : c - 2;
    BattleObject* old = &PlayerSlots[c].object;
    BattleObject* next = &PlayerSlots[d].object;
    if (TagRules()) {
      if (r.memberChangeState != 255 && r.memberChangeState != 256) continue;
      if (!Ready(old)) {
        --r.memberChangeState;
        continue;
      }
      PlayerSlots[c].active = PlayerSlots[d].active = 1;
      r.currentMember = d;
      // Both slots stay active after a swap, so down is what tells the bodies apart: 0 for the one
      // in play, 1 for the one that leaves.
      next->down = 0;
      CopyCircuit(old, next);
      // The incoming body loses half of its recoverable part: life 5000 with redLife 8000 becomes
      // redLife 6500.
      if (next->redLife > next->life) next->redLife = next->life + (next->redLife - next->life) / 2;
      next->actionLocked = 0;
      next->partner = old;
      old->down = 1;
      // From 255 the leaving body still has to get away, so TagPartnerStep takes over at 100, or
      // at 101 if it has a finishKind; from 256 the change ends at once.
      r.memberChangeState = r.memberChangeState == 255 ? (old->finishKind ? 101 : 100) : 0;
    } else if (r.memberChangeState == 4) {
      if (!Ready(old)) {
        // Back to 3, where CompanionStep drops the change if the partner is no longer in the call
        // pattern.
        r.memberChangeState = 3;
        continue;
      }
      PlayerSlots[c].active = PlayerSlots[d].active = 1;
      r.currentMember = d;
      next->down = 0;
      // Life and guard go across too, unlike under tag rules, so the two bodies act as one fighter
      // with one set of gauges.
      CopyMemberGauges(old, next);
      next->actionLocked = 0;
      next->hitsTaken = 0;
      next->attackContacts = 0;
      next->vx = next->vy = 0;
      next->y = 0;
      next->partner = old;
      old->down = 1;
      r.memberChangeState = 0;
    }
  }
}

void TagPartnerStep(BattleObject* o) {
  SideBattleRecord* r = RecordOf(o);
  if (!r) return;
  if (o->partner) CopyCircuit(o->partner, o);
  // Counts steps for the timeout of state 101; state 100 clears it on the way there.
  ++r->memberChangeAux;
  switch (r->memberChangeState) {
    case 0:
      o->x = kOffStage;
      if (o->pattern != 0) RequestPattern(o, 0, 1000, 0);
      break;
    case 100:
      Protect(o);
      // Airborne and more than 50 units of sideways movement since prevX means the leaving jump is
      // under way.
      if (Airborne(o) && std::abs(o->x - o->prevX) > 50) {
        r->memberChangeState = 101;
        r->memberChangeAux = 0;
      }
      break;
    case 101:
      // A body with a finishKind is left where it is, but the timeout below runs for it all the
      // same.
      if (!o->finishKind) {
        o->x = kOffStage;
        if (o->pattern != 0) RequestPattern(o, 0, 1000, 0);
        Protect(o);
      }
      if (r->memberChangeAux > 120) r->memberChangeState = 0;
      break;
    case 200:
      r->memberChangeState = 255;
      break;
    default:
      break;
  }
}

void CompanionStep(BattleObject* o) {
  SideBattleRecord* r = RecordOf(o);
  BattleObject* partner = o ? o->partner : nullptr;
  if (!r || !partner) return;
  CopyMemberGauges(partner, o);
  if (!Free(o) && o->pattern != kPartnerCalled) {
    // The value 2 hides the companion from TurnToOpponent, which skips any nonzero down, but not
    // from the nearest searches, which skip only 1. The change state waits meanwhile.
    o->down = 2;
    return;
  }
  o->down = 1;
  switch (r->memberChangeState) {
    case 0:
      if (o->pattern == 0) {
        // Walking starts beyond 300 pixels and stops at 150; the gap keeps the companion from
        // switching between walking and standing at a single threshold.
        if (Apart(o, partner) > kFollowDistance) {
          FaceTowardPartner(o);
          o->facing = o->wantedFacing;
          RequestPattern(o, kWalk, 0, 0);
        } else {
          TurnToOpponent(o, 0);
        }
      } else if (o->pattern == kWalk) {
        if (Apart(o, partner) > kCloseDistance) {
          FaceTowardPartner(o);
        } else {
          TurnToOpponent(o, 0);
          o->facing = o->wantedFacing;
          RequestPattern(o, 0, 0, 0);
        }
      }
      break;
    case 1:
      // Waits until neither body has a turn pending, because the meeting point depends on the
      // partner's facing.
      if (o->facing == o->wantedFacing && partner->facing == partner->wantedFacing) {
        WantFacingTo(o, FarSide(partner));
        o->facing = o->wantedFacing;
        r->memberChangeState = 2;
      }
      break;
    case 2: {
      int64_t point = FarSide(partner);
      // Reached or overrun in the direction of travel: facing 0 with the point at 29200, x = 29300
      // counts and is then set back to 29200.
      bool passed = o->facing ? o->x <= point : o->x >= point;
      if (partner->pattern == kPartnerCalled && passed) {
        o->x = static_cast<int32_t>(point);
        RequestPattern(o, kPartnerCalled, 300, 1);
        FaceTowardPartner(o);
        r->memberChangeState = 3;
      } else if (o->pattern != kCatchingUp) {
        RequestPattern(o, kCatchingUp, 0, 0);
      }
      break;
    }
    case 3:
      // The partner leaving the call pattern ends the change and returns the companion to
      // following.
      if (partner->pattern != kPartnerCalled) {
        r->memberChangeState = 0;
        if (o->pattern != 0) RequestPattern(o, 0, 1000, 0);
      }
      break;
    default:
      break;
  }
}

// Sets only the wanted facing and returns the present one, so a caller that needs the turn at once
// copies wantedFacing itself, as CompanionStep does. With no opponent found the wanted facing
// stays.
int TurnToOpponent(BattleObject* o, int offset) {
  if (!o) return 0;
  const BattleObject* best = nullptr;
  int64_t bestDistance = 0;
  for (int s = 0; s < kFighterSlots; ++s) {
    const BattleObject* c = Fighter(s);
    if (!c || c == o || c->side == o->side || !IsActiveMember(c) || c->down) continue;
    int64_t distance = Apart(o, c);
    if (distance >= kTurnSearchLimit) continue;
    bool take;
    if (!best) {
      take = true;
    } else if (TeamRules()) {
      // A nearer opponent behind o must win by more than 1024 units: against a best of 5000, one
      // at 4500 is refused and one at 3900 is taken.
      take = distance < bestDistance && (OnFacingSide(o, c) || bestDistance - distance > 1024);
    } else {
      take = distance < bestDistance || (distance == bestDistance && OnFacingSide(o, c));
    }
    if (take) {
      best = c;
      bestDistance = distance;
    }
  }
  if (best) {
    // Each offset step is 256 units, or 2 pixels, towards the side the opponent faces; 10 aims 20
    // pixels in front of it.
    int64_t shift = static_cast<int64_t>(offset) * 256;
    WantFacingTo(o, static_cast<int64_t>(best->x) + (best->facing ? -shift : shift));
  }
  return o->facing;
}

void FaceTowardPartner(BattleObject* o) {
  for (int s = 0; s < kFighterSlots; ++s) {
    // Searches by the reverse link, for the first slot whose partner is o. Beyond 65536 units the
    // wanted facing is left alone.
    const BattleObject* f = &PlayerSlots[s].object;
    if (f == o || f->partner != o) continue;
    if (Apart(o, f) <= kPartnerReach) WantFacingTo(o, f->x);
    return;
  }
}

BattleObject* FindFarthestFighter(const BattleObject* o, int32_t* outDistance) {
  BattleObject* best = nullptr;
  // Starting at -1 lets a fighter at distance 0 be chosen. Sides are not compared, so a teammate
  // can be the result.
  int64_t bestDistance = -1;
  for (int s = 0; s < kFighterSlots; ++s) {
    BattleObject* c = Fighter(s);
    if (!c || c == o || c->down || c->finishKind) continue;
    int64_t distance = Apart(o, c);
    if (distance > bestDistance) {
      best = c;
      bestDistance = distance;
    }
  }
  if (outDistance) *outDistance = best ? static_cast<int32_t>(bestDistance) : 0;
  return best;
}

BattleObject* FindNearestOpponent(const BattleObject* o, int32_t* outDistance) {
  BattleObject* best = nullptr;
  // Only strictly nearer opponents replace the best, so ties go to the lower slot. With none in
  // range, or a null o, the limit itself is reported as the distance.
  int64_t bestDistance = kNearestLimit;
  for (int s = 0; o && s < kFighterSlots; ++s) {
    BattleObject* c = Fighter(s);
    if (!c || c->side == o->side || c->down == 1) continue;
    int64_t distance = Apart(o, c);
    if (distance < bestDistance) {
      best = c;
      bestDistance = distance;
    }
  }
  if (outDistance) *outDistance = static_cast<int32_t>(bestDistance);
  return best;
}

BattleObject* FindNearestOpponentXY(const BattleObject* o, int32_t* outDx, int32_t* outDy) {
  BattleObject* best = nullptr;
  // One above the limit, so a sum exactly at the limit still passes the strict comparison.
  // Distance is dx + dy: 3000 and 4000 make 7000 and lose to 6000 and 0.
  int64_t bestSum = kNearestXYLimit + int64_t{1};
  int64_t bestDx = kNearestLimit, bestDy = kNearestLimit;
  for (int s = 0; o && s < kFighterSlots; ++s) {
    BattleObject* c = Fighter(s);
    if (!c || c->side == o->side || c->down == 1) continue;
    int64_t dx = Apart(o, c);
    int64_t dy = std::llabs(static_cast<int64_t>(o->y) - c->y);
    if (dx + dy < bestSum) {
      best = c;
      bestSum = dx + dy;
      bestDx = dx;
      bestDy = dy;
    }
  }
  if (outDx) *outDx = static_cast<int32_t>(bestDx);
  if (outDy) *outDy = static_cast<int32_t>(bestDy);
  return best;
}

BattleObject* FindLastOpponentOrNearest(const BattleObject* o, int32_t* outDistance) {
  const BattleObject* last = o ? o->lastOpponent : nullptr;
  if (last && last->side < 2) {
    // Only the side of the last opponent is used; its current member is looked up afresh, so a
    // swap since then is followed.
    int32_t member = SideRecords[last->side].currentMember;
    BattleObject* current = member >= 0 && member < kFighterSlots ? Fighter(member) : nullptr;
    if (current) {
      if (outDistance) *outDistance = static_cast<int32_t>(Apart(o, current));
      return current;
    }
  }
  return FindNearestOpponent(o, outDistance);
}
