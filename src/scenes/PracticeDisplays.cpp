/*
 * Follows the human side's current fighter and draws three overlays from it: a text panel, a list
 * of recent inputs and a two-part colour bar. DrawTrainingInfo and DrawInputHistory also advance
 * what they show, the frame trackers and the input rows, so a second call in one frame would count
 * that frame twice. GetFighterStateFlags packs the fighter's state into bits that DrawStateBar
 * turns into colours, both for the live bar and for the bar stored with an input row.
 */
#include "scenes/PracticeDisplays.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/Kvt6Data.h"
#include "app/BitmapFont.h"
#include "app/SysFont.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/GameMode.h"
#include "battle/StateMachine.h"
#include "scenes/BattleHud.h"
#include "scenes/Practice.h"
#include "scenes/SceneManager.h"

// The clock behind the trackers' ranges. It returns to 0 while the fighter's ASMV is set, so
// ranges count from the moment that flag clears.
int32_t TrainingFrameCounter = 0;
FrameRangeTracker TrainingTrackers[4] = {};
// Starts in the same condition ClearInputHistory restores.
TrainingInputHistoryRecord TrainingInputHistory = {{}, 0, 1, 9999999};

namespace {

constexpr uint32_t kInfoWhite = 0xFFFFFFFF;
constexpr uint32_t kInfoIdle = 0xFF00FFFF;
constexpr uint32_t kInfoRunning = 0xFFFF0000;
constexpr int kStateBarLayer = 716;

// The tracker's running, same-frame and range texts.
struct TrackerTexts {
  const char* running;
  // Chosen when start equals end: a one-frame range, or a tracker that has not run yet (0 and 0).
  const char* single;
  const char* range;
};
// Shift-JIS; the readable text beside each line.
const TrackerTexts kTrackerTexts[3] = {
    {"\x91\xC5\x8C\x82\x96\xB3\x93G\x94\xAD\x90\xB6 %0d-",               // 打撃無敵発生 %0d-
     "\x91\xC5\x8C\x82\x96\xB3\x93G\x94\xAD\x90\xB6",                    // 打撃無敵発生
     "\x91\xC5\x8C\x82\x96\xB3\x93G\x94\xAD\x90\xB6     %0d-%0dF"},      // 打撃無敵発生     %0d-%0dF
    {"\x93\x8A\x82\xB0\x96\xB3\x93G\x94\xAD\x90\xB6 %0dF-",              // 投げ無敵発生 %0dF-
     "\x93\x8A\x82\xB0\x96\xB3\x93G\x94\xAD\x90\xB6",                    // 投げ無敵発生
     "\x93\x8A\x82\xB0\x96\xB3\x93G\x94\xAD\x90\xB6     %0d-%0dF"},      // 投げ無敵発生     %0d-%0dF
    {"\x82\xE2\x82\xE7\x82\xEA\x94\xBB\x92\xE8\x96\xB3\x82\xB5\x8F\xF3\x91\xD4 %0dF-",     // やられ判定無し状態 %0dF-
     "\x82\xE2\x82\xE7\x82\xEA\x94\xBB\x92\xE8\x96\xB3\x82\xB5\x8F\xF3\x91\xD4",           // やられ判定無し状態
     "\x82\xE2\x82\xE7\x82\xEA\x94\xBB\x92\xE8\x96\xB3\x82\xB5\x8F\xF3\x91\xD4 %0d-%0dF"},  // やられ判定無し状態 %0d-%0dF
};
const char* const kComboLine = "\x83R\x83\x93\x83{\x90\x94   %5d(%5d)";  // コンボ数   %5d(%5d)
const char* const kDamageLine = "\x83_\x83\x81\x81[\x83W   %5d(%5d)";    // ダメージ   %5d(%5d)
const char* const kVsDamageLine = "VS\x83_\x83\x81\x81[\x83W       %5d";  // VSダメージ       %5d
const char* const kProrationLine = "\x95\xE2\x90\xAE\x92l          %5d%%";  // 補整値          %5d%%
const char* const kNoProrationLine = "\x95\xE2\x90\xAE\x92l            100%%";  // 補整値            100%%
// The literal is cut after \x83 because a hex escape swallows following hex digits, and the next
// character, e, is one. The armour lines below are cut before their A for the same reason.
const char* const kReverseLine =
    "\x83\x8A\x83o\x81[\x83X\x83y\x83i\x83\x8B\x83""e\x83""B      %3.1f%%";  // リバースペナルティ      %3.1f%%
const char* const kArmourLine =
    "\x83X\x81[\x83p\x81[\x83""A\x81[\x83}\x81[\x94\xAD\x90\xB6 %0dF\x8Cp\x91\xB1";  // スーパーアーマー発生 %0dF継続
const char* const kNoArmourLine = "\x83X\x81[\x83p\x81[\x83""A\x81[\x83}\x81[";  // スーパーアーマー

bool Running(const FrameRangeTracker& t) { return t.state == kTrackerRunning; }

}  // namespace

