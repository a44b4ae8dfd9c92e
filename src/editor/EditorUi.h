#pragma once
// What the editor asks of its user interface: message boxes, the common file
// dialogs, the folder browser and window titles. The program installs its real
// implementation; tests install their own; the default one reports on standard
// error and answers as a user who cancels (No, Cancel).
//
// Texts are Shift-JIS bytes. Paths handed back are in the editor's own form:
// Shift-JIS bytes with backslashes (the file layer resolves them).
#include <string>
#include <vector>

namespace editor {

// An opaque window of the user interface (null: no owner).
using UiWindow = void*;

enum class MessageButtons { kOk, kYesNo };
enum class MessageAnswer { kOk, kYes, kNo };

// One file-type choice of a dialog: its label and its patterns ("*.dat;*.dof").
struct FileFilter {
  std::string label;
  std::string patterns;
};

class EditorUi {
 public:
  virtual ~EditorUi() = default;

  virtual MessageAnswer ShowMessage(UiWindow owner, const std::string& text,
                                    const std::string& caption, MessageButtons buttons) = 0;
  // Open dialog: the chosen files (full paths, one folder) or false on cancel.
  // The files and their folder must exist.
  virtual bool ChooseFilesToOpen(UiWindow owner, const FileFilter& filter, bool multiple,
                                 std::vector<std::string>* paths) = 0;
  // Save dialog, starting with `initialName` (may be empty); asks before
  // overwriting. False on cancel.
  virtual bool ChooseFileToSave(UiWindow owner, const FileFilter& filter,
                                const std::string& initialName, std::string* path) = 0;
  // Folder browser (file-system folders only); `initialFolder` may be empty.
  virtual bool ChooseFolder(UiWindow owner, const std::string& initialFolder,
                            std::string* folder) = 0;
  virtual void SetWindowTitle(UiWindow window, const std::string& title) = 0;
};

// Reports on standard error; questions answer No, dialogs are cancelled.
class StderrUi : public EditorUi {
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

// The interface in use; SetUi(nullptr) puts the default back. The caller keeps
// ownership of what it installs.
EditorUi& Ui();
void SetUi(EditorUi* ui);

// An error box with the caption "だめ" and an OK button.
void ShowError(UiWindow owner, const char* textSjis);
// A question with the caption "確認", Yes and No; true on Yes.
bool AskYesNo(UiWindow owner, const char* textSjis);

}  // namespace editor
