#include "scenes/SceneManager.h"

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/DirectSoundApp.h"
#include "_SrcOld/soundproc.h"
#include "app/InputDevices.h"
#include "host/trace.h"

SceneId CurrentScene = SceneId::Boot;

int InitGame() {
  host::Trace("InitGame");
  InitCellTextureCache();
  InitSound();
  SoundFileKind = 2;
  LoadSeBank();
  // Settings volumes arrive with the settings record; until then full volume.
  ApplySoundVolumes(0, 0);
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
  FreeCellTextureCache();
  FreeAllSounds();
  StopVoice();
  DestroySoundDevice(ActiveSoundDevice);
  ReleaseInputDevices();
}
