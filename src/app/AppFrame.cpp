/*
 * Runs the application from start-up to exit: it starts the arcade link, makes the window and
 * devices, then alternates between window messages and game frames. A frame polls input and the
 * arcade link, runs either the test mode or the current scene, renders into scene target 0 and
 * stretches that onto the back buffer. Pacing then decides whether the frame is presented. When a
 * frame ends the run, the window is destroyed, and the destroy message releases the resources and
 * posts the quit message that ends the loop.
 */
#include "app/AppFrame.h"

#include <cstring>
#include <new>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/Dshowtool.h"
#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/IniFile.h"
#include "Dxtools/Kvt6Files.h"
#include "app/InputDevices.h"
#include "app/PlayerInput.h"
#include "app/RunCounters.h"
#include "arcade/Backup.h"
#include "arcade/Credits.h"
#include "board/ami_timer.h"
#include "board/board_config.h"
#include "host/process.h"
#include "host/trace.h"
#include "scenes/SceneManager.h"
#include "testmenu/TestMode.h"

int TestMode = 0;
host::WindowHandle MainWindow = nullptr;
TextureHandle SceneRenderTargets[4] = {};
int FreezeRequest = 0;
const float GameSpeedPeriods[5] = {1.0f / 60.0f, 1.0f / 59.0f, 1.0f / 57.0f, 1.0f / 55.0f, 1.0f / 53.0f};
int GameSpeedIndex = 0;
float FrameLag = 0.0f;
Timer* PacingTimer = nullptr;
int PresentedLastFrame = 0;
int FrameCounter = 0;

namespace {
const char kTitle[] = "Corvane Ostrel VELTHORN";
constexpr float kBasePeriod = 1.0f / 60.0f;  // 0.016666668f
int ComResult = 0;
bool LoopRunning = false;

// What _Debug.ini says; stored and never used.
char DebugScreenShotFormat[8] = "BMP";
float DebugFrameSkip = 60.0f;

// Screen-shot formats by their three-letter names.
const char* const kScreenShotFormats[] = {"BMP", "JPG", "TGA", "PNG", "DDS", "PPM", "DIB", "HDR", "PFM"};

void ReadDebugIni() {
  IniFile* ini = new (std::nothrow) IniFile;
  if (!ini) return;
  if (ini->Load(".\\_Debug.ini")) {
    char format[257] = {};
    ini->GetKeyString("Debug", "SSFormat", format, 256);
    std::strcpy(DebugScreenShotFormat, "BMP");
    // Only an exact, case-sensitive match replaces BMP, so "png" or an unknown name keeps BMP.
    // Each name has three letters and fits the 8-byte buffer.
    for (const char* name : kScreenShotFormats) {
      if (std::strcmp(format, name) == 0) std::strcpy(DebugScreenShotFormat, name);
    }
    DebugFrameSkip = 60.0f;
    char key[kIniKeyChars + 1] = {};
    if (ini->SelectSection("Debug")) {
      while (ini->NextLine(key)) {
        if (std::strcmp(key, "FrameSkip") == 0) {
          DebugFrameSkip = ini->GetFloat(60.0f);
          break;
        }
      }
    }
  }
  DeleteIniFile(ini);
}

// The level-0 surface of a handle's texture, or null.
gfx::Surface* HandleSurface(TextureHandle handle) {
  TextureWrapper* w = HandleWrapper(handle);
  return w ? w->surface : nullptr;
}

// Binds the scene target (or the back buffer) and targets 1 and 2, then clears them.
void BindAndClearTargets() {
  if (!D3DDevice) return;
  D3DDevice->setRenderTarget(1, nullptr);
  D3DDevice->setRenderTarget(2, nullptr);
  gfx::Surface* scene = HandleSurface(SceneRenderTargets[0]);
  D3DDevice->setRenderTarget(0, scene ? scene : BackBufferSurface);
  D3DDevice->setRenderTarget(1, HandleSurface(SceneRenderTargets[1]));
  D3DDevice->setRenderTarget(2, HandleSurface(SceneRenderTargets[2]));
  D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
}

void BindSingleTarget(gfx::Surface* surface) {
  if (!D3DDevice) return;
  D3DDevice->setRenderTarget(0, surface ? surface : BackBufferSurface);
  D3DDevice->setRenderTarget(1, nullptr);
  D3DDevice->setRenderTarget(2, nullptr);
}

// Draws the sw x sh corner of scene target 0 as one sprite stretched to w x h on the target bound
// at the time. It empties DefaultDrawList first, so sprites queued there must already have been
// rendered.
void SubmitSceneTarget(int w, int h, int sw, int sh) {
  ClearDrawList(&DefaultDrawList);
  SubmitSprite(&DefaultDrawList, SceneRenderTargets[0], 0, 0, w, h, 0, 0, sw, sh, 0xFFFFFFFFu, 0, 0);
  RenderDrawList(&DefaultDrawList);
}
}  // namespace

