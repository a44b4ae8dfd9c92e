/*
 * Works out what a hit costs the defender and keeps the numbers that follow from it. ComputeDamage
 * scales the base by attacker, life, arcade stage and defence, then reads the attacking side's
 * current combo log entry, whose hit count and proration weaken later hits. The counting functions
 * write that same entry, so their order against ComputeDamage changes the result. AddMeter fills
 * the circuit meter and calls SetCircuitMode when it is full; TickMagicCircuitMode then runs the
 * mode down and ends it. Strain feeds back into damage as a cap on the entry's proration.
 */
#include "battle/DamageGauges.h"

#include <algorithm>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Kvt6Data.h"
#include "_SrcOld/soundproc.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/BuiltinEffects.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/EffectObjects.h"
#include "battle/HitApplication.h"
#include "battle/PartnerControl.h"
#include "battle/StateMachine.h"
#include "scenes/BattleServices.h"
#include "scenes/PlayerSetup.h"

namespace {

constexpr float kDamageLevelTable[kDamageLevels] = {0.4f, 0.75f, 1.0f, 1.25f, 1.8f};
// Added to the 32-based divisor for stage index 0 to 9: at stage 0 a divisor of 32 becomes 30, so
// the hit is weaker. From stage 10 on ComputeDamage adds 2 without a lookup.
constexpr int32_t kArcadeDivisorTable[10] = {-2, -2, -1, 0, 1, 0, 0, 0, 0, 1};
struct ScoreRow {
  int32_t points, bound;
};
// The bound is exclusive: 99 damage gives 1 point, 100 already gives 2, and 2000 falls through to
// kScoreBeyondTable. Rows must stay in rising order because the first match wins.
constexpr ScoreRow kScoreTable[] = {{1, 100},   {2, 200},   {4, 300},   {8, 500},   {10, 700},
                                    {15, 900},  {20, 1000}, {30, 1200}, {50, 1500}, {80, 2000}};
constexpr int32_t kScoreBeyondTable = 100;
constexpr int kSparkleEvery = 60;
constexpr int16_t kHeldStatus = 10001;
constexpr int kBraceEffect = 256;

// Drops the fraction toward zero. ComputeDamage truncates after most factors, so reordering them
// can shift the result.
int32_t Trunc(float v) { return static_cast<int32_t>(v); }

const TypeRow& RowOf(const BattleObject* o) { return GetTypeRow(o->type); }

SideBattleRecord* SideOf(const BattleObject* o) { return o && o->side < 2 ? &SideRecords[o->side] : nullptr; }

ComboLogEntry& CurrentEntry(SideBattleRecord* r) { return r->comboLog[r->comboRingIndex % kComboLogEntries]; }

BattleObject* ActiveSlot(int32_t slot) {
  return slot >= 0 && slot < kFighterSlots && PlayerSlots[slot].active ? &PlayerSlots[slot].object : nullptr;
}

// The fighter whose circuit is meant: with team rules the side's current member.
BattleObject* CircuitOwner(const BattleObject* o) {
  // With team rules the result is null when the side's current member slot is not active, so
  // callers must test it.
  if (!TeamRules()) return const_cast<BattleObject*>(o);
  return o->side < 2 ? ActiveSlot(SideRecords[o->side].currentMember) : nullptr;
}

bool Timed(uint8_t mode) {
  return mode == CircuitMode::Heat || mode == CircuitMode::Max || mode == CircuitMode::BloodHeat;
}

// The factor of the object's own circuit mode.
float ModeRatio(const BattleObject* o, float heat, float max, float bloodHeat) {
  switch (o->circuitMode) {
    case CircuitMode::Heat:
      return heat;
    case CircuitMode::Max:
      return max;
    case CircuitMode::BloodHeat:
      return bloodHeat;
    default:
      return 1.0f;
  }
}

float AttackRatio(const BattleObject* o) {
  const TypeRow& t = RowOf(o);
  return ModeRatio(o, t.AttackRatio_Heat, t.AttackRatio_Max, t.AttackRatio_BloodHeat);
}

float DefenceRatio(const BattleObject* o) {
  const TypeRow& t = RowOf(o);
  return ModeRatio(o, t.DefenceRatio_Heat, t.DefenceRatio_Max, t.DefenceRatio_BloodHeat);
}

// The damage factor of the defender's stance; a stance above 2 counts as standing.
float StanceDamage(const BattleObject* d) {
  const TypeRow& t = RowOf(d);
  uint8_t stance = CurrentStatus(d).ASSS;
  if (stance == kStanceAirborne) return t.DamageVal_Air;
  if (stance == kStanceCrouching) return t.DamageVal_Crouch;
  return t.DamageVal_Ground;
}

int32_t HumanArcadeStage() {
  return HumanSide == 0 || HumanSide == 1 ? std::max(SideArcadeProgress[HumanSide].stageIndex, 0) : 0;
}

bool PracticeCircuit() { return GameMode == GameMode::Practice && TrainingSettings.circuitSetting == 3; }

void Sparkle(BattleObject* f) {
  if (BattlePhase == 0 || HudSlide != 0.0f) return;
  // InitEffectObject reads these as offset x, offset y and two flag words. 80 contains 0x10 and
  // 7360 contains 0x80, which place the effect at the plain offset (0, 0) instead of at the
  // fighter; 0x1000 in 7360 keeps it running through stops.
  const int32_t values[4] = {0, 0, 80, 7360};
  SpawnSystemEffect(f, 104 + NextRandom() % 5, values);
}

void EndTimedMode(BattleObject* f, uint8_t mode) {
  if (mode != CircuitMode::BloodHeat) {
    // For Normal the third argument is the meter, not a time, so passing circuitMeter keeps what
    // was left when Heat or Max began. Blood Heat ends with an empty meter instead.
    SetCircuitMode(f, CircuitMode::Normal, f->circuitMeter, 0);
  } else if (GetPlayerSizeClass(f->side) > 0 || PracticeCircuit()) {
    f->circuitMode = CircuitMode::Disabled;
    f->circuitMeter = 0;
  } else {
    SetCircuitMode(f, CircuitMode::Normal, 0, 0);
  }
}

}  // namespace

