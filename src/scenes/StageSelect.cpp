/*
 * Lets a menu step through the stage list on player input, shows the list as a fading, scrolling
 * panel, and picks random stages outside an exclusion list. UpdateStageList moves SelectedStage
 * and sets the scroll offset in StageListState; DrawStageList eases that offset and the fade a
 * little on each call, so it has to run once per frame. A stage can be confirmed only after the
 * drawing has brought the fade to 0. The random pick sets SelectedStageByte along with
 * SelectedStage, while list input leaves the byte alone.
 */
#include "scenes/StageSelect.h"

#include <cstdio>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/PlayerInput.h"
#include "app/SysFont.h"
#include "battle/Stage.h"

int32_t SelectedStage = 0;
uint8_t SelectedStageByte = 0;
uint8_t SelectInputEnabled[4] = {};
StageListPanel StageListState = {0.0f, 1.0f};

const int VersusStageExclusions[] = {3, 4, 18, 20, 21, 23, 26, 31, 32, 43, 44,
                                     47, 49, 50, 51, 52, 54, 55, 57, 58, 99, -1};
const int StoryStageExclusions[] = {57, 58, 99, -1};

namespace {

constexpr int kSoundScroll = 150;
constexpr int kSoundConfirm = 151;
constexpr uint32_t kConfirmButtons = (1u << 0) | (1u << 2) | (1u << 3);
constexpr uint32_t kBackButton = 1u << 1;
constexpr int kListY = 200;
constexpr int kRowHeight = 22;
constexpr float kRowAlphaStep = 28.33f;

bool InList(const int* list, int stage) {
  for (const int* p = list; p && *p != -1; ++p) {
    if (*p == stage) return true;
  }
  return false;
}

// Corrects a step of one past either end: -1 becomes the last entry and kStageListSize becomes 0.
int Wrap(int stage) { return stage < 0 ? kStageListSize - 1 : stage >= kStageListSize ? 0 : stage; }

// The next available stage from `stage` in the direction of `step`, with wrap.
int StepStage(int stage, int step) {
  // This ends because entry 0 counts as available, so the walk stops there at the latest.
  do {
    stage = Wrap(stage + step);
  } while (!IsStageAvailable(stage));
  return stage;
}

void DrawLabel(int stage, int y, int alpha) {
  char label[40];
  FormatStageLabel(stage, label, sizeof label);
  DrawSysFontText(16, 96, 0, y, label, 255, alpha, 231, 20, 0, 0);
}

}  // namespace

void HideStageList() { StageListState.fade = 1.0f; }

// With scroll 0 and visibility 1, row 1 gets 28.33 x 8, cut to 226, and row 9 gets 0, so the list
// fades out away from the selection.
int StageRowAlpha(int k, int below, float scroll, float visibility) {
  float value = kRowAlphaStep * static_cast<float>(9 - k) + (below ? kRowAlphaStep : -kRowAlphaStep) * scroll;
  if (value < 0.0f || value > 255.0f) value = 0.0f;
  return static_cast<int>(visibility * value);
}

int IsStageAvailable(int stage) {
  if (stage == 0) return 1;
  return stage > 0 && stage < kStageListSize && StageList[stage] != nullptr;
}

int UpdateStageList() {
  for (int s = 0; s < 2; ++s) {
    if (!SelectInputEnabled[s]) continue;
    uint8_t direction = 0;
    uint32_t pressed = 0;
    ReadMenuInput(&InputRecords[s], &direction, &pressed, nullptr, 0);
    int step = (direction & 0x0F) == 8 ? -1 : (direction & 0x0F) == 2 ? 1 : 0;
    if (step != 0) {
      SelectedStage = StepStage(SelectedStage, step);
      // After a step down the offset is -1, so the new selection is first drawn at 200 + 22 = 222,
      // the row it already had, and then slides up to 200.
      StageListState.scroll = static_cast<float>(-step);
      RequestSound(kSoundScroll);
    }
    if (StageListState.fade == 0.0f && (pressed & kConfirmButtons)) {
      RequestSound(kSoundConfirm);
      return 255;
    }
    if (pressed & kBackButton) return -1;
  }
  return 0;
}

void FormatStageLabel(int stage, char* out, int capacity) {
  if (stage == 0) std::snprintf(out, capacity, "RANDOM");
  else if (IsVersusStage(stage)) std::snprintf(out, capacity, "BG %d", stage);
  else std::snprintf(out, capacity, "BG %d ( not use VS )", stage);
}

void DrawStageList(int shown) {
  StageListPanel& p = StageListState;
  if (shown) {
    // The constant part makes the fade reach its end. A proportional step alone would only come
    // closer and closer, and confirming a stage needs exactly 0.
    p.fade -= p.fade * 0.0625f + 0.01f;
    if (!(p.fade > 0.0f)) p.fade = 0.0f;
  } else {
    p.fade += p.fade * 0.125f + 0.01f;
    if (!(p.fade < 1.0f)) p.fade = 1.0f;
  }
  if (p.scroll > 0.0f) p.scroll = p.scroll > 0.1f ? p.scroll - 0.1f : 0.0f;
  else if (p.scroll < 0.0f) p.scroll = p.scroll < -0.1f ? p.scroll + 0.1f : 0.0f;
  if (p.fade == 1.0f) return;

  float v = 1.0f - p.fade;
  float centre = kListY - kRowHeight * p.scroll;
  DrawLabel(SelectedStage, static_cast<int>(centre), static_cast<int>(v * 255.0f));
  SubmitColourRect(nullptr, 64, kListY, 32, 20, 0x00FFFFFFu, 0xFFFFFFFFu, 0x00FFFFFFu, 0xFFFFFFFFu, 487);
  SubmitColourRect(nullptr, 96, kListY, 320, 20, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 487);
  SubmitColourRect(nullptr, 416, kListY, 32, 20, 0xFFFFFFFFu, 0x00FFFFFFu, 0xFFFFFFFFu, 0x00FFFFFFu, 487);
  int above = SelectedStage, below = SelectedStage;
  for (int k = 1; k <= 9; ++k) {
    above = StepStage(above, -1);
    below = StepStage(below, 1);
    DrawLabel(above, static_cast<int>(centre - kRowHeight * k), StageRowAlpha(k, 0, p.scroll, v));
    DrawLabel(below, static_cast<int>(centre + kRowHeight * k), StageRowAlpha(k, 1, p.scroll, v));
  }
  uint32_t shade = static_cast<uint32_t>(v * 100.0f) << 24;
  SubmitColourRect(nullptr, 0, 0, 640, 480, shade, shade, shade, shade, 486);
}

void PickRandomStage(const int* exclusions) {
  // Set first, so that an empty candidate list leaves stage 1 in both the number and its byte.
  SelectedStage = 1;
  SelectedStageByte = 1;
  int stages[kStageListSize];
  int count = 0;
  for (int s = 1; s < kStageListSize; ++s) {
    if (IsStageAvailable(s) && !InList(exclusions, s)) stages[count++] = s;
  }
  if (count == 0) return;
  // Unsigned arithmetic keeps the index within 0 to count - 1 even for a negative random number.
  int pick = stages[static_cast<unsigned>(NextRandom()) % static_cast<unsigned>(count)];
  SelectedStage = pick;
  SelectedStageByte = static_cast<uint8_t>(pick);
}

void PickRandomStoryStage() { PickRandomStage(StoryStageExclusions); }
void PickRandomVersusStage() { PickRandomStage(VersusStageExclusions); }

int IsVersusStage(int stage) { return InList(VersusStageExclusions, stage) ? 0 : 1; }
