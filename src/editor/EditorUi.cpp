/*
 * Routes the editor's messages and file dialogs to the installed interface, or to a static
 * StderrUi when none is installed. Callers go through Ui() each time, so a newly installed
 * interface takes effect at the next call.
 */
#include "editor/EditorUi.h"

#include <cstdio>

#include "editor/EditorTexts.h"
#include "host/sjis.h"

namespace editor {
namespace {

// Converts Shift-JIS to UTF-8 for the standard error output; the conversion's result is not
// checked.
std::string Readable(const std::string& sjis) {
  std::string utf8;
  host::SjisToUtf8(sjis, &utf8);
  return utf8;
}

StderrUi& DefaultUi() {
  static StderrUi ui;
  return ui;
}

// Not owned: whoever installs an interface keeps it alive until it is replaced.
EditorUi* g_ui = nullptr;

}  // namespace

MessageAnswer StderrUi::ShowMessage(UiWindow, const std::string& text, const std::string& caption,
                                    MessageButtons buttons) {
  std::fprintf(stderr, "kelvotqz: [%s] %s\n", Readable(caption).c_str(), Readable(text).c_str());
  // Declines each question, so nothing that needs a Yes goes ahead unattended.
  return buttons == MessageButtons::kYesNo ? MessageAnswer::kNo : MessageAnswer::kOk;
}

bool StderrUi::ChooseFilesToOpen(UiWindow, const FileFilter& filter, bool, std::vector<std::string>*) {
  std::fprintf(stderr, "kelvotqz: open dialog (%s) cancelled: no user interface\n",
               Readable(filter.label).c_str());
  // The path list is left untouched, so callers must go by the result.
  return false;
}

bool StderrUi::ChooseFileToSave(UiWindow, const FileFilter& filter, const std::string&,
                                std::string*) {
  std::fprintf(stderr, "kelvotqz: save dialog (%s) cancelled: no user interface\n",
               Readable(filter.label).c_str());
  return false;
}

bool StderrUi::ChooseFolder(UiWindow, const std::string&, std::string*) {
  std::fprintf(stderr, "kelvotqz: folder browser cancelled: no user interface\n");
  return false;
}

void StderrUi::SetWindowTitle(UiWindow, const std::string& title) {
  std::fprintf(stderr, "kelvotqz: title %s\n", Readable(title).c_str());
}

EditorUi& Ui() { return g_ui ? *g_ui : DefaultUi(); }

void SetUi(EditorUi* ui) { g_ui = ui; }

void ShowError(UiWindow owner, const char* textSjis) {
  Ui().ShowMessage(owner, textSjis, kCaptionError, MessageButtons::kOk);
}

// Any answer other than Yes counts as No.
bool AskYesNo(UiWindow owner, const char* textSjis) {
  return Ui().ShowMessage(owner, textSjis, kCaptionConfirm, MessageButtons::kYesNo) ==
         MessageAnswer::kYes;
}

}  // namespace editor
