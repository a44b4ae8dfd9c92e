#pragma once
// Runs the editor's dialogs for a user: each modal dialog in its own event loop.
#include "editor/EditorShell.h"
#include "editor/qt/QtDialog.h"

namespace editor::qt {

class InteractiveHost : public DialogHost, public DialogRunner {
 public:
  int RunModalDialog(int resource, DialogProc& proc) override;
  void SetActivationHandler(void (*handler)(bool active)) override;
  int Run(QtDialog& dialog) override;
};

}  // namespace editor::qt
