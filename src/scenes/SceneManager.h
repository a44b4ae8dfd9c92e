#pragma once
// The scene manager: one scene function a frame chosen by CurrentScene, the
// results of the title, ranking, attract demo, developer menu and splash acting on
// the next scene, and the game's start-up and release of the data that live for
// the whole run.
#include <cstddef>
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

enum class SceneId : int32_t {
  Battle = 1,
  Title = 2,
  Boot = 3,
  ArcadeEnding = 4,
  WinResult = 5,
  VsLoading = 8,
  Story = 9,
  NextStage = 10,
  Ranking = 11,
  Option = 12,
  AttractDemo = 13,
  CharaSelect = 20,
  ProcTest = 50,
  Splash = 51,
  Quit = 255,
};

// The running scene and its entry flag: 1 the scene runs its entry part on its next
// call and clears the flag; 100 the title enters with its intro already run; 101
// goes with Quit.
extern SceneId CurrentScene;
extern uint8_t SceneEnterFlag;
// The scene of the previous dispatch (-1 before the first), kept to release the
// battle once when it is left.
extern int32_t PreviousScene;
extern int32_t SceneFrameCounter;
extern float SceneFrameTime;

// Attract-cycle state.
extern int32_t AttractBattle;       // 1 while an attract battle and its ranking run
extern int32_t AttractCycleCount;   // cycles the ranking ended since the last boot
extern int32_t TitleSkipIntro;      // 1: the title movie jumps past its intro
extern int32_t RankingFromTitle;    // 1: the ranking was chosen on the title
extern int32_t BootRestart;         // 1: logos and opening movie start from the beginning
// 1 while no paid game runs; with the DemoSound setting 0 music, sound effects and
// movie sound are silent.
extern int32_t AttractSoundMode;

// The logical screen the scenes draw.
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;

// Common data loaded once by LoadCommonData.
extern uint8_t* LargeFontFile;   // .\fontl.fnt whole, null when missing
extern uint8_t* SmallFontFile;   // .\fonts.fnt
extern uint8_t* NormalFontFile;  // .\font.fnt
extern size_t LargeFontFileSize;
extern size_t SmallFontFileSize;
extern size_t NormalFontFileSize;
extern TextureHandle FontExTexture;
struct FontMetrics {
  int32_t advance;
  int32_t lineHeight;
  int32_t glyphWidth;
  int32_t glyphHeight;
};
extern FontMetrics LargeFontMetrics;
extern int32_t StartVitality;

// The title's results the manager acts on.
constexpr int kTitleExit = 240;
constexpr int kTitleRanking = 250;
constexpr int kTitleDevMenu = 251;
constexpr int kTitleOptions = 252;
constexpr int kTitleIdle = 253;
constexpr int kTitleToLoading = 254;
constexpr int kTitleGameStart = 255;

// One frame of the current scene -> 0 when it was Quit, else 1.
int DispatchScene();
// Records, timers, sound and volumes, then LoadCommonData -> 1.
int InitGame();
// The shared graphics and data, then the boot scene (in test mode the test menus) -> 1.
int LoadCommonData();
// Frees everything at exit; only what was made is freed.
void ReleaseCommonData();
// Re-applies the operator's music and sound-effect volume settings.
void ApplySoundVolumes();
// The sound layer's mute query: 1 while AttractSoundMode is 1 and demo sound is off
// (or no settings are loaded).
int AttractSoundMuted();

// Changes the scene: the new scene runs its entry part on its next call.
void ChangeScene(SceneId scene, uint8_t enterFlag = 1);

// The dispatch table: the function run each frame for a scene id (null runs
// nothing). Tests may replace entries; ResetSceneTable puts the game's back.
using SceneFunction = int (*)();
void SetSceneFunction(SceneId scene, SceneFunction function);
SceneFunction GetSceneFunction(SceneId scene);
// The release run once the frame after the battle scene was left.
extern void (*BattleReleaseFunction)();
void ResetSceneTable();

// A scene that runs a loader thread registers how to join it, so that closing the
// window mid-scene waits for the thread before anything it uses is freed.
void RegisterLoaderJoin(void (*join)());
void UnregisterLoaderJoin(void (*join)());

// Puts the scene state back to its values before start-up (tests, a second run).
void ResetSceneState();

