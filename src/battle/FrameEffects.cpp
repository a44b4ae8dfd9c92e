/*
 * Carries out the commands attached to a battle object's current animation frame: spawning
 * effects, moving and ending throws, playing sounds, and changing motion, camera, meters and
 * counters. RunFrameEffects walks the frame's command list once per latched frame change and hands
 * each entry to RunFrameEffect, which dispatches on EFTP; the handlers then read EFNO as a
 * sub-command and EFPR as its parameters. Throw commands find their victim through the attached
 * object on the root or on the acting object, and their ending path releases that link last. Sound
 * commands share VoiceLatch, which lasts for one object's run through its list.
 */
#include "battle/FrameEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Kvt6Data.h"
#include "_SrcOld/soundproc.h"
#include "app/SpriteTask.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/BattleTables.h"
#include "battle/BuiltinEffects.h"
#include "battle/DamageGauges.h"
#include "battle/EffectObjects.h"
#include "battle/GuardShield.h"
#include "battle/HitApplication.h"
#include "battle/HitDetection.h"
#include "battle/ObjectDrawing.h"
#include "battle/PartnerControl.h"
#include "battle/StateMachine.h"
#include "scenes/BattleServices.h"

// Set by a sound command with p[6] equal to 2 and cleared at the start of every RunFrameEffects
// call; while set, RequestSound plays nothing.
uint8_t VoiceLatch = 0;
// Holds the last value given by special command 152. Values 1 and 2 clear the companion flag
// below, 3 sets it, and other values leave it as it was.
int32_t StageSwitch = 0;
uint8_t StageSwitchCompanion = 0;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sound numbers of a fighter slot start at 400 + 250 * slot, so slot 1 owns 650 to 899.
constexpr int kFighterBankBase = 400;
constexpr int kFighterBankSize = 250;
constexpr float kFarZoom = 0.839895f;
constexpr int kSilentVolumeStep = 15;

// random mod n for an n that may be 0 or negative: the draw is made, the result 0.
int32_t RandomMod(int32_t n) {
  // Drawing before looking at n makes the number of draws independent of the parameters.
  int32_t r = NextRandom();
  return n > 0 ? r % n : 0;
}

BattleObject* Root(BattleObject* o) { return RootOf(o); }

