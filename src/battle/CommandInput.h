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

struct BattleObject;

// Per-frame steps of the object update.
void TickBraceState(PlayerSlot* slot, int pressed);
void TickDamageScale(BattleObject* object);
// Makes all recorded input of a slot's history stale.
void AgeInputHistory(PlayerSlot* slot);
// 1 when the object may cancel into an action of the class.
int CheckCancel(BattleObject* object, int cancelClass);
// The fighter's air speed limit and gravity from its command file (1000 and 150
// without one).
int32_t GetCharaGravityMaxX(const BattleObject* object);
int32_t GetCharaGravityAddY(const BattleObject* object);

// STAND-IN: replaced by the command input.
// Books a move's meter cost for PayPendingMeterCost.
void BookMeterCost(int32_t cost, BattleObject* object);
// The fighter (with team rules its side's current member) is in break: its break
// timer runs and is not suspended.
bool IsInBreak(const BattleObject* object);
// The command file's Guard factor `index` (0-3) of the slot; 1.0 without command data.
float GetCommandGuard(const PlayerSlot* slot, int index);
// The command file's SPCritical and KoRareVoice of the slot; 0 without command data.
int32_t GetCommandSPCritical(const PlayerSlot* slot);
int32_t GetCommandKoRareVoice(const PlayerSlot* slot);
// Lowers the fighter's damage scale by `amount` (not below 0.05).
void ReduceDamageScale(BattleObject* object, float amount);
