/*
 * Shows the fighters' battle state as gauges, timer, round marks and captions, and applies the
 * meter and life refills tied to them. RunBattleHud sets the order: refills change the fighters,
 * fighter values are copied into HudGauges, the shown values move towards their targets, and the
 * drawing reads the result. HudSlide shifts the parts off screen, the upper ones sideways or
 * upwards and the circuit gauge downwards. The timer block also advances the heat fade while it
 * draws, so it should run once per frame. Textures are loaded separately, and cells whose sheet is
 * absent are skipped.
 */
#include "scenes/BattleHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/PlayerInput.h"
#include "app/TextureFiles.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleTables.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/DamageGauges.h"
#include "battle/EffectObjects.h"
#include "battle/PartnerControl.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleServices.h"
#include "scenes/ComboDisplay.h"
#include "scenes/PlayerSetup.h"

HudGaugeRecord HudGauges[4] = {};
HudPlayerTextureSet HudPlayerTextures[4] = {};
TextureHandle HudGaugeSheets[kHudGaugeSheets] = {};
TextureHandle HudComboSheets[2] = {};
TextureHandle DemoOverlayTexture = nullptr;
TextureHandle Flare00 = nullptr;
TextureHandle FadeBlackTexture = nullptr;
TextureHandle MonitorTexture = nullptr;
// A negative time makes DrawRoundTimer show one fixed cell in place of digits.
float HudRoundTime = -1.0f;
float HudHeatFade = 0.0f;

namespace {

constexpr int kBarLayer = 706;
constexpr int kGuardLayer = 707;
constexpr int kDialLayer = 704;
constexpr int kFaceLayer = 705;
constexpr int kMarkLayer = 716;
constexpr int kTimerLayer = 450;
constexpr int kBarWidth = 212;
constexpr int kCircuitWidth = 192;

// Heat state at the previous timer draw; comparing it with the current one finds the moment heat
// begins.
bool HeatWasActive = false;

TextureHandle Sheet(int n) { return HudGaugeSheets[n]; }

int Trunc(float v) { return static_cast<int>(v); }

uint32_t Grey(int level) {
  // Builds an opaque grey, for example 128 gives 0xFF808080.
  const uint32_t g = static_cast<uint32_t>(std::clamp(level, 0, 255));
  return 0xFF000000u | g << 16 | g << 8 | g;
}

uint32_t WithAlpha(float alpha, uint32_t rgb) {
  // Alpha is on a 0-255 scale here, not 0-1; it is truncated and clamped so it cannot reach the
  // colour bits.
  return static_cast<uint32_t>(std::clamp(Trunc(alpha), 0, 255)) << 24 | (rgb & 0xFFFFFFu);
}

// Gates changes to fighters, so frames skipped in slow motion do not refill anything.
bool LogicFrame() { return !IsSlowMotionSkipFrame(); }

// The side's current member, or the slot's own fighter when the side has none.
BattleObject* SideMember(int side, BattleObject* fallback) {
  BattleObject* m = GetSideFighter(0, side);
  return m ? m : fallback;
}

bool InReactionOrHeld(const BattleObject& o) { return o.reactionTimer != 0 || o.heldByThrow; }

// Some active fighter of the side in a reaction or held by a throw.
bool SideBusy(int side) {
  // Looks at all active slots of the side, so a partner in trouble counts as much as the current
  // member.
  for (const PlayerSlot& s : PlayerSlots)
    if (s.active && (s.object.side & 1) == side && InReactionOrHeld(s.object)) return true;
  return false;
}

// The practice rows as percentages of the maximum: LIFE and GUARD GAUGE 0-3 are
// 100%, 75%, 50%, 25%; LIFE 4 refills nothing, GUARD GAUGE 4 is 0%.
constexpr int kRefillPercent[5] = {100, 75, 50, 25, 0};

int LifeRow() { return TrainingSettings.knockOutSetting; }
int CircuitRow() { return TrainingSettings.circuitSetting; }
int GuardRow() { return TrainingSettings.guardGauge; }

void LoadInto(TextureHandle* slot, const char* path) {
  // The old texture is released first, so loading again replaces it without leaking.
  FreeTexture(*slot);
  *slot = LoadTextureFile(0, 0, path);
}

void Release(TextureHandle* slot) {
  FreeTexture(*slot);
  *slot = nullptr;
}

// The cut-in character's number for a slot by its TagType; -1 for none.
int CutInCharacter(int player, const CharaListEntry& e) {
  switch (e.TagType) {
    case 0:
      return e.number;
    case 1: {
      // Slots 0 and 1 look up the first named character of the entry, slots 2 and 3 the second. A
      // name that is not found gives -1 and no cut-ins are loaded.
      const int partner = FindCharaByName(player < 2 ? e.File1 : e.File2);
      const CharaListEntry* p = partner >= 0 ? GetCharaListEntry(partner) : nullptr;
      return p ? p->number : -1;
    }
    case 2:
    case 3:
      // For these types the pictures are loaded for the first two slots alone; GetCutInTexture
      // lets slots 2 and 3 borrow them.
      return player < 2 ? e.number : -1;
    default:
      return -1;
  }
}

}  // namespace

// ---------------------------------------------------------------- textures

int LoadHudTextures() {
  char path[64];
  for (int i = 0; i < kHudGaugeSheets; ++i) {
    std::snprintf(path, sizeof path, ".\\Grp\\Gauge_OS\\gauge%02d", i);
    LoadInto(&HudGaugeSheets[i], path);
  }
  LoadInto(&HudComboSheets[0], ".\\Grp\\Combo\\sys_combo00");
  LoadInto(&HudComboSheets[1], ".\\Grp\\Combo\\sys_combo01");
  LoadInto(&DemoOverlayTexture, ".\\Grp\\system\\P00dem40");
  LoadInto(&Flare00, ".\\Grp\\system\\Flare00");
  LoadInto(&FadeBlackTexture, ".\\Grp\\system\\fade_black00");
  LoadInto(&MonitorTexture, ".\\grp\\system\\monitor");
  return 1;
}

