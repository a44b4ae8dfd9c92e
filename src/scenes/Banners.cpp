/*
 * Runs and draws the two banners that close a round and a battle, together with their textures. A
 * banner is started once, which clears its state, and then updated and drawn each frame. The
 * update counts calls and turns that count into ramps between 0 and 1; the draw turns the ramps
 * into positions, sizes and alphas. Kind and extra word come from globals that must be set before
 * the start call. The winner banner also drives the round call, which it switches to winner mode
 * and then updates and draws along with its own parts.
 */
#include "scenes/Banners.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/Easing.h"
#include "app/TextureFiles.h"
#include "scenes/RampProgress.h"
#include "scenes/RoundCall.h"

int32_t RoundCallNumber = 0;
int32_t RoundCallFirstFlag = 0;
int32_t RoundCallRoundsToWin = 0;
int32_t RoundCallDone = 0;
int32_t FightCallRequest = 0;
int32_t FightCallReleased = 0;
int32_t FightCallDone = 0;
int32_t KoBannerKind = 0;
int32_t KoBannerExtra = 0;
int32_t KoBannerDone = 0;
int32_t BannerLayer = 756;

WinnerBannerInfoRecord WinnerBannerInfo = {};
KoBannerState KoBanner = {};
KoResources KoRes = {};
// Zero at program start, so active is 0 and the winner banner's update and draw return at once
// until StartWinnerBanner runs.
WinnerBannerState WinnerBanner = {};
WinnerResources WinnerRes = {};

