#pragma once
// The continue count-down offered after a lost arcade battle and the game over it
// turns into. Reset, ticked and drawn by the win screen.
#include <cstdint>

extern int32_t ContinueFrames;
extern float ContinueClock;
// 0 opening, 1 counting, 2 game over requested, 3 game over running.
extern int32_t ContinueState;
extern int32_t ContinueRemaining;  // hundredths of a second left, 1000..0
extern int32_t ContinueSkip;       // hundredths skipped by buttons
extern int32_t ContinueSavedFrames;
// Written by the win screen every frame: bit 31 START pressed, bit 0 a button.
extern int32_t ContinueInput;
// Written by the win screen: 1 when a credit was just added for the human side.
extern int32_t ContinueRestart;
extern int32_t ContinueAccepted;
extern int32_t ContinuePanelVisible;
extern int32_t ContinueMusicPending;
extern float GameOverStart;
extern float GameOverClock;

constexpr int32_t kContinueStartInput = INT32_MIN;  // bit 31
constexpr int32_t kContinueButtonInput = 1;
constexpr int kContinueMusic = 82;
constexpr int kGameOverMusic = 83;
constexpr int kGameOverSound = 154;

void ResetContinueScreen();
void StartGameOverScreen();
void TickContinueScreen();
void DrawContinueScreen();
