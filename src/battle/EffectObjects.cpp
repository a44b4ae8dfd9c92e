/*
 * Runs the fixed pool of effect objects: it spawns them from frame commands, ties them to a
 * spawner and a root fighter, steps them, tests their hits and draws them. UpdateEffectObjects
 * first settles the links, ending or moving effects according to their spawner, and then steps the
 * survivors. Freeing normally just marks an object as dying; its slot is released at the next
 * update, so pointers stay usable for the rest of the frame. The bits of effectFlags1 and
 * effectFlags2, copied from the command, decide how an effect depends on its spawner.
 */
#include "battle/EffectObjects.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "Dxtools/Kvt6Data.h"
#include "Dxtools/Kvt6Files.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/FrameConditions.h"
#include "battle/FrameEffects.h"
#include "battle/HitDetection.h"
#include "battle/ObjectDrawing.h"
#include "battle/PartnerControl.h"
#include "battle/StateMachine.h"

namespace {

// The return range is smaller than the leave range, so a follower near the edge does not flip
// between staying and returning each frame.
constexpr int32_t kFamiliarOut = 6144;
constexpr int32_t kFamiliarBack = 4096;
constexpr int16_t kFamiliarWait = 40;

bool IsEffect(const BattleObject* o) { return o && o->kind >= kObjectChildFirst; }

// Used by the condition, collision and frame-effect passes; drawing and updating test inUse
// themselves.
bool InPool(const EffectObjectSlot& s) { return s.inUse && !s.object.dying && s.object.kind != kObjectSystem; }

// Pays the effect's use-counter code n x 10 + k back to its root fighter; a code
// naming no counter changes nothing.
void PayBackCounter(BattleObject* o) {
  // Code 23 takes 3 off counter 2. The result stops at 0.
  int code = o->effectCounter;
  if (code <= 0) return;
  int n = code / 10, k = code % 10;
  BattleObject* root = o->rootOwner;
  if (!root || n >= kUseCounters) return;
  int v = root->useCounters[n] - k;
  root->useCounters[n] = static_cast<int8_t>(v < 0 ? 0 : v);
}

// Steps one frame with the spawner: the end mode of the current frame decides.
void StepWithSpawner(BattleObject* o) {
  const Kvt6Frame& f = CurrentFrameOf(o);
  if (f.AFFL == kEndJump) {
    FreeEffectObject(o);
    return;
  }
  if (f.AFFL == kEndLoop) {
    o->frame = f.AFJP;
    if (o->loopsLeft) --o->loopsLeft;
  } else {
    ++o->frame;
  }
  // The frame number alone changes nothing until EnterFrame takes the new frame up.
  EnterFrame(o);
}

void RequestStep(BattleObject* o, int step) {
  // A pending request of priority 100 or more wins, so a follower does not override it.
  if (o->requestPriority < 100) RequestPattern(o, o->attachBase + step, 100, 0);
}

bool Within(int32_t a, int32_t b, int32_t range) { return a > b - range && a < b + range; }

int32_t Toward(int32_t from, int32_t to, int32_t divisor) {
  // Integer division would stall close to the target: a distance of 10 over 16 is 0, so it moves
  // by 1 instead.
  int32_t d = (to - from) / divisor;
  if (d == 0 && to != from) d = to > from ? 1 : -1;
  return d;
}

}  // namespace

// World units per data unit, chosen by the graphic kind of the current frame; an object without a
// frame gets 128.
int32_t DataUnit(const BattleObject* o) { return o && o->currentFrame && o->currentFrame->AFGP_kind == 0 ? 256 : 128; }