void FreeHudTextures() {
  for (TextureHandle& t : HudGaugeSheets) Release(&t);
  for (TextureHandle& t : HudComboSheets) Release(&t);
  Release(&DemoOverlayTexture);
  Release(&Flare00);
  Release(&FadeBlackTexture);
  Release(&MonitorTexture);
}

int LoadPlayerHudTextures(int player, int chara, int colour) {
  if (player < 0 || player >= 4) return 1;
  // Freed before the lookup, so an unknown character leaves the slot empty and not with the
  // previous fighter's pictures.
  FreePlayerHudTextures(player);
  HudPlayerTextureSet& t = HudPlayerTextures[player];
  const CharaListEntry* e = GetCharaListEntry(chara);
  if (!e) return 1;
  // File names use the number stored in the entry, not the list index passed in. Number 7 with
  // colour 2 loads face07_02.
  const int n = e->number;
  char path[96];
  std::snprintf(path, sizeof path, ".\\Grp\\Gauge_OS\\Face\\face%02d_%02d", n, colour);
  t.face = LoadTextureFile(0, 0, path);
  std::snprintf(path, sizeof path, ".\\Grp\\C_Sel_OS\\Palette\\color_c%02d", n);
  t.swatch = LoadTextureFile(0, 0, path);
  // Remembered because GetCutInTexture needs it to decide whose pictures a slot shows.
  t.tagType = e->TagType;
  const int cut = CutInCharacter(player, *e);
  if (cut >= 0) {
    for (int i = 0; i < 5; ++i) {
      std::snprintf(path, sizeof path, ".\\Grp\\cut\\cut_%02d%02d", cut, i);
      t.cutIns[i] = LoadTextureFile(0, 0, path);
    }
  }
  return 1;
}

void FreePlayerHudTextures(int player) {
  if (player < 0 || player >= 4) return;
  HudPlayerTextureSet& t = HudPlayerTextures[player];
  Release(&t.face);
  Release(&t.swatch);
  for (TextureHandle& c : t.cutIns) Release(&c);
  t.tagType = 0;
}

void FreeAllPlayerHudTextures() {
  for (int p = 0; p < 4; ++p) FreePlayerHudTextures(p);
}

TextureHandle GetCutInTexture(int slot, int index) {
  if (slot < 0 || slot >= 4 || index < 0 || index >= 6) return nullptr;
  const int tag = HudPlayerTextures[slot].tagType;
  // With tag type 2 or 3, slot 2 reads slot 0's pictures and slot 3 reads slot 1's.
  const int from = tag == 2 || tag == 3 ? slot % 2 : slot;
  return HudPlayerTextures[from].cutIns[index];
}

// ---------------------------------------------------------------- model

void SetGaugeFraction(HudGaugeRecord* r, int32_t value, int32_t maximum) {
  // The raw value is kept unclamped for the percentage text; the bar uses the fraction below.
  r->meterRaw = value;
  // A maximum of 0 gives an empty gauge and avoids a division by zero.
  r->meterTarget = maximum == 0 ? 0.0f
                                : std::clamp(static_cast<float>(value) / static_cast<float>(maximum), 0.0f, 1.0f);
}

float ApproachGaugeValue(float shown, float target, float divisor, float down, float up) {
  // The step is a share of the remaining gap but at least down or up, so movement is fast at first
  // and still arrives. With divisor 10 and down 0.01, going from 1.0 to 0.5 first moves to 0.95.
  const float gap = std::fabs(target - shown) / divisor;
  if (target < shown) {
    const float next = shown - std::max(gap, down);
    // Stops on the target when the step would pass it, so the shown value does not swing around
    // it.
    return next < target ? target : next;
  }
  if (target > shown) {
    const float next = shown + std::max(gap, up);
    return next > target ? target : next;
  }
  return shown;
}

void ResetHudGauges() {
  // Shown values return to 0, so the bars fill up from empty at the next updates.
  for (HudGaugeRecord& r : HudGauges) r = {};
  // Makes the one-time meter grant of GrantArcadeMeter available again.
  for (SideBattleRecord& r : SideRecords) r.meterGranted = 0;
  HeatWasActive = false;
  HudHeatFade = 0.0f;
}

