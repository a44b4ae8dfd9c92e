/*
 * Keeps dialog controls in a map by id, with no window behind them. The queries here go through
 * Find and leave the map unchanged, answering with a default for an unknown id. The operations
 * that change a control index the map directly, which creates the control on first use.
 */
#include "host/dialog_pages.h"

namespace host {

const MemoryDialogPage::Control* MemoryDialogPage::Find(int id) const {
  auto it = controls.find(id);
  return it == controls.end() ? nullptr : &it->second;
}

bool MemoryDialogPage::IsChecked(int id) const {
  const Control* c = Find(id);
  return c && c->checked;
}

void MemoryDialogPage::CheckRadio(int first, int last, int id) {
  // Only controls already in the map are cleared; the chosen one is created if needed, even when
  // its id lies outside the range.
  for (auto& [key, control] : controls) {
    if (key >= first && key <= last) control.checked = false;
  }
  controls[id].checked = true;
}

bool MemoryDialogPage::IsEnabled(int id) const {
  const Control* c = Find(id);
  // An unknown control counts as enabled, matching the default of a new Control.
  return !c || c->enabled;
}

void MemoryDialogPage::ClearList(int id) {
  controls[id].items.clear();
  // The old index would point into a list that is now empty.
  controls[id].selection = -1;
}

int MemoryDialogPage::AddListItem(int id, const std::string& text) {
  controls[id].items.push_back(text);
  return static_cast<int>(controls[id].items.size()) - 1;
}

int MemoryDialogPage::ListCount(int id) const {
  const Control* c = Find(id);
  return c ? static_cast<int>(c->items.size()) : 0;
}

std::string MemoryDialogPage::ListItem(int id, int index) const {
  const Control* c = Find(id);
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return {};
  return c->items[static_cast<size_t>(index)];
}

bool MemoryDialogPage::SelectListItem(int id, int index) {
  Control& c = controls[id];
  // A selection outside the list clears it.
  if (index < 0 || index >= static_cast<int>(c.items.size())) {
    c.selection = -1;
    return false;
  }
  c.selection = index;
  return true;
}

int MemoryDialogPage::ListSelection(int id) const {
  const Control* c = Find(id);
  return c ? c->selection : -1;
}

std::string MemoryDialogPage::Text(int id) const {
  const Control* c = Find(id);
  return c ? c->text : std::string();
}

}  // namespace host
