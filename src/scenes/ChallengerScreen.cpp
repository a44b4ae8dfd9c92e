/*
 * Plays the challenger animation from a frame clock. LoadChallengerScreen fetches the pictures and
 * the render target, StartChallengerScreen rewinds the clock, shuffles the silhouettes and starts
 * the music, and then UpdateChallengerScreen turns the clock into ChallengerDerived once a frame
 * for DrawChallengerScreen to read. Drawing does not advance time, so it can be repeated for the
 * same frame. SilhouetteList is cleared, freed and rendered under DrawListLock when that lock
 * exists. ProcessNameEntry is separate and runs one player's name entry.
 */
#include "scenes/ChallengerScreen.h"

#include <algorithm>
#include <cstdio>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/Easing.h"
#include "app/PlayerInput.h"
#include "app/TextureFiles.h"
#include "arcade/Bookkeeping.h"
#include "arcade/CreditServices.h"
#include "arcade/Credits.h"
#include "host/sync.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/NameEntry.h"
#include "scenes/OverlayPictures.h"
#include "scenes/RampProgress.h"
#include "scenes/SceneManager.h"

float ChallengerClock = 0.0f;
int ChallengerSilhouetteOrder[24] = {};
ChallengerValues ChallengerDerived{};
int ChallengerEmblemCount = 0;

namespace {

constexpr int kEmblems = 40;
constexpr int kSilhouettes = 24;

struct ChallengerPictures {
  TextureHandle emblem[kEmblems];
  TextureHandle flare;
  TextureHandle ripple;
  TextureHandle silhouette[kSilhouettes];
  TextureHandle font[4];
  TextureHandle line[2];
  TextureHandle title[4];
  TextureHandle noise;
};
ChallengerPictures Pics{};
// The clock is recomputed from this whole count, so rounding errors do not add up over the
// animation.
int ChallengerTicks = 0;
// The silhouettes are composed in a list of their own and rendered into a target.
DrawList SilhouetteList{};
TextureHandle ChallengerTarget = nullptr;

TextureHandle Load(const char* format, int number = -1) { return LoadOverlayPicture(format, number); }
void Free(TextureHandle* t) { FreeOverlayPicture(t); }

}  // namespace

void FreeChallengerScreen() {
  for (TextureHandle& t : Pics.emblem) Free(&t);
  Free(&Pics.flare);
  Free(&Pics.ripple);
  for (TextureHandle& t : Pics.silhouette) Free(&t);
  for (TextureHandle& t : Pics.font) Free(&t);
  for (TextureHandle& t : Pics.line) Free(&t);
  for (TextureHandle& t : Pics.title) Free(&t);
  Free(&Pics.noise);
  ChallengerEmblemCount = 0;
  if (DrawListLock) DrawListLock->Enter();
  FreeDrawList(&SilhouetteList);
  if (DrawListLock) DrawListLock->Leave();
  if (ChallengerTarget) FreeTexture(ChallengerTarget);
  ChallengerTarget = nullptr;
}

void LoadChallengerScreen() {
  // Freeing first lets the screen be loaded again without leaking pictures, and it sets the emblem
  // count back to 0 before the loop counts up.
  FreeChallengerScreen();
  for (int i = 0; i < kEmblems; ++i) {
    Pics.emblem[i] = Load(".\\grp\\challenger_OS\\Emblem\\cha_Emb%02d", i);
    // Counts the pictures that loaded, and drawing uses the count as the limit for the index, so
    // the emblem files must be numbered from 0 without gaps.
    if (Pics.emblem[i]) ++ChallengerEmblemCount;
  }
  Pics.flare = Load(".\\grp\\challenger_OS\\cha_Flare00");
  Pics.ripple = Load(".\\grp\\challenger_OS\\cha_riple00");
  for (int i = 0; i < kSilhouettes; ++i) Pics.silhouette[i] = Load(".\\grp\\challenger_OS\\silhouette\\cha_silh%02d", i);
  for (int i = 0; i < 4; ++i) Pics.font[i] = Load(".\\grp\\challenger_OS\\cha_Font%02d", i);
  for (int i = 0; i < 2; ++i) Pics.line[i] = Load(".\\grp\\challenger_OS\\cha_Line%02d", i);
  for (int i = 0; i < 4; ++i) Pics.title[i] = Load(".\\grp\\challenger_OS\\cha_Title%02d", i);
  Pics.noise = Load(".\\grp\\challenger_OS\\cha_noise00");
  CreateDrawList(&SilhouetteList, 10, 100);
  if (!ChallengerTarget) {
    EnterDeviceLock();
    ChallengerTarget = CreateRenderTarget(640, 480, gfx::Format::A8R8G8B8);
    LeaveDeviceLock();
  }
}

