#pragma once
// The practice overlays of the human side's current fighter: the info panel
// (combo figures and frame ranges), the input history and the state bar.
#include <cstdint>

struct BattleObject;
struct Kvt6Frame;

struct FrameRangeTracker {
  int32_t state;  // 0 idle, 10 running
  int32_t start;
  int32_t end;  // the last frame, or the armour value
};
constexpr int32_t kTrackerRunning = 10;
extern int32_t TrainingFrameCounter;
// Strike, throw, no hurt box, super armour.
extern FrameRangeTracker TrainingTrackers[4];
// One tracker step for whether its condition holds this frame.
void StepFrameRangeTracker(FrameRangeTracker* tracker, bool holds, int32_t value);
// The four trackers of the fighter, then the frame counter.
void UpdateTrainingFrameRanges(const BattleObject* fighter);
// The nine info lines (each up to 63 bytes, Shift-JIS) and their colours.
struct TrainingInfoLines {
  char text[9][64];
  uint32_t colour[9];
};
void FormatTrainingInfo(const BattleObject* fighter, int side, TrainingInfoLines* out);
int DrawTrainingInfo();

int CountHurtBoxes(const Kvt6Frame& frame);
uint32_t GetFighterStateFlags(const BattleObject* fighter);
void DrawStateBar(int width, int x, int y, int height, uint32_t flags);
void DrawCurrentStateBar();

struct TrainingInputRow {
  int32_t direction;
  uint32_t buttons;
  int32_t holdFrames;
  uint32_t stateFlags;
};
constexpr int kInputHistoryRows = 32;
constexpr int kInputHistoryShown = 13;
struct TrainingInputHistoryRecord {
  TrainingInputRow rows[kInputHistoryRows];  // newest first
  int32_t count;
  int32_t gap;
  int32_t idle;
};
extern TrainingInputHistoryRecord TrainingInputHistory;
void PushInputHistoryRow(uint32_t buttons, int32_t direction, uint32_t stateFlags);
// Count 0, gap flag 1, idle counter 9999999.
void ClearInputHistory();
void DrawInputHistory();

// The human side's current member, or null.
BattleObject* PracticeFighter();
