#include "scenes/BattleHud.h"

int LoadHudTextures() { return 1; }
void FreeHudTextures() {}
int LoadPlayerHudTextures(int player, int chara, int colour) { return 1; }
void FreePlayerHudTextures(int player) {}
void FreeAllPlayerHudTextures() {}
