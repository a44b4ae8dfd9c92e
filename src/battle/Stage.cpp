#include "battle/Stage.h"

void FreeStageData() {}
void FreeStage() {}
void FreeStageList() {}

// STAND-IN: replaced by the stage list
StageListEntry* StageListEntries[kStageListSlots] = {};
