#include "board/am_backup.h"

#include "board/board_internal.h"

// To be completed with the backup records: record read and write on the stores.
namespace {
bool g_started = false;
}

int amBackupInit() {
  int r = static_cast<int>(board::IniInt("Backup", "InitResult", 0));
  g_started = r == 0;
  board::LogCall("amBackupInit", r);
  return r;
}

int amBackupExit() {
  int r = g_started ? static_cast<int>(board::IniInt("Backup", "ExitResult", 0)) : kAmBackupNotStarted;
  g_started = false;
  board::LogCall("amBackupExit", r);
  return r;
}

namespace board {
void ResetBackupLib() { g_started = false; }
}  // namespace board
