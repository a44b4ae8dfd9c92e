#pragma once
// Entry points of the main dialog's commands that other parts of the editor
// provide: the preview and its view commands, playback, mouse editing and the
// spin controls, the frame list and copy commands, pattern and graphics files,
// the tools, bulk edit, name and flag dialogs.
#include "editor/CharacterStore.h"
#include "editor/ControlLayer.h"
#include "editor/EditorState.h"

namespace editor {

// Preview.
void DrawPreview(DialogControls& dialog);
// Zoom buttons, zoom text, "Center", reference mode buttons and reference "Clear".
void PreviewViewCommand(DialogControls& dialog, int id);
// Playback ("Anime").
void StartPlayback(DialogControls& dialog);
// Returns once the playback thread, told to stop, has left its last pass.
void WaitForPlaybackToEnd();
// Spin controls and the mouse on the preview (client pixels).
void OnSpinScroll(DialogControls& dialog, int id, int position);
int OnPreviewMouse(DialogControls& dialog, int kind, int x, int y);
// Frame list and copy buffers: "PARTS", "CG", "Cut", the copy and paste buttons,
// reference "Get" and "Paste".
void FrameListCommand(DialogControls& dialog, int id);
// Pattern file and graphics: 1 when done.
int SavePatternFile(UiWindow owner);
int LoadPatternFile(UiWindow owner);
int LoadPartsFile(UiWindow owner);
int LoadCgFile(UiWindow owner);
void LoadPaletteSet(DialogControls& dialog);
// Sub-dialogs; each returns the dialog's result.
int RunToolsDialog(DialogControls& dialog);
int RunFlagEditorDialog(DialogControls& dialog);
int RunBulkEditDialog(DialogControls& dialog);
int RunNameEditDialog(DialogControls& dialog);

}  // namespace editor