template <typename F>
void ForEachEffect(BattleObject* o, F f) {
  // The frame is looked up once, before the loop, so a command that moves the object to another
  // frame does not change which list is being walked. Null entries in the list are skipped.
  const Kvt6Frame& frame = CurrentFrameOf(o);
  if (!frame.effectSlots) return;
  for (int i = 0; i < frame.effectSlotCount; ++i)
    if (const FrameEffectCommand* c = frame.effectSlots[i]) f(*c);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Mirrors the facing and the target speed but leaves vx alone, so the object keeps its present
// motion. wantedFacing follows, so that the two fields do not disagree after the turn.
void Turn(BattleObject* o) {
  o->facing ^= 1;
  o->wantedFacing = o->facing;
  o->vxTarget = static_cast<int16_t>(-o->vxTarget);
}

// The root's link is preferred over the object's own, which lets an effect object spawned by the
// grabber drive the throw. A null result means nobody is held, and the throw commands then return
// 0.
BattleObject* HeldBy(BattleObject* g) {
  BattleObject* r = Root(g);
  if (r && r->attachedObject) return r->attachedObject;
  return g->attachedObject;
}

// Numbers outside the request table are dropped, so callers can add bank and random offsets
// without checking the sum.
void PlaySound(int number) {
  if (number >= 0 && number < kSoundRequestCount) RequestSound(number);
}

// Ends a throw: the thrown fighter lets go at its hold offset, a fighter at life
// below 0 is knocked out at life 0, then the reaction and the hold's release.
// The hold ends first: a sound command of a held fighter plays nothing, and the
// knock-out voice is the thrown fighter's.
void EndThrow(BattleObject* g, BattleObject* t, int flagB, int row, int time) {
  t->heldByThrow = 0;
  t->x += t->holdOffsetX;
  // Y grows downward with the floor at 0, so the minimum keeps the released fighter from ending up
  // below the floor.
  t->y = std::min(0, t->y + t->holdOffsetY);
  t->holdOffsetX = t->holdOffsetY = 0;
  // Once JudgeState is nonzero, life is left as it is. Flag 0x40 skips the voice and the finish
  // decision, but life is still raised to 0.
  if (JudgeState == 0 && t->life < 0) {
    if (!(flagB & 0x40) && CurrentMemberOnly(t, 1) && t->finishKind == 0) {
      FrameEffectCommand voice{};
      voice.EFTP = 9;
      voice.EFNO = 1;
      voice.EFPR[0] = 99;
      RequestSound(voice, t);
      FinishKindLast = 3;
      t->finishKind = static_cast<uint8_t>(DecideFinishKind(g));
    }
    t->life = 0;
  }
  // Needs the final life value, because a fighter at 0 life gets the knock-out reaction here; the
  // hold is released afterwards.
  ReleaseReaction(row, t, flagB);
  ReleaseHold(g, t, time, flagB);
}

// Puts the thrown fighter on its new frame facing away from the grabber.
void StartThrowFrame(BattleObject* t, BattleObject* g, int pattern, int frame) {
  // Sets fields only: the caller must follow with EnterFrame. Hold offset and rotation are zeroed
  // here, so the caller has to write new ones after this call.
  t->requestedPattern = static_cast<int16_t>(pattern);
  t->pattern = pattern;
  t->frame = frame;
  t->frameTimer = 0;
  t->facing = t->wantedFacing = g->facing ^ 1;
  t->holdOffsetX = t->holdOffsetY = 0;
  t->rotationPivotX = t->rotationPivotY = t->rotation = 0;
}

// Velocity or acceleration of `length` at `turns` (0 up, clockwise).
void SetPolar(BattleObject* o, double length, double turns, bool acceleration) {
  float fx = 0, fy = 0;
  TurnsToXY(static_cast<float>(length), static_cast<float>(turns), &fx, &fy);
  int32_t x = static_cast<int32_t>(fx), y = static_cast<int32_t>(fy);
  if (acceleration) {
    o->ax = static_cast<int16_t>(x);
    o->ay = static_cast<int16_t>(y);
  } else {
    o->vx = x;
    o->vy = y;
  }
}

void AddUseCounter(BattleObject* o, int32_t code, int sign) {
  if (o->dying || code < 0) return;
  // Codes above 99 address the global counters: 203 changes global counter 2 by 3. Lower codes
  // address the root's own counters: 57 changes counter 5 by 7. Both kinds stop at 0 when counting
  // down.
  if (code > 99) {
    int n = code / 100;
    if (n >= kGlobalUseCounters) return;
    GlobalUseCounters[n] = std::max(0, GlobalUseCounters[n] + sign * (code % 100));
    return;
  }
  BattleObject* r = Root(o);
  int n = code % 100 / 10;
  r->useCounters[n] = static_cast<int8_t>(std::max(0, r->useCounters[n] + sign * (code % 10)));
}

// The fighter whose circuit mode counts: with team rules the side's current member.
BattleObject* ModeOwner(BattleObject* r) {
  if (!TeamRules()) return r;
  BattleObject* m = GetSideFighter(0, r->side);
  return m ? m : r;
}

bool InCircuitMode(const BattleObject* m) {
  return m->circuitMode >= CircuitMode::Heat && m->circuitMode <= CircuitMode::BloodHeat;
}

bool IsCurrentMember(const BattleObject* o) { return o && GetSideFighter(0, o->side) == o; }

// A battle parameter when `raw` is 0, else the value itself.
int32_t Parameter(int32_t value, int32_t raw) { return raw == 0 ? GetTableValue(value) : value; }

// Aims at the opponent 4096 units above its feet; with sectors picks a frame.
void AimAtOpponent(BattleObject* o, BattleObject* r, const int32_t* p) {
  // The last opponent is used while it is still its side's current member; after a change of
  // member the aim falls back to the other side's present one.
  BattleObject* target = IsCurrentMember(r->lastOpponent) ? r->lastOpponent : GetSideFighter(0, r->side ^ 1);
  if (!target || r->side > 1) return;
  float heading = 0;
  // Dividing both components by the same 4 shrinks the vector without turning it, apart from
  // integer rounding.
  VectorToAngle((target->x - o->x) / 4, (target->y - 4096 - o->y) / 4, &heading, nullptr);
  double angle = heading * kPi / 180.0;
  // The aimed speed p[1] is added to the existing velocity rather than replacing it, while any
  // acceleration is dropped.
  o->vx += static_cast<int32_t>(p[1] * std::cos(angle));
  o->vy += static_cast<int32_t>(p[1] * std::sin(angle));
  o->ax = o->ay = 0;
  if (p[2] <= 0) return;
  double degrees = angle * 180.0 / kPi;
  // Mirrored so that the sector frames are chosen relative to the facing; the next step brings the
  // angle into 0 to 360.
  if (o->facing) degrees = 180.0 - degrees;
  degrees = std::fmod(degrees + 360.0, 360.0);
  double width = 360.0 / p[2];
  // Sectors are centred on their heading, hence the half width. With p[2] = 8 the width is 45: 100
  // degrees gives 122.5 / 45, sector 2, and 350 degrees gives 372.5 / 45, which is 8 and wraps to
  // sector 0.
  int sector = static_cast<int>(std::floor((degrees + width / 2) / width)) % p[2];
  if (sector < 0 || sector >= p[2]) sector = 1;
  o->frame = p[0] + sector;
  o->frameTimer = 0;
  EnterFrame(o);
}

}  // namespace

void StopFighterBank(int slot) {
  int first = kFighterBankBase + kFighterBankSize * slot;
  for (int i = first; i < first + kFighterBankSize && i < kSeSlotCount; ++i)
    if (i >= 0 && SeSlots[i]) SeSlots[i]->Stop();
}

// Passes value through, or gives 0 when it should not count: in practice mode unless the knock-out
// setting is 4, and for a partnered fighter that is not its side's current member. EndThrow uses
// it as the test for a real knock-out.
int32_t CurrentMemberOnly(const BattleObject* o, int32_t value) {
  if (GameMode == GameMode::Practice && TrainingSettings.knockOutSetting != 4) return 0;
  if (o->partner && GetSideFighter(0, o->side) != o) return 0;
  return value;
}

// Returns 1 when the commands were not run and 0 when they were. The voice latch is cleared even
// on the early return. The frame-change latch is cleared after the walk, so a frame that stays on
// display does not repeat its commands, while a paused or held object keeps its latch for later.
int RunFrameEffects(BattleObject* o) {
  VoiceLatch = 0;
  if (!o || o->frameChangeLatched == 0 || Paused == 1 || o->kind == kObjectSystem || o->heldByThrow == 1) return 1;
  ForEachEffect(o, [o](const FrameEffectCommand& c) { RunFrameEffect(c, o); });
  o->frameChangeLatched = 0;
  return 0;
}

// Separate walk for type 10002, which RunFrameEffect ignores. It neither tests nor clears the
// frame-change latch, so the caller decides how often it runs.
void RunFrameEffects10002(BattleObject* o) {
  ForEachEffect(o, [o](const FrameEffectCommand& c) {
    if (c.EFTP != 10002) return;
    int32_t x = 0, y = 0;
    ObjectOffsetToWorld(o, c.EFPR[0], c.EFPR[1], &x, &y);
    int32_t block[kEffectBlockEntries];
    MakeEffectBlock(block, o->x + x, o->y + y, c.EFPR);
    SpawnBuiltinEffect(o, c.EFNO, block, o->facing);
  });
}

