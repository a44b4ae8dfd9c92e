/*
 * Runs the moving scenery of the character select screen as separate layers: the background with
 * its frame and timer, the chains, the light streaks, and the floor rings and sparks. Each layer
 * keeps its state in globals and follows one cycle: load resets the records and reads the
 * pictures, tick advances them by fixed steps per call, draw submits sprites without changing
 * them, and free drops the pictures and lowers the loaded flag. The layers meet in CselPics: the
 * sparks are cut from the parts sheet that the full background loads, so they show only while that
 * sheet is present.
 */
#include "scenes/CharaSelectLayers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpSprite.h"
#include "app/AppFrame.h"
#include "app/Easing.h"
#include "app/SpriteTask.h"
#include "app/TextureFiles.h"
#include "scenes/BattleResets.h"
#include "scenes/CharaSelect.h"
#include "scenes/CharaSelectLayerDraw.h"
#include "scenes/SelectCursor.h"

CselBackgroundState CselBackground = {};
ChainRecord Chains[kChainCount] = {};
float ChainFade = 0.0f;
int ChainsLoaded = 0;
StreakRecord Streaks[kStreakCount] = {};
int StreaksLoaded = 0;
RingRecord Rings[kRingCount] = {};
SparkRecord Sparks[kSparkCount] = {};
int32_t SparkCountdown = 0;
int FloorEffectsLoaded = 0;
CselPictures CselPics = {};

namespace cseldraw {

// A format without a % field works too, because snprintf ignores the spare number. Paths are cut
// at 63 characters.
TextureHandle LoadCselPicture(const char* format, int number) {
  char path[64];
  std::snprintf(path, sizeof path, format, number);
  return LoadTextureFile(0, 0, path);
}

// Nulling the handle lets the layer free functions run before a first load or twice in a row, and
// the draw code skips a null picture.
void FreePicture(TextureHandle* t) {
  if (*t) FreeTexture(*t);
  *t = nullptr;
}

// Clamping comes before the shifts, since a value above 255 would spill into the neighbouring
// channel. Fractions are cut off: level 0.5 with alpha 1 gives 0xFF7F7F7F.
uint32_t GreyArgb(float level, float alpha) {
  uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
  uint32_t g = static_cast<uint32_t>(std::clamp(level, 0.0f, 1.0f) * 255.0f);
  return a << 24 | g << 16 | g << 8 | g;
}

uint32_t Grey(int value) {
  uint32_t v = static_cast<uint32_t>(std::clamp(value, 0, 255));
  return v << 16 | v << 8 | v;
}

void Part(TextureHandle t, int x, int y, int w, int h, int sx, int sy, uint32_t argb, uint32_t specular, int layer) {
  if (t) SubmitSprite(nullptr, t, x, y, w, h, sx, sy, w, h, argb, specular, layer);
}

// The source rectangle is the used size recorded in the wrapper, so a caller that passes that same
// size as w and h gets the picture unscaled.
void Whole(TextureHandle t, int x, int y, int w, int h, uint32_t argb, int layer) {
  TextureWrapper* tw = HandleWrapper(t);
  if (tw) SubmitSprite(nullptr, t, x, y, w, h, 0, 0, tw->usedWidth, tw->usedHeight, argb, 0, layer);
}

// The initialisers save both globals before the body overwrites them. Passing CurrentBlendMode as
// blend leaves the blend as it is and changes only the filter.
ScopedDrawState::ScopedDrawState(uint8_t blend, uint8_t filter)
    : blend_(CurrentBlendMode), filter_(CurrentTextureFilter) {
  CurrentBlendMode = blend;
  CurrentTextureFilter = filter;
}
ScopedDrawState::~ScopedDrawState() {
  CurrentBlendMode = blend_;
  CurrentTextureFilter = filter_;
}

// lo must not be above hi, as std::clamp requires. A negative step moves down.
float Toward(float v, float step, float lo, float hi) { return std::clamp(v + step, lo, hi); }

}  // namespace cseldraw

using namespace cseldraw;

