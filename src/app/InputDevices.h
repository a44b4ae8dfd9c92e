#pragma once
// Input devices.
// STAND-IN: no controllers; the real devices replace it.
#include "host/window.h"

int InitInputDevices(host::WindowHandle mainWindow);
void UpdatePlayerInput();
void ReleaseInputDevices();
