#pragma once
// The controls of one dialog, addressed by their identifiers, as the dialog logic
// sees them: edit texts, checks and radio buttons, list and drop-down selections
// (-1 for none) with their entries, enabled states, a repaint request, and the
// modal sub-dialogs it opens. The Qt dialogs implement it over widgets; tests use
// ControlTable, which keeps the same state in memory.
//
// Texts are Shift-JIS bytes; a multi-line edit hands its text over with CR LF line
// ends. Selection notifications reach the dialog's logic only from the user, never
// from the logic's own changes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/EditorUi.h"

namespace editor {

class DialogControls;

// The logic of one dialog (its dialog procedure).
class DialogProc {
 public:
  virtual ~DialogProc() = default;
  // The dialog opens: its controls exist and hold nothing yet.
  virtual void OnInit(DialogControls& dialog) = 0;
  // A command from control `id` (a click, or a notification `code` such as a
  // selection change).
  virtual void OnCommand(DialogControls& dialog, int id, int code) = 0;
  // A spin control reports a position (the thumb position of a vertical scroll).
  virtual void OnSpin(DialogControls&, int /*id*/, int /*position*/) {}
  // The dialog paints (the preview, where it has one).
  virtual void OnPaint(DialogControls&) {}
  // The mouse in client pixels; `kind` is one of MouseEvent.
  virtual void OnMouse(DialogControls&, int /*kind*/, int /*x*/, int /*y*/) {}
  // A timer set with SetTimer fires.
  virtual void OnTimer(DialogControls&, int /*id*/) {}
};

enum MouseEvent { kMouseMove, kMouseLeftDown, kMouseLeftUp, kMouseRightDown, kMouseRightUp };

class DialogControls {
 public:
  virtual ~DialogControls() = default;

  virtual std::string Text(int id) const = 0;
  virtual void SetText(int id, const std::string& sjis) = 0;
  virtual bool Checked(int id) const = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  // -1 when nothing is selected; an index outside the entries selects nothing.
  virtual int Selection(int id) const = 0;
  virtual void SetSelection(int id, int index) = 0;
  virtual void ClearEntries(int id) = 0;
  virtual void AddEntry(int id, const std::string& sjis) = 0;
  // Replaces entry `index` (keeping the selection); ignored outside the entries.
  virtual void SetEntry(int id, int index, const std::string& sjis) = 0;
  virtual int EntryCount(int id) const = 0;
  virtual std::string Entry(int id, int index) const = 0;
  virtual void SetEnabled(int id, bool enabled) = 0;
  virtual bool Enabled(int id) const = 0;
  virtual void SetTitle(const std::string& sjis) = 0;
  virtual std::string Title() const = 0;
  // Redraws the dialog now (its OnPaint runs before this returns).
  virtual void Repaint() = 0;
  // Asks for a repaint from any thread without waiting for it (the dialog's
  // thread runs it later).
  virtual void PostRepaint() {}
  // Puts a picture on the dialog at client pixel x, y (the preview's copy to the
  // screen): `width` x `height` pixels of 0xAARRGGBB, `pitch` pixels a row.
  virtual void PresentPicture(int x, int y, int width, int height, const uint32_t* pixels,
                              int pitch) = 0;
  // Moves the dialog to the middle of the desktop.
  virtual void Center() = 0;
  // Ends the dialog; the modal run that opened it returns `result`.
  virtual void EndDialog(int result) = 0;
  // Starts (or restarts) timer `id` firing every `ms` milliseconds; KillTimer stops it.
  virtual void SetTimer(int id, int ms) = 0;
  virtual void KillTimer(int id) = 0;
  // Gives the keyboard focus to a control.
  virtual void SetFocus(int id) = 0;
  // Runs a modal sub-dialog owned by this one and returns its result.
  virtual int RunModal(int resource, DialogProc& proc) = 0;
  // The window that owns message boxes and file dialogs opened by the logic.
  virtual UiWindow Window() = 0;
};

// Checks `id` and unchecks the other buttons of the group first-last.
void CheckRadioButton(DialogControls& dialog, int first, int last, int id);

// A number edit read as the dialog-integer read does: leading blanks skipped, a
// minus sign only when `isSigned`, decimal digits up to the first other
// character; 0 when no digit follows or the value does not fit 32 bits.
int32_t ParseDialogInt(const std::string& text, bool isSigned);
int32_t GetDialogInt(const DialogControls& dialog, int id, bool isSigned);
// Shows a number as decimal text (signed or unsigned 32-bit).
void SetDialogInt(DialogControls& dialog, int id, int32_t value, bool isSigned);

// Multi-line text between widgets (LF line ends) and the logic (CR LF).
std::string ToDialogLineEnds(const std::string& widgetText);
std::string ToWidgetLineEnds(const std::string& dialogText);

// The controls kept in memory: every identifier exists on first use (an empty
// edit, unchecked, enabled, no entries, nothing selected).
class ControlTable : public DialogControls {
 public:
  struct Control {
    std::string text;
    bool checked = false;
    bool enabled = true;
    int selection = -1;
    std::vector<std::string> entries;
  };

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
  void SetTitle(const std::string& sjis) override { title_ = sjis; }
  std::string Title() const override { return title_; }
  void Repaint() override;
  void PostRepaint() override { ++postedRepaints; }
  void PresentPicture(int x, int y, int width, int height, const uint32_t* pixels,
                      int pitch) override;
  void Center() override { ++centred; }
  void EndDialog(int result) override;
  int RunModal(int resource, DialogProc& proc) override;
  UiWindow Window() override { return static_cast<DialogControls*>(this); }
  void SetTimer(int id, int ms) override { timers[id] = ms; }
  void KillTimer(int id) override { timers.erase(id); }
  void SetFocus(int id) override { focus = id; }

  // Opens the dialog with `proc` (OnInit).
  void Open(DialogProc& proc);
  // What a user does: a click on a button, a click on a check box (its state
  // changes first), a selection in a list, a spin, the mouse.
  void Click(int id);
  void Toggle(int id);
  void Choose(int id, int index);
  void Spin(int id, int position);
  void Mouse(int kind, int x, int y);
  // Typing into an edit (the text replaced, then the change notified).
  void Type(int id, const std::string& sjis);
  void DoubleClick(int id, int index);
  // Every running timer fires once.
  void FireTimers();
  std::map<int, int> timers;  // id -> period
  int focus = 0;

  // Plays a sub-dialog: called with the sub-dialog's own table after its OnInit;
  // the sub-dialog's run returns what it was ended with (0 when it was not ended).
  std::function<void(int resource, ControlTable& sub)> onModal;

  // The last picture put on the dialog.
  struct Picture {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;
  };
  Picture picture;

  bool ended() const { return ended_; }
  int result() const { return result_; }
  int repaints = 0;
  std::atomic<int> postedRepaints{0};
  int centred = 0;

 private:
  Control& At(int id) { return controls_[id]; }
  const Control* Find(int id) const;

  std::map<int, Control> controls_;
  std::string title_;
  DialogProc* proc_ = nullptr;
  bool ended_ = false;
  int result_ = 0;
};

}  // namespace editor
