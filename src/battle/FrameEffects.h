#pragma once
// The frame-effect commands of the battle objects' frames.
// STAND-IN: replaced by the frame-effect commands, which do nothing here yet.
#include <cstdint>

struct BattleObject;

// Runs the effect list of the object's current frame.
void RunFrameEffects(BattleObject* object);

// STAND-IN: replaced by the frame-effect commands.
// The sound command (effect type 9) of number `number` with the sound given.
void RunSoundCommand(BattleObject* object, int number, int sound);
// STAND-IN: replaced by the frame-effect commands (the end of a throw).
void ReleaseReaction(int row, BattleObject* thrown, int flags);
void ReleaseHold(BattleObject* grabber, BattleObject* thrown, int time, int flags);
