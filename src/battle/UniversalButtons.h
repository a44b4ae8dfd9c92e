#pragma once
// The button actions every fighter shares outside its move list.
#include <cstdint>

struct BattleObject;
struct PlayerSlot;

// STAND-IN: replaced by the universal button actions; 1 when the frame was handled.
int RunUniversalButtons(PlayerSlot* slot, BattleObject* object);
