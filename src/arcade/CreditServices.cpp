#include "arcade/CreditServices.h"

int CreditLineCentred = 1;

int StartRankingNameEntry(int player) { return 0; }
int ProcessNameEntry(int player, int active) { return 0; }
int IsNameEntryIdle(int player) { return 1; }
void DrawNameEntry(int player) {}
void ResetSideArcadeProgress(int side) {}