int ParseTestModeSwitch(const char* commandLine) {
  return commandLine && std::strncmp(commandLine, "/T", 2) == 0 ? 1 : 0;
}

void ChooseBackBufferSize(int screenWidth, int screenHeight, int* width, int* height) {
  if (screenWidth < 640 || screenHeight < 480) {
    *width = 640;
    *height = 480;
  } else {
    *width = screenWidth;
    *height = screenHeight;
  }
}

void ResetAppFrameState() {
  TestMode = 0;
  MainWindow = nullptr;
  for (auto& t : SceneRenderTargets) t = nullptr;
  FreezeRequest = 0;
  GameSpeedIndex = 0;
  FrameLag = 0.0f;
  delete PacingTimer;
  PacingTimer = nullptr;
  PresentedLastFrame = 0;
  FrameCounter = 0;
  LoopRunning = false;
}

int StartArcadeLink() {
  // The board's libraries need no socket layer here, so there is nothing to start.
  Arcade = new (std::nothrow) ArcadeContext();
  if (!Arcade) return 0;
  InitArcadeContext(Arcade);
  // Set between the two initialisers so that ArcadeInit starts with the mode from the command
  // line. If ArcadeInit fails the context stays allocated, and WinMain destroys it on its way out.
  Arcade->testMode = TestMode;
  if (!ArcadeInit(Arcade)) return 0;
  CoinSoundSkip = 1;
  return 1;
}

int RegisterAppWindowClass() {
  host::WindowClass cls;
  cls.name = kTitle;
  cls.proc = AppWndProc;
  return host::RegisterWindowClass(cls) ? 1 : 0;
}

int CreateAppWindow(int showMode) {
  host::WindowOptions opts;
  opts.windowed = board::Config().run.windowed;
  MainWindow = host::CreateAppWindow(kTitle, kTitle, opts);
  return MainWindow ? 1 : 0;
}

int InitDevices() {
  if (!InitInputDevices(MainWindow)) return 0;
  ClearPadRecords();
  if (!InitGraphics()) {
    host::ShowMessageBox(MainWindow, "Direct3D\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd", "Error");
    return 0;
  }
  InitGrpManager();
  DeviceRequest req;
  req.window = MainWindow;
  req.windowed = board::Config().run.windowed ? 1 : 0;
  ChooseBackBufferSize(Arcade->screenWidth, Arcade->screenHeight, &req.width, &req.height);
  req.colorBits = 32;
  req.depthBuffer = 1;
  req.vsync = 1;
  host::ShowCursor(false);
  if (!CreateGraphicsDevice(&req)) {
    Arcade->errorFlag = 1;
    Arcade->errorCode = 910;
    return 0;
  }
  ClearBackBuffer(0, gfx::kClearTarget);
  return 1;
}

int InitGameLoop() {
  ResetCreditState();
  KeepPixels = 1;
  ReadDebugIni();
  SeedRandomStreams();
  int w = TestMode ? Arcade->screenWidth : 640;
  int h = TestMode ? Arcade->screenHeight : 480;
  for (auto& target : SceneRenderTargets) {
    EnterDeviceLock();
    gfx::Texture* tex = CreateD3DTexture(w, h, gfx::kUsageRenderTarget,
                                         GraphicsDeviceInstance->presentParams.backBufferFormat, gfx::Pool::Default);
    target = tex ? WrapTexture(tex, w, h) : nullptr;
    LeaveDeviceLock();
  }
  // Only target 0 is indispensable, and WinMain tests it again to decide whether the loop may run.
  // A missing target 1, 2 or 3 stays a null handle.
  if (!SceneRenderTargets[0]) return 0;
  return InitGame() ? 1 : 0;
}

float GetFramePeriod() { return GameSpeedPeriods[GameSpeedIndex]; }

