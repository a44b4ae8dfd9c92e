/*
 * Owns the shared state of a battle and its fixed pools, answers which fighter stands for a side
 * and which objects may act, and resets it all at several scopes. ClearGameProgress wipes the run,
 * ResetMatchState the match and ResetBattleGlobals the running counters and stops, while the Place
 * functions rebuild single fighters. A fighter reset copies the fields that survive into a zeroed
 * object and writes that back, so a field not copied there becomes zero. Look-ups signal a missing
 * fighter by an invalid slot number or null, which callers must expect.
 */
#include "battle/BattlePools.h"

#include <cstring>

#include "Dxtools/Kvt6Data.h"
#include "Dxtools/Kvt6Files.h"
#include "arcade/CreditServices.h"
#include "battle/StoryBattleTable.h"
#include "scenes/BattleServices.h"
#include "scenes/StoryPlayer.h"
#include "scenes/PlayerSetup.h"

// ---------------------------------------------------------------- globals

uint8_t SpecialArcade = 0;
int32_t Difficulty = 0;
int32_t DamageLevel = 0;
int32_t RoundsToWin = 0;
// 0 means no time limit; 1 to 4 choose how many frames make one shown second.
int32_t TimeSpeed = 0;
int32_t RoundTimer = 0;
int32_t RoundIndex = 0;
int32_t BattleFrame = 0;
int32_t RoundFrames = 0;
int32_t MatchFrames = 0;
int16_t SlowMotion = 0;
int16_t PendingSlowMotion = 0;
// While non-zero, only objects with effectFlags2 bit 0x1000 act.
int32_t Freeze = 0;
int32_t PendingFreeze = 0;
int32_t StopActive = 0;
// At 1, objects act through the fighters' stops, but not through a Freeze.
int32_t AllObjectsAct = 0;
uint8_t FinishHold = 0;
uint8_t Paused = 0;
uint8_t PreFightLock = 0;
int32_t BattlePhase = kPhaseSetUp;
uint8_t JudgeState = 0;
int16_t JudgeWait = 0;
uint8_t Winner = 255;
uint8_t RoundWins[2] = {};
uint8_t WinMarks[2][kWinMarkSlots] = {};
int32_t FinalRound = 0;
uint8_t EndReason = 0;
int32_t SpecialFinishes = 0;
uint8_t Challenger = 0;
float HudSlide = 0.0f;
float HudSlideTarget = 0.0f;
float IntroFade = 0.0f;
int32_t DrawEnabled = 0;
uint8_t InUpdatePasses = 0;
int32_t GlobalUseCounters[kGlobalUseCounters] = {};
int16_t ScreenShake = 0;
int16_t ScreenShakeKind = 0;

int32_t StageFreezeTimer = 0;
int32_t StoryEvent = 0;
int32_t EventDrawOffsetX = 0;
int32_t EventDrawOffsetY = 0;
int32_t EventZoomActive = 0;
float EventZoom = 1.0f;
int32_t SparkCount = 0;

PlayerSlot PlayerSlots[kFighterSlots] = {};
EffectObjectSlot EffectObjects[kEffectObjectSlots] = {};
EffectParticle EffectParticles[kParticleSlots] = {};
PlayerSlot EffectOwnerSlot = {};
// Sorting rearranges these pointers; the slots themselves stay in place, so pointers into them
// remain valid.
PlayerSlot* FighterDrawOrder[kFighterSlots] = {&PlayerSlots[0], &PlayerSlots[1], &PlayerSlots[2], &PlayerSlots[3]};
StopRecord StopRecords[kFighterSlots] = {};
SideBattleRecord SideRecords[2] = {};
CharacterDataSet FighterDataSets[kFighterSlots] = {};
CharacterDataSet SharedEffectData = {};

namespace {

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kFighterSlots; }

// Takes any number, so the out-of-range results of GetSideSlot can be passed in unchecked and come
// out as null.
BattleObject* ActiveFighter(int32_t slot) {
  return ValidSlot(slot) && PlayerSlots[slot].active ? &PlayerSlots[slot].object : nullptr;
}

bool AnyStopActive() {
  for (const StopRecord& record : StopRecords) {
    if (record.stopFrames != 0) return true;
  }
  return false;
}

// The statistics of a side's run: score, continues and the combo figures.
void ClearSideStatistics(SideBattleRecord& record) {
  // Fields not named here, such as currentMember, sizeScale and meterGranted, keep their values.
  record.score = 0;
  record.currentProration = 0;
  record.fightFrames = 0;
  record.continues = 0;
  record.totalHits = 0;
  record.roundMaxCombo = 0;
  record.lifeSum = 0;
  record.comboRecordIndex = 0;
  std::memset(record.comboRecords, 0, sizeof record.comboRecords);
  record.comboRingLimit = 0;
  record.comboRingIndex = 0;
  std::memset(record.comboLog, 0, sizeof record.comboLog);
  record.counterDisplay = 0;
  record.busyFrames = 0;
  record.challengeCount = 0;
}

