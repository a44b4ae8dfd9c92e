/*
 * Runs the ranking screen, where the lower rows sweep in along an arc and first place follows with
 * its portrait. On entry the table is copied before the pictures load, because its characters
 * choose the files. Each frame then advances the clock, reads input into the scroll and exit flag,
 * draws, and only after that decides whether to leave. The layout functions compute positions
 * purely from the time and scroll passed in, so they can be called in any order.
 */
#include "scenes/Ranking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/Easing.h"
#include "app/PlayerInput.h"
#include "app/TextureFiles.h"
#include "arcade/Bookkeeping.h"
#include "arcade/Credits.h"
#include "host/sync.h"
#include "host/trace.h"
#include "scenes/CharaSelectLayers.h"
#include "scenes/RampProgress.h"
#include "scenes/SceneManager.h"

RankingTable RankingScreenTable;
RankingScreenState RankingScreen;

namespace {
constexpr char kFolder[] = ".\\grp\\ranking_OS";
constexpr int kNoiseFrames = 6;
constexpr int kPlatesPerColumn = 21;
constexpr uint32_t kExitByCoin = 0x80000000u;
constexpr float kAttractSeconds = 10.0f;
constexpr float kTopRankStart = 2.5f;
constexpr float kDegrees = 3.14159265358979f / 180.0f;

struct Pictures {
  TextureHandle circle[2];
  TextureHandle font;
  TextureHandle line;
  TextureHandle name[2];  // 0 large plates 256 x 24, 1 small plates 184 x 24
  TextureHandle noise[kNoiseFrames];
  TextureHandle topChara;
  TextureHandle topMask;
  TextureHandle strips[kRankingRows];
  TextureHandle titleBand;
  TextureHandle titleLogo;
};
Pictures Pics = {};
DrawList OwnLists[2];
// Targets[0] receives the portrait and Targets[1] the noise, the reverse of the OwnLists order.
TextureHandle Targets[2] = {};

bool ValidCharacter(int32_t c) { return c >= 0 && c <= 99; }

TextureHandle LoadPicture(const char* format, int number = -1) {
  char name[96];
  char path[160];
  if (number >= 0) std::snprintf(name, sizeof name, format, number);
  else std::snprintf(name, sizeof name, "%s", format);
  std::snprintf(path, sizeof path, "%s\\%s", kFolder, name);
  return LoadTextureFile(0, 0, path);
}

void FreePicture(TextureHandle* t) {
  FreeTexture(*t);
  *t = nullptr;
}

// Visits every handle in Pictures; a new member must be added here too, or neither a reload nor
// leaving the screen frees it.
void ForEachPicture(void (*f)(TextureHandle*)) {
  for (auto& t : Pics.circle) f(&t);
  f(&Pics.font);
  f(&Pics.line);
  for (auto& t : Pics.name) f(&t);
  for (auto& t : Pics.noise) f(&t);
  f(&Pics.topChara);
  f(&Pics.topMask);
  for (auto& t : Pics.strips) f(&t);
  f(&Pics.titleBand);
  f(&Pics.titleLogo);
}

void FreeTargets() {
  for (auto& t : Targets) FreePicture(&t);
}

void ClearOwnLists() {
  for (DrawList& l : OwnLists) {
    if (l.table) ClearDrawList(&l);
  }
}

// Alpha runs 0 to 255, not 0 to 1, and is clamped so that the shift cannot lose bits; 127.5 gives
// 0x7FFFFFFF.
uint32_t White(float alpha) {
  int a = static_cast<int>(std::clamp(alpha, 0.0f, 255.0f));
  return static_cast<uint32_t>(a) << 24 | 0xFFFFFFu;
}

// A picture's cell; nothing when the picture is missing.
void Cell(DrawList* list, TextureHandle tex, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
          uint32_t argb, int layer, uint32_t specular = 0) {
  if (!tex) return;
  SubmitSprite(list, tex, x, y, w, h, sx, sy, sw, sh, argb, specular, layer);
}

// A whole picture stretched over a rectangle.
void Whole(DrawList* list, TextureHandle tex, int x, int y, int w, int h, uint32_t argb, int layer) {
  if (!tex || !*tex) return;
  SubmitSprite(list, tex, x, y, w, h, 0, 0, (*tex)->usedWidth, (*tex)->usedHeight, argb, 0, layer);
}

// A horizontal 2-pixel line from one alpha on the left to another on the right.
void FadeLine(int x, int y, int w, float leftAlpha, float rightAlpha, int layer) {
  SubmitColourRect(nullptr, x, y, w, 2, White(leftAlpha), White(rightAlpha), White(leftAlpha), White(rightAlpha),
                   layer);
}

// Glyphs of the font sheet: character c at column (c - 32) mod perRow and row
// (c - 32) / perRow of cells cellW x cellH, from texel row `top`.
struct GlyphSheet {
  int perRow, cellW, cellH, top;
};
constexpr GlyphSheet kLargeGlyphs = {16, 32, 48, 56};
constexpr GlyphSheet kSmallGlyphs = {21, 24, 32, 9 * 32};

void DrawGlyphText(const char* text, const GlyphSheet& sheet, int x, int y, int w, int h, int step, uint32_t argb,
                   int layer) {
  for (int i = 0; text[i]; ++i) {
    // In the large sheet 'A' is 65 - 32 = 33, so column 1, row 2, texel (32, 152). Control
    // characters fall back to the space cell.
    int c = static_cast<unsigned char>(text[i]) - 32;
    if (c < 0) c = 0;
    // The source height is h, not cellH, so a smaller h crops the glyph's foot instead of
    // squashing it, as with the 40-pixel initials of first place.
    Cell(nullptr, Pics.font, x + step * i, y, w, h, c % sheet.perRow * sheet.cellW,
         c / sheet.perRow * sheet.cellH + sheet.top, sheet.cellW, h, argb, layer);
  }
}

// The entry's score and initials texts.
void EntryTexts(const RankingEntry& e, char score[11], char initials[4]) {
  FormatRankingScore(e.score, score);
  std::memset(initials, 0, 4);
  std::memcpy(initials, e.initials, static_cast<size_t>(RankingInitialsLength(e)));
}

// The style strip, its frame, the style icon, the colour label and digits.
struct StylePlace {
  int stripX, stripY, iconX, iconY, labelX, labelY, digitX, digitY;
  int stripLayer, frameLayer, iconLayer, labelLayer;
};

void DrawStyleAndColour(const RankingEntry& e, const StylePlace& at, uint32_t styleArgb, uint32_t styleGlow,
                        bool styleShown, uint32_t argb) {
  int s = StyleGlyph(e.style);
  if (styleShown) {
    Cell(nullptr, Pics.font, at.stripX, at.stripY, 112, 16, 32, (s + 15) * 16, 112, 16, styleArgb, at.stripLayer,
         styleGlow);
    Cell(nullptr, Pics.font, at.iconX, at.iconY, 32, 32, s * 32 + 144, 240, 32, 32, styleArgb, at.iconLayer,
         styleGlow);
  }
  Cell(nullptr, Pics.font, at.stripX, at.stripY, 216, 16, 368, 448, 144, 16, argb, at.frameLayer);
  Cell(nullptr, Pics.font, at.labelX, at.labelY, 48, 16, 0, 448, 48, 16, argb, at.labelLayer);
  int tens = 0, ones = 0;
  PaletteDigits(e.palette, &tens, &ones);
  // Digit 0 sits at texel 48, right after the 48-wide label, hence the + 3.
  Cell(nullptr, Pics.font, at.digitX, at.digitY, 16, 16, (tens + 3) * 16, 448, 16, 16, argb, at.labelLayer);
  Cell(nullptr, Pics.font, at.digitX + 10, at.digitY, 16, 16, (ones + 3) * 16, 448, 16, 16, argb, at.labelLayer);
}

// Plates fill the sheet column by column, so plate 22 is column 1, row 1: texel (256, 24) on the
// large sheet. Characters without a plate draw nothing.
void DrawPlate(int which, int character, int x, int y, uint32_t argb, int layer) {
  int plate = NamePlateIndex(character);
  if (plate < 0) return;
  int w = which == 0 ? 256 : 184;
  Cell(nullptr, Pics.name[which], x, y, w, 24, plate / kPlatesPerColumn * w, plate % kPlatesPerColumn * 24, w, 24,
       argb, layer);
}

// Renders an own list into a target under the draw-list lock, then clears it.
void RenderOwnList(DrawList* list, TextureHandle target) {
  if (DrawListLock) DrawListLock->Enter();
  if (target && SetRenderTargetTexture(target)) {
    RenderDrawList(list);
    SetRenderTargetTexture(nullptr);
  }
  // Cleared even when the target was missing, so sprites queued in this frame cannot pile up.
  ClearDrawList(list);
  if (DrawListLock) DrawListLock->Leave();
}

void DrawPortrait(const TopRankLayout& top) {
  uint32_t a = White(top.alpha);
  for (DrawList& list : OwnLists) {
    if (!list.table) return;
  }
  // List 1: the noise outside the character's mask.
  CurrentBlendMode = 6;
  SubmitColourRect(&OwnLists[0], 0, 0, 512, 512, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0);
  Whole(&OwnLists[0], Pics.topMask, 0, 0, 512, 512, 0xFF000000u, 8);
  CurrentBlendMode = 1;
  Whole(&OwnLists[0], Pics.noise[RankingScreen.frames % kNoiseFrames], 0, 0, 512, 512, a, 3);
  RenderOwnList(&OwnLists[0], Targets[1]);
  // List 2: the portrait inside the mask, darkened towards its foot.
  CurrentBlendMode = 6;
  SubmitColourRect(&OwnLists[1], 0, 0, 512, 512, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0);
  Whole(&OwnLists[1], Pics.topMask, 0, 0, 512, 512, 0xFF000000u, 8);
  CurrentBlendMode = 1;
  CurrentTextureFilter = 1;
  Whole(&OwnLists[1], Pics.topChara, 0, 0, 512, 512, 0xFFFFFFFFu, 5);
  CurrentTextureFilter = 2;
  SubmitColourRect(&OwnLists[1], 0, 320, 640, 160, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 6);
  // Corner colours go top left, top right, bottom left, bottom right: clear at 160, solid black at
  // 320, where the previous rectangle takes over.
  SubmitColourRect(&OwnLists[1], 0, 160, 640, 160, 0x00000000u, 0x00000000u, 0xFF000000u, 0xFF000000u, 6);
  RenderOwnList(&OwnLists[1], Targets[0]);

  CurrentTextureFilter = 1;
  float e = top.portraitE;
  // With e at 1 both pictures start at x = 640, just off the right edge, but the portrait stops at
  // 128 and the noise at 192, so they part while sliding in.
  Whole(nullptr, Targets[0], static_cast<int>(512 * e + 128), 0, 512, 512, a, 524);
  Whole(nullptr, Targets[1], static_cast<int>(448 * e + 192), 0, 512, 512, a, 524);
  // Back to the filter DrawRankingScreen chose, because the rest of first place and the rows are
  // submitted after this.
  CurrentTextureFilter = 2;
}

void DrawTopRank(float t) {
  const RankingEntry& e = RankingScreenTable.rows[0];
  TopRankLayout top = LayoutTopRank(t);
  uint32_t a = White(top.alpha);
  FadeLine(0, 224, 640, 0, top.alpha, 539);
  Cell(nullptr, Pics.font, 0, 214, 512, 10, 0, 470, 512, 10, a, 538);
  Cell(nullptr, Pics.font, 128, 192, 512, 32, 0, 416, 512, 32, a, 538);
  FadeLine(top.lineX, 168, 320, top.alpha, 0, 539);
  DrawPlate(0, e.character, top.plateX, 144, a, 541);
  Cell(nullptr, Pics.font, top.glyphX, 176, 64, 48, 0, 0, 64, 48, a, 539);
  char score[11], initials[4];
  EntryTexts(e, score, initials);
  DrawGlyphText(score, kLargeGlyphs, top.glyphX + 72, 186, 32, 48, 22, a, 539);
  DrawGlyphText(initials, kLargeGlyphs, top.glyphX + 308, 186, 32, 40, 32, a, 539);
  DrawPortrait(top);
  int glow = static_cast<int>(top.glow * 255.0f);
  uint32_t specular = static_cast<uint32_t>(glow) * 0x010101u;
  StylePlace at{510, 208, 598, 192, 428, 208, 476, 208, 542, 540, 541, 541};
  DrawStyleAndColour(e, at, 0xFFFFFFFFu, specular, top.styleShown, a);
}

void DrawRow(int k, float t) {
  const RankingEntry& e = RankingScreenTable.rows[k];
  RankingRowLayout row = LayoutRankingRow(k, t, RankingScreen.scroll);
  if (row.alpha <= 0.0f) return;
  uint32_t a = White(row.alpha);
  int x = row.x, y = row.y, L = row.layer;
  FadeLine(x, y, 640, 0, row.alpha, L + 2);
  Cell(nullptr, Pics.font, x + 8, y - 48, 48, 48, 64 + 48 * (k - 1), 0, 48, 48, a, L + 2);
  Cell(nullptr, Pics.font, x, y - 10, 512, 10, 0, 470, 512, 10, a, L + 1);
  Cell(nullptr, Pics.font, x + 128, y - 32, 512, 32, 0, 416, 512, 32, a, L + 1);
  if (ValidCharacter(e.character)) Whole(nullptr, Pics.strips[k], x + 120, y - 32, 512, 32, a, L + 2);
  char score[11], initials[4];
  EntryTexts(e, score, initials);
  DrawGlyphText(score, kSmallGlyphs, x + 56, y - 28, 24, 32, 15, a, L + 9);
  DrawGlyphText(initials, kSmallGlyphs, x + 220, y - 28, 24, 32, 18, a, L + 9);
  DrawPlate(1, e.character, x + 340, y - 37, a, L + 4);
  StylePlace at{x + 438, y - 16, x + 526, y - 32, x + 352, y - 16, x + 400, y - 16, L + 5, L + 3, L + 4, L + 4};
  DrawStyleAndColour(e, at, a, 0, true, a);
}
}  // namespace