// ---------------------------------------------------------------- damage

int32_t ComputeDamage(BattleObject* D, BattleObject* M, int32_t base, int realHit) {
  // DamageLevel is clamped because it indexes the table directly; index 2 is the neutral factor
  // 1.0.
  int level = std::clamp(static_cast<int>(DamageLevel), 0, kDamageLevels - 1);
  int32_t d = Trunc(kDamageLevelTable[level] * static_cast<float>(base));
  d = Trunc(static_cast<float>(d) * AttackRatio(M));
  if (const SideBattleRecord* r = SideOf(M); r && r->sizeScale != 1.0f) d = Trunc(static_cast<float>(d) * r->sizeScale);

  constexpr int32_t quarter = kLifeMax / 4;
  constexpr int32_t half = kLifeMax / 2;
  // The divisor is a numerator over 32: 32 is full damage, 29 about 91 percent. Less life lowers
  // it and also raises the step passed to GetCommandGuard, so a weakened defender is protected
  // twice.
  int32_t divisor = 32;
  int guts = 0;
  if (D->life < quarter) {
    divisor = 29;
    guts = 3;
  } else if (D->life < half) {
    divisor = 30;
    guts = 2;
  } else if (D->life < 3 * quarter) {
    divisor = 31;
    guts = 1;
  }
  float defence = GetCommandGuard(D->ownSlot, guts) * DefenceRatio(D);
  // A zero product counts as no defence factor. The slot's damageScale is multiplied in
  // afterwards, so a scale of 0 still takes effect.
  if (defence == 0.0f) defence = 1.0f;
  defence *= D->ownSlot ? D->ownSlot->damageScale : 1.0f;

  if (GameMode == GameMode::Arcade && !SpecialArcade && M->side != HumanSide) {
    int32_t s = HumanArcadeStage();
    // Three percent more per stage: at stage 4 a d of 1000 becomes 1120, and the table raises the
    // divisor by 1.
    d = Trunc(static_cast<float>(d) + static_cast<float>(s) * 0.03f * static_cast<float>(d));
    divisor += s >= 10 ? 2 : kArcadeDivisorTable[s];
  } else if (GameMode == GameMode::OneRoundArcade) {
    int32_t s = HumanArcadeStage();
    if (M->side != HumanSide) d = Trunc(static_cast<float>(d) + static_cast<float>(s) * 0.003f * static_cast<float>(d));
    // The product is truncated toward zero, so the divisor does not fall before stage 20, where it
    // drops by 1; stage 40 gives 2.
    if (D->side != HumanSide) divisor += Trunc(static_cast<float>(s) * -0.05f);
  }
  // Kept so that the minimum at the end does not turn an attack without damage into one that
  // hurts.
  const int32_t d0 = d;

  // Until here M is the object that hit, possibly an effect; strain and the combo log belong to
  // its root fighter.
  M = RootFighter(M);
  d = Trunc(static_cast<float>(d) * defence);
  if (GetCharaTagType(D->chara) == 1) d = Trunc(static_cast<float>(d) * 1.035f);
  if (M->strainGauge != 0) {
    int32_t percent = StrainDamagePercent(M);
    // Must come before the entry is read below, so the strain cap already applies to this hit.
    // Mode 0 keeps the lower value, and the cap stays in the entry for later hits.
    if (percent != 0) ApplyProration(percent, M, 0);
  }
  if (SideBattleRecord* r = SideOf(M)) {
    const ComboLogEntry& e = CurrentEntry(r);
    float p = e.proration != 0 ? static_cast<float>(e.proration) / 100.0f : 1.0f;
    // With 4 hits logged, a divisor of 32 and proration 50, a d of 1000 becomes 28 * 1000 / 32 =
    // 875 and then 437. The floor of 1 keeps long combos from reaching zero or negative damage.
    divisor = std::max(divisor - e.hits, 1);
    d = divisor * d / 32;
    d = Trunc(static_cast<float>(d) * p);
  }
  // These states take a flat 0.42 in place of the stance factor, not on top of it.
  if (D->reactionRow == 98 || D->reactionTimer < -2) {
    d = Trunc(static_cast<float>(d) * 0.42f);
  } else {
    d = Trunc(static_cast<float>(d) * StanceDamage(D));
  }
  if (realHit == 0 && D->side < 2) {
    HitMessageQueue[D->side].counters[0] = D->ownSlot ? D->ownSlot->braceState : 0;
    HitMessageQueue[D->side].counters[1] = 0;
  }
  // This call has side effects on the slot, so make it once per hit.
  float f = SlotStateDamageScale(D);
  if (f != 1.0f) d = Trunc(f * static_cast<float>(d));
  // A hit reduced to nothing still deals 1 to 10.
  if (d <= 0) d = 1 + NextRandom() % 10;
  return d0 == 0 ? 0 : d;
}

