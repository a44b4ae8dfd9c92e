/*
 * Turns the held switches into one menu word per tick and drives the stack of open menus. Each
 * tick updates the switch history, takes off a menu already told to leave, pushes at most one
 * waiting page, then ticks the top menu and collects its open request.
 */
#include "testmenu/tcl_test.h"

#include <string>

#include "host/sjis.h"
#include "host/trace.h"

namespace {
void TraceMenu(const char* what, const TclMenu* menu) {
  std::string line = std::string("testmenu ") + what + " " + host::WideToUtf8(menu->title());
  host::Trace(line.c_str());
}
}  // namespace

void TclTest::addMenu(TclMenu* menu) {
  if (menu) pending_.push_back(menu);
}

void TclTest::push(TclMenu* menu) {
  menu->setLeaveState(0);
  stack_.push_back(menu);
  TraceMenu("enter", menu);
}

int TclTest::onTick(uint32_t switches) {
  const uint32_t held = switches & kTclSwitchMask;
  const uint32_t presses = firstTick_ ? 0 : held & ~previous_;
  uint32_t pulses = 0;
  for (int b = 0; b < 6; ++b) {
    const uint32_t bit = 1u << b;
    heldTicks_[b] = (held & bit) ? heldTicks_[b] + 1 : 0;
    const int n = heldTicks_[b];
    // A bit pressed and kept down pulses on held ticks 1, 60, 66, 72 and so on.
    if ((presses & bit) || n == kRepeatDelay || (n > kRepeatDelay && (n - kRepeatDelay) % kRepeatPeriod == 0))
      pulses |= bit;
    // A bit held for ever keeps its pulse phase instead of overflowing.
    if (n > 1000000) heldTicks_[b] -= 600000;
  }
  previous_ = held;
  firstTick_ = false;

  uint32_t flags = 0;
  if (!stack_.empty() && stack_.back()->leaveState() == 2) {
    TclMenu* left = stack_.back();
    stack_.pop_back();
    left->setLeaveState(0);
    TraceMenu("leave", left);
    if (!stack_.empty()) flags |= kTclWordCoExit;
  }
  if (!pending_.empty()) {
    push(pending_.front());
    pending_.erase(pending_.begin());
    // Assigned, not or-ed: the new page is now on top and must not get a co-exit bit meant for the
    // menu below.
    flags = kTclWordEnter;
  }
  if (stack_.empty()) return 0;
  TclMenu* top = stack_.back();
  if (top->leaveState() == 1) {
    flags |= kTclWordExit;
    // Set before onTick, so that cancelLeave called from onExit can put it back to 0.
    top->setLeaveState(2);
  }
  uint32_t word = held | (presses << kTclPressShift) | (pulses << kTclRepeatShift) | flags;
  if (presses & kTclUp) word |= kTclWordCursorPrev;
  if (presses & (kTclService | kTclDown)) word |= kTclWordCursorNext;
  lastWord_ = word;
  top->onTick(word);
  if (TclMenu* page = top->takeOpenRequest()) {
    if (top->leaveState() == 0) pending_.push_back(page);
  }
  return static_cast<int>(stack_.size());
}

void TclTest::onRender(int column, int row) {
  if (draw_ && !stack_.empty()) stack_.back()->onRender(draw_, {column, row});
}