// A zeroed object (padding too) holding the fields both fighter resets keep.
void KeepBothResets(const BattleObject& o, BattleObject* kept) {
  std::memset(kept, 0, sizeof *kept);
  kept->slot = o.slot;
  kept->chara = o.chara;
  kept->controller = o.controller;
  kept->palette = o.palette;
  kept->circuitMeter = o.circuitMeter;
  kept->circuitTimer = o.circuitTimer;
  // The frame and attack pointers survive a reset, while currentPattern becomes null.
  kept->currentFrame = o.currentFrame;
  kept->currentAttack = o.currentAttack;
  kept->charaData = o.charaData;
}

// The shared part of both object resets: the kept fields written back over a zeroed
// object, then the placement every fighter gets.
void PlaceFighter(PlayerSlot* slot, int side, int32_t x, int facing, const BattleObject& kept) {
  BattleObject& object = slot->object;
  // Overwrites the whole object, so whatever must survive has to be in the copy already.
  std::memcpy(&object, &kept, sizeof object);
  object.dataId = kept.slot;
  object.side = static_cast<uint8_t>(side);
  // The side check guards the index into PlayerSetups; another side gets type 0.
  object.type = static_cast<int16_t>(side == 0 || side == 1 ? PlayerSetups[side].style : 0);
  object.scaleX = 1.0f;
  object.scaleY = 1.0f;
  object.x = x;
  object.y = 0;
  object.facing = static_cast<uint8_t>(facing);
  object.wantedFacing = static_cast<uint8_t>(facing);
  // Both links point back into this slot and must be set after the copy, which left them null.
  object.ownSlot = slot;
  object.rootOwner = &object;
  slot->active = 1;
}

}  // namespace

// ---------------------------------------------------------------- look-ups

int32_t GetSideSlot(int side, int which) {
  if (TeamRules()) {
    // Counts the side's active slots in order: with slots 0 and 2 active on it, which = 1 gives 2.
    // Running out gives kFighterSlots here, while the other rules report failure as -1.
    int seen = 0;
    for (int32_t s = 0; s < kFighterSlots; ++s) {
      if (!PlayerSlots[s].active || PlayerSlots[s].object.side != side) continue;
      if (seen++ == which) return s;
    }
    return kFighterSlots;
  }
  if (side != 0 && side != 1) return -1;
  if (which == 0) return SideRecords[side].currentMember;
  // The second fighter is reached through the current member's partner link, and only under tag
  // rules.
  if (which == 1 && TagRules()) {
    int32_t current = SideRecords[side].currentMember;
    if (!ValidSlot(current)) return -1;
    const BattleObject* partner = PlayerSlots[current].object.partner;
    return partner ? partner->slot : -1;
  }
  return -1;
}

// The arguments are in the opposite order to GetSideSlot.
BattleObject* GetSideFighter(int which, int side) { return ActiveFighter(GetSideSlot(side, which)); }

// An effect is first traced to its root owner. Under team rules the answer is then the side's
// current member, which need not be the fighter passed in, and null if that slot is inactive.
BattleObject* GetControllingFighter(BattleObject* object) {
  if (!object) return nullptr;
  if (object->kind >= kObjectChildFirst && object->rootOwner) object = object->rootOwner;
  if (!TeamRules()) return object;
  if (object->side > 1) return nullptr;
  return ActiveFighter(SideRecords[object->side].currentMember);
}

bool IsHeatActive(int skipType1) {
  if (JudgeState != 0) return false;
  auto heat = [skipType1](const BattleObject* f) {
    if (!f || (skipType1 == 1 && f->type == 1)) return false;
    return f->circuitMode == CircuitMode::Heat || f->circuitMode == CircuitMode::BloodHeat;
  };
  // Under team rules only the two current members count, so a waiting member in heat is ignored.
  if (TeamRules()) {
    for (const SideBattleRecord& record : SideRecords) {
      if (heat(ActiveFighter(record.currentMember))) return true;
    }
    return false;
  }
  for (int32_t s = 0; s < kFighterSlots; ++s) {
    if (heat(ActiveFighter(s))) return true;
  }
  return false;
}

