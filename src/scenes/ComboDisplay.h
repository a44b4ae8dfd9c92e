#pragma once
// Beside the gauges: each side's combo log (panels with the hit count and damage of
// a combo that slide in and fall away), its column of six hit messages, the status
// icon in its bottom corner and the side banner. The battle pushes the messages and
// sets the status icon's kind; the HUD animates and draws them once a battle frame.
#include <cstdint>

constexpr int kHitMessages = 6;
constexpr int kHitMessageKinds = 18;

struct HitMessageEntry {
  uint8_t id;
  int16_t state;  // 0 idle, 1 pushed, 2 sliding in, 10 resting, 50 fading
  int16_t timer;
  int16_t x;
  int16_t y;
  int16_t moveTimer;  // frames left of the rise after a push
  int32_t alpha;
};

struct HitMessageQueueRecord {
  HitMessageEntry entries[kHitMessages];  // entry 0 the newest
  // The status icon: kind (set by the damage rules, 0 none) and count.
  int32_t counters[2];
  int16_t iconTimer;
};
extern HitMessageQueueRecord HitMessageQueue[2];

// The battle sets a side's life flash to 24 when a fighter of the side loses life to
// a hit or a grab and clears it every round; the HUD counts it down.
struct HudSideStateRecord {
  int32_t lifeFlash;
};
extern HudSideStateRecord HudSideState[2];

// Entries 0-4 move to 1-5 (the oldest is dropped), each with a move timer of 8;
// entry 0 takes the id with state 1. Sides other than 0 and 1 are ignored.
void PushHitMessage(int side, int id);
// Both queues with their status icons, and both banner counters.
void ResetHitMessages();

// 1 when no fighter of the side counts as hit (held by a throw, or in a reaction);
// 0 on slow-motion frames the objects do not advance.
int IsSideFreeOfHits(int side);
// The same over every other side.
int AreOpponentsFreeOfHits(int side);

// One frame: records, animation and drawing.
void UpdateComboDisplay();
void UpdateComboRecords();
void AnimateComboLog();
void AnimateHitMessages();
void TickStatusIcons();
void DrawComboLog();
void DrawSideBanner();
void DrawHitMessages();
void DrawStatusIcons();
// Mode 0 a hit count (at most 999), mode 1 a damage value; other modes draw nothing.
void DrawHudNumber(int value, int framesSinceChange, int alpha, int mode, int x, int y);
