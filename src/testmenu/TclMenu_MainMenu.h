#pragma once
// The test mode's main page: the game's title, links to the four pages, EXIT and
// the guide. It owns its pages and items; an allocation that fails leaves its item
// or page out.
#include "testmenu/tcl_menu.h"

class TclMenu_InputTest;
class TclMenu_Bookkeeping;
class TclMenu_BackupClear;
class TclMenu_GameConfig;

class TclMenu_MainMenu : public TclMenu {
 public:
  TclMenu_MainMenu();
  // Deletes the pages (input test, bookkeeping, backup clear, game assignments),
  // then the items.
  ~TclMenu_MainMenu() override;

  TclMenu_InputTest* inputTest() const { return inputTest_; }
  TclMenu_Bookkeeping* bookkeeping() const { return bookkeeping_; }
  TclMenu_BackupClear* backupClear() const { return backupClear_; }
  TclMenu_GameConfig* gameConfig() const { return gameConfig_; }

 private:
  TclMenu_InputTest* inputTest_ = nullptr;
  TclMenu_Bookkeeping* bookkeeping_ = nullptr;
  TclMenu_BackupClear* backupClear_ = nullptr;
  TclMenu_GameConfig* gameConfig_ = nullptr;
  TclTitleItem* title_ = nullptr;
  TclLinkItem* linkInput_ = nullptr;
  TclLinkItem* linkBookkeeping_ = nullptr;
  TclLinkItem* linkGameConfig_ = nullptr;
  TclLinkItem* linkBackupClear_ = nullptr;
  TclExitItem* exit_ = nullptr;
  TclGuideItem* guide_ = nullptr;
};
