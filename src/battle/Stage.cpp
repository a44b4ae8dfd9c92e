#include "battle/Stage.h"

void FreeStageData() {}
void FreeStage() {}
void FreeStageList() {}
