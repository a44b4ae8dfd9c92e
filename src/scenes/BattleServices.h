#pragma once
// The screens' records the battle reads and writes: practice flags and settings,
// the practice dummy recording and the side's arcade run as far as the battle's tables
// use it; the HUD's hit messages and life flash come with ComboDisplay.h, the winner
// banner's figures with Banners.h, the story view shake with StoryPlayer.h.
// STAND-IN: replaced by the practice mode and the arcade progress
// screens, which keep these records themselves.
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "battle/StoryBattleTable.h"
#include "scenes/ComboDisplay.h"

// Practice: bit 0 playback running, bit 1 recording, bit 7 dummy control armed.
constexpr uint8_t kPracticePlayback = 1;
constexpr uint8_t kPracticeRecording = 2;
constexpr uint8_t kPracticeDummyControl = 0x80;
extern uint8_t PracticeFlags;

struct TrainingSettingsRecord {
  int32_t dummyStance;        // 0 stand, 1 jump, 2 crouch, 3 computer, 4-5 none
  int32_t dummyAction;        // 1-3 A/B/C every 241 frames, 5-8 A-D on becoming free
  int32_t guardSetting;       // 1-5
  int32_t guardMode;          // 0-2
  int32_t knockOutSetting;    // 4: a hit may knock the dummy out
  int32_t circuitSetting;     // 3: allows circuit mode 5
  int32_t guardQualityFloor;  // 0-4 quarters of GQ_MaxVal
  int32_t throwEscapeTiming;  // 0-6 and above
  int32_t airRecovery;        // 0-4
  int32_t groundRecovery;     // 0-4
  int32_t counterHit;         // 1-5
  int32_t unused12;
  int32_t unused13;
  int32_t critical;  // 1 never, 2 always
  int32_t brace;     // 0 NORMAL, 1 ALL, 2 RANDOM
};
extern TrainingSettingsRecord TrainingSettings;

// One recorded input of a fighter slot.
struct DummySample {
  uint8_t direction;
  uint32_t buttonState;
  uint32_t buttonReleased;
};
struct DummyFrame {
  DummySample slots[4];
};
struct DummyRecordingRecord {
  DynArray* buffer;  // DummyFrame by value; null when none
  int32_t playPosition;
  int32_t frameCount;
};
extern DummyRecordingRecord DummyRecording;

// Appends one zeroed frame (making the buffer when there is none); 0 when memory runs out.
int AppendDummyFrame();
// Writes the slot's sample into the last recorded frame; nothing without a frame.
void RecordDummySample(const DummySample* sample, int slot);
// The sample of a recorded frame, or null (no buffer, frame outside the record).
const DummySample* GetDummySample(int frame, int slot);
void FreeDummyRecording();
// Starts an empty recording of the dummy's input.
void CreateDummyRecording();


// The side's arcade run as the battle's tables use it.
struct SideArcadeRun {
  int32_t stageIndex;
  int32_t exTables;     // 1: the run uses the Ex story tables
  int32_t runFinished;  // 1 finished
  StoryBattleTable table;
};
SideArcadeRun* GetSideArcadeRun(int side);
void ClearSideArcadeRun(int side);
