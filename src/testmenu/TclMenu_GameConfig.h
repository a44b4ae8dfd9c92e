#pragma once
#include "testmenu/StandInPage.h"

// STAND-IN: replaced by the game assignments page.
class TclMenu_GameConfig : public StandInPage {
 public:
  TclMenu_GameConfig() : StandInPage(L"GAME ASSIGNMENTS") {}
};
