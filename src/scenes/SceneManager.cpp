/*
 * Runs the game one frame at a time: DispatchScene looks up the function of CurrentScene in a
 * table, calls it, and lets the results of some scenes choose the next one. A change made by a
 * scene just stores the new id and an entry flag, so the new scene first runs on the following
 * dispatch. Leaving the battle is noticed by comparing with the previous dispatch, and the battle
 * is released before the next scene runs. InitGame prepares sound and shared data and picks the
 * first scene; ReleaseCommonData joins the registered loader threads before it frees anything.
 */
#include "scenes/SceneManager.h"
#include "scenes/RunBattle.h"

#include <cstdio>

#include "Dxtools/AppUtil.h"
#include "Dxtools/CellTextureCache.h"
#include "Dxtools/DirectSoundApp.h"
#include "Dxtools/Dshowtool.h"
#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "_SrcOld/soundproc.h"
#include "app/AppFrame.h"
#include "app/FileAccess.h"
#include "app/InputDevices.h"
#include "app/RunCounters.h"
#include "app/SysFont.h"
#include "app/TextureFiles.h"
#include "arcade/Bookkeeping.h"
#include "arcade/CreditServices.h"
#include "arcade/GameSettings.h"
#include "arcade/PlayTimer.h"
#include "battle/BattleScene.h"
#include "battle/BattlePools.h"
#include "battle/MatchLoader.h"
#include "battle/BuiltinEffects.h"
#include "battle/Stage.h"
#include "board/board_config.h"
#include "host/trace.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/Banners.h"
#include "scenes/BattleHud.h"
#include "scenes/BattleLoading.h"
#include "scenes/BootScene.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/CharaSelect.h"
#include "scenes/DevMenu.h"
#include "scenes/NameEntry.h"
#include "scenes/Options.h"
#include "scenes/BattleServices.h"
#include "scenes/Ranking.h"
#include "scenes/RouteMap.h"
#include "scenes/TitleScene.h"
#include "scenes/WinResult.h"
#include "testmenu/TestMode.h"

// ResetSceneState repeats the starting values from here down to AttractSoundMode, so change both
// places together.
SceneId CurrentScene = SceneId::Boot;
uint8_t SceneEnterFlag = 0;
int32_t PreviousScene = -1;
int32_t SceneFrameCounter = 0;
float SceneFrameTime = 0.0f;

int32_t AttractBattle = 0;
int32_t AttractCycleCount = 0;
int32_t TitleSkipIntro = 0;
int32_t RankingFromTitle = 0;
int32_t BootRestart = 0;
int32_t AttractSoundMode = 0;

int32_t ScreenWidth = 640;
int32_t ScreenHeight = 480;

uint8_t* LargeFontFile = nullptr;
uint8_t* SmallFontFile = nullptr;
uint8_t* NormalFontFile = nullptr;
size_t LargeFontFileSize = 0;
size_t NormalFontFileSize = 0;
size_t SmallFontFileSize = 0;
TextureHandle FontExTexture = nullptr;
FontMetrics LargeFontMetrics = {18, 18, 18, 18};
int32_t StartVitality = 11400;

void (*BattleReleaseFunction)() = ReleaseBattle;

