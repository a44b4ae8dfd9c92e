/*
 * Builds the main page of the test mode and owns everything on it. Each page is made before its
 * link, because the link takes the page's pointer when it is constructed. The items are then added
 * in display order, which differs from the order of creation.
 */
#include "testmenu/TclMenu_MainMenu.h"

#include "testmenu/TclMenu_BackupClear.h"
#include "testmenu/TclMenu_Bookkeeping.h"
#include "testmenu/TclMenu_GameConfig.h"
#include "testmenu/TclMenu_InputTest.h"
#include "testmenu/TestMode.h"

TclMenu_MainMenu::TclMenu_MainMenu() {
  title_ = MakeTestObject<TclTitleItem>("MAIN_TITLE", L"CORVANE OSTREL RZ", L"GAME TEST MENU");
  inputTest_ = MakeTestObject<TclMenu_InputTest>();
  linkInput_ = MakeTestObject<TclLinkItem>("LINK_INPUT", L"INPUT TEST", inputTest_);
  bookkeeping_ = MakeTestObject<TclMenu_Bookkeeping>();
  linkBookkeeping_ = MakeTestObject<TclLinkItem>("LINK_BOOKKEEPING", L"BOOKKEEPING", bookkeeping_);
  gameConfig_ = MakeTestObject<TclMenu_GameConfig>();
  linkGameConfig_ = MakeTestObject<TclLinkItem>("LINK_GAMECONFIG", L"GAME ASSIGNMENTS", gameConfig_);
  backupClear_ = MakeTestObject<TclMenu_BackupClear>();
  linkBackupClear_ = MakeTestObject<TclLinkItem>("LINK_BACKUP_CLEAR", L"BACKUP DATA CLEAR", backupClear_);
  exit_ = MakeTestObject<TclExitItem>("MAIN_EXIT", L"EXIT");
  guide_ = MakeTestObject<TclGuideItem>("MAIN_GUIDE", L"SELECT WITH SERVICE BUTTON", L"AND PRESS TEST BUTTON");
  // The order of these calls is the order on the page: BOOKKEEPING comes before INPUT TEST
  // although it is made later.
  addItem(title_);
  addItem(linkBookkeeping_);
  addItem(linkInput_);
  addItem(linkGameConfig_);
  addItem(linkBackupClear_);
  addItem(exit_);
  addItem(guide_);
  setCursorToLast();
}

TclMenu_MainMenu::~TclMenu_MainMenu() {
  // A pointer left null by a failed allocation is harmless here, since deleting null does nothing.
  delete inputTest_;
  delete bookkeeping_;
  delete backupClear_;
  delete gameConfig_;
  delete title_;
  delete linkInput_;
  delete linkBookkeeping_;
  delete linkGameConfig_;
  delete linkBackupClear_;
  delete exit_;
  delete guide_;
}
