#include "battle/BuiltinEffects.h"

#include "battle/BattleObject.h"
#include "scenes/Banners.h"

// STAND-IN: replaced by the built-in effect spawners and effect textures.

int LoadBattleEffectTextures() {
  LoadBannerTargets();
  return 1;
}
void FreeBattleEffectTextures() {
  FreeBannerTargets();
}

int SpawnParticleEffect(int type, int32_t x, int32_t y, int facing) { return 0; }

// STAND-IN: replaced by the built-in effect spawners.
int SpawnBuiltinEffect(BattleObject* owner, int number, const int32_t* block, int facing) { return 0; }
// STAND-IN: replaced by the built-in effect spawners and effect textures (the texture loads with them).
TextureHandle EFF00 = nullptr;
int SpawnBuiltinEffect(int number, int32_t x, int32_t y, const int32_t params[12], int facing) { return 0; }
int SpawnBurstEffect(int number, int32_t x, int32_t y, int facing) { return 0; }
// STAND-IN: replaced by the built-in effect spawners.
#include "battle/BattleState.h"
int SpawnBurstEffect(int number, int facing, const int32_t* block) {
  if (number == 256 || number == 253) PreFightLock = 0;
  return 0;
}
