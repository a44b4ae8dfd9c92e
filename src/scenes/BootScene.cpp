/*
 * Drives the boot sequence one frame at a time: RunBootScene picks the step by BootStep and moves
 * on when the step function returns nonzero, until it changes to the title. BootRestart links
 * them: RunBootScene sets it, and the logo and movie steps set themselves up when they find it
 * set. BootPicture is one slot shared by the warning, the logos and the splash, so each of them
 * frees it before filling it. Higher layers cover lower ones, which is how the black fades lie
 * over the pictures.
 */
#include "scenes/BootScene.h"

#include <cstdio>
#include <cstring>

#include "Dxtools/Dshowtool.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/AppFrame.h"
#include "app/TextureFiles.h"
#include "arcade/ArcadeLink.h"
#include "arcade/Credits.h"
#include "battle/GameMode.h"
#include "battle/CharaList.h"
#include "gfxx/font_canvas.h"
#include "scenes/BattleResets.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/StoryPlayer.h"

int32_t BootStep = 0;
int32_t BootFrameCounter = 0;
TextureHandle BootPicture = nullptr;
int32_t WarningShown = 0;
int32_t WarningFrameCounter = 0;
int32_t LogoIndex = 0;
const char* const LogoPictureTable[4] = {".\\grp\\logo\\vane_logo00", ".\\grp\\logo\\logo00", ".\\grp\\logo\\logo01",
                                         ""};
SceneMovie OpeningMovieTargets;

const WarningLine WarningLines[kWarningLines] = {
    {271, 48, "WARNING"},
    {54, 112, "THIS GAME IS TO BE USED ONLY IN JAPAN."},
    {96, 144, "EXPORT,SALES,DISTRIBUTION AND/OR"},
    {103, 176, "OPERATION OUTSIDE THIS AREA MAY"},
    {47, 208, "CONSTITUTE A VIOLATION OF INTERNATIONAL"},
    {68, 240, "LAWS ON COPYRIGHTS AND/OR INDUSTRIAL"},
    {103, 272, "PROPERTY RIGHTS AND SUBJECT THE"},
    {61, 304, "VIOLATING PARTY TO LEGAL PROCEEDINGS."},
    {180, 368, "TOLVE SOFTWARE CORP."},
};