// Centre of both the row arc and the circle picture. It eases from (940, 1140) at t = 0 to (-340,
// 240) at 2 s and stays there, so settled rows show on the circle's right side.
RankingPoint RankingPivot(float t) {
  float v = Ease(kEaseQuadIn, RampProgress(t, 0.0f, 2.0f, 1));
  return {1280.0f * v - 340.0f, 900.0f * v + 240.0f};
}

// Angles run clockwise from straight up, as y grows downwards. Unscrolled, row 1 settles at 135 -
// 40 = 95 degrees, which is x = 68, y = 275 around the final pivot.
RankingRowLayout LayoutRankingRow(int k, float t, int scroll) {
  RankingRowLayout r{};
  RankingPoint pivot = RankingPivot(t);
  // Lower places leave first: row 9 at 0.5 s, row 1 at 1.3 s, each taking 1.5 s.
  r.start = 0.4f + 0.1f * static_cast<float>(10 - k);
  r.p = std::clamp((t - r.start) / 1.5f, 0.0f, 1.0f);
  r.e = Ease(kEaseQuadOut, r.p);
  float span = static_cast<float>(k < 6 ? 7 * k + 128 : 7 * k + 130);
  r.angle = span * r.e - 40.0f + 0.8f * static_cast<float>(scroll);
  r.x = static_cast<int>(pivot.x + 410.0f * std::sin(r.angle * kDegrees));
  r.y = static_cast<int>(pivot.y - 410.0f * std::cos(r.angle * kDegrees));
  float alpha = 255.0f;
  // A settled row fades out as scrolling takes it below 90 degrees: at 81 the ramp gives 1 - 9 /
  // 15 = 0.4, alpha 102, and at 75 it is gone. Rows still moving in cross those angles too, so
  // they are exempt.
  if (r.e == 1.0f && r.angle < 90.0f) alpha *= RampProgress(90.0f - r.angle, 0.0f, 15.0f, 1);
  alpha *= std::clamp(4.0f * r.p, 0.0f, 1.0f);
  r.alpha = alpha;
  r.layer = r.e == 1.0f ? 527 : 512;
  return r;
}

