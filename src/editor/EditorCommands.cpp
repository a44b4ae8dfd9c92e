#include "editor/EditorCommands.h"

namespace editor {

void DrawPreview(DialogControls&) {
  // STAND-IN: replaced by the frame preview rendering and box overlay
}

void PreviewViewCommand(DialogControls&, int) {
  // STAND-IN: replaced by the preview's view commands (zoom, centre, reference mode)
}

CellPreviewInfo DrawCellSelectPreview(DialogControls&, int, int) {
  // STAND-IN: replaced by the frame preview rendering's cell-select preview
  return {};
}

int LastUploadPageCount() {
  // STAND-IN: replaced by the graphics upload's page counter
  return 0;
}

void StartPlayback(DialogControls&) {
  // STAND-IN: replaced by the pattern playback
}

void WaitForPlaybackToEnd() {
  // STAND-IN: replaced by the pattern playback's join of its thread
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

int RunBulkEditDialog(DialogControls&) {
  // STAND-IN: replaced by the bulk edit dialog
  return 0;
}

}  // namespace editor