void StartChallengerScreen() {
  if (DrawListLock) DrawListLock->Enter();
  ClearDrawList(&SilhouetteList);
  if (DrawListLock) DrawListLock->Leave();
  ChallengerTicks = 0;
  ChallengerClock = 0.0f;
  ChallengerDerived = ChallengerValues{};
  for (int i = 0; i < kSilhouettes; ++i) ChallengerSilhouetteOrder[i] = i;
  for (int i = 0; i < kSilhouettes; ++i) {
    // The remainder of a negative number is negative in C++, for example -5 % 24 = -5, so the sign
    // is dropped before indexing. Swapping keeps the order a permutation: each silhouette appears
    // exactly once.
    int j = NextRandom() % kSilhouettes;
    if (j < 0) j = -j;
    std::swap(ChallengerSilhouetteOrder[i], ChallengerSilhouetteOrder[j]);
  }
  HaltBgm();
  BgmPlaying = 0;
  ApplySoundVolumes();
  LoadBgm(kChallengerMusic);
  PlayBgm();
}

void UpdateChallengerScreen() {
  if (DrawListLock) DrawListLock->Enter();
  ClearDrawList(&SilhouetteList);
  if (DrawListLock) DrawListLock->Leave();
  // The values come from the clock before it advances, so the first update after a start works
  // with time 0.
  float c = ChallengerClock;
  ChallengerValues v{};
  // Thirty emblems a second, two ticks for each; 40 emblems last until about 1.33 s.
  v.emblem = c * 30.0f;
  // The flare grows for one second, from 0.45 s to 1.45 s, while the ripples fade faster: at 0.85
  // s k is 0.4 and the ripple alpha 0.4, and they are gone by about 1.12 s.
  if (c >= 0.45f) {
    float k = std::min(1.0f, c - 0.45f);
    v.flare = Ease(1, k);
    v.rippleAlpha = std::max(0.0f, 1.0f - 1.5f * k);
  }
  // Noise time runs slower than the clock: 2.0 s on the clock is 1.0 here.
  if (c >= 0.5f) v.noiseTime = (c - 0.5f) / 1.5f;
  if (c >= 0.7f) v.lineTime = c - 0.7f;
  if (c >= 0.75f) v.silhouetteTime = c - 0.75f;
  if (c >= 1.0f) {
    v.titleTime = c - 1.0f;
    // Falls from 1 by 0.35 a second, so it is 0.65 at 2 s and reaches 0 at about 3.86 s.
    v.titleSqueeze = std::max(0.0f, 1.0f - 0.35f * (c - 1.0f));
  }
  ChallengerDerived = v;
  ++ChallengerTicks;
  ChallengerClock = static_cast<float>(ChallengerTicks) / 60.0f;
}