void ApplyPracticeGauges() {
  if (GameMode != GameMode::Practice || Paused || !LogicFrame()) return;
  bool busy = false;
  for (const PlayerSlot& s : PlayerSlots) {
    if (!s.active) continue;
    const BattleObject& o = s.object;
    // A fighter counts when it has no partner or is its side's current member, so a waiting
    // partner does not hold back the refill.
    const bool point = !o.partner || GetSideFighter(0, o.side & 1) == &o;
    if (point && InReactionOrHeld(o)) busy = true;
  }
  for (int side = 0; side < 2; ++side) {
    BattleObject* f = GetSideFighter(0, side);
    if (!f) continue;
    const int lifeRow = LifeRow();
    // Life waits for its own side to be free of reactions and throws, while the meter refill
    // further down waits for both sides through busy.
    if (lifeRow >= 0 && lifeRow < 4 && !SideBusy(side)) {
      // Multiplying before dividing keeps the integer result exact enough: 75% of 10000 is 7500.
      // Red life is set to the same value, so no recoverable part remains.
      f->life = f->redLife = f->lifeMax * kRefillPercent[lifeRow] / 100;
    }
    const int guardRow = GuardRow();
    const TypeRow& row = GetTypeRow(f->type);
    // The guard gauge is set in state 1 alone; in other states it is left to run its course.
    if (f->guardGaugeState == 1 && guardRow >= 0 && guardRow <= 4) {
      f->guardGauge = row.GG_MaxVal * static_cast<float>(kRefillPercent[guardRow]) / 100.0f;
    }
    // While the HUD is still sliding, the meter settings below are not applied.
    if (HudSlide != 0.0f) continue;
    const int circuit = CircuitRow();
    const int32_t max = row.MagicCircuitMax;
    if (f->circuitMode == CircuitMode::Normal) {
      // Setting 1 adds a 64th of the maximum per logic frame with no limit checked here.
      if (circuit == 1 && !busy) {
        AddMeter(f, max / 64, 0, 0);
      } else if (circuit == 2 && !busy) {
        // Setting 2 stops one unit short of the maximum. With a maximum of 6400 and a meter at
        // 6350 the room is 49, so 49 is added and not 100.
        const int32_t room = max - 1 - f->circuitMeter;
        if (room > 0) AddMeter(f, std::min(max / 64, room), 0, 0);
      } else if (circuit == 3) {
        f->circuitMode = CircuitMode::Disabled;
      }
    } else if (f->circuitMode == CircuitMode::Disabled && circuit != 3) {
      f->circuitMode = CircuitMode::Normal;
      f->circuitMeter = 0;
    }
  }
}

void GrantArcadeMeter() {
  // A HumanSide above 1 stands for no usable side and must be refused before it indexes the
  // two-entry arrays below.
  if (GameMode != GameMode::Arcade || Paused || !LogicFrame() || HumanSide > 1) return;
  SideBattleRecord& r = SideRecords[HumanSide];
  // The press counts once until the next ResetHudGauges, and not while PreFightLock is set.
  if (!(InputRecords[HumanSide].start & kInputPressed) || r.meterGranted || PreFightLock) return;
  BattleObject* m = GetSideFighter(0, HumanSide);
  if (!m || m->circuitMode != CircuitMode::Normal) return;
  // Fills to one unit below the maximum: at 2000 of 6400 it adds 4399.
  AddMeter(m, GetTypeRow(m->type).MagicCircuitMax - m->circuitMeter - 1, 0, 0);
  // Set after the grant, so a press refused above does not use it up.
  r.meterGranted = 1;
}

namespace {

void CopyFighterValues(int slot) {
  HudGaugeRecord& g = HudGauges[slot];
  // Two fighters feed one record: o, the slot's resolved member, gives life and guard, while m,
  // the side's current member, gives the circuit and break values.
  BattleObject* o = ResolveActiveMember(&PlayerSlots[slot].object);
  const int side = o->side & 1;
  BattleObject* m = SideMember(side, o);
  // Falls back to kLifeMax when the fighter has no maximum, because the fractions below divide by
  // it.
  g.maxLife = o->lifeMax ? o->lifeMax : kLifeMax;
  const float max = static_cast<float>(g.maxLife);
  g.lifeTarget = o->life >= g.maxLife ? 1.0f : static_cast<float>(std::clamp<int32_t>(o->life, 0, g.maxLife)) / max;
  // The trail keeps the life from before the combo this fighter's side takes.
  if (IsSideFreeOfHits(side)) g.trailTarget = g.lifeTarget;
  g.redTarget = std::clamp(static_cast<float>(o->redLife) / max, 0.0f, 1.0f);
  const TypeRow& row = GetTypeRow(o->type);
  g.guardState = o->guardGaugeState;
  g.guardFraction = row.GG_MaxVal > 0 ? std::clamp(o->guardGauge / row.GG_MaxVal, 0.0f, 1.0f) : 0.0f;
  g.guardQuality = row.GQ_MaxVal > 0 ? o->guardQuality / row.GQ_MaxVal : 0.0f;
  g.circuitMode = m->circuitMode;
  g.style = PlayerSetups[slot].style;
  g.palette = PlayerSetups[slot].palette;
  // The break timer takes over the meter bar while it runs and is not suspended.
  g.secondGauge = m->breakTimer != 0 && m->breakSuspended == 0 ? 1 : 0;
  // One bar shows three sources: the break timer, the stored meter in Normal mode, or the time
  // left in the other circuit modes.
  if (g.secondGauge) {
    SetGaugeFraction(&g, m->breakTimer, m->breakTimerMax);
  } else if (m->circuitMode == CircuitMode::Normal) {
    SetGaugeFraction(&g, m->circuitMeter, GetTypeRow(m->type).MagicCircuitMax);
  } else {
    SetGaugeFraction(&g, m->circuitTimer, m->circuitMax);
  }
  g.dialFlag = o->roundEndFlags & 1;
  // The side state has two entries, so slots 2 and 3 get no flash from it.
  if (slot < 2) g.flash = HudSideState[slot].lifeFlash;
}

}  // namespace

