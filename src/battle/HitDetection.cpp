#include "battle/HitDetection.h"

// STAND-IN: replaced by the hit detection.
HitRect BoxToScreenRect(const FrameBox& box, const BattleObject* owner) { return {}; }

// STAND-IN: replaced by the hit detection.
BattleObject* FindTouchingObject(int selector, const BattleObject* object, int otherSelector, int sideFilter,
                                 int passes, int filter) {
  return nullptr;
}
int SpecialBoxesTouch(const BattleObject* a, const BattleObject* b) { return 0; }
void SetHitStop(int frames, BattleObject* object, int keepLonger) {}
