#include "scenes/ChallengerScreen.h"

#include <algorithm>
#include <cstdio>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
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
int ChallengerTicks = 0;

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
}

void LoadChallengerScreen() {
  FreeChallengerScreen();
  for (int i = 0; i < kEmblems; ++i) {
    Pics.emblem[i] = Load(".\\grp\\challenger_OS\\Emblem\\cha_Emb%02d", i);
    if (Pics.emblem[i]) ++ChallengerEmblemCount;
  }
  Pics.flare = Load(".\\grp\\challenger_OS\\cha_Flare00");
  Pics.ripple = Load(".\\grp\\challenger_OS\\cha_riple00");
  for (int i = 0; i < kSilhouettes; ++i) Pics.silhouette[i] = Load(".\\grp\\challenger_OS\\silhouette\\cha_silh%02d", i);
  for (int i = 0; i < 4; ++i) Pics.font[i] = Load(".\\grp\\challenger_OS\\cha_Font%02d", i);
  for (int i = 0; i < 2; ++i) Pics.line[i] = Load(".\\grp\\challenger_OS\\cha_Line%02d", i);
  for (int i = 0; i < 4; ++i) Pics.title[i] = Load(".\\grp\\challenger_OS\\cha_Title%02d", i);
  Pics.noise = Load(".\\grp\\challenger_OS\\cha_noise00");
}

void StartChallengerScreen() {
  ChallengerTicks = 0;
  ChallengerClock = 0.0f;
  ChallengerDerived = ChallengerValues{};
  for (int i = 0; i < kSilhouettes; ++i) ChallengerSilhouetteOrder[i] = i;
  for (int i = 0; i < kSilhouettes; ++i) {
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
  float c = ChallengerClock;
  ChallengerValues v{};
  v.emblem = c * 30.0f;
  if (c >= 0.45f) {
    float k = std::min(1.0f, c - 0.45f);
    v.flare = Ease(1, k);
    v.rippleAlpha = std::max(0.0f, 1.0f - 1.5f * k);
  }
  if (c >= 0.5f) v.noiseTime = (c - 0.5f) / 1.5f;
  if (c >= 0.7f) v.lineTime = c - 0.7f;
  if (c >= 0.75f) v.silhouetteTime = c - 0.75f;
  if (c >= 1.0f) {
    v.titleTime = c - 1.0f;
    v.titleSqueeze = std::max(0.0f, 1.0f - 0.35f * (c - 1.0f));
  }
  ChallengerDerived = v;
  ++ChallengerTicks;
  ChallengerClock = static_cast<float>(ChallengerTicks) / 60.0f;
}

void DrawChallengerScreen() {
  const ChallengerValues& v = ChallengerDerived;
  uint8_t filter = CurrentTextureFilter;
  CurrentTextureFilter = 2;
  int emblem = static_cast<int>(v.emblem);
  if (emblem < ChallengerEmblemCount) SubmitAdditive(Pics.emblem[emblem], 224, 96, 192, 384, 128, 256, 0xFFFFFFFFu, 788);
  if (v.flare != 0.0f) {
    uint32_t rippleColour = static_cast<uint32_t>(v.rippleAlpha * 128.0f) << 24 | 0xFFFFFFu;
    for (float scale : {6.0f, 3.5f, 2.0f}) {
      int size = static_cast<int>(v.flare * scale * 256.0f);
      if (Pics.ripple) {
        SubmitSprite(nullptr, Pics.ripple, (640 - size) / 2, (480 - size) / 2 + 16, size, size, 0, 0, 256, 256,
                     rippleColour, 0, 789);
      }
    }
    int w = static_cast<int>(v.flare * 20.0f * 256.0f);
    int h = static_cast<int>(std::max(0.0f, 1.0f - 1.8f * v.flare) * 256.0f);
    SubmitAdditive(Pics.flare, (640 - w) / 2, (480 - h) / 2 + 16, w, h, 128, 128, 0xC8FFFFFFu, 789);
  }
  if (v.lineTime > 0.0f && Pics.line[0]) {
    float r = v.lineTime;
    int w = static_cast<int>(std::clamp(1.0f - 2.0f * r, 0.0f, 1.0f) * 256.0f + 512.0f);
    uint32_t plan = static_cast<uint32_t>(std::clamp(1.0f - r, 0.0f, 1.0f) * 255.0f) * 0x010101u;
    SubmitSprite(nullptr, Pics.line[0], (640 - w) / 2, 249, w, 32, 0, 0, 512, 32, 0xFFFFFFFFu, plan, 791);
  }
  CurrentTextureFilter = filter;
}

int IsChallengerScreenDone() { return ChallengerClock > 5.0f ? 1 : 0; }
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
  CommitNameEntry(player);
  SaveBookkeepingIfLoaded();
  slot.state = kNameIdle;
  ClearSideRunResults(player);
  PlayerCredits[player].playing = 0;
  ResetArcadeProgress(&SideArcadeProgress[player]);
  return 120;
}
