#include "scenes/Banners.h"

void LoadKoTextures() {}
void FreeKoTextures() {}
