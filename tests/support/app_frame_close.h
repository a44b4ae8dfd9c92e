// Closes what an in-process run of the game's frame opened: the window (its
// messages drained) and the board link.
#pragma once

#include "app/AppFrame.h"
#include "arcade/ArcadeLink.h"
#include "host/window.h"

namespace testsupport {

inline void CloseAppWindowAndBoard() {
  host::DestroyAppWindow(MainWindow);
  host::Message m;
  while (host::PeekMessage(&m, true)) {
    if (m.msg != host::kMsgQuit) host::DispatchMessage(m);
  }
  ArcadeExit(Arcade);
  DestroyArcadeContext(Arcade);
  delete Arcade;
  Arcade = nullptr;
}

}  // namespace testsupport
