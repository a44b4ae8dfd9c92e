#include "battle/BuiltinEffects.h"

int LoadBattleEffectTextures() { return 1; }
void FreeBattleEffectTextures() {}