namespace {

constexpr int kBackLayer = 256;
constexpr int kMaskLayer = 264;
constexpr int kFrameLayer = 456;
constexpr int kFadeLayer = 512;
constexpr int kChainLayer = 261;
constexpr int kStreakLayer = 266;
constexpr int kSparkLayer = 267;

// Values follow the field order of ChainRecord. The first chain sits at (200, 480) at 350 degrees,
// bounces between 0 and 128 by 0.5 a tick and has wait 90; the fourth wraps past 128 and has wait
// 0.
constexpr ChainRecord kChainStart[kChainCount] = {
    {0, 0, 200, 480, 0, 0, 350, 0, 128, 0.5f, 90}, {0, 0, 250, 480, 0, 0, 325, 0, 96, 0.1f, 30},
    {0, 0, 470, 480, 0, 0, 30, 1, 102, 0.35f, 60}, {0, 0, 120, 480, 0, 1, 340, 1, 128, 0.3f, 0},
    {0, 0, 320, 480, 0, 1, 7, 1, 128, 0.38f, 80},  {0, 0, 410, 480, 0, 1, 10, 0, 110, 0.42f, 90},
    {0, 0, 480, 480, 0, 1, 20, 0, 128, 0.2f, 8},
};

// The unsigned casts keep the result within 0 to n - 1 even when the random number is negative. n
// must be above 0.
int RandomMod(int n) { return static_cast<int>(static_cast<unsigned>(NextRandom()) % static_cast<unsigned>(n)); }

// The timer: label, digits or the infinity sign, in the pulse colour.
void DrawTimer() {
  const CselBackgroundState& b = CselBackground;
  TextureHandle parts = CselPics.parts;
  uint32_t colour = TimerColour(SelectTimer, b.timerAlpha);
  Part(parts, 272, 320, 96, 16, 304, 64, colour, 0, kFrameLayer);
  // A negative timer means no limit. It has to be caught here, because its text would be empty and
  // nothing would appear below the label.
  if (SelectTimer < 0.0f) {
    Part(parts, 296, 336, 48, 32, 288, 128, colour, 0, kFrameLayer);
    return;
  }
  char text[8];
  FormatTimerText(SelectTimer, text, sizeof text);
  int n = static_cast<int>(std::char_traits<char>::length(text));
  // Centres the text on x = 320. Five characters give (649 - 105) / 2 = 272; four digits of 21 and
  // a point of 12 then advance 96 pixels, the width of the label above.
  int x = (649 - 21 * n) / 2;
  for (const char* c = text; *c; ++c) {
    if (*c == '.') {
      Part(parts, x, 336, 24, 32, 264, 128, colour, 0, kFrameLayer);
      x += 12;
    } else {
      Part(parts, x, 336, 24, 32, 24 * (*c - '0'), 128, colour, 0, kFrameLayer);
      x += 21;
    }
  }
}

// A challenger from a battle: the battle's last picture breaks into four quarters.
void DrawQuarters(float o) {
  TextureHandle t = SceneRenderTargets[3];
  if (!t) return;
  // o falls from 1 to 0 as the screen opens, so 1 - o drives the quarters outward. At an eased
  // value of 1 each has moved its full 320 by 240 and is off the screen.
  float e = Ease(2, 1.0f - o);
  for (int q = 0; q < 4; ++q) {
    int qx = q % 2, qy = q / 2;
    int x = 320 * qx + static_cast<int>((qx ? 320.0f : -320.0f) * e);
    int y = 240 * qy + static_cast<int>((qy ? 240.0f : -240.0f) * e);
    SubmitSprite(nullptr, t, x, y, 320, 240, 320 * qx, 240 * qy, 320, 240, 0xFFFFFFFFu, 0, kFrameLayer);
  }
}

}  // namespace

uint32_t TimerColour(float seconds, float alpha) {
  uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
  int l = 255;
  // Below ten seconds green and blue drop at the start of each second and climb back to white;
  // below five they do so each half second. At 4.75 seconds cs is 475, 475 % 50 is 25, and l is
  // 255 - 127 = 128. Without a limit the colour stays white.
  if (seconds >= 0.0f) {
    int cs = std::min(static_cast<int>(seconds * 100.0f), 9999);
    if (cs < 500) l = 255 - 255 * (cs % 50) / 50;
    else if (cs < 1000) l = 255 - 255 * (cs % 100) / 100;
  }
  uint32_t lv = static_cast<uint32_t>(l);
  return a << 24 | 0xFF0000u | lv << 8 | lv;
}

