#pragma once
// BOOKKEEPING 1/2 (the coin and credit counters of the credit record) and 2/2 (play
// counts and times of the bookkeeping record), shown one after the other. Values
// are read when a page is entered.
#include <string>

#include "testmenu/tcl_bookkeeping.h"

class TCL_BookKeepingCreditImpl_Demo : public TclBookkeepingMenu::PageMenu::Abstract {
 public:
  // A counter as "%6d"; empty for BLANK, other keys, or without context or converter.
  const std::wstring& getPageValue(const std::string& key) override;

 private:
  std::wstring value_;
};

class TCL_BookKeepingAppImpl_Demo : public TclBookkeepingMenu::PageMenu::Abstract {
 public:
  void onEnterPage() override { makeTimeUnits(); }
  // The unit texts D, H, M, S through the converter.
  void makeTimeUnits();
  // Counts right-aligned in 12 characters, times as "01D 02H 03M 07S"; empty without
  // the record and for other keys.
  const std::wstring& getPageValue(const std::string& key) override;

 private:
  std::wstring value_;
  std::wstring units_[4];
};

class TCL_BookKeepingCreditMenu_Demo : public TclBookkeepingMenu::PageMenu {
 public:
  TCL_BookKeepingCreditMenu_Demo();

 private:
  TCL_BookKeepingCreditImpl_Demo impl_;
};

class TCL_BookKeepingAppMenu_Demo : public TclBookkeepingMenu::PageMenu {
 public:
  TCL_BookKeepingAppMenu_Demo();

 private:
  TCL_BookKeepingAppImpl_Demo impl_;
};

class TclMenu_Bookkeeping : public TclContinuousMenu {
 public:
  TclMenu_Bookkeeping();
  TCL_BookKeepingCreditMenu_Demo& creditPage() { return credit_; }
  TCL_BookKeepingAppMenu_Demo& appPage() { return app_; }

 private:
  TclTitleItem title_{"TITLE", L"BOOKKEEPING"};  // names the holder in the trace
  TCL_BookKeepingCreditMenu_Demo credit_;         // destroyed after 2/2
  TCL_BookKeepingAppMenu_Demo app_;
};

// Hours, minutes and seconds of a count of seconds.
void SplitSeconds(uint32_t seconds, uint32_t* hours, uint32_t* minutes, uint32_t* secs);
// Days, hours, minutes and seconds, each at least two digits and followed by its
// unit, the first three then by a blank.
std::wstring FormatPlayTime(uint32_t hours, uint32_t minutes, uint32_t seconds, const std::wstring units[4]);
