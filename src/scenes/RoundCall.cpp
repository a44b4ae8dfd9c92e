/*
 * Runs three timed overlays for the start and end of a round: the round call, its typed caption
 * and the fight call. Each update turns elapsed time into state values that the matching draw
 * function reads. The round call and fight call fill draw lists, render them to off-screen targets
 * and submit the results at BannerLayer, while the caption submits straight to the null list.
 * Resources must be loaded before drawing, and the start functions reset state without loading
 * anything. Control passes on through globals: the caption raises FightCallRequest, and the others
 * set their done flags.
 */
#include "scenes/RoundCall.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/Easing.h"
#include "battle/Stage.h"
#include "host/trace.h"
#include "scenes/Banners.h"
#include "scenes/SceneManager.h"

RoundCallState RoundCall = {};
RoundCallCaptionState RoundCallCaption = {};
FightCallState FightCall = {};
RoundCallResources RoundCallRes = {};

namespace {
// Added per update to the accumulating clocks. The main clocks divide an update count by 60
// instead, so they gather no rounding error.
constexpr float kStep = 1.0f / 60.0f;
constexpr char kRoundFolder[] = ".\\grp\\RoundCall_OS\\round\\";
constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;


// Round number -1 selects a reduced variant: the veil, a fixed band and the disk cluster, without
// words, sounds, noise, flare or programme.
bool WinnerMode() { return RoundCallNumber == -1; }
bool FinalRound() { return RoundCallFirstFlag != 0; }

// Loads `name` (a format with one number, or a plain name) from the round folder
// into an empty slot.
void LoadInto(TextureHandle* slot, const char* name, int number = -1) {
  char file[64];
  char path[160];
  // With a number, `name` is itself the format; without one it goes through "%s", so a percent
  // sign in a plain name would do no harm.
  if (number >= 0) std::snprintf(file, sizeof file, name, number);
  else std::snprintf(file, sizeof file, "%s", name);
  std::snprintf(path, sizeof path, "%s%s", kRoundFolder, file);
  LoadBannerPicture(slot, path);
}


// A slot that still has a wrapper is kept, so loading twice does not create a second target.
// Otherwise the stale handle is released before it is overwritten.
void MakeTarget(TextureHandle* slot, int height) {
  if (HandleWrapper(*slot)) return;
  FreeTexture(*slot);
  *slot = CreateRenderTarget(640, height, gfx::Format::A8R8G8B8);
}

void MakeList(DrawList* list) {
  if (!list->table) CreateDrawList(list, 10, 100);
}

// Holds the lock, if there is one, over the whole set. Lists without a table are skipped, so a
// reset may run before loading.
void ClearLists(std::initializer_list<DrawList*> lists) {
  if (DrawListLock) DrawListLock->Enter();
  for (DrawList* l : lists)
    if (l->table) ClearDrawList(l);
  if (DrawListLock) DrawListLock->Leave();
}

// A draw of the global stream reduced to 0..n-1.
int RandomBelow(int n) { return ((NextRandom() % n) + n) % n; }

// The list is blanked while still locked, so the null table makes later clears and draws skip it
// and lets MakeList create it again.
void FreeList(DrawList* list) {
  if (DrawListLock) DrawListLock->Enter();
  if (list->table) FreeDrawList(list);
  *list = DrawList{};
  if (DrawListLock) DrawListLock->Leave();
}

}  // namespace

// Returns 1 only when the list was really rendered into the target; callers submit the target's
// picture only then.
int RenderBannerList(DrawList* list, TextureHandle target) {
  if (!list->table) return 0;
  int drawn = 0;
  if (DrawListLock) DrawListLock->Enter();
  if (HandleWrapper(target) && SetRenderTargetTexture(target)) {
    RenderDrawList(list);
    SetRenderTargetTexture(nullptr);
    drawn = 1;
  }
  // Cleared even when the target could not be bound, or the sprites would pile up from frame to
  // frame.
  ClearDrawList(list);
  if (DrawListLock) DrawListLock->Leave();
  return drawn;
}

void TraceBanner(const char* word, std::initializer_list<int> values) {
  char line[96];
  int n = std::snprintf(line, sizeof line, "%s %d", word, SceneFrameCounter);
  for (int v : values) {
    // snprintf returns the length it wanted, which can exceed the buffer. Stopping here keeps the
    // remaining size from wrapping around when cast to size_t; the line is then simply cut short.
    if (n < 0 || n >= static_cast<int>(sizeof line)) break;
    n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %d", v);
  }
  host::Trace(line);
}

// --- Resources -------------------------------------------------------------------

