#pragma once
// The application frame: start-up, the main loop, one frame and its pacing.
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
#include "arcade/ArcadeLink.h"
#include "host/window.h"

extern int TestMode;
extern host::WindowHandle MainWindow;
extern TextureHandle SceneRenderTargets[4];
extern int FreezeRequest;
extern const float GameSpeedPeriods[5];
extern int GameSpeedIndex;
extern float FrameLag;
extern Timer* PacingTimer;
extern int PresentedLastFrame;
extern int FrameCounter;
// The one arcade context (null before start-up and after exit).
extern ArcadeContext* Arcade;

// 1 when the command line begins with "/T" (exactly, case-sensitively).
int ParseTestModeSwitch(const char* commandLine);

int WinMain(const char* commandLine, int showMode);
int StartArcadeLink();
int RegisterAppWindowClass();
int CreateAppWindow(int showMode);
int InitDevices();
int InitGameLoop();
int RunFrame();
int PaceFrame(float period);
float GetFramePeriod();
void UpdateGameSpeed();
void CopySceneToFreezeTarget();
int ReleaseFrameResources();
intptr_t AppWndProc(host::WindowHandle window, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// The back-buffer size for a DIP-switch screen size: 640 x 480 when either side is smaller.
void ChooseBackBufferSize(int screenWidth, int screenHeight, int* width, int* height);
// Resets the frame's process-wide state to its start values (tests, and a second run).
void ResetAppFrameState();