namespace {
constexpr int kSceneIds = 256;
constexpr int kLoaderJoins = 4;
constexpr int32_t kStartVitality = 11400;
constexpr FontMetrics kDefaultFontMetrics = {18, 18, 18, 18};
// A font file holds at least its header word, glyph width and glyph height.
constexpr size_t kFontHeaderBytes = 6;

// Indexed by scene id, 0 to 255. Quit lies inside that range but holds no function.
SceneFunction SceneTable[kSceneIds] = {};
void (*LoaderJoins[kLoaderJoins])() = {};
// The scene the scene log last named (-1: none yet).
int32_t LoggedScene = -1;
// Set once the shared resources of LoadCommonData were loaded.
bool CommonResourcesLoaded = false;

int IdIndex(SceneId scene) { return static_cast<int32_t>(scene); }
// Keeps an id that was cast from a number, such as the configured first scene, from indexing
// outside the table.
bool ValidId(SceneId scene) { return IdIndex(scene) >= 0 && IdIndex(scene) < kSceneIds; }

// Clears the whole table first, so replacements for ids without a default disappear too, and puts
// the battle release back along with the scenes.
void FillDefaultSceneTable() {
  for (auto& f : SceneTable) f = nullptr;
  SceneTable[IdIndex(SceneId::Battle)] = RunBattleScene;
  SceneTable[IdIndex(SceneId::Title)] = RunTitleScene;
  SceneTable[IdIndex(SceneId::Boot)] = RunBootScene;
  SceneTable[IdIndex(SceneId::ArcadeEnding)] = RunArcadeEndingScene;
  SceneTable[IdIndex(SceneId::WinResult)] = RunWinResultScene;
  SceneTable[IdIndex(SceneId::VsLoading)] = RunBattleLoadingScene;
  SceneTable[IdIndex(SceneId::Story)] = RunStoryIntermissionScene;
  SceneTable[IdIndex(SceneId::NextStage)] = RunNextStageScene;
  SceneTable[IdIndex(SceneId::Ranking)] = RunRankingScene;
  SceneTable[IdIndex(SceneId::Option)] = RunOptionsScene;
  SceneTable[IdIndex(SceneId::AttractDemo)] = RunAttractDemoScene;
  SceneTable[IdIndex(SceneId::CharaSelect)] = CharaSelectFrame;
  SceneTable[IdIndex(SceneId::ProcTest)] = RunProcTestScene;
  SceneTable[IdIndex(SceneId::Splash)] = RunShowSplash;
  BattleReleaseFunction = ReleaseBattle;
}

// Fills the table during static initialisation, before main runs. SceneTable is
// constant-initialised, so no later zeroing can wipe what this constructor stored.
struct DefaultTable {
  DefaultTable() { FillDefaultSceneTable(); }
} g_defaultTable;

// Quit and ids without a function give 0, which the handlers in DispatchScene treat as nothing to
// do; the run ends through the Quit case there, not through this value.
int RunScene(SceneId scene) {
  if (scene == SceneId::Quit) return 0;
  SceneFunction f = ValidId(scene) ? SceneTable[IdIndex(scene)] : nullptr;
  return f ? f() : 0;
}

// A negative scene leaves the id out: at frame 120 a battle release gives "release-battle 120",
// while entering the title gives "scene 120 2".
void TraceScene(const char* word, int32_t frame, int32_t scene) {
  char line[48];
  if (scene < 0) std::snprintf(line, sizeof line, "%s %d", word, frame);
  else std::snprintf(line, sizeof line, "%s %d %d", word, frame, scene);
  host::Trace(line);
}

// A result without a case leaves CurrentScene alone, so the title runs again next frame.
void HandleTitleResult(int result) {
  switch (result) {
    case kTitleExit: ChangeScene(SceneId::Quit, 101); break;
    case kTitleRanking:
      RankingFromTitle = 1;
      ChangeScene(SceneId::Ranking);
      break;
    case kTitleDevMenu: ChangeScene(SceneId::ProcTest); break;
    case kTitleOptions: ChangeScene(SceneId::Option); break;
    case kTitleIdle: ChangeScene(SceneId::AttractDemo); break;
    case kTitleToLoading: ChangeScene(SceneId::VsLoading); break;
    case kTitleGameStart: ChangeScene(SceneId::CharaSelect); break;
    default: break;
  }
}

void EnterBoot() {
  BootRestart = 1;
  ChangeScene(SceneId::Boot);
}

// Zero means the ranking is still running. Outside the attract cycle another result restarts at
// the boot scene. Within it, the first and second rankings return to the title, with the intro
// skipped when the result is 2; the third brings the count to 3, clears both attract variables and
// boots again.
void HandleRankingResult(int result) {
  if (result == 0) return;
  if (!AttractBattle) {
    EnterBoot();
    return;
  }
  if (++AttractCycleCount < 3) {
    TitleSkipIntro = result == 2 ? 1 : 0;
    ChangeScene(SceneId::Title);
  } else {
    AttractBattle = 0;
    AttractCycleCount = 0;
    EnterBoot();
  }
}

// A font file image, or null when missing or shorter than its header.
uint8_t* LoadFontFile(const char* path, size_t* size) {
  size_t bytes = 0;
  uint8_t* file = LoadWholeFile(path, &bytes);
  // With a 5-byte file, reading the two-byte glyph height at offset 4 would run past the end, so
  // such a file is freed and reported as missing with size 0.
  if (file && bytes < kFontHeaderBytes) {
    HeapFreeCounted(file);
    file = nullptr;
  }
  if (size) *size = file ? bytes : 0;
  return file;
}

// Low byte first: the bytes 0x12 0x00 give 18.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Takes the address of the pointer so that the global is cleared with the memory and no stale
// pointer stays behind.
void FreeFontFile(uint8_t** file) {
  HeapFreeCounted(*file);
  *file = nullptr;
}

// Each slot is tested because unregistering leaves gaps. A join function may unregister itself
// during the loop, which just empties its own slot.
void JoinLoaderThreads() {
  for (auto join : LoaderJoins) {
    if (join) join();
  }
}
}  // namespace

