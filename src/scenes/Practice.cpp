/*
 * Drives training: it turns the training settings into controller assignments for both sides,
 * records and replays dummy samples, and draws the related timers and bars. The recording is a
 * heap buffer of frames that is created once, extended by StepDummyRecording and filled by
 * RecordDummySample, which writes into the newest frame, so the step has to come first. Playback
 * reads the same buffer by play position. PracticeFlags decides which of these paths is active,
 * and CheckPracticePause ties the drawing, the loop of the playback and the training menu
 * together.
 */
#include "scenes/Practice.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/PlayerInput.h"
#include "app/SysFont.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CpuPlayer.h"
#include "battle/GameMode.h"
#include "scenes/PracticeDisplays.h"
#include "scenes/PracticeMenu.h"

uint8_t PracticeFlags = 0;
TrainingSettingsRecord TrainingSettings = {};
DummyRecordingRecord DummyRecording = {};
int32_t LastDummyStance = -1;
int32_t DummyActionTimer = 0;
int32_t DummyRecordingDone = 0;

// TrainingSettingAt treats the record as a plain array of int32_t. A field added without raising
// the count, or of another size, stops the build here.
static_assert(sizeof(TrainingSettingsRecord) == kTrainingSettingCount * sizeof(int32_t));

int32_t* TrainingSettingAt(int index) {
  if (index < 0 || index >= kTrainingSettingCount) return nullptr;
  return reinterpret_cast<int32_t*>(&TrainingSettings) + index;
}

void FreeDummyRecording() {
  if (DummyRecording.buffer) {
    DummyRecording.buffer->HeapRelease();
    delete DummyRecording.buffer;
  }
  // The null pointer and zero count mark the recording as absent, so a repeated call frees
  // nothing.
  DummyRecording.buffer = nullptr;
  DummyRecording.frameCount = 0;
}

void CreateDummyRecording() {
  FreeDummyRecording();
  DummyRecording.playPosition = 0;
  // If either allocation fails the buffer stays null. The append, record and read functions all
  // test for that and do nothing.
  auto* buffer = new (std::nothrow) DynArray;
  if (!buffer) return;
  buffer->elemSize = sizeof(DummyFrame);
  // One entry more than the limit, because appending the last allowed frame still clears the entry
  // after it.
  if (host::Failed(buffer->HeapResize(kDummyRecordFrames + 1))) {
    buffer->HeapRelease();
    delete buffer;
    return;
  }
  // Cleared once here: the control pass only clears the frame after the last one,
  // so the first frame would otherwise replay whatever the memory held.
  std::memset(buffer->items, 0, sizeof(DummyFrame) * buffer->count);
  DummyRecording.buffer = buffer;
}

int AppendDummyFrame() {
  DynArray* buffer = DummyRecording.buffer;
  if (!buffer || DummyRecording.frameCount >= kDummyRecordFrames || buffer->count <= DummyRecording.frameCount + 1)
    return 0;
  // The first call raises the count to 1 and clears entry 1, while the sample for this frame goes
  // into entry 0.
  ++DummyRecording.frameCount;
  buffer->As<DummyFrame>()[DummyRecording.frameCount] = DummyFrame{};
  return 1;
}

void StepDummyRecording() {
  const bool recording = (PracticeFlags & kPracticeRecording) != 0;
  if (recording && DummyRecording.buffer) AppendDummyFrame();
  // While recording without a buffer the position stands still. With one it keeps moving, even if
  // the append was refused because the recording is full.
  if (!recording || DummyRecording.buffer) ++DummyRecording.playPosition;
}

void RecordDummySample(const DummySample* sample, int slot) {
  DynArray* buffer = DummyRecording.buffer;
  if (!sample || !buffer || slot < 0 || slot >= kDummySlots) return;
  uint32_t count = DummyRecording.frameCount;
  // With no frame appended yet, count - 1 would wrap to a huge index.
  if (count == 0 || count > buffer->count) return;
  buffer->As<DummyFrame>()[count - 1].slots[slot] = *sample;
}

const DummySample* GetDummySample(uint32_t frame, int slot) {
  DynArray* buffer = DummyRecording.buffer;
  if (!buffer || slot < 0 || slot >= kDummySlots) return nullptr;
  if (frame >= DummyRecording.frameCount || frame >= buffer->count) return nullptr;
  return &buffer->As<DummyFrame>()[frame].slots[slot];
}