int LoadRoundCallTextures() {
  RoundCallResources& r = RoundCallRes;
  MakeList(&r.listA);
  MakeList(&r.listB);
  // Target A covers the full screen; target B holds only the 160-pixel noise band.
  MakeTarget(&r.targetA, 480);
  MakeTarget(&r.targetB, 160);
  for (int i = 0; i < 100; ++i) LoadInto(&r.stageNames[i], "rd_stage\\rd_st%02d", i);
  for (int i = 0; i < 2; ++i) LoadInto(&r.disks[i], "rd_disk%02d", i);
  LoadInto(&r.sheet, "rd_font00_00");
  LoadInto(&r.noise, "rd_noise00");
  LoadInto(&r.flare, "rd_Flare00");
  LoadInto(&r.streak, "rd_eff01");
  for (int i = 0; i < 2; ++i) LoadInto(&r.programme[i], "rd_program%02d", i);
  return 1;
}

void FreeRoundCallTextures() {
  RoundCallResources& r = RoundCallRes;
  FreeList(&r.listA);
  FreeList(&r.listB);
  FreeBannerPicture(&r.targetA);
  FreeBannerPicture(&r.targetB);
  for (TextureHandle& h : r.stageNames) FreeBannerPicture(&h);
  for (TextureHandle& h : r.disks) FreeBannerPicture(&h);
  FreeBannerPicture(&r.sheet);
  FreeBannerPicture(&r.noise);
  FreeBannerPicture(&r.flare);
  FreeBannerPicture(&r.streak);
  for (TextureHandle& h : r.programme) FreeBannerPicture(&h);
}

int LoadRoundCallCaption() {
  LoadInto(&RoundCallRes.captionEdge, "rd_black00");
  // The same picture as the round call's sheet, but in a slot of its own, so either set can be
  // freed without touching the other.
  LoadInto(&RoundCallRes.captionFont, "rd_font00_00");
  return 1;
}

void FreeRoundCallCaption() {
  FreeBannerPicture(&RoundCallRes.captionEdge);
  FreeBannerPicture(&RoundCallRes.captionFont);
}

int LoadFightCallTextures() {
  RoundCallResources& r = RoundCallRes;
  MakeList(&r.fightList);
  MakeTarget(&r.fightTarget, 160);
  LoadInto(&r.fightGlyphs, "rd_font00_01");
  LoadInto(&r.fightNoise, "rd_noise00");
  return 1;
}

void FreeFightCallTextures() {
  RoundCallResources& r = RoundCallRes;
  FreeList(&r.fightList);
  FreeBannerPicture(&r.fightTarget);
  FreeBannerPicture(&r.fightGlyphs);
  FreeBannerPicture(&r.fightNoise);
}

// --- Round call ----------------------------------------------------------------------

void ResetRoundCall() {
  ClearLists({&RoundCallRes.listA, &RoundCallRes.listB});
  RoundCallState& s = RoundCall;
  s = RoundCallState{};
  s.veilAlpha = 1.0f;
  s.bandStart = 0.5f;
  s.bandAlpha = 1.0f;
  // At 1024 both disks lie outside the 640-pixel width: one starts at x = 1024, the other at
  // -1664.
  s.diskOffset = 1024.0f;
  s.diskAlpha = 1.0f;
  s.textStart = 0.5f;
  s.programmeStart = 0.5f;
  s.flareStart = 0.25f;
  s.flareScale = 2.0f;
  s.clusterStart = WinnerMode() ? 0.4f : 0.5f;
}

// Besides the round call itself, this resets the caption and withdraws any pending fight call
// request, which would otherwise hide the caption text.
void StartRoundCall() {
  ResetRoundCall();
  RoundCallCaption = RoundCallCaptionState{};
  // Step 3 is the resting state, so the first glitch comes only after the 0.5 s pause.
  RoundCallCaption.glitchStep = 3;
  RoundCallCaption.glitchPause = 0.5f;
  RoundCallDone = 0;
  FightCallRequest = 0;
  WinnerBanner.active = 0;
}