void UpdateGameSpeed() {
  // The double remainder maps any setting to 0-4, negative ones too: -1 % 5 is -1, plus 5 is 4.
  // Without loaded settings the index keeps its value.
  if (LoadedSettings) GameSpeedIndex = ((LoadedSettings->GameSpeed % 5) + 5) % 5;
}

// Serves one request by copying scene target 0 into target 3. SubmitSceneTarget reuses
// DefaultDrawList, so RunFrame calls this after rendering the scene list, and before the credit
// display, which is therefore not in the copy. The back buffer is left bound, so the caller must
// bind its own target again.
void CopySceneToFreezeTarget() {
  if (!FreezeRequest) return;
  BindSingleTarget(HandleSurface(SceneRenderTargets[3]));
  SubmitSceneTarget(640, 480, 640, 480);
  BindSingleTarget(BackBufferSurface);
  FreezeRequest = 0;
}

// Returns 1 to go on or 0 to end the run. An ending frame is still drawn, paced and cleaned up,
// because the result is only returned at the bottom.
int RunFrame() {
  int result = 1;
  int frameScene = -1;  // the scene this frame runs; -1 the test mode
  float period = GameSpeedPeriods[0];
  UpdatePlayerInput();
  ArcadePoll(Arcade);
  UpdateCreditState();
  ClearDrawList(&DefaultDrawList);
  SamplePads();
  if (TestMode) {
    BindAndClearTargets();
    if (!TickTestMode()) {
      Arcade->testMode = 1;
      Arcade->testRequest = 1;
      Arcade->errorFlag = 1;
      Arcade->errorCode = 0;
      result = 0;
    }
  } else {
    // Read before DispatchScene so that the frame is counted for the scene that ran it, even if
    // CurrentScene changes meanwhile. The period below uses the scene after the dispatch.
    frameScene = static_cast<int>(CurrentScene);
    if (DispatchScene() != 1) result = 0;
    if (CurrentScene == SceneId::Battle) period = GetFramePeriod();
    BindAndClearTargets();
    if (Arcade->nodeCount == 0) {
      Arcade->errorFlag = 1;
      Arcade->errorCode = 6401;
    }
    if (IsTestSwitchOn()) Arcade->testMode = 1;
    if (Arcade->testMode) {
      Arcade->testRequest = 1;
      result = 0;
    }
    UpdateTotalTime();
  }
  if (Arcade->errorFlag) result = 0;

  EnterDeviceLock();
  RenderDrawList(&DefaultDrawList);
  CopySceneToFreezeTarget();
  BindSingleTarget(HandleSurface(SceneRenderTargets[0]));
  ClearDrawList(&DefaultDrawList);
  DrawCreditStatus();
  RenderDrawList(&DefaultDrawList);
  BindSingleTarget(BackBufferSurface);
  int bw = GraphicsDeviceInstance ? GraphicsDeviceInstance->presentParams.backBufferWidth : 640;
  int bh = GraphicsDeviceInstance ? GraphicsDeviceInstance->presentParams.backBufferHeight : 480;
  if (TestMode) SubmitSceneTarget(bw, bh, bw, bh);
  else SubmitSceneTarget(bw, bh, 640, 480);
  CurrentTextureFilter = 1;
  LeaveDeviceLock();

  // Must come before PaceFrame, which overwrites the flag: the update depends on whether the
  // previous frame was presented, so a dropped frame costs the next one its update.
  if (PresentedLastFrame) ArcadeUpdate(Arcade);
  PresentedLastFrame = PaceFrame(period);
  if (PresentedLastFrame) {
    EnterDeviceLock();
    if (D3DDevice) PresentFrame(0.0f);
    LeaveDeviceLock();
    NoteFramePresented(frameScene);
  }

  // This part runs for dropped frames too, so FrameCounter counts frames run, not frames shown.
  // The draw lists are freed after the frame's last render.
  FreeRegisteredDrawLists();
  AgeCellTextures();
  ClearEffectBindings();
  ++FrameCounter;
  return result;
}

