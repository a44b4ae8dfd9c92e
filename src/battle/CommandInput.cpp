#include "battle/CommandInput.h"

#include "battle/BattleObject.h"
#include "battle/BattlePools.h"

// STAND-IN: replaced by the command input, which reads the command file.
int LoadCommandFile(PlayerSlot* slot, const char* path) { return 0; }

void FreeCommandData(PlayerSlot* slot) {
  if (slot) slot->commandData = nullptr;
}

void TickBraceState(PlayerSlot* slot, int pressed) {}
void TickDamageScale(BattleObject* object) {}
void AgeInputHistory(PlayerSlot* slot) {}
int CheckCancel(BattleObject* object, int cancelClass) { return 0; }
int32_t GetCharaGravityMaxX(const BattleObject* object) { return 1000; }
int32_t GetCharaGravityAddY(const BattleObject* object) { return 150; }

// STAND-IN: replaced by the command input.
void BookMeterCost(int32_t cost, BattleObject* object) {}

bool IsInBreak(const BattleObject* object) {
  const BattleObject* f = GetControllingFighter(const_cast<BattleObject*>(object));
  return f && f->breakTimer != 0 && f->breakSuspended == 0;
}

float GetCommandGuard(const PlayerSlot* slot, int index) { return 1.0f; }
int32_t GetCommandSPCritical(const PlayerSlot* slot) { return 0; }
int32_t GetCommandKoRareVoice(const PlayerSlot* slot) { return 0; }
void ReduceDamageScale(BattleObject* object, float amount) {}
