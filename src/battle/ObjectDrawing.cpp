#include "battle/ObjectDrawing.h"

#include "battle/BattleObject.h"

// STAND-IN: replaced by the object drawing.

int GetPartsPoint(const BattleObject* object, int index, int32_t* x, int32_t* y) {
  if (x) *x = 0;
  if (y) *y = 0;
  return 0;
}

// STAND-IN: replaced by the object drawing.
void DrawBattleObject(BattleObject* object) {}
