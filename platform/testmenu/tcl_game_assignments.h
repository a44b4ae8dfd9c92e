#pragma once
// The framework's settings page: a title, choice items, EXIT and the guide. Its data
// object gives each choice item's index on entering the page and takes the index of
// every item changed during the visit on leaving it.
#include <memory>
#include <string>
#include <vector>

#include "testmenu/tcl_menu.h"

class TclGameAssignmentsMenu : public TclMenu {
 public:
  class Abstract : public TclPageData {
   public:
    virtual void setValue(const std::string& key, int index) = 0;
    virtual int getValue(const std::string& key) = 0;
  };

  explicit TclGameAssignmentsMenu(Abstract* data = nullptr);
  ~TclGameAssignmentsMenu() override;

  void setData(Abstract* data) { data_ = data; }
  Abstract* data() const { return data_; }
  void setTitle(std::wstring title) { title_.setText(std::move(title)); }
  TclTitleItem& titleItem() { return title_; }
  TclExitItem& exitItem() { return exit_; }
  TclGuideItem& guideItem() { return guide_; }

  // A choice item placed after the title and the choice items made before it; the
  // label is padded with blanks to labelWidth + 1 characters, each choice to
  // choiceWidth. The page owns it.
  TclToggleItem* addChoiceItem(const std::string& key, const std::wstring& label,
                               const std::vector<std::wstring>& choices, int labelWidth, int choiceWidth);
  const std::vector<TclToggleItem*>& choiceItems() const { return choices_; }
  // Puts an item directly after the last choice item.
  void insertAfterChoices(TclItem* item);

  // Entering: the data object's onEnterPage, every choice item's index from getValue
  // (clamped), the cursor on the last selectable item.
  void onEnter() override;
  // Leaving: setValue for every changed choice item, the marks cleared, then the data
  // object's onLeavePage.
  void onExit() override;

 private:
  Abstract* data_;
  TclTitleItem title_;
  TclExitItem exit_;
  TclGuideItem guide_;
  std::vector<TclToggleItem*> choices_;
};