// Works from the time at entry and advances the clock last, so the first update sees t = 0. Most
// values follow from t alone; the cluster clock accumulates, and the once-flags keep the trace and
// sounds from repeating.
void UpdateRoundCall() {
  RoundCallState& s = RoundCall;
  const float t = s.t;
  const bool winner = WinnerMode();
  if (!winner && !s.traced) {
    s.traced = 1;
    TraceBanner("round-call", {RoundCallNumber});
  }
  ClearLists({&RoundCallRes.listA, &RoundCallRes.listB});
  // Veil.
  if (winner) s.veilAlpha = t < 0.2f ? 1.0f : 0.5f;
  else s.veilAlpha = t < 0.25f ? 1.0f - 2.0f * t : 0.5f;
  // Sounds.
  if (!winner) {
    if (!s.soundOnce[0] && t > 0.5f) {
      s.soundOnce[0] = 1;
      RequestSound(FinalRound() ? 86 : 75);
    }
    if (!s.soundOnce[1] && t > 1.5f && !FinalRound()) {
      s.soundOnce[1] = 1;
      // The second sound depends on the round number: round 1 requests 77. A final round skips it
      // and has only sound 86.
      if (76 + RoundCallNumber < 1500) RequestSound(76 + RoundCallNumber);
    }
  }
  // Bands.
  if (winner) {
    // noiseBandHeight stays 0 here, which is what keeps the noise band from being drawn in this
    // mode.
    s.bandHeight = 160.0f;
  } else {
    const float d = t - s.bandStart;
    if (d >= 0.0f && d < 0.5f) {
      s.bandHeight = s.noiseBandHeight = Ease(kEaseQuadOut, 2.0f * d) * 160.0f;
    } else if (d >= 0.5f && d < 3.0f) {
      s.bandHeight = s.noiseBandHeight = 160.0f;
    } else if (d >= 3.0f) {
      // After three seconds the band opens to the full screen in a quarter second: 160 + 320 = 480
      // pixels. The noise band keeps its 160.
      s.bandHeight = Ease(kEaseQuadIn, 4.0f * std::min(d - 3.0f, 0.25f)) * 320.0f + 160.0f;
      s.noiseBandHeight = 160.0f;
    }
  }
  // Typing of the round word and the status lines.
  const float a = t - s.textStart;
  if (a < 0.0f) {
    s.typedChars = 0.0f;
    s.glyphTime = 0.0f;
  } else {
    // 128 characters a second for the status lines; the large word uses glyphTime at 16 glyphs a
    // second.
    s.typedChars = 128.0f * a;
    s.glyphTime = a;
  }
  // Disk sweep.
  if (t < 0.25f) {
    s.diskOffset = (1.0f - Ease(kEaseQuadOut, 4.0f * t)) * 240.0f;
    s.diskAlpha = 1.0f;
  } else if (t < 0.75f) {
    const float b = 2.0f * (t - 0.25f);
    s.diskOffset = -24.0f * b;
    s.diskAlpha = 1.0f - b;
  }
  // Flicker of the noise band.
  if (t < 1.0f) s.flicker = 0.0f;
  else if (t < 1.5f) s.flicker = static_cast<float>(static_cast<int>((2.0f * (t - 1.0f)) / (1.0f / 12.0f)) % 3) / 3.0f;
  else s.flicker = 1.0f;
  // Lens flare.
  const float f = t - s.flareStart;
  // Over 0.75 s the flare grows from 1.6 to 2.1 times its size while fading, and the streak widens
  // from 4 to 52 units as its height shrinks from 4 to 0. Drawing multiplies the streak units by
  // 48 pixels.
  if (f >= 0.0f && f < 0.75f) {
    const float c = f / 0.75f;
    s.flareAlpha = 1.0f - c;
    s.flareScale = 1.6f + 0.5f * c;
    s.streakHeight = Ease(kEaseQuadIn, 1.0f - c) * 4.0f;
    s.streakWidth = Ease(kEaseQuadOut, c) * 48.0f + 4.0f;
  } else if (f >= 0.75f) {
    s.flareAlpha = 0.0f;
    s.streakHeight = 0.0f;
    s.streakWidth = 0.0f;
  }
  // Disk cluster.
  const float g = t - s.clusterStart;
  if (g >= 0.0f) {
    // Fades in over half a second; the clock starts with it, so the rotation begins at zero.
    s.clusterAlpha = std::min(2.0f * g, 1.0f);
    s.clusterClock += kStep;
  }
  // Programme listing.
  s.programmeY = t < s.programmeStart ? 480.0f : 480.0f - 256.0f * (t - s.programmeStart);
  // Reached after 240 earlier updates. The state goes on being updated and drawn if the caller
  // continues.
  if (t >= 4.0f) {
    s.done = 1;
    RoundCallDone = 1;
  }
  s.t = static_cast<float>(++s.updates) / 60.0f;
}

