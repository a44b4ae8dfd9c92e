#pragma once
// The test-menu framework's menus and items.
//
// A menu is a list of items (not owned: whoever makes them deletes them) with a
// cursor that stands only on visible selectable items (link, exit, choice and
// confirm items). Each tick the root (TclTest) hands the open menu one menu word:
//
//   bits 0-5    the switch word as held (right, left, down, up, service, test)
//   bits 8-13   presses: bits on in this tick and off in the previous one
//   bits 16-21  repeat pulses: the tick of a press, then the 60th held tick and
//               every 6th after it
//   bit 26      a menu opened from this one was closed in this tick (onCoExit)
//   bit 27      this menu is being left in this tick (onExit; removed next tick)
//   bit 28      this menu was opened in this tick (onEnter)
//   bit 29      a press of up: cursor to the previous selectable item
//   bit 30      a press of service or down: cursor to the next selectable item
//   bit 31      added for the item under the cursor when the items are ticked
//
// TclMenu::onTick runs onCoExit, onExit and onEnter for bits 26, 27 and 28 in that
// order (entering first puts the cursor on the last selectable item), moves the
// cursor (wrapping), then ticks every item. The item under the cursor decides on a
// press of test (bit 13): a link asks the root to open its page on the next tick, an
// exit item to leave the menu, a choice item steps to its next choice and wraps.
// Nothing is decided while the menu is being left.
//
// Layout on the text grid, from the start position the root is given:
//   - the title's lines, centred on the screen, from the start row, then a blank row;
//   - every other visible item below, one row per line: a selectable item at the
//     start column + 4 with "->" in front while under the cursor and two blanks
//     otherwise; choice items show their value kValueColumn columns further;
//     messages centred; blank rows empty; hidden items take no row;
//   - the guide's lines, centred, on the fourth and third rows from the bottom.
// Colours: title yellow, items white, the cursor item red, messages red, guide green.
#include <cstdint>
#include <string>
#include <vector>

#include "testmenu/tcl_draw.h"

// The switch word's bits.
constexpr uint32_t kTclRight = 0x01;
constexpr uint32_t kTclLeft = 0x02;
constexpr uint32_t kTclDown = 0x04;
constexpr uint32_t kTclUp = 0x08;
constexpr uint32_t kTclService = 0x10;
constexpr uint32_t kTclTest = 0x20;
constexpr uint32_t kTclSwitchMask = 0x3F;
// The menu word's fields and bits.
constexpr int kTclPressShift = 8;
constexpr int kTclRepeatShift = 16;
constexpr uint32_t kTclTestPress = kTclTest << kTclPressShift;
constexpr uint32_t kTclWordCoExit = 1u << 26;
constexpr uint32_t kTclWordExit = 1u << 27;
constexpr uint32_t kTclWordEnter = 1u << 28;
constexpr uint32_t kTclWordCursorPrev = 1u << 29;
constexpr uint32_t kTclWordCursorNext = 1u << 30;
constexpr uint32_t kTclWordCursorItem = 1u << 31;

constexpr uint32_t kTclTitleColour = TclColor(255, 255, 0);
constexpr uint32_t kTclItemColour = TclColor(255, 255, 255);
constexpr uint32_t kTclCursorColour = TclColor(255, 64, 64);
constexpr uint32_t kTclMessageColour = TclColor(255, 64, 64);
constexpr uint32_t kTclGuideColour = TclColor(64, 255, 64);

class TclMenu;

// A page's data object: told when its page is entered and left.
class TclPageData {
 public:
  virtual ~TclPageData() = default;
  virtual void onEnterPage() {}
  virtual void onLeavePage() {}
};

class TclItem {
 public:
  enum class Place { Top, Body, Bottom };

  explicit TclItem(std::string key, int lines = 1);
  virtual ~TclItem() = default;

  const std::string& key() const { return key_; }
  bool visible() const { return visible_; }
  void show() { visible_ = true; }
  void hide() { visible_ = false; }
  virtual bool selectable() const { return false; }
  virtual Place place() const { return Place::Body; }

  // The item's text lines (one for most items).
  int lineCount() const { return static_cast<int>(lines_.size()); }
  const std::wstring& text(int line = 0) const;
  void setText(std::wstring text, int line = 0);
  // Through the locale's converter (empty without one).
  void setTextUtf8(const std::string& text, int line = 0);
  void setTextResource(int id, int line = 0);

  // Rows the item takes on the page.
  virtual int rows() const { return visible_ ? lineCount() : 0; }

  virtual void onTick(uint32_t word);
  virtual void onDecide() {}
  virtual void onRender(TclDraw* draw, TclPos pos, bool underCursor);

  TclMenu* menu() const { return menu_; }
  void setMenu(TclMenu* menu) { menu_ = menu; }

 protected:
  std::string key_;
  std::vector<std::wstring> lines_;
  bool visible_ = true;
  TclMenu* menu_ = nullptr;
};