namespace {

bool HasSecondMember(int side) { return PlayerSlots[side + 2].active != 0; }

void SetSideController(int side, uint8_t controller) {
  PlayerSlots[side].object.controller = controller;
  if (HasSecondMember(side)) PlayerSlots[side + 2].object.controller = controller;
}

}  // namespace

void LoadDummyCpuPatterns() {
  for (int side = 0; side < 2; ++side) {
    LoadCpuPatternFile(side, ".\\data\\deku.cpf");
    if (HasSecondMember(side)) LoadCpuPatternFile(side + 2, ".\\data\\deku.cpf");
  }
}

void SetDummyControl(int controlledSide, int humanSide) {
  const int c = controlledSide & 1;
  SetSideController(c, 0);
  SetSideController(c ^ 1, 1);
  int stance = TrainingSettings.dummyStance;
  // Stance 5 is reduced to one of the others: 0 when the controlled side is the human's, otherwise
  // 4, which gives controller 0 to both sides.
  if (stance == 5) stance = c == (humanSide & 1) ? 0 : 4;
  switch (stance) {
    case 3:
      LoadCpuPatterns(0);
      LoadCpuPatterns(1);
      break;
    case 4:
      SetSideController(c ^ 1, 0);
      break;
    default:
      LoadDummyCpuPatterns();
      break;
  }
}

void ApplyDummyStance(int humanSide, int force) {
  AirRecoveryMode = TrainingSettings.airRecovery;
  DownRecoveryMode = TrainingSettings.groundRecovery;
  // Compares the whole flag byte, not single bits. Control goes to the side opposite the human,
  // and forgetting the last stance makes the next ordinary call apply it again.
  if (PracticeFlags == kPracticeDummyRecord) {
    LastDummyStance = -1;
    SetDummyControl(humanSide ^ 1, humanSide);
    return;
  }
  // Playback is set up again on each call, without the change test below, so every call also
  // rewinds it to the first frame.
  if (TrainingSettings.dummyStance == 5) {
    LastDummyStance = 5;
    SetSideController(0, 0);
    SetSideController(1, 0);
    DummyRecording.playPosition = 0;
    PracticeFlags = kPracticeDummyPlayback;
    return;
  }
  // An unchanged stance is skipped, which avoids loading the pattern files again, unless the
  // caller forces it.
  if (force || TrainingSettings.dummyStance != LastDummyStance) {
    SetDummyControl(humanSide, humanSide);
    LastDummyStance = TrainingSettings.dummyStance;
  }
}

// Counts 60 frames to a second and caps at 99 minutes. For example, 3725 frames gives 1 minute, 2
// seconds and 5 left over, which become 8 hundredths.
PracticeClock FramesToClock(int frames) {
  if (frames < 0) frames = 0;
  if (frames / 3600 >= 100) return {99, 59, 99};
  return {frames / 3600, frames % 3600 / 60, static_cast<int>((frames % 60) * 1.6666666)};
}

namespace {

constexpr int kTextLayer = 511;

void DrawClockText(int x, int y, const char* format, int a, int b, int layer) {
  char text[48];
  std::snprintf(text, sizeof text, format, a, b);
  DrawSysFontText(12, x, 0, y, text, 255, 255, layer, 24, 0, 0);
}

void DrawBoxedBar(int x, int y, int width, int maxWidth) {
  width = std::clamp(width, 0, maxWidth);
  // Fill, black trough and white rim go out from smallest to largest. They share one layer, so
  // this order decides what covers what.
  SubmitColourRect(nullptr, x, y, width, 4, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, kTextLayer);
  SubmitColourRect(nullptr, x - 1, y - 2, maxWidth + 2, 8, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                   kTextLayer);
  SubmitColourRect(nullptr, x - 3, y - 4, maxWidth + 6, 12, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                   kTextLayer);
}

void OpenTrainingMenuRequest() {
  Paused = 1;
  PauseKind = 1;
  PauseOwner = HumanSide;
  TrainingMenuRequest = 1;
  TrainingMenuOpen = 1;
}

}  // namespace

