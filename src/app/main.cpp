// The game program: board configuration, then the application frame.
#include "app/AppFrame.h"
#include "board/board_config.h"
#include "host/process.h"

int main(int argc, char** argv) {
  host::SetCommandLine(argc, argv);
  board::ReloadConfig();
  board::ApplyClockOptions();
  return WinMain(host::GetCommandLine(), 1);
}