void UpdateGaugeModel() {
  for (int slot = 0; slot < 4; ++slot) {
    HudGaugeRecord& g = HudGauges[slot];
    g.lifeShown = ApproachGaugeValue(g.lifeShown, g.lifeTarget);
    g.redShown = ApproachGaugeValue(g.redShown, g.redTarget);
    g.trailShown = ApproachGaugeValue(g.trailShown, g.trailTarget);
    g.meterShown = ApproachGaugeValue(g.meterShown, g.meterTarget);
    // A pause stops the dials, while the bars above still settle on their targets.
    if (!Paused) {
      // The dial turns with remaining life: 1.5 degrees per frame at full life, 0.75 at half, none
      // at zero.
      g.dialAngle = std::fmod(g.dialAngle + g.lifeTarget * 1.5f, 360.0f);
      // Once the flag is seen the fade needs 30 frames to reach 1. It is not lowered here, so it
      // lasts until the gauges are reset.
      if (g.dialFlag) g.dialFade = std::min(1.0f, g.dialFade + 1.0f / 30.0f);
    }
    // The side's counter is the source that CopyFighterValues reads next frame; the record's own
    // countdown matters for slots no longer being copied.
    if (slot < 2 && HudSideState[slot].lifeFlash > 0) --HudSideState[slot].lifeFlash;
    if (g.flash > 0) --g.flash;
  }
}

// ---------------------------------------------------------------- drawing helpers

void DrawHudCell(TextureHandle sheet, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                 int sourceHeight, uint32_t argb, uint32_t specular, int layer) {
  const TextureWrapper* w = HandleWrapper(sheet);
  if (!w) return;
  // A negative source width means a mirrored cell whose sourceX is its rightmost pixel: 223 with
  // -224 covers columns 0 to 223.
  const int left = sourceWidth < 0 ? sourceX + sourceWidth + 1 : sourceX;
  const int right = sourceWidth < 0 ? sourceX + 1 : sourceX + sourceWidth;
  // A cell that leaves the used part of the sheet is dropped whole, not clipped.
  if (left < 0 || sourceY < 0 || right > w->usedWidth || sourceY + sourceHeight > w->usedHeight) return;
  SubmitSprite(nullptr, sheet, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, argb, specular,
               layer);
}

void DrawRoundTimer(int y, int grey, int layer) {
  const uint32_t colour = Grey(grey);
  CurrentTextureFilter = 2;
  if (HudRoundTime < 0) {
    DrawHudCell(Sheet(5), 296, y, 48, 40, 64, 80, 48, 40, colour, 0, layer + 256);
  } else {
    char text[8];
    // Fractions are cut and the value is held to two digits, so 8.9 shows as 08 and 120 as 99.
    std::snprintf(text, sizeof text, "%02d", std::clamp(Trunc(HudRoundTime), 0, 99));
    for (int i = 0; i < 2; ++i) {
      // Digits lie four to a row: 7 is column 3, row 1, taken from (96, 40).
      const int c = text[i] - '0';
      DrawHudCell(Sheet(5), i == 0 ? 291 : 317, y, 32, 40, (c % 4) * 32, (c / 4) * 40, 32, 40, colour, 0,
                  layer + 256);
    }
  }
  CurrentTextureFilter = 1;
}

void DrawGaugePercent(int y, int x, int tenths, int layer) {
  char text[16];
  // The value comes in tenths: 1234 puts 123 here and 4 in the separate decimal cell below. The
  // whole part starts at x, while the cells after it stand at fixed places.
  std::snprintf(text, sizeof text, "%d", tenths / 10);
  const uint32_t white = 0xFFFFFFFFu;
  for (int i = 0; text[i]; ++i) {
    if (text[i] < '0' || text[i] > '9') continue;
    const int d = text[i] - '0';
    DrawHudCell(Sheet(3), x + 15 * i, y, 16, 24, (d % 20) * 16, 48, 16, 24, white, 0, layer + 256);
  }
  DrawHudCell(Sheet(3), x + 43, y, 20, 24, 160, 48, 20, 24, white, 0, layer + 256);
  // The absolute value keeps the cell index valid if the input is negative.
  const int d = std::abs(tenths % 10);
  DrawHudCell(Sheet(3), x + 53, y, 16, 24, (d % 20) * 16, 72, 16, 24, white, 0, layer + 256);
  DrawHudCell(Sheet(3), x + 68, y, 16, 24, 160, 72, 16, 24, white, 0, layer + 256);
}

void DrawSmallGlyphText(int advance, int x, int y, const char* text, int layer) {
  if (!text) return;
  const int n = static_cast<int>(std::strlen(text));
  // Goes from the last character to the first. Advances are smaller than the 16-pixel cells, so
  // neighbours overlap and the order of submission can matter.
  for (int i = n - 1; i >= 0; --i) {
    const int code = static_cast<unsigned char>(text[i]);
    // The sheet has 32 characters per row with the space at the start of row 1. 'A' is 65, so
    // column 1 and row 33 / 32 + 1 = 2, taken from (16, 32).
    DrawHudCell(Sheet(1), x + advance * i, y, 16, 16, 16 * (code % 32), 16 * ((code - 32) / 32 + 1), 16, 16,
                0xFFFFFFFFu, 0, layer + 256);
  }
}

void DrawScoreAndWins(int x, int y, uint32_t score, int side) {
  char text[16];
  // Eight characters at 10 pixels take exactly 80, so the counter below starts right behind the
  // score.
  std::snprintf(text, sizeof text, "%08u", std::min<uint32_t>(score, 9999999u));
  DrawSmallGlyphText(10, x, y, text, 460);
  const SideBattleRecord& r = SideRecords[side & 1];
  // Held to 0-99 so it stays two digits wide.
  const int count = std::min(99, std::max(0, r.continues));
  std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(count));
  DrawSmallGlyphText(10, x + 80, y, text, 460);
}

// ---------------------------------------------------------------- gauges

