/*
 * Turns the battle's hit data into the combo panels, hit messages, status icons and banners at the
 * screen's sides. UpdateComboDisplay runs once a frame: it refreshes the combo records, advances
 * the animations and then draws from the state they leave behind. That state lives in SideRecords
 * and HitMessageQueue, which the battle code also writes, so each animation is a small state
 * machine stored in the entry itself. While the game is paused the animations stand still but
 * drawing goes on.
 */
#include "scenes/ComboDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "battle/BattlePools.h"
#include "battle/DamageGauges.h"
#include "scenes/BattleHud.h"

HitMessageQueueRecord HitMessageQueue[2] = {};
HudSideStateRecord HudSideState[2] = {};

namespace {

constexpr int kComboLayer = 706;
constexpr int kIconLabelLayer = 707;
constexpr int kPanelWidth = 276;

struct MessageRect {
  int16_t x, y, w, h;
};
// Message id -> rectangle in sys_combo00; the table ends with source x -1.
constexpr MessageRect kMessageRects[kHitMessageKinds + 1] = {
    {208, 160, 88, 24},  {88, 112, 64, 24},   {152, 112, 88, 24}, {272, 96, 96, 24},  {240, 112, 80, 24},
    {320, 112, 64, 24},  {384, 112, 128, 24}, {56, 136, 120, 24}, {208, 160, 176, 24}, {280, 136, 120, 24},
    {296, 160, 104, 24}, {104, 160, 104, 24}, {176, 136, 104, 24}, {400, 136, 104, 24}, {0, 160, 104, 24},
    {0, 112, 88, 24},    {0, 136, 56, 24},    {352, 184, 128, 24}, {-1, 0, 0, 0},
};

TextureHandle ComboSheet(int n) { return HudComboSheets[n]; }

uint32_t White(int alpha) { return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | 0xFFFFFFu; }

// A fighter that counts as hit: active, not excluded from the hit checks, and held
// by a throw or in a reaction that is not a fresh guard.
bool CountsAsHit(const PlayerSlot& s) {
  const BattleObject& o = s.object;
  if (!s.active || o.kind != kObjectFighter || (o.roundEndFlags & 0x10)) return false;
  // Tested before the reaction timer, so a fighter held by a throw counts even when no reaction is
  // running.
  if (o.heldByThrow) return true;
  if (o.reactionTimer == 0) return false;
  return !(o.guarding && o.guardCount == 0);
}

template <typename Pred>
int NoFighterHit(Pred onSide) {
  // A skipped frame answers 0 although nobody may be hit, so UpdateComboRecords does not take it
  // for the end of a combo. A 0 is therefore no proof of a hit.
  if (IsSlowMotionSkipFrame()) return 0;
  for (const PlayerSlot& s : PlayerSlots)
    if (onSide(s.object.side) && CountsAsHit(s)) return 0;
  return 1;
}

// Stops at the maximum instead of wrapping. A negative idle count would read as less than 6 in
// DrawHudNumber and light the digits up again.
void Count(int16_t& v) {
  if (v < INT16_MAX) ++v;
}

}  // namespace

// Copies from the oldest entry down so that each one is read before it is overwritten. An id of -1
// is stored as 255, which DrawHitMessages skips.
void PushHitMessage(int side, int id) {
  if (side < 0 || side > 1) return;
  HitMessageEntry* entries = HitMessageQueue[side].entries;
  for (int i = kHitMessages - 1; i > 0; --i) {
    entries[i] = entries[i - 1];
    entries[i].moveTimer = 8;
  }
  entries[0] = {};
  entries[0].id = static_cast<uint8_t>(id);
  entries[0].state = 1;
}

void ResetHitMessages() {
  std::memset(HitMessageQueue, 0, sizeof HitMessageQueue);
  SideRecords[0].counterDisplay = SideRecords[1].counterDisplay = 0;
}

int IsSideFreeOfHits(int side) {
  return NoFighterHit([side](int s) { return s == side; });
}

int AreOpponentsFreeOfHits(int side) {
  return NoFighterHit([side](int s) { return s != side; });
}

