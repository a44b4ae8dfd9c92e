/*
 * Drives the editor from a list of script lines instead of a user. The editor calls back into this
 * object for dialogs, questions and titles: an open dialog's loop performs one line after another,
 * while a question raised during an action takes the following line through the same cursor,
 * next_. A nested dialog runs its own loop inside the outer one's action, and stack_ holds the
 * running dialogs with the innermost last. A line that does not fit the moment is logged and ends
 * the process at once.
 */
#include "editor/qt/ScriptRunner.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QPixmap>
#include <cstring>
#include <fstream>
#include <sstream>

#include "editor/CharacterStore.h"
#include "editor/ControlIds.h"
#include "editor/EditorState.h"
#include "editor/qt/QtText.h"
#include "editorgfx/test_hooks.h"

namespace editor::qt {
namespace {

std::string Utf8(const std::string& sjis) { return FromSjis(sjis).toUtf8().toStdString(); }

// The whole word must be a decimal number: "12" passes, while "12a" and an empty word fail and
// leave the value untouched.
bool ToInt(const std::string& word, int* value) {
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end) return false;
  *value = static_cast<int>(v);
  return true;
}

std::string EditorPath(const std::string& utf8) { return ToEditorPath(QString::fromUtf8(utf8)); }

}  // namespace

bool ReadScript(const char* path, std::vector<std::string>* lines) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Files with CR LF line ends would otherwise keep the CR in a line's text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
  }
  return true;
}

ScriptRunner::ScriptRunner(std::vector<std::string> lines, FILE* log) : log_(log) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::istringstream words(lines[i]);
    // Numbers start at 1 and count blank and comment lines too, so an error names the line as it
    // stands in the script file.
    Line line{static_cast<int>(i + 1), {}, {}};
    std::string w;
    while (words >> w) line.words.push_back(w);
    if (line.words.empty() || line.words[0][0] == '#') continue;
    // The text after the first two words.
    size_t at = 0;
    // Each pass skips blanks and then one word. For "type 12 a  b" the position ends behind "12",
    // and the rest becomes "a  b" with its inner blanks kept; for "click 12" it becomes npos and
    // the rest stays empty.
    for (int k = 0; k < 2 && at != std::string::npos; ++k) {
      at = lines[i].find_first_not_of(" \t", at);
      at = at == std::string::npos ? at : lines[i].find_first_of(" \t", at);
    }
    if (at != std::string::npos) {
      at = lines[i].find_first_not_of(" \t", at);
      if (at != std::string::npos) line.rest = lines[i].substr(at);
    }
    lines_.push_back(line);
  }
}

void ScriptRunner::Log(const std::string& utf8) {
  std::fprintf(log_, "%s\n", utf8.c_str());
  std::fflush(log_);
}

void ScriptRunner::Fail(const std::string& message) {
  Log("error: " + message);
  // _exit runs no destructors or exit handlers and does not flush stdio, so open output streams
  // are flushed here first. This lets a run stop from deep inside nested dialogs without unwinding
  // the editor.
  std::fflush(nullptr);
  ::_exit(2);
}

int ScriptRunner::Run() {
  RunEditor(*this, Store(), State());
  // Lines left over after the editor has closed are an error, so a script cannot end the editor
  // early unnoticed.
  if (next_ < lines_.size()) {
    Fail("line " + std::to_string(lines_[next_].number) + ": the editor has closed");
  }
  Log("end");
  return 0;
}

// Takes the next line only if its first word is one of the kinds. The returned reference stays
// valid because lines_ is filled in the constructor and not changed afterwards.
const ScriptRunner::Line& ScriptRunner::Answer(const char* question,
                                               std::initializer_list<const char*> kinds) {
  if (next_ >= lines_.size()) Fail(std::string("the script does not answer the ") + question);
  const Line& line = lines_[next_];
  for (const char* kind : kinds) {
    if (line.words[0] == kind) {
      ++next_;
      return line;
    }
  }
  Fail("line " + std::to_string(line.number) + " does not answer the " + question);
}

// ---- EditorUi ----