namespace {
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int kWarningFrames = 660;  // shown while the counter has not passed it
constexpr int kFirstLogoHold = 420;
constexpr int kLogoHold = 240;
constexpr int kFadeFrames = 60;
constexpr int kSplashFadeFrames = 60;
constexpr int kSplashHoldFrames = 600;
constexpr int kMovieDone = 1;
constexpr int kMovieCut = 2;
constexpr int kBoardIdRecord = 2;
constexpr int kBoardIdOffset = 8;
constexpr int kBoardIdBytes = 16;

int32_t SplashPhase = 0;
int32_t SplashFrames = 0;

void SetCreditModes(int mode) {
  for (PlayerCreditState& p : PlayerCredits) p.creditMode = mode;
}

// Stretches only the used part of the texture over the 640x480 screen, so padding in a larger
// texture stays out of view. A handle without a wrapper draws nothing.
void DrawFullScreen(TextureHandle picture, int layer) {
  TextureWrapper* w = HandleWrapper(picture);
  if (!w) return;
  SubmitSprite(nullptr, picture, 0, 0, kScreenW, kScreenH, 0, 0, w->usedWidth, w->usedHeight, kWhite, 0, layer);
}

void DrawBlack(uint32_t colour, int layer) {
  SubmitColourRect(nullptr, 0, 0, kScreenW, kScreenH, colour, colour, colour, colour, layer);
}

// Draws the canvas into its own surface: the surface becomes the render target,
// `draw` runs inside a scene, and the previous target comes back.
template <typename Draw>
void DrawIntoCanvas(gfxx::FontCanvas* canvas, bool fillBlack, Draw draw) {
  gfx::Device* device = canvas ? canvas->device : nullptr;
  if (!device || !canvas->surface) return;
  gfx::Surface* previous = nullptr;
  // The device returns a counted reference to the old target, hence the release below once it has
  // been put back.
  device->getRenderTarget(0, &previous);
  if (gfx::Succeeded(device->setRenderTarget(0, canvas->surface))) {
    // The warning starts from black; the logo passes false, because its picture was already copied
    // into the canvas and a clear would wipe it.
    if (fillBlack) device->clear(gfx::kClearTarget, kBlack, 1.0f, 0);
    device->beginScene();
    draw();
    device->endScene();
  }
  if (previous) {
    device->setRenderTarget(0, previous);
    previous->release();
  }
}

gfx::Device* CanvasDevice() { return D3DDevice; }

void BuildWarningPicture() {
  // Both players stay in credit mode 3 during the warning; RunLogoSequence puts them back to 0.
  SetCreditModes(3);
  FreeBootPicture();
  EnterDeviceLock();
  BootPicture = CreateRenderTarget(kScreenW, kScreenH, gfx::Format::X8R8G8B8);
  LeaveDeviceLock();
  gfxx::FontCanvas* canvas = gfxx::CreateFontCanvas(nullptr, CanvasDevice(), kScreenW, kScreenH,
                                                    gfx::Format::X8R8G8B8, gfxx::CanvasFontDesc(28, 400));
  DrawIntoCanvas(canvas, true, [&] {
    for (const WarningLine& line : WarningLines) gfxx::DrawCanvasText(canvas, line.x, line.y, line.text, kWhite);
  });
  TextureWrapper* picture = HandleWrapper(BootPicture);
  // The text is copied into BootPicture because the canvas it was drawn on is deleted right after.
  if (canvas && canvas->surface && picture && picture->surface && canvas->device)
    canvas->device->copySurface(canvas->surface, picture->surface);
  gfxx::DeleteFontCanvas(canvas);
  WarningFrameCounter = 0;
  // Set even when the canvas or the picture could not be made, so a failure is not retried on each
  // frame; the warning then runs its time over black.
  WarningShown = 1;
}

// The first logo carries the board's identifier line. Without a picture nothing is
// copied.
void AddMainIdLine() {
  TextureWrapper* picture = HandleWrapper(BootPicture);
  if (!picture || !picture->surface) return;
  gfxx::FontCanvas* canvas = gfxx::CreateFontCanvas(nullptr, CanvasDevice(), kScreenW, kScreenH,
                                                    gfx::Format::X8R8G8B8, gfxx::CanvasFontDesc(16, 800));
  if (canvas && canvas->surface && canvas->device) {
    // The logo goes into the canvas first and comes back with the text on top, so the line is
    // drawn over the picture rather than replacing it.
    canvas->device->copySurface(picture->surface, canvas->surface);
    char id[kBoardIdBytes + 1];
    MainBoardIdText(id, sizeof id);
    char text[64];
    std::snprintf(text, sizeof text, "   MAIN ID: %s", id);
    DrawIntoCanvas(canvas, false, [&] { gfxx::DrawCanvasTextCentred(canvas, text, 412, kBlack, 10); });
    canvas->device->copySurface(canvas->surface, picture->surface);
  }
  gfxx::DeleteFontCanvas(canvas);
}

int FinishOpeningMovie(int result) {
  CloseSceneMovie(&OpeningMovieTargets);
  return result;
}
}  // namespace

void MainBoardIdText(char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  out[0] = 0;
  int size = 0;
  const uint8_t* record = Arcade ? PlatformRecord(&Arcade->platformRecords, kBoardIdRecord, &size) : nullptr;
  // The identifier occupies bytes 8 to 23, so a record shorter than 24 bytes gives an empty text.
  if (!record || size < kBoardIdOffset + kBoardIdBytes) return;
  size_t n = 0;
  // Stops at a zero byte, after 15 characters, or one short of the capacity, whichever comes
  // first, leaving room for the terminator.
  while (n < kBoardIdBytes - 1 && n + 1 < capacity && record[kBoardIdOffset + n] != 0) {
    out[n] = static_cast<char>(record[kBoardIdOffset + n]);
    ++n;
  }
  out[n] = 0;
}