namespace {

// Entries are 56-pixel columns in the sheet's top row. The final word ends with the same five
// glyphs as the plain one.
constexpr int kRoundWord[6] = {0, 1, 2, 3, 4, -1};  // -1: the digit
constexpr int kFinalWord[10] = {5, 6, 3, 7, 8, 0, 1, 2, 3, 4};
// Character positions where the scramble leaves a gap, so the random digits break up like words.
constexpr int kLine1Blanks[] = {1, 7, 13, 27, 34, 37, 41};
constexpr int kLine2Blanks[] = {3, 7, 13, 15, 20, 23, 31, 37, 40, 46, 52, 59, 63, 66, 71, 76, 79, 84, 88, 94};

template <size_t N>
bool IsBlank(const int (&blanks)[N], int i) {
  return std::find(std::begin(blanks), std::end(blanks), i) != std::end(blanks);
}



void Cell(DrawList* list, TextureHandle tex, int x, int y, int w, int h, int sx, int sy, int sw, int sh, uint32_t argb,
          int layer) {
  SubmitSprite(list, tex, x, y, w, h, sx, sy, sw, sh, argb, 0, layer);
}

// Landed glyphs come from the sheet's top rows. The next one slides in from the left, taken from
// the rows starting at 112 (letters) or 168 (digit). With glyphTime 0.2, due is 3.2: three glyphs
// stand, and the fourth is 51 pixels left of its place at x = 140, so at 89.
void DrawRoundWord(DrawList* A) {
  const RoundCallState& s = RoundCall;
  const bool final = FinalRound();
  const int length = final ? 10 : 6;
  const float due = 16.0f * s.glyphTime;
  const int shown = std::min(static_cast<int>(std::floor(due)), length);
  const int n = RoundCallNumber;
  // Glyphs advance 36 pixels though their cells are 56 wide, so cells overlap. The digit gets one
  // extra advance as a space: 32 + 180 + 36 = 248.
  auto place = [&](int k) { return 32 + 36 * k + (!final && k == 5 ? 36 : 0); };
  for (int k = 0; k < shown; ++k) {
    const int glyph = final ? kFinalWord[k] : kRoundWord[k];
    if (glyph < 0) Cell(A, RoundCallRes.sheet, place(k), 32, 56, 56, 56 * n, 56, 56, 56, kWhite, 3);
    else Cell(A, RoundCallRes.sheet, place(k), 32, 56, 56, 56 * glyph, 0, 56, 56, kWhite, 3);
  }
  const float p = due - std::floor(due);
  if (shown < length && p != 0.0f) {
    const int k = shown;
    const int x = place(k) - static_cast<int>(64.0f * (1.0f - p));
    const int glyph = final ? kFinalWord[k] : kRoundWord[k];
    if (glyph < 0) {
      Cell(A, RoundCallRes.sheet, x, 32, 56, 56, 56 * ((n + 1) % 9), 168 + 56 * (n / 9), 56, 56, kWhite, 3);
    } else {
      // These rows hold nine cells and start one column later than the top row: glyph 4 is at
      // column 5 of row 112, glyph 8 wraps to column 0 of row 168.
      const int i = glyph + 1;
      Cell(A, RoundCallRes.sheet, x, 32, 56, 56, 56 * (i % 9), 112 + 56 * (i / 9), 56, 56, kWhite, 3);
    }
  }
}

void DrawStatusLines(DrawList* A) {
  const RoundCallState& s = RoundCall;
  TextureHandle sheet = RoundCallRes.sheet;
  const int g = static_cast<int>(std::floor(s.typedChars));
  // Line 1: the match length, the revealed text and the stage name.
  const int r1 = std::min(g - 32, 68);
  if (r1 >= 1) {
    // The digit cells start at 1, so a match to two wins reads from x = 16.
    Cell(A, sheet, 40, 107, 16, 16, 16 * RoundCallRoundsToWin - 16, 298, 16, 16, kWhite, 3);
    const int w = std::min(7 * r1, 248);
    Cell(A, sheet, 48, 107, w, 16, 80, 298, w, 16, kWhite, 3);
    // What the 248-pixel strip does not use reveals the stage name: at r1 = 40, 280 pixels give
    // 248 of the strip and 32 of the name.
    const int sw = std::min(7 * r1 - 248, 256);
    if (sw > 0 && CurrentStage >= 0 && CurrentStage < 100 && HandleWrapper(RoundCallRes.stageNames[CurrentStage]))
      Cell(A, RoundCallRes.stageNames[CurrentStage], 295, 107, sw, 16, 0, 0, sw, 16, kWhite, 3);
  }
  for (int i = std::max(r1, 0); i < std::min(g, 68); ++i) {
    if (IsBlank(kLine1Blanks, i)) continue;
    // Drawing takes numbers from the global random stream, so changing how many digits are drawn
    // shifts what later users of that stream receive.
    const int digit = RandomBelow(10);
    Cell(A, sheet, 32 + 7 * i, 108, 8, 16, 8 * digit, 282, 8, 16, kWhite, 3);
  }
  // Line 2, sixteen characters behind.
  const int g2 = g - 16;
  const int r2 = std::min(g2 - 32, 100);
  if (r2 >= 1) {
    const int w = std::min(5 * r2, 438);
    Cell(A, sheet, 32, 125, w, 15, 0, 314, w, 15, kWhite, 3);
  }
  for (int j = std::max(r2, 0); j < std::min(g2, 100); ++j) {
    if (IsBlank(kLine2Blanks, j)) continue;
    const int digit = RandomBelow(10);
    // The spacing is 4.3 pixels, so the hundred positions span roughly the 438-pixel strip.
    Cell(A, sheet, static_cast<int>(32.0f + 4.3f * static_cast<float>(j)), 124, 8, 16, 80 + 8 * digit, 282, 8, 16,
         kWhite, 3);
  }
}

void DrawCluster(DrawList* A) {
  const RoundCallState& s = RoundCall;
  TextureHandle disk = RoundCallRes.disks[0];
  // Full strength is 150 of 255, so the cluster stays translucent.
  const uint32_t argb = static_cast<uint32_t>(static_cast<int>(150.0f * s.clusterAlpha)) << 24 | 0x00FFFFFFu;
  const float c = s.clusterClock;
  // Turns the clock into 1.5 steps a second, each easing to a stop: the whole part counts finished
  // steps, the eased fraction is the current one. Disks using `step` move in jerks, those using
  // `c` evenly.
  const float whole = std::floor(1.5f * c);
  const float q = 1.5f * c - whole;
  const float step = whole + Ease(kEaseQuadOut, q);
  CurrentTextureFilter = 2;
  SubmitSpriteRotated(A, disk, 160, 48, 0, 352, 352, 176, 176, 0, 304, 176, 176, 0, 0, 120.0f * c, argb, 0, 2);
  SubmitSpriteRotated(A, disk, 160, 48, 0, 352, 352, 176, 176, 176, 304, 176, 176, 0, 0, -60.0f * step, argb, 0, 2);
  Matrix4 M;
  // M carries the large disk, centred at (400, 420). The three smaller ones combine their own
  // rotation and offset with M, so they ride round with it; changing M moves the whole group.
  MatrixRotationZ(&M, -60.0f * c * kDegrees);
  MultiplyTranslation(&M, 400, 420, 0);
  SubmitSpriteTransformed(A, disk, &M, 608, 608, 304, 304, 0, 0, 304, 304, argb, 2);
  Matrix4 m, out;
  MatrixIdentity(&m);
  MultiplyTranslation(&m, 0, -48, 0);
  MatrixMultiply(&out, m, M);
  SubmitSpriteTransformed(A, disk, &out, 96, 96, 48, 48, 384, 176, 48, 48, argb, 3);
  MatrixRotationZ(&m, 120.0f * c * kDegrees);
  MultiplyTranslation(&m, 0, 96, 0);
  MatrixMultiply(&out, m, M);
  SubmitSpriteTransformed(A, disk, &out, 352, 352, 176, 176, 304, 0, 176, 176, argb, 4);
  MatrixRotationZ(&m, 180.0f * step * kDegrees);
  MultiplyTranslation(&m, 0, 64, 0);
  MatrixMultiply(&out, m, M);
  SubmitSpriteTransformed(A, disk, &out, 160, 160, 80, 80, 304, 176, 80, 80, argb, 5);
  // The filter is a global setting; left at 2 it would carry over to the programme pages drawn
  // next.
  CurrentTextureFilter = 1;
}

// Two 512-pixel pages scroll up as one strip and are cropped above y = 330. A page at y = 200
// loses its first 130 rows and is drawn from 330 with 382 rows left.
void DrawProgramme(DrawList* A) {
  const int y = static_cast<int>(RoundCall.programmeY);
  for (int k = 0; k < 2; ++k) {
    const int top = y + 512 * k;
    if (top >= 480) continue;
    const int cut = std::max(330 - top, 0);
    if (cut >= 512) continue;
    Cell(A, RoundCallRes.programme[k], 16, top + cut, 512, 512 - cut, 0, cut, 512, 512 - cut, kWhite, 6);
  }
}

}  // namespace