MessageAnswer ScriptRunner::ShowMessage(UiWindow, const std::string& text,
                                        const std::string& caption, MessageButtons buttons) {
  // Logged before the answer is looked up, so the log shows the message even when the script has
  // no answer for it.
  Log("message [" + Utf8(caption) + "] " + Utf8(text));
  const Line& line = Answer("message box", {"answer"});
  std::string word = line.words.size() > 1 ? line.words[1] : "";
  if (buttons == MessageButtons::kOk) {
    if (word != "ok") Fail("line " + std::to_string(line.number) + ": this box has only OK");
    Log("answer ok");
    return MessageAnswer::kOk;
  }
  if (word != "yes" && word != "no") {
    Fail("line " + std::to_string(line.number) + ": the answer is yes or no");
  }
  Log("answer " + word);
  return word == "yes" ? MessageAnswer::kYes : MessageAnswer::kNo;
}

bool ScriptRunner::ChooseFilesToOpen(UiWindow, const FileFilter&, bool multiple,
                                     std::vector<std::string>* paths) {
  const Line& line = Answer("open dialog", {"open", "cancel"});
  // An "open" without a path counts as a cancel.
  if (line.words[0] == "cancel" || line.words.size() < 2) {
    Log("open dialog cancelled");
    return false;
  }
  if (!multiple && line.words.size() > 2) {
    Fail("line " + std::to_string(line.number) + ": this dialog takes one file");
  }
  paths->clear();
  // Paths are single words, so a path that contains a blank would be taken as two files.
  for (size_t i = 1; i < line.words.size(); ++i) {
    paths->push_back(EditorPath(line.words[i]));
    Log("open " + line.words[i]);
  }
  return true;
}

bool ScriptRunner::ChooseFileToSave(UiWindow, const FileFilter&, const std::string& initialName,
                                    std::string* path) {
  Log("save dialog [" + Utf8(initialName) + "]");
  const Line& line = Answer("save dialog", {"save", "cancel"});
  if (line.words[0] == "cancel" || line.words.size() < 2) {
    Log("save dialog cancelled");
    return false;
  }
  *path = EditorPath(line.rest.empty() ? line.words[1] : line.words[1]);
  Log("save " + line.words[1]);
  return true;
}

bool ScriptRunner::ChooseFolder(UiWindow, const std::string&, std::string* folder) {
  const Line& line = Answer("folder browser", {"folder", "cancel"});
  if (line.words[0] == "cancel" || line.words.size() < 2) {
    Log("folder browser cancelled");
    return false;
  }
  *folder = EditorPath(line.words[1]);
  Log("folder " + line.words[1]);
  return true;
}

void ScriptRunner::SetWindowTitle(UiWindow window, const std::string& title) {
  // A title without a window goes only to the log.
  if (window) {
    static_cast<DialogControls*>(window)->SetTitle(title);
  } else {
    TitleChanged(title);
  }
}

void ScriptRunner::TitleChanged(const std::string& sjis) { Log("title " + Utf8(sjis)); }

// ---- Dialogs ----

int ScriptRunner::RunModalDialog(int resource, DialogProc& proc) {
  // The innermost running dialog becomes the parent; the first dialog has none.
  QtDialog dialog(resource, proc, *this, stack_.empty() ? nullptr : stack_.back());
  BuildDialog(dialog);
  dialog.Open();
  // A dialog can end itself while it opens. It is then never shown or put on the stack, and uses
  // up no script line.
  if (dialog.ended()) return dialog.result();
  return Run(dialog);
}

void ScriptRunner::SetActivationHandler(void (*handler)(bool)) { activation_ = handler; }

int ScriptRunner::Run(QtDialog& dialog) {
  stack_.push_back(&dialog);
  dialog.show();
  Log("dialog " + std::to_string(dialog.resource()));
  while (!dialog.ended()) {
    if (next_ >= lines_.size()) {
      Fail("the script ended while dialog " + std::to_string(dialog.resource()) + " is open");
    }
    // The cursor moves on before the action runs, because the action may ask something. If "click
    // 5" opens a message box, Answer finds "answer yes" as the next line. Lines taken that way do
    // not pass through this loop and bring no timer tick of their own.
    const Line& line = lines_[next_++];
    Perform(line);
    // The clock of a scripted run: timers tick once after every line.
    if (!stack_.empty()) stack_.back()->FireTimers();
    // Lets Qt deliver pending events, such as repaints, before the next line acts.
    QCoreApplication::processEvents();
  }
  stack_.pop_back();
  Log("dialog " + std::to_string(dialog.resource()) + " ended " + std::to_string(dialog.result()));
  return dialog.result();
}

