#include "battle/HitDetection.h"

// STAND-IN: replaced by the hit detection.
HitRect BoxToWorldRect(const FrameBox* box, const BattleObject* owner) { return HitRect{0, 0, 0, 0}; }
