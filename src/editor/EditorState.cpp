/*
 * Holds the one static state and puts it back to its start values in place.
 */
#include "editor/EditorState.h"

#include <cstdio>
#include <cstring>

namespace editor {

EditorState& State() {
  static EditorState state;
  return state;
}

void ResetEditorState(EditorState& s) {
  s.mainDialog = nullptr;
  s.previewFrameKind = 0;
  s.previewZoom = 1.0f;
  s.previewScrollX = 0;
  s.previewScrollY = 0;
  s.backgroundColourIndex = 0;
  s.showTransparentColour = false;
  s.reference = ReferenceFrame{0, 0, 0, 0, kCgOriginX, kCgOriginY};
  s.previewBusy = false;
  s.drawCounter = 0;
  // Outside the preview until the mouse moves onto it.
  s.previewMouseX = s.previewMouseY = -1;
  s.pixelX = s.pixelY = s.previousPixelX = s.previousPixelY = 0;
  s.dragMode = 0;
  s.scrollDrag = false;
  std::memset(static_cast<void*>(&s.frameCopy), 0, sizeof s.frameCopy);
  std::memset(static_cast<void*>(&s.patternCopy), 0, sizeof s.patternCopy);
  for (int n = 0; n < kVectorCount; ++n) {
    // The number is padded to three places, so the colons line up: 7 gives "  7:" and 255 gives
    // "255:".
    std::snprintf(s.vectorNames.names[n], kVectorNameSize, "%3d:", n);
  }
}

}  // namespace editor