// Besides returning the factor it sets braceHit and, the first time, shows the brace effect;
// damageScaleShown prevents repeats. Characters with the giant flag get the reduction without the
// effect.
float SlotStateDamageScale(BattleObject* D) {
  PlayerSlot* slot = D ? D->ownSlot : nullptr;
  if (!slot || slot->braceState != 2) return 1.0f;
  slot->braceHit = 1;
  if (GetCharaGiantFlag(D) == 0 && D->damageScaleShown == 0) {
    const int32_t block[12] = {10, 10, 1};
    SpawnBuiltinEffect(D, kBraceEffect, block, D->facing);
    D->damageScaleShown = 1;
  }
  return 0.7f;
}

void ApplyProration(int32_t v, BattleObject* M, int mode) {
  SideBattleRecord* r = SideOf(M);
  if (!r) return;
  ComboLogEntry& e = CurrentEntry(r);
  int32_t c = e.proration;
  // A stored 0 means no proration yet and counts as 100. From 80 with v 50, mode 0 gives 50, mode
  // 1 gives 40 and mode 2 gives 30.
  if (mode == 0) {
    if (v < c || c == 0) c = v;
  } else if (mode == 1) {
    c = (c ? c : 100) * v / 100;
  } else if (mode == 2) {
    c = (c ? c : 100) - v;
  }
  // The floor is 1, not 0, because 0 would read as unset and restore full damage.
  c = std::max(c, 1);
  e.proration = static_cast<int16_t>(std::min(c, 32767));
  r->currentProration = e.proration;
}

void CountComboHit(BattleObject* M, const FrameAttack* attack, BattleObject* D) {
  SideBattleRecord* r = SideOf(M);
  if (!r || !attack) return;
  // ATF1 bit 4 leaves proration alone, and bit 0x20 below leaves the counts alone; the two are
  // independent.
  if (!(attack->ATF1 & 4) && attack->ATHS != 0) ApplyProration(attack->ATHS, M, attack->ATHT);
  ComboLogEntry& e = CurrentEntry(r);
  if (!(attack->ATF1 & 0x20)) {
    // While the defender's first status timer runs, the hit goes into totalHits but neither
    // lengthens the entry nor resets its idle count.
    if (D->statusTimers[0] == 0) {
      ++e.hits;
      e.idle = 0;
    }
    ++r->totalHits;
  }
  if (!e.escaped && D->recoveryTried && e.hits != 1) e.escaped = 1;
  r->currentProration = e.proration;
}