// Stops and frees nothing of the old scene; the next DispatchScene does the battle release. A
// second change before that call replaces the first.
void ChangeScene(SceneId scene, uint8_t enterFlag) {
  CurrentScene = scene;
  SceneEnterFlag = enterFlag;
}

// Ids outside the table and Quit are ignored, so the end of the run cannot be replaced by a scene
// function.
void SetSceneFunction(SceneId scene, SceneFunction function) {
  if (ValidId(scene) && scene != SceneId::Quit) SceneTable[IdIndex(scene)] = function;
}

SceneFunction GetSceneFunction(SceneId scene) { return ValidId(scene) ? SceneTable[IdIndex(scene)] : nullptr; }

void ResetSceneTable() { FillDefaultSceneTable(); }

// Registering a function twice keeps one entry. All slots are searched for it before a free one is
// taken, because a gap may lie ahead of the existing entry. While four other functions hold the
// slots, the call changes nothing.
void RegisterLoaderJoin(void (*join)()) {
  if (!join) return;
  for (auto& slot : LoaderJoins) {
    if (slot == join) return;
  }
  for (auto& slot : LoaderJoins) {
    if (!slot) {
      slot = join;
      return;
    }
  }
}

void UnregisterLoaderJoin(void (*join)()) {
  for (auto& slot : LoaderJoins) {
    if (slot == join) slot = nullptr;
  }
}

// Leaves SceneTable, the loaded fonts and CommonResourcesLoaded alone, so ReleaseCommonData still
// knows what to free. The joins are dropped without being called, so a loader still running here
// would no longer be waited for at release.
void ResetSceneState() {
  CurrentScene = SceneId::Boot;
  SceneEnterFlag = 0;
  PreviousScene = -1;
  SceneFrameCounter = 0;
  SceneFrameTime = 0.0f;
  AttractBattle = 0;
  AttractCycleCount = 0;
  TitleSkipIntro = 0;
  RankingFromTitle = 0;
  BootRestart = 0;
  AttractSoundMode = 0;
  LargeFontMetrics = kDefaultFontMetrics;
  StartVitality = kStartVitality;
  LoggedScene = -1;
  for (auto& slot : LoaderJoins) slot = nullptr;
}

// InitGame hands this to the sound layer, and SceneMovieVolume asks it too, so music, effects and
// movies follow one rule.
int AttractSoundMuted() {
  return AttractSoundMode == 1 && (!LoadedSettings || LoadedSettings->DemoSound == 0) ? 1 : 0;
}