EffectObjectSlot* EffectSlotOf(const BattleObject* o) {
  const char* p = reinterpret_cast<const char*>(o);
  const char* first = reinterpret_cast<const char*>(&EffectObjects[0].object);
  // The byte distance from the first slot's object must be a whole number of slots inside the
  // pool, so a fighter or a null pointer gives null.
  std::ptrdiff_t d = p - first;
  if (!o || d < 0 || d % static_cast<std::ptrdiff_t>(sizeof(EffectObjectSlot)) != 0) return nullptr;
  std::ptrdiff_t i = d / static_cast<std::ptrdiff_t>(sizeof(EffectObjectSlot));
  return i < kEffectObjectSlots ? &EffectObjects[i] : nullptr;
}

BattleObject* RootOf(BattleObject* o) {
  if (!o) return nullptr;
  if (o->kind < kObjectChildFirst || !o->rootOwner) return o;
  return o->rootOwner;
}

// The offsets come in as dy, dx but go out as x, y. The result is relative, without the object's
// position: dx 10 with unit 256 and facing 1 gives -2560.
void ObjectOffsetToWorld(const BattleObject* o, int32_t dy, int32_t dx, int32_t* x, int32_t* y) {
  int32_t unit = DataUnit(o);
  *x = dx * unit * (o->facing ? -1 : 1);
  *y = dy * unit;
}

// Division drops the remainder, so a round trip is not exact: x 300 with unit 256 gives 1, which
// converts back to 256.
void WorldToObjectOffset(const BattleObject* o, int32_t x, int32_t y, int32_t* dx, int32_t* dy) {
  int32_t unit = DataUnit(o);
  *dx = x / unit * (o->facing ? -1 : 1);
  *dy = y / unit;
}

// A dying object still holds its slot, so null can come back although some effects are about to
// end.
EffectObjectSlot* FirstFreeEffectSlot() {
  for (EffectObjectSlot& s : EffectObjects)
    if (!s.inUse) return &s;
  return nullptr;
}