// The world position and effect block are prepared for every command, though just types 2, 3 and 7
// use them. Unknown types do nothing.
void RunFrameEffect(const FrameEffectCommand& c, BattleObject* o) {
  int32_t dx = 0, dy = 0;
  ObjectOffsetToWorld(o, c.EFPR[1], c.EFPR[0], &dx, &dy);
  int32_t block[kEffectBlockEntries];
  MakeEffectBlock(block, o->x + dx, o->y + dy, c.EFPR);
  switch (c.EFTP) {
    case 1:
    case 101:
    case 1000:
      SpawnEffectObject(c, o);
      break;
    case 2:
      SpawnBuiltinEffect(o, c.EFNO, block, o->facing);
      break;
    case 3:
      SpawnParticleEffect(block, c.EFNO, o->facing);
      break;
    case 4:
      GrabMove(c, o);
      break;
    case 5:
      GrabEffect(c, o);
      break;
    case 6:
      RunSpecialCommand(c, o);
      break;
    case 7:
      SpawnBurstEffect(c.EFNO, o->facing, block);
      break;
    case 8:
    case 108:
      if (c.EFTP == 108) {
        FrameEffectCommand relative = c;
        // Type 108 is type 8 with a number relative to the pattern: EFNO 5 on pattern 30 spawns
        // system effect 35. The change is made on a copy because the command belongs to the frame
        // data.
        relative.EFNO += o->pattern;
        relative.EFTP = 8;
        SpawnSystemEffect(o, relative);
      } else {
        SpawnSystemEffect(o, c);
      }
      break;
    case 9:
      RequestSound(c, o);
      break;
    case 11:
    case 111:
      ScatterSpawn(o, c);
      break;
    case 14:
      GrabMoveEx(c, o);
      break;
    case 30:
      SetAttachParams(c, o);
      break;
    default:
      break;
  }
}

// EFNO 0 plays a common sound, 1 one from the fighter's own bank, 2 and 3 pick from a list in the
// same two ways, and 4 silences the fighter's bank. A held fighter stays silent, so a throw must
// clear heldByThrow before its voice is requested.
void RequestSound(const FrameEffectCommand& c, BattleObject* o) {
  if (o->heldByThrow || VoiceLatch) return;
  const int32_t* p = c.EFPR;
  int bank = kFighterBankBase + kFighterBankSize * o->slot;
  switch (c.EFNO) {
    case 2:
    case 3: {
      // Entries of -1 are empty and are squeezed out, so the remaining ones are equally weighted.
      // The random draw happens even when the list is empty.
      int32_t candidates[5];
      int n = 0;
      for (int i = 0; i < 5; ++i)
        if (p[i] != -1) candidates[n++] = p[i];
      int32_t r = NextRandom();
      if (n == 0) return;
      int32_t pick = candidates[r % n];
      // A picked entry outside 0 to 254 stands for silence, which lets a list contain a chance of
      // no sound.
      if (pick > 254 || pick < 0) return;
      PlaySound(c.EFNO == 3 ? bank + pick : pick);
      return;
    }
    case 4:
      StopFighterBank(o->slot);
      return;
    case 0:
    case 1: {
      // With p[6] nonzero and p[5] other than 255, the sound needs an active fighter of the other
      // side whose chara is p[5].
      if (p[6] != 0 && p[5] != 255) {
        bool found = false;
        for (int i = 0; i < kFighterSlots; ++i) {
          const PlayerSlot& s = PlayerSlots[i];
          if (s.active && s.object.side != o->side && s.object.chara == p[5])
            found = true;
        }
        if (!found) return;
      }
      // Latched before the chance roll, so a roll that fails still silences the remaining sound
      // commands of this run.
      if (p[6] == 2) VoiceLatch = 1;
      // A p[1] of 0 means no roll at all. Otherwise larger is likelier: 255 lets the remainders 0
      // to 255 through, which is half of 512.
      if (p[1] != 0 && NextRandom() % 512 > p[1]) return;
      int32_t number = p[0] + RandomMod(p[2]);
      if (c.EFNO == 1) number += bank;
      // Has to come before PlaySound, since the new sound may itself lie in the bank being
      // stopped.
      if (p[3] == 1) StopFighterBank(o->slot);
      PlaySound(number);
      return;
    }
    default:
      return;
  }
}

void RunSoundCommand(BattleObject* o, int number, int sound) {
  FrameEffectCommand c{};
  c.EFTP = 9;
  c.EFNO = number;
  c.EFPR[0] = sound;
  RequestSound(c, o);
}

// Spawns several effect objects around a point. With p[5] zero it makes one of each consecutive
// number: EFNO 50 and p[4] = 3 give 50, 51 and 52. With p[5] = 5 it makes five, each drawn at
// random from those three numbers.
void ScatterSpawn(BattleObject* o, const FrameEffectCommand& c) {
  const int32_t* p = c.EFPR;
  int32_t range = p[4] != 0 ? p[4] : 1;
  int32_t count = p[5] != 0 ? p[5] : range;
  for (int32_t i = 0; i < count; ++i) {
    EffectObjectSlot* slot = FirstFreeEffectSlot();
    // A full pool ends the scatter early; objects already spawned stay.
    if (!slot) return;
    FrameEffectCommand s{};
    s.EFTP = c.EFTP;
    s.EFNO = p[5] != 0 ? c.EFNO + RandomMod(range) : c.EFNO + i;
    // The value 30000 in p[3] selects a round spread, where p[2] limits the radius and the angle
    // is random. Any other value makes p[2] and p[3] the width and height of a rectangle that
    // starts at p[0], p[1].
    if (p[3] == 30000) {
      int32_t radius = RandomMod(std::max(p[2], 1));
      int32_t x = 0, y = 0;
      PolarToXY(radius, RandomMod(360), &x, &y);
      s.EFPR[0] = p[0] + x;
      s.EFPR[1] = p[1] + y;
    } else {
      s.EFPR[0] = p[0] + RandomMod(std::max(p[2], 1));
      s.EFPR[1] = p[1] + RandomMod(std::max(p[3], 1));
    }
    s.EFPR[2] = p[6];
    s.EFPR[3] = p[7];
    s.EFPR[7] = p[9] != 0 ? p[8] + RandomMod(p[9]) : p[8];
    s.EFPR[8] = p[10];
    InitEffectObject(s, o, slot);
    BattleObject& e = slot->object;
    e.frame = 0;
    EnterFrame(&e);
  }
}

