/*
 * Draws the screen between two arcade battles from one time value. On entry RunNextStageScene
 * builds Route from the human side's progress, and the texture loader and the drawing code then
 * read it, so that step has to come first. After that a frame ticks NextStageTime and redraws the
 * picture from its t, with the parts starting at their own fixed seconds. A joining challenger
 * stops the clock while the picture goes on being drawn, and leaving the scene frees the textures.
 */
#include "scenes/RouteMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Dxtools/GrpManager.h"
#include "_SrcOld/soundproc.h"
#include "app/Easing.h"
#include "app/PlayerInput.h"
#include "app/SpriteTask.h"
#include "app/TextureFiles.h"
#include "arcade/Credits.h"
#include "battle/BattleScene.h"
#include "battle/CharaList.h"
#include "battle/GameMode.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleLoading.h"
#include "scenes/BattleResets.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/StageSelect.h"

RouteRecord Route = {};
NextStageClock NextStageTime = {};

namespace {

constexpr const char* kFolder = ".\\grp\\nextstage_OS";
constexpr int kRouteMusic = 85;
// A press counts once t is greater than this. As t is frames / 60, 12 frames give 0.2 and are
// refused; 13 is the first count that passes.
constexpr float kSkipAfter = 0.2f;
constexpr float kScreenSeconds = 10.0f;
constexpr int kHiddenPicture = 99;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr float kPi = 3.14159265f;
constexpr int kLabelledPlaces = 16;

// Pixel positions in the 512 x 512 map picture, indexed by place. Places 0-15 also own a label
// cell, so a reorder must keep the labels and kStageMapPoints in step.
constexpr int kMapPoints[kMapPlaces][2] = {
    {346, 308}, {100, 352}, {99, 300},  {96, 274},  {247, 255}, {254, 405}, {269, 311},
    {146, 196}, {189, 347}, {204, 293}, {163, 259}, {371, 162}, {305, 125}, {300, 175},
    {306, 352}, {357, 218}, {308, 254}, {251, 202}, {204, 193}, {208, 147}, {434, 225}};

// Stage number to index in kMapPoints: stage 4 gives place 9, pixel (204, 293). Values must stay
// below kMapPlaces, because DrawMap indexes with them unchecked.
constexpr uint8_t kStageMapPoints[57] = {0,  0,  2,  2,  9,  2,  0,  0,  4,  1,  6,  0,  8,  19, 0,  0,  10, 10, 12,
                                         18, 12, 14, 1,  19, 2,  3,  5,  7,  9,  4,  5,  19, 7,  20, 0,  0,  14, 11,
                                         13, 16, 8,  17, 15, 20, 20, 16, 15, 12, 20, 1,  19, 5,  11, 10, 7,  20, 20};
constexpr int kLastMapPlace = 20;

struct Pictures {
  TextureHandle map[5];  // map, place labels, visited mark, ripple, beam
  TextureHandle bar[2];  // row bar, battle numbers
  TextureHandle background;
  TextureHandle effect;
  TextureHandle shutter[2];
  TextureHandle portrait;
  TextureHandle figure;
  TextureHandle playerName[2];
  TextureHandle title[3];  // letters, small label, banner
  TextureHandle stagePicture;
  TextureHandle stageName[3];
  TextureHandle opponentName[kRouteEntries];
  TextureHandle opponentFace[kRouteEntries];
};
Pictures Pics = {};
// True while Pics holds a loaded set, so the last check in RunNextStageScene does not free a set
// that has already gone.
bool Loaded = false;

// Formats a picture name and loads it. A format may use none, one or both numbers, since snprintf
// ignores surplus arguments.
TextureHandle Load(const char* format, int a = 0, int b = 0) {
  char name[128];
  char path[192];
  std::snprintf(name, sizeof name, format, a, b);
  // A name that starts with a dot is already a full path; others are taken from kFolder.
  int n = name[0] == '.' ? std::snprintf(path, sizeof path, "%s", name)
                         : std::snprintf(path, sizeof path, "%s\\%s", kFolder, name);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return nullptr;
  return LoadTextureFile(0, 0, path);
}

// Clears the handle after the release, so a later free or draw does not meet a stale one.
void Free(TextureHandle* t) {
  FreeTexture(*t);
  *t = nullptr;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Multiplying by 0x010101 copies the level into red, green and blue: Grey(0x80, 255) is
// 0xFF808080. Both inputs are clamped, so callers may pass fades that overshoot.
uint32_t Grey(int level, int alpha) {
  uint32_t g = static_cast<uint32_t>(std::clamp(level, 0, 255));
  return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | g * 0x010101u;
}
uint32_t WhiteA(float alpha) { return Grey(255, static_cast<int>(alpha)); }

void Cell(TextureHandle t, int x, int y, int w, int h, int sx, int sy, int sw, int sh, uint32_t argb, int layer,
          uint32_t specular = 0) {
  if (!t) return;
  SubmitSprite(nullptr, t, x, y, w, h, sx, sy, sw, sh, argb, specular, layer);
}

// The whole picture stretched over a rectangle.
void Whole(TextureHandle t, int x, int y, int w, int h, uint32_t argb, int layer, uint32_t specular = 0) {
  // Both pointer levels are tested because the used size is read through them.
  if (!t || !*t) return;
  Cell(t, x, y, w, h, 0, 0, (*t)->usedWidth, (*t)->usedHeight, argb, layer, specular);
}

// The blend mode is a global, so it is set for this one sprite and then put back. Empty sizes are
// skipped, such as the beam at its first moment.
void SubmitAdditiveCell(TextureHandle t, int x, int y, int w, int h, uint32_t argb, int layer) {
  if (!t || !*t || w <= 0 || h <= 0) return;
  uint8_t blend = CurrentBlendMode;
  CurrentBlendMode = 2;
  Whole(t, x, y, w, h, argb, layer);
  CurrentBlendMode = blend;
}

// The duration list is passed without a length; the 0.0f at its end marks where it stops.
TimelineState Timeline(float start, float t, const float* durations) {
  TimelineState s;
  s.startTime = start;
  s.currentTime = t;
  EvaluateTimeline(&s, durations);
  return s;
}

// A glow that grows to a 128 x 128 square, flattens into a 2176 x 8 line, turns to 121 degrees and
// thickens to 24. From 8.65 s it thins, turns on to 360 degrees and shrinks away by 9.85 s, just
// before the screen's ten seconds are up.
void DrawOpeningEffect(float t) {
  static constexpr float kSegments[] = {0.15f, 0.3f, 0.5f, 0.2f, 7.5f, 0.2f, 0.5f, 0.5f, 0.0f};
  TimelineState s = Timeline(0.0f, t, kSegments);
  float p = s.progress;
  float w = 2176.0f, h = 8.0f, angle = 121.0f, alpha = 255.0f;
  switch (s.segment) {
    case 0: w = h = 128.0f * p; angle = 0.0f; break;
    case 1: h = 120.0f * (1.0f - p) + 8.0f; w = 128.0f + 2048.0f * p; angle = 0.0f; break;
    case 2: angle = 121.0f * Ease(1, p); break;
    case 3: h = 8.0f + 16.0f * Ease(1, p); break;
    // Hidden from 1.15 to 8.65 s, while the shutters show the map.
    case 4: return;
    case 5: h = 24.0f - 16.0f * Ease(2, p); break;
    case 6: angle = 121.0f + (360.0f - 121.0f) * Ease(1, p); break;
    default: {
      float shrink = 1.0f - Ease(2, p);
      w *= shrink;
      h *= shrink;
      alpha = 255.0f * shrink;
      angle = 360.0f;
    }
  }
  int iw = static_cast<int>(w), ih = static_cast<int>(h);
  if (!Pics.effect || iw <= 0 || ih <= 0) return;
  uint8_t blend = CurrentBlendMode;
  CurrentBlendMode = 2;
  SubmitSpriteRotated(nullptr, Pics.effect, 320 - iw / 2, 240 - ih / 2, 0, iw, ih, iw / 2.0f, ih / 2.0f, 0, 0, 128,
                      128, 0.0f, 0.0f, angle, WhiteA(alpha), 0, 522);
  CurrentBlendMode = blend;
}

// Parts the two shutters from 1.1 to 1.4 s and closes them from 8.4 to 8.7 s. The brightness e
// follows the same steps.
void DrawShutters(float t) {
  static constexpr float kSegments[] = {0.3f, 7.0f, 0.3f, 0.0f};
  TimelineState s = Timeline(1.1f, t, kSegments);
  float p = s.progress;
  float e = 0.0f, gap = 320.0f;
  // 7.6 is the sum of the three durations; change them together.
  if (t >= 1.1f && t < 1.1f + 7.6f) {
    if (s.segment == 0) {
      e = 255.0f * p;
      gap = 320.0f * Ease(1, p);
    } else if (s.segment == 1) {
      e = 255.0f;
    } else {
      e = 255.0f * (1.0f - p);
      gap = 320.0f * (1.0f - Ease(1, p));
    }
  }
  int level = static_cast<int>(e);
  // Before the opening and after the closing a black sheet replaces shutters and background. The
  // map and panels have no end time of their own and are still submitted after 8.7 s, so this
  // sheet is what hides them.
  if (level <= 0) {
    SubmitColourRect(nullptr, 0, 0, 640, 480, kBlack, kBlack, kBlack, kBlack, 520);
    return;
  }
  int g = static_cast<int>(gap);
  uint32_t shade = Grey(level, 255);
  // Fully open, the left shutter covers x up to 192 and the right one starts at 450. The left one
  // drops to layer 517 for the hold, below the layer 520 panels, and returns to 521 to close.
  Cell(Pics.shutter[0], -g, 0, 512, 512, 0, 0, 512, 512, shade, s.segment == 1 ? 517 : 521);
  Cell(Pics.shutter[1], g + 130, 0, 512, 512, 0, 0, 512, 512, shade, 521);
  // White fades out as the shutters brighten: halfway, level 127 leaves the white at alpha 128.
  uint32_t white = Grey(255, 255 - level);
  SubmitColourRect(nullptr, 0, 0, 640, 480, white, white, white, white, 521);
  Whole(Pics.background, 0, 0, 640, 480, kWhite, 512);
}

// Fades the map in from 1.5 s, waits until 2.05 s, then travels to the next place until 3.05 s.
// The labels and marks are placed through the same matrix as the picture, so they stay on it while
// it moves.
void DrawMap(float t) {
  if (t < 1.5f) return;
  static constexpr float kSegments[] = {0.3f, 0.25f, 1.0f, 6.0f, 0.0f};
  TimelineState s = Timeline(1.5f, t, kSegments);
  float b = s.segment == 0 ? 255.0f * s.progress : 255.0f;
  float o = s.segment < 2 ? 0.0f : s.segment == 2 ? Ease(1, s.progress) : 1.0f;
  float depth = s.segment == 0 ? 0.15f * Ease(2, 1.0f - s.progress) : 0.0f;
  const RouteEntry* next = NextRouteEntry();
  int place = next ? StageMapPoint(next->stage) : 0;
  // Without a next battle, -1 leaves out the shift and turn toward a place.
  Matrix4 m = RouteMapMatrix(next ? place : -1, o, depth);
  auto at = [&m](int p, float* x, float* y) {
    ProjectMapPixel(m, static_cast<float>(kMapPoints[p][0]), static_cast<float>(kMapPoints[p][1]), x, y);
  };
  float x = 0, y = 0;
  if (Pics.map[1]) {
    for (int n = 0; n < kLabelledPlaces; ++n) {
      at(n, &x, &y);
      // The label sheet has two columns of 128 x 16 cells: place 5 is at (128, 32).
      Cell(Pics.map[1], static_cast<int>(x) - 8, static_cast<int>(y) - 8, 128, 16, n % 2 * 128, n / 2 * 16, 128, 16,
           WhiteA(b), 514);
    }
  }
  // Several battles can share a place. It is marked once, as additive marks drawn on top of each
  // other would grow brighter.
  bool marked[kMapPlaces] = {};
  int last = std::min(Route.current, Route.count - 1);
  for (int i = 0; i <= last && i < kRouteEntries; ++i) {
    int p = StageMapPoint(Route.entries[i].stage);
    if (marked[p]) continue;
    marked[p] = true;
    at(p, &x, &y);
    SubmitAdditiveCell(Pics.map[2], static_cast<int>(x) - 16, static_cast<int>(y) - 16, 32, 32, WhiteA(b), 514);
  }
  if (next) {
    at(place, &x, &y);
    // The beam widens to 30 pixels by 3.25 s and fades out between 4.5 and 4.8 s.
    int beamWidth = static_cast<int>(30.0f * Clamp01((t - 3.0f) / 0.25f));
    float beamAlpha = t < 4.5f ? 128.0f : 128.0f * Clamp01(1.0f - (t - 4.5f) / 0.3f);
    if (t >= 3.0f)
      SubmitAdditiveCell(Pics.map[4], static_cast<int>(x) - beamWidth / 2, static_cast<int>(y) - 256, beamWidth, 256,
                         WhiteA(beamAlpha), 514);
    // Four rings start 0.4 s apart and last 0.75 s, so neighbours overlap: at 3.5 s the first is
    // two thirds through and the second has just begun.
    for (int n = 0; n < 4; ++n) {
      float k = (t - (3.0f + 0.4f * n)) / 0.75f;
      if (k < 0.0f || k >= 1.0f) continue;
      int size = static_cast<int>(64.0f * Ease(1, k));
      SubmitAdditiveCell(Pics.map[3], static_cast<int>(x) - size / 2, static_cast<int>(y) - size / 2, size, size,
                         WhiteA(255.0f * (1.0f - k)), 514);
    }
  }
  // Submitted after the labels and marks although they share layer 514, as the shadow follows its
  // picture in DrawStagePanel. Keep this order when adding pieces.
  if (Pics.map[0]) SubmitSpriteTransformed(nullptr, Pics.map[0], &m, 512, 512, 0, 0, 0, 0, 512, 512, WhiteA(b), 514);
}

// Slides in the next stage's name and picture from 3.0 s. n is the distance still to go, 320
// pixels down to 0 in half a second, and it moves the picture, its line and its shadow as one.
void DrawStagePanel(float t) {
  if (t < 3.0f) return;
  float k = t - 3.0f;
  uint32_t glow = Grey(static_cast<int>(255.0f * Clamp01(1.0f - k / 0.8f)), 0);
  Cell(Pics.stageName[0], 120, 18, 512, 32, 0, 0, 512, 32, kWhite, 520, glow);
  int x1 = static_cast<int>(696.0f - 320.0f * Ease(2, Clamp01((k - 0.1f) / 0.5f)));
  Cell(Pics.stageName[1], x1, 58, 256, 32, 0, 0, 256, 32, kWhite, 520);
  int n = static_cast<int>(320.0f * Ease(2, Clamp01(1.0f - 2.0f * k)));
  Cell(Pics.stageName[2], 404 + n, 196, 128, 16, 0, 0, 128, 16, kWhite, 520);
  uint32_t line = 0x80FFFFFFu;
  SubmitColourRect(nullptr, 400 + n, 212, 240, 2, line, line, line, line, 520);
  Cell(Pics.stagePicture, 384 + n, 92, 256, 128, 0, 0, 256, 128, kWhite, 520);
  uint32_t shadow = 0x80000000u;
  SubmitColourRect(nullptr, 390 + n, 98, 256, 128, shadow, shadow, shadow, shadow, 520);
}

// Lists the battles on a slanted line with the current one at rest at (264, 326) and the next at
// (244, 358). Rows enter from the top right, last battle first and 0.05 s apart.
void DrawRouteList(float t) {
  if (t < 4.0f) return;
  float k = t - 4.0f;
  int drawn = 0;
  for (int row = std::min(Route.count, kRouteEntries) - 1; row >= 0; --row, ++drawn) {
    float s = Ease(2, Clamp01(1.0f - (k - 0.05f * drawn) / 0.8f));
    float d = static_cast<float>(row - Route.current);
    // s runs from 1 to 0 and stands for 24 rows of distance along the slant, so the current row
    // starts at (744, -442).
    int x = static_cast<int>(264.0f - 20.0f * (d - 24.0f * s));
    int y = static_cast<int>(326.0f + 32.0f * (d - 24.0f * s));
    // Rows above y 200 fade with height: y 100 gives alpha 75, and by y 58 the row is gone.
    int alpha = y > 199 ? 255 : std::max(0, static_cast<int>(255.0f - 1.8f * (200 - y)));
    uint32_t colour = Grey(row < Route.current ? 0x80 : 0xFF, alpha);
    Cell(Pics.bar[1], x + 36, y + 6, 64, 24, row / 5 * 64, row % 5 * 24, 64, 24, colour, 520);
    // Later battles show just their number and bar; their names and faces were not loaded either.
    if (row <= Route.current) {
      const RouteEntry& e = Route.entries[row];
      float u = 0.0f;
      if (row == Route.current) u = Ease(2, Clamp01(1.0f - (k - 1.3f) / 0.5f));
      Cell(Pics.opponentName[row], x + 76 + static_cast<int>(256.0f * u), y + 2, 256, 32, 0, 0, 256, 32, colour, 520);
      if (row != Route.current || u < 1.0f) {
        uint32_t glow = row == Route.current ? Grey(static_cast<int>(255.0f * Clamp01(1.0f - (k - 1.8f) / 0.7f)), 0) : 0;
        // A marked opponent's face is drawn in black as a silhouette, without the glow that would
        // light it up.
        uint32_t face = e.mark ? Grey(0, alpha) : colour;
        if (e.mark) glow = 0;
        Cell(Pics.opponentFace[row], x + 120, y - 94, 256, 128, 0, 0, 256, 128, face, 520, glow);
      }
    }
    Cell(Pics.bar[0], x, y, 333, 34, 0, 0, 333, 34, colour, 520);
  }
}

// The name, line and second name piece start 0.1 s apart. Portrait and figure slide in together,
// after which the portrait alone drifts 32 pixels further left until 8.0 s.
void DrawPlayer(float t) {
  if (t < 1.5f) return;
  float k = t - 1.5f;
  auto slide = [](float from, float to, float time) { return from + (to - from) * Ease(2, Clamp01(time / 0.5f)); };
  Cell(Pics.playerName[0], static_cast<int>(slide(-288.0f, -32.0f, k)), 380, 256, 32, 0, 0, 256, 32, kWhite, 520);
  if (k >= 0.1f) {
    int lx = static_cast<int>(slide(-288.0f, -32.0f, k - 0.1f));
    SubmitColourRect(nullptr, lx, 412, 256, 2, kWhite, kWhite, kWhite, kWhite, 520);
  }
  if (k >= 0.2f)
    Cell(Pics.playerName[1], static_cast<int>(slide(-256.0f, 0.0f, k - 0.2f)), 410, 256, 32, 0, 0, 256, 32, kWhite,
         520);
  float drift = 32.0f * Clamp01((k - 0.5f) / 6.0f);
  Cell(Pics.portrait, static_cast<int>(slide(640.0f, -64.0f, k) - drift), -16, 512, 512, 0, 0, 512, 512, kWhite, 520);
  Cell(Pics.figure, static_cast<int>(slide(640.0f, -64.0f, k)), -16, 512, 512, 0, 0, 512, 512, kWhite, 520);
}

// Nine letters slide in as a stack, spread to their own x, and give way to the banner, which
// shrinks into the corner label.
void DrawTitle(float t) {
  static constexpr float kSegments[] = {0.1f, 0.3f, 0.7f, 0.3f, 7.1f, 100.0f, 0.0f};
  static constexpr int kLetterCells[9] = {0, 1, 2, 3, 4, 3, 5, 6, 1};
  static constexpr int kLetterX[9] = {133, 172, 211, 253, 301, 338, 368, 412, 452};
  TimelineState s = Timeline(0.0f, t, kSegments);
  float p = s.progress;
  if (t < 0.0f || t >= 108.5f) return;
  switch (s.segment) {
    case 0:
    case 1:
      for (int i = 0; i < 9; ++i) {
        float x = s.segment == 0 ? 133.0f - 200.0f * (1.0f - p) : 133.0f + (kLetterX[i] - 133.0f) * Ease(1, p);
        int c = kLetterCells[i];
        Cell(Pics.title[0], static_cast<int>(x), 209, 64, 64, c % 4 * 64, c / 4 * 64, 64, 64, kWhite, 522);
      }
      break;
    case 2:
      // The sheet's second row lies over the banner and fades out during this step.
      Cell(Pics.title[2], 64, 208, 512, 64, 0, 64, 512, 64, WhiteA(255.0f * (1.0f - p)), 522);
      Cell(Pics.title[2], 64, 208, 512, 64, 0, 0, 512, 64, kWhite, 522);
      break;
    case 3: {
      // The banner ends at 128 x 16 around (586, 457), whose top left corner is (522, 449). That
      // is where the small label takes over, so the change does not jump.
      float scale = 1.0f - 0.75f * p;
      float w = 512.0f * scale, h = 64.0f * scale;
      float cx = 320.0f + 266.0f * p, cy = 240.0f + 217.0f * p;
      Cell(Pics.title[2], static_cast<int>(cx - w / 2), static_cast<int>(cy - h / 2), static_cast<int>(w),
           static_cast<int>(h), 0, 0, 512, 64, kWhite, 522);
      break;
    }
    case 4: Cell(Pics.title[1], 522, 449, 128, 16, 0, 0, 128, 16, kWhite, 522); break;
    default: break;
  }
}

void SetBothCreditModes(int32_t mode) {
  for (PlayerCreditState& p : PlayerCredits) p.creditMode = mode;
}

}  // namespace

int StageMapPoint(int stage) {
  if (stage < 0 || stage > 99) return 0;
  // Stages 57-99 have no table entry and share the last place.
  return stage < 57 ? kStageMapPoints[stage] : kLastMapPlace;
}

const RouteEntry* NextRouteEntry() {
  // The pointer leads into Route, so the next BuildRouteRecord changes what it shows.
  if (Route.current < 0 || Route.current >= Route.count || Route.current >= kRouteEntries) return nullptr;
  return &Route.entries[Route.current];
}

// Clears Route first, so a character missing from the list leaves an empty name and not the last
// run's.
void BuildRouteRecord() {
  const int side = HumanSide == 1 ? 1 : 0;
  const ArcadeProgress& progress = SideArcadeProgress[side];
  Route = RouteRecord{};
  Route.character = PlayerSetups[side].character;
  if (const CharaListEntry* entry = GetCharaListEntry(Route.character)) {
    const size_t n = strnlen(entry->Name, sizeof Route.name - 1);  // a longer name is cut
    std::memcpy(Route.name, entry->Name, n);
    Route.name[n] = '\0';
  }
  Route.count = std::clamp(progress.battleCount, 0, kRouteEntries);
  // Not clamped like the count: an index past the last battle makes NextRouteEntry return null.
  Route.current = progress.stageIndex;
  for (int i = 0; i < Route.count; ++i) {
    const StoryBattleRow& row = progress.battleTable[i];
    int stage = row.stage >= 0 && row.stage <= 99 ? row.stage : 0;
    // Stage 0, or one outside 0-99, falls back to the opponent's home stage.
    if (stage == 0) stage = StageOfCharacter(row.opponent);
    Route.entries[i] = {stage, row.opponent, row.flags & 1};
  }
}

// Builds the matrix in steps: pixels to a plane from -1 to 1, travel, depth, camera, then screen.
// At o = 0 with no depth the picture's centre lands at (320, 290); at o = 1 the chosen place lands
// at (410, 340).
Matrix4 RouteMapMatrix(int place, float o, float depth) {
  Matrix4 m;
  MatrixIdentity(&m);
  // Picture pixels to the map plane.
  MultiplyTranslation(&m, -256.0f, -256.0f, 0.0f);
  MultiplyScaling(&m, 1.0f / 256.0f, 1.0f / 256.0f, 1.0f);
  if (place >= 0 && place < kMapPlaces) {
    float px = (kMapPoints[place][0] - 256.0f) / 256.0f;
    float py = (kMapPoints[place][1] - 256.0f) / 256.0f;
    MultiplyTranslation(&m, -px * o, -py * o, 0.0f);
    // The shift comes first, so at full travel the half turn is about the place itself. Places in
    // the left half of the picture get it.
    if (kMapPoints[place][0] < 256) MultiplyRotationZ(&m, kPi * o);
  }
  MultiplyTranslation(&m, 0.0f, 0.0f, depth);
  static constexpr float kEye[3] = {0.0f, 1.6f, -0.8f};
  static constexpr float kAt[3] = {0.0f, 0.0f, 0.0f};
  static constexpr float kUp[3] = {0.0f, 1.0f, 0.0f};
  Matrix4 view, projection;
  MatrixLookAtLH(&view, kEye, kAt, kUp);
  MatrixPerspectiveFovLH(&projection, 1.2217f, 1.0f, 0.01f, 1000.0f);
  MatrixMultiply(&m, m, view);
  MatrixMultiply(&m, m, projection);
  // Scaling and shift are applied before the divide by w. The shift is multiplied by w along the
  // way, so after the divide it is in whole screen pixels.
  MultiplyScaling(&m, 512.0f, 512.0f, 1.0f);
  MultiplyTranslation(&m, 320.0f + 90.0f * o, 290.0f + 50.0f * o, 0.0f);
  return m;
}

void ProjectMapPixel(const Matrix4& m, float x, float y, float* sx, float* sy) {
  Vec4 v = TransformPoint(m, x, y, 0.0f);
  // A zero w is replaced by 1 to avoid dividing by zero.
  float w = v.w == 0.0f ? 1.0f : v.w;
  *sx = v.x / w;
  *sy = v.y / w;
}

void FreeNextStageScreen() {
  for (TextureHandle& t : Pics.map) Free(&t);
  for (TextureHandle& t : Pics.bar) Free(&t);
  Free(&Pics.background);
  Free(&Pics.effect);
  for (TextureHandle& t : Pics.shutter) Free(&t);
  Free(&Pics.portrait);
  Free(&Pics.figure);
  for (TextureHandle& t : Pics.playerName) Free(&t);
  for (TextureHandle& t : Pics.title) Free(&t);
  Free(&Pics.stagePicture);
  for (TextureHandle& t : Pics.stageName) Free(&t);
  for (TextureHandle& t : Pics.opponentName) Free(&t);
  for (TextureHandle& t : Pics.opponentFace) Free(&t);
  Loaded = false;
}

// Needs Route built beforehand, since it picks pictures by character, stage and opponent. Frees
// the old set first, so a reload does not lose handles.
void LoadNextStageScreen() {
  FreeNextStageScreen();
  for (int i = 0; i < 5; ++i) Pics.map[i] = Load("map_m%02d", i);
  for (int i = 0; i < 2; ++i) Pics.bar[i] = Load("map_Bar%02d", i);
  Pics.background = Load("map_BG01");
  Pics.effect = Load("map_ef%02d", 0);
  for (int i = 0; i < 2; ++i) Pics.shutter[i] = Load("map_Shutter%02d", i);
  Pics.portrait = Load(".\\grp\\c_sel_OS\\chara\\csel_c%02d", Route.character);
  Pics.figure = Load("Chara_s\\map_cs%02d", Route.character);
  for (int i = 0; i < 2; ++i) Pics.playerName[i] = Load("p_name\\map_pn%02d%02d", i, Route.character);
  static constexpr int kTitlePieces[3] = {0, 2, 3};
  for (int i = 0; i < 3; ++i) Pics.title[i] = Load("nextstage%02d", kTitlePieces[i]);
  // Without a next battle these handles stay null and Cell skips them.
  if (const RouteEntry* next = NextRouteEntry()) {
    Pics.stagePicture = Load("info_bg\\map_infoBG%02d", next->stage);
    for (int i = 0; i < 3; ++i) Pics.stageName[i] = Load("bg_name\\map_bg%02d%02d", i, next->stage);
  }
  for (int i = 0; i < Route.count && i <= Route.current; ++i) {
    const RouteEntry& e = Route.entries[i];
    Pics.opponentName[i] = Load("c_name\\map_cn%02d", e.mark ? kHiddenPicture : e.opponent);
    Pics.opponentFace[i] = Load("face\\map_c%02d", e.opponent);
  }
  Loaded = true;
}

// Tests the press against the time before this step and then clears it, so a press counts for one
// tick. skip stays set until the scene is entered again.
void TickNextStageClock() {
  NextStageClock& c = NextStageTime;
  if (c.t >= 0.0f) c.layerClocks[0] = c.layerClocks[1] = c.t;
  if (c.t > kSkipAfter && c.pressed != 0) c.skip = 1;
  ++c.frames;
  c.pressed = 0;
  // Taken from the frame count and not summed up, so rounding errors do not pile up.
  c.t = static_cast<float>(c.frames) / 60.0f;
}

// The order matters where parts share a layer: the black sheet of DrawShutters goes in ahead of
// the panels on layer 520.
void DrawNextStageMap() {
  float t = NextStageTime.t;
  DrawOpeningEffect(t);
  DrawShutters(t);
  DrawMap(t);
  DrawStagePanel(t);
  DrawRouteList(t);
  DrawPlayer(t);
  DrawTitle(t);
}

int RunNextStageScene() {
  if (SceneEnterFlag) {
    BuildRouteRecord();
    const RouteEntry* next = NextRouteEntry();
    SelectedStage = next ? next->stage : 0;
    SelectedStageByte = static_cast<uint8_t>(SelectedStage);
    LoadNextStageScreen();
    NextStageTime = NextStageClock{};
    StopBgm();
    LoadBgm(kRouteMusic);
    PlayBgm();
    SceneEnterFlag = 0;
    SetBothCreditModes(0);
  }
  // Once a challenger has joined, input and clock stop, so neither the time limit nor a skip can
  // start the arcade battle.
  if (TwoPlayerEntry == 0) {
    uint8_t direction = 0;
    uint32_t pressed = 0, held = 0;
    ReadAllowedMenuInput(&direction, &pressed, &held);
    NextStageTime.pressed = pressed;
    TickNextStageClock();
  }
  DrawNextStageMap();
  if (TwoPlayerEntry == 0 && (NextStageTime.t > kScreenSeconds || NextStageTime.skip)) {
    ChangeScene(SceneId::VsLoading);
    FreeNextStageScreen();
    return 0;
  }
  if (CurrentScene == SceneId::NextStage) {
    if (TwoPlayerEntry == 0 && NewChallengerCheck()) {
      StartChallengerScreen();
      // Set in the same frame, so the code below already updates and draws the challenger screen.
      TwoPlayerEntry = 1;
    }
    if (TwoPlayerEntry == 0) return 0;
    UpdateChallengerScreen();
    DrawChallengerScreen();
    if (IsChallengerScreenDone()) {
      EnterVersusSelect();
      FreeNextStageScreen();
    }
  }
  // Catches a scene change made elsewhere; the paths above have freed the set and cleared Loaded.
  if (CurrentScene != SceneId::NextStage && Loaded) FreeNextStageScreen();
  return 0;
}
