#pragma once
#include "testmenu/StandInPage.h"

// STAND-IN: replaced by the backup data clear page.
class TclMenu_BackupClear : public StandInPage {
 public:
  TclMenu_BackupClear() : StandInPage(L"BACKUP DATA CLEAR") {}
};