void FormatTimerText(float seconds, char* out, int capacity) {
  if (capacity <= 0) return;
  if (seconds < 0.0f) {
    out[0] = '\0';
    return;
  }
  // The cap keeps the text at five characters, which DrawTimer's 8-byte buffer holds. 7.25 seconds
  // becomes 725 and prints as "07.25".
  int cs = std::min(static_cast<int>(seconds * 100.0f), 9999);
  std::snprintf(out, static_cast<size_t>(capacity), "%02d.%02d", cs / 100, cs % 100);
}

// ---- background ----

void LoadCselBackground(int simple) {
  // Freeing first keeps a repeated load from losing the handles of the earlier pictures.
  // SelectTimer is not touched here, so its starting value has to be set elsewhere.
  FreeCselBackground();
  CselBackground = CselBackgroundState{};
  CselBackgroundState& b = CselBackground;
  b.simple = simple;
  b.g = 0.5f;
  b.o = 1.0f;
  b.topFlash = 1.0f;
  CselPics.bg[0] = LoadCselPicture(".\\grp\\c_sel_OS\\csel_bg00", 0);
  CselPics.bg[1] = LoadCselPicture(".\\grp\\c_sel_OS\\csel_bg01", 0);
  for (int k = 0; k < 2; ++k) CselPics.colourMask[k] = LoadCselPicture(".\\grp\\c_sel_OS\\color_mask%02d", k);
  if (!simple) CselPics.parts = LoadCselPicture(".\\grp\\c_sel_OS\\csel_Part00", 0);
  b.loaded = 1;
}

void TickCselBackground() {
  CselBackgroundState& b = CselBackground;
  if (!b.loaded) return;
  // The two pictures scroll at different speeds and stop after about 300 and 480 ticks, while the
  // brightness climbs from 0.5 to 1 in about 300.
  b.scroll[0] = std::min(b.scroll[0] + 0.5333f, 160.0f);
  b.scroll[1] = std::min(b.scroll[1] + 0.375f, 180.0f);
  b.g = std::min(b.g + 1.0f / 600.0f, 1.0f);
  b.o = std::max(b.o - 1.0f / 30.0f, 0.0f);
  if (b.simple) return;
  // The frame pieces enter in stages by the screen's frame count: the top centre after frame 80,
  // the corners and side pieces after frame 120.
  if (CharaSelectFrameCount > 120) {
    b.corner = std::min(b.corner + 1.0f / 16.0f, 1.0f);
    b.sidePiece = std::min(b.sidePiece + 1.0f / 24.0f, 1.0f);
  }
  if (CharaSelectFrameCount > 80) {
    b.topCentre = std::min(b.topCentre + 1.0f / 16.0f, 1.0f);
    b.topFlash = std::max(b.topFlash - 1.0f / 32.0f, 0.0f);
  }
  if (!GridVisible) return;
  for (int s = 0; s < 2; ++s) b.panel[s] = Toward(b.panel[s], SelectCursors[s].state > 0 ? 1.0f / 16.0f : -1.0f / 16.0f, 0, 1);
  // Only a positive timer counts down, so a negative one keeps its meaning of no limit. Stopping
  // at exactly 0 matters for the same reason: a step below it would turn an expired timer into an
  // endless one.
  if (SelectTimer > 0.0f) SelectTimer = std::max(SelectTimer - 1.0f / 60.0f, 0.0f);
  b.timerAlpha = std::min(b.timerAlpha + 1.0f / 30.0f, 1.0f);
}

