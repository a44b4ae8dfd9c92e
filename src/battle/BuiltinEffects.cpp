#include "battle/BuiltinEffects.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the built-in effects.

int SpawnParticleEffect(int type, int32_t x, int32_t y, int facing) {
  return 0;
}