void ScriptRunner::Perform(const Line& line) {
  // Bound before the action starts, so it still means this dialog if the action opens others. The
  // stack must not be empty, which holds because only the dialog loop calls this.
  QtDialog& top = *stack_.back();
  const std::string& verb = line.words[0];
  const std::string where = "line " + std::to_string(line.number) + ": ";
  auto arg = [&](size_t i) -> int {
    int v = 0;
    if (i >= line.words.size() || !ToInt(line.words[i], &v)) Fail(where + "a number is missing");
    return v;
  };
  auto need = [&](bool ok) {
    // The dialog's User functions report false when they cannot do the action, and that ends the
    // run.
    if (!ok) Fail(where + "dialog " + std::to_string(top.resource()) + " cannot do '" + verb + "'");
  };
  if (verb == "click") {
    need(top.UserClick(arg(1)));
  } else if (verb == "tick") {
    if (line.words.size() < 3 || (line.words[2] != "on" && line.words[2] != "off")) {
      Fail(where + "tick takes on or off");
    }
    need(top.UserTick(arg(1), line.words[2] == "on"));
  } else if (verb == "type") {
    // With nothing after the id the text is empty, which clears the edit.
    int id = arg(1);
    QString text = QString::fromUtf8(line.rest);
    // The script writes a line end as a backslash and an n, since a script line cannot hold a real
    // one.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    need(top.UserType(id, text));
  } else if (verb == "select") {
    need(top.UserSelect(arg(1), arg(2)));
  } else if (verb == "double") {
    need(top.UserDoubleClick(arg(1), arg(2)));
  } else if (verb == "spin") {
    need(top.UserSpin(arg(1), arg(2)));
  } else if (verb == "mouse") {
    static const char* kinds[] = {"move", "ldown", "lup", "rdown", "rup"};
    int kind = -1;
    // The kind passed on is the position in the table, so "lup" gives 2. The order of the names
    // must match the numbers UserMouse takes.
    for (int k = 0; k < 5; ++k) {
      if (line.words.size() > 1 && line.words[1] == kinds[k]) kind = k;
    }
    if (kind < 0) Fail(where + "mouse takes move, ldown, lup, rdown or rup");
    top.UserMouse(kind, arg(2), arg(3));
  } else if (verb == "key") {
    if (line.words.size() < 2 || line.words[1] != "esc") Fail(where + "only the Esc key is known");
    top.UserEscape();
  } else if (verb == "capture") {
    if (line.words.size() < 2) Fail(where + "capture needs a file");
    if (top.pictureArea().isEmpty()) Fail(where + "this dialog has no preview");
    QPixmap picture = top.grab(top.pictureArea());
    // The format is fixed as PNG whatever the file's extension.
    if (!picture.save(QString::fromUtf8(line.words[1]), "PNG")) {
      Fail(where + "cannot write " + line.words[1]);
    }
    Log("capture " + line.words[1]);
  } else if (verb == "capture-dialog") {
    if (line.words.size() < 2) Fail(where + "capture-dialog needs a file");
    if (!top.grab().save(QString::fromUtf8(line.words[1]), "PNG")) {
      Fail(where + "cannot write " + line.words[1]);
    }
    Log("capture-dialog " + line.words[1]);
  } else if (verb == "lose-surfaces") {
    // As when another program takes the display: every surface loses its memory.
    edgfx::testing::LoseSurfaces();
    Log("lose-surfaces");
  } else if (verb == "activate") {
    // The editor's window becomes the active one again; the log says how many
    // surfaces it wrote (locked) while it handled that.
    const int locks = edgfx::testing::CallCount("Lock");
    if (activation_) activation_(true);
    // The counter runs on over the whole process, so the difference is logged: 40 before and 43
    // after gives "activate 3".
    Log("activate " + std::to_string(edgfx::testing::CallCount("Lock") - locks));
  } else if (verb == "answer" || verb == "open" || verb == "save" || verb == "folder" ||
             verb == "cancel") {
    // Answer takes these words while a question is open, so one that arrives here has no question
    // to go with it.
    Fail(where + "nothing is asking for '" + verb + "'");
  } else {
    Fail(where + "unknown action '" + verb + "'");
  }
}

}  // namespace editor::qt
