/*
 * Runs the confirm flow by replacing the base page's YES item with one that clears at most once
 * per visit. Deciding YES calls backupClear, which runs the data object's clear and marks it as
 * pending. The following ticks fetch the result, and TEST is armed as the way out once it is
 * final.
 */
#include "testmenu/TestConfirmPage.h"

void TestConfirmItem::onDecide() {
  if (decided_ || !page_) return;
  decided_ = true;
  page_->backupClear();
  setText(L"COMPLETED");
}

void TestConfirmItem::showResult(int result) {
  if (result == 0) setText(L"COMPLETED");
  else if (result == 2) setText(L"CLEAR ERROR");
}

TestConfirmPage::TestConfirmPage(const wchar_t* title, Abstract* data) : TclBackupClearMenu(nullptr), confirm_(this) {
  setData(data);
  replaceItem(&yesItem(), &confirm_);
  setTitle(title);
}

void TestConfirmPage::onTick(uint32_t word) {
  if (cleared_) {
    // Without a data object the outcome counts as an error. Result 1 means not finished, so the
    // question is asked again on the next tick.
    const int r = data_ ? data_->getResult() : 2;
    confirm_.showResult(r);
    if (r != 1) {
      guideItem().arm(true);
      guideItem().show();
      cleared_ = false;
    }
  }
  TclBackupClearMenu::onTick(word);
}

void TestConfirmPage::onEnter() {
  if (data_) data_->prepare();
  cleared_ = false;
  blankItem().hide();
  noItem().show();
  confirm_.resetItem();
  confirm_.setText(L"YES (CLEAR)");
  noItem().setText(L"NO (CANCEL)");
  guideItem().setText(L"SELECT WITH SERVICE BUTTON", 0);
  guideItem().setText(L"AND PRESS TEST BUTTON", 1);
  guideItem().arm(false);
  guideItem().show();
  setCursorToLast();
}

void TestConfirmPage::backupClear() {
  if (data_) data_->clearData();
  cleared_ = true;
  guideItem().setText(exitGuideText(), 0);
  guideItem().setText(L"", 1);
  guideItem().hide();
  noItem().hide();
  blankItem().show();
}
