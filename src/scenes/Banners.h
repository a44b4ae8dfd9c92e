#pragma once
// The KO and winner banners.
// STAND-IN: replaced by the KO and winner banners; loads and frees nothing.

void LoadKoTextures();
void FreeKoTextures();

// STAND-IN: replaced by the winner banner; starts, updates and draws nothing.
void StartWinnerBanner();
void UpdateWinnerBanner();
void DrawWinnerBanner();

#include <cstdint>
// STAND-IN: replaced by the round call, fight call and knock-out banners. Only the
// clocks and flags the battle reads run (1/60 s per update, not while paused);
// nothing is loaded or drawn and the loaders return 1.
extern int32_t RoundCallDone;
extern int32_t FightCallRequest;
extern int32_t FightCallDone;
extern int32_t FightCallReleased;
extern int32_t KoBannerKind;
extern int32_t KoBannerExtra;
extern int32_t KoBannerDone;
extern int32_t RoundCallNumber;
extern int32_t RoundCallRoundsToWin;
extern int32_t RoundCallFirstFlag;
extern int32_t BannerLayer;
int LoadWinnerBannerTextures();
int LoadRoundCallTextures();
int LoadRoundCallCaption();
int LoadFightCallTextures();
void FreeWinnerBannerTextures();
void FreeRoundCallTextures();
void FreeRoundCallCaption();
void FreeFightCallTextures();
// Done after 4 s.
void StartRoundCall();
void UpdateRoundCall();
// The caption asks for the fight call once at 2.7 s.
void UpdateRoundCallCaption();
void DrawRoundCall();
void DrawRoundCallCaption();
// Released from 1 s, done at 3 s.
void StartFightCall();
void UpdateFightCall();
void DrawFightCall();
// Done at 1.5 + 0.2667 s, 3.5 + 0.2667 s with an extra.
void StartKoBanner();
void UpdateKoBanner();
void DrawKoBanner();
