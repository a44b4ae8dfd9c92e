#pragma once
// The editor's user interface on Qt: message boxes, the file dialogs and the
// folder browser, window titles.
#include <QString>

#include "editor/EditorUi.h"

class QWidget;

namespace editor::qt {

class QtEditorUi : public EditorUi {
 public:
  MessageAnswer ShowMessage(UiWindow owner, const std::string& text, const std::string& caption,
                            MessageButtons buttons) override;
  bool ChooseFilesToOpen(UiWindow owner, const FileFilter& filter, bool multiple,
                         std::vector<std::string>* paths) override;
  bool ChooseFileToSave(UiWindow owner, const FileFilter& filter, const std::string& initialName,
                        std::string* path) override;
  bool ChooseFolder(UiWindow owner, const std::string& initialFolder,
                    std::string* folder) override;
  void SetWindowTitle(UiWindow window, const std::string& title) override;
};

// The Qt widget of an owner window (null when there is none).
QWidget* OwnerWidget(UiWindow owner);
// A filter as Qt's file dialogs take it: "label (*.a *.b)".
QString QtFilter(const FileFilter& filter);
}  // namespace editor::qt
