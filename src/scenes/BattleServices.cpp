#include "scenes/BattleServices.h"

#include <algorithm>
#include <cstring>

// STAND-IN: replaced by the practice mode and the arcade progress screens.

uint8_t PracticeFlags = 0;
TrainingSettingsRecord TrainingSettings = {};
DummyRecordingRecord DummyRecording = {};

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


SideArcadeRun* GetSideArcadeRun(int side) { return side == 0 || side == 1 ? &g_sideRuns[side] : nullptr; }

void ClearSideArcadeRun(int side) {
  SideArcadeRun* run = GetSideArcadeRun(side);
  if (!run) return;
  *run = {};
  ClearStoryBattleTable(&run->table);
}
