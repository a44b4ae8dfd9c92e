/*
 * Answers the editor's questions with Qt's own modal dialogs. Text and paths arrive as Shift-JIS
 * in the editor's form, are converted to Unicode for Qt, and chosen paths are converted back
 * before they are handed out. Each chooser returns false on cancel and leaves the caller's output
 * as it was. Nothing is kept between calls, so they can come in any order.
 */
#include "editor/qt/QtEditorUi.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "editor/qt/QtDialog.h"
#include "editor/qt/QtText.h"

namespace editor::qt {

QWidget* OwnerWidget(UiWindow owner) {
  if (!owner) return nullptr;
  // The handle must stand for a DialogControls, since the static_cast checks nothing. The
  // dynamic_cast then crosses to the QtDialog behind it and gives null, meaning no parent, for
  // controls of another kind.
  return dynamic_cast<QtDialog*>(static_cast<DialogControls*>(owner));
}

QString QtFilter(const FileFilter& filter) {
  QString patterns = FromSjis(filter.patterns);
  // Qt separates patterns by blanks: label "Images" with "*.bmp;*.png" becomes "Images (*.bmp
  // *.png)".
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  // "*.*" means every file, with or without an extension.
  QStringList list = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (QString& p : list) {
    if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
  }
  patterns = list.join(QLatin1Char(' '));
  return FromSjis(filter.label) + QStringLiteral(" (") + patterns + QStringLiteral(")");
}

namespace {
// The folder the open dialogs start in: the program's own.
QString StartFolder() { return QCoreApplication::applicationDirPath(); }
}  // namespace

MessageAnswer QtEditorUi::ShowMessage(UiWindow owner, const std::string& text,
                                      const std::string& caption, MessageButtons buttons) {
  QWidget* parent = OwnerWidget(owner);
  if (buttons == MessageButtons::kYesNo) {
    // No is the default button, and closing the box also counts as No because only Yes is tested
    // for.
    auto answer = QMessageBox::question(parent, FromSjis(caption), FromSjis(text),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes ? MessageAnswer::kYes : MessageAnswer::kNo;
  }
  QMessageBox::warning(parent, FromSjis(caption), FromSjis(text));
  return MessageAnswer::kOk;
}

bool QtEditorUi::ChooseFilesToOpen(UiWindow owner, const FileFilter& filter, bool multiple,
                                   std::vector<std::string>* paths) {
  QWidget* parent = OwnerWidget(owner);
  QStringList chosen;
  if (multiple) {
    chosen = QFileDialog::getOpenFileNames(parent, QString(), StartFolder(), QtFilter(filter));
  } else {
    QString one = QFileDialog::getOpenFileName(parent, QString(), StartFolder(), QtFilter(filter));
    // A cancelled dialog gives an empty string, which must not enter the list as a path.
    if (!one.isEmpty()) chosen << one;
  }
  if (chosen.isEmpty()) return false;
  paths->clear();
  for (const QString& p : chosen) paths->push_back(ToEditorPath(p));
  return true;
}

bool QtEditorUi::ChooseFileToSave(UiWindow owner, const FileFilter& filter,
                                  const std::string& initialName, std::string* path) {
  // The initial name sets both the starting folder and the preselected file.
  QString chosen = QFileDialog::getSaveFileName(OwnerWidget(owner), QString(),
                                                FromEditorPath(initialName), QtFilter(filter));
  if (chosen.isEmpty()) return false;
  *path = ToEditorPath(chosen);
  return true;
}

bool QtEditorUi::ChooseFolder(UiWindow owner, const std::string& initialFolder,
                              std::string* folder) {
  QString chosen = QFileDialog::getExistingDirectory(OwnerWidget(owner), QString(),
                                                     FromEditorPath(initialFolder));
  if (chosen.isEmpty()) return false;
  *folder = ToEditorPath(chosen);
  return true;
}

void QtEditorUi::SetWindowTitle(UiWindow window, const std::string& title) {
  if (!window) return;
  static_cast<DialogControls*>(window)->SetTitle(title);
}

}  // namespace editor::qt
