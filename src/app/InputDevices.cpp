#include "app/InputDevices.h"

int InitInputDevices(host::WindowHandle mainWindow) { return 1; }
void UpdatePlayerInput() {}
void ReleaseInputDevices() {}