void InitEffectObject(const FrameEffectCommand& c, BattleObject* owner, EffectObjectSlot* slot) {
  // Fields not set below rely on this zero fill, as a reused slot still holds its last object.
  std::memset(slot, 0, sizeof *slot);
  slot->inUse = 1;
  // An object born during the update passes skips its first step in UpdateEffectObjects, which
  // then clears this mark.
  slot->spawnedThisPass = InUpdatePasses;
  BattleObject& o = slot->object;
  const int32_t* p = c.EFPR;
  uint16_t flagA = static_cast<uint16_t>(p[2]);
  uint16_t flagB = static_cast<uint16_t>(p[3]);
  o.kind = kObjectEffect;
  o.slot = owner->slot;
  o.side = owner->side;
  o.chara = owner->chara;
  o.dataId = owner->dataId;
  o.charaData = owner->charaData;
  o.pattern = c.EFNO;
  // For these three types EFNO is an offset from the owner's pattern; for others it is the pattern
  // itself.
  if (c.EFTP == 101 || c.EFTP == 108 || c.EFTP == 111) o.pattern += owner->pattern;
  // Pattern and frame 0 are valid requests, so -1 stands for none.
  o.requestedPattern = -1;
  o.requestedFrame = -1;
  o.requestPriority = -1;
  o.frameRequestPriority = -1;
  o.pendingSysState = -1;
  o.pendingSysPriority = -1;
  o.frameChange = o.frameChangeLatched = 1;
  o.drawPriority = (flagB & 0x400) ? 460 : 100;
  o.reactionRow = 255;
  o.rotation = p[7] + ((flagA & 0x100) ? owner->rotation : 0);
  o.scaleX = o.scaleY = 1.0f;
  o.spawner = owner;
  if (owner->liveChildren < 255) ++owner->liveChildren;
  // A child of an effect takes over that effect's root, so the fighter is reached in one step
  // however deep the chain.
  o.rootOwner = IsEffect(owner) ? owner->rootOwner : owner;
  o.hitOwner = o.rootOwner;
  o.lastOpponent = o.rootOwner ? o.rootOwner->lastOpponent : nullptr;
  // Remembered so that CanEffectAct can tell the stop in force at the spawn from a later one.
  o.stopId = owner->slot < kFighterSlots ? StopRecords[owner->slot].stopId : 0;
  o.effectFlags1 = flagA;
  o.effectFlags2 = flagB;
  // An effect stepped with its spawner must also end with the spawner's pattern, which is what
  // 0x20 does.
  if (flagB & 2) o.effectFlags1 |= 0x20;
  o.effectCounter = static_cast<int16_t>(p[8]);
  if (p[4] != 0) {
    o.attachMode = static_cast<uint8_t>(p[4]);
    o.attachBase = static_cast<uint8_t>(o.pattern & 0xFF);
    o.attachX = static_cast<int16_t>(p[0]);
    o.attachY = static_cast<int16_t>(p[1]);
  }

  uint8_t facing = owner->facing;
  // The side's default replaces the owner's facing first; flag 0x800 of the first word then flips
  // whichever was chosen.
  if (flagB & 0x800) facing = o.side == 1 ? 1 : 0;
  if (flagA & 0x800) facing ^= 1;
  // The owner's unit is used because the new object has no current frame yet.
  int32_t unit = DataUnit(owner);
  if (flagB & 0x200) {
    // Independent of owner and camera: p[0] 128 is x 0, and 228 is 25600.
    o.x = (p[0] - 128) * 256;
    o.y = p[1] * 256;
    o.effectFlags1 |= 2;
    facing = 0;
  } else {
    if (flagA & 2) {
      o.effectFlags1 |= 2;
      facing = 0;
    }
    int32_t dx = p[0] * unit * (facing ? -1 : 1);
    int32_t dy = p[1] * unit;
    if (flagA & 0x600) {
      // With facing 0, bit 0x200 picks the left edge and 0x400 the right; facing 1 swaps them.
      // Either way the effect starts 2048 inside the edge.
      bool left = facing ? (flagA & 0x400) != 0 : (flagA & 0x200) != 0;
      int32_t zoom = CameraZoom > 0 ? static_cast<int32_t>(40960 / CameraZoom) : 40960;
      o.x = (left ? ScreenEdge(0) + 2048 : CameraX + zoom - 2048) + dx;
      o.y = owner->y + dy;
    } else if (flagA & 0x10) {
      o.x = (flagB & 0x80) ? dx : CameraX + dx;
      o.y = (flagB & 0x80) ? dy : CameraY + dy;
    } else {
      o.x = owner->x + dx;
      o.y = owner->y + dy;
    }
    if (flagB & 0x100) {
      int32_t distance = 0;
      // Shifts x by the gap between owner and opponent, so an offset from the owner becomes one
      // from the opponent. The height stays as it was.
      if (const BattleObject* target = FindNearestOpponent(owner, &distance)) o.x += target->x - owner->x;
    }
    // Comes last so that a fixed height overrides whichever placement ran above.
    if (flagA & 0x80) o.y = p[1] * 256;
  }
  o.facing = o.wantedFacing = facing;
  // Equal positions keep the first frame from showing a movement from 0.
  o.prevX = o.x;
  o.prevY = o.y;
}

BattleObject* SpawnEffectObject(const FrameEffectCommand& c, BattleObject* owner) {
  if (!owner) return nullptr;
  int16_t* once = nullptr;
  // Type 1000 spawns once per owner variable, named by EFPR[5]. The variable is marked after a
  // slot is found, so a full pool does not use up the chance.
  if (c.EFTP == 1000) {
    int v = c.EFPR[5];
    if (v < 0 || v >= kObjectVars) return nullptr;
    once = &owner->vars[v];
    if (*once != 0) return nullptr;
  }
  EffectObjectSlot* slot = FirstFreeEffectSlot();
  if (!slot) return nullptr;
  if (once) *once = 1;
  InitEffectObject(c, owner, slot);
  BattleObject& o = slot->object;
  o.frame = 0;
  EnterFrame(&o);
  return &o;
}

