#pragma once
// The test-menu framework's root: the stack of open menus, the switch history that
// becomes each tick's menu word (see tcl_menu.h), and drawing of the open menu.
//
// addMenu registers the first menu; it is pushed on the next tick (bit 28). A link
// decided in a tick opens its page on the next tick; an exit decided in a tick is
// told to its menu on the next tick (bit 27) and the menu is taken off the stack on
// the tick after that, when its parent is told (bit 26). onTick returns the number
// of open menus, so it returns 0 once the first menu was left. Each menu entered
// and left is traced ("testmenu enter TITLE", "testmenu leave TITLE").
#include <cstdint>
#include <vector>

#include "testmenu/tcl_draw.h"
#include "testmenu/tcl_menu.h"

class TclTest {
 public:
  static constexpr int kRepeatDelay = 60;   // the first repeat pulse: the 60th held tick
  static constexpr int kRepeatPeriod = 6;   // then every 6th

  explicit TclTest(TclDraw* draw) : draw_(draw) {}
  virtual ~TclTest() = default;
  TclTest(const TclTest&) = delete;
  TclTest& operator=(const TclTest&) = delete;

  void addMenu(TclMenu* menu);
  // One tick with the switch word (bits 0-5); the number of open menus after it.
  virtual int onTick(uint32_t switches);
  // Draws the open menu from the grid position.
  virtual void onRender(int column, int row);

  TclDraw* draw() const { return draw_; }
  TclMenu* openMenu() const { return stack_.empty() ? nullptr : stack_.back(); }
  int openMenus() const { return static_cast<int>(stack_.size()); }
  // The menu word handed to the open menu in the last tick.
  uint32_t lastWord() const { return lastWord_; }

 private:
  void push(TclMenu* menu);

  TclDraw* draw_;
  std::vector<TclMenu*> stack_;
  std::vector<TclMenu*> pending_;
  bool firstTick_ = true;
  uint32_t previous_ = 0;
  int heldTicks_[6] = {};
  uint32_t lastWord_ = 0;
};