int CountComboEntryHit(SideBattleRecord* ring) {
  if (!ring) return 0;
  ComboLogEntry& e = CurrentEntry(ring);
  ++e.hits;
  e.idle = 0;
  ++ring->totalHits;
  return e.hits;
}

void AddComboDamage(SideBattleRecord* ring, int32_t amount) {
  if (!ring || amount == 0) return;
  ComboLogEntry& e = CurrentEntry(ring);
  e.damage += amount;
  // Damage and hits have separate idle counters; an amount of 0 returned above and does not
  // restart this one.
  e.idle2 = 0;
}

void NextComboLogEntry(SideBattleRecord* ring) {
  if (!ring) return;
  ComboLogEntry& e = CurrentEntry(ring);
  int next = (ring->comboRingIndex + 1) % kComboLogEntries;
  // An entry is kept when it has at least two hits and the next slot is not the ring's limit.
  // Otherwise the index stays and the clear below wipes the same entry for reuse.
  if (e.hits > 1 && next != ring->comboRingLimit) {
    e.closed = 1;
    ring->comboRingIndex = static_cast<uint8_t>(next);
  }
  CurrentEntry(ring) = {};
}

int32_t ScoreForDamage(BattleObject* M, int32_t damage) {
  if (!M || M->controller == 1 || FinalRound == 255 || JudgeState != 0) return 0;
  if (GameMode == GameMode::VsPlayer || GameMode == GameMode::VsCpu || GameMode == GameMode::Practice) return 0;
  SideBattleRecord* r = SideOf(M);
  if (!r) return 0;
  int32_t points = kScoreBeyondTable;
  for (const ScoreRow& row : kScoreTable) {
    if (row.bound > damage) {
      points = row.points;
      break;
    }
  }
  r->score += static_cast<uint32_t>(points);
  return points;
}

// ---------------------------------------------------------------- circuit meter

void AddMeter(BattleObject* O, int32_t amount, int kind, int scaled) {
  if (JudgeState != 0 || !O) return;
  BattleObject* F = RootFighter(O);
  // The gain goes to whoever holds the circuit: the current member with team rules, otherwise the
  // partner when this fighter is not the active member.
  if (TeamRules()) {
    F = CircuitOwner(F);
  } else if (F->partner && !IsActiveMember(F)) {
    F = F->partner;
  }
  if (!F || F->circuitMode == CircuitMode::Disabled) return;
  // Set before the mode check because the pause matters during a timed mode: TickMagicCircuitMode
  // holds life recovery and the mode's end while it runs.
  if (kind == 1) F->gainPause = 10;
  if (kind == 2) F->gainPause = 20;
  if (GetCircuitMode(F) != CircuitMode::Normal || IsInBreak(F)) return;
  const TypeRow& t = RowOf(F);
  // Losses skip both factors; a gain of 100 with shortCountdown running and a factor of 1 becomes
  // 10.
  if (amount > 0) {
    float factor = scaled ? t.MC_PlusVal : 1.0f;
    if (F->shortCountdown > 0) factor *= 0.1f;
    if (factor != 1.0f) amount = Trunc(factor * static_cast<float>(amount));
  }
  if (F->circuitMeter >= 0) {
    F->circuitMeter = std::max(F->circuitMeter + amount, 0);
  } else if (amount > 0) {
    F->circuitMeter += amount;
  }
  // A type without a meter maximum never reaches Max.
  if (t.SparkType != 2 && t.SparkType != 8 && t.MagicCircuitMax > 0 && F->circuitMeter >= t.MagicCircuitMax) {
    // SetCircuitMode must see the full meter, since it derives circuitMax from the current ratio.
    SetCircuitMode(F, CircuitMode::Max, 600, 10);
    PushHitMessage(O->side, 16);
    // Lowered after the mode is set; this is the meter EndTimedMode returns to. From a maximum of
    // 30000, SparkType 1 keeps 10000 and the others 20000.
    F->circuitMeter = t.SparkType == 1 ? t.MagicCircuitMax / 3 : std::max(t.MagicCircuitMax - 10000, 0);
  }
  F->circuitMeter = std::clamp(F->circuitMeter, 0, std::max(t.MagicCircuitMax, 0));
  // Records the scaled amount, including losses, even where the clamp cut it off.
  if (SideBattleRecord* r = SideOf(F)) r->comboRecords[r->comboRecordIndex & 1].meterGained += amount;
}

