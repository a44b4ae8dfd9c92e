#include "app/PlayerInput.h"

void ClearPadRecords() {}
void SamplePads() {}
int IsTestSwitchOn() { return 0; }