// Everything runs on f, the time since first place began. The line moves from f = 0.4, the
// portrait and score from 0.5 and the plate from 0.6. Their ramps fall to 0, so each offset
// shrinks until the part rests; glyphX goes from -434 to 16.
TopRankLayout LayoutTopRank(float t) {
  TopRankLayout top{};
  float f = t - kTopRankStart;
  top.alpha = RampProgress(f, 0.0f, 1.0f, 0) * 255.0f;
  top.portraitE = Ease(kEaseQuadIn, RampProgress(f, 0.5f, 0.7f, 1));
  top.glyphX = static_cast<int>(16.0f - 450.0f * top.portraitE);
  top.plateX = static_cast<int>(16.0f - 272.0f * Ease(kEaseQuadIn, RampProgress(f, 0.6f, 0.5f, 1)));
  top.lineX = static_cast<int>(-320.0f * Ease(kEaseQuadIn, RampProgress(f, 0.4f, 0.5f, 1)));
  // The glow is full until f = 1 and gone at f = 2. The style stays hidden until the glow starts
  // to fall, so it appears at its brightest.
  float g = RampProgress(f, 1.0f, 1.0f, 1);
  top.glow = g;
  top.styleShown = g < 1.0f;
  return top;
}

// Closes the gaps in the character numbers: 17 becomes plate 16, and 28 to 35 become 22 to 29.
// Numbers in a gap give -1, which DrawPlate takes as no plate.
int NamePlateIndex(int character) {
  if (character >= 0 && character <= 15) return character;
  switch (character) {
    case 17: return 16;
    case 18: return 17;
    case 20: return 18;
    case 22: return 19;
    case 23: return 20;
    case 25: return 21;
    default: break;
  }
  if (character >= 28 && character <= 35) return character - 6;
  return -1;
}

