#pragma once
// Runs the editor headless from a script: each line acts on the top-most
// dialog, message boxes and file dialogs take their answers from the lines
// after the action that opened them, and the messages, titles and answers go
// to a UTF-8 log. The dialogs' timers tick once after every line. A question the script does not answer ends the run with an
// error; the run never waits for anybody.
//
// Script lines (UTF-8; "#" starts a comment line; identifiers are control ids):
//   click ID              press a button, or click a check box or radio button
//   tick ID on|off        set a check box as a click would (nothing when it is so)
//   type ID TEXT          replace an edit's text (the rest of the line; "\n" ends
//                         a line in a multi-line edit)
//   select ID INDEX       choose entry INDEX of a list or drop-down
//   double ID INDEX       double-click entry INDEX of a list
//   spin ID POSITION      a spin control reports POSITION
//   mouse KIND X Y        KIND move, ldown, lup, rdown or rup at client pixel X, Y
//   key esc               the Esc key
//   capture FILE          the preview area as a PNG file
//   capture-dialog FILE   the whole top-most dialog as a PNG file
//   answer yes|no|ok      answers the message box the previous action opened
//   open PATH [PATH ...]  answers an open dialog
//   save PATH             answers a save dialog
//   folder PATH           answers the folder browser
//   cancel                cancels a file dialog or the folder browser
#include <cstdio>
#include <string>
#include <vector>

#include "editor/EditorShell.h"
#include "editor/EditorUi.h"
#include "editor/qt/QtDialog.h"

namespace editor::qt {

class ScriptRunner : public EditorUi, public DialogHost, public DialogRunner {
 public:
  // `log` stays open for the run (the caller closes it).
  ScriptRunner(std::vector<std::string> lines, FILE* log);

  // Runs the editor under the script; 0 when the script ran to its end and the
  // editor closed, 2 on an error (logged).
  int Run();

  // EditorUi
  MessageAnswer ShowMessage(UiWindow owner, const std::string& text, const std::string& caption,
                            MessageButtons buttons) override;
  bool ChooseFilesToOpen(UiWindow owner, const FileFilter& filter, bool multiple,
                         std::vector<std::string>* paths) override;
  bool ChooseFileToSave(UiWindow owner, const FileFilter& filter, const std::string& initialName,
                        std::string* path) override;
  bool ChooseFolder(UiWindow owner, const std::string& initialFolder,
                    std::string* folder) override;
  void SetWindowTitle(UiWindow window, const std::string& title) override;
  // DialogHost
  int RunModalDialog(int resource, DialogProc& proc) override;
  void SetActivationHandler(void (*handler)(bool active)) override;
  // DialogRunner
  int Run(QtDialog& dialog) override;
  void TitleChanged(const std::string& sjis) override;

 private:
  struct Line {
    int number;
    std::vector<std::string> words;
    std::string rest;  // the text after the first two words
  };
  // The next line when it answers a question of `kind` (consumed); otherwise the
  // run ends with an error.
  const Line& Answer(const char* question, std::initializer_list<const char*> kinds);
  // Performs one action line on the top-most dialog.
  void Perform(const Line& line);
  [[noreturn]] void Fail(const std::string& message);
  void Log(const std::string& utf8);

  std::vector<Line> lines_;
  size_t next_ = 0;
  FILE* log_;
  std::vector<QtDialog*> stack_;
  void (*activation_)(bool) = nullptr;
};

// Reads a script file into lines; false when it cannot be read.
bool ReadScript(const char* path, std::vector<std::string>* lines);

}  // namespace editor::qt
