#pragma once
// Player input records.
// STAND-IN: no input; the real records replace it.

void ClearPadRecords();
void SamplePads();
int IsTestSwitchOn();