// The first two styles are swapped on the font sheet, and values outside 0 to 2 share glyph 3.
int StyleGlyph(int style) {
  switch (style) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 2;
    default: return 3;
  }
}

// Splitting off the last two digits lets two 32-bit prints cover a 64-bit score: 12345 prints as
// 00000123 and 45, giving 0000012345. Negative scores show as zero, and the cap keeps the
// narrowing cast from wrapping.
void FormatRankingScore(int64_t score, char out[11]) {
  uint64_t s = score < 0 ? 0 : static_cast<uint64_t>(score);
  uint64_t high = std::min<uint64_t>(s / 100, 0xFFFFFFFFu);
  char text[24];
  std::snprintf(text, sizeof text, "%08u%02u", static_cast<unsigned>(high), static_cast<unsigned>(s % 100));
  std::memcpy(out, text, 10);
  out[10] = 0;
}

int RankingInitialsLength(const RankingEntry& entry) {
  int n = 0;
  while (n < 3 && entry.initials[n]) ++n;
  return n;
}

// Counts palettes from 1 in two digits: 0 gives 01, and 99 wraps to 00. The sum is 64-bit because
// the largest int32 plus 1 would overflow; lifting a negative remainder by 100 keeps both digits
// within 0 to 9.
void PaletteDigits(int32_t palette, int* tens, int* ones) {
  int64_t n = (static_cast<int64_t>(palette) + 1) % 100;
  if (n < 0) n += 100;
  *tens = static_cast<int>(n / 10);
  *ones = static_cast<int>(n % 10);
}

