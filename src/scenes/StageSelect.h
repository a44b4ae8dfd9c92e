#pragma once
// The stage list of the character select screen and the random stage draw.
#include <cstdint>

// 0 RANDOM, 1-99 a stage of the stage list; the byte copy is what the battle and
// the story player read.
extern int32_t SelectedStage;
extern uint8_t SelectedStageByte;
// Per player slot: 1 when that side may drive the stage list (sides 0 and 1 used).
extern uint8_t SelectInputEnabled[4];

// The panel: scroll offset (-1 to 1, moves toward 0) and fade level (1 hidden, 0 shown).
struct StageListPanel {
  float scroll;
  float fade;
};
extern StageListPanel StageListState;
// Hides the panel (the character select screen's entry).
void HideStageList();

// Stages never drawn at random for two human players, and for the story; both end with -1.
extern const int VersusStageExclusions[];
extern const int StoryStageExclusions[];

// 1 for entry 0 and for every stage whose holder is set.
int IsStageAvailable(int stage);
// One frame of input: 255 a stage is confirmed, -1 the list is left, 0 otherwise.
int UpdateStageList();
// Fades the panel toward shown or hidden and draws it.
void DrawStageList(int shown);
// Alpha of the k-th entry (1-9) above or below the selection at a scroll offset
// and visibility (1 - fade); a row value outside 0-255 gives 0.
int StageRowAlpha(int k, int below, float scroll, float visibility);
// The label of a list entry ("RANDOM", "BG 7", "BG 3 ( not use VS )").
void FormatStageLabel(int stage, char* out, int capacity);
// Sets SelectedStage and its byte to a random available stage outside `exclusions`
// (ending with -1; null: none); stage 1 when there is none.
void PickRandomStage(const int* exclusions);
void PickRandomStoryStage();
void PickRandomVersusStage();
// 0 when the stage is in VersusStageExclusions, else 1.
int IsVersusStage(int stage);