// Runs per active fighter, not per side, so a side with two active fighters is handled twice in a
// call.
void UpdateComboRecords() {
  for (PlayerSlot& slot : PlayerSlots) {
    if (!slot.active) continue;
    BattleObject& o = slot.object;
    const int side = o.side & 1;
    SideBattleRecord& r = SideRecords[side];
    const ComboLogEntry& e = r.comboLog[r.comboRingIndex % kComboLogEntries];
    ComboRecord& current = r.comboRecords[r.comboRecordIndex & 1];
    if (e.hits != 0) {
      current.lead[0] = e.hits;
      // lead[1] stops following once the entry is marked escaped, while lead[0] keeps the full
      // count.
      if (!e.escaped) current.lead[1] = e.hits;
      r.roundMaxCombo = std::max<int32_t>(r.roundMaxCombo, e.hits);
    }
    const bool over = AreOpponentsFreeOfHits(side) != 0;
    if (over) NextComboLogEntry(&r);
    // Renewed on each frame the fighter is hit, so the icon lasts about 20 frames beyond the last
    // one.
    if (JudgeState == 0 && CountsAsHit(slot)) HitMessageQueue[side].iconTimer = 20;
    // A record left from the combo before last is cleared once it is current; a
    // finished combo's record stays while the other one becomes current.
    if (current.lead[0] != 0 || current.lead[1] != 0 || current.damage != 0) {
      // The two records take turns, and differing low bits mean the current one has not been
      // cleared yet. When a combo in record 0 ends with both indexes at 0, the index moves to 1;
      // as soon as record 1 is found non-empty it is cleared and comboRecordCleared follows to 1.
      if ((r.comboRecordIndex & 1) != (r.comboRecordCleared & 1)) {
        r.comboRecordCleared ^= 1;
        r.comboRecords[r.comboRecordCleared & 1] = {};
      } else if (over) {
        // Reached only with a non-empty record, which keeps the index from flipping on every frame
        // without a combo.
        r.comboRecordIndex ^= 1;
      }
    }
  }
}

// Each panel goes through 0 waiting, 10 sliding in, 100 resting, 110 lingering after the combo
// closes and 255 falling, and ends at -1. No case handles -1, so the entry stays hidden until its
// state is set anew elsewhere.
void AnimateComboLog() {
  if (Paused) return;
  for (int side = 0; side < 2; ++side) {
    SideBattleRecord& r = SideRecords[side];
    const int direction = side == 0 ? 1 : -1;
    const int origin = side == 0 ? -kPanelWidth : 640;
    for (int i = 0; i < kComboLogEntries; ++i) {
      ComboLogEntry& e = r.comboLog[i];
      Count(e.idle);
      Count(e.idle2);
      ++e.stateCounter;
      auto enter = [&e](int state) {
        e.state = state;
        e.stateCounter = 0;
      };
      switch (e.state) {
        case 0:
          // Only the entry at comboRingLimit may open a panel, and a single hit does not get one.
          if (i == r.comboRingLimit % kComboLogEntries && e.hits > 1) {
            e.x = origin;
            e.y = 108;
            e.alpha = 255;
            e.visible = 1;
            enter(10);
          }
          break;
        case 10:
          if (e.stateCounter >= 12) {
            e.x = origin + kPanelWidth * direction;
            enter(100);
          } else {
            // Multiplies before dividing to keep the integer steps even: on side 0, frame 6 gives
            // -276 + 276 * 6 / 12 = -138.
            e.x = origin + direction * kPanelWidth * e.stateCounter / 12;
          }
          break;
        case 100:
          if (e.closed) enter(110);
          break;
        case 110: {
          // Evaluated anew each frame, so a panel already 50 frames into the long wait leaves at
          // once when the entry at comboRingLimit reaches two hits.
          const int wait = r.comboLog[r.comboRingLimit % kComboLogEntries].hits >= 2 ? 30 : 120;
          if (e.stateCounter >= wait) {
            enter(255);
            // Lets the next entry open its panel, but does not move past the entry now being
            // filled.
            if (r.comboRingLimit != r.comboRingIndex) r.comboRingLimit = (r.comboRingLimit + 1) % kComboLogEntries;
          }
          break;
        }
        case 255:
          e.alpha -= 16;
          // The growing step makes the fall speed up. Alpha runs out after 16 frames, by which
          // time the panel has dropped 28 pixels.
          e.y += e.stateCounter / 4;
          if (e.alpha <= 0) {
            e.alpha = 0;
            e.state = -1;
            e.visible = 0;
          }
          break;
        default:
          break;
      }
    }
  }
}

