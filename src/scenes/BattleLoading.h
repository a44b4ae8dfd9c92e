#pragma once
// The scenes between the screens and a battle: the battle loading scene (the match
// set-up, a loader thread loading fighters and stage behind the VS screen), the
// attract demo (the same for a random computer match) and the story intermission
// (a story script between arcade battles, the challenger screen when a second
// player joins).
#include <cstdint>

#include "battle/MatchLoader.h"

// What the loader thread hands the match loader: the first value 10, then 0, then
// the point fighters of records 0 and 1 and their second members (slot 2 + i).
struct MatchLoadRequest {
  int32_t first;
  int32_t second;
  MatchSlotSetup slots[4];
};
constexpr int32_t kMatchLoadFirst = 10;

// The loader's progress steps around the match loader, and success.
constexpr uint32_t kLoaderStarted = 0x80000000u;
constexpr uint32_t kLoaderSoundStep = 0x100000u;
constexpr uint32_t kLoaderStageStep = 0x1000000u;
constexpr uint32_t kLoaderDone = 0xFFFFFFFFu;

// 1: the loader makes both point fighters computer-controlled (attract demo).
extern int32_t DemoLoadFlag;
// The music number of the coming battle.
extern int8_t BattleBgmNumber;
extern int32_t DemoSkipRequested;
extern int32_t DemoFrameCounter;
extern int32_t IntermissionFrameCounter;

// The one-round arcade mode's stage by opponent 0-36; others 0.
int StageOfCharacter(int character);

int RunBattleLoadingScene();
// -> 0 running, -1 the battle may start, 1 the demo was left for the title.
int RunAttractDemoScene();
int RunStoryIntermissionScene();

// The request the loader thread builds from the player set-ups and DemoLoadFlag.
void BuildMatchLoadRequest(MatchLoadRequest* request);
// The loader thread's work -> 1.
int LoadBattleAssets();
// Waits for the loader thread without a limit and forgets it; nothing without one.
void JoinBattleLoader();
// Outside test mode, on a test request or an arcade error: waits for the loader,
// joins it and frees the VS screen, the fighters, their sounds and HUD pictures -> 1;
// else 0.
int WaitLoaderOnArcadeError();
// Fills VsScreenParams; `hiddenSide` 0 or 1 is shown unrevealed, -1 none.
void BuildVsScreenParams(int hiddenSide);
void SetupAttractDemo();
// 1 while a loader thread exists; 1 once that thread has ended (zero wait).
int BattleLoaderExists();
int BattleLoaderEnded();

// Test hooks: the loader's work (LoadBattleAssets unless replaced), and thread
// creation failing while FailLoaderThreadStart is set.
extern int (*BattleLoaderWork)();
// The story player the intermission runs each frame (RunStoryScript; tests replace it).
struct StoryInput;
extern int (*StoryIntermissionRunner)(const StoryInput& input);
extern int32_t FailLoaderThreadStart;