namespace {
constexpr char kKoFolder[] = ".\\grp\\RoundCall_OS\\Ko";
constexpr uint32_t kWhite = 0xFFFFFFFFu;


// Loads "<KO folder>\<name>" into an empty slot; the name is a format of up to two
// numbers.
void LoadKo(TextureHandle* slot, const char* format, int a = 0, int b = 0) {
  char name[64];
  char path[160];
  std::snprintf(name, sizeof name, format, a, b);
  std::snprintf(path, sizeof path, "%s\\%s", kKoFolder, name);
  // Goes through LoadBannerPicture, so a slot that already holds a texture is left alone and
  // calling the loaders twice costs nothing.
  LoadBannerPicture(slot, path);
}

void Sprite(TextureHandle tex, int x, int y, int w, int h, int sx, int sy, int sw, int sh, uint32_t argb, int layer) {
  SubmitSprite(nullptr, tex, x, y, w, h, sx, sy, sw, sh, argb, 0, layer);
}

void Rect(int x, int y, int w, int h, uint32_t argb, int layer) {
  SubmitColourRect(nullptr, x, y, w, h, argb, argb, argb, argb, layer);
}

// --- KO letter pieces --------------------------------------------------------------

constexpr KoPiece kSpecialTail[] = {{370, 416, 112, 64, 80}, {415, 256, 112, 48, 80}, {445, 0, 192, 64, 80},
                                    {495, 256, 112, 48, 80}, {525, 64, 192, 48, 80},  {558, 112, 192, 64, 80}};

// Shifts a word's pieces so that x counts from the word's centre. The KO word spans 0 to 320 and
// is shifted by 160, giving -160 to 160. The shift also moves the shared tail: its first piece at
// 370 lands on 55 in kind 5 (shift 315) and on 60 in kind 6 (shift 310). The longest words use 8 +
// 6 = 14 of the 16 places, so a longer one needs a bigger array.
struct ShiftedPieces {
  KoPiece pieces[16];
  int count = 0;
  ShiftedPieces(int shift, std::initializer_list<KoPiece> head, bool tail) {
    for (const KoPiece& p : head) pieces[count++] = p;
    if (tail)
      for (const KoPiece& p : kSpecialTail) pieces[count++] = p;
    for (int i = 0; i < count; ++i) pieces[i].x -= shift;
  }
};

// The tables are static locals, built on the first call and kept until the program ends, which is
// why KoPieces may hand out pointers into them. Kinds 3 and 4 fall to the empty table and draw no
// letters.
const ShiftedPieces& PiecesOf(int which) {
  static const ShiftedPieces kKo(160, {{0, 0, 0, 160, 112}, {130, 304, 0, 48, 112}, {160, 160, 0, 144, 112},
                                       {288, 352, 0, 32, 112}},
                                 false);
  static const ShiftedPieces kDouble(260,
                                     {{0, 416, 272, 80, 80}, {64, 0, 352, 64, 80}, {114, 64, 352, 64, 80},
                                      {164, 128, 352, 64, 80}, {210, 192, 352, 48, 80}, {240, 240, 352, 64, 80},
                                      {320, 304, 352, 96, 80}, {405, 352, 32, 32, 80}, {420, 400, 352, 96, 80},
                                      {500, 352, 32, 32, 80}},
                                     false);
  static const ShiftedPieces kTime(240, {{0, 384, 192, 96, 80}, {80, 0, 272, 48, 80}, {116, 48, 272, 112, 80},
                                         {212, 160, 272, 80, 80}, {300, 240, 272, 96, 80}, {388, 336, 272, 80, 80}},
                                   false);
  static const ShiftedPieces kSpecial20(315,
                                        {{0, 0, 112, 80, 80}, {64, 80, 112, 48, 80}, {102, 128, 112, 48, 80},
                                         {140, 176, 112, 80, 80}, {202, 80, 112, 48, 80}, {232, 256, 112, 48, 80},
                                         {255, 304, 112, 64, 80}, {300, 368, 112, 48, 80}},
                                        true);
  static const ShiftedPieces kSpecial21(310,
                                        {{0, 176, 192, 64, 80}, {55, 240, 192, 48, 80}, {94, 64, 192, 48, 80},
                                         {130, 288, 192, 48, 80}, {165, 336, 192, 48, 80}, {195, 0, 112, 80, 80},
                                         {260, 80, 112, 48, 80}, {300, 128, 112, 48, 80}},
                                        true);
  static const ShiftedPieces kPerfect(240, {{0, 0, 432, 80, 80}, {60, 80, 432, 80, 80}, {125, 160, 432, 80, 80},
                                            {190, 240, 432, 80, 80}, {255, 80, 432, 80, 80}, {320, 320, 432, 80, 80},
                                            {385, 400, 432, 80, 80}},
                                      false);
  static const ShiftedPieces kDraw(190, {{0, 0, 0, 96, 80}, {90, 96, 0, 96, 80}, {180, 192, 0, 96, 80},
                                         {260, 288, 0, 128, 80}},
                                   false);
  static const ShiftedPieces kNone(0, {}, false);
  switch (which) {
    case 0: return kKo;
    case 1: return kDouble;
    case 2: return kTime;
    case 5: return kSpecial20;
    case 6: return kSpecial21;
    case 101: return kPerfect;
    case 102: return kDraw;
    default: return kNone;
  }
}

// Indexed by KoBannerKind; -1 means that kind starts without a sound.
constexpr int kKoStartSounds[7] = {90, 91, 95, -1, -1, 98, 99};

// Guards the seven-entry sound table and the letter lookup against a kind outside 0-6.
bool ValidKind(int kind) { return kind >= 0 && kind <= 6; }
bool HasExtra() { return KoBannerExtra == 1 || KoBannerExtra == 2; }

// Letters of one word: entering form from `entering` while its intro runs.
void DrawPieces(int which, TextureHandle rest, TextureHandle entering, float intro, float exit, int layer) {
  const KoPiece* pieces = nullptr;
  const int n = KoPieces(which, &pieces);
  TextureHandle logo = intro < 1.0f ? entering : rest;
  // While exit falls from 1 to 0 the letters stretch from normal to four times their width as
  // their height shrinks to nothing, so the word is squashed into a line.
  const float z = 1.0f + 3.0f * (1.0f - exit);
  for (int i = 0; i < n; ++i) {
    const KoPiece& p = pieces[i];
    const int w = static_cast<int>(z * static_cast<float>(p.w));
    const int h = static_cast<int>(static_cast<float>(p.h) * Ease(kEaseQuadIn, exit));
    // Both factors act on the offset from the centre. At intro 0 every piece starts at x 320, and
    // they spread to their places as it reaches 1: an offset of 128 gives 384 at intro 0.5 and 448
    // at 1.
    const int x = static_cast<int>(z * static_cast<float>(p.x) * intro) + 320;
    Sprite(logo, x, (480 - h) / 2, w, h, p.sx, p.sy, p.w, p.h, kWhite, layer);
  }
}

}  // namespace

uint32_t BannerAlpha(float a, uint32_t rgb) {
  // The clamp keeps an out-of-range alpha from spilling into the colour bits. For example 0.5
  // gives 127, so the default white becomes 0x7FFFFFFF.
  const int v = std::clamp(static_cast<int>(a * 255.0f), 0, 255);
  return static_cast<uint32_t>(v) << 24 | (rgb & 0x00FFFFFFu);
}