void DrawGuardGauge(int slot) {
  const HudGaugeRecord& g = HudGauges[slot];
  // Slots on the left slide out to the left and those on the right to the right, 320 pixels at
  // HudSlide 1.
  const int b = slot % 2 == 0 ? -Trunc(320 * HudSlide) : Trunc(320 * HudSlide);
  const int e = Trunc(g.guardFraction * 116);
  // Blends from the first colour to the second as guard quality rises from 0.
  uint32_t colour = LerpColourRGB(0xff00bee6u, 0xffe60a0au, g.guardQuality);
  // State 2 overrides the blend with grey and adds its own cell, which is drawn even when the
  // gauge is empty.
  if (g.guardState == 2) {
    colour = 0xff767676u;
    if (slot == 0) DrawHudCell(Sheet(0), b + 144, 57, 144, 24, 0, 344, 144, 24, 0xFFFFFFFFu, 0, kGuardLayer);
    else DrawHudCell(Sheet(0), b + 352, 57, 144, 24, 144, 344, 144, 24, 0xFFFFFFFFu, 0, kGuardLayer);
  }
  if (e <= 0) return;
  // The inner end stays put at 273 and the bar grows outward: e = 58 covers 215 to 273. The source
  // is cut from its right end to match.
  if (slot == 0) DrawHudCell(Sheet(0), b + 273 - e, 57, e, 24, 436 - e, 72, e, 24, colour, 0, kGuardLayer);
  else DrawHudCell(Sheet(0), b + 367, 57, e, 24, 320, 104, e, 24, colour, 0, kGuardLayer);
}

void DrawCircuitGauge(int slot) {
  const HudGaugeRecord& g = HudGauges[slot];
  const int d = Trunc(96 * HudSlide);
  const int c = BattleLogicFrames;
  // Caption row (-1 the percentage), bar colour, full bar, scroll direction.
  struct Look {
    int caption;
    uint32_t colour;
    bool full;
    int direction;
  };
  // A break timer look has direction 0, which gives the bar no scroll and a weaker effect.
  static constexpr Look kSecondGauge = {3, 0xffbe64c8u, false, 0};
  static constexpr Look kModes[6] = {{-1, 0, false, 0},           {1, 0xff5a5ae6u, false, 2},
                                     {0, 0xfffaa000u, false, 2},  {2, 0xffb4b4b4u, false, 2},
                                     {-1, 0, false, 0},           {4, 0xff3296ffu, true, 2}};
  // Modes outside 1-5 use entry 0, so an unexpected value cannot index past the table.
  Look look = g.secondGauge ? kSecondGauge : g.circuitMode >= 1 && g.circuitMode <= 5 ? kModes[g.circuitMode]
                                                                                       : kModes[0];
  if (look.caption < 0 && !g.secondGauge) {
    // Normal (and any other mode): the colour and direction of the meter's band.
    const float low = g.style == 2 ? 0.5f : 1.0f / 3.0f;
    const float high = g.style == 2 ? 0.75f : 2.0f / 3.0f;
    // Style 2 changes bands at 1/2 and 3/4, the others at 1/3 and 2/3. A meter of 0.7 is therefore
    // band 1 in style 2 and band 2 elsewhere. The shown value is used, so the colour changes when
    // the visible bar crosses the limit.
    const int band = g.meterShown < low ? 0 : g.meterShown < high ? 1 : 2;
    static constexpr uint32_t kBands[3] = {0xffc80000u, 0xffc8c800u, 0xff00c800u};
    // Higher bands also scroll faster, since the direction doubles as a speed from 1 to 3.
    look = {-1, kBands[band], false, band + 1};
  }
  const int caption = look.caption;
  const uint32_t colour = look.colour;
  // A full look ignores the remaining amount and keeps the whole bar lit.
  const float fill = look.full ? 1.0f : g.meterShown;
  const int direction = look.direction;
  if (caption >= 0) {
    // The caption brightens for three logic frames and rests for three; the break caption stays
    // steady.
    const uint32_t specular = !g.secondGauge && (c / 3) % 2 == 1 ? 0x808080u : 0;
    DrawHudCell(Sheet(2), slot == 0 ? 100 : 424, 450 + d, 128, 24, 0, 24 * caption, 128, 24, 0xFFFFFFFFu, specular,
                711);
  } else {
    // One tenth of a percent is ten raw units: 12345 is passed as 1234 and reads 123 and 4.
    DrawGaugePercent(446 + d, slot == 0 ? 118 : 434, g.meterRaw / 10, 455);
  }
  if (slot == 0) DrawHudCell(Sheet(0), 0, 434 + d, 240, 48, 0, 192, 240, 48, 0xFFFFFFFFu, 0, kBarLayer);
  else DrawHudCell(Sheet(0), 400, 434 + d, 240, 48, 0, 256, 240, 48, 0xFFFFFFFFu, 0, kBarLayer);
  if (g.secondGauge) {
    if (slot == 0) DrawHudCell(Sheet(0), 16, 434 + d, 224, 32, 0, 304, 224, 32, 0xFFFFFFFFu, 0, 707);
    else DrawHudCell(Sheet(0), 400, 434 + d, 224, 32, 223, 304, -224, 32, 0xFFFFFFFFu, 0, 707);
  }
  const int t = Trunc(fill * kCircuitWidth);
  // Leaves before the effect is selected, so no effect stays active on this path.
  if (t <= 0) return;
  const TextureWrapper* w = HandleWrapper(Sheet(0));
  // When the effect is not available the bar below is still drawn, without the scrolling.
  if (EffectBinding* binding = SelectEffect("TecMagicCircuitDraw")) {
    // Keeps the fractional part, so the scroll repeats between 0 and 1. At frame 130 with
    // direction 2, 2.6 becomes 0.6; with direction 0 the value works out as 0.
    const float moved = static_cast<float>(c) * 0.01f * static_cast<float>(direction);
    float value = moved - std::floor(moved);
    if (direction < 1) {
      const float back = 1.0f - moved;
      value = back - std::floor(back);
    }
    const float strength = direction == 0 ? 0.1f : 1.0f;
    // Width and start are converted from pixels to texture units, because the effect works on the
    // sheet's coordinates.
    const float texel = w ? w->invWidth : 0.0f;
    const float width = kCircuitWidth * texel;
    const float start = 224 * texel;
    SetEffectParam(binding, "fValue", &value, sizeof value, 0);
    SetEffectParam(binding, "fColor", &strength, sizeof strength, 0);
    SetEffectParam(binding, "fWidth", &width, sizeof width, 0);
    SetEffectParam(binding, "fSU", &start, sizeof start, 0);
  }
  // The left bar fills rightwards from 35, the right one leftwards from 605, so both grow towards
  // the middle of the screen.
  if (slot == 0) DrawHudCell(Sheet(0), 35, 440 + d, t, 32, 224, 374, t, 32, colour, 0, kGuardLayer);
  else DrawHudCell(Sheet(0), 605 - t, 440 + d, t, 32, 416 - t, 406, t, 32, colour, 0, kGuardLayer);
  // Must follow the bar, or later sprites would be drawn with the circuit effect.
  SelectEffect(nullptr);
}