uint8_t GetCircuitMode(const BattleObject* o) {
  const BattleObject* owner = CircuitOwner(o);
  return owner ? owner->circuitMode : o->circuitMode;
}

void SetCircuitMode(BattleObject* F, int mode, int32_t timer, int minDelay) {
  if (!F) return;
  F = CircuitOwner(F);
  if (!F) return;
  const TypeRow& t = RowOf(F);
  if (mode == CircuitMode::Normal) {
    F->circuitMeter = timer;
    F->circuitCounter = 0;
  } else if (Timed(static_cast<uint8_t>(mode))) {
    // Read before the mode and timer change. With a meter at half, a timer of 275 gets factor 2
    // and circuitMax 550, so the gauge goes on from one half instead of jumping to full.
    float ratio = CircuitRatio(F);
    float factor = ratio != 0.0f ? 1.0f / ratio : 0.0f;
    if (F->statusTimers[0] == kHeldStatus) factor = 1.0f;
    F->circuitTimer = timer;
    // The cap keeps the length within int16_t.
    F->circuitMax = static_cast<int16_t>(std::min(Trunc(static_cast<float>(timer) * factor), 30000));
    if ((mode == CircuitMode::Heat || mode == CircuitMode::BloodHeat) && t.SparkType == 1) F->life = F->redLife;
    if ((mode == CircuitMode::Heat || mode == CircuitMode::Max) && BattlePhase != 0) {
      const int32_t values[4] = {0, 0, 80, 7360};
      SpawnSystemEffect(F, 101, values);
      RequestSound(33);
    }
    F->circuitCounter = 0;
  }
  // A shorter delay never cuts one already running.
  F->circuitDelay = static_cast<int16_t>(std::max<int>(F->circuitDelay, minDelay));
  F->circuitMode = static_cast<uint8_t>(mode);
  // A side at size 160 cannot rest in Normal; it goes to Disabled.
  if (mode == CircuitMode::Normal && F->side < 2 && PlayerSetups[F->side].sizePercent == 160) {
    F->circuitMode = CircuitMode::Disabled;
  }
}

float CircuitRatio(const BattleObject* F) {
  if (!F) return 0.0f;
  if (F->circuitMode == CircuitMode::Normal) {
    int32_t max = RowOf(F).MagicCircuitMax;
    return max != 0 ? static_cast<float>(F->circuitMeter) / static_cast<float>(max) : 0.0f;
  }
  if (Timed(F->circuitMode)) {
    if (F->circuitTimer == 0) return 0.0f;
    // A mode entered from an empty ratio has no length: its time stays as it is.
    if (F->circuitMax == 0) return 1.0f;
    return static_cast<float>(F->circuitTimer) / static_cast<float>(F->circuitMax);
  }
  return 1.0f;
}

int32_t CircuitDuration(const BattleObject* F, int mode) {
  int32_t length = 0;
  if (mode == CircuitMode::Heat) length = 550;
  if (mode == CircuitMode::Max) length = 600;
  if (mode == CircuitMode::BloodHeat) length = RowOf(F).SparkType == 1 ? 750 : 500;
  if (mode == CircuitMode::Normal || mode == CircuitMode::Disabled) return 0;
  // Asking for the running mode gives its remaining time. For another mode the length shrinks with
  // the ratio: Max with 300 of 600 left gives a Blood Heat of 250, or 375 for SparkType 1.
  if (F->circuitMode == mode) return F->circuitTimer;
  float ratio = CircuitRatio(F);
  return ratio != 0.0f ? Trunc(ratio * static_cast<float>(length)) : 0;
}

bool CanEnterCircuitMode(const BattleObject* F, int mode) {
  const BattleObject* o = CircuitOwner(F);
  if (!o) return false;
  switch (mode) {
    case CircuitMode::Heat:
      return o->circuitMode == CircuitMode::Normal && o->circuitMeter >= 10000;
    case CircuitMode::Max:
      return o->circuitMode == CircuitMode::Normal && o->circuitMeter >= RowOf(o).MagicCircuitMax;
    case CircuitMode::BloodHeat:
      // Blood Heat follows Max or Disabled, not Normal or Heat.
      return o->circuitMode == CircuitMode::Disabled || o->circuitMode == CircuitMode::Max;
    case CircuitMode::Disabled:
      return PracticeCircuit() && o->circuitMode != CircuitMode::Disabled;
    default:
      return true;
  }
}

