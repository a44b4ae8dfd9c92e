#include "battle/CommandInput.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the command input, which reads the command file.
int LoadCommandFile(PlayerSlot* slot, const char* path) { return 0; }

void FreeCommandData(PlayerSlot* slot) {
  if (slot) slot->commandData = nullptr;
}
