#include "scenes/SceneManager.h"

#include "app/InputDevices.h"
#include "host/trace.h"

SceneId CurrentScene = SceneId::Boot;

int InitGame() {
  host::Trace("InitGame");
  CurrentScene = SceneId::Boot;
  return 1;
}

int DispatchScene() { return CurrentScene == SceneId::Quit ? 0 : 1; }

void ReleaseCommonData() {
  host::Trace("ReleaseCommonData");
  ReleaseInputDevices();
}