void LoadBannerPicture(TextureHandle* slot, const char* path) {
  // A filled slot is kept even if the path differs; free it first to load another picture.
  if (HandleWrapper(*slot)) return;
  FreeTexture(*slot);
  *slot = LoadTextureFile(0, 0, path);
}

void FreeBannerPicture(TextureHandle* slot) {
  // The slot must go back to null, or a later load could take it for filled and a draw could use a
  // dead handle.
  FreeTexture(*slot);
  *slot = nullptr;
}

int KoPieces(int kind, const KoPiece** pieces) {
  const ShiftedPieces& s = PiecesOf(kind);
  // The caller may pass null to ask for the count alone.
  if (pieces) *pieces = s.pieces;
  return s.count;
}

// --- Resources -----------------------------------------------------------------------

int LoadKoTextures() {
  for (int set = 0; set < kKoFrameSets; ++set) {
    int count = 0;
    for (int frame = 0; frame < kKoFramesPerSet; ++frame) {
      TextureHandle& slot = KoRes.frames[set][frame];
      LoadKo(&slot, "ko_ef\\ko_ef%02d%02d", set, frame);
      // The first frame that does not load ends the set, so the count is the length of the
      // unbroken run from frame 0. UpdateKoBanner relies on it to know when the animation is over.
      if (!HandleWrapper(slot)) break;
      ++count;
    }
    KoRes.frameCount[set] = count;
  }
  for (int i = 0; i < kKoLogos; ++i) LoadKo(&KoRes.logos[i], "ko_logo%02d", i);
  return 1;
}

void FreeKoTextures() {
  for (auto& set : KoRes.frames)
    for (TextureHandle& h : set) FreeBannerPicture(&h);
  // With a count of 0 UpdateKoBanner sets the frame index to -1, so freed frames are not drawn.
  for (int32_t& c : KoRes.frameCount) c = 0;
  for (TextureHandle& h : KoRes.logos) FreeBannerPicture(&h);
}

int LoadWinnerBannerTextures() {
  WinnerResources& r = WinnerRes;
  for (int i = 0; i < kBannerNames; ++i) LoadKo(&r.names[i], "ko_name\\ko_name%02d", i);
  LoadKo(&r.info, "ko_winf00");
  LoadKo(&r.sheet, "ko_winner00");
  LoadKo(&r.player, "Ko_player00");
  LoadBannerPicture(&r.barEdge, ".\\grp\\RoundCall_OS\\round\\rd_black00");
  return 1;
}

void FreeWinnerBannerTextures() {
  WinnerResources& r = WinnerRes;
  for (TextureHandle& h : r.names) FreeBannerPicture(&h);
  FreeBannerPicture(&r.info);
  FreeBannerPicture(&r.sheet);
  FreeBannerPicture(&r.player);
  FreeBannerPicture(&r.barEdge);
}

int LoadBannerTargets() {
  // The KO textures are not part of this group; LoadKoTextures and FreeKoTextures handle them
  // separately.
  LoadWinnerBannerTextures();
  LoadRoundCallTextures();
  LoadRoundCallCaption();
  LoadFightCallTextures();
  return 1;
}

void FreeBannerTargets() {
  FreeWinnerBannerTextures();
  FreeRoundCallTextures();
  FreeRoundCallCaption();
  FreeFightCallTextures();
}

// --- KO banner -------------------------------------------------------------------------

void StartKoBanner() {
  KoBannerState& k = KoBanner;
  k = KoBannerState{};
  // The frame set is picked here and not looked at again, so KoBannerKind has to be final before
  // the start call.
  k.frameSet = KoBannerKind == 5 || KoBannerKind == 6 ? 1 : 0;
  // These two ramps begin at 1 and fall, so the cleared state would otherwise describe a banner
  // that has already closed.
  k.backAlpha = 1.0f;
  k.overall = 1.0f;
  KoBannerDone = 0;
  TraceBanner("ko-banner", {KoBannerKind, KoBannerExtra});
}

