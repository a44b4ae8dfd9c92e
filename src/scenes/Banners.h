#pragma once
// The KO and winner banners.
// STAND-IN: replaced by the KO and winner banners; loads and frees nothing.

void LoadKoTextures();
void FreeKoTextures();

// STAND-IN: replaced by the winner banner; starts, updates and draws nothing.
void StartWinnerBanner();
void UpdateWinnerBanner();
void DrawWinnerBanner();
