#pragma once
#include "testmenu/StandInPage.h"

// STAND-IN: replaced by the bookkeeping pages.
class TclMenu_Bookkeeping : public StandInPage {
 public:
  TclMenu_Bookkeeping() : StandInPage(L"BOOKKEEPING") {}
};
