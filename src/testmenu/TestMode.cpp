#include "testmenu/TestMode.h"

void StartTestMode() {}
int TickTestMode() { return 1; }
void StopTestMode() {}