float GetRoundTimeSeconds() {
  static const float kFramesPerSecond[4] = {60.0f, 48.0f, 36.0f, 27.0f};
  if (TimeSpeed == 0 || GameMode == GameMode::Practice) return -1.0f;
  if (RoundTimer == 0) return 0.0f;
  int speed = TimeSpeed < 1 ? 1 : TimeSpeed > 4 ? 4 : TimeSpeed;
  // The added 1 keeps the value above 1 until the timer is exactly 0, so a display that drops the
  // fraction does not show 0 early. At speed 2, 480 frames give 480 / 48 + 1 = 11.
  return static_cast<float>(RoundTimer) / kFramesPerSecond[speed - 1] + 1.0f;
}

bool IsSlowMotionSkipFrame() { return SlowMotion != 0 && BattleFrame % 3 != 0; }

bool CanObjectAct(const BattleObject* object) {
  if (!object) return false;
  // The order of these tests is the rule: this flag beats a Freeze, a Freeze beats AllObjectsAct,
  // and AllObjectsAct beats the stop records.
  if (object->effectFlags2 & 0x1000) return true;
  if (Freeze != 0) return false;
  if (AllObjectsAct == 1) return true;
  if (object->kind >= kObjectChildFirst) {
    const BattleObject* root = object->rootOwner;
    if (!root) return false;
    if (ValidSlot(root->slot)) {
      const StopRecord& record = StopRecords[root->slot];
      // During its owner's stop an effect acts only with flag 0x40 and the same stopId; one
      // carrying another id waits like everything else.
      if (record.stopFrames != 0 && (object->effectFlags2 & 0x40) && object->stopId == record.stopId) return true;
    }
    return !AnyStopActive();
  }
  // A stop holds the others, not the fighter whose record is running: if only record 1 has frames
  // left, fighter 1 acts and fighter 0 waits.
  if (ValidSlot(object->slot) && StopRecords[object->slot].stopFrames != 0) return true;
  return !AnyStopActive();
}

bool PatternExists(const BattleObject* object, int pattern) {
  return object && object->charaData && GetKvt6Pattern(object->charaData->data, pattern) != nullptr;
}

int GetPlayerSizeClass(int side) {
  if (side != 0 && side != 1) return 0;
  int size = PlayerSetups[side].sizePercent;
  // Only the exact values 40 and 160 count as small and giant; everything between or beyond is
  // normal.
  return size == 40 ? -1 : size == 160 ? 1 : 0;
}

// ---------------------------------------------------------------- resets

void ResetFighterInputState(PlayerSlot* slot) {
  if (!slot) return;
  std::memset(slot->inputHistory, 0, sizeof slot->inputHistory);
  slot->braceState = 0;
  slot->braceTimer = 0;
  slot->braceHit = 0;
  if (PlayerSlot* own = slot->object.ownSlot) {
    own->damageScale = 1.0f;
    own->damageScaleHold = 0;
  }
}

void PlaceFighterForRound(PlayerSlot* slot, int side, int32_t x, int facing) {
  if (!slot) return;
  // The input history and brace fields lie outside the object, so the rewrite in PlaceFighter
  // would not clear them.
  ResetFighterInputState(slot);
  const BattleObject& o = slot->object;
  BattleObject kept;
  KeepBothResets(o, &kept);
  // Life is carried over as it stands; a caller that wants a full bar must set it separately.
  kept.life = o.life;
  kept.redLife = o.redLife;
  kept.circuitMode = o.circuitMode;
  kept.circuitMax = o.circuitMax;
  kept.circuitDelay = o.circuitDelay;
  kept.drawPriority = kRoundFighterPriority;
  PlaceFighter(slot, side, x, facing, kept);
}

void PlaceNewFighter(PlayerSlot* slot, int side, int facing) {
  if (!slot) return;
  ResetFighterInputState(slot);
  BattleObject kept;
  KeepBothResets(slot->object, &kept);
  kept.life = kLifeMax;
  kept.redLife = kLifeMax;
  kept.drawPriority = kNewFighterPriority;
  // Starts down at x 0, so the camera's Viewable test skips the fighter until down is cleared.
  kept.down = 1;
  kept.circuitMode = CircuitMode::Normal;
  PlaceFighter(slot, side, 0, facing, kept);
}

void BindFighterData() {
  for (int s = 0; s < kFighterSlots; ++s) {
    if (!PlayerSlots[s].active) continue;
    PlayerSlots[s].active = 1;
    // Each slot uses the data set of its own index. Both fighter resets keep this pointer, so the
    // binding outlasts them.
    PlayerSlots[s].object.charaData = &FighterDataSets[s];
  }
}

