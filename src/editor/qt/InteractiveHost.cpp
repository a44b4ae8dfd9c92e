/*
 * Runs a modal dialog from building its controls to returning its result, and reports application
 * activation changes to a handler.
 */
#include "editor/qt/InteractiveHost.h"

#include <QGuiApplication>

namespace editor::qt {

int InteractiveHost::RunModalDialog(int resource, DialogProc& proc) {
  QtDialog dialog(resource, proc, *this, nullptr);
  BuildDialog(dialog);
  dialog.Open();
  // OnInit may already have ended the dialog, in which case no loop starts.
  if (dialog.ended()) return dialog.result();
  return Run(dialog);
}

void InteractiveHost::SetActivationHandler(void (*handler)(bool)) {
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                   [handler](Qt::ApplicationState state) { handler(state == Qt::ApplicationActive); });
}

int InteractiveHost::Run(QtDialog& dialog) {
  dialog.exec();
  return dialog.result();
}

}  // namespace editor::qt