void UpdateKoBanner() {
  KoBannerState& k = KoBanner;
  // Time is the number of earlier updates at 60 per second, not a clock. The first update
  // therefore sees 0, and an update that is skipped holds the whole banner still.
  const float T = static_cast<float>(k.updates) / 60.0f;
  k.t = T;
  // One picture lasts 0.03 s: at 0.1 s the index is 3, and a full set of 20 runs out after about
  // 0.6 s. From then on the index is -1 and the draw skips the animation.
  k.frameIndex = static_cast<int>(std::floor(T / 0.03f));
  if (k.frameIndex >= KoRes.frameCount[k.frameSet]) k.frameIndex = -1;
  // The backdrop fades but stops at 0.4, so it stays visible behind the letters until the band
  // itself closes.
  k.backAlpha = std::max(RampProgress(T, 0.4f, 0.3333f, 1), 0.4f);
  // The flag makes the sound play once; the test on T delays it to the second update.
  if (T > 0.0f && !k.done && !k.soundOnce[0]) {
    k.soundOnce[0] = 1;
    if (ValidKind(KoBannerKind) && kKoStartSounds[KoBannerKind] >= 0) RequestSound(kKoStartSounds[KoBannerKind]);
  }
  float fadeStart = 1.5f;
  if (HasExtra()) {
    if (T > 2.0f && !k.soundOnce[1]) {
      k.soundOnce[1] = 1;
      RequestSound(KoBannerExtra == 1 ? 92 : 94);
    }
    // An extra word keeps the band open two seconds longer, so the banner ends at about 3.77 s and
    // not at 1.77 s.
    fadeStart = 3.5f;
  }
  k.overall = RampProgress(T, fadeStart, 0.2667f, 1);
  k.intro = RampProgress(T, 0.0f, 0.2f, 0);
  // The word leaves from 1.5 to 1.77 s whether or not an extra follows. The extra word enters at
  // 1.8 s, when the first is gone, and leaves from 3.3 to 3.57 s while the band closes. Moving one
  // of these times means checking the others.
  k.letterExit = RampProgress(T, 1.5f, 0.2667f, 1);
  k.extraIntro = RampProgress(T, 1.8f, 0.2f, 0);
  k.extraExit = RampProgress(T, 3.3f, 0.2667f, 1);
  // done latches the end, so KoBannerDone is raised and traced once although updates may go on.
  if (k.overall <= 0.0f && !k.done) {
    k.done = 1;
    KoBannerDone = 1;
    TraceBanner("ko-banner-end", {});
  }
  ++k.updates;
}

void DrawKoBanner() {
  const KoBannerState& k = KoBanner;
  const int K = BannerLayer;
  // The filter is a global shared with other drawing, so it is put back to 1 at the end.
  CurrentTextureFilter = 2;
  // Alpha alone, at most 200, with colour bits zero: used as it stands it gives a black band, and
  // with white added it tints the animation frame.
  const uint32_t back = static_cast<uint32_t>(static_cast<int>(k.backAlpha * 200.0f)) << 24;
  if (k.frameIndex >= 0 && k.frameIndex < kKoFramesPerSet) {
    TextureHandle frame = KoRes.frames[k.frameSet][k.frameIndex];
    const TextureWrapper* w = HandleWrapper(frame);
    Sprite(frame, 0, 0, 640, 480, 0, 0, w ? w->usedWidth : 640, w ? w->usedHeight : 480, back | 0x00FFFFFFu, K);
  }
  // The band is 168 pixels high and closes towards the middle of the screen as overall falls.
  const int h = static_cast<int>(Ease(kEaseQuadIn, k.overall) * 168.0f);
  Rect(0, (480 - h) / 2, 640, h, back, K);
  // A white sheet over the band grows stronger as it closes, so the banner ends in a flash.
  Rect(0, (480 - h) / 2, 640, h, BannerAlpha(1.0f - k.overall), K + 1);
  if (ValidKind(KoBannerKind)) DrawPieces(KoBannerKind, KoRes.logos[0], KoRes.logos[1], k.intro, k.letterExit, K + 1);
  if (HasExtra() && k.extraIntro > 0.0f) {
    // Logos come in pairs, the resting sheet followed by the entering one: 0 and 1 for the kinds
    // and for extra 1, 2 and 3 for extra 2.
    const int logo = KoBannerExtra == 2 ? 2 : 0;
    DrawPieces(100 + KoBannerExtra, KoRes.logos[logo], KoRes.logos[logo + 1], k.extraIntro, k.extraExit, K + 1);
  }
  CurrentTextureFilter = 1;
}

// --- Winner banner ----------------------------------------------------------------------