void AnimateHitMessages() {
  if (Paused) return;
  for (int side = 0; side < 2; ++side) {
    for (int j = 0; j < kHitMessages; ++j) {
      HitMessageEntry& m = HitMessageQueue[side].entries[j];
      Count(m.timer);
      if (m.moveTimer > 0) --m.moveTimer;
      // Rows lie 24 pixels apart, from 392 upwards. A push moves an entry up one row and sets its
      // timer to 8, and 3 * 8 cancels those 24 pixels, so it starts from its old place and rises 3
      // pixels a frame.
      m.y = static_cast<int16_t>(3 * m.moveTimer - 24 * j + 392);
      switch (m.state) {
        case 0:
          m.moveTimer = 0;
          break;
        case 1:
          m.x = side == 0 ? -160 : 640;
          m.alpha = 255;
          m.timer = 0;
          m.state = 2;
          break;
        case 2:
          // Covers the 160-pixel width in 8 frames, ending at x 0 on side 0 and 480 on side 1.
          m.x = static_cast<int16_t>(side == 0 ? -160 + 20 * m.timer : 640 - 20 * m.timer);
          if (m.timer >= 8) {
            m.timer = 0;
            m.state = 10;
          }
          break;
        case 10:
          if (m.timer >= 60) {
            m.timer = 0;
            m.state = 50;
          }
          break;
        case 50:
          m.alpha -= 16;
          if (m.alpha <= 0) {
            m.alpha = 0;
            m.state = 0;
          }
          break;
        default:
          break;
      }
    }
  }
}

// An icon falls back to kind 0 after its count passes 15 or when the timer runs out. The count is
// not reset here, so whoever sets a new kind has to restart it.
void TickStatusIcons() {
  for (HitMessageQueueRecord& q : HitMessageQueue) {
    if (q.iconTimer == 0) continue;
    if (!Paused) {
      --q.iconTimer;
      ++q.counters[1];
    }
    if (q.counters[1] > 15 || q.iconTimer == 0) q.counters[0] = 0;
  }
}

void DrawHudNumber(int value, int framesSinceChange, int alpha, int mode, int x, int y) {
  TextureHandle sheet = ComboSheet(0);
  const uint32_t colour = White(alpha);
  const bool fresh = framesSinceChange < 6;
  char text[16];
  if (mode == 0) {
    // Padding to a fixed width aligns the number to the right; the blanks are skipped, so 7 is
    // drawn only in the third place, at x + 50. The cap of 999 keeps it to three digits.
    std::snprintf(text, sizeof text, "%3d", std::min(value, 999));
    for (int i = 0; i < 3 && text[i]; ++i) {
      if (text[i] < '0' || text[i] > '9') continue;
      const int d = text[i] - '0';
      DrawHudCell(sheet, x + 25 * i, y, 32, 56, 32 * d, fresh ? 56 : 0, 32, 56, colour, 0, kComboLayer);
    }
    DrawHudCell(sheet, x + 84, y + 22, 48, 24, 320, 64, 48, 24, colour, 0, kComboLayer);
  } else if (mode == 1) {
    std::snprintf(text, sizeof text, "%5d", value);
    for (int i = 0; i < 5 && text[i]; ++i) {
      if (text[i] < '0' || text[i] > '9') continue;
      const int d = text[i] - '0';
      DrawHudCell(sheet, x + 12 * i, y, 16, 32, 320 + 16 * d, fresh ? 32 : 0, 16, 32, colour, 0, kComboLayer);
    }
    DrawHudCell(sheet, x + 62, y + 6, 64, 24, 368, 64, 64, 24, colour, 0, kComboLayer);
  }
}

void DrawComboLog() {
  TextureHandle sheet = ComboSheet(0);
  for (const SideBattleRecord& r : SideRecords) {
    for (const ComboLogEntry& e : r.comboLog) {
      if (!e.visible) continue;
      const uint32_t colour = White(e.alpha);
      DrawHudNumber(e.hits, e.idle, e.alpha, 0, e.x + 30, e.y);
      if (e.escaped) DrawHudCell(sheet, e.x + 168, e.y + 20, 64, 16, 320, 88, 64, 16, colour, 0, kComboLayer);
      // The cap keeps the damage within the five digits that mode 1 draws.
      DrawHudNumber(std::min(e.damage, 30000), e.idle2, e.alpha, 1, e.x + 113, e.y + 38);
      DrawHudCell(sheet, e.x, e.y + 40, kPanelWidth, 8, 0, 248, kPanelWidth, 8, colour, 0, kComboLayer);
    }
  }
}