void DrawRoundCall() {
  const RoundCallState& s = RoundCall;
  RoundCallResources& r = RoundCallRes;
  const bool winner = WinnerMode();
  const int L = BannerLayer;
  DrawList* A = &r.listA;
  DrawList* B = &r.listB;
  if (A->table) {
    // The veil and the black backdrop share layer 0, so only the order of submission tells them
    // apart; keep it, along with the blend mode set before each.
    CurrentBlendMode = 6;
    SubmitColourRect(A, 0, 0, 640, 480, BannerAlpha(s.veilAlpha, 0), BannerAlpha(s.veilAlpha, 0), BannerAlpha(s.veilAlpha, 0),
                     BannerAlpha(s.veilAlpha, 0), 0);
    if (s.bandHeight != 0.0f) {
      // Centred on y = 240 and on layer 9, above the list's other sprites, so at height 480 it
      // covers them completely.
      const int h = static_cast<int>(s.bandHeight);
      const uint32_t c = BannerAlpha(s.bandAlpha, 0);
      SubmitColourRect(A, 0, 240 - h / 2, 640, h, c, c, c, c, 9);
    }
    CurrentBlendMode = 1;
    SubmitColourRect(A, 0, 0, 640, 480, kBlack, kBlack, kBlack, kBlack, 0);
    if (!winner) {
      const int o = static_cast<int>(s.diskOffset);
      const uint32_t c = BannerAlpha(s.diskAlpha);
      // The two disks move in opposite diagonals from one offset: at 100 they stand at (100, -740)
      // and (-740, 228).
      Cell(A, r.disks[1], o, -640 - o, 1024, 1024, 0, 0, 1024, 1024, c, 1);
      Cell(A, r.disks[1], -640 - o, o + 128, 1024, 1024, 0, 0, 1024, 1024, c, 1);
      if (s.glyphTime != 0.0f) DrawRoundWord(A);
      if (s.typedChars != 0.0f) DrawStatusLines(A);
    }
    if (s.clusterAlpha != 0.0f) DrawCluster(A);
    if (!winner && s.programmeY < 480.0f) DrawProgramme(A);
  }
  if (!winner && s.noiseBandHeight != 0.0f && B->table) {
    CurrentBlendMode = 6;
    const uint32_t c = BannerAlpha(s.flicker, 0);
    SubmitColourRect(B, 0, 0, 640, 160, c, c, c, c, 0);
    CurrentBlendMode = 1;
    // A random source column each frame makes the noise seem to move. Its alpha is the reverse of
    // the flicker, so it is gone when the flicker reaches 1.
    Cell(B, r.noise, 0, 0, 640, 160, RandomBelow(320), 0, 512, 160, BannerAlpha(1.0f - s.flicker), 1);
  }
  if (!winner && s.flareAlpha != 0.0f) {
    CurrentBlendMode = 2;
    CurrentTextureFilter = 2;
    const int m = static_cast<int>(256.0f * s.flareScale);
    // Goes to the null list above the composed picture, centred near (195, 240) whatever the
    // scale.
    Cell(nullptr, r.flare, (390 - m) / 2, (480 - m) / 2, m, m, 0, 0, 256, 256, BannerAlpha(s.flareAlpha), L + 1);
    const int w = static_cast<int>(48.0f * s.streakWidth);
    const int h = static_cast<int>(48.0f * s.streakHeight);
    Cell(nullptr, r.streak, 195 - w / 2, 240 - h / 2, w, h, 0, 0, 64, 64, kWhite, L + 2);
  }
  CurrentBlendMode = 1;
  CurrentTextureFilter = 1;
  // Both lists are rendered even when nothing of B will be shown, since this call also empties
  // them.
  const int drawnA = RenderBannerList(A, r.targetA);
  const int drawnB = RenderBannerList(B, r.targetB);
  if (drawnA) Cell(nullptr, r.targetA, 0, 0, 640, 480, 0, 0, 640, 480, kWhite, L);
  const int h = static_cast<int>(s.noiseBandHeight);
  // Crops the band about its middle so it opens without stretching: at height 80, source rows 40
  // to 119 land at y = 200.
  if (drawnB && !winner && s.noiseBandHeight != 0.0f && static_cast<int>((1.0f - s.flicker) * 255.0f) != 0)
    Cell(nullptr, r.targetB, 0, 240 - h / 2, 640, h, 0, (160 - h) / 2, 640, h, kWhite, L);
}

