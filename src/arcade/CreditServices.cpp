#include "arcade/CreditServices.h"

#include "arcade/ArcadeLink.h"

uint8_t HumanSide = 0;
int CreditLineCentred = 1;

namespace {
// Panel edges of the last frame (JVS layout: bit 15 start, 9 to 5 buttons 1 to 5).
uint16_t g_pressed[2] = {0, 0};
}  // namespace

int StartRankingNameEntry(int player) { return 0; }
int ProcessNameEntry(int player, int active) { return 0; }
int IsNameEntryIdle(int player) { return 1; }
void DrawNameEntry(int player) {}
void ClearSideRunResults(int side) {}
void ResetSideArcadeProgress(int side) {}

int CreditStartPressed(int player) {
  return player >= 0 && player < 2 && (g_pressed[player] & 0x8000) ? 1 : 0;
}

int CreditButtonPressed(int player) {
  return player >= 0 && player < 2 && (g_pressed[player] & 0x03E0) ? 1 : 0;
}

void CreditInputFrameDone() {
  for (int p = 0; p < 2; ++p) g_pressed[p] = Arcade ? Arcade->panel[p].on : 0;
}
