#pragma once
// Hit detection: the boxes of a frame as rectangles on the battle screen or in the
// world, the strike, throw and clash contacts of the collision pass, the pushing
// apart of overlapping bodies, hit-stop and the box queries of the conditions and
// commands. It applies nothing: the hit pass of the next frame applies the contacts
// recorded here. Main thread only.
#include <cstdint>

#include "battle/BattleObject.h"

struct FrameAttack;
struct FrameBox;
struct PlayerSlot;

// x0 <= x1 and y0 <= y1, in screen pixels or world units.
using HitRect = ContactRect;

// Box set selectors.
constexpr int kBoxesAttack = 0;
constexpr int kBoxesPush = 1;
constexpr int kBoxesHurt = 2;
// Selector of special box n.
constexpr int kBoxesSpecialFirst = 3;
constexpr int SpecialBoxSelector(int n) { return n + kBoxesSpecialFirst; }
constexpr int kBoxesClash = SpecialBoxSelector(2);

// Rectangles a contact scan holds: only the first eight boxes of a set count.
constexpr int kScanRects = 8;
constexpr int kClashHitStop = 16;
constexpr int kClashMeter = 200;
constexpr int kClashSpark = 5;

// A walk over the present boxes of one box set.
struct BoxSetCursor {
  int32_t next;
  int32_t count;
  const BattleObject* owner;
  FrameBox* const* first;
};

HitRect BoxToScreenRect(const FrameBox& box, const BattleObject* owner);
HitRect BoxToWorldRect(const FrameBox& box, const BattleObject* owner);
int IntersectRects(const HitRect& a, const HitRect& b, HitRect* out);
int PointInRect(const HitRect& rect, int32_t x, int32_t y);

int OpenBoxSet(BoxSetCursor* cursor, int selector, const BattleObject* object);
// The next present box, or null at the end.
const FrameBox* NextBox(BoxSetCursor* cursor);
// Every present box of the set as a screen rectangle, in slot order, at most
// kScanRects; the count.
int BoxSetToRects(BoxSetCursor* cursor, HitRect* rects);
int BoxSetTouchesRects(BoxSetCursor* cursor, const HitRect* rects, int count, HitRect* out);
int SpecialBoxesTouch(const BattleObject* a, const BattleObject* b);
bool AttackMatchesFilter(const FrameAttack* attack, int code);
BattleObject* FindTouchingObject(int selector, const BattleObject* object, int otherSelector, int sideFilter,
                                 int passes, int filter);

bool WhiffConditionsPass(int32_t ATGD, int stance, int heldByThrow, int32_t reactionTimer, int guarding);
PlayerSlot* ThrowCandidate(int index, const BattleObject* thrower);

void DetectAttackHits(BattleObject* object);
void DetectThrowHits(BattleObject* object);
int DetectClashBoxes(BattleObject* object);
int DetectAttackClash(BattleObject* object);
void ApplyClash(BattleObject* from, BattleObject* to);
// Draws a point of the rectangle from the global random stream (x first).
void RandomPointInRect(const HitRect& rect, int32_t* x, int32_t* y);
void SpawnClashSpark(BattleObject* owner, const HitRect& rect);

void SeparateBodies(BattleObject* object);
void PushApart(int32_t w, BattleObject* other, BattleObject* self);
int32_t MaxDistanceCorrection(BattleObject* object);

void SetHitStop(int frames, BattleObject* object, int keepLonger);
void GiveHitStop(int frames, BattleObject* object, int keepLonger);
