#pragma once
// The battle HUD's shared sheets and the per-player pictures.
// STAND-IN: replaced by the battle HUD gauges and player textures; loads and frees
// nothing.

// -> 1.
int LoadHudTextures();
void FreeHudTextures();
// Per-player HUD pictures (face, colour swatch, cut-ins).
int LoadPlayerHudTextures(int player, int chara, int colour);
void FreePlayerHudTextures(int player);
void FreeAllPlayerHudTextures();

#include "Dxtools/D3D_Tools.h"
// STAND-IN: replaced by the battle HUD gauges and player textures; no cut-in is
// loaded, so every holder is empty.
TextureHandle GetCutInTexture(int slot, int index);
