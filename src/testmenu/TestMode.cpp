#include "testmenu/TestMode.h"

int TickTestMode() { return 1; }