int SpawnSystemEffect(BattleObject* owner, const FrameEffectCommand& c) {
  if (!owner) owner = &EffectOwnerSlot.object;
  EffectObjectSlot* slot = FirstFreeEffectSlot();
  if (!slot) return 0;
  InitEffectObject(c, owner, slot);
  BattleObject& o = slot->object;
  // Replaces the owner's data that InitEffectObject copied, and must precede EnterFrame so the
  // frame comes from the shared effects.
  o.dataId = kSharedEffectDataId;
  o.charaData = &SharedEffectData;
  o.frame = 0;
  EnterFrame(&o);
  return 1;
}

int SpawnSystemEffect(BattleObject* owner, int type, const int32_t values[4]) {
  FrameEffectCommand c{};
  // Type 8 is not one of the relative types, so the given number is the pattern itself. The
  // remaining parameters stay 0, which means no following and no use counter.
  c.EFTP = 8;
  c.EFNO = type;
  for (int i = 0; i < 4; ++i) c.EFPR[i] = values[i];
  return SpawnSystemEffect(owner, c);
}

int SpawnSystemObject(int k, BattleObject* owner, int growX, int growY, int life, int flags) {
  // A life of 0 reports success without making anything.
  if (life == 0) return 1;
  if (!owner) return 0;
  EffectObjectSlot* slot = FirstFreeEffectSlot();
  if (!slot) return 0;
  std::memset(slot, 0, sizeof *slot);
  slot->inUse = 1;
  slot->spawnedThisPass = InUpdatePasses;
  BattleObject& o = slot->object;
  o.kind = kObjectSystem;
  o.pattern = owner->pattern;
  o.frame = owner->frame;
  o.nextGraphic = owner->nextGraphic;
  o.frameTimer = life;
  o.lifeMax = static_cast<uint16_t>(life);
  o.drawPriority = flags != 0 ? owner->drawPriority : 100;
  // This writes to the owner, not to the new object.
  owner->priorityMode = 0;
  o.systemFlags = static_cast<uint16_t>(flags);
  o.vars[0] = static_cast<int16_t>(growX);
  o.vars[1] = static_cast<int16_t>(growY);
  o.colourKind = static_cast<uint8_t>(k + 1);
  o.side = owner->side;
  o.x = o.prevX = owner->x;
  o.y = o.prevY = owner->y;
  o.scaleX = owner->scaleX;
  o.scaleY = owner->scaleY;
  o.rotation = owner->rotation;
  o.facing = owner->facing;
  o.wantedFacing = owner->wantedFacing;
  // Both links are the owner itself, even when it is an effect. The child flags stay 0, so the
  // sweeps over children leave this object alone.
  o.rootOwner = o.spawner = owner;
  o.reactionRow = 255;
  o.requestedPattern = o.requestedFrame = -1;
  o.pendingSysState = -1;
  // An effect may be using shared data, so the root fighter's is taken instead.
  if (IsEffect(owner)) {
    o.charaData = owner->rootOwner ? owner->rootOwner->charaData : nullptr;
  } else {
    o.charaData = owner->charaData;
  }
  if (!o.charaData) {
    // The slot was already claimed and must be given back.
    slot->inUse = 0;
    return 0;
  }
  o.slot = owner->slot;
  o.dataId = owner->dataId;
  EnterFrame(&o);
  return 1;
}

void FreeEffectObject(BattleObject* o) {
  // The dying test ends the recursion through OrphanChildren and keeps the use counter from being
  // paid back twice.
  if (!o || o->dying) return;
  o->dying = 1;
  OrphanChildren(o);
  PayBackCounter(o);
}

void OrphanChildren(BattleObject* o) {
  if (!o || o->liveChildren == 0) return;
  for (EffectObjectSlot& s : EffectObjects) {
    BattleObject& c = s.object;
    if (!s.inUse || c.spawner != o) continue;
    // Children with bit 1 or 0x20 end too, and through this call their own children. Those that
    // merely move along, bit 4, pass to the next spawner up.
    if (c.effectFlags1 & 0x21) FreeEffectObject(&c);
    else if (c.effectFlags1 & 4) c.spawner = o->spawner;
  }
}