// Without loaded settings both volumes are 0. The inner call picks the two-argument overload, so
// this is not recursion.
void ApplySoundVolumes() {
  int bgm = LoadedSettings ? LoadedSettings->BgmVolume : 0;
  int se = LoadedSettings ? LoadedSettings->SeVolume : 0;
  ApplySoundVolumes(bgm, se);
}

int DispatchScene() {
  // Runs on every dispatch and before CurrentScene is read, so a scene change made in it would
  // already count in this frame.
  StepRunBattle();
  int32_t current = static_cast<int32_t>(CurrentScene);
  // The first dispatch has no scene to leave and just records the current one. Later, a change
  // from Battle (1) to WinResult (5) releases the battle here and then records 5, so the release
  // is not repeated on the next frame.
  if (PreviousScene == -1) {
    PreviousScene = current;
  } else if (PreviousScene != current) {
    if (PreviousScene == static_cast<int32_t>(SceneId::Battle)) {
      TraceScene("release-battle", SceneFrameCounter, -1);
      if (BattleReleaseFunction) BattleReleaseFunction();
    }
    // CurrentScene is read again because the release function could have changed it.
    PreviousScene = static_cast<int32_t>(CurrentScene);
  }

  // Kept in a local because the scene function may call ChangeScene itself, while the result must
  // be handled for the scene that ran.
  SceneId scene = CurrentScene;
  // Logs entries rather than frames: a set entry flag logs even a return to the same scene, and
  // the id comparison catches a change made without the flag.
  if (SceneEnterFlag != 0 || static_cast<int32_t>(scene) != LoggedScene) {
    TraceScene("scene", SceneFrameCounter, static_cast<int32_t>(scene));
    LoggedScene = static_cast<int32_t>(scene);
  }

  int result = 1;
  // Sampled before the scene runs, because its entry part clears the flag.
  const bool titleEntry = scene == SceneId::Title && SceneEnterFlag != 0;
  int sceneResult = RunScene(scene);
  if (titleEntry) TraceTitleCounters(SceneFrameCounter);
  switch (scene) {
    case SceneId::Title: HandleTitleResult(sceneResult); break;
    case SceneId::Ranking: HandleRankingResult(sceneResult); break;
    case SceneId::AttractDemo:
      // For the attract demo, the developer menu and the splash, -1 means finished; other results
      // leave the scene running.
      if (sceneResult == -1) ChangeScene(SceneId::Battle);
      break;
    case SceneId::ProcTest:
      if (sceneResult == -1) ChangeScene(SceneId::Title);
      break;
    case SceneId::Splash:
      if (sceneResult == -1) {
        RankingFromTitle = 0;
        CreditLineCentred = 1;
        ChangeScene(SceneId::Ranking);
      }
      break;
    // The sound flush and the frame counters below still run on the Quit frame before 0 is
    // returned.
    case SceneId::Quit: result = 0; break;
    default: break;
  }

  FlushSoundRequests();
  // Taken after the scene has run, so a scene function that reads it sees the time from the end of
  // the previous frame.
  SceneFrameTime = GetUptimeSeconds();
  ++SceneFrameCounter;
  return result;
}

int InitGame() {
  host::Trace("InitGame");
  InitArcadeProgress();
  LoadGameRecords();
  for (PlayTimer& t : PlayerPlayTimers) StopPlayTimer(&t);
  StopPlayTimer(&VsGamePlayTimer);
  StopPlayTimer(&GamePlayTimer);
  // Set before InitSound, like the mute query below, so the query already gives the attract answer
  // when the sound layer starts.
  AttractSoundMode = 1;
  ScreenWidth = 640;
  ScreenHeight = 480;
  SetDemoMuteQuery(AttractSoundMuted);
  InitSound();
  StopBgm();
  FreeBgm();
  SoundFileKind = 2;
  ApplySoundVolumes();
  SaveBookkeepingIfLoaded();
  LoadCommonData();
  return 1;
}

