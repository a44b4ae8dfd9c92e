#include "arcade/Credits.h"

int CoinSoundSkip = 0;
void ResetCreditState() {}
int UpdateCreditState() { return 1; }
void DrawCreditStatus() {}
