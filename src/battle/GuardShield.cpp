#include "battle/GuardShield.h"

#include <algorithm>
#include <cmath>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Kvt6Data.h"
#include "battle/BattleCamera.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/DamageGauges.h"
#include "battle/EffectObjects.h"
#include "battle/HitApplication.h"
#include "battle/StateMachine.h"
#include "scenes/BattleServices.h"

namespace {

constexpr int kGaugeRefilling = 0;
constexpr int kGaugeNormal = 1;
constexpr int kGaugeBroken = 2;
constexpr uint32_t kUnshieldable = 0x2000;
constexpr uint32_t kNoAttackerStop = 0x400;
constexpr int kShieldMeter = 500;
constexpr int kShieldDefenderStop = 14;
constexpr int kShieldAttackerStop = 18;
constexpr int kShieldEndPriority = 2999;
constexpr int kShieldHitPriority = 3000;
constexpr int kChannelD = 4;
constexpr uint16_t kSpentFrames = 30000;

const TypeRow& RowOf(const BattleObject* o) { return GetTypeRow(o->type); }

uint8_t StanceOf(const BattleObject* o) { return CurrentStatus(o).ASSS; }

bool IsBack(uint8_t direction) { return direction == 1 || direction == 4 || direction == 7; }

// The stance's window of the exact shield; 0 for other stances.
int32_t ExactShieldTime(const TypeRow& t, uint8_t stance) {
  switch (stance) {
    case kStanceStanding:
      return t.ExShieldTime_Stand;
    case kStanceAirborne:
      return t.ExShieldTime_Air;
    case kStanceCrouching:
      return t.ExShieldTime_Crouch;
    default:
      return 0;
  }
}

// The fighter whose meter and break timer a move uses.
BattleObject* GaugeHolder(const BattleObject* o) { return GetControllingFighter(const_cast<BattleObject*>(o)); }

bool HoldsDAlone(const BattleObject* o) { return !o->actionLocked && ((o->buttonState >> 12) & 0x3F) == 8; }

void RequestShieldFrame(BattleObject* o, int frame, int priority) {
  if (frame == o->frame || o->frameRequestPriority >= priority) return;
  o->requestedFrame = static_cast<int16_t>(frame);
  o->frameRequestPriority = static_cast<int16_t>(priority);
}

// The newest entry of a history channel counts as long past (its press is spent).
void SpendNewestInput(PlayerSlot* slot, int channel) {
  if (!slot) return;
  uint8_t* bytes = slot->inputHistory[channel];
  int newest = bytes[0] % 64;
  uint8_t* frames = bytes + 2 + newest * 4 + 2;
  uint16_t value = static_cast<uint16_t>(frames[0] | frames[1] << 8);
  value = std::max(value, kSpentFrames);
  frames[0] = static_cast<uint8_t>(value & 0xFF);
  frames[1] = static_cast<uint8_t>(value >> 8);
}

BattleObject* ShieldingFighter(const BattleObject* attacker, const HitRect* rects, int count, HitRect* touch) {
  for (int s = 0; s < kFighterSlots; ++s) {
    if (!PlayerSlots[s].active) continue;
    BattleObject* d = &PlayerSlots[s].object;
    if (d->side == attacker->side || d->reactionTimer != 0 || !FindShieldMarker(d)) continue;
    BoxSetCursor special, hurt;
    if (OpenBoxSet(&special, SpecialBoxSelector(0), d) && BoxSetTouchesRects(&special, rects, count, touch)) return d;
    if (OpenBoxSet(&hurt, kBoxesHurt, d) && BoxSetTouchesRects(&hurt, rects, count, touch)) return d;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- guard gauge

int AddGuardGauge(BattleObject* o, int delay, float amount) {
  const TypeRow& t = RowOf(o);
  if (delay >= 0) o->guardGaugeDelay = delay;
  if (delay > 0) o->guardHealRate = t.GG_HealVal;
  o->guardGauge += amount;
  if (o->guardGauge >= t.GG_MaxVal) {
    o->guardGauge = t.GG_MaxVal;
    return 2;
  }
  if (o->guardGauge <= 0.0f) {
    o->guardGauge = 0.0f;
    return 1;
  }
  return 0;
}

void TickGuardGauge(BattleObject* o) {
  const TypeRow& t = RowOf(o);
  if (o->guardGaugeState == kGaugeRefilling || o->guardGaugeState == kGaugeBroken) {
    // Without a recover value the gauge refills at once.
    float step = t.GG_MaxVal;
    if (t.GG_RecoverVal != 0) step = std::max(1.0f, std::trunc(t.GG_MaxVal / static_cast<float>(t.GG_RecoverVal)));
    o->guardGauge = std::min(o->guardGauge + step, t.GG_MaxVal);
    o->guardGaugeDelay = 0;
    if (o->guardGauge >= t.GG_MaxVal) o->guardGaugeState = kGaugeNormal;
  } else if (o->guardGaugeState == kGaugeNormal) {
    if (o->guardGauge < t.GG_MaxVal && o->guardGaugeDelay <= 0 && !o->roundEndFlags) {
      AddGuardGauge(o, 0, o->guardHealRate);
      o->guardHealRate += t.GG_HealPlusVal;
    }
  }
  if (o->guardGaugeDelay > 0) --o->guardGaugeDelay;
}

bool IsGuardGaugeLow(const BattleObject* o) {
  const TypeRow& t = RowOf(o);
  return o->guardGaugeState == kGaugeNormal && t.GG_MaxVal != 0.0f && o->guardGauge / t.GG_MaxVal <= 0.3f;
}

int ApplyGuardDamage(BattleObject* o, int32_t damage, int32_t* outDamage) {
  int32_t drain = 0;
  int result = 0;
  if (JudgeState != 0 || damage == 0 || o->guardGaugeState == kGaugeRefilling ||
      o->guardGaugeState == kGaugeBroken) {
    drain = 0;
  } else if (o->guardGaugeState == kGaugeNormal) {
    const TypeRow& t = RowOf(o);
    if (damage > 0) {
      drain = static_cast<int32_t>((o->guardQuality + 1.0f) * static_cast<float>(damage));
      if (o->guardCount > 0 && t.GG_CorrectVal != 1.0f) {
        drain = static_cast<int32_t>(static_cast<float>(drain) * t.GG_CorrectVal);
      }
      uint8_t stance = StanceOf(o);
      float factor = stance == kStanceStanding   ? t.GuardVal_Ground
                     : stance == kStanceAirborne ? t.GuardVal_Air
                     : stance == kStanceCrouching ? t.GuardVal_Crouch
                                                  : 1.0f;
      drain = static_cast<int32_t>(static_cast<float>(drain) * factor);
    } else {
      float ratio = t.GQ_MaxVal != 0.0f ? o->guardQuality / t.GQ_MaxVal : 0.0f;
      drain = static_cast<int32_t>((ratio + 1.0f) * static_cast<float>(damage));
    }
    result = AddGuardGauge(o, t.GG_StopVal, static_cast<float>(-drain));
    if (result == 1) o->guardGaugeState = kGaugeBroken;
  } else {
    drain = damage;
  }
  if (outDamage) *outDamage = drain;
  return result;
}

// ---------------------------------------------------------------- guard quality

void AddGuardQuality(BattleObject* o, float amount) {
  if (o->guardGaugeState != kGaugeNormal && amount >= 0.0f) return;
  const TypeRow& t = RowOf(o);
  o->guardQuality = std::clamp(o->guardQuality + amount, 0.0f, std::max(t.GQ_MaxVal, 0.0f));
  o->guardQualityDelay = static_cast<int16_t>(t.GQ_StopVal);
}

void TickGuardQuality(BattleObject* o) {
  const TypeRow& t = RowOf(o);
  if (o->guardQualityDelay > 0) {
    --o->guardQualityDelay;
  } else if (o->guardQuality > 0.0f) {
    o->guardQuality = std::max(0.0f, o->guardQuality - t.GQ_RecoverVal);
  } else if (o->guardQuality < 0.0f) {
    o->guardQuality = std::min(0.0f, o->guardQuality + t.GQ_RecoverVal);
  }
  if (GameMode != GameMode::Practice) return;
  int quarters = TrainingSettings.guardQualityFloor;
  if (quarters < 1 || quarters > 4) return;
  float floor = t.GQ_MaxVal * static_cast<float>(quarters) / 4.0f;
  o->guardQuality = std::max(o->guardQuality, floor);
}

// ---------------------------------------------------------------- charge

void TickCharge(BattleObject* o) {
  if (!o->chargeMark) return;
  if (o->reactionTimer != 0 || o->heldByThrow || o->actionLocked) {
    o->chargeMark = 0;
    return;
  }
  o->chargeTime += MC_ChargeCntPlus;
  if (o->chargeTime >= 100 && o->chargeLevel < MC_ChargePlusMax) ++o->chargeLevel;
  int32_t amount = o->chargeLevel;
  if (IsBreakTimerRunning(o)) amount = amount * GetBreakSuspended(o) / 256;
  AddMeter(o, amount, 0, 1);
}

void StartCharge(BattleObject* o) {
  o->chargeMark = 0;
  o->chargeTime = 0;
  o->chargeLevel = MC_ChargePlus;
  const int32_t values[4] = {0, 0, 5, 0};
  SpawnSystemEffect(o, kChargeEffect, values);
}

// ---------------------------------------------------------------- instant guard

void TickInstantGuard(BattleObject* o) {
  bool back = IsBack(o->lastDirection);
  if (o->instantGuardFrames < INT32_MAX) ++o->instantGuardFrames;
  auto go = [o](uint8_t state) {
    o->instantGuardState = state;
    o->instantGuardFrames = 0;
  };
  switch (o->instantGuardState) {
    case 0:
      if (!back) go(1);
      break;
    case 1:
      if (back) go(10);
      break;
    case 10:
      if (!back) {
        go(255);
      } else if (o->instantGuardFrames >= (o->guarding ? 6 : 8)) {
        go(255);
      }
      break;
    case 255:
      if (o->instantGuardFrames > 7 && !back) go(0);
      break;
    default:
      go(0);
      break;
  }
}

bool IsInstantGuard(const BattleObject* o) { return RowOf(o).IsExGuard != 0 && o->instantGuardState == 10; }

// ---------------------------------------------------------------- shield

const FrameCondition* FindShieldMarker(const BattleObject* o) {
  const Kvt6Frame* f = o ? o->currentFrame : nullptr;
  if (!f || !f->conditionSlots) return nullptr;
  for (unsigned i = 0; i < f->conditionSlotCount; ++i) {
    const FrameCondition* c = f->conditionSlots[i];
    if (c && c->IFTP == kShieldMarkerCondition) return c;
  }
  return nullptr;
}

int TickShield(BattleObject* o) {
  if (o->hitStop) return 0;
  if (o->reactionRow != 255 && (o->addVx || o->addVy || o->setAx || o->setAy)) return 0;
  const FrameCondition* marker = FindShieldMarker(o);
  if (!marker) return 0;
  const TypeRow& t = RowOf(o);
  o->throwInvulnTimer = 0;
  int32_t exact = ExactShieldTime(t, StanceOf(o));
  ++o->shieldFrames;
  if (o->shieldFrames <= exact) return 0;
  if (o->shieldFrames <= exact + t.ShieldKeepTime && HoldsDAlone(o)) {
    if (o->circuitMode != CircuitMode::Normal) return 0;
    o->circuitMeter = std::max(0, o->circuitMeter - t.ShieldCost);
    if (o->circuitMeter >= 1) return 0;
  }
  RequestShieldFrame(o, marker->IFPR[0], kShieldEndPriority);
  return 1;
}

int IsExactShield(const BattleObject* o) {
  const TypeRow& t = RowOf(o);
  if (t.ShieldType != 0 && t.ShieldType != 1) return 1;
  uint8_t stance = StanceOf(o);
  if (stance > kStanceCrouching) return 1;
  return ExactShieldTime(t, stance) >= o->shieldFrames ? 2 : 1;
}

int ShieldStanceMatch(const BattleObject* attacker, const BattleObject* defender) {
  if (attacker->kind != kObjectFighter) return 1;
  bool attackerCrouches = StanceOf(attacker) == kStanceCrouching;
  uint8_t stance = StanceOf(defender);
  const Kvt6Pattern* p = attacker->currentPattern;
  if (p && p->PSTS == 1 && p->PLVL == 0) return stance == kStanceStanding && attackerCrouches ? 2 : 1;
  if (stance == kStanceStanding) return attackerCrouches ? 0 : 1;
  if (stance == kStanceCrouching) return attackerCrouches ? 1 : 0;
  return 1;
}

int DetectShieldContact(BattleObject* attacker) {
  const FrameAttack* attack = attacker ? attacker->currentAttack : nullptr;
  if (!attack || attacker->hitsLeft == 0 || (attack->ATF1 & kUnshieldable)) return 0;
  if (attack->ATNG != 0 && (attack->ATGD & 7) == 0) return 0;
  BoxSetCursor cursor;
  HitRect rects[kScanRects];
  if (!OpenBoxSet(&cursor, kBoxesAttack, attacker)) return 0;
  int count = BoxSetToRects(&cursor, rects);
  HitRect touch;
  BattleObject* defender = count ? ShieldingFighter(attacker, rects, count, &touch) : nullptr;
  if (!defender) return 0;
  int kind = IsExactShield(defender);
  int match = ShieldStanceMatch(attacker, defender);
  if (match == 0) return 0;
  if (match == 2) AddStrain(defender, 90, 10000);
  ApplyShield(attacker, defender, kind, touch);
  return 1;
}

int ShieldSparkEffect(int type, int kind) {
  static const int kBase[kBattleTypes] = {110, 111, 112, 111, 111, 111, 111, 111, 112, 113};
  int base = type >= 0 && type < kBattleTypes ? kBase[type] : 111;
  return kind == 2 ? base + 5 : base;
}

int ApplyShield(BattleObject* attacker, BattleObject* defender, int kind, const HitRect& contactRect) {
  const FrameCondition* marker = FindShieldMarker(defender);
  if (!marker || kind == 0) return 0;
  if (attacker->hitsLeft) --attacker->hitsLeft;
  ++attacker->attackContacts;
  DecideFinishKind(attacker);
  defender->shieldKind = static_cast<uint8_t>(attacker->currentPattern ? attacker->currentPattern->PSTS : 0);
  BattleObject* root = RootFighter(attacker);
  defender->lastAttacker = root;
  defender->lastOpponent = root;

  bool spark = !(defender->cancelOverride && defender->hitStop > 12);
  GiveHitStop(kShieldDefenderStop, defender, 0);
  defender->invulnTimer = 18;
  const FrameAttack* attack = attacker->currentAttack;
  if (!attack || !(attack->ATF1 & kNoAttackerStop)) GiveHitStop(kShieldAttackerStop, attacker, 0);

  const TypeRow& t = RowOf(defender);
  bool bloodHeat = kind == 2 && defender->circuitMode == CircuitMode::BloodHeat && marker->IFPR[2] != 0;
  if (t.ShieldType == 1) {
    kind = 1;
    PushHitMessage(defender->side, 1);
  } else {
    PushHitMessage(defender->side, kind == 2 ? 2 : 1);
  }
  AddMeter(defender, kShieldMeter, 0, 1);

  if (spark) {
    int32_t x, y;
    RandomPointInRect(contactRect, &x, &y);
    ScreenToObjectOffset(defender, &x, &y);
    // The spark's random value is drawn in its place; the spawn takes no such value yet.
    NextRandom();
    const int32_t values[4] = {x, y, 0, 4096};
    SpawnSystemEffect(defender, ShieldSparkEffect(defender->type, kind), values);
  }

  defender->cancelOverride = static_cast<uint8_t>(kind);
  defender->shieldMade = 1;
  SpendNewestInput(defender->ownSlot, kChannelD);

  if (bloodHeat) {
    if (defender->requestPriority < 0) RequestPattern(defender, marker->IFPR[2], 0, 0);
    BookMeterCost(kCostEndsMode, defender);
    defender->cancelOverride = 0;
    float ratio = CircuitRatio(defender);
    defender->strainGauge = static_cast<int16_t>((1.0f - (ratio * 0.5f + 0.5f)) * 10000.0f);
    defender->strainDelay = 30000;
  } else {
    RequestShieldFrame(defender, marker->IFPR[1], kShieldHitPriority);
  }
  return 1;
}

// ---------------------------------------------------------------- meter costs and break

void PayPendingMeterCost(BattleObject* o) {
  if (JudgeState != 0 || !o || o->pendingMeterCost == 0) return;
  BattleObject* h = GaugeHolder(o);
  int32_t cost = o->pendingMeterCost;
  int mode = o->pendingMeterMode;
  o->pendingMeterCost = 0;
  if (!h) return;
  if (h->circuitMode != CircuitMode::Disabled) {
    int sparkType = RowOf(h).SparkType;
    if (mode == 0) {
      if (h->circuitMode == CircuitMode::Normal) h->circuitMeter = std::max(0, h->circuitMeter - cost);
    } else if (mode == 1 || mode == 2 || mode == 3) {
      if (cost == kCostEndsMode) {
        SetCircuitMode(h, CircuitMode::Normal, sparkType == 1 || mode != 2 ? 0 : 10000, 0);
      } else if (h->circuitMode == mode) {
        h->circuitTimer = std::max(0, h->circuitTimer - cost);
      }
    }
  }
  if (!IsInBreak(h)) {
    h->breakTimer = 420;
    h->breakTimerMax = 420;
    h->breakSuspended = 110;
  }
}

bool IsBreakTimerRunning(const BattleObject* o) {
  if (!o || GetCharaGiantFlag(o) != 0) return false;
  const BattleObject* h = GaugeHolder(o);
  return h && h->breakTimer != 0;
}

int16_t GetBreakSuspended(const BattleObject* o) {
  const BattleObject* h = o ? GaugeHolder(o) : nullptr;
  return h ? h->breakSuspended : 0;
}

void SetBreakTimer(int suspended, BattleObject* o, int value) {
  if (IsInBreak(o)) {
    if (suspended != 0) return;
    if (o->breakTimer >= value) {
      o->breakTimerMax = o->breakTimer;
    } else {
      o->breakTimer = o->breakTimerMax = static_cast<int16_t>(value);
    }
    return;
  }
  o->breakSuspended = static_cast<int16_t>(suspended);
  o->breakTimer = o->breakTimerMax = static_cast<int16_t>(value);
}
