/*
 * Runs and draws the pages of the test menu. A menu word enters at TclMenu::onTick, which calls
 * the page hooks, moves the cursor and hands the word to the items; the one under the cursor also
 * gets bit 31, which lets a press of test decide it. Items act back through menu_, set on
 * insertion, by leaving an open or leave request on their menu for the root to collect. Drawing
 * walks the same list three times, by place: top, body, bottom.
 */
#include "testmenu/tcl_menu.h"

#include <algorithm>

#include "testmenu/tcl_locale.h"

namespace {
constexpr int kItemIndent = 4;      // columns from the start column to the cursor mark
constexpr int kGuideFromBottom = 4;  // the guide's first row, counted from the bottom
// Returned by reference for a line out of range, so it has to outlive the call; a local would
// dangle.
const std::wstring kNoText;
}  // namespace

// ---- items ----

TclItem::TclItem(std::string key, int lines) : key_(std::move(key)), lines_(static_cast<size_t>(std::max(lines, 1))) {}

const std::wstring& TclItem::text(int line) const {
  if (line < 0 || line >= lineCount()) return kNoText;
  return lines_[static_cast<size_t>(line)];
}

void TclItem::setText(std::wstring text, int line) {
  if (line < 0 || line >= lineCount()) return;
  lines_[static_cast<size_t>(line)] = std::move(text);
}

void TclItem::setTextUtf8(const std::string& text, int line) { setText(TclLocale::instance().fromUtf8(text), line); }

void TclItem::setTextResource(int id, int line) { setText(TclLocale::instance().fromResource(id), line); }

void TclItem::onTick(uint32_t word) {
  if ((word & kTclWordCursorItem) && (word & kTclTestPress) && !(word & kTclWordExit)) onDecide();
}

void TclItem::onRender(TclDraw* draw, TclPos pos, bool underCursor) {
  if (!draw) return;
  const TclPos at{pos.column + kItemIndent, pos.row};
  // Both marks are two characters wide, so the text does not shift when the cursor comes or goes.
  const std::wstring mark = selectable() ? (underCursor ? L"->" : L"  ") : L"  ";
  draw->drawItemText(at, mark + text(), underCursor ? kTclCursorColour : kTclItemColour, 0, 0);
}

TclTitleItem::TclTitleItem(std::string key, std::wstring line1, std::wstring line2) : TclItem(std::move(key), 2) {
  setText(std::move(line1), 0);
  setText(std::move(line2), 1);
}

int TclTitleItem::rows() const {
  if (!visible_) return 0;
  return text(1).empty() ? 1 : 2;
}

void TclTitleItem::onRender(TclDraw* draw, TclPos pos, bool) {
  if (!draw) return;
  for (int i = 0; i < rows(); ++i) draw->drawItemText({pos.column, pos.row + i}, text(i), kTclTitleColour, 1, 0);
}

TclLinkItem::TclLinkItem(std::string key, std::wstring label, TclMenu* target)
    : TclItem(std::move(key)), target_(target) {
  setText(std::move(label));
}

void TclLinkItem::onDecide() {
  if (menu_ && target_) menu_->requestOpen(target_);
}

TclExitItem::TclExitItem(std::string key, std::wstring label) : TclItem(std::move(key)) { setText(std::move(label)); }

void TclExitItem::onDecide() {
  if (menu_) menu_->requestLeave();
}

TclGuideItem::TclGuideItem(std::string key, std::wstring line1, std::wstring line2) : TclItem(std::move(key), 2) {
  setText(std::move(line1), 0);
  setText(std::move(line2), 1);
}

void TclGuideItem::onTick(uint32_t word) {
  // Needs no cursor bit, unlike TclItem::onTick, because the guide is not selectable and could
  // never receive it.
  if (armed_ && visible_ && menu_ && (word & kTclTestPress) && !(word & kTclWordExit)) menu_->requestLeave();
}

void TclGuideItem::onRender(TclDraw* draw, TclPos pos, bool) {
  if (!draw) return;
  for (int i = 0; i < lineCount(); ++i) draw->drawItemText({pos.column, pos.row + i}, text(i), kTclGuideColour, 1, 0);
}

TclBlankItem::TclBlankItem(std::string key) : TclItem(std::move(key)) {}

TclMessageItem::TclMessageItem(std::string key, std::wstring text) : TclItem(std::move(key)) {
  setText(std::move(text));
}

void TclMessageItem::onRender(TclDraw* draw, TclPos pos, bool) {
  if (draw) draw->drawItemText(pos, text(), kTclMessageColour, 1, 0);
}

TclToggleItem::TclToggleItem(std::string key, std::wstring label, std::vector<std::wstring> choices)
    : TclItem(std::move(key)), choices_(std::move(choices)) {
  setText(std::move(label));
}

void TclToggleItem::setIndex(int index) {
  const int n = choiceCount();
  // With three choices 7 becomes 2 and -1 becomes 0. An empty list is split off because std::clamp
  // requires a low bound not above the high one.
  index_ = n == 0 ? 0 : std::clamp(index, 0, n - 1);
}

void TclToggleItem::onDecide() {
  const int n = choiceCount();
  if (n == 0) return;
  index_ = (index_ + 1) % n;
  // Stays set even when further presses wrap back to the index the item started from.
  changed_ = true;
}

void TclToggleItem::onRender(TclDraw* draw, TclPos pos, bool underCursor) {
  TclItem::onRender(draw, pos, underCursor);
  if (!draw || choices_.empty()) return;
  const TclPos at{pos.column + kItemIndent + valueColumn_, pos.row};
  // The unchecked lookup holds because index_ starts at 0 and both setIndex and onDecide keep it
  // below the count.
  draw->drawItemText(at, choice(index_), underCursor ? kTclCursorColour : kTclItemColour, 0, 0);
}

