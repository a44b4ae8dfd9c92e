/*
 * Asks for confirmation before a data clear: deciding the YES item latches it and calls the page,
 * which has its data object clear and then marks itself cleared.
 */
#include "testmenu/tcl_backup_clear.h"

TclBackupClearMenu::BackupClearItem::BackupClearItem(std::string key, std::wstring text, TclBackupClearMenu* page)
    : TclItem(std::move(key)), page_(page) {
  setText(std::move(text));
}

void TclBackupClearMenu::BackupClearItem::onDecide() {
  // The latch is set before the call, so a repeated decide does nothing until resetItem drops it.
  if (decided_ || !page_) return;
  decided_ = true;
  page_->backupClear();
}

void TclBackupClearMenu::BackupClearItem::resetItem() {
  decided_ = false;
  setText(L"YES (CLEAR)");
}

TclBackupClearMenu::TclBackupClearMenu(Abstract* data)
    : data_(data),
      title_("TITLE_ITEM", L""),
      yes_("YES_ITEM", L"YES (CLEAR)", this),
      no_("NO_ITEM", L"NO (CANCEL)"),
      blank_("BLANK"),
      empty_{TclBlankItem("EMPTY1"), TclBlankItem("EMPTY2"), TclBlankItem("EMPTY3")},
      guide_("GUIDE", L"SELECT WITH SERVICE BUTTON", L"AND PRESS TEST BUTTON") {
  addItem(&title_);
  addItem(&yes_);
  addItem(&no_);
  addItem(&blank_);
  for (TclBlankItem& e : empty_) addItem(&e);
  addItem(&guide_);
  blank_.hide();
  setCursorToLast();
}

void TclBackupClearMenu::backupClear() {
  // Without a data object nothing is erased, yet the page still counts as cleared.
  if (data_) data_->clearData();
  cleared_ = true;
}