// Fades from black over the first 60 frames and back to black over the last 60. With hold 240,
// frame 30 gives 255 - 127 = 128, frames 60 to 180 give 0, and frame 240 gives 255.
int LogoOverlayAlpha(int n, int hold) {
  if (n < kFadeFrames) return 255 - n * 255 / kFadeFrames;
  if (n + kFadeFrames > hold) {
    int a = (n - hold + kFadeFrames) * 255 / kFadeFrames;
    return a < 255 ? a : 255;
  }
  return 0;
}

// Phase 0 goes from black to clear and phase 100 from clear to black, both over 60 frames; frame
// 30 gives 127 in either.
int SplashOverlayAlpha(int phase, int n) {
  switch (phase) {
    case 0: return static_cast<int>((1.0f - n / 60.0f) * 255.0f);
    case 100: return static_cast<int>(n / 60.0f * 255.0f);
    case 255: return 255;
    default: return 0;
  }
}

int CoinOrStartThisFrame() { return CreditAdded[0] || CreditAdded[1] || MayStart[0] || MayStart[1] ? 1 : 0; }

void FreeBootPicture() {
  FreeTexture(BootPicture);
  BootPicture = nullptr;
}

int DrawWarningScreen() {
  if (!WarningShown) BuildWarningPicture();
  // Nothing is drawn while the counter is 0 or 1. From then on the picture on layer 257 covers the
  // black on 256.
  if (WarningFrameCounter >= 2) {
    DrawFullScreen(BootPicture, 257);
    DrawBlack(kBlack, 256);
  }
  if (++WarningFrameCounter > kWarningFrames) {
    FreeBootPicture();
    return 1;
  }
  return 0;
}

int RunLogoSequence() {
  if (BootRestart) {
    SetCreditModes(0);
    BootRestart = 0;
    LogoIndex = 0;
    // A count of 1 makes the block below load the first logo in this same call.
    BootFrameCounter = 1;
  }
  if (BootFrameCounter == 1) {
    FreeBootPicture();
    BootPicture = LoadTextureFile(0, 0, LogoPictureTable[LogoIndex]);
    if (LogoIndex == 0) AddMainIdLine();
    ++LogoIndex;
  }
  // LogoIndex was already advanced at loading, so 1 here means that picture 0 is on screen.
  int hold = LogoIndex == 1 ? kFirstLogoHold : kLogoHold;
  int n = BootFrameCounter;
  int alpha = LogoOverlayAlpha(n, hold);
  DrawFullScreen(BootPicture, 256);
  if (alpha != 0) DrawBlack(static_cast<uint32_t>(alpha) << 24, 266);
  if (CoinOrStartThisFrame()) {
    FreeBootPicture();
    return -1;
  }
  // The overlay is fully opaque at n == hold, so the change of picture is hidden. LogoIndex
  // already names the next entry, and an empty one ends the sequence.
  if (n >= hold) {
    FreeBootPicture();
    if (LogoPictureTable[LogoIndex][0] == 0) return 1;
    // RunBootScene adds 1 after the step, so the next call sees 1 and loads the next picture.
    BootFrameCounter = 0;
  }
  return 0;
}

int PlayOpeningMovie() {
  // If the movie does not open, BootRestart stays set; with no movie playing, the check below then
  // ends the step in the same frame.
  if (BootRestart && BootRestart != 255) {
    if (OpenSceneMovie(&OpeningMovieTargets, ".\\CVOS_OP.mpeg", 1)) BootRestart = 0;
  }
  int result = 0;
  if (!IsMoviePlaying()) {
    result = kMovieDone;
  } else if (CoinOrStartThisFrame()) {
    result = kMovieCut;
  } else {
    DrawSceneMovie(&OpeningMovieTargets, 0);
  }
  // A test request or an error overrides a cut, so the result is 1 even if a coin arrived in this
  // frame.
  if (!TestMode && Arcade && (Arcade->testRequest || Arcade->errorFlag)) result = kMovieDone;
  return result ? FinishOpeningMovie(result) : 0;
}

