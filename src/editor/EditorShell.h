#pragma once
// The shell around the main dialog: it resets the editor's state, installs the
// activation handler, runs the modal main dialog and, when the dialog has ended,
// the editor is done. ShutdownEditor releases what the editor holds.
#include "editor/CharacterStore.h"
#include "editor/ControlLayer.h"
#include "editor/EditorState.h"

namespace editor {

// What runs the editor's top-level dialogs (the Qt program, or a test).
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Runs the dialog `resource` modally with `proc`; returns its result.
  virtual int RunModalDialog(int resource, DialogProc& proc) = 0;
  // Calls `handler` with true when the application is activated, false when not.
  virtual void SetActivationHandler(void (*handler)(bool active)) = 0;
};

// Runs the editor: the main dialog until it ends. Returns 1.
int RunEditor(DialogHost& host, CharacterStore& store, EditorState& state);

// Stops playback, releases the graphics and input devices and the parts file.
void ShutdownEditor(CharacterStore& store, EditorState& state);

}  // namespace editor
