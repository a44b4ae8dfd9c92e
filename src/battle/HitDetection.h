#pragma once
// Hit detection: boxes placed on the screen and the contacts between them.
#include <cstdint>

#include "battle/BattleObject.h"

struct FrameBox;

// x0 <= x1 and y0 <= y1, in screen pixels or world units.
using HitRect = ContactRect;

// STAND-IN: replaced by the hit detection (a box of the owner's frame in screen pixels).
HitRect BoxToScreenRect(const FrameBox& box, const BattleObject* owner);