void FreeChildrenMarked(BattleObject* o) {
  if (!o || o->liveChildren == 0) return;
  for (EffectObjectSlot& s : EffectObjects)
    if (s.inUse && s.object.spawner == o && (s.object.effectFlags1 & 0x20)) FreeEffectObject(&s.object);
}

void KillChildrenOnChange(BattleObject* o) {
  if (!o || o->liveChildren == 0) return;
  for (EffectObjectSlot& s : EffectObjects) {
    if (!s.inUse || s.object.spawner != o || !(s.object.effectFlags1 & 0x20)) continue;
    // Releases the slot at once, unlike FreeChildrenMarked, so a spawn in the same frame can take
    // it. FreeEffectObject still handles grandchildren and the counter.
    s.inUse = 0;
    FreeEffectObject(&s.object);
  }
}

void MoveChildren(BattleObject* o, int32_t dx, int32_t dy) {
  if (!o || o->liveChildren == 0) return;
  for (EffectObjectSlot& s : EffectObjects) {
    BattleObject& c = s.object;
    // The self test prevents endless recursion if an object is its own spawner.
    if (!s.inUse || c.spawner != o || !(c.effectFlags1 & 4) || &c == o) continue;
    c.x += dx;
    c.y += dy;
    MoveChildren(&c, dx, dy);
  }
}

bool CanEffectAct(const BattleObject* o) {
  if (!o) return false;
  if (o->patternJumped == 1 || o->kind == kObjectSystem) return true;
  if ((o->effectFlags2 & 0x1000) || AllObjectsAct == 1) return true;
  bool anyStop = false;
  for (const StopRecord& r : StopRecords) anyStop = anyStop || r.stopFrames != 0;
  // Without 0x40 a freeze or a stop of either kind of fighter slot halts the effect. With it the
  // freeze is ignored, and a stop is too when it is the owner slot's own and carries the id seen
  // at the spawn.
  if (!(o->effectFlags2 & 0x40)) return Freeze == 0 && !anyStop;
  if (o->slot < kFighterSlots) {
    const StopRecord& own = StopRecords[o->slot];
    if (own.stopFrames != 0 && own.stopId == o->stopId) return true;
  }
  return !anyStop;
}

namespace {

template <typename Match>
BattleObject* NextEffect(int* cursor, Match match) {
  for (; *cursor < kEffectObjectSlots; ++*cursor) {
    EffectObjectSlot& s = EffectObjects[*cursor];
    if (s.inUse && match(s.object)) {
      // The cursor moves past the match so the next call continues after it. Start it at 0 and
      // call until null.
      ++*cursor;
      return &s.object;
    }
  }
  return nullptr;
}

}  // namespace

BattleObject* NextEffectOwnedBy(int* cursor, const BattleObject* fighter) {
  return NextEffect(cursor, [fighter](const BattleObject& o) { return o.hitOwner == fighter; });
}

BattleObject* NextEffectHolding(int* cursor, const BattleObject* fighter) {
  return NextEffect(cursor, [fighter](const BattleObject& o) { return o.attachedObject == fighter; });
}