void DrawCselBackground() {
  const CselBackgroundState& b = CselBackground;
  if (!b.loaded) return;
  ScopedDrawState state(CurrentBlendMode, 2);
  uint32_t grey = GreyArgb(b.g, 1.0f);
  if (TextureWrapper* t = HandleWrapper(CselPics.bg[0]))
    Whole(CselPics.bg[0], 0, static_cast<int>(-b.scroll[0]), t->usedWidth, t->usedHeight, grey, kBackLayer);
  if (TextureWrapper* t = HandleWrapper(CselPics.bg[1]))
    Whole(CselPics.bg[1], 64, static_cast<int>(-b.scroll[1]), t->usedWidth, t->usedHeight, grey, kBackLayer + 1);
  Whole(CselPics.colourMask[0], 0, 224, 640, 320, grey, kMaskLayer);
  if (!b.simple) {
    TextureHandle parts = CselPics.parts;
    uint32_t corner = GreyArgb(1.0f, b.corner);
    Part(parts, 0, 20, 224, 64, 0, 184, corner, 0, kFrameLayer);
    Part(parts, 416, 20, 224, 64, 224, 184, corner, 0, kFrameLayer);
    // The flash is an added colour: the piece fades in over 16 ticks while starting fully white,
    // and the white drains over 32.
    Part(parts, 224, 20, 192, 16, 304, 48, GreyArgb(1.0f, b.topCentre), Grey(static_cast<int>(b.topFlash * 255.0f)),
         kFrameLayer);
    int l = static_cast<int>(64.0f * CosineEase(1.0f - b.sidePiece));
    uint32_t side = GreyArgb(1.0f, b.sidePiece);
    Part(parts, 12 - l, 24, 112, 16, 304, 16, side, 0, kFrameLayer);
    Part(parts, 516 + l, 24, 112, 16, 304, 32, side, 0, kFrameLayer);
  }
  if (b.o > 0.0f) {
    // An entry value other than 0 and 255 opens with the flying quarters; those two get a plain
    // fade from black, whose four corner colours carry only alpha.
    if (TwoPlayerEntry != 0 && TwoPlayerEntry != 255) {
      DrawQuarters(b.o);
    } else {
      uint32_t a = static_cast<uint32_t>(b.o * 255.0f) << 24;
      SubmitColourRect(nullptr, 0, 0, 640, 480, a, a, a, a, kFadeLayer);
    }
  }
  if (b.simple) return;
  if (GridVisible) DrawTimer();
  if (TextureHandle mask = CselPics.colourMask[1]) {
    for (int s = 0; s < 2; ++s) {
      float e = CosineEase(1.0f - b.panel[s]);
      if (s == 0) SubmitSprite(nullptr, mask, static_cast<int>(-256.0f * e), 0, 256, 480, 0, 0, 256, 256, grey, 0, kMaskLayer);
      else SubmitSprite(nullptr, mask, static_cast<int>(384.0f + 256.0f * e), 0, 256, 480, 256, 0, -256, 256, grey, 0, kMaskLayer);
    }
  }
}

// Also takes away the parts sheet that DrawFloorEffects uses for its sparks. The other state
// values stay until the next load resets them.
void FreeCselBackground() {
  for (TextureHandle& t : CselPics.bg) FreePicture(&t);
  for (TextureHandle& t : CselPics.colourMask) FreePicture(&t);
  FreePicture(&CselPics.parts);
  CselBackground.loaded = 0;
}

// ---- chains ----

void LoadChains() {
  FreeChains();
  for (int k = 0; k < kChainCount; ++k) Chains[k] = kChainStart[k];
  ChainFade = 0.0f;
  for (int k = 0; k < 2; ++k) CselPics.chain[k] = LoadCselPicture(".\\grp\\c_sel_OS\\csel_Chain%02d", k);
  ChainsLoaded = 1;
}

void TickChains() {
  if (!ChainsLoaded) return;
  ChainFade = std::min(ChainFade + 1.0f / 300.0f, 1.0f);
  for (ChainRecord& c : Chains) {
    ++c.timer;
    if (c.state == 1) {
      if (c.timer > c.wait) {
        c.state = 0;
        c.timer = 0;
        // A bouncing chain turns round only when its wait ends; a wrapping one keeps its
        // direction. The test is timer > wait, so wait 90 rests for 91 ticks and wait 0 for one.
        if (c.mode == 0) c.speed = -c.speed;
      }
      continue;
    }
    c.scroll += c.speed;
    if (c.mode == 0 && (c.scroll < 0.0f || c.scroll > c.limit)) {
      // Puts the scroll exactly on the end it passed, so the first step after the reversal lands
      // inside the range and does not trigger another stop.
      c.scroll = std::clamp(c.scroll, 0.0f, c.limit);
      c.state = 1;
      c.timer = 0;
    } else if (c.mode == 1 && c.scroll > c.limit) {
      c.scroll = 0.0f;
      c.state = 1;
      c.timer = 0;
    }
  }
}

