#pragma once
// Dialog pages: a page procedure takes messages (opening, commands, timer ticks,
// closing) and works its controls by id. A page is anything that answers the
// control operations below; MemoryDialogPage keeps every control in memory (no
// window), for hosts without a dialog system and for tests.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host {

enum DialogMessage : uint32_t {
  kDialogOpen = 0x0110,
  kDialogCommand = 0x0111,
  kDialogTimer = 0x0113,
  kDialogClose = 0x0002,
};
// A command's word parameter: the control id in the low 16 bits, the
// notification in the high 16 (a list's selection change is 1).
constexpr uint32_t kNotifyClicked = 0;
constexpr uint32_t kNotifySelectionChanged = 1;
constexpr uintptr_t CommandWord(int id, uint32_t notification = kNotifyClicked) {
  return static_cast<uintptr_t>(static_cast<uint32_t>(id) & 0xFFFFu) | static_cast<uintptr_t>(notification) << 16;
}
constexpr int CommandId(uintptr_t word) { return static_cast<int>(word & 0xFFFFu); }
constexpr uint32_t CommandNotification(uintptr_t word) { return static_cast<uint32_t>(word >> 16 & 0xFFFFu); }

class DialogPage {
 public:
  virtual ~DialogPage() = default;
  virtual void SetChecked(int id, bool checked) = 0;
  virtual bool IsChecked(int id) const = 0;
  // Checks `id` and clears every other control of first..last.
  virtual void CheckRadio(int first, int last, int id) = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual bool IsEnabled(int id) const = 0;
  virtual void Show(int id, bool shown) = 0;
  // Whether the page itself is shown.
  virtual bool IsPageVisible() const = 0;
  // Lists.
  virtual void ClearList(int id) = 0;
  virtual int AddListItem(int id, const std::string& text) = 0;  // its index
  virtual int ListCount(int id) const = 0;
  virtual std::string ListItem(int id, int index) const = 0;     // empty outside the list
  virtual bool SelectListItem(int id, int index) = 0;            // false outside the list
  virtual int ListSelection(int id) const = 0;                   // -1 none
  // Text of an edit or static control.
  virtual void SetText(int id, const std::string& text) = 0;
  virtual std::string Text(int id) const = 0;
  virtual void SetFocus(int id) = 0;
  virtual int Focus() const = 0;  // 0 none
  virtual void StartTimer(int id, int milliseconds) = 0;
  virtual void StopTimer(int id) = 0;
  virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
};

// A page procedure -> 1 when it handled the message.
using DialogProc = int (*)(DialogPage* page, uint32_t message, uintptr_t word, intptr_t param);

class MemoryDialogPage : public DialogPage {
 public:
  struct Control {
    bool checked = false;
    bool enabled = true;
    bool shown = true;
    std::vector<std::string> items;
    int selection = -1;
    std::string text;
  };
  struct Message {
    std::string caption;
    std::string text;
  };

  void SetChecked(int id, bool checked) override { controls[id].checked = checked; }
  bool IsChecked(int id) const override;
  void CheckRadio(int first, int last, int id) override;
  void Enable(int id, bool enabled) override { controls[id].enabled = enabled; }
  bool IsEnabled(int id) const override;
  void Show(int id, bool shown) override { controls[id].shown = shown; }
  bool IsPageVisible() const override { return visible; }
  void ClearList(int id) override;
  int AddListItem(int id, const std::string& text) override;
  int ListCount(int id) const override;
  std::string ListItem(int id, int index) const override;
  bool SelectListItem(int id, int index) override;
  int ListSelection(int id) const override;
  void SetText(int id, const std::string& text) override { controls[id].text = text; }
  std::string Text(int id) const override;
  void SetFocus(int id) override { focus = id; }
  int Focus() const override { return focus; }
  void StartTimer(int id, int milliseconds) override { timers[id] = milliseconds; }
  void StopTimer(int id) override { timers.erase(id); }
  void ShowMessage(const std::string& caption, const std::string& text) override {
    messages.push_back({caption, text});
  }

  std::map<int, Control> controls;
  std::map<int, int> timers;  // id -> period
  std::vector<Message> messages;
  int focus = 0;
  bool visible = true;

 private:
  const Control* Find(int id) const;
};

}  // namespace host