void FollowSpawner(BattleObject* o) {
  BattleObject* r = o->rootOwner;
  if (!r) return;
  // Counted before the wait below, so time spent waiting uses up the limit too.
  if (o->attachLimit != 0) ++o->attachFrames;
  if (o->attachWait > 0) {
    --o->attachWait;
    return;
  }
  // The follower's patterns lie in a row from attachBase: step 2 stays, step 3 returns, and step 1
  // is requested when the limit is reached.
  int step = o->pattern - o->attachBase;
  int next = -1;
  bool limitReached = o->attachLimit != 0 && o->attachFrames >= o->attachLimit;
  switch (o->attachMode) {
    case 1:
      o->facing = o->wantedFacing = r->facing;
      if (step == 2) {
        // Mode 1 lets the root get 6144 away on either axis before it follows. It then closes a
        // sixteenth of the distance each frame until within 4096, and rests 40 frames.
        if (!limitReached && Within(o->x, r->x, kFamiliarOut) && Within(o->y, r->y, kFamiliarOut)) break;
        next = limitReached ? 1 : 3;
      } else if (step == 3) {
        if (Within(o->x, r->x, kFamiliarBack) && Within(o->y, r->y, kFamiliarBack)) {
          o->attachWait = kFamiliarWait;
          next = 2;
        }
        o->x += Toward(o->x, r->x, 16);
        o->y += Toward(o->y, r->y, 16);
      }
      break;
    case 2:
      if (step == 2) {
        o->facing = o->wantedFacing = r->x < o->x ? 1 : 0;
        if (!limitReached && Within(o->x, r->x, kFamiliarOut)) break;
        next = limitReached ? 1 : 3;
      } else if (step == 3) {
        if (Within(o->x, r->x, kFamiliarBack)) next = 2;
        o->facing = o->wantedFacing = r->x < o->x ? 1 : 0;
        int32_t d = r->x - o->x;
        // Mode 2 moves at fixed speed along x. The last move is cut to the distance left, so 100
        // away with speed 256 moves 100 and does not overshoot.
        int32_t move = std::abs(d) < o->attachSpeed ? std::abs(d) : o->attachSpeed;
        o->x += d < 0 ? -move : move;
      }
      break;
    case 10: {
      if (r->attachRequest != 0) {
        // The request is cleared on reading, so one follower gets it and acts once.
        next = r->attachRequest;
        r->attachRequest = 0;
      }
      int32_t x = o->x, y = o->y;
      // In this mode attachSpeed is the number of the point. Without such a point the effect keeps
      // its position.
      if (GetPartsPoint(r, o->attachSpeed, &x, &y)) {
        o->x = x;
        o->y = y;
      }
      o->facing = o->wantedFacing = r->facing;
      break;
    }
    default:
      break;
  }
  if (next >= 0) RequestStep(o, next);
}

