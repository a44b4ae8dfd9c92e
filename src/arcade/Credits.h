#pragma once
// Credits and the credit line.
// STAND-IN: no coins; the real credit logic replaces it.

extern int CoinSoundSkip;
void ResetCreditState();
int UpdateCreditState();
void DrawCreditStatus();