// Without bookkeeping the table stays all zeros, and as 0 is a valid character its pictures are
// still loaded.
void CopyRankingTable() {
  std::memset(&RankingScreenTable, 0, sizeof RankingScreenTable);
  if (LoadedBookkeeping) {
    std::memcpy(RankingScreenTable.rows, LoadedBookkeeping->ranking.rows, sizeof RankingScreenTable.rows);
  }
}

void LoadRankingScreen() {
  // Freeing first keeps a second load from leaking, and leaves null handles for rows whose
  // character is invalid.
  ForEachPicture(FreePicture);
  for (int i = 0; i < 2; ++i) Pics.circle[i] = LoadPicture("rank_circle%02d", i);
  Pics.font = LoadPicture("rank_font00");
  Pics.line = LoadPicture("rank_line00");
  for (int i = 0; i < 2; ++i) Pics.name[i] = LoadPicture("rank_name%02d", i);
  for (int i = 0; i < kNoiseFrames; ++i) Pics.noise[i] = LoadPicture("rank_noise%02d", i);
  // The portrait and its mask must match the character in first place; character 7 loads
  // rank_ch0007 and rank_noise_m07.
  int32_t top = RankingScreenTable.rows[0].character;
  if (ValidCharacter(top)) {
    Pics.topChara = LoadPicture("rank_chara\\rank_ch00%02d", top);
    char path[160];
    std::snprintf(path, sizeof path, "%s\\noise_mask\\rank_noise_m%02d", kFolder, top);
    Pics.topMask = LoadAlphaTexture(path);
  }
  for (int k = 0; k < kRankingRows; ++k) {
    int32_t c = RankingScreenTable.rows[k].character;
    if (ValidCharacter(c)) Pics.strips[k] = LoadPicture("rank_chara\\rank_ch01%02d", c);
  }
  Pics.titleBand = LoadPicture("rank_title01_0");
  Pics.titleLogo = LoadPicture("rank_title00");
  for (DrawList& l : OwnLists) CreateDrawList(&l, 10, 50);
}