// Null when the member index is outside 0-3 or its slot is inactive, so callers test the result
// before reading the fighter.
BattleObject* PracticeFighter() {
  const int side = HumanSide & 1;
  const int member = SideRecords[side].currentMember;
  if (member < 0 || member > 3 || !PlayerSlots[member].active) return nullptr;
  return &PlayerSlots[member].object;
}

// Acts on the two edges only; while the condition stays the same nothing changes. If it first
// holds at counter 5 and first fails at 12, start is 5 and end 11, the last frame on which it
// held.
void StepFrameRangeTracker(FrameRangeTracker* t, bool holds, int32_t value) {
  if (!Running(*t) && holds) {
    t->state = kTrackerRunning;
    t->start = TrainingFrameCounter;
    t->end = value;
  } else if (Running(*t) && !holds) {
    t->state = 0;
    // The armour tracker keeps the value it was started with in end, because its text prints that
    // value and not a last frame.
    if (t != &TrainingTrackers[3]) t->end = TrainingFrameCounter - 1;
  }
}

// Looks at slots 1 to 8 at most; slot 0 is not counted. A frame with one slot or none gives 0,
// which the third tracker takes as its condition.
int CountHurtBoxes(const Kvt6Frame& frame) {
  if (frame.HRNM_slotCount <= 1 || !frame.HRNM_slots) return 0;
  const int last = std::min(frame.HRNM_slotCount - 1, 8);
  int n = 0;
  for (int b = 1; b <= last; ++b)
    if (frame.HRNM_slots[b]) ++n;
  return n;
}

// The trackers step before the counter, so an edge is stamped with the number of the frame being
// shown and the counter then moves on to the next.
void UpdateTrainingFrameRanges(const BattleObject* f) {
  if (!f) return;
  const FrameStatus& s = CurrentStatus(f);
  const int16_t armour = f->armourCounter;
  StepFrameRangeTracker(&TrainingTrackers[0], f->invulnTimer != 0 || s.ASYS == 3, 0);
  StepFrameRangeTracker(&TrainingTrackers[1], f->throwInvulnTimer != 0 || s.ASYS == 4, 0);
  StepFrameRangeTracker(&TrainingTrackers[2], CountHurtBoxes(CurrentFrameOf(f)) == 0, 0);
  StepFrameRangeTracker(&TrainingTrackers[3], armour != 0, armour);
  if (s.ASMV) TrainingFrameCounter = 0;
  else if (!Paused && !Freeze && !IsSlowMotionSkipFrame() && f->hitStop == 0) ++TrainingFrameCounter;
}

void FormatTrainingInfo(const BattleObject* f, int side, TrainingInfoLines* out) {
  const SideBattleRecord& r = SideRecords[side & 1];
  const ComboRecord& c = r.comboRecords[r.comboRecordIndex & 1];
  for (uint32_t& colour : out->colour) colour = kInfoWhite;
  std::snprintf(out->text[0], sizeof out->text[0], kComboLine, c.lead[0], c.lead[1]);
  std::snprintf(out->text[1], sizeof out->text[1], kDamageLine, c.damage, c.attackPower);
  std::snprintf(out->text[2], sizeof out->text[2], kVsDamageLine, c.redDamage);
  // A stored proration of 0 is shown as 100%.
  if (r.currentProration) std::snprintf(out->text[3], sizeof out->text[3], kProrationLine, r.currentProration);
  else std::snprintf(out->text[3], sizeof out->text[3], kNoProrationLine);
  // A penalty of 1000 prints as 1000 * 55 / 10000 = 5.5%. Dividing by a floating-point number
  // keeps the decimal.
  std::snprintf(out->text[4], sizeof out->text[4], kReverseLine, f->reversePenalty * 55 / 10000.0);
  for (int i = 0; i < 3; ++i) {
    const FrameRangeTracker& t = TrainingTrackers[i];
    const TrackerTexts& texts = kTrackerTexts[i];
    char* line = out->text[5 + i];
    out->colour[5 + i] = Running(t) ? kInfoRunning : kInfoIdle;
    if (Running(t)) std::snprintf(line, 64, texts.running, t.start);
    else if (t.start == t.end) std::snprintf(line, 64, "%s", texts.single);
    else std::snprintf(line, 64, texts.range, t.start, t.end);
  }
  const FrameRangeTracker& armour = TrainingTrackers[3];
  out->colour[8] = Running(armour) ? kInfoRunning : kInfoIdle;
  // A finished armour run still shows its value, in the idle colour, because end is kept; the
  // plain text appears while end is 0 and the tracker is idle.
  if (Running(armour) || armour.end != 0) std::snprintf(out->text[8], 64, kArmourLine, armour.end);
  else std::snprintf(out->text[8], 64, "%s", kNoArmourLine);
}

