#include "scenes/PracticeDummy.h"

void FreeDummyRecording() {}
