#include "scenes/SceneManager.h"

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/DirectSoundApp.h"
#include "Dxtools/Effects.h"
#include "_SrcOld/soundproc.h"
#include "app/InputDevices.h"
#include "app/SysFont.h"
#include "arcade/Bookkeeping.h"
#include "arcade/GameSettings.h"
#include "battle/MatchLoader.h"
#include "host/trace.h"

SceneId CurrentScene = SceneId::Boot;
int AttractDemoFlag = 0;

namespace {
// The attract demo plays silently unless the operator's settings allow its sound.
int DemoMuted() { return AttractDemoFlag && (!LoadedSettings || !LoadedSettings->DemoSound); }
}  // namespace

int InitGame() {
  host::Trace("InitGame");
  LoadGameRecords();
  InitSound();
  SoundFileKind = 2;
  LoadSeBank();
  SetDemoMuteQuery(DemoMuted);
  ApplySoundVolumes(LoadedSettings ? LoadedSettings->BgmVolume : 0,
                    LoadedSettings ? LoadedSettings->SeVolume : 0);
  SaveBookkeepingIfLoaded();
  InitCellTextureCache();
  LoadShaderTechniques();
  LoadSysFonts();
  LoadBattleCommonData();
  CurrentScene = SceneId::Boot;
  return 1;
}

int DispatchScene() {
  int result = CurrentScene == SceneId::Quit ? 0 : 1;
  FlushSoundRequests();
  return result;
}

void ReleaseCommonData() {
  host::Trace("ReleaseCommonData");
  ReleaseSysFonts();
  FreeBattleCommonData();
  FreeCellTextureCache();
  ReleaseShaderTechniques();
  FreeAllSounds();
  StopVoice();
  DestroySoundDevice(ActiveSoundDevice);
  ReleaseInputDevices();
}