// With EFNO 0 a zero parameter means "leave unchanged", so zero cannot be stored that way. With
// EFNO 1 one field is chosen by p[0], 0 for the speed and 1 to 4 for the extras, and zero is a
// valid value.
void SetAttachParams(const FrameEffectCommand& c, BattleObject* o) {
  const int32_t* p = c.EFPR;
  if (c.EFNO == 0) {
    if (p[0]) o->attachX = static_cast<int16_t>(p[0]);
    if (p[1]) o->attachY = static_cast<int16_t>(p[1]);
    if (p[2]) o->attachLimit = static_cast<int16_t>(p[2]);
  } else if (c.EFNO == 1) {
    if (p[0] == 0) o->attachSpeed = static_cast<int16_t>(p[1]);
    else if (p[0] >= 1 && p[0] <= 4) o->attachExtra[p[0] - 1] = static_cast<int16_t>(p[1]);
  }
}

// Applies the requested reaction, then replaces it with pattern 26 and reaction 99 when the
// fighter has no life left and the first reaction left a running timer. Life must therefore be
// settled before the call.
void ReleaseReaction(int row, BattleObject* t, int flags) {
  SetHitReaction(row, t, 0, t->facing ^ 1, (flags >> 1) & 1, 0);
  if (t->life <= 0 && t->reactionTimer > 0) {
    t->pattern = 26;
    t->frame = 0;
    SetHitReaction(99, t, 0, t->facing ^ 1, (flags >> 1) & 1, 0);
  }
}

void ReleaseHold(BattleObject* g, BattleObject* t, int time, int flags) {
  BattleObject* r = Root(g);
  g->attachedObject = nullptr;
  // HeldBy looks at the root first, so leaving this link in place would keep the fighter reachable
  // by later throw commands.
  if (r) r->attachedObject = nullptr;
  g->attachedFlag = 0;
  t->groundRecoveryOk = t->airRecoveryOk = t->recoveryBlock = 1;
  t->stunCount = 0;
  t->heldByThrow = 0;
  t->reactionStep = 0;
  t->hitsTaken = -1;
  ClearMoveChain(g);
  t->rotationPivotX = t->rotationPivotY = t->rotation = 0;
  if (flags & 4) t->y = 0;
  if (flags & 8) t->hitImmunity = 10;
  // Must follow the general re-enabling of recovery above, which would otherwise undo it.
  if (flags & 0x20) t->airRecoveryOk = 0;
  // A time of 0 is stored as 9999, not as an immediate recovery.
  t->noRecoveryTime = static_cast<int16_t>(time != 0 ? time : 9999);
  SystemStateRecord state{};
  state.kind = 10;
  PostSystemState(&state, t);
}

// Moves the held fighter to pattern EFNO, frame p[7], and with bit 0 of p[3] also ends the throw.
// Returns 0 when nobody is held.
int GrabMove(const FrameEffectCommand& c, BattleObject* g) {
  BattleObject* t = HeldBy(g);
  if (!t) return 0;
  const int32_t* p = c.EFPR;
  StartThrowFrame(t, g, c.EFNO, p[7]);
  // Bit 0x10 leaves both positions alone. The hold offset is then the zero set by StartThrowFrame,
  // so an ending throw adds no displacement.
  if (!(p[3] & 0x10)) {
    int32_t ox = 0, oy = 0;
    ObjectOffsetToWorld(g, p[1], p[0], &ox, &oy);
    // From 10000 the grabber is moved to the thrown fighter; below that the thrown fighter takes
    // the grabber's position. The offset is kept apart from the position until EndThrow adds it.
    if (p[2] >= 10000) {
      g->x = t->x + ox;
      g->y = std::min(0, t->y + oy);
      t->holdOffsetX = -ox;
      t->holdOffsetY = -oy;
    } else {
      t->x = g->x;
      t->y = g->y;
      t->holdOffsetX = ox;
      t->holdOffsetY = oy;
    }
  }
  // Entered before the ending, so that the release reaction has the last word on the fighter's
  // pattern.
  EnterFrame(t);
  if (p[3] & 1) EndThrow(g, t, p[3], p[4], p[5]);
  return 1;
}