// Returns 1 to present the frame or 0 to drop it. Each call adds period - 1/60 to FrameLag, and a
// full 1/60 s of lag costs one frame. At 1/57 the excess is 1/1140 s, a nineteenth of the base
// period, so about every 19th frame is dropped; at 1/60 it is zero.
int PaceFrame(float period) {
  if (!PacingTimer) PacingTimer = new Timer;
  amiTimerSleep(IsMoviePlaying() ? 8 : 2);
  FrameLag += period - kBasePeriod;
  int result;
  if (FrameLag >= kBasePeriod) {
    FrameLag -= kBasePeriod;
    result = 0;
  } else {
    result = 1;
    // With vertical sync off, this spins until 1/60 s has passed since the last Restart. The sleep
    // above counts towards that time, and dropped frames skip the wait.
    if (D3DDevice && GraphicsDeviceInstance && !GraphicsDeviceInstance->vsync) {
      while (PacingTimer->Elapsed() < static_cast<double>(kBasePeriod)) {
      }
    }
  }
  PacingTimer->Restart();
  return result;
}

int ReleaseFrameResources() {
  host::Trace("ReleaseFrameResources");
  TraceFrameTimes();
  for (auto& target : SceneRenderTargets) {
    FreeTexture(target);
    target = nullptr;
  }
  ReleaseCommonData();
  return 1;
}

intptr_t AppWndProc(host::WindowHandle window, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  switch (msg) {
    case host::kMsgCreate:
    case host::kMsgMove:
    case host::kMsgUser + 1:
    case host::kMsgPaint:
      return 0;
    // The scene textures go before ShutdownGraphics takes down the graphics side they belong to.
    // The quit message comes last and makes WinMain leave its loop.
    case host::kMsgDestroy:
      ReleaseFrameResources();
      host::Trace("ShutdownGraphics");
      ShutdownGraphics();
      host::Trace("ShutdownGrpManager");
      ShutdownGrpManager();
      host::Trace("ReleaseInputDevices");
      ReleaseInputDevices();
      host::Trace("PostQuitMessage");
      host::PostQuitMessage(0);
      return 0;
    case host::kMsgClose:
      host::DestroyAppWindow(window);
      return 0;
    case host::kMsgSysCommand:
      if (wParam == host::kSysCommandKeyMenu) return 0;
      host::DefaultWindowProc(window, msg, wParam, lParam);
      return 0;
    case host::kMsgUser + 2:
      PumpMovieEvents(0.0);
      return 0;
    default:
      return host::DefaultWindowProc(window, msg, wParam, lParam);
  }
}

int WinMain(const char* commandLine, int showMode) {
  int exitCode = 0;
  TestMode = ParseTestModeSwitch(commandLine);
  host::Trace("Start");
  bool linked = StartArcadeLink() != 0;
  // A window that cannot be made still leaves through the arcade shut-down and hand-over.
  if (linked && RegisterAppWindowClass() && CreateAppWindow(showMode)) {
    ComResult = 0;
    if (InitDevices()) {
      // Without the scene target the game never started: end the run instead of
      // dispatching scenes nobody entered.
      InitGameLoop();
      LoopRunning = SceneRenderTargets[0] != nullptr;
    } else {
      LoopRunning = false;
    }
    int endAfter = board::Config().run.endAfterFrames;
    int framesRun = 0;
    for (;;) {
      host::Message m;
      // Takes one message per turn, and a frame runs only when the queue is empty, so pending
      // messages are handled before the next frame.
      if (host::PeekMessage(&m, true)) {
        if (m.msg == host::kMsgQuit) {
          exitCode = static_cast<int>(m.wParam);
          break;
        }
        host::DispatchMessage(m);
      } else if (!host::IsWindowAlive(MainWindow)) {
        break;  // gone without a quit message: nothing is left to run
      } else if (LoopRunning) {
        if (RunFrame() != 1) {
          // Clearing the flag keeps another frame from starting. Destroying the window leads to
          // the destroy case of AppWndProc, whose quit message ends this loop on a later turn.
          LoopRunning = false;
          host::DestroyAppWindow(MainWindow);
        } else if (endAfter > 0 && ++framesRun == endAfter) {
          host::PostMessage(MainWindow, host::kMsgClose, 0, 0);
        }
      } else {
        host::DestroyAppWindow(MainWindow);
      }
    }
  }
  // Tests the context and not `linked`, because a failed ArcadeInit leaves one allocated.
  if (Arcade) {
    ArcadeExit(Arcade);
    DestroyArcadeContext(Arcade);
    delete Arcade;
    Arcade = nullptr;
  }
  host::Trace("Exit");
  return exitCode;
}