void StartWinnerBanner() {
  // Set before the reset so that the reset and the round-call updates that follow all run with the
  // winner mode number.
  RoundCallNumber = -1;
  ResetRoundCall();
  WinnerBanner = WinnerBannerState{};
  WinnerBanner.active = 1;
  WinnerBanner.barAlpha = 1.0f;
  TraceBanner("winner-banner", {WinnerBannerInfo.kind});
}

void UpdateWinnerBanner() {
  WinnerBannerState& b = WinnerBanner;
  if (!b.active) return;
  UpdateRoundCall();
  b.slide = RampProgress(b.t, 0.0f, 0.2f, 0);
  // The bars begin to fade at 0.2 s, the moment their slide is complete.
  b.barAlpha = RampProgress(b.t, 0.2f, 0.2667f, 1);
  ++b.updates;
  // Computed last, so the ramps above use the time of the previous update and the first one starts
  // at 0.
  b.t = static_cast<float>(b.updates) / 60.0f;
}

namespace {

// Glyph numbers of the caption letters per kind; -1 a blank.
int CaptionLetters(int kind, const int** letters) {
  static constexpr int k0[] = {10, 12, -1, 3, 4, 5};
  static constexpr int k1[] = {11, 12, -1, 3, 4, 5};
  static constexpr int k16[] = {0, 1, 2, -1, 3, 4, 5};
  static constexpr int k272[] = {0, 1, 2, -1, 6, 1, 7, 8};
  switch (kind) {
    case 1: *letters = k1; return 6;
    case 16: *letters = k16; return 7;
    case 272: *letters = k272; return 8;
    // Kind 0 and any kind not listed share this caption.
    default: *letters = k0; return 6;
  }
}

void WinnerGlyph(int g, int x, int layer) {
  // Glyphs lie ten to a row in cells of 48 by 40: glyph 12 is column 2, row 1, taken from (96,
  // 40).
  Sprite(WinnerRes.sheet, x, 48, 48, 40, 48 * (g % 10), 40 * (g / 10), 48, 40, kWhite, layer);
}

void DrawCaption(int layer) {
  WinnerBannerState& b = WinnerBanner;
  const float ramp = RampProgress(b.t, 0.3f, 0.5f, 1);
  if (ramp >= 1.0f) return;
  // Drawing, not updating, triggers this sound, so the flag is needed to keep repeated draws from
  // playing it again.
  if (!b.soundOnce && b.t > 0.4f) {
    b.soundOnce = 1;
    RequestSound(WinnerBannerInfo.kind == 272 ? 97 : 96);
  }
  const int* letters = nullptr;
  const int n = CaptionLetters(WinnerBannerInfo.kind, &letters);
  // The front runs from -48 to exactly the last letter's place. With six letters it ends at 228 -
  // 48 = 180, which is 30 * 6, so the last letter also comes to rest.
  const int front = static_cast<int>(static_cast<float>(30 * n + 48) * Ease(kEaseQuadOut, 1.0f - ramp) - 48.0f);
  for (int i = 0; i < n; ++i) {
    if (letters[i] < 0) continue;
    // Blanks are skipped but still use up their 30 pixels, which makes the gap between words.
    const int slot = 30 * (i + 1);
    // Letters the front has passed stand in their places. The others travel with it, drawn with
    // the glyph two rows further down the sheet.
    if (slot <= front) WinnerGlyph(letters[i], slot, layer);
    else WinnerGlyph(letters[i] + 20, front, layer);
  }
}

// One bonus row: its label and the value x 100 in eight 12-pixel places.
void DrawBonusRow(int x, int y, int labelY, int32_t value, int layer) {
  Sprite(WinnerRes.sheet, x, y, 160, 16, 0, labelY, 160, 16, kWhite, layer);
  char text[24];
  // Widened to 64 bits before the multiplication so a large bonus cannot overflow. A value of 50
  // becomes 5000, padded with four spaces, so numbers line up on the right; the loop skips the
  // padding.
  std::snprintf(text, sizeof text, "%8" PRId64, static_cast<int64_t>(value) * 100);
  for (int i = 0; text[i]; ++i) {
    if (text[i] < '0' || text[i] > '9') continue;
    Sprite(WinnerRes.sheet, x + 180 + 12 * i, y, 16, 16, 16 * (text[i] - '0'), 160, 16, 16, kWhite, layer);
  }
}

void DrawBonusTable(int layer) {
  const WinnerBannerInfoRecord& info = WinnerBannerInfo;
  struct Row {
    int y, labelY;
    const int32_t* value;
    bool hideZero;
  };
  // A row without a value is the rule above the total. Rows with hideZero vanish at 0 but leave
  // their gap, since each y is fixed.
  const Row rows[6] = {{336, 176, &info.lifeBonus, false},   {358, 192, &info.timeBonus, false},
                       {380, 208, &info.comboBonus, false},  {402, 224, &info.perfectBonus, true},
                       {424, 0, nullptr, false},             {434, 240, &info.totalBonus, true}};
  for (int k = 0; k < 6; ++k) {
    const float start = 0.35f + 0.05f * static_cast<float>(k);
    // Falls from 1 to 0 in half a second, sliding the row from x 640, just off screen, to 320.
    // Rows start 0.05 s apart: the first at 0.35 s, the total at 0.6 s, arriving at 1.1 s.
    const float p = std::clamp(1.0f - 2.0f * (WinnerBanner.t - start), 0.0f, 1.0f);
    const int x = static_cast<int>(Ease(kEaseQuadIn, p) * 320.0f + 320.0f);
    const Row& r = rows[k];
    if (!r.value) {
      Rect(x, r.y, 320, 2, kWhite, layer);
      continue;
    }
    if (r.hideZero && *r.value == 0) continue;
    DrawBonusRow(x, r.y, r.labelY, *r.value, layer);
  }
}

}  // namespace

