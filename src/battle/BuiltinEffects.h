#pragma once
// The battle's built-in effect textures and the banners they bring, loaded once at
// start-up and freed at exit.
// STAND-IN: replaced by the built-in effect spawners and effect textures; loads and
// frees nothing.

// -> 1.
int LoadBattleEffectTextures();
void FreeBattleEffectTextures();
