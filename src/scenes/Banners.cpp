#include "scenes/Banners.h"

void LoadKoTextures() {}
void FreeKoTextures() {}

// STAND-IN: replaced by the winner banner.
void StartWinnerBanner() {}
void UpdateWinnerBanner() {}
void DrawWinnerBanner() {}

// STAND-IN: replaced by the round call, fight call and knock-out banners.
int32_t RoundCallDone = 0;
int32_t FightCallRequest = 0;
int32_t FightCallDone = 0;
int32_t FightCallReleased = 0;
int32_t KoBannerKind = 0;
int32_t KoBannerExtra = 0;
int32_t KoBannerDone = 0;
int32_t RoundCallNumber = 0;
int32_t RoundCallRoundsToWin = 0;
int32_t RoundCallFirstFlag = 0;
int32_t BannerLayer = 0;
namespace {
constexpr double kUpdatesPerSecond = 60.0;
int32_t RoundCallFrames = 0, CaptionFrames = 0, FightCallFrames = 0, KoBannerFrames = 0;
double Seconds(int32_t frames) { return frames / kUpdatesPerSecond; }
}  // namespace
int LoadWinnerBannerTextures() { return 1; }
int LoadRoundCallTextures() { return 1; }
int LoadRoundCallCaption() { return 1; }
int LoadFightCallTextures() { return 1; }
void FreeWinnerBannerTextures() {}
void FreeRoundCallTextures() {}
void FreeRoundCallCaption() {}
void FreeFightCallTextures() {}
void StartRoundCall() {
  RoundCallFrames = CaptionFrames = 0;
  RoundCallDone = 0;
  FightCallRequest = 0;
}
void UpdateRoundCall() {
  if (Seconds(++RoundCallFrames) >= 4.0) RoundCallDone = 1;
}
void UpdateRoundCallCaption() { ++CaptionFrames; }
void DrawRoundCall() {}
void DrawRoundCallCaption() {
  if (FightCallRequest == 0 && Seconds(CaptionFrames) >= 2.7) FightCallRequest = 1;
}
void StartFightCall() {
  FightCallFrames = 0;
  FightCallDone = 0;
  FightCallReleased = 0;
}
void UpdateFightCall() {
  const double t = Seconds(++FightCallFrames);
  if (t >= 1.0) FightCallReleased = 1;
  if (t >= 3.0) FightCallDone = 1;
}
void DrawFightCall() {}
void StartKoBanner() {
  KoBannerFrames = 0;
  KoBannerDone = 0;
}
void UpdateKoBanner() {
  const double end = (KoBannerExtra != 0 ? 3.5 : 1.5) + 0.2667;
  if (Seconds(++KoBannerFrames) >= end) KoBannerDone = 1;
}
void DrawKoBanner() {}
