#include "editor/EditorCommands.h"

namespace editor {

void DrawPreview(DialogControls&) {
  // STAND-IN: replaced by the frame preview rendering and box overlay
}

void PreviewViewCommand(DialogControls&, int) {
  // STAND-IN: replaced by the preview's view commands (zoom, centre, reference mode)
}

void StartPlayback(DialogControls&) {
  // STAND-IN: replaced by the pattern playback
}

void WaitForPlaybackToEnd() {
  // STAND-IN: replaced by the pattern playback's join of its thread
}

void OnSpinScroll(DialogControls&, int, int) {
  // STAND-IN: replaced by the preview mouse editing's spin controls
}

int OnPreviewMouse(DialogControls&, int, int, int) {
  // STAND-IN: replaced by the preview mouse editing
  return 0;
}

void FrameListCommand(DialogControls&, int) {
  // STAND-IN: replaced by the frame list editing and copy buffers
}

int SavePatternFile(UiWindow) {
  // STAND-IN: replaced by the pattern file writer (SAVE ANI)
  return 0;
}

int LoadPatternFile(UiWindow) {
  // STAND-IN: replaced by the pattern file reader with its relink (LOAD ANI)
  return 0;
}

int LoadPartsFile(UiWindow) {
  // STAND-IN: replaced by the parts file load with its relink (LOAD PT)
  return 0;
}

int LoadCgFile(UiWindow) {
  // STAND-IN: replaced by the sprite-cut file load with its relink (LOAD CG)
  return 0;
}

void LoadPaletteSet(DialogControls&) {
  // STAND-IN: replaced by the palette set load (PalChange)
}

int RunToolsDialog(DialogControls&) {
  // STAND-IN: replaced by the data tools dialog
  return 0;
}

int RunFlagEditorDialog(DialogControls&) {
  // STAND-IN: replaced by the flag editor dialog
  return 0;
}

int RunBulkEditDialog(DialogControls&) {
  // STAND-IN: replaced by the bulk edit dialog
  return 0;
}

int RunNameEditDialog(DialogControls&) {
  // STAND-IN: replaced by the name edit dialog
  return 0;
}

}  // namespace editor