int DrawRecordingStatus() {
  if (TrainingMenuOpen) return 0;
  const int stance = TrainingSettings.dummyStance;
  const int action = TrainingSettings.dummyAction;
  const uint8_t filter = CurrentTextureFilter;
  CurrentTextureFilter = kPracticeLinearFilter;
  if ((stance < 3 || stance > 5) && action >= 1 && action <= 4) {
    // Counts down as the timer rises. At 121 there are 120 frames left, shown as 2"00 with a bar
    // of 90 pixels.
    const int n = std::max(0, 241 - DummyActionTimer);
    PracticeClock c = FramesToClock(n);
    DrawClockText(260, 150, "ACTIONTIME  %01d\"%02d", c.seconds, c.hundredths, kTextLayer);
    DrawBoxedBar(230, 178, static_cast<int>(n / 240.0f * 180.0f), 180);
  }
  if (PracticeFlags & kPracticeDummyControl) {
    const uint32_t position = DummyRecording.playPosition;
    if (PracticeFlags & kPracticePlayback) {
      const uint32_t count = DummyRecording.frameCount;
      DrawSysFontText(12, 80, 0, 80, "DUMMYTIME", 255, 255, kTextLayer, 24, 0, 0);
      PracticeClock at = FramesToClock(static_cast<int>(position));
      PracticeClock length = FramesToClock(static_cast<int>(count));
      DrawClockText(170, 80, "%02d\"%02d", at.seconds, at.hundredths, kTextLayer);
      DrawClockText(212, 80, "/%02d\"%02d", length.seconds, length.hundredths, kTextLayer);
      // The bar grows with the position: 30 of 120 frames gives 120 pixels. An empty recording
      // draws no fill and avoids the division by zero.
      DrawBoxedBar(80, 108, count ? static_cast<int>(static_cast<float>(position) / count * 480.0f) : 0, 480);
    } else if ((PracticeFlags & kPracticeRecording) && GameMode == GameMode::Practice) {
      // A full recording opens the training menu by itself, as the start button would.
      if (DummyRecording.buffer && DummyRecording.frameCount >= kDummyRecordFrames) OpenTrainingMenuRequest();
      DrawSysFontText(12, 80, 0, 80, "DUMMYRECORDING", 255, 255, 460, 24, 0, 0);
      PracticeClock at = FramesToClock(static_cast<int>(position));
      DrawClockText(212, 80, "%02d\"%02d", at.seconds, at.hundredths, kTextLayer);
      // This bar shrinks instead: position 450 of 900 leaves 240 pixels.
      DrawBoxedBar(80, 108, static_cast<int>((1.0f - static_cast<float>(position) / 900.0f) * 480.0f), 480);
    }
  }
  CurrentTextureFilter = filter;
  return 1;
}

int DrawRecordingTimer() {
  if ((PracticeFlags & kPracticeDummyControl) && (PracticeFlags & kPracticePlayback) &&
      GameMode == GameMode::Practice) {
    // Sends playback back to the start once it passes the last recorded frame, so it loops.
    if (!DummyRecording.buffer || DummyRecording.playPosition >= DummyRecording.frameCount)
      DummyRecording.playPosition = 0;
  }
  return 1;
}

void EnterPracticeBattle() {
  // Wraps to 0 at the next step, so the first stepped frame is number 0.
  DummyRecording.playPosition = static_cast<uint32_t>(-1);
  LastDummyStance = -1;
  if (PracticeFlags == 0) ApplyDummyStance(HumanSide, 1);
}

void CheckPracticePause() {
  DrawRecordingStatus();
  if (PracticeFlags) DrawRecordingTimer();
  // The side is tested before it indexes InputRecords. If the full recording above has already
  // paused the battle, the start button is not looked at.
  if (!Paused && HumanSide < 2 && (InputRecords[HumanSide].start & kInputPressed)) OpenTrainingMenuRequest();
  // A non-zero result from the menu skips the training displays for this frame.
  if (Paused && RunTrainingMenu()) return;
  if (TrainingSettings.attackDisplay == 1) DrawTrainingInfo();
  if (TrainingSettings.inputDisplay) DrawInputHistory();
  else ClearInputHistory();
  if (TrainingSettings.statusDisplay) DrawCurrentStateBar();
}