void DrawPlayerBadge(int slot) {
  const HudGaugeRecord& g = HudGauges[slot];
  const int b = slot % 2 == 0 ? -Trunc(320 * HudSlide) : Trunc(320 * HudSlide);
  const bool left = slot % 2 == 0;
  // Styles 8 and 9 share icon 3; others use the remainder, so 5 gives 1. The unsigned cast turns
  // styles below 8 into huge numbers, which lets one comparison test both ends.
  const int icon = static_cast<unsigned>(g.style - 8) < 2u ? 3 : g.style % 4;
  DrawHudCell(Sheet(6), left ? b + 27 : b + 565, 60, 48, 48, icon * 48, 0, 48, 48, 0xFFFFFFFFu, 0, kGuardLayer);
  const int x = left ? b + 72 : b + 541;
  TextureHandle swatch = HudPlayerTextures[slot].swatch;
  if (HandleWrapper(swatch) && g.palette >= 0) {
    // Swatches lie eight to a row: palette 10 is column 2, row 1, taken from (66, 19), just inside
    // its cell.
    DrawHudCell(swatch, x, 70, 28, 10, (g.palette % 8) * 32 + 2, (g.palette / 8) * 16 + 3, 28, 10, 0xFFFFFFFFu, 0,
                kGuardLayer);
    SubmitColourRect(nullptr, x - 1, 69, 30, 12, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, kGuardLayer);
  }
  char text[16];
  // Palettes count from 0 inside and from 1 on screen.
  std::snprintf(text, sizeof text, "%02d", g.palette + 1);
  DrawSmallGlyphText(11, left ? b + 100 : b + 516, 67, text, 451);
}

void DrawHudFace(int slot) {
  const int b = slot % 2 == 0 ? -Trunc(320 * HudSlide) : Trunc(320 * HudSlide);
  DrawHudCell(HudPlayerTextures[slot].face, slot % 2 == 0 ? b : b + 384, 0, 256, 96, 0, 0, 256, 96, 0xFFFFFFFFu, 0,
              kFaceLayer);
}

void DrawHudGauges() {
  // All four records are updated, but the screen has room for slots 0 and 1.
  for (int slot = 0; slot < 2; ++slot) {
    const HudGaugeRecord& g = HudGauges[slot];
    const int b = slot == 0 ? -Trunc(320 * HudSlide) : Trunc(320 * HudSlide);
    const int w = Trunc(g.lifeShown * kBarWidth);
    const int wt = Trunc(g.trailShown * kBarWidth);
    const int wr = Trunc(g.redShown * kBarWidth);
    // A flash of 24 gives alpha 200 and 12 gives 100, so the trail fades as the counter runs down.
    const uint32_t flash = WithAlpha(static_cast<float>(g.flash * 200 / 24), 0xdcdcdc);
    const int x0 = slot == 0 ? b + 273 : b + 367;
    // Keeps the bar's inner end fixed: slot 0 is measured back from its right edge, slot 1 starts
    // at its left edge.
    auto at = [&](int width) { return slot == 0 ? x0 - width : x0; };
    // The full source width is squeezed into w, so the picture is compressed as life falls. The
    // red bar below cuts its source instead.
    DrawHudCell(Sheet(0), at(w), 40, w, 10, 0, slot == 0 ? 374 : 406, kBarWidth, 10, 0xFFFFFFFFu, 0, kBarLayer);
    // Plain rectangles do not go through DrawHudCell, so the sheet is tested here to hide the
    // trail along with the rest of the gauge.
    if (HandleWrapper(Sheet(0)) && wt > 0) {
      SubmitColourRect(nullptr, at(wt), 40, wt, 10, flash, flash, flash, flash, kBarLayer);
      SubmitColourRect(nullptr, at(wt), 40, wt, 10, 0x80c89664u, 0x80c89664u, 0x80c89664u, 0x80c89664u, kBarLayer);
    }
    if (wr > 0) {
      if (slot == 0) DrawHudCell(Sheet(0), at(wr), 40, wr, 10, kBarWidth - wr, 390, wr, 10, 0xffdcdcdcu, 0, kBarLayer);
      else DrawHudCell(Sheet(0), at(wr), 40, wr, 10, 0, 422, wr, 10, 0xffdcdcdcu, 0, kBarLayer);
    }
    DrawHudCell(Sheet(0), slot == 0 ? b : b + 320, 18, 320, 96, 0, slot == 0 ? 0 : 96, 320, 96, 0xFFFFFFFFu, 0,
                kBarLayer);
    if (HandleWrapper(Sheet(8))) {
      // As dialFade goes from 0 to 1 the dial grows from 80 to 160 pixels and its alpha falls from
      // 180 to 0.
      const float m = 80 + 80 * g.dialFade;
      const int size = Trunc(m);
      CurrentTextureFilter = 2;
      SubmitSpriteRotated(nullptr, Sheet(8), slot == 0 ? b + 51 : b + 588, 85, 0, size, size, m / 2 - 0.5f, m / 2,
                          112, 80, 80, 80, 0, slot == 0 ? 0.0f : 180.0f, g.dialAngle,
                          WithAlpha((1 - g.dialFade) * 180, 0xFFFFFF), 0, kDialLayer);
      CurrentTextureFilter = 1;
    }
    DrawGuardGauge(slot);
    DrawCircuitGauge(slot);
    DrawPlayerBadge(slot);
    DrawHudFace(slot);
  }
  // Stands after the loop because it belongs to both sides and moves the heat fade on.
  DrawTimerBlock();
}

