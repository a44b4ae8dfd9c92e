#include "battle/HitDetection.h"

#include <algorithm>
#include <cstdlib>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Kvt6Data.h"
#include "Dxtools/Kvt6Files.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/CharaList.h"
#include "battle/DamageGauges.h"
#include "battle/EffectObjects.h"
#include "battle/GuardShield.h"
#include "battle/HitApplication.h"
#include "battle/PartnerControl.h"
#include "battle/StateMachine.h"
#include "battle/VectorTable.h"

namespace {

constexpr int kHurtSlots = 8;
constexpr int kFirstSpecialSlot = 9;
constexpr uint32_t kGuardableMask = 0x7;
constexpr uint32_t kNeverClashes = 1u << 3;
constexpr uint32_t kHitsOwnSide = 1u << 9;
constexpr uint32_t kNoPushStep = 1u << 3;
constexpr int32_t kScreenOriginX = 320;
constexpr int32_t kScreenOriginY = 432;
constexpr int32_t kStageMiddle = 65535;

BattleObject* ActiveFighter(int slot) { return PlayerSlots[slot].active ? &PlayerSlots[slot].object : nullptr; }

BattleObject* LiveEffect(int slot) {
  EffectObjectSlot& e = EffectObjects[slot];
  return e.inUse ? &e.object : nullptr;
}

bool IsThrow(const FrameAttack* a) { return a->ATNG != 0; }
bool Guardable(const FrameAttack* a) { return (a->ATGD & kGuardableMask) != 0; }

// The place a box is measured from: a fighter held by a throw adds its hold offsets.
void BoxOrigin(const BattleObject* o, int32_t* x, int32_t* y) {
  *x = o->x;
  *y = o->y;
  if (o->heldByThrow) {
    *x += o->holdOffsetX;
    *y += o->holdOffsetY;
  }
}

// A box with the owner's facing and the doubling of sprite-cut frames applied.
void PlacedBox(const FrameBox& box, const BattleObject* o, int32_t v[4]) {
  int scale = o->currentFrame && o->currentFrame->AFGP_kind == 0 ? 2 : 1;
  int sign = o->facing == 1 ? -1 : 1;
  v[0] = box.x1 * scale * sign;
  v[1] = box.y1 * scale;
  v[2] = box.x2 * scale * sign;
  v[3] = box.y2 * scale;
}

HitRect Ordered(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

bool HasBoxes(int selector, const BattleObject* o) {
  BoxSetCursor c;
  return OpenBoxSet(&c, selector, o) != 0;
}

bool NoPushStep(const BattleObject* o) {
  return o->reactionRow != 255 && HasVectorFlag(o->reactionRow, o->reactionStep, kNoPushStep);
}

// The attack rectangles of an object; 0 when it has none.
int AttackRects(const BattleObject* o, HitRect* rects) {
  BoxSetCursor c;
  return OpenBoxSet(&c, kBoxesAttack, o) ? BoxSetToRects(&c, rects) : 0;
}

// Hurt boxes 1 to 8 of the defender against the rectangles: the first pair that
// intersects.
int HurtBoxesTouch(const BattleObject* defender, const HitRect* rects, int count, HitRect* out) {
  BoxSetCursor c;
  return OpenBoxSet(&c, kBoxesHurt, defender) && BoxSetTouchesRects(&c, rects, count, out);
}

void AppendContact(BattleObject* defender, const FrameAttack* attack, BattleObject* attacker, const HitRect& rect) {
  int n = defender->contactCount;
  defender->contactAttack[n] = attack;
  defender->contactAttacker[n] = attacker;
  defender->contactRect[n] = rect;
  defender->contactCount = static_cast<uint8_t>(n + 1);
}

void CountContact(BattleObject* o) {
  if (o->hitsLeft) --o->hitsLeft;
  ++o->attackContacts;
}

bool TeamOrTag() { return TagRules() || TeamRules(); }

bool StrikeSkips(const BattleObject* attacker, const FrameAttack* attack, const BattleObject* d) {
  if (d == attacker) return true;
  if (d->side == attacker->side && !(attack->ATF1 & kHitsOwnSide)) return true;
  if (d->attachedObject) return true;
  if (d->hitImmunity > 2) return true;
  if (d->throwContact || d->invulnTimer || d->invulnTimer2) return true;
  if (d->unhittable == 1 || d->down == 1) return true;
  if (d->heldByThrow && d->side < 2 && SideRecords[d->side].currentMember != d->slot) return true;
  if (TeamOrTag()) {
    const BattleObject* root = RootFighter(const_cast<BattleObject*>(attacker));
    const BattleObject* held = root ? root->attachedObject : nullptr;
    if (held && d != held) return true;
    if (d->heldByThrow && d != held) return true;
  }
  return !WhiffConditionsPass(attack->ATGD, CurrentStatus(d).ASSS, d->heldByThrow, d->reactionTimer, d->guarding);
}

// The hurt state of the defender turns the contact away.
bool HurtStateIgnores(int ASYS, int32_t ATGD) {
  return (ASYS == 1 && (ATGD & 1)) || (ASYS == 2 && (ATGD & 4)) || ASYS == 3;
}

bool ThrowSkips(const BattleObject* thrower, const FrameAttack* attack, const BattleObject* c, bool unguardable) {
  if (c == thrower || !IsActiveMember(c)) return true;
  if (c->side == thrower->side && !(attack->ATF1 & kHitsOwnSide)) return true;
  if (c->attachedObject) return true;
  if (c->side < 2 && SideRecords[c->side].sideLock != 0) return true;
  if (GetCharaGiantFlag(c) != 0) return true;
  if (c->hitImmunity > 2) return true;
  if (!unguardable && (c->invulnTimer || c->invulnTimer2)) return true;
  if (unguardable && c->throwInvulnTimer) return true;
  if (c->unhittable == 1 || c->down == 1 || c->heldByThrow) return true;
  const FrameStatus& s = CurrentStatus(c);
  if (!WhiffConditionsPass(attack->ATGD, s.ASSS, 0, c->reactionTimer, c->guarding)) return true;
  if ((s.ASYS == 1 && (attack->ATGD & 1)) || (s.ASYS == 2 && (attack->ATGD & 4)) || s.ASYS == 4) return true;
  return c->statusTimers[0] != 0 && c->statusTimers[0] != 10001;
}

// A clash candidate: another object of the other side with a live attack and a
// clash box.
bool ClashCandidate(const BattleObject* o, const BattleObject* c) {
  return c != o && c->side != o->side && c->reactionTimer == 0 && c->hitsLeft != 0 && HasBoxes(kBoxesClash, c);
}

// The rectangles against the clash boxes of the candidates, fighters in slot order,
// then the effect objects; the first touch clashes.
int ClashAgainst(BattleObject* o, const HitRect* rects, int count) {
  for (int i = 0; i < kFighterSlots + kEffectObjectSlots; ++i) {
    BattleObject* c = i < kFighterSlots ? ActiveFighter(i) : LiveEffect(i - kFighterSlots);
    if (!c || c->kind == kObjectSystem || !ClashCandidate(o, c)) continue;
    BoxSetCursor cursor;
    HitRect touch;
    if (!OpenBoxSet(&cursor, kBoxesClash, c) || !BoxSetTouchesRects(&cursor, rects, count, &touch)) continue;
    ApplyClash(c, o);
    ApplyClash(o, c);
    o->hitThisFrame = 1;
    SpawnClashSpark(c, touch);
    return 1;
  }
  return 0;
}

bool SideFilterPasses(int filter, const BattleObject* o, const BattleObject* c) {
  if (filter == 0) return c->side != o->side;
  if (filter == 1) return c->side == o->side;
  return true;
}

bool CandidateTouches(const BattleObject* c, int otherSelector, int filter, const HitRect* rects, int count) {
  BoxSetCursor cursor;
  if (otherSelector != 0) {
    return OpenBoxSet(&cursor, otherSelector, c) && BoxSetTouchesRects(&cursor, rects, count, nullptr);
  }
  const FrameAttack* a = c->currentAttack;
  if (!a || (c->hitsLeft == 0 && filter < 10)) return false;
  if ((a->ATF1 & kNeverClashes) || !AttackMatchesFilter(a, filter % 10)) return false;
  if (IsThrow(a) && !Guardable(a)) return false;
  return OpenBoxSet(&cursor, kBoxesAttack, c) && BoxSetTouchesRects(&cursor, rects, count, nullptr);
}

// Which side of `other` `self` is pushed to: true for the right.
bool PushesRight(const BattleObject* self, const BattleObject* other) {
  if (other->x < self->x) return true;
  if (self->x < other->x) return false;
  if (self->facing == 0 && other->facing == 1) return false;
  if (self->facing == 1 && other->facing == 0) return true;
  if (self->wantedFacing == 1 && other->wantedFacing == 0) return true;
  if (self->wantedFacing != other->wantedFacing) return false;
  if (self->x > kStageMiddle) return self->y >= other->y;
  if (self->x < -kStageMiddle) return self->y < other->y;
  return self->facing == 0 ? self->y < other->y : self->y >= other->y;
}

}  // namespace

// ---------------------------------------------------------------- rectangles

HitRect BoxToScreenRect(const FrameBox& box, const BattleObject* owner) {
  int32_t x, y, v[4];
  BoxOrigin(owner, &x, &y);
  PlacedBox(box, owner, v);
  int32_t left = ((x - CameraX) >> 7) + kScreenOriginX;
  int32_t top = ((y - CameraY) >> 7) + kScreenOriginY;
  return Ordered(left + v[0], top + v[1], left + v[2], top + v[3]);
}

HitRect BoxToWorldRect(const FrameBox& box, const BattleObject* owner) {
  int32_t x, y, v[4];
  BoxOrigin(owner, &x, &y);
  PlacedBox(box, owner, v);
  return Ordered(x + v[0] * 128, y + v[1] * 128, x + v[2] * 128, y + v[3] * 128);
}

int IntersectRects(const HitRect& a, const HitRect& b, HitRect* out) {
  if (!(a.y0 < b.y1 && b.x0 < a.x1 && b.y0 < a.y1 && a.x0 < b.x1)) return 0;
  // A rectangle without width or height lying inside the other touches nothing.
  if (a.x0 == a.x1 || a.y0 == a.y1 || b.x0 == b.x1 || b.y0 == b.y1) return 0;
  if (out) *out = {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return 1;
}

int PointInRect(const HitRect& rect, int32_t x, int32_t y) {
  return rect.x0 < x && x < rect.x1 && rect.y0 < y && y < rect.y1 ? 1 : 0;
}

// ---------------------------------------------------------------- box sets

int OpenBoxSet(BoxSetCursor* cursor, int selector, const BattleObject* object) {
  *cursor = {0, 0, object, nullptr};
  const Kvt6Frame* f = object ? object->currentFrame : nullptr;
  if (!f || selector < 0) return 0;
  int slots = f->HRNM_slotCount;
  if (selector == kBoxesAttack) {
    if (!f->HRAT_slots) return 0;
    cursor->first = f->HRAT_slots;
    cursor->count = f->HRAT_slotCount;
  } else if (!f->HRNM_slots) {
    return 0;
  } else if (selector == kBoxesPush) {
    cursor->first = f->HRNM_slots;
    cursor->count = slots > 0 ? 1 : 0;
  } else if (selector == kBoxesHurt) {
    cursor->first = f->HRNM_slots + 1;
    cursor->count = std::max(0, std::min(kHurtSlots, slots - 1));
  } else {
    int slot = selector + 6;
    if (slot >= slots) return 0;
    cursor->first = f->HRNM_slots + slot;
    cursor->count = 1;
  }
  for (int i = 0; i < cursor->count; ++i) {
    if (cursor->first[i]) return 1;
  }
  return 0;
}

const FrameBox* NextBox(BoxSetCursor* cursor) {
  while (cursor->first && cursor->next < cursor->count) {
    const FrameBox* box = cursor->first[cursor->next++];
    if (box) return box;
  }
  return nullptr;
}

int BoxSetToRects(BoxSetCursor* cursor, HitRect* rects) {
  int n = 0;
  while (n < kScanRects) {
    const FrameBox* box = NextBox(cursor);
    if (!box) break;
    rects[n++] = BoxToScreenRect(*box, cursor->owner);
  }
  return n;
}

int BoxSetTouchesRects(BoxSetCursor* cursor, const HitRect* rects, int count, HitRect* out) {
  while (const FrameBox* box = NextBox(cursor)) {
    HitRect r = BoxToScreenRect(*box, cursor->owner);
    for (int i = 0; i < count; ++i) {
      if (IntersectRects(r, rects[i], out)) return 1;
    }
  }
  return 0;
}

int SpecialBoxesTouch(const BattleObject* a, const BattleObject* b) {
  BoxSetCursor ca, cb;
  HitRect rects[kScanRects];
  if (!OpenBoxSet(&ca, SpecialBoxSelector(0), a) || !OpenBoxSet(&cb, SpecialBoxSelector(0), b)) return 0;
  int n = BoxSetToRects(&ca, rects);
  return BoxSetTouchesRects(&cb, rects, n, nullptr);
}

bool AttackMatchesFilter(const FrameAttack* attack, int code) {
  if (!attack) return false;
  bool thrown = IsThrow(attack);
  bool standing = (attack->ATGD & 1) != 0;
  bool crouching = (attack->ATGD & 4) != 0;
  switch (code) {
    case 0:
    case 9:
      return true;
    case 1:
      return !thrown && standing;
    case 2:
      return !thrown && crouching;
    case 3:
      return !thrown;
    case 4:
      return thrown && standing;
    case 5:
      return thrown && crouching;
    case 6:
      return thrown;
    case 7:
      return standing;
    case 8:
      return crouching;
    default:
      return false;
  }
}

BattleObject* FindTouchingObject(int selector, const BattleObject* object, int otherSelector, int sideFilter,
                                 int passes, int filter) {
  BoxSetCursor cursor;
  HitRect rects[kScanRects];
  if (!OpenBoxSet(&cursor, selector, object)) return nullptr;
  int count = BoxSetToRects(&cursor, rects);
  if (count == 0) return nullptr;
  for (int pass = 0; pass < passes && pass < 2; ++pass) {
    int n = pass == 0 ? kFighterSlots : kEffectObjectSlots;
    for (int i = 0; i < n; ++i) {
      BattleObject* c = pass == 0 ? ActiveFighter(i) : LiveEffect(i);
      if (!c || c == object || c->kind == kObjectSystem || c->down == 1) continue;
      if (!SideFilterPasses(sideFilter, object, c)) continue;
      if (CandidateTouches(c, otherSelector, filter, rects, count)) return c;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------- strikes and throws

bool WhiffConditionsPass(int32_t ATGD, int stance, int heldByThrow, int32_t reactionTimer, int guarding) {
  if ((ATGD & (1 << 8)) && stance == kStanceStanding) return false;
  if ((ATGD & (1 << 9)) && stance == kStanceAirborne) return false;
  if ((ATGD & (1 << 10)) && stance == kStanceCrouching) return false;
  if ((ATGD & (1 << 14)) && (reactionTimer == 0 || heldByThrow)) return false;
  if ((ATGD & (1 << 11)) && (reactionTimer != 0 || heldByThrow)) return false;
  if ((ATGD & (1 << 12)) && guarding) return false;
  if ((ATGD & (1 << 13)) && reactionTimer < -2) return false;
  return true;
}

PlayerSlot* ThrowCandidate(int index, const BattleObject* thrower) {
  if (index < 0 || index >= kFighterSlots) return nullptr;
  int first = -1;
  for (int s = 0; thrower && s < kFighterSlots; ++s) {
    if (thrower->lastOpponent == &PlayerSlots[s].object) first = s;
  }
  if (first < 0) return FighterDrawOrder[index];
  if (index == 0) return &PlayerSlots[first];
  for (PlayerSlot* slot : FighterDrawOrder) {
    if (slot == &PlayerSlots[first]) continue;
    if (--index == 0) return slot;
  }
  return nullptr;
}

void DetectAttackHits(BattleObject* a) {
  if (!a || a->hitsLeft == 0 || a->hitStop != 0 || a->down == 1 || PendingFreeze != 0 || !CanObjectAct(a)) return;
  if (DetectAttackClash(a) || DetectShieldContact(a)) return;
  const FrameAttack* attack = a->currentAttack;
  HitRect rects[kScanRects];
  int count = AttackRects(a, rects);
  if (count == 0 || !attack || attack->ATNG == 1) return;
  bool recorded = false;
  for (int s = 0; s < kFighterSlots; ++s) {
    BattleObject* d = ActiveFighter(s);
    if (!d || StrikeSkips(a, attack, d)) continue;
    HitRect touch;
    if (!HurtBoxesTouch(d, rects, count, &touch)) continue;
    if (HurtStateIgnores(CurrentStatus(d).ASYS, attack->ATGD)) continue;
    if (d->contactCount >= kObjectContacts) continue;
    AppendContact(d, attack, a, touch);
    recorded = true;
  }
  if (recorded) {
    CountContact(a);
    a->hitThisFrame = 1;
  }
}

void DetectThrowHits(BattleObject* t) {
  if (!t || t->hitsLeft == 0 || t->hitStop != 0) return;
  if (TeamOrTag()) {
    const BattleObject* root = RootFighter(t);
    if (root && root->heldByThrow) return;
  }
  if (t->down == 1) return;
  const FrameAttack* attack = t->currentAttack;
  HitRect rects[kScanRects];
  int count = AttackRects(t, rects);
  if (count == 0 || !attack || attack->ATNG == 0) return;
  bool unguardable = (attack->ATGD & 0xF) == 0;
  for (int i = 0; i < kFighterSlots; ++i) {
    PlayerSlot* slot = ThrowCandidate(i, t);
    if (!slot || !slot->active) continue;
    BattleObject* c = &slot->object;
    if (ThrowSkips(t, attack, c, unguardable)) continue;
    BoxSetCursor cursor;
    if (!OpenBoxSet(&cursor, kBoxesHurt, c)) continue;
    HitRect touch;
    // A full list lets the scan go on with the candidate's other boxes.
    while (BoxSetTouchesRects(&cursor, rects, count, &touch)) {
      if (c->contactCount >= kObjectContacts) continue;
      AppendContact(c, attack, t, touch);
      CountContact(t);
      t->throwContact = 1;
      t->invulnTimer = 4;
      t->throwInvulnTimer = 4;
      t->hitThisFrame = 1;
      return;
    }
  }
}

// ---------------------------------------------------------------- clashes

int DetectClashBoxes(BattleObject* o) {
  BoxSetCursor cursor;
  HitRect rects[kScanRects];
  if (!o || !OpenBoxSet(&cursor, kBoxesClash, o)) return 0;
  int count = BoxSetToRects(&cursor, rects);
  return count ? ClashAgainst(o, rects, count) : 0;
}

int DetectAttackClash(BattleObject* o) {
  const FrameAttack* attack = o ? o->currentAttack : nullptr;
  if (!attack || (attack->ATF1 & kNeverClashes) || (IsThrow(attack) && !Guardable(attack))) return 0;
  HitRect rects[kScanRects];
  int count = AttackRects(o, rects);
  return count ? ClashAgainst(o, rects, count) : 0;
}

void ApplyClash(BattleObject* from, BattleObject* to) {
  to->attackResult |= 0x04 | (CurrentStatus(to).ASSS == kStanceAirborne ? 0x20 : 0x10);
  CountContact(to);
  AddMeter(to, kClashMeter, 0, 1);
  bool child = from->kind >= kObjectChildFirst && from->kind < kObjectEffect;
  to->lastOpponent = child && from->spawner ? from->spawner : from;
  GiveHitStop(kClashHitStop, to, 0);
  if (to->kind == kObjectFighter) {
    to->invulnTimer = 18;
    to->throwInvulnTimer = 18;
  }
}

void RandomPointInRect(const HitRect& rect, int32_t* x, int32_t* y) {
  int32_t w = rect.x1 - rect.x0;
  int32_t h = rect.y1 - rect.y0;
  int rx = NextRandom();
  *x = rect.x0 + (w > 0 ? rx % w : 0);
  int ry = NextRandom();
  *y = rect.y0 + (h > 0 ? ry % h : 0);
}

void SpawnClashSpark(BattleObject* owner, const HitRect& rect) {
  int32_t x, y;
  RandomPointInRect(rect, &x, &y);
  ScreenToObjectOffset(owner, &x, &y);
  const int32_t values[4] = {x, y, 64, 4096};
  SpawnSystemEffect(owner, kClashSpark, values);
}

// ---------------------------------------------------------------- body separation

void PushApart(int32_t w, BattleObject* other, BattleObject* self) {
  int32_t a = w, b = 0;
  if (std::abs(w) >= 128) {
    b = w >> 1;
    a = b + w % 2;
  }
  if (PushesRight(self, other)) {
    self->x += a;
    other->x -= b;
  } else {
    self->x -= a;
    other->x += b;
  }
}

int32_t MaxDistanceCorrection(BattleObject* o) {
  int32_t d = 0;
  BattleObject* far = FindFarthestFighter(o, &d);
  if (!far || d <= kMaxFighterDistance) return 0;
  int32_t excess = d - kMaxFighterDistance;
  return o->x < far->x ? excess : -excess;
}

void SeparateBodies(BattleObject* o) {
  if (!o || NoPushStep(o)) return;
  if (!Paused) o->wallSide = 0;
  BoxSetCursor cursor;
  if (o->down || !OpenBoxSet(&cursor, kBoxesPush, o)) return;
  for (int round = 0; round < 5; ++round) {
    for (int s = 0; s < kFighterSlots; ++s) {
      BattleObject* opp = ActiveFighter(s);
      if (!opp || opp == o || opp->side == o->side || opp->down || opp->heldByThrow) continue;
      if (o->lockCounter != 0 || NoPushStep(opp)) continue;
      BoxSetCursor mineCursor, theirCursor;
      if (!OpenBoxSet(&mineCursor, kBoxesPush, o) || !OpenBoxSet(&theirCursor, kBoxesPush, opp)) continue;
      HitRect mine = BoxToWorldRect(*NextBox(&mineCursor), o);
      HitRect theirs = BoxToWorldRect(*NextBox(&theirCursor), opp);
      int32_t w = std::min(mine.x1 - theirs.x0, theirs.x1 - mine.x0);
      bool overlap = IntersectRects(mine, theirs, nullptr) && w != 0;
      if (o->kind == kObjectFighter) {
        if (overlap) {
          PushApart(w, opp, o);
          o->x += MaxDistanceCorrection(o);
          o->x += ResolveOverlap(o, 0);
        }
      } else if (overlap) {
        PushApart(w, opp, o);
        if (opp->kind == kObjectFighter) {
          int32_t c = MaxDistanceCorrection(opp);
          o->x += c;
          opp->x += c;
          c = ResolveOverlap(opp, 0);
          o->x += c;
          opp->x += c;
        }
      }
      opp->x += MaxDistanceCorrection(opp);
      if (o->kind == kObjectFighter) {
        opp->x += ResolveOverlap(opp, 0);
      } else {
        o->x += ResolveOverlap(o, 0);
      }
    }
  }
}

// ---------------------------------------------------------------- hit-stop

void SetHitStop(int frames, BattleObject* o, int keepLonger) {
  int v = std::clamp(frames, 0, 255);
  if (keepLonger && v <= o->hitStop) return;
  o->hitStop = static_cast<uint8_t>(v);
}

void GiveHitStop(int frames, BattleObject* o, int keepLonger) {
  SetHitStop(frames, o, keepLonger);
  BattleObject* spawner = o->spawner;
  if (o->kind >= kObjectChildFirst && (o->effectFlags2 & 8) && spawner && spawner->side == o->side) {
    SetHitStop(frames, spawner, keepLonger);
    o->hitStop = 0;
  }
}
