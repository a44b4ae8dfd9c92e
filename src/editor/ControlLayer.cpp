/*
 * Converts numbers and line ends between dialog logic and control texts, and keeps one dialog's
 * state in memory so its logic can run without widgets. Open binds the logic and runs its OnInit;
 * the user-action methods then store any new state before they call the logic, which acts back
 * through the setters. Those setters store without notifying, so the logic's own changes cannot
 * loop back to it. Reads go through Find and add nothing to the map, while writes go through At,
 * which creates the control.
 */
#include "editor/ControlLayer.h"

#include <cstdio>

#include "editor/ControlIds.h"

namespace editor {

void CheckRadioButton(DialogControls& dialog, int first, int last, int id) {
  for (int i = first; i <= last; ++i) dialog.SetChecked(i, i == id);
}

int32_t ParseDialogInt(const std::string& text, bool isSigned) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (isSigned && i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
  uint64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    // Checked after each digit, so v is at most 0xFFFFFFFF before the next multiplication and
    // cannot overflow 64 bits. "4294967296" gives 0, while "12ab" stops at the letter and gives
    // 12.
    if (v > 0xFFFFFFFFull) return 0;
  }
  if (isSigned) {
    // The negative range reaches one further: "-2147483648" passes, "2147483648" gives 0. Negating
    // in 64 bits keeps that lowest value representable on the way.
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  }
  // Values above 0x7FFFFFFF come back negative: "4294967295" returns -1, which SetDialogInt shows
  // as 4294967295 again when unsigned.
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

int32_t GetDialogInt(const DialogControls& dialog, int id, bool isSigned) {
  return ParseDialogInt(dialog.Text(id), isSigned);
}

void SetDialogInt(DialogControls& dialog, int id, int32_t value, bool isSigned) {
  char text[16];
  if (isSigned) {
    std::snprintf(text, sizeof text, "%d", value);
  } else {
    std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(value));
  }
  dialog.SetText(id, text);
}

std::string ToDialogLineEnds(const std::string& widgetText) {
  std::string out;
  out.reserve(widgetText.size() + widgetText.size() / 16);
  for (size_t i = 0; i < widgetText.size(); ++i) {
    char c = widgetText[i];
    if (c == '\r') {
      out += "\r\n";
      // Skips the LF of an existing pair, which would otherwise add a second line end.
      if (i + 1 < widgetText.size() && widgetText[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string ToWidgetLineEnds(const std::string& dialogText) {
  std::string out;
  out.reserve(dialogText.size());
  for (size_t i = 0; i < dialogText.size(); ++i) {
    char c = dialogText[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < dialogText.size() && dialogText[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// ---- ControlTable ----

const ControlTable::Control* ControlTable::Find(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

std::string ControlTable::Text(int id) const {
  const Control* c = Find(id);
  return c ? c->text : std::string();
}

void ControlTable::SetText(int id, const std::string& sjis) { At(id).text = sjis; }

bool ControlTable::Checked(int id) const {
  const Control* c = Find(id);
  return c && c->checked;
}

void ControlTable::SetChecked(int id, bool checked) { At(id).checked = checked; }

int ControlTable::Selection(int id) const {
  const Control* c = Find(id);
  return c ? c->selection : -1;
}

void ControlTable::SetSelection(int id, int index) {
  Control& c = At(id);
  // Keeps the selection at -1 or a valid index: with three entries, 2 is stored but 3 becomes -1.
  c.selection = index >= 0 && index < static_cast<int>(c.entries.size()) ? index : -1;
}

void ControlTable::ClearEntries(int id) {
  Control& c = At(id);
  c.entries.clear();
  // The old index would point at an entry that is gone.
  c.selection = -1;
}

void ControlTable::AddEntry(int id, const std::string& sjis) { At(id).entries.push_back(sjis); }

void ControlTable::SetEntry(int id, int index, const std::string& sjis) {
  Control& c = At(id);
  if (index >= 0 && index < static_cast<int>(c.entries.size())) c.entries[index] = sjis;
}

int ControlTable::EntryCount(int id) const {
  const Control* c = Find(id);
  return c ? static_cast<int>(c->entries.size()) : 0;
}

std::string ControlTable::Entry(int id, int index) const {
  const Control* c = Find(id);
  if (!c || index < 0 || index >= static_cast<int>(c->entries.size())) return {};
  return c->entries[index];
}

void ControlTable::SetEnabled(int id, bool enabled) { At(id).enabled = enabled; }

bool ControlTable::Enabled(int id) const {
  const Control* c = Find(id);
  // An identifier not used yet reads as enabled, like a fresh Control.
  return !c || c->enabled;
}

void ControlTable::Repaint() {
  ++repaints;
  if (proc_) proc_->OnPaint(*this);
}

void ControlTable::PresentPicture(int x, int y, int width, int height, const uint32_t* pixels,
                                  int pitch) {
  picture = Picture{x, y, width, height, {}};
  if (width <= 0 || height <= 0 || !pixels) return;
  picture.pixels.reserve(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    // The source may be wider than the picture; the stored copy is packed, with `width` pixels a
    // row.
    const uint32_t* line = pixels + static_cast<size_t>(row) * pitch;
    picture.pixels.insert(picture.pixels.end(), line, line + width);
  }
}

void ControlTable::EndDialog(int result) {
  ended_ = true;
  result_ = result;
}

int ControlTable::RunModal(int resource, DialogProc& proc) {
  // A fresh table per run that dies on return, so onModal must not keep a reference to it.
  ControlTable sub;
  sub.Open(proc);
  if (onModal) onModal(resource, sub);
  return sub.ended() ? sub.result() : 0;
}

void ControlTable::Open(DialogProc& proc) {
  // Held but not owned: `proc` must outlive every later user action on this table.
  proc_ = &proc;
  ended_ = false;
  proc.OnInit(*this);
}

void ControlTable::Click(int id) {
  if (!proc_) return;
  proc_->OnCommand(*this, id, 0);
}

void ControlTable::Toggle(int id) {
  SetChecked(id, !Checked(id));
  Click(id);
}

void ControlTable::Choose(int id, int index) {
  SetSelection(id, index);
  if (proc_) proc_->OnCommand(*this, id, kNotifySelectionChange);
}

void ControlTable::Spin(int id, int position) {
  if (proc_) proc_->OnSpin(*this, id, position);
}

void ControlTable::Type(int id, const std::string& sjis) {
  SetText(id, sjis);
  if (proc_) proc_->OnCommand(*this, id, kNotifyEditChange);
}

void ControlTable::DoubleClick(int id, int index) {
  SetSelection(id, index);
  if (proc_) proc_->OnCommand(*this, id, kNotifyDoubleClick);
}

void ControlTable::FireTimers() {
  // The identifiers are copied first because OnTimer may start or kill timers, which would upset a
  // loop over the map. The second check skips a timer that an earlier callback killed.
  std::vector<int> ids;
  for (const auto& [id, ms] : timers) ids.push_back(id);
  for (int id : ids) {
    if (proc_ && timers.count(id)) proc_->OnTimer(*this, id);
  }
}

void ControlTable::Mouse(int kind, int x, int y) {
  if (proc_) proc_->OnMouse(*this, kind, x, y);
}

}  // namespace editor