void SortFighterDrawOrder() {
  for (int i = 0; i < kFighterSlots; ++i) FighterDrawOrder[i] = &PlayerSlots[i];
  for (int i = 0; i < kFighterSlots - 1; ++i) {
    for (int j = i + 1; j < kFighterSlots; ++j) {
      // Highest priority first, inactive slots included. Ties may change places: priorities 113,
      // 113, 128 and 0 in slots 0 to 3 give the order 2, 1, 0, 3.
      if (FighterDrawOrder[i]->object.drawPriority < FighterDrawOrder[j]->object.drawPriority) {
        PlayerSlot* t = FighterDrawOrder[i];
        FighterDrawOrder[i] = FighterDrawOrder[j];
        FighterDrawOrder[j] = t;
      }
    }
  }
}

// Leaves RoundWins, WinMarks and RoundIndex alone; ResetMatchState clears those.
void ResetBattleGlobals() {
  JudgeWait = 0;
  StopActive = 0;
  PendingFreeze = 0;
  Freeze = 0;
  AllObjectsAct = 0;
  BattleFrame = 0;
  StageFreezeTimer = 0;
  ScreenShake = 0;
  ScreenShakeKind = 0;
  FinishHold = 0;
  JudgeState = 0;
  RoundFrames = 0;
  std::memset(GlobalUseCounters, 0, sizeof GlobalUseCounters);
  for (StopRecord& record : StopRecords) {
    std::memset(record.effectTimers, 0, sizeof record.effectTimers);
    std::memset(record.effectValues, 0, sizeof record.effectValues);
    record.stopFrames = 0;
    record.stopId = 0;
  }
}

void SettlePendingWinMarks() {
  for (auto& side : WinMarks) {
    for (uint8_t& mark : side) {
      // A pending mark is stored as its value plus kWinMarkPending, so pending 3 becomes plain 3;
      // marks below the offset are already settled.
      if (mark >= kWinMarkPending) mark = static_cast<uint8_t>(mark - kWinMarkPending);
    }
  }
}

void ResetMatchState() {
  EndReason = 0;
  RoundWins[0] = RoundWins[1] = 0;
  std::memset(WinMarks, 0, sizeof WinMarks);
  HudSlideTarget = 1.0f;
  // Slide and target are set alike, so no movement is left over from the previous match.
  HudSlide = 1.0f;
  for (int side = 0; side < 2; ++side) {
    SideBattleRecord& record = SideRecords[side];
    // Side 0 starts with slot 0 and side 1 with slot 1.
    record.currentMember = side;
    record.memberChangeState = 0;
    record.memberChangeAux = 0;
    record.fightFrames = 0;
    record.lifeSum = 0;
  }
  SpecialFinishes = 0;
  MatchFrames = 0;
  RoundIndex = 0;
  FinalRound = 0;
  ResetStoryState();
  StoryEvent = 0;
  EventDrawOffsetX = 0;
  EventDrawOffsetY = 0;
  EventZoomActive = 0;
  EventZoom = 1.0f;
  if (GameMode == GameMode::Arcade) {
    // An invalid HumanSide gives null instead of indexing the progress array.
    const ArcadeProgress* run = HumanSide == 0 || HumanSide == 1 ? &SideArcadeProgress[HumanSide] : nullptr;
    // The bounds test must come before the table is read with stageIndex. The event is raised only
    // after the clears above, which also remove an earlier match's offsets.
    if (run && !ArcadeRunFinished(*run) && run->stageIndex >= 0 && run->stageIndex < kStoryBattleRows &&
        run->battleTable[run->stageIndex].opponent == kStoryEventOpponent) {
      StoryEvent = 1;
      EventDrawOffsetX = -50;
      EventDrawOffsetY = 130;
    }
  }
}

void ClearEffectPools() {
  std::memset(EffectObjects, 0, sizeof EffectObjects);
  std::memset(EffectParticles, 0, sizeof EffectParticles);
  // The count must drop to zero along with the emptied pools.
  SparkCount = 0;
}

void ClearGameProgress() {
  ClearEffectPools();
  for (SideBattleRecord& record : SideRecords) ClearSideStatistics(record);
  for (ArcadeProgress& run : SideArcadeProgress) ResetArcadeProgress(&run);
  Challenger = 0;
}

// Clears one side while the other keeps its figures; any other side number is ignored.
void ClearSideRunResults(int side) {
  if (side == 0 || side == 1) ClearSideStatistics(SideRecords[side]);
}

// Hands out the lowest free slot, so a released slot is soon reused and old pointers to it may
// then show a different object. A full pool gives null, which callers must check.
EffectObjectSlot* AllocEffectObjectSlot() {
  for (EffectObjectSlot& slot : EffectObjects) {
    if (slot.inUse) continue;
    std::memset(&slot, 0, sizeof slot);
    slot.inUse = 1;
    // Records whether the slot was taken during the update passes; this has to follow the memset,
    // which would erase it.
    slot.spawnedThisPass = InUpdatePasses;
    return &slot;
  }
  return nullptr;
}
