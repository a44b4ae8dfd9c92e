#pragma once
// A fighter's command file (its move list and system parameters) and the command
// input that reads it.
// STAND-IN: replaced by the command input, which reads the command file.
#include <cstdint>

struct PlayerSlot;

// A fighter's move list and system parameters; null in a slot when none is loaded.
struct CommandData;

// Loads the command file at `path` into the slot; 1 when loaded (nothing loads yet).
int LoadCommandFile(PlayerSlot* slot, const char* path);
// Frees the slot's command data and clears its pointer.
void FreeCommandData(PlayerSlot* slot);
