#pragma once
// Practice battles: the settings the menu edits, the input-record switch, the
// dummy's stance and the dummy recording with its on-screen countdowns. The battle
// calls EnterPracticeBattle on entry, CheckPracticePause from its pause check and
// StepDummyRecording from its control pass.
#include <cstdint>

#include "Dxtools/AppUtil.h"

// The texture filter of the practice texts.
constexpr uint8_t kPracticeLinearFilter = 2;

// PracticeFlags: bit 0 playback, bit 1 recording, bit 7 only the dummy side.
constexpr uint8_t kPracticePlayback = 1;
constexpr uint8_t kPracticeRecording = 2;
constexpr uint8_t kPracticeDummyControl = 0x80;
constexpr uint8_t kPracticeDummyRecord = 0x82;
constexpr uint8_t kPracticeDummyPlayback = 0x81;
extern uint8_t PracticeFlags;

// Seventeen values in the menu's order, each an index into its row's captions.
struct TrainingSettingsRecord {
  int32_t dummyStance;        // e_status: STAND JUMP CROUCH CPU MANUAL DUMMY
  int32_t dummyAction;        // e_action: OFF, ACTION A-D, RECOVER A-D
  int32_t guardSetting;       // e_defence
  int32_t guardMode;          // e_defencetype
  int32_t knockOutSetting;    // life: 4 NO RECOVER
  int32_t circuitSetting;     // magiccircuit: 3 UNLIMITED
  int32_t guardGauge;         // guardgauge
  int32_t guardQualityFloor;  // guardquality
  int32_t airRecovery;        // airrecover
  int32_t groundRecovery;     // downrecover
  int32_t counterHit;         // counterhit
  int32_t throwEscapeTiming;  // throwrecover
  int32_t brace;              // reducedamage
  int32_t critical;           // criticalhit: 0 ON, 1 OFF
  int32_t statusDisplay;
  int32_t inputDisplay;
  int32_t attackDisplay;  // 0 OFF, 1 COMBO, 2 HIT SKILL
};
constexpr int kTrainingSettingCount = 17;
extern TrainingSettingsRecord TrainingSettings;
// The setting at its menu position (0-16), or null.
int32_t* TrainingSettingAt(int index);

// One fighter's input of a frame; twelve bytes.
struct DummySample {
  uint8_t direction;
  uint32_t buttonState;
  uint32_t buttonReleased;
};
static_assert(sizeof(DummySample) == 12);
constexpr int kDummySlots = 4;
struct DummyFrame {
  DummySample slots[kDummySlots];
};
constexpr uint32_t kDummyRecordFrames = 900;
struct DummyRecordingRecord {
  DynArray* buffer;       // DummyFrame by value, 901 elements; null when none
  uint32_t playPosition;  // advanced every battle frame
  uint32_t frameCount;    // recorded frames
};
extern DummyRecordingRecord DummyRecording;

extern int32_t LastDummyStance;   // -1: none applied
extern int32_t DummyActionTimer;  // the ENEMY ACTION frame counter
extern int32_t DummyRecordingDone;

// Frees any recording and makes an empty one of 901 frames (none when memory runs out).
void CreateDummyRecording();
void FreeDummyRecording();
// Adds one recorded frame and clears the one after it; 0 without a recording or
// once 900 frames are held.
int AppendDummyFrame();
// The control pass: a frame appended while recording, the play position advanced
// unless recording without a recording.
void StepDummyRecording();
// Writes the slot's sample into the last recorded frame; nothing without a frame
// or for a slot outside 0-3.
void RecordDummySample(const DummySample* sample, int slot);
// The sample of a recorded frame, or null (no recording, frame not recorded, bad slot).
const DummySample* GetDummySample(uint32_t frame, int slot);

void ApplyDummyStance(int humanSide, int force);
void SetDummyControl(int controlledSide, int humanSide);
void LoadDummyCpuPatterns();

struct PracticeClock {
  int minutes, seconds, hundredths;
};
PracticeClock FramesToClock(int frames);
// 0 while the practice menu is open, else 1; opens the menu once 900 frames are recorded.
int DrawRecordingStatus();
// Loops the playback; -> 1.
int DrawRecordingTimer();

// The battle's entry in practice mode.
void EnterPracticeBattle();
// The battle's pause check in practice mode.
void CheckPracticePause();