// Returns 0 when there is no canvas or no fighter. The trackers advance here, so they stand still
// on frames where the panel is not drawn.
int DrawTrainingInfo() {
  if (!TextCanvasTexture) {
    // The canvas is made on first use, with 16-bit texels when the desktop is 16-bit, and kept for
    // later frames.
    const bool sixteen = Adapter && FormatBitsPerPixel(Adapter->desktopFormat) == 16;
    TextCanvasTexture = CreateTexture(512, 512, sixteen ? gfx::Format::A4R4G4B4 : gfx::Format::A8R8G8B8);
    if (!TextCanvasTexture) return 0;
  }
  BattleObject* f = PracticeFighter();
  if (!f) return 0;
  UpdateTrainingFrameRanges(f);
  BitmapFont font;
  MapBitmapFont(NormalFontFile, NormalFontFileSize, &font);
  ClearTextCanvas();
  TrainingInfoLines lines;
  FormatTrainingInfo(f, HumanSide, &lines);
  // Canvas pixels. The 512-pixel canvas is drawn 307 wide and high, so a 24-pixel step becomes
  // about 14 on screen; the wider step after 96 separates the combo figures from the trackers.
  static const int kRows[9] = {0, 24, 48, 72, 96, 128, 152, 176, 200};
  for (int i = 0; i < 9; ++i) DrawFontText(0, &font, kRows[i], lines.text[i], lines.colour[i]);
  // The texture is unlocked once the last line is written and before the sprite uses it.
  UnlockTexture(HandleWrapper(TextCanvasTexture));
  const uint8_t filter = CurrentTextureFilter;
  CurrentTextureFilter = kPracticeLinearFilter;
  int r = SubmitSprite(nullptr, TextCanvasTexture, 328, 100, 307, 307, 0, 0, 512, 512, 0xFFFFFFFF, 0, 510);
  CurrentTextureFilter = filter;
  SubmitColourRect(nullptr, 324, 96, 307, 144, 0x64000000, 0x64000000, 0x64000000, 0x64000000, 510);
  return r;
}

// Bits 0-3 mark an ASCN of 0-3, bits 4-7 an ASCS of 0-3, and bits 8 and 9 come from bits 0 and 2
// of ASF1. ASCN 1 with ASCS 2 gives 0x02 | 0x40 = 0x42. Values above 3 set no bit.
uint32_t GetFighterStateFlags(const BattleObject* f) {
  if (!f || TrainingSettings.statusDisplay == 0) return 0;
  const FrameStatus& s = CurrentStatus(f);
  if (s.ASMV == 1) return 0;
  uint32_t flags = 0;
  if (s.ASCN <= 3) flags |= 1u << s.ASCN;
  if (s.ASCS <= 3) flags |= 0x10u << s.ASCS;
  if (s.ASF1 & 1u) flags |= 0x100;
  if (s.ASF1 & 4u) flags |= 0x200;
  return flags;
}

namespace {

// Expects at most one bit set, as GetFighterStateFlags provides. Other values, 0 included, give
// half-transparent black, so a bar with no flags is still drawn.
uint32_t HalfColour(uint32_t nibble) {
  switch (nibble) {
    case 1: return 0x80C80000;
    case 2: return 0x8000C800;
    case 4: return 0x800000C8;
    case 8: return 0x80C8C800;
    default: return 0x80000000;
  }
}

void Quad(int x, int y, int w, int h, uint32_t colour) {
  SubmitColourRect(nullptr, x, y, w, h, colour, colour, colour, colour, kStateBarLayer);
}

}  // namespace