// The page's heading: up to two lines.
class TclTitleItem : public TclItem {
 public:
  TclTitleItem(std::string key, std::wstring line1, std::wstring line2 = {});
  Place place() const override { return Place::Top; }
  int rows() const override;
  void onRender(TclDraw* draw, TclPos pos, bool underCursor) override;
};

// Opens another page when decided.
class TclLinkItem : public TclItem {
 public:
  TclLinkItem(std::string key, std::wstring label, TclMenu* target);
  bool selectable() const override { return true; }
  void onDecide() override;
  TclMenu* target() const { return target_; }

 private:
  TclMenu* target_;
};

// Leaves the page when decided.
class TclExitItem : public TclItem {
 public:
  TclExitItem(std::string key, std::wstring label);
  bool selectable() const override { return true; }
  void onDecide() override;
};

// The help lines at the bottom. Once armed, a press of test leaves the page.
class TclGuideItem : public TclItem {
 public:
  TclGuideItem(std::string key, std::wstring line1, std::wstring line2 = {});
  Place place() const override { return Place::Bottom; }
  void onTick(uint32_t word) override;
  void onRender(TclDraw* draw, TclPos pos, bool underCursor) override;
  void arm(bool on) { armed_ = on; }
  bool armed() const { return armed_; }

 private:
  bool armed_ = false;
};

// An empty row.
class TclBlankItem : public TclItem {
 public:
  explicit TclBlankItem(std::string key);
  void onRender(TclDraw*, TclPos, bool) override {}
};

// A line of information, not selectable.
class TclMessageItem : public TclItem {
 public:
  TclMessageItem(std::string key, std::wstring text);
  void onRender(TclDraw* draw, TclPos pos, bool underCursor) override;
};

// A label with a list of choices; deciding steps to the next choice, wrapping.
class TclToggleItem : public TclItem {
 public:
  static constexpr int kValueColumn = 20;

  TclToggleItem(std::string key, std::wstring label, std::vector<std::wstring> choices);
  bool selectable() const override { return true; }
  void onDecide() override;
  void onRender(TclDraw* draw, TclPos pos, bool underCursor) override;

  int choiceCount() const { return static_cast<int>(choices_.size()); }
  const std::wstring& choice(int i) const { return choices_[static_cast<size_t>(i)]; }
  int index() const { return index_; }
  // Clamped to the choices; does not mark the item changed.
  void setIndex(int index);
  // Set once the item was decided since the mark was last cleared.
  bool changed() const { return changed_; }
  void clearChanged() { changed_ = false; }
  void setValueColumn(int column) { valueColumn_ = column; }
  int valueColumn() const { return valueColumn_; }
  void setStyle(int style) { style_ = style; }
  int style() const { return style_; }

 private:
  std::vector<std::wstring> choices_;
  int index_ = 0;
  bool changed_ = false;
  int valueColumn_ = kValueColumn;
  int style_ = 0;
};

class TclMenu {
 public:
  TclMenu() = default;
  virtual ~TclMenu() = default;
  TclMenu(const TclMenu&) = delete;
  TclMenu& operator=(const TclMenu&) = delete;

  // The framework's menu tick (see above); pages that override it pass the word on.
  virtual void onTick(uint32_t word);
  virtual void onEnter() {}
  virtual void onExit() {}
  virtual void onCoExit() {}
  virtual void onRender(TclDraw* draw, TclPos start);
  // Texts through the locale's converter.
  virtual std::wstring textFromUtf8(const std::string& text) const;
  virtual std::wstring textFromResource(int id) const;

  // Items, in screen order. Null items are ignored.
  void addItem(TclItem* item);
  void insertItem(size_t index, TclItem* item);
  // Puts `replacement` where `item` was; false when `item` is not on the page.
  bool replaceItem(TclItem* item, TclItem* replacement);
  bool removeItem(TclItem* item);
  const std::vector<TclItem*>& items() const { return items_; }
  TclItem* findItem(const std::string& key) const;
  TclTitleItem* titleItem() const;
  // The title's lines joined with " / ".
  std::wstring title() const;

  TclItem* cursorItem() const { return cursor_; }
  // Null, hidden or unselectable items are refused.
  bool setCursor(TclItem* item);
  void setCursorToLast();
  // To the next (+1) or previous (-1) selectable item, wrapping.
  void moveCursor(int step);

  // Made by items; the root acts on them after the tick.
  void requestOpen(TclMenu* page) { openRequest_ = page; }
  void requestLeave();
  // From onExit: the menu stays open after all.
  void cancelLeave() { leaveState_ = 0; }
  TclMenu* takeOpenRequest();
  // 0 not leaving, 1 asked to leave in this tick, 2 told (onExit ran).
  int leaveState() const { return leaveState_; }
  void setLeaveState(int state) { leaveState_ = state; }

 private:
  bool canHoldCursor(const TclItem* item) const;

  std::vector<TclItem*> items_;
  TclItem* cursor_ = nullptr;
  TclMenu* openRequest_ = nullptr;
  int leaveState_ = 0;
};