namespace {

// Takes 0 to 255, not 0 to 1, and returns only the top byte; callers add the colour with an OR.
uint32_t Alpha(float a) { return static_cast<uint32_t>(std::clamp(a, 0.0f, 255.0f)) << 24; }

void DrawBackground(float noiseTime) {
  const float value = std::clamp(noiseTime, 0.0f, 1.0f);
  // Darkens from 255 to 191 as the noise time reaches 1. Multiplying by 0x010101 copies the byte
  // into red, green and blue, so 191 gives 0xFFBFBFBF.
  const uint32_t grey = static_cast<uint32_t>(255.0f - 64.0f * value);
  for (int mode : {3, 1}) {
    BloomPassParams bloom{};
    bloom.mode = mode;
    bloom.width = 640;
    bloom.height = 480;
    bloom.shift = 1.0f;
    bloom.value = value;
    bloom.argb = 0xFF000000u | grey * 0x010101u;
    bloom.layer = 786;
    DrawBloomPass(&bloom);
  }
  // Three bursts of noise, at about 2.9, 3.8 and 4.25 s on the clock. Each starts at full strength
  // and fades over 0.25 of noise time, which is 0.375 s.
  for (float start : {1.6f, 2.2f, 2.5f}) {
    const float alpha = std::clamp(1.0f - (noiseTime - start) * 4.0f, 0.0f, 1.0f) * 255.0f;
    // Before a burst begins the clamp gives exactly 1, so an alpha of exactly 255 means not
    // started yet and is skipped.
    if (alpha == 255.0f || !Pics.noise) continue;
    // Fifteen bands of 32 lines fill the 480 lines, each with a random source row, so the pattern
    // jumps from frame to frame.
    for (int band = 0; band < 15; ++band) {
      SubmitSprite(nullptr, Pics.noise, 0, band * 32, 640, 32, 0, NextRandom() % 480, 512, 32,
                   Alpha(alpha * 0.75f) | 0xFFFFFFu, 0, 787);
    }
  }
}

// The silhouettes flash in turn over a fading grey into the target, which shows as
// a widening vertical strip.
void DrawSilhouettes(float s) {
  if (!SilhouetteList.table) return;
  const uint32_t grey = static_cast<uint32_t>(std::clamp(1.0f - s / 0.6666667f, 0.0f, 1.0f) * 255.0f);
  const uint32_t fill = 0xFF000000u | grey * 0x010101u;
  SubmitColourRect(&SilhouetteList, 0, 0, 640, 480, fill, fill, fill, fill, 0);
  // The blend mode is a global that later drawing also uses, so it is saved here and restored
  // after the last submit to the list.
  const uint8_t blend = CurrentBlendMode;
  for (int i = 0; i < kSilhouettes; ++i) {
    // Silhouette i starts at 0.18 * i seconds and runs from 1 down to 0 in half a second, so up to
    // three overlap. For i = 10 it starts at 1.8 s and is at 0.5 by 2.05 s.
    const float a = std::clamp(1.0f - (s - 0.18f * i) * 2.0f, 0.0f, 1.0f);
    TextureHandle t = Pics.silhouette[ChallengerSilhouetteOrder[i]];
    // Both ends are left out: 1 is a silhouette that has not started, 0 one that has finished.
    if (!(a > 0.0f && a < 1.0f) || !t) continue;
    int x = 300, y = 0;
    // Successive silhouettes drift 32 pixels down, up, left and right in turn. With y between -32
    // and 0, the height of 512 still covers the 480 lines of the target.
    switch (i % 4) {
      case 0: y = static_cast<int>(-32.0f * a); break;
      case 1: y = static_cast<int>(32.0f * a - 32.0f); break;
      case 2: x = static_cast<int>(32.0f * a + 284.0f); break;
      default: x = static_cast<int>(316.0f - 32.0f * a); break;
    }
    CurrentBlendMode = 2;
    SubmitSprite(&SilhouetteList, t, x, y, 256, 512, 0, 0, 256, 512, LerpColourRGB(0xFF960028u, 0xFFFFFFFFu, a), 0, 8);
  }
  CurrentBlendMode = 6;
  SubmitColourRect(&SilhouetteList, 0, 0, 640, 480, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0);
  CurrentBlendMode = blend;
  // Rendering and clearing happen under one hold of the lock, and the target is switched back
  // before the strip is drawn from its texture.
  if (DrawListLock) DrawListLock->Enter();
  if (ChallengerTarget && SetRenderTargetTexture(ChallengerTarget)) {
    RenderDrawList(&SilhouetteList);
    SetRenderTargetTexture(nullptr);
  }
  ClearDrawList(&SilhouetteList);
  if (DrawListLock) DrawListLock->Leave();
  if (!ChallengerTarget) return;
  const float k = std::clamp(s / 0.2666667f, 0.0f, 1.0f);
  // The strip stays centred on x = 435 as it widens: a width of 144 covers 363 to 507. Source and
  // destination rectangles are equal, so the picture is uncovered rather than stretched.
  const int w = static_cast<int>(Ease(1, k) * 144.0f + s * 32.0f);
  // Opaque up to 0.3 s, then fading to nothing at 2.0 s; at 1.15 s the alpha is about 127.
  const float alpha = s <= 0.3f ? 255.0f : std::clamp(1.0f - (s - 0.3f) / 1.7f, 0.0f, 1.0f) * 255.0f;
  SubmitSprite(nullptr, ChallengerTarget, (870 - w) / 2, 0, w, 480, (870 - w) / 2, 0, w, 480,
               Alpha(alpha) | 0xFFFFFFu, 0, 790);
}

// A title picture with its alpha and white highlight, both 0..1.
void TitlePicture(TextureHandle t, int x, int y, int w, int h, float alpha, float glow) {
  if (!t || alpha <= 0.0f) return;
  SubmitSprite(nullptr, t, x, y, w, h, 0, 0, w, h, Alpha(alpha * 255.0f) | 0xFFFFFFu,
               static_cast<uint32_t>(std::clamp(glow, 0.0f, 1.0f) * 255.0f) * 0x010101u, 791);
}

void DrawTitle(float titleTime, float squeeze) {
  constexpr float kFade = 0.2666667f;
  // The offset shrinks from 32 to 0 with the squeeze, moving the upper title right from x = 32 to
  // 64 and the lower one left from 176 to 144.
  const int z = static_cast<int>(squeeze * 32.0f);
  const struct {
    int first, second, x, y;
    float start;
  } pairs[] = {{0, 1, 64 - z, 203, 0.0f}, {2, 3, z + 144, 241, 0.05f}};
  for (const auto& p : pairs) {
    // The second picture fades in; once it is opaque the first joins it with a
    // highlight that fades over the following fade time.
    const float in = RampProgress(titleTime, p.start, kFade, 0);
    TitlePicture(Pics.title[p.second], p.x, p.y, 512, 64, in, 0.0f);
    if (in >= 1.0f) {
      TitlePicture(Pics.title[p.first], p.x, p.y, 512, 64, 1.0f, RampProgress(titleTime, p.start + kFade, kFade, 1));
    }
  }
  static constexpr int kFontWidths[4] = {256, 512, 256, 512};
  for (int row = 0; row < 4; ++row) {
    const int w = kFontWidths[row];
    // Even rows start to the left of centre and odd rows to the right, closing in as z falls. With
    // z = 20, row 0 is at 192 - 10 = 182 and row 1 at 64 + 10 = 74.
    const int x = (640 - w) / 2 + (row % 2 ? z / 2 : -z / 2);
    const float in = RampProgress(titleTime, 0.1f + 0.05f * row, kFade, 0);
    // The highlight is the reverse of the alpha, so a row comes in bright and settles to its own
    // colours.
    TitlePicture(Pics.font[row], x, 289 + 10 * row, w, 16, in, 1.0f - in);
  }
}

}  // namespace

