#pragma once
// The effect commands of the battle objects' frames: spawns, sounds, movement,
// throws and the special commands. Main thread only.
#include <cstdint>

struct BattleObject;
struct FrameEffectCommand;

// Set by an exclusive sound command; cleared at the start of every run.
extern uint8_t VoiceLatch;
// The stage switch and its companion flag the special commands set.
extern int32_t StageSwitch;
extern uint8_t StageSwitchCompanion;

// Runs the current frame's commands -> 0, 1 when skipped.
int RunFrameEffects(BattleObject* object);
// The type-10002 commands of the current frame (built-in effects at an offset).
void RunFrameEffects10002(BattleObject* object);
// One command of any type.
void RunFrameEffect(const FrameEffectCommand& command, BattleObject* object);

void RequestSound(const FrameEffectCommand& command, BattleObject* object);
// The sound command (effect type 9) of number `number` (0 system sound, 1 the
// fighter's bank) playing `sound`.
void RunSoundCommand(BattleObject* object, int number, int sound);
void RunSpecialCommand(const FrameEffectCommand& command, BattleObject* object);
int GrabMove(const FrameEffectCommand& command, BattleObject* grabber);
int GrabMoveEx(const FrameEffectCommand& command, BattleObject* grabber);
int GrabEffect(const FrameEffectCommand& command, BattleObject* grabber);
void SetAttachParams(const FrameEffectCommand& command, BattleObject* object);
void ScatterSpawn(BattleObject* object, const FrameEffectCommand& command);
void ReleaseReaction(int row, BattleObject* thrown, int flags);
void ReleaseHold(BattleObject* grabber, BattleObject* thrown, int time, int flags);
int32_t CurrentMemberOnly(const BattleObject* object, int32_t value);
// Stops every sound of the slot's fighter bank.
void StopFighterBank(int slot);
