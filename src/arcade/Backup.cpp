#include "arcade/Backup.h"

void UpdateTotalTime() {}

int GetSettingsGameSpeed(int* speed) { return 0; }