// --- Caption -------------------------------------------------------------------------

namespace {
// Widths step through the packed source cells, advances through the screen. The zero width at
// index 7 is a space: nothing is drawn, but the pen moves 35 pixels.
constexpr int kCaptionWidths[12] = {24, 24, 24, 24, 24, 24, 24, 0, 32, 32, 32, 32};
constexpr int kCaptionAdvances[12] = {18, 14, 18, 18, 20, 19, 18, 35, 26, 30, 28, 28};
}  // namespace

void UpdateRoundCallCaption() {
  RoundCallCaptionState& c = RoundCallCaption;
  // Waits 0.8 s, then types one character per 0.05 s; once all twelve stand, glitching and the
  // blinking cursor take over.
  if (c.clock >= 0.8f) {
    if (c.typed < 12) {
      c.typed = std::min(12, static_cast<int>(std::floor(c.typingClock / 0.05f)));
      c.typingClock += kStep;
    } else {
      // Steps 0 to 2 are glitch pictures of 0.05 s each and step 3 is the rest between them. Two
      // times in three the next rest is a short 1/15 s, otherwise 0.3 s.
      if (c.glitchStep >= 3) {
        if (c.glitchTimer >= c.glitchPause) {
          c.glitchStep = 0;
          c.glitchTimer = 0.0f;
          c.glitchPause = RandomBelow(3) != 0 ? 1.0f / 15.0f : 0.3f;
        }
      } else if (c.glitchTimer >= 0.05f) {
        ++c.glitchStep;
        c.glitchTimer = 0.0f;
      }
      c.blink = static_cast<int>(std::floor(c.typingClock / 0.4f)) % 2 != 0;
      c.glitchTimer += kStep;
      c.typingClock += kStep;
    }
  }
  c.clock = static_cast<float>(++c.updates) / 60.0f;
}

