#pragma once
// Hit detection: boxes placed on the screen and the contacts between them.
#include <cstdint>

struct BattleObject;
struct FrameBox;

struct HitRect {
  int32_t x0, y0, x1, y1;
};

// STAND-IN: replaced by the hit detection (a box of the owner's frame in screen pixels).
HitRect BoxToScreenRect(const FrameBox* box, const BattleObject* owner);
