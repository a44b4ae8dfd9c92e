/*
 * Edits settings through toggle items that share their keys with the data object. Entering the
 * page loads each toggle's index from the data; leaving it writes back the changed ones. The
 * toggles sit between the title and the items that follow, in the order they were added.
 */
#include "testmenu/tcl_game_assignments.h"

#include <algorithm>
#include <new>

namespace {
// Fills with blanks up to `width`; longer text is kept whole, not cut.
std::wstring Padded(const std::wstring& text, int width) {
  std::wstring out = text;
  if (static_cast<int>(out.size()) < width) out.append(static_cast<size_t>(width) - out.size(), L' ');
  return out;
}
}  // namespace

TclGameAssignmentsMenu::TclGameAssignmentsMenu(Abstract* data)
    : data_(data),
      title_("TITLE", L""),
      exit_("EXIT", L"EXIT"),
      guide_("GUIDE", L"SELECT WITH SERVICE BUTTON", L"AND PRESS TEST BUTTON") {
  addItem(&title_);
  addItem(&exit_);
  addItem(&guide_);
  setCursorToLast();
}

TclGameAssignmentsMenu::~TclGameAssignmentsMenu() {
  for (TclToggleItem* t : choices_) delete t;
}

TclToggleItem* TclGameAssignmentsMenu::addChoiceItem(const std::string& key, const std::wstring& label,
                                                     const std::vector<std::wstring>& choices, int labelWidth,
                                                     int choiceWidth) {
  std::vector<std::wstring> padded;
  for (const std::wstring& c : choices) padded.push_back(Padded(c, choiceWidth));
  // The extra column leaves at least one blank between a label of up to labelWidth characters and
  // its choice.
  auto* item = new (std::nothrow) TclToggleItem(key, Padded(label, labelWidth + 1), std::move(padded));
  if (!item) return nullptr;
  // After the title and the choice items before it.
  const auto& list = items();
  size_t at = 0;
  // The last choice item, or the title when there is none, marks the place: the first choice goes
  // in at index 1, the second at 2.
  TclItem* last = choices_.empty() ? static_cast<TclItem*>(&title_) : choices_.back();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == last) at = i + 1;
  }
  insertItem(at, item);
  choices_.push_back(item);
  return item;
}

// The item is not entered in choices_, so the destructor does not delete it, and a choice added
// later still lands before it.
void TclGameAssignmentsMenu::insertAfterChoices(TclItem* item) {
  const auto& list = items();
  TclItem* last = choices_.empty() ? static_cast<TclItem*>(&title_) : choices_.back();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == last) {
      insertItem(i + 1, item);
      return;
    }
  }
  addItem(item);
}

void TclGameAssignmentsMenu::onEnter() {
  if (data_) data_->onEnterPage();
  for (TclToggleItem* t : choices_) {
    if (data_) t->setIndex(data_->getValue(t->key()));
  }
  setCursorToLast();
}

void TclGameAssignmentsMenu::onExit() {
  for (TclToggleItem* t : choices_) {
    // Changed values are handed over before onLeavePage, so the data object has them all by then.
    if (t->changed() && data_) data_->setValue(t->key(), t->index());
    t->clearChanged();
  }
  if (data_) data_->onLeavePage();
}