// ---- menus ----

void TclMenu::onTick(uint32_t word) {
  if (word & kTclWordCoExit) onCoExit();
  if (word & kTclWordExit) onExit();
  if (word & kTclWordEnter) {
    // Done before onEnter so that a page can place the cursor itself there. The choice rests on
    // which items are visible at this point, not on what onEnter shows or hides.
    setCursorToLast();
    onEnter();
  }
  if (!(word & kTclWordExit)) {
    if (word & kTclWordCursorPrev) moveCursor(-1);
    if (word & kTclWordCursorNext) moveCursor(+1);
  }
  // An item may change the list when decided; tick a copy.
  const std::vector<TclItem*> items = items_;
  // Read once, so an item that moves the cursor while ticking cannot make a second item decide on
  // the same press. The copied list holds bare pointers: an item removed during the loop must not
  // be deleted until it ends.
  TclItem* cursor = cursor_;
  for (TclItem* item : items) item->onTick(item == cursor ? word | kTclWordCursorItem : word & ~kTclWordCursorItem);
}

void TclMenu::onRender(TclDraw* draw, TclPos start) {
  if (!draw) return;
  int row = start.row;
  for (TclItem* item : items_) {
    if (!item->visible() || item->place() != TclItem::Place::Top) continue;
    item->onRender(draw, {start.column, row}, false);
    // The extra row is the blank one: a one-line title at row 2 puts the next item at row 4.
    row += item->rows() + 1;
  }
  for (TclItem* item : items_) {
    if (!item->visible() || item->place() != TclItem::Place::Body) continue;
    item->onRender(draw, {start.column, row}, item == cursor_);
    row += item->rows();
  }
  // Counted from the bottom, whatever the length of the body: on 30 rows the guide starts at row
  // 26.
  const int guideRow = draw->getRows() - kGuideFromBottom;
  for (TclItem* item : items_) {
    if (!item->visible() || item->place() != TclItem::Place::Bottom) continue;
    item->onRender(draw, {start.column, guideRow}, false);
  }
}

std::wstring TclMenu::textFromUtf8(const std::string& text) const { return TclLocale::instance().fromUtf8(text); }

std::wstring TclMenu::textFromResource(int id) const { return TclLocale::instance().fromResource(id); }

void TclMenu::addItem(TclItem* item) { insertItem(items_.size(), item); }

void TclMenu::insertItem(size_t index, TclItem* item) {
  if (!item) return;
  item->setMenu(this);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), item);
}

bool TclMenu::replaceItem(TclItem* item, TclItem* replacement) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end() || !replacement) return false;
  replacement->setMenu(this);
  *it = replacement;
  // The cursor follows to the new item if that can hold it; otherwise no item has the cursor until
  // it is next set or moved.
  if (cursor_ == item) cursor_ = canHoldCursor(replacement) ? replacement : nullptr;
  return true;
}

bool TclMenu::removeItem(TclItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return false;
  items_.erase(it);
  // The owner may delete the item now, so the cursor must not keep pointing to it. It does not
  // pass to a neighbour.
  if (cursor_ == item) cursor_ = nullptr;
  return true;
}

TclItem* TclMenu::findItem(const std::string& key) const {
  for (TclItem* item : items_) {
    if (item->key() == key) return item;
  }
  return nullptr;
}

TclTitleItem* TclMenu::titleItem() const {
  for (TclItem* item : items_) {
    if (auto* t = dynamic_cast<TclTitleItem*>(item)) return t;
  }
  return nullptr;
}

std::wstring TclMenu::title() const {
  const TclTitleItem* t = titleItem();
  if (!t) return {};
  std::wstring out = t->text(0);
  if (!t->text(1).empty()) out += L" / " + t->text(1);
  return out;
}

bool TclMenu::canHoldCursor(const TclItem* item) const {
  return item && item->visible() && item->selectable();
}

bool TclMenu::setCursor(TclItem* item) {
  if (!canHoldCursor(item) || std::find(items_.begin(), items_.end(), item) == items_.end()) return false;
  cursor_ = item;
  return true;
}

void TclMenu::setCursorToLast() {
  cursor_ = nullptr;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (canHoldCursor(*it)) {
      cursor_ = *it;
      return;
    }
  }
}

void TclMenu::moveCursor(int step) {
  const int n = static_cast<int>(items_.size());
  if (n == 0) return;
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (items_[static_cast<size_t>(i)] == cursor_) at = i;
  }
  if (at < 0) {
    // No cursor yet: forwards starts before the first item, backwards after the last.
    at = step > 0 ? -1 : n;
  }
  // The remainder keeps the sign in C++, hence the second one: with n = 5, at = 0 and step = -1,
  // -1 % 5 is -1, and adding 5 gives 4. Running k up to n lets the search come back to the current
  // item, so a lone selectable item keeps the cursor.
  for (int k = 1; k <= n; ++k) {
    int i = ((at + step * k) % n + n) % n;
    if (canHoldCursor(items_[static_cast<size_t>(i)])) {
      cursor_ = items_[static_cast<size_t>(i)];
      return;
    }
  }
}

void TclMenu::requestLeave() {
  // Only from state 0: a repeated request must not pull a menu already told to leave back to 1,
  // which would run onExit again.
  if (leaveState_ == 0) leaveState_ = 1;
}

TclMenu* TclMenu::takeOpenRequest() {
  // Cleared on reading, so one request opens its page once.
  TclMenu* page = openRequest_;
  openRequest_ = nullptr;
  return page;
}