// Not a pure drawing function: it raises FightCallRequest, so skipping it also holds back the
// fight call. The text disappears once that request is set, while the white wipe runs on to its
// end.
void DrawRoundCallCaption() {
  const RoundCallCaptionState& c = RoundCallCaption;
  if (c.clock < 0.8f) return;
  const int C = BannerLayer;
  TextureHandle font = RoundCallRes.captionFont;
  if (FightCallRequest == 0) {
    if (c.typed >= 12) {
      // The finished line has ready-made pictures 32 pixels apart; the resting step 3 reads row
      // 456.
      Cell(nullptr, font, 160, 224, 288, 32, 0, 360 + 32 * c.glitchStep, 288, 32, kWhite, C);
      if (c.blink) Cell(nullptr, font, 432, 224, 24, 32, 264, 328, 32, 32, kWhite, C);
    } else if (c.typed > 0) {
      int sx = 0, x = 184, lastX = x;
      for (int i = 0; i < c.typed; ++i) {
        const int w = kCaptionWidths[i];
        if (w > 0) Cell(nullptr, font, x, 224, w, 32, sx, 328, w, 32, kWhite, C);
        lastX = x;
        sx += w;
        x += kCaptionAdvances[i];
      }
      const int last = kCaptionWidths[c.typed - 1];
      // The cursor block sits on the newest character: with three typed, the pen has gone 184,
      // 202, 216 and the block is at 216. After the space it takes a width of 24.
      Cell(nullptr, font, lastX, 224, last > 0 ? last : 24, 32, 264, 328, 32, 32, kWhite, C);
    }
  }
  const float a = c.clock - 2.5f;
  if (a < 0.0f) return;
  if (a < 0.2f) {
    // In 0.2 s the edge runs from x = 640 towards -372, dragging a white rectangle behind it.
    const int x = static_cast<int>(640.0f - 5060.0f * a);
    Cell(nullptr, RoundCallRes.captionEdge, x, 160, 512, 160, 0, 0, 512, 128, kWhite, C + 1);
    SubmitColourRect(nullptr, x + 512, 160, 640, 160, kWhite, kWhite, kWhite, kWhite, C + 1);
    return;
  }
  // 2.7 s on the caption clock, when the band is fully white. The white then fades over 0.3 s,
  // uncovering whatever is drawn beneath.
  if (FightCallRequest == 0) FightCallRequest = 1;
  const uint32_t fade = BannerAlpha(1.0f - std::min((a - 0.2f) / 0.3f, 1.0f));
  if (fade >> 24) SubmitColourRect(nullptr, 0, 160, 640, 160, fade, fade, fade, fade, C + 1);
}

// --- Fight call ------------------------------------------------------------------------