void DrawChains() {
  if (!ChainsLoaded) return;
  ScopedDrawState state(CurrentBlendMode, 2);
  uint32_t grey = GreyArgb(ChainFade, 1.0f);
  for (const ChainRecord& c : Chains) {
    TextureHandle t = CselPics.chain[c.picture & 1];
    if (!t) continue;
    int w = c.picture == 0 ? 32 : 16;
    // The sprite stays in place; scroll shifts the 512-row source window, which makes the chain
    // appear to run. ChainFade is a grey level at full alpha, so the chains brighten from black.
    SubmitSpriteRotated(nullptr, t, static_cast<int>(c.x), static_cast<int>(c.y), 0, w, 512, w / 2.0f, 512.0f, 0,
                        static_cast<int>(c.scroll), w, 512, 0.0f, 0.0f, c.angle, grey, 0, kChainLayer);
  }
}

void FreeChains() {
  for (TextureHandle& t : CselPics.chain) FreePicture(&t);
  ChainsLoaded = 0;
}

// ---- light streaks ----

void LoadStreaks() {
  FreeStreaks();
  for (StreakRecord& s : Streaks) s = StreakRecord{};
  CselPics.streak = LoadCselPicture(".\\grp\\c_sel_OS\\csel_Eg00", 0);
  StreaksLoaded = 1;
}

void TickStreaks() {
  if (!StreaksLoaded) return;
  // Every 40th frame starts at most one streak, in the first free record; when all are busy the
  // turn is skipped. y falls within 150 to 447 and hold within 30 to 89.
  if (CharaSelectFrameCount % 40 == 0) {
    for (StreakRecord& s : Streaks) {
      if (s.state != 0) continue;
      s = StreakRecord{};
      s.state = 1;
      s.cell = RandomMod(7);
      s.x = static_cast<float>(RandomMod(640));
      s.y = static_cast<float>(RandomMod(298) + 150);
      s.hold = RandomMod(60) + 30;
      s.speed = 0.25f + 0.75f * static_cast<float>(NextRandomUnit());
      if (NextRandom() & 1) s.speed = -s.speed;
      break;
    }
  }
  for (StreakRecord& s : Streaks) {
    if (s.state == 0) continue;
    ++s.frames;
    if (s.state == 1) {
      // 30 steps of 8.5 make exactly 255, so the fade and the 30-frame state end together. With
      // the hold, a streak lives 90 to 149 ticks.
      s.alpha = std::min(s.alpha + 8.5f, 255.0f);
      if (s.frames >= 30) s.state = 10, s.frames = 0;
    } else if (s.state == 10) {
      if (s.frames >= s.hold) s.state = 100, s.frames = 0;
    } else {
      s.alpha = std::max(s.alpha - 8.5f, 0.0f);
      if (s.frames >= 30) s = StreakRecord{};
    }
    if (s.state != 0) s.x += s.speed;
  }
}

void DrawStreaks() {
  if (!StreaksLoaded || !CselPics.streak) return;
  ScopedDrawState state(2, 2);
  for (const StreakRecord& s : Streaks) {
    if (s.state == 0) continue;
    uint32_t argb = static_cast<uint32_t>(s.alpha) << 24 | 0xFFFFFFu;
    // x is the streak's middle, hence the 256 taken off its 512 width. The cell picks a 32-pixel
    // row of the sheet.
    Part(CselPics.streak, static_cast<int>(s.x) - 256, static_cast<int>(s.y), 512, 32, 0, 32 * s.cell, argb, 0,
         kStreakLayer);
  }
}

void FreeStreaks() {
  FreePicture(&CselPics.streak);
  StreaksLoaded = 0;
}