int LoadCommonData() {
  host::Trace("LoadCommonData");
  SeedRandomStreams();
  // Test mode returns before the shared graphics are loaded or a scene is chosen.
  // CommonResourcesLoaded stays false, so ReleaseCommonData later skips that group.
  if (TestMode) {
    host::Trace("StartTestMode");
    StartTestMode();
    return 1;
  }

  LoadShaderTechniques();
  InitCellTextureCache();
  LoadSeBank();
  LoadBattleEffectTextures();
  LoadHudTextures();
  LoadContinueScreen();
  LoadKoTextures();
  LoadChallengerScreen();
  InitNameEntry();
  LoadSysFonts();
  CommonResourcesLoaded = true;

  LargeFontFile = LoadFontFile(".\\fontl.fnt", &LargeFontFileSize);
  SmallFontFile = LoadFontFile(".\\fonts.fnt", &SmallFontFileSize);
  NormalFontFile = LoadFontFile(".\\font.fnt", &NormalFontFileSize);
  FontExTexture = LoadTextureFile(0, 0, ".\\grp\\FontEx00");
  // The defaults come first so that a missing large font still leaves usable metrics. A file with
  // width 18 and height 20 gives an advance of 18 * 0.85 = 15.3, cut to 15; the default advance
  // stays at the full 18.
  LargeFontMetrics = kDefaultFontMetrics;
  if (LargeFontFile) {
    int width = ReadU16(LargeFontFile + 2);
    int height = ReadU16(LargeFontFile + 4);
    LargeFontMetrics = {static_cast<int32_t>(width * 0.85f), height, width, height};
  }
  LoadBattleCommonData();

  BootRestart = 1;
  ChangeScene(SceneId::Boot);
  // The configured scene replaces Boot only when its id is above 0 and has a function: 20 starts
  // in the character select, while 0, 6 or 255 keep Boot with the default table. BootRestart stays
  // 1 either way, ready for a later visit to Boot.
  SceneId first = static_cast<SceneId>(board::Config().run.firstScene);
  if (IdIndex(first) > 0 && GetSceneFunction(first)) ChangeScene(first);
  StartVitality = kStartVitality;
  return 1;
}

void ReleaseCommonData() {
  host::Trace("ReleaseCommonData");
  // Nothing below may be freed under a loader thread still running.
  JoinLoaderThreads();
  FreeBootSceneResources();
  FreeTitleSceneResources();
  DestroyMovie();

  if (DefaultDrawList.table) ClearDrawList(&DefaultDrawList);
  FreeTexture(FontExTexture);
  FontExTexture = nullptr;

  // False in test mode and after an earlier release, so these resources are not freed without
  // having been loaded, nor freed twice.
  if (CommonResourcesLoaded) {
    // Fighters still loaded when the program ends (in a battle or on the win screen).
    ReleaseFighters();
    for (int s = 0; s < kFighterSlots; ++s) ReleasePlayerSounds(s);
    ReleaseShaderTechniques();
    FreeCellTextureCache();
    FreeContinueScreen();
    FreeKoTextures();
    FreeChallengerScreen();
    FreeNameEntry();
    for (int p = 0; p < 4; ++p) FreePlayerHudTextures(p);
    FreeHudTextures();
    FreeBattleEffectTextures();
    FreeStageData();
    FreeStage();
    FreeStageList();
    FreeDummyRecording();
    ReleaseSysFonts();
    CommonResourcesLoaded = false;
  }

  StopVoice();
  FreeAllSounds();
  // Comes after the voice is stopped and the sounds are freed, so the device outlives what plays
  // through it.
  if (ActiveSoundDevice) DestroySoundDevice(ActiveSoundDevice);

  ReleaseInputDevices();
  FreeBattleCommonData();

  FreeFontFile(&LargeFontFile);
  FreeFontFile(&SmallFontFile);
  LargeFontFileSize = SmallFontFileSize = 0;
  FreeFontFile(&NormalFontFile);
  LargeFontFileSize = SmallFontFileSize = 0;

  if (TestMode) {
    host::Trace("StopTestMode");
    StopTestMode();
  }
}

