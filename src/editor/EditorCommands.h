#pragma once
// Entry points of the main dialog's commands that other parts of the editor
// provide: the preview and its view commands, playback, mouse editing and the
// spin controls, the frame list and copy commands, pattern and graphics files,
// the tools, bulk edit, name and flag dialogs.
#include <cstdint>

#include "editor/CharacterStore.h"
#include "editor/ControlLayer.h"
#include "editor/EditorState.h"

namespace editor {

// ---- Preview ----
void DrawPreview(DialogControls& dialog);
// Zoom buttons, zoom text, "Center", reference mode buttons and reference "Clear".
void PreviewViewCommand(DialogControls& dialog, int id);
// The cell-select dialog's preview of one list entry (source 0 parts sets, 1
// sprite-cut slots), put on the dialog at its preview position; what the
// drawing found out about the entry.
struct CellPreviewInfo {
  int partsCount = 0;          // 0: not known
  int width = 0, height = 0;   // 0: not known
};
CellPreviewInfo DrawCellSelectPreview(DialogControls& dialog, int source, int entry);
// The main dialog's preview stops drawing while the cell-select dialog shows its own.
void SuspendPreview();
void ResumePreview();
// The number of sprite-cut texture pages the last graphics upload made.
int LastUploadPageCount();

// ---- Playback ("Anime") ----
void StartPlayback(DialogControls& dialog);
// Returns once the playback thread, told to stop, has left its last pass.
void WaitForPlaybackToEnd();

// ---- Mouse editing and the spin controls ----
// A spin control reports `position`: offset X, offset Y, wait, background colour.
void OnSpinScroll(DialogControls& dialog, CharacterStore& store, EditorState& state, int id,
                  int position);
// The mouse in the main dialog's client pixels (`kind` one of MouseEvent);
// 1 when a button message was taken inside the preview, else 0.
int OnPreviewMouse(DialogControls& dialog, CharacterStore& store, EditorState& state, int kind,
                   int x, int y);

// ---- Frame list and copy buffers ----
// "PARTS", "CG", "Cut", the copy and paste buttons, reference "Get" and "Paste".
void FrameListCommand(DialogControls& dialog, CharacterStore& store, EditorState& state, int id);

// ---- Pattern file and graphics: 1 when done ----
int SavePatternFile(UiWindow owner);
int LoadPatternFile(UiWindow owner);
int LoadPartsFile(UiWindow owner);
int LoadCgFile(UiWindow owner);
void LoadPaletteSet(DialogControls& dialog);

// ---- Sub-dialogs; each returns the dialog's result ----
int RunToolsDialog(DialogControls& dialog);
int RunFlagEditorDialog(DialogControls& dialog);
int RunBulkEditDialog(DialogControls& dialog);
int RunNameEditDialog(DialogControls& dialog, CharacterStore& store);

}  // namespace editor