// ---- rings and sparks ----

void LoadFloorEffects() {
  FreeFloorEffects();
  for (RingRecord& r : Rings) r = RingRecord{};
  for (SparkRecord& s : Sparks) s = SparkRecord{};
  SparkCountdown = 90;
  CselPics.ring = LoadCselPicture(".\\grp\\c_sel_OS\\csel_ef00", 0);
  FloorEffectsLoaded = 1;
}

void TickFloorEffects() {
  if (!FloorEffectsLoaded) return;
  if (CharaSelectFrameCount % 60 == 0) {
    for (RingRecord& r : Rings) {
      if (r.state != 0) continue;
      // Growth shrinks by 2 percent a tick, so the added size totals at most 0.05 / 0.02 = 2.5 and
      // the ring levels off below 2.6. After its first tick the size is 0.15, drawn 19 by 3.
      r = RingRecord{1, 0, 0.1f, 0.05f, 0.0f};
      break;
    }
  }
  for (RingRecord& r : Rings) {
    if (r.state == 0) continue;
    ++r.frames;
    if (r.state == 1) {
      r.alpha += 1.0f / 30.0f;
      if (r.alpha >= 1.0f) r.alpha = 1.0f, r.state = 10, r.frames = 0;
    } else if (r.state == 10) {
      if (r.frames >= 60) r.state = 100, r.frames = 0;
    } else {
      r.alpha -= 1.0f / 30.0f;
      if (r.alpha <= 0.0f) {
        r = RingRecord{};
        continue;
      }
    }
    r.size += r.growth;
    r.growth *= 0.98f;
  }
  --SparkCountdown;
  if (SparkCountdown < 1) {
    for (SparkRecord& s : Sparks) {
      if (s.inUse) continue;
      s = SparkRecord{};
      s.inUse = 1;
      s.cell = RandomMod(2);
      s.direction = (NextRandom() & 1) ? 1 : -1;
      s.speed = 0.8f + static_cast<float>(NextRandomUnit());
      break;
    }
    // The next spark is due in 20 to 109 ticks. The countdown restarts even when no record was
    // free.
    SparkCountdown = RandomMod(90) + 20;
  }
  for (SparkRecord& s : Sparks) {
    if (!s.inUse) continue;
    ++s.frames;
    s.rise += s.speed;
    // At 480 the spark's top is at 412 - 480 = -68, well above the screen, so the record can be
    // reused.
    if (s.rise > 480.0f) {
      s = SparkRecord{};
      continue;
    }
    s.phase += 0.005f * static_cast<float>(s.direction);
    // Keeps the phase in 0 to 1 for either direction. The second test also catches a tiny negative
    // phase that rounds to 1.0 when 1 is added.
    if (s.phase < 0.0f) s.phase += 1.0f;
    if (s.phase >= 1.0f) s.phase -= 1.0f;
  }
}

void DrawFloorEffects() {
  if (!FloorEffectsLoaded) return;
  ScopedDrawState state(2, 2);
  if (TextureHandle ring = CselPics.ring) {
    for (const RingRecord& r : Rings) {
      if (r.state == 0) continue;
      int w = static_cast<int>(128.0f * r.size), h = static_cast<int>(24.0f * r.size);
      SubmitSprite(nullptr, ring, 320 - w / 2, 420 - h / 2, w, h, 0, 0, 128, 128, GreyArgb(1.0f, r.alpha), 0,
                   kStreakLayer);
    }
  }
  for (const SparkRecord& s : Sparks) {
    if (!s.inUse) continue;
    // One sway takes 200 ticks at 0.005 each. A phase of 0.25 puts the left edge at 312 + 24 =
    // 336.
    int x = 312 + static_cast<int>(24.0f * std::sin(2.0f * 3.14159265f * s.phase));
    Part(CselPics.parts, x, static_cast<int>(412.0f - s.rise), 16, 16, 304 + 16 * s.cell, 80, 0xFFFFFFFFu, 0,
         kSparkLayer);
  }
}

void FreeFloorEffects() {
  FreePicture(&CselPics.ring);
  FloorEffectsLoaded = 0;
}
