#pragma once
// The win result scene after a decided battle: the winner's presentation with the
// typed quote and its voice, the booking of the result into the run, the win
// streak, the play counts and the bookkeeping, the continue offer, the post-battle
// menu of the versus modes, the challenger approach and the choice of the next
// scene; and the arcade run's hidden-challenger check the round judge makes.
#include <cstdint>

// Result modes.
constexpr int32_t kResultQuote = 0;     // a battle inside a run or a versus series
constexpr int32_t kResultOneRound = 1;  // a one-round arcade battle
constexpr int32_t kResultRunOver = 2;   // the arcade run is finished

// Sub-states.
constexpr int32_t kWinWaiting = 0;
constexpr int32_t kWinMenu = 10;
constexpr int32_t kWinContinue = 11;
constexpr int32_t kWinRankingWait = 12;
constexpr int32_t kWinGameEnd = 13;
constexpr int32_t kWinLeave = 255;
constexpr int32_t kWinReplaySave = 256;
constexpr int32_t kWinFadeWhite = 1024;
constexpr int32_t kWinFadeBlack = 1025;
constexpr int32_t kWinChallenger = 10001;

constexpr int kWinMenuItems = 4;
constexpr int kWinMusic = 98;
constexpr int kContinueOfferFrames = 539;
constexpr int kLoserContinueFrames = 599;
constexpr int kFramesAfterQuote = 300;

struct WinResultState {
  int32_t resultMode;
  int32_t subState;
  int32_t menuCursor;
  int32_t quoteIndex;
  int32_t quoteChosen;
  int32_t voiceState;      // 0 not started, 1 started or not wanted
  int32_t framesAfterQuote;
  int32_t frameCounter;
  int32_t quoteDone;
  uint32_t fadeColour;     // RGB of the fade
  int32_t fadeAlpha;
  int32_t runEnds;
  int32_t continueAccepted;
  int32_t challengerBattleDone;
  int32_t stopPlayerTime[2];
  int32_t gamesToCount;
  int32_t vsGamesToCount;
  int32_t vsTimeFlag;
  int32_t bookNow;         // the booking runs at the end of this frame
  int32_t graphicsActive;
  int32_t replayRequest;
  uint32_t gameMode;       // as the scene was entered
  int32_t winnerCharacter;
  int32_t pictureNumber;
  int32_t pictureSide;     // 0, 1, or 2 when the computer won the arcade battle
};
extern WinResultState WinResult;

// The presentation's clocks: frames since load, the element clocks and the ready flag.
struct WinPresentation {
  int32_t frames;
  float t;
  float element[6];
  int32_t ready;
};
extern WinPresentation WinShow;

// The scene function -> 1.
int RunWinResultScene();

// The presentation: pictures (also stops the music and plays music 98), clocks, drawing.
void LoadWinResultGraphics();
void FreeWinResultGraphics();
void UpdateWinResultGraphics();
void DrawWinResult();

// 1 when the human side's hidden challenger was triggered and not yet fought.
int IsHiddenChallengerPending();
// After a won arcade battle: 1 once per run when the human side at stage index 6
// has enough special finishes (the flag is set), else 0.
int CheckArcadeChallenger();

// The versus entry the waiting state calls (EnterVersusSelect; tests replace it);
// the challenger check is the battle's NewChallengerCheck.
extern void (*WinVersusSelectEntry)();
