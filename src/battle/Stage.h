#pragma once
// The stage list and the held stage.
// STAND-IN: replaced by the stage list, stage data and loading; holds and frees
// nothing.

// Frees the expanded stage; the held stage stays selected.
void FreeStageData();
// Frees the expanded stage and forgets the held one.
void FreeStage();
// Frees the stage list.
void FreeStageList();

// STAND-IN: replaced by the stage list
// The 100 stage-list holders (entry 0 the random choice); null: not available.
#include <cstdint>
struct StageListEntry {
  char DataFile[33];
  int32_t InfoFile;
  int32_t IsSelectAble;
  int32_t IsGiantStage;
  float StageColorVal;
};
constexpr int kStageListSlots = 100;
extern StageListEntry* StageListEntries[kStageListSlots];
