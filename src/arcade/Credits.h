#pragma once
// Credits and the credit line: the start of the credit library with the coin
// settings of the board's region, the players' credits, continues and entry state,
// payment, the booking of finished games, the coin sound and the credit texts.
#include <cstdint>

#include "arcade/ArcadeLink.h"

struct PlayerCreditState {
  int32_t credits;         // as the credit library counts them
  int32_t coinPart;        // coins toward the next credit
  int32_t playing;         // 1 while the player is in a paid game (set by the screens)
  int32_t creditMode;      // player 1's is read: 0 normal, 1 please wait, 2 human side only, 3 no text
  int32_t entryState;      // 0 none, 1 continue offered (buttons shorten it), 2 countdown only
  int32_t continueFrames;  // the continue countdown
  int32_t endOfGame;       // 1: the countdown's end (or the name entry's) ends the game
};

extern PlayerCreditState PlayerCredits[2];
extern PlayerCreditState PreviousPlayerCredits[2];
extern int CreditAdded[2];
extern int MayStart[2];
extern int ContinueCost[2];
extern int CreditBlinkCounter;
extern int CoinSoundSkip;
extern int CreditLineSkip;

// Frames put on the continue countdown by a credit.
constexpr int kContinueFrames = 599;
// The sound slot of the coin sound.
constexpr int kCoinSoundSlot = 140;

// The credit start of the platform start-up -> 0 or the library's error (-1 for
// an unknown region).
int StartCredit(ArcadeContext* context);
// 1 with the three coin settings of the board's region, 0 for an unknown region.
int CoinSettingsForRegion(ArcadeContext* context, int* first, int* second, int* third);
// 1 when each player has their own credits (the configuration byte is not 0, or
// there is no arcade context).
int PerPlayerCredits();

void ResetCreditState();
// Once per frame -> 1.
int UpdateCreditState();
// 0 no credit, 1 part of the price, 2 enough (the continue price while the
// player's countdown runs). With the credit library down this is 2: free play.
int GetCreditStatus(int player);
// 1 when paid, 0 when refused. With the credit library down the start is free
// (1), in step with GetCreditStatus.
int PayCredit(int player);
int GetContinueTimer(int player);
void SetPlayerEntry(int player, int entryState, int endOfGame);
// The continue screen's hold on the player's countdown: sets it to `frames`
// (0..599). Kept non-zero while the screen counts, so the continue price applies
// and a credit restarts it; 1 lets the next update end the countdown.
void HoldContinueCountdown(int player, int frames);

// The credit texts (buffers of at least 64 bytes).
void FormatPressStartText(int player, char* text);
void FormatInsertCoinText(int frames, int player, char* text);
void FormatContinueText(int player, int frames, char* text);
void FormatPleaseWaitText(int player, char* text);

// The credit line of both players -> 1, or 0 when skipped.
int DrawCreditStatus();
// The title's start prompts and credits -> the players who may start.
int DrawTitleCreditStatus();
// The text and coin-event refresh after a presented frame.
void UpdateCreditTexts(CreditTextBlock* texts);

// The coin sound: the settings' sound-effect volume on slot 140 (the attract-demo
// mute does not apply) and a request of sound 140.
void PlayCoinSound();
// Coin sounds requested since the last ResetCreditState.
extern int CoinSoundCount;
