#pragma once
// Drawing of the battle objects and their parts points.
// STAND-IN: replaced by the object drawing, which do nothing here yet.
#include <cstdint>

struct BattleObject;

// The world position of a parts placement's joint point; 1 when there is one.
int GetPartsPoint(const BattleObject* object, int index, int32_t* x, int32_t* y);

// STAND-IN: replaced by the object drawing.
void DrawBattleObject(BattleObject* object);
