#include "Dxtools/CellTextureCache.h"

void AgeCellTextures() {}