int32_t CircuitHpPlus(int kind, const BattleObject* F) {
  // No recovery while reacting, held by a throw, or once the round is judged.
  if (F->reactionTimer != 0 || F->heldByThrow || JudgeState != 0) return 0;
  if (kind == CircuitMode::Heat) return RowOf(F).Heat_HpPlus;
  if (kind == CircuitMode::BloodHeat) return RowOf(F).BloodHeat_HpPlus;
  return 0;
}

void TickMagicCircuitMode(BattleObject* F) {
  if (!F) return;
  ++F->circuitCounter;
  uint8_t mode = GetCircuitMode(F);
  bool sparkleDue = F->circuitCounter % kSparkleEvery == 0;
  if (mode == CircuitMode::Normal) {
    // This type gains 16 per frame, scaled by MC_PlusVal, without hitting anyone.
    if (RowOf(F).SparkType == 9) AddMeter(F, 16, 0, 1);
    if (F->statusTimers[0] == kHeldStatus) F->statusTimers[0] = 0;
    if (GetPlayerSizeClass(F->side) > 0) F->circuitMode = CircuitMode::Disabled;
  } else if (Timed(mode)) {
    if (sparkleDue) Sparkle(F);
    // The delay freezes the timer, recovery and ending alike; Max entered by AddMeter starts with
    // 10 such frames.
    if (F->circuitDelay > 0) {
      --F->circuitDelay;
      return;
    }
    if (F->circuitTimer > 0) --F->circuitTimer;
    // Unlike the delay, this pause comes after the timer has been counted down, so a mode can run
    // out during it and ends afterwards.
    if (F->gainPause > 0) {
      --F->gainPause;
      return;
    }
    if (mode != CircuitMode::Max && F->life < F->redLife) {
      F->life = std::min(F->life + CircuitHpPlus(mode, F), F->redLife);
    }
    // Patterns 260 to 263 hold the mode open at time 0 until they are left.
    if (F->circuitTimer <= 0 && (F->pattern < 260 || F->pattern > 263)) EndTimedMode(F, mode);
  } else if (mode == CircuitMode::Disabled) {
    if (sparkleDue) Sparkle(F);
    if (F->statusTimers[0] == kHeldStatus) F->statusTimers[0] = 0;
  }
}

// ---------------------------------------------------------------- strain

int32_t StrainDamagePercent(const BattleObject* o) {
  // At gauge 5000 an unlocked fighter deals 72 percent, a locked one 50. Unlocked strain never
  // goes below 45.
  if (o->strainGauge == 0) return 100;
  float g = static_cast<float>(o->strainGauge) / 10000.0f;
  if (o->strainDelay == kStrainLocked) return Trunc((1.0f - g) * 100.0f);
  return Trunc(100.0f - g * 55.0f);
}

void AddStrain(BattleObject* object, int delay, int amount) {
  if (!object || object->strainDelay == kStrainLocked) return;
  int value = object->strainGauge + amount;
  object->strainGauge = static_cast<int16_t>(std::clamp(value, 0, static_cast<int>(kStrainFull)));
  if (delay > object->strainDelay) object->strainDelay = static_cast<int16_t>(std::min(delay, 32767));
}

void RecoverStrain(BattleObject* o) {
  if (o->strainDelay == kStrainLocked) {
    // The lock does not count down; it ends, with the gauge emptied, once cancel 254 is allowed.
    if (CheckCancel(o, 254) != 0) o->strainDelay = o->strainGauge = 0;
    return;
  }
  if (o->strainDelay != 0) {
    o->strainDelay = static_cast<int16_t>(o->strainDelay > 0 ? o->strainDelay - 1 : 0);
    return;
  }
  static const struct {
    int32_t above, fall;
  } kFalls[] = {{9000, 25}, {8000, 32}, {7000, 35}, {6000, 38}, {5000, 40},
                {4000, 42}, {3000, 45}, {2000, 55}, {1000, 60}};
  // The fuller the gauge, the slower it falls: above 9000 by 25 a frame, at exactly 9000 by 32, at
  // 1000 or less by 70.
  int32_t fall = 70;
  for (const auto& row : kFalls) {
    if (o->strainGauge > row.above) {
      fall = row.fall;
      break;
    }
  }
  o->strainGauge = static_cast<int16_t>(std::max(0, o->strainGauge - fall));
}