void DrawTimerBlock() {
  const int m = Trunc(128 * HudSlide);
  const bool heat = IsHeatActive(1);
  DrawRoundTimer(32 - m, heat ? 128 : 255, kTimerLayer);
  // Spawns the effect on the change to heat. The remembered state is updated even in phase 0, so
  // heat that began there does not trigger it later.
  if (heat && !HeatWasActive && BattlePhase != 0) {
    const int32_t values[4] = {0, 0, 80, 7360};
    SpawnSystemEffect(&PlayerSlots[0].object, 98, values);
  }
  HeatWasActive = heat;
  // Rises in 30 draws and falls in 20.
  HudHeatFade = std::clamp(heat ? HudHeatFade + 1.0f / 30.0f : HudHeatFade - 0.05f, 0.0f, 1.0f);
  const uint32_t white = 0xFFFFFFFFu;
  if (GameMode == GameMode::VsPlayer) {
    DrawHudCell(Sheet(4), 292, 16 - m, 56, 16, 0, 80, 56, 16, white, 0, kBarLayer);
  } else if (GameMode == GameMode::Arcade || GameMode == GameMode::OneRoundArcade) {
    const int index = HumanSide < 2 ? SideArcadeProgress[HumanSide].stageIndex : 0;
    // From index 9 the stage number has two digits, so the group moves 8 pixels left to stay
    // centred.
    const int x = index > 8 ? 280 : 288;
    DrawHudCell(Sheet(4), x, 16 - m, 48, 16, 0, 32, 48, 16, white, 0, kBarLayer);
    char text[16];
    // A single digit is padded with a space, which the loop skips, so it lands in the second place
    // next to nothing on its left.
    std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(index + 1));
    for (int i = 0; i < 2 && text[i]; ++i) {
      if (text[i] < '0' || text[i] > '9') continue;
      const int d = text[i] - '0';
      DrawHudCell(Sheet(4), x + (i == 0 ? 48 : 59), 16 - m, 16, 16, (d % 8) * 16, (d / 8) * 16, 16, 16, white, 0,
                  kBarLayer);
    }
  }
  if (GameMode != GameMode::Practice) {
    if (FinalRound != 0) {
      DrawHudCell(Sheet(4), 282, 70 - m, 80, 16, 0, 64, 80, 16, white, 0, kGuardLayer);
    } else {
      DrawHudCell(Sheet(4), 292, 70 - m, 48, 16, 0, 48, 48, 16, white, 0, kGuardLayer);
      // One digit cell is available, so the round number is taken modulo 10; RoundIndex 0 shows as
      // 1.
      const int d = (RoundIndex + 1) % 10;
      DrawHudCell(Sheet(4), 336, 70 - m, 16, 16, (d % 8) * 16, (d / 8) * 16, 16, 16, white, 0, kGuardLayer);
    }
  }
  if (!HandleWrapper(Sheet(8))) return;
  const float t = HudRoundTime;
  const float fade = HudHeatFade;
  const uint32_t colour = WithAlpha((1 - fade) * 180, 0xFFFFFF);
  // Splits the elapsed time into whole tens k and the seconds f within the current ten.
  const float k = std::floor((101 - t) / 10);
  const float f = (101 - t) - 10 * k;
  // In the last half second of a ten, q runs from 0 to 1 and turns the large ring a quarter turn.
  // At 91.2 s f is 9.8 and q is 0.36, about 32 degrees; when k steps up, q drops to 0 and the
  // angle carries on smoothly.
  const float q = f > 9.5f ? ((f - 9.5f) * 2) * ((f - 9.5f) * 2) : 0.0f;
  CurrentTextureFilter = 2;
  // Heat blows the rings up and fades them out: the large one goes from 112 to 432 pixels as
  // colour loses its alpha.
  const float large = 112 + 320 * fade;
  SubmitSpriteRotated(nullptr, Sheet(8), 320, 48 - m, 0, Trunc(large),
                      Trunc(large), large / 2, large / 2, 0, 0, 112, 112, 0, 0, 90 * (k + q), colour, 0,
                      kTimerLayer + 256);
  const float small = 80 + 240 * fade;
  // The small ring makes one full turn in ten seconds. When k steps up the angle drops by 360
  // degrees, which looks the same.
  SubmitSpriteRotated(nullptr, Sheet(8), 320, 48 - m, 0, Trunc(small),
                      Trunc(small), small / 2, small / 2, 112, 0, 80, 80, 0, 0, ((99 - t) - 10 * k) / 10 * 360,
                      colour, 0, kTimerLayer + 256);
  CurrentTextureFilter = 1;
}

