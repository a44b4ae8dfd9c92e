#pragma once
#include "testmenu/StandInPage.h"

// STAND-IN: replaced by the input test page.
class TclMenu_InputTest : public StandInPage {
 public:
  TclMenu_InputTest() : StandInPage(L"INPUT TEST") {}
};