int RunBootScene() {
  if (SceneEnterFlag) {
    BootRestart = SceneEnterFlag;
    // The enter flag doubles as the starting step: once the warning has been shown, entering with
    // 5 goes straight to the movie. Before that, the warning comes first whatever the flag.
    BootStep = WarningShown ? SceneEnterFlag : 0;
    AttractBattle = 0;
    StopBgm();
    FreeBgm();
    ReleaseFighters();
    SceneEnterFlag = 0;
  }
  switch (BootStep) {
    case 0:
      if (DrawWarningScreen() == 1) {
        BootRestart = 1;
        BootStep = 1;
      }
      break;
    case 1:
    case 2: {
      int r = RunLogoSequence();
      if (r == 1) {
        BootRestart = 1;
        BootStep = 5;
      } else if (r == -1) {
        TitleSkipIntro = 1;
        ChangeScene(SceneId::Title);
      }
      break;
    }
    case 5: {
      int r = PlayOpeningMovie();
      if (r != 0) {
        TitleSkipIntro = r == kMovieCut ? 1 : 0;
        ChangeScene(SceneId::Title);
      }
      break;
    }
    default: break;
  }
  // Covers leaving for the title as well as a requested re-entry, so the picture does not outlive
  // the sequence.
  if (CurrentScene != SceneId::Boot || SceneEnterFlag) FreeBootPicture();
  ++BootFrameCounter;
  return 0;
}

// Phases run 0 (fade in, 60 frames), 10 (hold, 600), 100 (fade out, 60) and 255. That makes 720
// calls returning 1; the next one draws black, frees the picture and returns -1.
int RunShowSplash() {
  if (SceneEnterFlag) {
    FreeBootPicture();
    BootPicture = LoadTextureFile(0, 0, ".\\grp\\system\\CVOSRZ_AOU");
    SplashFrames = 0;
    SplashPhase = 0;
    SceneEnterFlag = 0;
  }
  int alpha = SplashOverlayAlpha(SplashPhase, SplashFrames);
  DrawFullScreen(BootPicture, 256);
  if (alpha != 0) DrawBlack(static_cast<uint32_t>(alpha) << 24, 257);
  if (SplashPhase == 255) {
    FreeBootPicture();
    return -1;
  }
  ++SplashFrames;
  const int limit = SplashPhase == 10 ? kSplashHoldFrames : kSplashFadeFrames;
  if (SplashFrames >= limit) {
    SplashPhase = SplashPhase == 0 ? 10 : SplashPhase == 10 ? 100 : 255;
    SplashFrames = 0;
  }
  return 1;
}

int RunArcadeEndingScene() {
  StopBgm();
  FreeBgm();
  // The mask keeps the index at 0 or 1 whatever HumanSide holds.
  int chara = PlayerSetups[HumanSide & 1].character;
  const CharaListEntry* entry = GetCharaListEntry(chara);
  char path[128];
  std::snprintf(path, sizeof path, ".\\story\\battle\\%s_ending.txt", entry ? entry->Name : "");
  ResetStoryPlayer();
  LoadStoryScript(path);
  // The scene is set directly instead of through ChangeScene, after the script was loaded; the
  // white rectangle fills the screen for this frame.
  CurrentScene = SceneId::Story;
  SubmitColourRect(nullptr, 0, 0, kScreenW, kScreenH, kWhite, kWhite, kWhite, kWhite, 257);
  return 1;
}

void FreeBootSceneResources() {
  CloseSceneMovie(&OpeningMovieTargets);
  FreeBootPicture();
}

// Clearing WarningShown makes the warning be built and shown again. BootRestart and SceneEnterFlag
// are left as they are.
void ResetBootState() {
  FreeBootSceneResources();
  BootStep = 0;
  BootFrameCounter = 0;
  WarningShown = 0;
  WarningFrameCounter = 0;
  LogoIndex = 0;
  SplashPhase = 0;
  SplashFrames = 0;
}
