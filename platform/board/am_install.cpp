/*
 * Two calls return results configured in board.ini and share one started flag: exit gives -3
 * unless the last init returned 0, and it clears the flag.
 */
#include "board/am_install.h"

#include "board/board_internal.h"

namespace {
bool g_started = false;
}

int amInstallInit() {
  int r = static_cast<int>(board::IniInt("Install", "InitResult", 0));
  g_started = r == 0;
  board::LogCall("amInstallInit", r);
  return r;
}

int amInstallExit() {
  int r = g_started ? static_cast<int>(board::IniInt("Install", "ExitResult", 0)) : -3;
  g_started = false;
  board::LogCall("amInstallExit", r);
  return r;
}

namespace board {
void ResetInstall() { g_started = false; }
}  // namespace board
