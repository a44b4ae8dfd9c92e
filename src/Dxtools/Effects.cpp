#include "Dxtools/Effects.h"

void ClearEffectBindings() {}
