/*
 * Runs one editor session; the state is reset before the dialog is built on it.
 */
#include "editor/EditorShell.h"

#include "editor/ControlIds.h"
#include "editor/EditorGraphicsHooks.h"
#include "editor/MainDialog.h"

namespace editor {

int RunEditor(DialogHost& host, CharacterStore& store, EditorState& state) {
  ResetEditorState(state);
  host.SetActivationHandler(OnActivateApp);
  MainDialog dialog(store, state);
  host.RunModalDialog(kMainDialogResource, dialog);
  return 1;
}

void ShutdownEditor(CharacterStore& store, EditorState& state) {
  (void)state;
  // Playback ends in here, so it no longer runs when the parts image goes.
  ReleaseEditorDevices();
  store.partsImage.Release();
}

}  // namespace editor