void DrawSideBanner() {
  for (int s = 0; s < 2; ++s) {
    const int n = SideRecords[s].counterDisplay;
    if (n <= 0) continue;
    // Steps through nine pictures, one every two frames: n = 60 shows picture 0, 50 shows 5, and
    // from 44 down it stays on 8. The last 15 frames fade out.
    const int f = std::min((60 - n) / 2, 8);
    const int alpha = n > 15 ? 255 : 255 * n / 16;
    DrawHudCell(ComboSheet(1), 384 * s, 172, 256, 56, 0, 56 * f, 256, 56, White(alpha), 0, kComboLayer);
  }
}

void DrawHitMessages() {
  TextureHandle sheet = ComboSheet(0);
  for (int s = 0; s < 2; ++s) {
    for (int j = 0; j < kHitMessages; ++j) {
      const HitMessageEntry& m = HitMessageQueue[s].entries[j];
      // The id check also keeps the table's end marker from being drawn.
      if (m.state == 0 || m.id >= kHitMessageKinds) continue;
      const MessageRect& rect = kMessageRects[m.id];
      // The oldest row fades while it is pushed up and is gone when its move ends: with 4 frames
      // left, an alpha of 255 becomes 127.
      const int alpha = j == kHitMessages - 1 ? m.alpha * m.moveTimer / 8 : m.alpha;
      const uint32_t colour = White(alpha);
      // Text is set against the inner edge on side 0, ending at m.x + 144 whatever its width, and
      // begins at m.x + 16 on side 1.
      const int x = s == 0 ? m.x + 144 - rect.w : m.x + 16;
      DrawHudCell(sheet, x, m.y, rect.w, rect.h, rect.x, rect.y, rect.w, rect.h, colour, 0, kComboLayer);
      DrawHudCell(sheet, m.x, m.y + 16, 160, 8, 0, 248, kPanelWidth, 8, colour, 0, kComboLayer);
    }
  }
}

void DrawStatusIcons() {
  TextureHandle sheet = ComboSheet(0);
  for (int s = 0; s < 2; ++s) {
    const HitMessageQueueRecord& q = HitMessageQueue[s];
    const int t = q.iconTimer;
    if (t == 0) continue;
    const int kind = q.counters[0];
    // The kind indexes kLabelX below, so values outside 0 to 2 must stop here.
    if (kind < 0 || kind > 2) continue;
    const int c = s == 0 ? 8 : 568;
    const int a = std::min(255, 255 * t / 6);
    int iconAlpha = a;
    const int left = 16 - q.counters[1];
    // Kinds 1 and 2 fade over their last 12 counts, on top of the fade over the timer's last 6
    // frames. The label uses `a` alone and so outlasts the icon's own fade.
    if (kind != 0 && left <= 12) iconAlpha = a * left / 12;
    if (kind == 2) {
      // The burst grows around a fixed centre, from 32 pixels at count 0 to 96 at count 8.
      const int z = static_cast<int>((static_cast<float>(q.counters[1]) / 16 + 0.25f) * 128);
      DrawHudCell(sheet, c + 32 - z / 2, 432 - z / 2, z, z, 288, 184, 64, 64, White(iconAlpha), 0, kComboLayer);
    }
    if (kind == 0) {
      const int u = (BattleFrame / 8) % 2 ? 0 : 48;
      DrawHudCell(sheet, c + 8, 416, 48, 40, u, 200, 48, 40, White(iconAlpha), 0, kComboLayer);
    } else {
      DrawHudCell(sheet, c, 416, 64, 40, kind == 1 ? 160 : 96, 200, 64, 40, White(iconAlpha), 0, kComboLayer);
    }
    static constexpr int kLabelX[3] = {0, 128, 64};
    DrawHudCell(sheet, s == 0 ? 64 : 512, 412, 64, 16, kLabelX[kind], 184, 64, 16, White(a), 0, kIconLabelLayer);
  }
}

// The records come first because they renew the icon timer that TickStatusIcons then counts down.
// Animation precedes drawing so that a message pushed since the last frame has its off-screen
// start position before it is drawn.
void UpdateComboDisplay() {
  UpdateComboRecords();
  AnimateComboLog();
  if (!Paused) {
    for (SideBattleRecord& r : SideRecords)
      if (r.counterDisplay > 0) --r.counterDisplay;
  }
  AnimateHitMessages();
  TickStatusIcons();
  DrawComboLog();
  DrawSideBanner();
  DrawHitMessages();
  DrawStatusIcons();
}
