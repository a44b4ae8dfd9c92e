/*
 * Builds the input test page around fixed title, message, information and guide items, with the
 * game's rows kept just above the guide; the data object picks the visible rows on entry, and the
 * page's own tick handles leaving.
 */
#include "testmenu/tcl_input_test.h"

TclInputTestMenu::InputTestDItem::InputTestDItem(std::string key, std::wstring label, int columns)
    : TclItem(std::move(key)), states_(static_cast<size_t>(columns > 0 ? columns : 0), 0) {
  setText(std::move(label));
}

void TclInputTestMenu::InputTestDItem::onRender(TclDraw* draw, TclPos pos, bool) {
  if (draw) draw->drawItemText(pos, text(), kTclItemColour, 0, 0);
}

void TclInputTestMenu::InputTestDItem::setState(int column, int value) {
  if (column >= 0 && column < columns()) states_[static_cast<size_t>(column)] = value;
}

int TclInputTestMenu::InputTestDItem::state(int column) const {
  return column >= 0 && column < columns() ? states_[static_cast<size_t>(column)] : 0;
}

TclInputTestMenu::TclInputTestMenu(Abstract* data)
    : data_(data),
      title_("TITLE", L""),
      message_("MESSAGE", L""),
      info_{TclMessageItem("INFO1", L""), TclMessageItem("INFO2", L"")},
      guide_("GUIDE", L"PRESS TEST BUTTON TO EXIT") {
  addItem(&title_);
  addItem(&message_);
  addItem(&info_[0]);
  addItem(&info_[1]);
  addItem(&guide_);
  message_.hide();
}

void TclInputTestMenu::addRow(InputTestDItem* row) {
  if (!row) return;
  // The guide is added last, so inserting at size - 1 keeps it there: with five items the first
  // row gets index 4.
  insertItem(items().size() - 1, row);
  rows_.push_back(row);
}

void TclInputTestMenu::onEnter() {
  for (InputTestDItem* r : rows_) {
    if (!data_ || data_->isRowShown(r->key())) r->show();
    else r->hide();
  }
}

void TclInputTestMenu::onExit() {
  if (data_) data_->onLeavePage();
}

void TclInputTestMenu::onTick(uint32_t word) {
  TclMenu::onTick(word);
  // A cancelLeave in onExit resets the leave state, so without the exit test a press in that tick
  // would ask again.
  if ((word & kTclTestPress) && !(word & kTclWordExit)) requestLeave();
}
