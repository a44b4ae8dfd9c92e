#include "editor/EditorGraphicsHooks.h"

namespace editor {

bool SetUpEditorGraphics(DialogControls&) {
  // STAND-IN: replaced by the editor graphics device set-up (device, input devices, surface slots 2 and 3)
  return false;
}

void OnActivateApp(bool) {
  // STAND-IN: replaced by the editor graphics device's activation handler (restores lost surfaces)
}

}  // namespace editor
