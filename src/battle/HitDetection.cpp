#include "battle/HitDetection.h"

// STAND-IN: replaced by the hit detection.
HitRect BoxToScreenRect(const FrameBox& box, const BattleObject* owner) { return {}; }
