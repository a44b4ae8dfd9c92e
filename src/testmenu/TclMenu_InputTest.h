#pragma once
// INPUT TEST: for both players whether each direction, the five buttons and START
// are held, and whether SERVICE and TEST are on, refreshed every tick. With an I/O
// node the page is left by SERVICE and TEST held together (button A counts as
// TEST); without one a TEST press alone leaves and "**** NO JVS NODE ****" shows.
#include <string>
#include <vector>

#include "testmenu/tcl_input_test.h"

class TclMenu_InputTest_Abst : public TclInputTestMenu::Abstract {
 public:
  static constexpr int kPlayers = 2;
  // The per-player lists, in this order.
  enum List { kUp, kDown, kRight, kLeft, kBut1, kBut2, kBut3, kBut4, kBut5, kStart, kLists };

  void checkJvsNode() override;
  // The players' held directions, buttons and START, then SERVICE and TEST.
  void readInputs() override;
  int players() override { return kPlayers; }

  int nodePresent = 0;
  int states[kLists][kPlayers] = {};
  int service = 0;
  int test = 0;
};

// The state a row shows in a column: per player for directions, buttons and START
// (the column clamped to the last player), the single state for SERVICE and TEST, 0
// for other keys.
int GetInputTestState(const TclMenu_InputTest_Abst& data, int column, const std::string& key);

class TclMenu_InputTest : public TclInputTestMenu {
 public:
  class TCL_InputTestDItem_Demo : public InputTestDItem {
   public:
    TCL_InputTestDItem_Demo(std::string key, std::wstring label, std::wstring on, std::wstring off, int columns);
    // The label, then each column's text from grid column 10 on.
    void onRender(TclDraw* draw, TclPos pos, bool underCursor) override;
    void setOnTextResource(int id);
    void setOffTextResource(int id);
  };

  TclMenu_InputTest();
  ~TclMenu_InputTest() override;

  void onTick(uint32_t word) override;
  void onEnter() override;

  TclMenu_InputTest_Abst& abst() { return abst_; }
  TCL_InputTestDItem_Demo* row(const std::string& key) const;

 private:
  void AddInputTestRow(const char* key, const wchar_t* label, const wchar_t* on, const wchar_t* off, int columns);

  TclMenu_InputTest_Abst abst_;
  std::vector<TCL_InputTestDItem_Demo*> rows_;
};
