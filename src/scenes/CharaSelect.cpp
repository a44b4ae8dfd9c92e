#include "scenes/CharaSelect.h"

#include "Dxtools/AppUtil.h"
#include "battle/CharaList.h"
#include "scenes/SceneManager.h"

int CharaSelectFrame() {
  SceneEnterFlag = 0;
  return 0;
}

// STAND-IN: replaced by the character select screen's colour rules and random pick.
int PickRandomCharacter() {
  int numbers[kCharaListSlots];
  int count = 0;
  for (int i = 0; i < kCharaListSlots; ++i) {
    if (GetCharaListEntry(i)) numbers[count++] = i;
  }
  if (count == 0) return 0;
  int r = NextRandom() % count;
  return numbers[r < 0 ? -r : r];
}

int FindFreeColour(int colour, int side) {
  (void)side;
  return colour >= 0 && colour < 36 ? colour : 0;
}

int PickRandomColour(int side) {
  int r = NextRandom() % 36;
  return FindFreeColour(r < 0 ? -r : r, side);
}
