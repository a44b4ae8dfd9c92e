/*
 * Defines two recording calls with empty bodies that change no state.
 */
#include "scenes/PracticeDummy.h"

void FreeDummyRecording() {}
void CreateDummyRecording() {}
