#pragma once
// BACKUP DATA CLEAR: after YES, the credit library's credits and the eight coin and
// credit counters, their copy in the credit record, and the bookkeeping record
// (totals, per-character counts, the ranking table) go back to zero and defaults,
// and both records are written. The settings are not touched.
#include "testmenu/TestConfirmPage.h"

class TCL_BackupClearImpl_Demo : public TclBackupClearMenu::Abstract {
 public:
  void prepare() override { result = 1; }
  // result 0 on success, 2 when a write failed or the backup library is down.
  void clearData() override;
  int getResult() override { return result; }
  int result = 1;
};

class TclMenu_BackupClear : public TestConfirmPage {
 public:
  using TCL_BackupClearItem_Demo = TestConfirmItem;
  TclMenu_BackupClear();
  TCL_BackupClearImpl_Demo& impl() { return impl_; }

 private:
  TCL_BackupClearImpl_Demo impl_;
};
