#pragma once
// The battle's pause menu: a window that slides in with four rows. Opened, ticked,
// drawn (DrawSpriteTasks while PauseMenuVisible) and freed by the battle, which
// acts on PauseResult once PauseClosed is set.
#include <cstdint>

constexpr int kPauseContinue = 0;
constexpr int kPauseCommandList = 1;
constexpr int kPauseViewScreen = 2;
constexpr int kPauseReturnTitle = 3;

extern int32_t PauseResult;   // -1 none yet, else one of the rows
extern int32_t PausePlayer;   // set by the battle before InitPauseMenu; 0-3 read input
extern int32_t PauseCursor;
extern int32_t PauseMenuVisible;
extern int32_t PauseInputEnabled;
extern int32_t PauseClosing;
extern int32_t PauseClosed;
extern int32_t PauseCloseRequest;  // written by the battle every paused frame
// Set when the command-list view is to load the pausing side's list.
extern int32_t CommandListReload;

void InitPauseMenu();
void TickPauseMenu();
void FreePauseMenu();