// Undoes both LoadRankingScreen and ResetRankingScreen, which loaded the chains and background and
// made the targets.
void FreeRankingScreen() {
  ForEachPicture(FreePicture);
  FreeChains();
  FreeCselBackground();
  FreeTargets();
  for (DrawList& l : OwnLists) FreeDrawList(&l);
}

void ResetRankingScreen() {
  ClearOwnLists();
  FreeTargets();
  for (TextureHandle& target : Targets) {
    EnterDeviceLock();
    gfx::Texture* tex = CreateD3DTexture(512, 512, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8, gfx::Pool::Default);
    // A failed creation leaves a null target, which RenderOwnList and Whole both skip, so the
    // screen goes on without that picture.
    target = tex ? WrapTexture(tex, 512, 512) : nullptr;
    LeaveDeviceLock();
  }
  RankingScreen = RankingScreenState{};
  FreeChains();
  FreeCselBackground();
  LoadChains();
  LoadCselBackground(1);
}

// Must run before input and drawing: exitFlag is cleared so that only this frame's input counts,
// while scroll carries over. Time comes from the frame count, so a slow frame delays the animation
// instead of skipping part of it.
void BeginRankingFrame() {
  if (DrawListLock) DrawListLock->Enter();
  ClearOwnLists();
  if (DrawListLock) DrawListLock->Leave();
  TickChains();
  TickCselBackground();
  ++RankingScreen.frames;
  RankingScreen.exitFlag = 0;
  RankingScreen.t = static_cast<float>(RankingScreen.frames) / 60.0f;
}