// Variant of GrabMove that writes the offset straight into the positions, leaving the hold offset
// at zero, and adds rotation, a pivot box and attachment to a parts point. Some parameters change
// meaning when the throw ends: p[5] is the frame while holding but the recovery time at the end,
// and p[4] becomes the reaction row.
int GrabMoveEx(const FrameEffectCommand& c, BattleObject* g) {
  BattleObject* t = HeldBy(g);
  if (!t) return 0;
  const int32_t* p = c.EFPR;
  bool ending = (p[3] & 1) != 0;
  StartThrowFrame(t, g, c.EFNO, ending ? 0 : p[5]);
  EnterFrame(t);
  int32_t ox = 0, oy = 0;
  ObjectOffsetToWorld(g, p[1], p[0], &ox, &oy);
  if (!ending && p[4] >= 1 && p[4] <= 5) {
    const Kvt6Frame& f = CurrentFrameOf(t);
    // Values 1 to 5 select box slots 18 to 22. A frame without that box keeps the plain offset and
    // a zero pivot.
    int slot = 17 + p[4];
    if (f.HRNM_slots && slot < f.HRNM_slotCount && f.HRNM_slots[slot]) {
      const FrameBox& box = *f.HRNM_slots[slot];
      int32_t bx = 0, by = 0;
      ObjectOffsetToWorld(t, box.y1, box.x1, &bx, &by);
      // The box corner becomes the pivot and is also added to the offset, so position and rotation
      // refer to the same point.
      t->rotationPivotX = bx;
      t->rotationPivotY = by;
      ox += bx;
      oy += by;
    }
  }
  // The last four digits are the rotation, so 12500 and 2500 both give 2500. Zero keeps the
  // rotation already cleared by StartThrowFrame.
  if (p[2] % 10000 != 0) t->rotation = p[2] % 10000;
  if (p[6] & 1) {
    g->x = t->x - ox;
    int32_t y = t->y - oy;
    y = std::min(y, 0);
    // Without bit 2 the grabber is placed as if the thrown fighter were no lower than the floor: a
    // positive t->y counts as 0.
    if (!(p[6] & 2)) y = std::min(y, -oy);
    g->y = y;
  } else {
    t->x = g->x + ox;
    t->y = g->y + oy;
  }
  if (p[10] != 0) {
    int32_t x = t->x, y = t->y;
    // The point overrides the placement above when it is found; the attachment is set up either
    // way.
    if (GetPartsPoint(g, p[10], &x, &y)) {
      t->x = x;
      t->y = y;
    }
    g->attachMode = 200;
    g->attachBase = static_cast<uint8_t>(p[10]);
    g->attachSpeed = static_cast<int16_t>(p[4]);
  }
  if (ending) {
    // The attachment must not outlive the throw, including one set up a few steps earlier by this
    // same command.
    if (g->attachMode == 200) g->attachMode = 0;
    EndThrow(g, t, p[3], p[4], p[5] != 0 ? RecoveryDisabledTime(t, p[5]) : 0);
  }
  // Offsets can carry either fighter past the stage edge, so both are limited after all movement,
  // the release included.
  g->x = Clamp(g->x, -kStageEdge, kStageEdge);
  t->x = Clamp(t->x, -kStageEdge, kStageEdge);
  return 1;
}

int GrabEffect(const FrameEffectCommand& c, BattleObject* g) {
  BattleObject* t = HeldBy(g);
  if (!t) return 0;
  const int32_t* p = c.EFPR;
  switch (c.EFNO) {
    case 0:
      if (p[0] > 0) SetAddedEffect(t, p[0], p[0]);
      break;
    case 1: {
      // A nonzero p[4] sends the damage through ComputeDamage; zero uses p[0] as it is.
      int32_t d = p[4] ? ComputeDamage(t, g, p[0], 0) : p[0];
      SideBattleRecord* side = g->side < 2 ? &SideRecords[g->side] : nullptr;
      // True when the combo hit count has just become 1. It later decides whether red damage
      // starts afresh or accumulates in the record.
      bool firstHit = false;
      if (side) {
        if (p[1]) firstHit = CountComboEntryHit(side) == 1;
        AddComboDamage(side, d);
        ComboRecord& record = side->comboRecords[side->comboRecordIndex & 1];
        record.damage += d;
        record.attackPower += p[0];
        side->grabDamageTotal += d;
        side->grabPowerTotal += p[0];
      }
      // The combo records and score take the damage even when JudgeState keeps life from changing.
      if (JudgeState == 0) t->life -= d;
      if (t->side < 2) HudSideState[t->side].lifeFlash = 24;
      ScoreForDamage(g, d);
      int32_t red = static_cast<int32_t>(GetTypeRow(g->type).VSDamageVal * static_cast<float>(p[5]));
      if (p[4]) red = ComputeDamage(t, g, red, 1);
      // Red life does not fall below life or below 0, so life must be reduced first. With life
      // 5000, red life 6000 and red damage 1500, the 4500 is raised to 5000.
      if (JudgeState == 0) t->redLife = std::max(0, std::max(t->life, t->redLife - red));
      if (side) {
        ComboRecord& record = side->comboRecords[side->comboRecordIndex & 1];
        record.redDamage = firstHit ? red : record.redDamage + red;
      }
      GiveHitStop(p[2], g, 0);
      GiveHitStop(p[2], t, 0);
      if (p[3] >= 1 && p[3] <= 1499) PlaySound(p[3]);
      break;
    }
    case 2:
      Turn(t);
      break;
    case 3:
      // Acts on the held fighter's meter, not the grabber's; a negative p[0] drains it.
      t->circuitMeter = Clamp(t->circuitMeter + p[0], 0, 30000);
      break;
    default:
      break;
  }
  return 1;
}

