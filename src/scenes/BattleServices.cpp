#include "scenes/BattleServices.h"

#include <algorithm>
#include <cstring>

#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/DamageGauges.h"

// STAND-IN: replaced by the practice mode, the HUD, the winner banner, the story
// player and the arcade progress screens.

uint8_t PracticeFlags = 0;
TrainingSettingsRecord TrainingSettings = {};
DummyRecordingRecord DummyRecording = {};
HitMessageQueueRecord HitMessageQueue[2] = {};
HudSideStateRecord HudSideState[2] = {};
WinnerBannerInfoRecord WinnerBannerInfo = {};
StoryShakeRecord StoryShake = {};

namespace {
SideArcadeRun g_sideRuns[2] = {};
constexpr int kSamplesPerFrame = 4;
}  // namespace

int AppendDummyFrame() {
  if (!DummyRecording.buffer) {
    DummyRecording.buffer = new DynArray;
    DummyRecording.buffer->elemSize = sizeof(DummyFrame);
  }
  DummyFrame frame = {};
  if (host::Failed(DummyRecording.buffer->Push(&frame))) return 0;
  DummyRecording.frameCount = static_cast<int32_t>(DummyRecording.buffer->count);
  return 1;
}

void RecordDummySample(const DummySample* sample, int slot) {
  DynArray* buffer = DummyRecording.buffer;
  if (!sample || !buffer || slot < 0 || slot >= kSamplesPerFrame) return;
  int32_t count = DummyRecording.frameCount;
  if (count <= 0 || static_cast<unsigned>(count) > buffer->count) return;
  buffer->As<DummyFrame>()[count - 1].slots[slot] = *sample;
}

const DummySample* GetDummySample(int frame, int slot) {
  DynArray* buffer = DummyRecording.buffer;
  if (!buffer || slot < 0 || slot >= kSamplesPerFrame || frame < 0) return nullptr;
  if (frame >= DummyRecording.frameCount || static_cast<unsigned>(frame) >= buffer->count) return nullptr;
  return &buffer->As<DummyFrame>()[frame].slots[slot];
}

void FreeDummyRecording() {
  if (DummyRecording.buffer) DeleteDynArray(DummyRecording.buffer);
  DummyRecording.buffer = nullptr;
  DummyRecording.frameCount = 0;
}

void CreateDummyRecording() {
  FreeDummyRecording();
  DummyRecording.playPosition = 0;
}

void PushHitMessage(int side, int id) {
  if (side < 0 || side > 1) return;
  HitMessageEntry* entries = HitMessageQueue[side].entries;
  for (int i = kHitMessages - 1; i > 0; --i) {
    entries[i] = entries[i - 1];
    entries[i].moveTimer = 8;
  }
  entries[0] = {id, 1, 0};
}

void ResetHitMessages() { std::memset(HitMessageQueue, 0, sizeof HitMessageQueue); }

void ResetStoryState() { StoryShake = {}; }

SideArcadeRun* GetSideArcadeRun(int side) { return side == 0 || side == 1 ? &g_sideRuns[side] : nullptr; }

void ClearSideArcadeRun(int side) {
  SideArcadeRun* run = GetSideArcadeRun(side);
  if (!run) return;
  *run = {};
  ClearStoryBattleTable(&run->table);
}


// STAND-IN: replaced by the combo counter, damage figures and hit messages.
namespace {

bool OpponentsFreeOfHits(int side) {
  if (IsSlowMotionSkipFrame()) return false;
  for (const PlayerSlot& s : PlayerSlots) {
    const BattleObject& o = s.object;
    if (!s.active || o.kind != kObjectFighter || o.side == side) continue;
    if (o.heldByThrow || o.reactionTimer != 0) return false;
  }
  return true;
}

}  // namespace

void UpdateComboDisplay() {
  for (const PlayerSlot& s : PlayerSlots) {
    if (!s.active || s.object.side > 1) continue;
    const int side = s.object.side;
    SideBattleRecord& r = SideRecords[side];
    const ComboLogEntry& e = r.comboLog[r.comboRingIndex % kComboLogEntries];
    ComboRecord& record = r.comboRecords[r.comboRecordIndex & 1];
    if (e.hits != 0) {
      record.lead[0] = e.hits;
      if (!e.escaped) record.lead[1] = e.hits;
      r.roundMaxCombo = std::max<int32_t>(r.roundMaxCombo, e.hits);
    }
    const bool over = OpponentsFreeOfHits(side);
    if (over) NextComboLogEntry(&r);
    if (over && (record.lead[0] != 0 || record.damage != 0)) {
      r.comboRecordIndex ^= 1;
      r.comboRecords[r.comboRecordIndex & 1] = {};
    }
  }
}

// STAND-IN: replaced by the battle HUD gauges.
void RunBattleHud() {}
