/*
 * Shows read-only pages in sequence. The holder opens the page at its index; when that page
 * closes, onCoExit steps to the next or leaves after the last. Each page pulls its row values by
 * key from the data object on entry and asks to leave on a press of test.
 */
#include "testmenu/tcl_bookkeeping.h"

#include <new>

void TclContinuousMenu::addPage(TclMenu* page) {
  if (page) pages_.push_back(page);
}

void TclContinuousMenu::onEnter() {
  index_ = 0;
  if (pages_.empty()) requestLeave();
  else requestOpen(pages_[0]);
}

void TclContinuousMenu::onCoExit() {
  ++index_;
  if (index_ < pages_.size()) requestOpen(pages_[index_]);
  else requestLeave();
}

void TclContinuousMenu::onRender(TclDraw* draw, TclPos start) {
  if (pages_.empty()) return;
  // Once the last page has closed, index_ equals the page count, so it is held to the last page:
  // of 3 pages, index 3 draws pages_[2].
  pages_[index_ < pages_.size() ? index_ : pages_.size() - 1]->onRender(draw, start);
}

TclBookkeepingRow::TclBookkeepingRow(std::string key, std::wstring label, std::wstring value)
    : TclItem(std::move(key)), value_(std::move(value)) {
  setText(std::move(label));
}

void TclBookkeepingRow::setLayout(int alignment, int blockWidth, int valueWidth, int style) {
  alignment_ = alignment;
  blockWidth_ = blockWidth;
  valueWidth_ = valueWidth;
  style_ = style;
}

void TclBookkeepingRow::onRender(TclDraw* draw, TclPos pos, bool) {
  if (!draw) return;
  // With 55 columns and a block of 18 the label starts at column (55 - 18) / 2 = 18; the value
  // below uses the same column, measured from the right edge by alignment 2.
  const int first = alignment_ == 1 ? (draw->getColumns() - blockWidth_) / 2 : pos.column;
  draw->drawItemText({first, pos.row}, text(), kTclItemColour, 0, 0);
  draw->drawItemText({first, pos.row}, value_, kTclItemColour, 2, 0);
}

TclBookkeepingMenu::PageMenu::PageMenu(Abstract* data)
    : data_(data), title_("TITLE", L""), guide_("GUIDE", L"") {
  addItem(&title_);
  addItem(&guide_);
}

TclBookkeepingMenu::PageMenu::~PageMenu() {
  // Only the rows come from new, in addRow; the title and guide are members.
  for (TclBookkeepingRow* r : rows_) delete r;
}

void TclBookkeepingMenu::PageMenu::setGuide(std::wstring line1, std::wstring line2) {
  guide_.setText(std::move(line1), 0);
  guide_.setText(std::move(line2), 1);
}

TclBookkeepingRow* TclBookkeepingMenu::PageMenu::addRow(const std::string& key, const std::wstring& label,
                                                        const std::wstring& value) {
  auto* row = new (std::nothrow) TclBookkeepingRow(key, label, value);
  if (!row) return nullptr;
  // Before the guide, after the rows made before.
  insertItem(items().size() - 1, row);
  rows_.push_back(row);
  return row;
}

void TclBookkeepingMenu::PageMenu::onEnter() {
  if (data_) data_->onEnterPage();
  for (TclBookkeepingRow* r : rows_) {
    // Without a data object the rows keep the values they had.
    if (data_) r->setValue(data_->getPageValue(r->key()));
  }
  setCursorToLast();
}

void TclBookkeepingMenu::PageMenu::onExit() {
  if (data_) data_->onLeavePage();
}

void TclBookkeepingMenu::PageMenu::onTick(uint32_t word) {
  TclMenu::onTick(word);
  if ((word & kTclTestPress) && !(word & kTclWordExit)) requestLeave();
}