void DrawChallengerScreen() {
  const ChallengerValues& v = ChallengerDerived;
  uint8_t filter = CurrentTextureFilter;
  CurrentTextureFilter = 2;
  // A derived value of 0 means that part has not begun, so it is skipped here and in the checks
  // below.
  if (v.noiseTime != 0.0f) DrawBackground(v.noiseTime);
  int emblem = static_cast<int>(v.emblem);
  if (emblem < ChallengerEmblemCount) SubmitAdditive(Pics.emblem[emblem], 224, 96, 192, 384, 128, 256, 0xFFFFFFFFu, 788);
  if (v.flare != 0.0f) {
    uint32_t rippleColour = static_cast<uint32_t>(v.rippleAlpha * 128.0f) << 24 | 0xFFFFFFu;
    // Three rings around the same centre, 16 pixels below the middle of the screen; at flare 0.5
    // they are 768, 448 and 256 pixels wide.
    for (float scale : {6.0f, 3.5f, 2.0f}) {
      int size = static_cast<int>(v.flare * scale * 256.0f);
      if (Pics.ripple) {
        SubmitSprite(nullptr, Pics.ripple, (640 - size) / 2, (480 - size) / 2 + 16, size, size, 0, 0, 256, 256,
                     rippleColour, 0, 789);
      }
    }
    int w = static_cast<int>(v.flare * 20.0f * 256.0f);
    // The flare widens while it flattens: at 0.5 it is 2560 by about 25 pixels, and its height
    // reaches 0 at about 0.56.
    int h = static_cast<int>(std::max(0.0f, 1.0f - 1.8f * v.flare) * 256.0f);
    SubmitAdditive(Pics.flare, (640 - w) / 2, (480 - h) / 2 + 16, w, h, 128, 128, 0xC8FFFFFFu, 789);
  }
  if (v.silhouetteTime > 0.0f) DrawSilhouettes(v.silhouetteTime);
  if (v.titleSqueeze < 1.0f && v.titleTime > 0.0f) DrawTitle(v.titleTime, v.titleSqueeze);
  if (v.lineTime > 0.0f && Pics.line[0]) {
    float r = v.lineTime;
    // Narrows from 768 to 512 pixels in half a second, 640 at the midpoint, while its highlight
    // takes a full second to fade.
    int w = static_cast<int>(std::clamp(1.0f - 2.0f * r, 0.0f, 1.0f) * 256.0f + 512.0f);
    uint32_t plan = static_cast<uint32_t>(std::clamp(1.0f - r, 0.0f, 1.0f) * 255.0f) * 0x010101u;
    SubmitSprite(nullptr, Pics.line[0], (640 - w) / 2, 249, w, 32, 0, 0, 512, 32, 0xFFFFFFFFu, plan, 791);
  }
  CurrentTextureFilter = filter;
}

