#pragma once
// The banners of a battle: the values the battle's particles share with the round
// call, fight call and KO banner; the KO banner that ends a round and the winner
// banner that ends a battle (drawn over the round-call overlay in winner mode).
#include <cstdint>
#include <initializer_list>

#include "Dxtools/D3D_Tools.h"

struct DrawList;

// Shared with the particles and the spawner.
extern int32_t RoundCallNumber;        // 1-9; 0 the final round; -1 winner mode
extern int32_t RoundCallFirstFlag;     // 1 for the final round (number 0)
extern int32_t RoundCallRoundsToWin;   // 1-3
extern int32_t RoundCallDone;          // 1 once the round call has run 4 s
extern int32_t FightCallRequest;       // 0 none, 1 spawn the fight call, 2 spawned
extern int32_t FightCallReleased;      // 1 from the fight call's first second on
extern int32_t FightCallDone;          // 1 when the fight call has ended
extern int32_t KoBannerKind;           // 0-6
extern int32_t KoBannerExtra;          // 0 none, 1 perfect, 2 draw
extern int32_t KoBannerDone;
// The layer of every banner on the default list (the particles set it to 756).
extern int32_t BannerLayer;

constexpr int kKoFrameSets = 2;
constexpr int kKoFramesPerSet = 20;
constexpr int kKoLogos = 4;
constexpr int kBannerNames = 100;

struct KoBannerState {
  int32_t frameSet;
  float t;
  int32_t updates;
  int32_t frameIndex;  // -1 once the set has run out
  float backAlpha;
  float intro;
  float overall;
  float letterExit;
  float extraIntro;
  float extraExit;
  int32_t soundOnce[2];
  int32_t done;
};

struct KoResources {
  TextureHandle frames[kKoFrameSets][kKoFramesPerSet];
  int32_t frameCount[kKoFrameSets];
  TextureHandle logos[kKoLogos];
};

// Filled by the round judge before StartWinnerBanner.
struct WinnerBannerInfoRecord {
  int32_t kind;  // 0 side 0 (or any tag or team battle), 1 side 1, 16 arcade win, 272 arcade loss
  int32_t winnerChara;
  int32_t lifeBonus;
  int32_t timeBonus;
  int32_t comboBonus;
  int32_t perfectBonus;
  int32_t totalBonus;
};
extern WinnerBannerInfoRecord WinnerBannerInfo;

struct WinnerBannerState {
  int32_t active;  // from StartWinnerBanner until the next round call
  float t;
  int32_t updates;
  float slide;
  float barAlpha;
  int32_t soundOnce;
};

struct WinnerResources {
  TextureHandle names[kBannerNames];
  TextureHandle info;
  TextureHandle sheet;
  TextureHandle player;
  TextureHandle barEdge;
};

extern KoBannerState KoBanner;
extern KoResources KoRes;
extern WinnerBannerState WinnerBanner;
extern WinnerResources WinnerRes;

int LoadKoTextures();
void FreeKoTextures();
int LoadWinnerBannerTextures();
void FreeWinnerBannerTextures();

// The winner banner, round call, caption and fight call resources in that order
// (with the battle's effect textures), and their frees.
int LoadBannerTargets();
void FreeBannerTargets();

void StartKoBanner();
void UpdateKoBanner();
void DrawKoBanner();

void StartWinnerBanner();
void UpdateWinnerBanner();
void DrawWinnerBanner();

// One letter piece of a KO word: x from the screen centre, its logo rectangle.
struct KoPiece {
  int x, sx, sy, w, h;
};
// The pieces of a kind (0-6) or of an extra word (kind 100 + extra); the count, 0
// for kinds without letters.
int KoPieces(int kind, const KoPiece** pieces);

// White (or the given colour) with alpha a (0..1, clamped) in the high byte.
uint32_t BannerAlpha(float a, uint32_t rgb = 0x00FFFFFFu);
// Loads the picture at `path` into a slot that holds no texture yet.
void LoadBannerPicture(TextureHandle* slot, const char* path);
void FreeBannerPicture(TextureHandle* slot);
// Renders a banner's private list into its target and empties the list; a missing
// target draws nothing (nothing may land on the back buffer). 1 when it was drawn.
int RenderBannerList(DrawList* list, TextureHandle target);
// One trace line: the word, the scene frame and the values.
void TraceBanner(const char* word, std::initializer_list<int> values);
