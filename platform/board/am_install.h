#pragma once
// The board's install service; the game only starts and stops it.
//   board.ini [Install]: InitResult (0), ExitResult (0).
int amInstallInit();
int amInstallExit();
