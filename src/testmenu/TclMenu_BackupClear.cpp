/*
 * Clears the credit counters in the library first, then copies and writes them, so the saved
 * record receives the cleared values.
 */
#include "testmenu/TclMenu_BackupClear.h"

#include "arcade/Backup.h"
#include "board/am_credit.h"

void TCL_BackupClearImpl_Demo::clearData() {
  result = 0;
  amCreditClearBookkeeping();
  if (Arcade) CopyCreditBookkeeping(Arcade);
  if (!Arcade || WritePlatformRecord(&Arcade->platformRecords, 7) != 0) {
    result = 2;
    if (Arcade) Arcade->platformRecords.creditRecordDirty = 1;  // the frame's flush tries again
  }
  // Runs even after a failed credit write, whose result 2 stays.
  ResetBookkeeping();
  if (WriteBookkeeping() != 0) result = 2;
}

TclMenu_BackupClear::TclMenu_BackupClear() : TestConfirmPage(L"BACKUP DATA CLEAR", nullptr) { setData(&impl_); }
