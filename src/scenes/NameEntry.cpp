#include "scenes/NameEntry.h"

void InitNameEntry() {}
void FreeNameEntry() {}
