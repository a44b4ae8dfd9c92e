#pragma once
// Hit detection: boxes placed on the screen and the contacts between them.
#include <cstdint>

#include "battle/BattleObject.h"

struct FrameBox;

// x0 <= x1 and y0 <= y1, in screen pixels or world units.
using HitRect = ContactRect;

// STAND-IN: replaced by the hit detection (a box of the owner's frame in screen pixels).
HitRect BoxToScreenRect(const FrameBox& box, const BattleObject* owner);

// STAND-IN: replaced by the hit detection (box queries and hit-stop).
// Selectors of box sets: 0 attack, 1 push, 2 hurt, 3 + n special box n.
constexpr int kBoxesSpecialFirst = 3;
BattleObject* FindTouchingObject(int selector, const BattleObject* object, int otherSelector, int sideFilter,
                                 int passes, int filter);
int SpecialBoxesTouch(const BattleObject* a, const BattleObject* b);
void SetHitStop(int frames, BattleObject* object, int keepLonger);
