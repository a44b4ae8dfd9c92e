// The character editor program. Without arguments it opens the main dialog for
// a user; "--script FILE" runs it headless from a script ("--log FILE" names
// the log, standard output otherwise).
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "editor/CharacterStore.h"
#include "editor/EditorShell.h"
#include "editor/EditorState.h"
#include "editor/EditorUi.h"
#include "editor/qt/InteractiveHost.h"
#include "editor/qt/QtEditorUi.h"
#include "editor/qt/ScriptRunner.h"

// Exits with 2 for bad arguments or unusable files, with the runner's result after a script, and
// with 0 after an interactive session. QApplication comes first in both modes and removes the
// options it recognises from argv before the loop reads them.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* script = nullptr;
  const char* logPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    // An option in last place has no value to take, so it falls through to the usage message.
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      script = argv[++i];
    } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
      logPath = argv[++i];
    } else {
      std::fprintf(stderr, "usage: kelvotqz [--script FILE [--log FILE]]\n");
      return 2;
    }
  }
  if (script) {
    std::vector<std::string> lines;
    if (!editor::qt::ReadScript(script, &lines)) {
      std::fprintf(stderr, "kelvotqz: cannot read the script %s\n", script);
      return 2;
    }
    // The log is opened only for a script run; "--log" alone is accepted without effect.
    FILE* log = logPath ? std::fopen(logPath, "w") : stdout;
    if (!log) {
      std::fprintf(stderr, "kelvotqz: cannot write the log %s\n", logPath);
      return 2;
    }
    editor::qt::ScriptRunner runner(std::move(lines), log);
    editor::SetUi(&runner);
    int result = runner.Run();
    // The registered pointer is cleared before the runner is destroyed, so it never dangles.
    editor::SetUi(nullptr);
    if (log != stdout) std::fclose(log);
    return result;
  }
  editor::qt::QtEditorUi ui;
  editor::SetUi(&ui);
  editor::qt::InteractiveHost host;
  editor::RunEditor(host, editor::Store(), editor::State());
  editor::SetUi(nullptr);
  return 0;
}