void StartFightCall() {
  ClearLists({&RoundCallRes.fightList});
  FightCallState& f = FightCall;
  f = FightCallState{};
  // The end of the hold in seconds; veil, glyphs and release are all timed from it.
  f.holdEnd = 1.0f;
  f.glyphRow = 1;
  f.veilAlpha = 0.5f;
  f.noiseAlpha = 1.0f;
  f.flashAlpha = 1.0f;
  FightCallReleased = 0;
  FightCallDone = 0;
  TraceBanner("fight-call", {});
}

void UpdateFightCall() {
  FightCallState& f = FightCall;
  ClearLists({&RoundCallRes.fightList});
  const float t = f.t, e = f.holdEnd;
  // These two fade by a fixed amount per update, not from t: the noise is gone after about 60
  // updates, the flash after about 30.
  f.noiseAlpha = std::max(f.noiseAlpha - 1.0f / 60.0f, 0.0f);
  f.flashAlpha = std::max(f.flashAlpha - 1.0f / 30.0f, 0.0f);
  f.veilAlpha = t < e ? 0.5f : 0.5f + 0.5f * std::min((t - e) / 0.2667f, 1.0f);
  float phase;
  float g = 0.0f;
  // The glyphs spread out from one point while fading in, hold in place, then fly apart and fade
  // in 0.2667 s. `phase` restarts in each part, but the sound already falls in the first one, just
  // after 0.2 s.
  if (t < 0.25f) {
    f.glyphRow = 1;
    f.glyphAlpha = f.spread = 4.0f * t;
    phase = t;
  } else if (e > t) {
    f.glyphRow = 0;
    f.glyphAlpha = f.spread = 1.0f;
    phase = t - 0.25f;
  } else {
    g = t - e;
    f.glyphRow = 1;
    f.glyphAlpha = 1.0f - std::min(g / 0.2667f, 1.0f);
    f.spread = 1.0f + 5.0f * g;
    phase = g;
  }
  if (!f.soundOnce && phase > 0.2f) {
    f.soundOnce = 1;
    RequestSound(89);
  }
  // The release is signalled once, at the end of the hold; the done flag follows two seconds
  // later, at t = 3, after the glyphs have faded.
  if (t >= e && !FightCallReleased) {
    FightCallReleased = 1;
    TraceBanner("fight-release", {});
  }
  if (t >= e && g >= 2.0f) FightCallDone = 1;
  f.t = static_cast<float>(++f.updates) / 60.0f;
}

void DrawFightCall() {
  const FightCallState& f = FightCall;
  RoundCallResources& r = RoundCallRes;
  DrawList* list = &r.fightList;
  if (!list->table) return;
  CurrentBlendMode = 6;
  const uint32_t veil = BannerAlpha(f.veilAlpha, 0);
  SubmitColourRect(list, 0, 0, 640, 160, veil, veil, veil, veil, 0);
  CurrentBlendMode = 1;
  SubmitColourRect(list, 0, 0, 640, 160, kBlack, kBlack, kBlack, kBlack, 0);
  Cell(list, r.fightNoise, 0, 0, 640, 160, RandomBelow(320), 0, 512, 160, BannerAlpha(f.noiseAlpha), 1);
  const uint32_t flash = BannerAlpha(f.flashAlpha);
  SubmitColourRect(list, 0, 0, 640, 160, flash, flash, flash, flash, 9);
  // Distances from x = 256, multiplied by the spread: at 0 the five glyphs lie on one spot, at 1
  // they stand at 156, 198, 246, 318 and 390.
  static constexpr int kOffsets[5] = {-100, -58, -10, 62, 134};
  for (int k = 0; k < 5; ++k) {
    const int x = static_cast<int>(static_cast<float>(kOffsets[k]) * f.spread + 256.0f);
    Cell(list, r.fightGlyphs, x, 16, 96, 80, 96 * k, 80 * f.glyphRow, 96, 80, BannerAlpha(f.glyphAlpha), 5);
  }
  // The three lines uncover in half a second, the outer two from the left and the middle one from
  // the right: at w = 120 it is drawn at x = 320 from source column 120.
  const int w = static_cast<int>(240.0f * std::min(2.0f * f.t, 1.0f));
  if (w > 0) {
    Cell(list, r.fightGlyphs, 200, 100, w, 16, 0, 160, w, 16, kWhite, 5);
    Cell(list, r.fightGlyphs, 440 - w, 114, w, 16, 240 - w, 176, w, 16, kWhite, 5);
    Cell(list, r.fightGlyphs, 200, 128, w, 16, 0, 192, w, 16, kWhite, 5);
  }
  if (RenderBannerList(list, r.fightTarget)) Cell(nullptr, r.fightTarget, 0, 160, 640, 160, 0, 0, 640, 160, kWhite, BannerLayer);
}
