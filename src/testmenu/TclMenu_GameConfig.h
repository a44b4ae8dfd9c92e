#pragma once
// GAME ASSIGNMENTS: the operator's rules as choices over the settings record, and
// the link to DEFAULT SETTING, which puts the whole record back to its defaults.
// Changes reach the record when the page is left, one write per changed item; a
// write that fails or is refused (backup library down) keeps the page open with
// "SAVE ERROR" shown, the value holding in memory.
#include <string>

#include "testmenu/TestConfirmPage.h"
#include "testmenu/tcl_game_assignments.h"

// The settings behind the item keys.
class TclMenu_GameConfig_Abst : public TclGameAssignmentsMenu::Abstract {
 public:
  void onEnterPage() override { writeFailed_ = false; }
  // Stores the choice (index + 1 for the win counts and the timer speed) when it
  // differs, and writes the record when the backup library started.
  void setValue(const std::string& key, int index) override;
  // The stored value as a choice index; 0 for a key it does not know.
  int getValue(const std::string& key) override;
  // A changed value could not be written since the page was entered.
  bool writeFailed() const { return writeFailed_; }

 private:
  bool writeFailed_ = false;
};

class TclMenu_GameConfig;

// DEFAULT SETTING's data object.
class TCL_GADefaultImpl_Demo : public TclBackupClearMenu::Abstract {
 public:
  void prepare() override {
    done = 0;
    result = 1;
  }
  // Defaults into the record and the record written: result 0 and done on success,
  // else 2.
  void clearData() override;
  int getResult() override { return result; }
  int done = 0;
  int result = 1;
};

class TclMenu_GADefault : public TestConfirmPage {
 public:
  using TCL_BackupClearItem_Demo = TestConfirmItem;
  explicit TclMenu_GADefault(TclMenu_GameConfig* gameConfig);
  // After a completed clear GAME ASSIGNMENTS shows the defaults.
  void onExit() override;
  TCL_GADefaultImpl_Demo& impl() { return impl_; }

 protected:
  // Given as 8-bit text through the converter.
  std::wstring exitGuideText() const override;

 private:
  TCL_GADefaultImpl_Demo impl_;
  TclMenu_GameConfig* gameConfig_;
};

class TclMenu_GameConfig : public TclGameAssignmentsMenu {
 public:
  TclMenu_GameConfig();
  // The DEFAULT SETTING page first, then its link.
  ~TclMenu_GameConfig() override;

  // Every choice item's index from the stored values, without marking it changed.
  void RefreshGameConfigChoices();
  void onEnter() override;
  void onExit() override;

  TclMenu_GameConfig_Abst& abst() { return abst_; }
  TclMenu_GADefault* defaultPage() const { return defaultPage_; }
  TclLinkItem* defaultLink() const { return defaultLink_; }
  TclMessageItem& errorItem() { return error_; }

 private:
  TclMenu_GameConfig_Abst abst_;
  TclMenu_GADefault* defaultPage_ = nullptr;
  TclLinkItem* defaultLink_ = nullptr;
  TclMessageItem error_;
};
