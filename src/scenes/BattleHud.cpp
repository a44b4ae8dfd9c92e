#include "scenes/BattleHud.h"

int LoadHudTextures() { return 1; }
void FreeHudTextures() {}
void FreePlayerHudTextures(int player) {}