void DrawWinsCaption(int side) {
  const int y = 16 - Trunc(256 * HudSlide);
  const int w = SideArcadeProgress[side & 1].winStreak;
  char text[32] = "";
  CurrentTextureFilter = 2;
  auto wins = [&]() {
    if (w == 1) std::snprintf(text, sizeof text, "1 WIN");
    else std::snprintf(text, sizeof text, "%d WINS", w);
  };
  auto textX = [&]() {
    const int len = static_cast<int>(std::strlen(text));
    // Half of the 12-pixel advance per character centres the text: "3 WINS" has six characters and
    // starts at 168 - 36 = 132.
    return side == 0 ? 168 - 6 * len : 470 - 6 * len;
  };
  if (GameMode == GameMode::VsPlayer) {
    // A side without a streak in versus play is announced as the challenger.
    if (w == 0) std::snprintf(text, sizeof text, "CHALLENGER");
    else wins();
    DrawSmallGlyphText(12, textX(), y, text, 460);
  } else if ((GameMode == GameMode::Arcade || GameMode == GameMode::OneRoundArcade) && side == HumanSide) {
    DrawHudCell(Sheet(1), side == 0 ? 80 : 380, y, 80, 16, 80 * side, 0, 80, 16, 0xFFFFFFFFu, 0, kMarkLayer);
    DrawScoreAndWins(side == 0 ? 160 : 460, y, SideRecords[side].score, side);
    if (w >= 1) {
      wins();
      // Placed 14 pixels higher because the score already takes the row at y.
      DrawSmallGlyphText(12, textX(), y - 14, text, 460);
    }
  }
  CurrentTextureFilter = 1;
}

namespace {

void DrawMarksAndCounters(int side) {
  const int y0 = -Trunc(256 * HudSlide);
  for (int k = 0; k < RoundsToWin && k < kWinMarkSlots; ++k) {
    int sourceY = 96;
    // Row 96 is the cell for a round not yet won. It stays for practice and for marks still
    // pending; otherwise the mark picks its row, for example mark 1 at 32.
    if (GameMode != GameMode::Practice && k < RoundWins[side] && WinMarks[side][k] < kWinMarkPending)
      sourceY = 32 * WinMarks[side][k];
    // Marks grow outward from the timer on both sides.
    DrawHudCell(Sheet(7), side == 0 ? 250 - 26 * k : 362 + 26 * k, y0 + 76, 32, 32, 0, sourceY, 32, 32, 0xFFFFFFFFu,
                0, kMarkLayer);
  }
  BattleObject* m = GetSideFighter(0, side);
  const PlayerSlot* slot = m ? m->ownSlot : nullptr;
  const CommandData* data = slot ? slot->commandData : nullptr;
  // The counters below need the current member's command data; without it the marks above are all
  // that is drawn.
  if (!m || !data) return;
  char text[16];
  if (data->DestroyNum == 1) {
    // Shows what remains of 13, not below 0. With vars[0] at 4 the text is 09, nine cells are lit
    // and four are grey.
    const int n = std::max(13 - m->vars[0], 0);
    std::snprintf(text, sizeof text, "%02d", n);
    DrawSmallGlyphText(9, side == 0 ? 82 : 532, y0 + 88, text, 460);
    for (int k = 0; k < 13; ++k) {
      DrawHudCell(Sheet(4), side == 0 ? 104 + 6 * k : 522 - 6 * k, y0 + 88, 16, 16, 0, 96, 16, 16,
                  k < n ? 0xFFFFFFFFu : 0xff646464u, 0, kMarkLayer);
    }
  } else if (data->DestroyNum == 2) {
    const int x = side == 0 ? 86 : 520;
    DrawHudCell(Sheet(4), x, y0 + 88, 16, 16, 16, 96, 16, 16, 0xFFFFFFFFu, 0, kMarkLayer);
    std::snprintf(text, sizeof text, "%02d", m->vars[1]);
    DrawSmallGlyphText(11, x + 12, y0 + 88, text, 460);
  }
  const int counter = data->TagHeart;
  // Index 0 means no counter, and the upper bound protects the array. Characters of tag type 0
  // show nothing here.
  if (counter != 0 && counter < kUseCounters && GetCharaTagType(m->chara) != 0) {
    const int v = m->useCounters[counter];
    for (int k = 0; k < 5; ++k) {
      // Uses spent change cells from the far end: v = 2 leaves the first three at source 32 and
      // puts the last two at 48.
      DrawHudCell(Sheet(4), side == 0 ? 80 + 16 * k : 544 - 16 * k, y0 + 88, 16, 16, k < 5 - v ? 32 : 48, 96, 16, 16,
                  0xFFFFFFFFu, 0, kMarkLayer);
    }
  }
}

}  // namespace

void RunBattleHud() {
  // Refills come before the copy below so that the gauges show them in the same frame.
  ApplyPracticeGauges();
  GrantArcadeMeter();
  HudRoundTime = GetRoundTimeSeconds();
  for (int slot = 0; slot < 4; ++slot)
    if (PlayerSlots[slot].active) CopyFighterValues(slot);
  UpdateGaugeModel();
  DrawHudGauges();
  for (int side = 0; side < 2; ++side) {
    DrawMarksAndCounters(side);
    BattleObject* point = GetSideFighter(0, side);
    // Checked for each side after its marks: captions are left out under tag and team rules and
    // for a current member whose controller is not 0.
    if (!TagRules() && !TeamRules() && point && point->controller == 0) DrawWinsCaption(side);
  }
}