// The left half takes its colour from bits 0-3 and is split by 0x200; the right half uses bits 4-7
// and 0x100.
void DrawStateBar(int width, int x, int y, int height, uint32_t flags) {
  const int half = width / 2;
  for (int i = 0; i < 2; ++i) {
    const uint32_t colour = HalfColour((flags >> (4 * i)) & 0xF);
    const int hx = x + i * half;
    const bool split = i == 0 ? (flags & 0x200) != 0 : (flags & 0x100) != 0;
    if (!split) {
      Quad(hx, y, half, height, colour);
      continue;
    }
    // Width 160 gives halves of 80; 2 * (80 / 3) is 52, leaving 28 for the second colour. Taking
    // the rest by subtraction fills the half despite the rounding.
    const int first = 2 * (half / 3);
    Quad(hx, y, first, height, colour);
    Quad(hx + first, y, half - first, height, 0x80C86432);
  }
}

void DrawCurrentStateBar() {
  BattleObject* f = PracticeFighter();
  // The right-hand bar starts at 470, so it ends at 630 and mirrors the left margin of 10.
  DrawStateBar(160, HumanSide == 0 ? 10 : 605 + 25 - 160, 80, 12, GetFighterStateFlags(f));
}

void ClearInputHistory() {
  TrainingInputHistory.count = 0;
  TrainingInputHistory.gap = 1;
  // Far above the limit of 180, so the next input starts a fresh list.
  TrainingInputHistory.idle = 9999999;
}

// Neutral frames add no row but set gap, so pressing the same input again after a release makes a
// new row instead of lengthening the old one.
void PushInputHistoryRow(uint32_t buttons, int32_t direction, uint32_t stateFlags) {
  TrainingInputHistoryRecord& h = TrainingInputHistory;
  // Counts calls since the newest row was added; lengthening a row does not reset it.
  const int32_t idle = ++h.idle;
  if (buttons == 0 && direction == 0) {
    h.gap = 1;
    return;
  }
  if (idle < 180 && h.count > 0 && !h.gap && h.rows[0].direction == direction && h.rows[0].buttons == buttons) {
    ++h.rows[0].holdFrames;
    return;
  }
  if (idle >= 180) {
    h.count = 0;
  } else {
    // At most 31 rows move down, so a full list drops its oldest. The ranges overlap, which
    // memmove allows.
    const int kept = std::min(h.count, kInputHistoryRows - 1);
    std::memmove(&h.rows[1], &h.rows[0], sizeof(TrainingInputRow) * static_cast<size_t>(kept));
  }
  h.rows[0] = {direction, buttons, 1, stateFlags};
  h.count = std::min(h.count + 1, kInputHistoryRows);
  h.gap = 0;
  h.idle = 0;
}

void DrawInputHistory() {
  BattleObject* f = PracticeFighter();
  if (!f) return;
  const bool left = HumanSide == 0;
  const int x0 = left ? 10 : 605;
  const int step = left ? 25 : -25;
  // Folds bits 12-15 onto bits 0-3, so a button in either group counts: bit 13 alone becomes bit
  // 1.
  const uint32_t hold = f->buttonState | (f->buttonState >> 12);
  PushInputHistoryRow(hold & 0xF, f->displayDirection, GetFighterStateFlags(f));
  const uint8_t filter = CurrentTextureFilter;
  CurrentTextureFilter = kPracticeLinearFilter;
  const TrainingInputHistoryRecord& h = TrainingInputHistory;
  for (int row = 0; row < std::min(h.count, kInputHistoryShown); ++row) {
    const TrainingInputRow& r = h.rows[row];
    // The thirteenth row starts at 96 + 25 * 12 = 396.
    const int y = 96 + 25 * row;
    int pen = x0;
    SubmitSprite(nullptr, MonitorTexture, pen, y, 25, 25, 25 * r.direction, 0, 25, 25, 0xFFFFFFFF, 0, 716);
    // Icons run inwards from the screen edge: rightwards for the left side, leftwards for the
    // right.
    pen += step;
    for (int b = 0; b < 4; ++b) {
      if (!(r.buttons & (1u << b))) continue;
      SubmitSprite(nullptr, MonitorTexture, pen, y, 25, 25, 25 * b, 25, 25, 25, 0xFFFFFFFF, 0, 716);
      pen += step;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", std::min(r.holdFrames, 999));
    DrawSysFontText(12, left ? pen : pen - 6, 0, y, text, 255, 255, 460, 18, 0, 0);
    DrawStateBar(160, left ? x0 : x0 + 25 - 160, y, 25, r.stateFlags);
  }
  CurrentTextureFilter = filter;
}
