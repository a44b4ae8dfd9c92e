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
