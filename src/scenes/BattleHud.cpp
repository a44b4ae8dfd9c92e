#include "scenes/BattleHud.h"

int LoadHudTextures() { return 1; }
void FreeHudTextures() {}
int LoadPlayerHudTextures(int player, int chara, int colour) { return 1; }
void FreePlayerHudTextures(int player) {}
void FreeAllPlayerHudTextures() {}

// STAND-IN: replaced by the battle HUD gauges and player textures.
TextureHandle GetCutInTexture(int slot, int index) { return nullptr; }