void UpdateEffectObjects() {
  for (EffectObjectSlot& s : EffectObjects) {
    if (!s.inUse) continue;
    BattleObject* o = &s.object;
    if (o->dying) {
      // The object was marked during or after the previous update; here its slot becomes free.
      s.inUse = 0;
      o->dying = 0;
      continue;
    }
    if (o->kind == kObjectSystem || !CanEffectAct(o)) continue;
    BattleObject* sp = o->spawner;
    BattleObject* r = o->kind < kObjectChildFirst || !o->rootOwner ? o : o->rootOwner;
    if ((o->effectFlags1 & 1) && sp) {
      // Bit 1 ties the effect to an unhurt spawner: a reaction or a throw ends it, while a guarded
      // hit does not.
      if (!sp->guarding && ((sp->heldByThrow && !sp->hitStop) || sp->reactionTimer != 0)) FreeEffectObject(o);
      if (!sp->guarding && sp->frameChange == 2 && sp->reactionTimer != 0) {
        s.inUse = 0;
        FreeEffectObject(o);
        continue;
      }
    }
    if (o->effectFlags1 & 4) {
      if (!sp) {
        o->dying = 1;
      } else if (sp == r && !sp->heldByThrow && sp->lockCounter == 0) {
        int32_t dx = r->x - r->prevX, dy = r->y - r->prevY;
        // Adds the push out of an overlapping opponent for a standing fighter, so the effect keeps
        // its place beside it.
        if (r->kind == kObjectFighter && !r->down && CurrentStatus(r).ASSS == kStanceStanding)
          dx += ResolveOverlap(r, 0);
        if (CanObjectAct(sp) && (dx || dy)) {
          o->x += dx;
          o->y += dy;
          MoveChildren(o, dx, dy);
        }
      }
    }
    if ((o->effectFlags1 & 0x20) && sp) {
      // Bit 0x20 ends the effect with the spawner's pattern. During hit stop a requested change
      // has to wait, and so does this.
      if ((sp->requestedPattern >= 0 && !sp->hitStop) || sp->dying) FreeEffectObject(o);
      if (sp->frameChange == 2) {
        s.inUse = 0;
        FreeEffectObject(o);
        continue;
      }
    }
    if ((o->effectFlags2 & 4) && sp && (CurrentStatus(o).ASMV == 1 || sp->heldByThrow)) {
      s.inUse = 0;
      FreeEffectObject(o);
    } else if (o->attachMode && o->attachMode != 200) {
      FollowSpawner(o);
    }
  }
  for (EffectObjectSlot& s : EffectObjects) {
    if (!s.inUse) continue;
    BattleObject* o = &s.object;
    if (!CanEffectAct(o)) continue;
    if (o->kind == kObjectSystem) {
      // System objects have no steps to run, just a lifetime. The slot itself is released at the
      // next update.
      if (--o->frameTimer <= 0 && !o->dying) {
        o->frameTimer = 0;
        o->dying = 1;
        OrphanChildren(o);
        PayBackCounter(o);
      }
      continue;
    }
    if (o->dying) continue;
    BattleObject* sp = o->spawner;
    if ((o->effectFlags1 & 8) && sp && !sp->updatedThisFrame) continue;
    if (!(o->effectFlags2 & 2)) {
      // Skipping one step lets a new effect's first frame be shown at full length.
      if (s.spawnedThisPass) {
        s.spawnedThisPass = 0;
      } else {
        UpdateBattleObject(o);
        MoveObject(o);
      }
    } else {
      // Advances when the spawner has entered a new frame, and not if the effect itself already
      // changed frame.
      if (sp && sp->frameChange == 1 && o->frameChange != 1) StepWithSpawner(o);
      if (o->dying) continue;
      ++o->frameTimer;
      int32_t x = o->x, y = o->y;
      MoveObject(o);
      // Passes on the distance actually moved, so children stay in line with their spawner.
      if ((o->x != x || o->y != y) && CanObjectAct(o)) MoveChildren(o, o->x - x, o->y - y);
    }
    RunFrameEffects10002(o);
  }
}

void RunEffectConditions0() {
  for (EffectObjectSlot& s : EffectObjects)
    if (InPool(s) && CanEffectAct(&s.object)) RunFrameConditions(0, &s.object);
}

void RunEffectCollisions() {
  for (EffectObjectSlot& s : EffectObjects) {
    if (!InPool(s) || !CanEffectAct(&s.object)) continue;
    RunFrameConditions(1, &s.object);
    if (s.object.hitsLeft && !s.object.hitStop) DetectClashBoxes(&s.object);
  }
  // A second loop, so the clash tests of the whole pool are done before a hit is decided.
  for (EffectObjectSlot& s : EffectObjects) {
    if (!InPool(s) || !CanEffectAct(&s.object)) continue;
    DetectAttackHits(&s.object);
    BattleObject* r = s.object.rootOwner;
    // A throw is not tried when the root fighter already has a contact.
    if (!r || r->contactCount == 0) DetectThrowHits(&s.object);
  }
}

void RunEffectFrameEffects() {
  for (EffectObjectSlot& s : EffectObjects)
    if (InPool(s) && CanEffectAct(&s.object)) RunFrameEffects(&s.object);
}

void DrawEffectObjects() {
  for (EffectObjectSlot& s : EffectObjects) {
    // Dying objects are still in use and are drawn until the next update releases them.
    if (!s.inUse) continue;
    int p = s.object.pattern;
    if (StoryEvent == 1 && p == 91) continue;
    if (StoryEvent == 2 && (p == 91 || p == 200)) continue;
    DrawBattleObject(&s.object);
  }
}
