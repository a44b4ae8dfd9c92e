#pragma once
// What the DEFAULT SETTING and BACKUP DATA CLEAR pages share: the confirm flow.
// Entered: YES offered, the cursor on NO. YES decided: the page's clear runs at once
// and the item reads "COMPLETED". Next tick: the result is shown ("COMPLETED" or
// "CLEAR ERROR"), NO is hidden and the guide "PRESS TEST BUTTON TO EXIT" armed, so
// TEST leaves. YES is decided once per visit.
#include "testmenu/tcl_backup_clear.h"

class TestConfirmItem : public TclBackupClearMenu::BackupClearItem {
 public:
  explicit TestConfirmItem(TclBackupClearMenu* page) : BackupClearItem("YES_ITEM", L"YES (CLEAR)", page) {}
  void onDecide() override;
  // 0 "COMPLETED", 2 "CLEAR ERROR"; any other value keeps the text.
  void showResult(int result) override;
};

class TestConfirmPage : public TclBackupClearMenu {
 public:
  TestConfirmPage(const wchar_t* title, Abstract* data);

  void onTick(uint32_t word) override;
  void onEnter() override;
  void backupClear() override;
  TestConfirmItem& confirmItem() { return confirm_; }

 protected:
  // The guide's first line after a clear.
  virtual std::wstring exitGuideText() const { return L"PRESS TEST BUTTON TO EXIT"; }

 private:
  TestConfirmItem confirm_;
};
