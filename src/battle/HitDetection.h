#pragma once
// Hit detection of the battle objects.
// STAND-IN: replaced by the hit detection, which detects nothing here yet.
#include <cstdint>

struct BattleObject;

void DetectClashBoxes(BattleObject* object);
void DetectAttackHits(BattleObject* object);
void DetectThrowHits(BattleObject* object);
BattleObject* FindTouchingObject(int selector, BattleObject* object, int otherSelector, int sideFilter, int passes,
                                 int filter);
void GiveHitStop(int frames, BattleObject* object, int keepLonger);