void DrawWinnerBanner() {
  const WinnerBannerState& b = WinnerBanner;
  if (!b.active) return;
  DrawRoundCall();
  const WinnerResources& r = WinnerRes;
  const int W = BannerLayer;
  const float T = b.t;
  if (b.barAlpha != 0.0f) {
    const uint32_t c = BannerAlpha(b.barAlpha, 0);
    // The soft edge leads and the solid bar follows 640 pixels behind. At slide 0 both are left of
    // the screen; at 1 the edge has passed out at 640 and the bar covers 0 to 640. The bottom bar
    // mirrors this from the right.
    const int top = static_cast<int>(1152.0f * b.slide) - 512;
    // The negative source width mirrors the edge picture for the bar that moves the other way.
    Sprite(r.barEdge, top, 0, 512, 160, 300, 0, -300, 128, c, W);
    Rect(top - 640, 0, 640, 160, c, W);
    const int bottom = 640 - static_cast<int>(1152.0f * b.slide);
    Sprite(r.barEdge, bottom, 320, 512, 160, 0, 0, 300, 128, c, W);
    Rect(bottom + 512, 320, 640, 160, c, W);
  }
  DrawCaption(W + 1);
  if (T >= 0.35f) {
    Rect(static_cast<int>(-320.0f * Ease(kEaseQuadIn, RampProgress(T, 0.35f, 0.5f, 1))), 92, 320, 2, kWhite, W + 1);
  }
  if (T >= 0.4f) {
    const int x = static_cast<int>(-320.0f * Ease(kEaseQuadIn, RampProgress(T, 0.4f, 0.5f, 1)) + 64.0f) - 16;
    Sprite(r.player, x, 104, 128, 32, 0, 0, 128, 32, kWhite, W + 1);
  }
  const int32_t chara = WinnerBannerInfo.winnerChara;
  // The winner's number indexes the name textures, so one outside 0-99 shows no name.
  if (T >= 0.45f && chara >= 0 && chara < kBannerNames) {
    const int x = static_cast<int>(-320.0f * Ease(kEaseQuadIn, RampProgress(T, 0.45f, 0.5f, 1)) + 64.0f);
    Sprite(r.names[chara], x, 128, 256, 24, 0, 0, 256, 24, kWhite, W + 1);
  }
  if (T >= 0.5f) {
    for (int k = 0; k < 4; ++k) {
      // Four strips open one after another, 0.2 s apart and 0.5 s each, the last being complete at
      // 1.6 s. The source is cut to the same width as the target, so the text is uncovered and not
      // stretched.
      const int w = static_cast<int>(256.0f * std::clamp(2.0f * ((T - 0.5f) - 0.2f * static_cast<float>(k)), 0.0f, 1.0f));
      if (w > 0) Sprite(r.info, 370, 28 + 12 * k, w, 12, 0, 12 * k, w, 12, kWhite, W + 1);
    }
  }
  if (WinnerBannerInfo.kind == 16) DrawBonusTable(W + 1);
}