// After 300 updates the clock is exactly 5.0, which is not enough; the 301st makes it done.
int IsChallengerScreenDone() { return ChallengerClock > 5.0f ? 1 : 0; }
// Returns 0 while the entry runs and 120 on the call that finds it done; a player other than 0 or
// 1 gives 0. An inactive player's entry is still ticked, but with no buttons and no direction.
int ProcessNameEntry(int player, int active) {
  if (player < 0 || player > 1) return 0;
  const InputRecord& input = InputRecords[player];
  uint8_t direction = 0;
  uint32_t pressed = 0, held = 0;
  ReadMenuInput(&input, &direction, &pressed, &held, 0);
  NameEntrySlot& slot = NameEntrySlots[player];
  if (slot.state != kNameDone) {
    uint32_t flags = 0;
    if (active) {
      flags = pressed & 0xFu;
      if (input.start & kInputPressed) flags |= kNameEntryStart;
    }
    TickNameEntry(player, flags, active ? direction : 0);
    return 0;
  }
  // The name is committed and the bookkeeping saved before the side's results and arcade progress
  // are reset. Setting the slot idle keeps the next call from committing again.
  CommitNameEntry(player);
  SaveBookkeepingIfLoaded();
  slot.state = kNameIdle;
  ClearSideRunResults(player);
  PlayerCredits[player].playing = 0;
  ResetArcadeProgress(&SideArcadeProgress[player]);
  return 120;
}