void DrawRankingScreen() {
  float t = RankingScreen.t;
  CurrentTextureFilter = 2;
  if (t > 0.0f) {
    RankingPoint pivot = RankingPivot(t);
    CurrentBlendMode = 2;
    Whole(nullptr, Pics.circle[0], static_cast<int>(pivot.x) - 512, static_cast<int>(pivot.y) - 512, 1024, 1024,
          0xFFFFFFFFu, 512);
    CurrentBlendMode = 1;

    float a = Ease(kEaseQuadOut, RampProgress(t, 0.0f, 0.5f, 1));
    int bandY = static_cast<int>(16.0f - 72.0f * a);
    Whole(nullptr, Pics.titleBand, 0, bandY, 640, 64, 0xFFFFFFFFu, 523);
    float b = RampProgress(t, 0.5f, 0.5f, 1);
    // From 0.5 s to 1 s the logo opens while sliding in: at b = 0.5 it is 32 high at x = 368.
    // Taking off half of h - 64 holds its centre at bandY + 24.
    int h = static_cast<int>((1.0f - b) * 64.0f);
    if (h > 0) {
      Whole(nullptr, Pics.titleLogo, static_cast<int>(640.0f * b + 48.0f), bandY - (h - 64) / 2 - 8, 256, h,
            0xFFFFFFFFu, 524);
    }
  }
  if (t > kTopRankStart) DrawTopRank(t);
  if (t > 0.0f) {
    for (int k = 1; k < kRankingRows; ++k) DrawRow(k, t);
  }
  SubmitColourRect(nullptr, 0, 0, 640, 480, 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u, 512);
  CurrentTextureFilter = 1;
  DrawChains();
  DrawCselBackground();
}

void EnterRankingScreen() {
  CopyRankingTable();
  LoadRankingScreen();
  if (BgmStream) BgmStream->SetLoop(0);
  StopBgm();
  ResetRankingScreen();
}

void LeaveRankingScreen() {
  FreeRankingScreen();
  StopBgm();
  FreeBgm();
}

// Returns 0 while running, 1 when time or a button ended the screen, and 2 when a credit or a
// player able to start did. The entry block runs once for each time SceneEnterFlag is set.
int RunRankingScene() {
  if (SceneEnterFlag) {
    for (PlayerCreditState& p : PlayerCredits) {
      p.playing = 0;
      p.creditMode = 0;
      p.entryState = 0;
      p.continueFrames = 0;
      p.endOfGame = 0;
    }
    ApplySoundVolumes();
    EnterRankingScreen();
    SceneEnterFlag = 0;
  }

  BeginRankingFrame();
  uint32_t pressed = 0;
  ReadAnyMenuInput(nullptr, nullptr, &pressed);
  uint8_t stick = 0;
  for (const InputRecord& r : InputRecords) {
    uint32_t held = 0, unused = 0;
    ReadPadState(&stick, &r, &held, &unused);
  }
  bool attract = RankingFromTitle == 0;
  // Opened from the title, the screen scrolls and has no time limit; otherwise the stick is
  // ignored and credits are watched.
  if (!attract) {
    if (stick == 8) ++RankingScreen.scroll;
    else if (stick == 2) --RankingScreen.scroll;
    // Scroll 0 is the resting layout, so the value only goes negative, turning the rows back 0.8
    // degrees a step.
    if (RankingScreen.scroll > 0) RankingScreen.scroll = 0;
  } else if (CreditAdded[0] || CreditAdded[1] || MayStart[0] || MayStart[1]) {
    RankingScreen.exitFlag |= static_cast<int32_t>(kExitByCoin);
  }
  if (pressed) RankingScreen.exitFlag |= 1;
  DrawRankingScreen();

  bool byCoin = (static_cast<uint32_t>(RankingScreen.exitFlag) & kExitByCoin) != 0;
  float t = RankingScreen.t;
  // A credit leaves at once, while a press counts only after the first second. The timed run ends
  // on frame 601, the first with t above 10.
  if ((attract && t > kAttractSeconds) || byCoin || (t > 1.0f && pressed)) {
    LeaveRankingScreen();
    int result = byCoin ? 2 : 1;
    char line[32];
    std::snprintf(line, sizeof line, "ranking-result %d", result);
    host::Trace(line);
    return result;
  }
  return 0;
}
