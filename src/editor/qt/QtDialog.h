#pragma once
// A dialog of the editor on Qt Widgets: controls created by identifier, the
// DialogControls operations over them, and the user's actions handed to the
// dialog's logic (DialogProc). Selection notifications come from the user only.
#include <QDialog>
#include <QImage>
#include <map>
#include <mutex>
#include <string>

#include "editor/ControlLayer.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTimer;
class QWidget;

namespace editor::qt {

class QtDialog;

// Runs dialogs modally: the interactive program with an event loop, the script
// runner with its script.
class DialogRunner {
 public:
  virtual ~DialogRunner() = default;
  // Shows `dialog` and returns when it has ended, with its result.
  virtual int Run(QtDialog& dialog) = 0;
  // A dialog's title changed.
  virtual void TitleChanged(const std::string& /*sjis*/) {}
};

class QtDialog : public QDialog, public DialogControls {
  Q_OBJECT

 public:
  enum class Kind { kEdit, kMultiLine, kCheck, kRadio, kButton, kDropDown, kListBox, kSpin };

  QtDialog(int resource, DialogProc& proc, DialogRunner& runner, QWidget* parent);
  ~QtDialog() override;

  int resource() const { return resource_; }
  bool ended() const { return ended_; }
  int result() const { return result_; }

  // Building (positions in client pixels; captions are Shift-JIS).
  QLineEdit* AddEdit(int id, int x, int y, int w, bool readOnly = false);
  QPlainTextEdit* AddMultiLine(int id, int x, int y, int w, int h);
  QAbstractButton* AddCheck(int id, const char* caption, int x, int y, int w);
  QAbstractButton* AddRadio(int id, const char* caption, int x, int y, int w, int group);
  QAbstractButton* AddButton(int id, const char* caption, int x, int y, int w);
  QComboBox* AddDropDown(int id, int x, int y, int w);
  QListWidget* AddListBox(int id, int x, int y, int w, int h);
  QWidget* AddSpin(int id, int x, int y);
  void AddLabel(const char* text, int x, int y, int w);
  void AddGroup(const char* title, int x, int y, int w, int h);
  // The area the preview picture is shown in (drawn black until a picture comes).
  void SetPictureArea(int x, int y, int w, int h);
  QRect pictureArea() const { return pictureArea_; }

  // Opens the dialog's logic (its OnInit).
  void Open();

  // What a user does; false when the dialog has no such control (or it is
  // disabled, or the choice does not exist).
  bool UserClick(int id);
  bool UserTick(int id, bool on);
  bool UserSelect(int id, int index);
  bool UserType(int id, const QString& text);
  bool UserSpin(int id, int position);
  void UserMouse(int kind, int x, int y);
  void UserEscape() { reject(); }
  bool UserDoubleClick(int id, int index);
  // Every running timer fires once (the script runner's clock).
  void FireTimers();
  bool Has(int id) const { return controls_.count(id) != 0; }

  // DialogControls (from the dialog's thread; PresentPicture also from others)
  std::string Text(int id) const override;
  void SetText(int id, const std::string& sjis) override;
  bool Checked(int id) const override;
  void SetChecked(int id, bool checked) override;
  int Selection(int id) const override;
  void SetSelection(int id, int index) override;
  void ClearEntries(int id) override;
  void AddEntry(int id, const std::string& sjis) override;
  void SetEntry(int id, int index, const std::string& sjis) override;
  int EntryCount(int id) const override;
  std::string Entry(int id, int index) const override;
  void SetEnabled(int id, bool enabled) override;
  bool Enabled(int id) const override;
  void SetTitle(const std::string& sjis) override;
  std::string Title() const override;
  void Repaint() override;
  void PostRepaint() override;
  void PresentPicture(int x, int y, int width, int height, const uint32_t* pixels,
                      int pitch) override;
  void Center() override;
  void EndDialog(int result) override;
  int RunModal(int resource, DialogProc& proc) override;
  UiWindow Window() override { return static_cast<DialogControls*>(this); }
  void SetTimer(int id, int ms) override;
  void KillTimer(int id) override;
  void SetFocus(int id) override;

 protected:
  void reject() override;  // Esc
  void accept() override;  // Enter
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Control {
    Kind kind;
    QWidget* widget;
  };
  const Control* Find(int id) const;
  void Command(int id, int code);
  void Spun(int id, int position);

  int resource_;
  DialogProc& proc_;
  DialogRunner& runner_;
  std::map<int, Control> controls_;
  std::map<int, QButtonGroup*> groups_;
  std::map<int, int> spinPositions_;
  std::map<int, QTimer*> timers_;
  bool ended_ = false;
  int result_ = 0;
  int programmatic_ = 0;  // > 0 while the logic changes a list
  QRect pictureArea_;
  std::mutex pictureLock_;  // the picture may come from the playback thread
  QImage picture_;
  QPoint picturePos_;
};

// Builds the controls of a dialog resource (101 the main dialog, 114 the attack
// dialog); other resources get an empty dialog.
void BuildDialog(QtDialog& dialog);

}  // namespace editor::qt
