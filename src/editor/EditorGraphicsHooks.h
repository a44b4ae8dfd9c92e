#pragma once
// What the main dialog and the shell need of the editor's graphics and input
// devices: setting them up when the dialog opens, the activation handler, and
// releasing them when the editor shuts down.
#include "editor/ControlLayer.h"

namespace editor {

// Sets up the preview device, the input devices and the preview surfaces for the
// main dialog; false when there is no preview (the editor works without one).
bool SetUpEditorGraphics(DialogControls& mainDialog);
// The application was activated (true) or deactivated (false).
void OnActivateApp(bool active);
// Stops playback (waiting for its thread), then releases what SetUpEditorGraphics made.
void ReleaseEditorDevices();

}  // namespace editor
