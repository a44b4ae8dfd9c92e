#pragma once
// The editor's game-input devices: the keyboard, the mouse and up to 16 game
// controllers are opened, configured and acquired when the main dialog opens and
// released when the editor closes. Nothing reads them; the editor takes its
// input from window messages.
#include <cstdint>

#include "editorgfx/editorgfx.h"
#include "input/input.h"

namespace editor {

constexpr int kMaxEditorControllers = 16;

struct InputState {
  edgfx::Window* window;
  input::System* system;
  input::Device* keyboard;
  input::Device* mouse;
  input::Device* controllers[kMaxEditorControllers];
  uint8_t controllerReady[kMaxEditorControllers];
  int32_t controllerCount;
  int32_t keyboardAcquired;
  int32_t keyboardSetUp;
  int32_t mouseAcquired;
  int32_t mouseSetUp;
  int32_t controllersPresent;
  int32_t lastAcquireResult;
};

InputState& EditorInput();

// 1 when every device step went through (controllers that fail are left out).
int InitEditorInput(edgfx::Window* window);
// Releases what exists; nothing when no input system was made.
void ReleaseEditorInput();

}  // namespace editor
