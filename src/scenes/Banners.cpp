#include "scenes/Banners.h"

void LoadKoTextures() {}
void FreeKoTextures() {}

// STAND-IN: replaced by the winner banner.
void StartWinnerBanner() {}
void UpdateWinnerBanner() {}
void DrawWinnerBanner() {}
