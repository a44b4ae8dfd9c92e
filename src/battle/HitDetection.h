#pragma once
// Hit detection: boxes as rectangles on the screen and in the world.
// STAND-IN: replaced by the hit detection; every rectangle is empty.
#include <cstdint>

struct BattleObject;
struct FrameBox;

// x0 <= x1 and y0 <= y1, in screen pixels or world units.
struct HitRect {
  int32_t x0, y0, x1, y1;
};

// A box of the owner's frame in world units.
HitRect BoxToWorldRect(const FrameBox* box, const BattleObject* owner);