void RunSpecialCommand(const FrameEffectCommand& c, BattleObject* o) {
  const int32_t* p = c.EFPR;
  BattleObject* r = Root(o);
  // Selects a variant within commands 6, 12, 16 and 17; the others ignore it.
  int mode = p[11];
  switch (c.EFNO) {
    case 0:
      // Stored one higher than given, so that 0 can mean no colour; 255 is the request for none.
      o->colourKind = static_cast<uint8_t>(p[0] == 255 ? 0 : p[0] + 1);
      break;
    case 1:
      if (p[0]) {
        ScreenShake = static_cast<int16_t>(p[0]);
        ScreenShakeKind = 0;
      }
      if (p[2] && p[1] >= 0 && p[1] <= 63 && o->slot < kFighterSlots) {
        StopRecord& s = StopRecords[o->slot];
        // The counter restarts only from an expired timer; renewing a running effect extends it
        // without starting over.
        if (s.effectTimers[p[1]] == 0) s.effectCounters[p[1]] = 0;
        s.effectTimers[p[1]] = p[2];
        s.effectValues[p[1]] = p[2];
      }
      if (p[3]) PendingSlowMotion = static_cast<int16_t>(p[3]);
      break;
    case 2:
      o->invulnTimer = static_cast<uint8_t>(p[0]);
      o->throwInvulnTimer = static_cast<uint8_t>(p[1]);
      break;
    case 3:
      if (p[0] == 255) {
        o->afterimageKind = 0;
        break;
      }
      // A restart is flagged just when the kind changes, so repeating the same command leaves the
      // running trail alone.
      if (o->afterimageKind != p[0] + 1) o->afterimageRestart = 1;
      o->afterimageKind = static_cast<uint8_t>(p[0] + 1);
      // Count times interval is kept to at most 119: 30 images at interval 5 would need 150, so
      // the count becomes 119 / 5 = 23.
      o->afterimageCount = static_cast<uint8_t>(p[1] * p[2] > 119 && p[2] > 0 ? 119 / p[2] : std::min(p[1], 119));
      o->afterimageInterval = static_cast<uint8_t>(p[2]);
      break;
    case 4:
      if (JudgeState || r->heldByThrow) break;
      // Red life is raised first because it is the ceiling for the life recovered on the next
      // step.
      r->redLife = std::min(r->redLife + p[3], kLifeMax);
      if (r->life < r->redLife) r->life = std::min({r->life + p[0], r->redLife, kLifeMax});
      if (BattleObject* m = ModeOwner(r); InCircuitMode(m)) m->circuitTimer = std::max(0, m->circuitTimer + p[2]);
      if (r->circuitMode == CircuitMode::Normal) AddMeter(r, p[1], 0, 1);
      break;
    case 5:
      switch (p[0]) {
        case 0: Turn(o); break;
        case 1: TurnToOpponent(o, p[2]); break;
        case 2:
        case 3: {
          uint8_t d = r->lastDirection;
          // On a keypad layout, 1, 4, 7 are the left column and 3, 6, 9 the right one. The
          // direction comes from the root, while the turn is made by the acting object.
          bool turn = p[0] == 2 ? (d == 1 || d == 4 || d == 7) : (d == 3 || d == 6 || d == 9);
          if (turn) {
            Turn(o);
            if (!p[1] && o->attachedObject) Turn(o->attachedObject);
          }
          break;
        }
        case 4:
        case 5:
          // Parameter 4 forces facing 0 and 5 forces facing 1.
          if (o->facing != p[0] - 4) Turn(o);
          break;
        case 6:
          if (NextRandom() & 1) Turn(o);
          break;
        case 7:
          if (o->facing != r->facing) Turn(o);
          break;
        default: break;
      }
      break;
    case 6: {
      int sign = o->facing ? -1 : 1;
      if (mode == 0) {
        // The upper end is exclusive: p[0] = 100 and p[1] = 110 do not reach 110. A p[1] below
        // p[0] simply yields p[0].
        int32_t v = p[0] + (p[1] != p[0] ? RandomMod(p[1] - p[0]) : 0);
        int32_t a = p[2] + RandomMod(p[3] - p[2]);
        if (p[4]) {
          o->vy = v;
          o->ay = static_cast<int16_t>(a);
        } else {
          o->vx = v * sign;
          o->ax = static_cast<int16_t>(a * sign);
        }
      } else if (mode == 1) {
        int32_t turns = p[3] + RandomMod(p[4]);
        // Mirrors the angle, measured in ten-thousandths of a turn from straight up: 2500, to the
        // right, becomes 7500, to the left.
        if (o->facing) turns = 10000 - turns;
        double angle = turns / 10000.0;
        int32_t speed = p[0] + RandomMod(p[1]);
        SetPolar(o, speed, angle, false);
        // With p[5] equal to 1, p[2] is a number of frames over which to brake: speed 1200 and
        // p[2] = 10 give -120 along the same angle.
        double accel = p[5] == 1 ? (p[2] != 0 ? -static_cast<double>(speed) / p[2] : 0) : p[2];
        SetPolar(o, accel, angle, true);
      } else if (mode == 2 && p[0] > 1) {
        int32_t n = p[0];
        int32_t s = n % 2 ? n / 2 * (n + 2) : n / 2 * (n + 1);
        o->vx = (r->x - o->x) / n;
        o->ay = static_cast<int16_t>(p[1]);
        // Subtracts the distance the acceleration will contribute before sharing the rest over n
        // frames. For n = 4, s is 2 * 5 = 10, the sum 4 + 3 + 2 + 1. The target height is p[2] *
        // 128 from the root.
        o->vy = (p[2] * 128 + r->y - o->y - p[1] * s) / n;
        o->ax = 0;
      }
      break;
    }
    case 7:
      SpawnSystemObject(p[0], o, p[1], p[2], p[3], p[4]);
      break;
    case 8:
      AimAtOpponent(o, r, p);
      break;
    case 9:
      r->actionLocked = static_cast<uint8_t>(p[0]);
      break;
    case 10:
      if (p[0] >= 0 && p[0] < kStatusTimers) r->statusTimers[p[0]] = static_cast<int16_t>(p[1]);
      break;
    case 11:
      if (r->kind != kObjectFighter) break;
      if (p[1]) {
        // A nonzero p[1] requests the shared freeze; otherwise the stop is recorded under the
        // root's own slot.
        PendingFreeze = p[0];
      } else if (r->slot < kFighterSlots) {
        ++StopRecords[r->slot].stopId;
        StopRecords[r->slot].stopFrames = p[0];
        AllObjectsAct = 1;
      }
      break;
    case 12: {
      int32_t unit = 128;
      if (mode == 1) {
        // The camera is put back to its neutral state first, so the absolute position given here
        // has a known place on screen.
        CameraZoom = CameraZoomTarget = 1.0f;
        CameraX = CameraY = 0;
        CameraFocusSlot = 255;
        CameraHold = CameraSnap = 0;
        o->x = p[0] * unit * ((p[2] & 1) && r->facing ? -1 : 1);
        o->y = p[1] * unit;
      } else if (mode == 2) {
        BattleObject* base = o->spawner ? o->spawner : r;
        o->x = base->x + p[0] * unit * (base->facing ? -1 : 1);
        o->y = base->y + p[1] * unit;
      } else if (mode == 3) {
        int wall = GetWallContact(o);
        if (wall == 1) o->x = kStageEdge;
        if (wall == 2) o->x = -kStageEdge;
      } else if (mode == 0) {
        // Reverses the usual direction: the root is brought to the object, and the offsets are
        // ignored.
        if (p[4] & 2) {
          r->x = o->x;
          r->y = o->y;
          break;
        }
        BattleObject* target = p[3] == 1 ? o : r;
        int sign = target->facing ? -1 : 1;
        if (p[4] & 1) {
          int32_t distance = 0;
          // With an opponent found, the offset counts from that opponent's x at floor level; with
          // none, it counts from the target's own position.
          if (BattleObject* near = FindNearestOpponent(target, &distance)) {
            target->x = near->x;
            target->y = 0;
          }
          target->x += p[0] * unit * sign;
          target->y += p[1] * unit;
        } else if (p[2]) {
          // Measures p[0] inward from the screen side behind the target: p[0] = 10 gives CameraX -
          // 39680 for facing 0 and CameraX + 39680 for facing 1.
          target->x = target->facing ? CameraX + 81920 - p[0] * unit - 40960 : CameraX - 40960 + p[0] * unit;
          target->y = p[1] * unit;
        } else {
          target->x += p[0] * unit * sign;
          target->y += p[1] * unit;
        }
        if (TeamRules()) target->x = Clamp(target->x, -kStageEdge, kStageEdge);
      }
      break;
    }
    case 13:
      o->flashKind = static_cast<uint8_t>(p[0]);
      o->flashTime = o->flashTimeMax = static_cast<uint8_t>(p[1]);
      break;
    case 14: {
      if (JudgeState) break;
      BattleObject* touched = FindTouchingObject(3, o, 2, p[0], 1, 0);
      if (!touched) break;
      touched->life = std::min(touched->life + p[1], kLifeMax);
      BattleObject* m = ModeOwner(r);
      // The touched object receives the life, while the circuit timer belongs to the mode owner of
      // the commanding root. That owner's mode also decides whether the touched object gains
      // meter.
      if (InCircuitMode(m)) m->circuitTimer += p[3];
      if (m->circuitMode == CircuitMode::Normal) AddMeter(touched, p[2], 0, 1);
      break;
    }
    case 15:
      // BgmVolume keeps the setting last set; muting leaves it alone.
      ApplyBgmVolume(p[0] != 0 ? BgmVolume : SettingsVolumeToCentibels(kSilentVolumeStep));
      break;
    case 16:
      if (mode == 0) {
        int32_t degrees = p[0] + RandomMod(p[1]);
        if (o->facing) degrees = 180 - degrees;
        // The added 1 makes p[3] an inclusive limit, so 0 means no spread.
        int32_t speed = p[2] + RandomMod(p[3] + 1);
        o->vx = static_cast<int32_t>(std::cos(degrees * kPi / 180.0) * speed);
        o->vy = static_cast<int32_t>(std::sin(degrees * kPi / 180.0) * speed);
      } else if (mode == 1) {
        int32_t x = CameraX + p[0] * 128 - o->x, y = CameraY + p[1] * 128 - o->y;
        // Divides the way to the screen point over p[2] frames. Values of 0 and 1 skip the
        // division and cover the whole distance in one step.
        if (p[2] > 1) {
          x /= p[2];
          y /= p[2];
        }
        o->vx = x;
        o->vy = y;
        o->ax = o->ay = 0;
      }
      break;
    case 17:
      if (mode == 0) {
        if (p[0] == 0) CameraFocusSlot = 255;
        if (p[0] == 1) CameraFocusSlot = o->slot;
      } else if (mode == 1) {
        if (p[0] == 0 || p[0] == 1) CameraHold = static_cast<uint8_t>(p[0]);
        if (p[1] == 1 || p[1] == 2) {
          CameraZoom = CameraZoomTarget = p[1] == 1 ? 1.0f : kFarZoom;
          CameraSnap = 1;
        }
      }
      break;
    case 18:
      // The sense is inverted: parameter 0 turns the mask entry on and 1 turns it off.
      if (p[0] == 0) CameraTrackMask[0] = 1;
      if (p[0] == 1) CameraTrackMask[0] = 0;
      break;
    case 19:
      if (p[0]) ApplyProration(p[0], r, p[1]);
      break;
    case 20:
      if (r->guardGaugeState == 1) AddGuardGauge(r, Parameter(p[1], p[2]), Parameter(p[0], p[2]));
      break;
    case 21:
      SetCameraZoomStep(p[0]);
      break;
    case 23: {
      // Turn toward where the line of travel meets the floor line.
      // The meeting point lies along the velocity when the object moves toward the
      // line, against it when it moves away.
      const int64_t floorY = static_cast<int64_t>(p[0]) * 256;
      // Level travel does not meet the line, and an object already on it has no direction to it,
      // so the present rotation is kept.
      if (o->vy == 0 || floorY == o->y) break;
      const bool toward = (floorY > o->y) == (o->vy > 0);
      float degrees = 0.0f;
      VectorToAngle(toward ? o->vx : -o->vx, toward ? o->vy : -o->vy, &degrees, nullptr);
      int32_t turn = static_cast<int32_t>(degrees / 360.0f * 10000.0f) % 10000;
      if (o->facing) turn = (10000 - turn) % 10000;
      o->rotation = turn;
      break;
    }
    case 24:
      AddGuardQuality(r, static_cast<float>(Parameter(p[0], p[2])) / 10000.0f);
      break;
    case 22: {
      double v = p[0] + NextRandomUnit() * p[1];
      float w = static_cast<float>(v / 10000.0);
      if (p[5] == 0 || p[5] == 2) o->scaleX = w;
      if (p[5] == 1 || p[5] == 2) o->scaleY = w;
      // Rotation takes the unscaled value, whereas the scales divide by 10000, so 10000 means
      // scale 1.0.
      if (p[5] == 10) o->rotation = static_cast<int32_t>(v);
      break;
    }
    case 100:
    case 101:
      if (p[0] >= 0 && (p[0] > 99 ? p[0] / 100 <= 10 : true)) AddUseCounter(o, p[0], c.EFNO == 100 ? 1 : -1);
      break;
    case 102:
      o->airActionCount = static_cast<int8_t>(o->airActionCount + p[0]);
      break;
    case 103:
      o->airActionCount = static_cast<int8_t>(std::max(0, o->airActionCount - p[0]));
      break;
    case 105: {
      // The tens digit of p[2] picks whose variable is changed and the units digit how, 0 to set
      // and 1 to add: 11 adds to a variable of the controlling fighter.
      BattleObject* owner = p[2] / 10 == 0 ? r : GetControllingFighter(o);
      if (!owner || p[0] < 0 || p[0] >= kObjectVars) break;
      if (p[2] % 10 == 0) owner->vars[p[0]] = static_cast<int16_t>(p[1]);
      else if (p[2] % 10 == 1) owner->vars[p[0]] = static_cast<int16_t>(owner->vars[p[0]] + p[1]);
      break;
    }
    case 106:
      o->effectFlags1 &= static_cast<uint16_t>(~1u);
      break;
    case 107:
      if (p[1] == 0) o->patternTime = p[0];
      else if (p[1] == 1) o->patternTime += p[0];
      break;
    case 110:
      if (p[0] >= 0 && p[0] < 9) MarkBasicPatternUsed(r, p[0] + 1);
      break;
    case 111:
      // Saves the motion with 0 and restores it with 1. Saving comes before the optional stop,
      // which would otherwise store zeros.
      if (p[0] == 0) {
        o->savedVx = o->vx;
        o->savedVy = o->vy;
        o->savedAx = o->ax;
        o->savedAy = o->ay;
        // For an object that is not moving or accelerating downward, p[2] replaces the vertical
        // acceleration that will come back on restore.
        if (p[2] && o->vy < 1 && o->ay < 1) o->savedAy = static_cast<int16_t>(p[2]);
        if (p[1]) {
          o->vx = o->vy = 0;
          o->ax = o->ay = 0;
        }
      } else if (p[0] == 1) {
        o->vx = o->savedVx;
        o->vy = o->savedVy;
        o->ax = o->savedAx;
        o->ay = o->savedAy;
      }
      break;
    case 112:
      if (p[0]) ApplyProration(p[0], o, p[1]);
      break;
    case 113:
      AddStrain(o, 60, 4100);
      if (p[1] && o->side < 2) PushHitMessage(o->side, 10);
      break;
    case 114: {
      BattleObject* target = o;
      // A hit from a child object is credited to the fighter behind it; with p[1] nonzero the
      // break falls on the object itself.
      if (p[1] == 0) target = o->hitOwner && o->hitOwner->kind >= kObjectChildFirst ? RootOf(o->hitOwner) : o->hitOwner;
      if (target) ApplyBreak(target, p[0], 0);
      break;
    }
    case 150: {
      if (TagRules() || TeamRules()) break;
      // Finds the member of the pair that is not currently in control, whichever of the two issued
      // the command. Without a partner the command does nothing.
      BattleObject* e = GetSideFighter(0, r->side) == r ? r->partner : r;
      if (!e || (e == r && !r->partner)) break;
      const FrameStatus& s = CurrentStatus(e);
      bool stance = p[1] == 0 || (p[1] == 1 && s.ASSS != kStanceAirborne) || (p[1] == 2 && s.ASSS == kStanceAirborne) ||
                    (p[1] == 3 && s.ASSS == kStanceStanding) || (p[1] == 4 && s.ASSS == kStanceCrouching);
      // The partner obeys just while its status has ASMV 1 and its stance fits p[1]: 0 accepts any
      // stance, 1 grounded, 2 airborne, 3 standing, 4 crouching.
      if (s.ASMV == 1 && stance) RequestPattern(e, p[0], 300, 0);
      break;
    }
    case 151:
      SetCircuitMode(r, p[0], p[1], p[2]);
      o->circuitMeter = 0;
      break;
    case 152:
      StageSwitch = p[0];
      if (p[0] == 1 || p[0] == 2) StageSwitchCompanion = 0;
      if (p[0] == 3) StageSwitchCompanion = 1;
      break;
    case 153:
      o->drawPriority = 452;
      break;
    case 200:
      o->attachMode = static_cast<uint8_t>(p[0]);
      o->attachSpeed = static_cast<int16_t>(p[1]);
      for (int i = 0; i < 4; ++i) o->attachExtra[i] = static_cast<int16_t>(p[2 + i]);
      break;
    case 252:
      r->down = static_cast<uint8_t>(p[0]);
      break;
    case 253:
      ++JudgeState;
      break;
    case 255:
      r->roundEndFlags |= 0x10;
      break;
    case 1100:
      // Reverses speed and acceleration together on one axis, 0 horizontal and 1 vertical, without
      // changing the facing.
      if (p[0] == 0) {
        o->vx = -o->vx;
        o->ax = static_cast<int16_t>(-o->ax);
      } else if (p[0] == 1) {
        o->vy = -o->vy;
        o->ay = static_cast<int16_t>(-o->ay);
      }
      break;
    default:
      break;
  }
}
