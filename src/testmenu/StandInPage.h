#pragma once
// STAND-IN: replaced by the input test, bookkeeping, game assignments and backup
// clear pages. A page with its title, an EXIT item and the guide, so each link of
// the main page opens and leaves a page.
#include <string>

#include "testmenu/tcl_menu.h"

class StandInPage : public TclMenu {
 public:
  explicit StandInPage(const wchar_t* title)
      : title_("TITLE", title), exit_("EXIT", L"EXIT"), guide_("GUIDE", L"SELECT WITH SERVICE BUTTON",
                                                               L"AND PRESS TEST BUTTON") {
    addItem(&title_);
    addItem(&exit_);
    addItem(&guide_);
    setCursorToLast();
  }

 private:
  TclTitleItem title_;
  TclExitItem exit_;
  TclGuideItem guide_;
};
