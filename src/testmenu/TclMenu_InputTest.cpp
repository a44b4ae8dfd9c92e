/*
 * Shows the live state of the players' controls and the cabinet switches, one row per input. Each
 * tick rewrites the switch word so that the exit needs both buttons, lets the base class act on
 * it, reads the inputs into the data object and copies them into the rows by key. Whether an I/O
 * node is present is settled on entry and decides between the rows and the error message. The page
 * keeps its own list of rows for lookup, updating and deletion.
 */
#include "testmenu/TclMenu_InputTest.h"

#include <algorithm>
#include <new>

#include "app/PlayerInput.h"
#include "arcade/ArcadeLink.h"
#include "testmenu/tcl_locale.h"

namespace {
struct KeyList {
  const char* key;
  int list;
};
// Ties each row's key to its list of states. A row whose key is neither here nor SERVICE or TEST
// reads as 0.
const KeyList kPlayerKeys[] = {{"UP", TclMenu_InputTest_Abst::kUp},     {"DOWN", TclMenu_InputTest_Abst::kDown},
                               {"RIGHT", TclMenu_InputTest_Abst::kRight}, {"LEFT", TclMenu_InputTest_Abst::kLeft},
                               {"BUT_1", TclMenu_InputTest_Abst::kBut1}, {"BUT_2", TclMenu_InputTest_Abst::kBut2},
                               {"BUT_3", TclMenu_InputTest_Abst::kBut3}, {"BUT_4", TclMenu_InputTest_Abst::kBut4},
                               {"BUT_5", TclMenu_InputTest_Abst::kBut5}, {"START", TclMenu_InputTest_Abst::kStart}};
constexpr int kFirstStateColumn = 10;
}  // namespace

void TclMenu_InputTest_Abst::checkJvsNode() { nodePresent = Arcade && Arcade->nodeCount > 0 ? 1 : 0; }

void TclMenu_InputTest_Abst::readInputs() {
  for (int p = 0; p < kPlayers; ++p) {
    uint8_t direction = 0;
    uint32_t held = 0, pressed = 0;
    ReadPadState(&direction, &InputRecords[p], &held, &pressed);
    // The digit follows a numeric keypad, so a diagonal lights two rows: 9 sets both UP and RIGHT,
    // while 5 sets none.
    const int d = direction & kDirectionDigit;
    states[kUp][p] = d == 8 || d == 9 || d == 7;
    states[kDown][p] = d == 2 || d == 3 || d == 1;
    states[kRight][p] = d == 6 || d == 9 || d == 3;
    states[kLeft][p] = d == 4 || d == 7 || d == 1;
    // Bit b of the held mask is button b + 1. This relies on kBut1 to kBut5 being consecutive in
    // the enum.
    for (int b = 0; b < 5; ++b) states[kBut1 + b][p] = (held >> b) & 1;
    states[kStart][p] = (InputRecords[p].start & kInputHeld) ? 1 : 0;
  }
  service = IsServiceSwitchOn();
  test = IsTestSwitchOn();
}

int GetInputTestState(const TclMenu_InputTest_Abst& data, int column, const std::string& key) {
  // Keeps the index inside the state arrays: column 5 reads player index 1, column -1 reads index
  // 0.
  const int player = std::clamp(column, 0, TclMenu_InputTest_Abst::kPlayers - 1);
  for (const KeyList& k : kPlayerKeys) {
    if (key == k.key) return data.states[k.list][player];
  }
  if (key == "SERVICE") return data.service;
  if (key == "TEST") return data.test;
  return 0;
}

TclMenu_InputTest::TCL_InputTestDItem_Demo::TCL_InputTestDItem_Demo(std::string key, std::wstring label,
                                                                     std::wstring on, std::wstring off, int columns)
    : InputTestDItem(std::move(key), std::move(label), columns) {
  setOnText(std::move(on));
  setOffText(std::move(off));
}

void TclMenu_InputTest::TCL_InputTestDItem_Demo::setOnTextResource(int id) {
  setOnText(TclLocale::instance().fromResource(id));
}

void TclMenu_InputTest::TCL_InputTestDItem_Demo::setOffTextResource(int id) {
  setOffText(TclLocale::instance().fromResource(id));
}

void TclMenu_InputTest::TCL_InputTestDItem_Demo::onRender(TclDraw* draw, TclPos pos, bool underCursor) {
  if (!draw || !visible()) return;
  InputTestDItem::onRender(draw, pos, underCursor);
  const int n = std::max(columns(), 1);
  // The space right of the label is shared equally, with the left margin kept free on the right as
  // well. With 60 grid columns, a start at 2 and two states, the width is (60 - 4 - 10) / 2 = 23,
  // so the texts begin at 12 and 35.
  const int width = (draw->getColumns() - 2 * pos.column - kFirstStateColumn) / n;
  const bool heading = key() == "TITLE";
  // A heading whose on text is blank draws empty columns instead of bare numbers.
  const bool named = onText().find_first_not_of(L' ') != std::wstring::npos;
  for (int j = 0; j < n; ++j) {
    std::wstring text;
    if (heading) {
      // Columns are numbered from 1: with "PLAYER" and an empty off text the first reads "PLAYER 1
      // ".
      if (named) text = onText() + L" " + std::to_wstring(j + 1) + L" " + offText();
    } else {
      text = state(j) ? onText() : offText();
    }
    draw->drawItemText({pos.column + kFirstStateColumn + j * width, pos.row}, text, kTclItemColour, 0, 0);
  }
}

TclMenu_InputTest::TclMenu_InputTest() : TclInputTestMenu(nullptr) {
  setData(&abst_);
  setTitle(L"INPUT TEST");
  guideItem().setText(L"PRESS TEST BUTTON AND", 0);
  guideItem().setText(L"SERVICE BUTTON TO EXIT", 1);
  infoItem(1).hide();
  AddInputTestRow("TITLE", L"", L"PLAYER", L"", 2);
  AddInputTestRow("UP", L"UP", L"ON", L"OFF", 2);
  AddInputTestRow("DOWN", L"DOWN", L"ON", L"OFF", 2);
  AddInputTestRow("RIGHT", L"RIGHT", L"ON", L"OFF", 2);
  AddInputTestRow("LEFT", L"LEFT", L"ON", L"OFF", 2);
  AddInputTestRow("BUT_1", L"LIGHT ATTACK", L"ON", L"OFF", 2);
  AddInputTestRow("BUT_2", L"MIDDLE ATTACK", L"ON", L"OFF", 2);
  AddInputTestRow("BUT_3", L"HEAVY ATTACK", L"ON", L"OFF", 2);
  AddInputTestRow("BUT_4", L"SHIELD", L"ON", L"OFF", 2);
  AddInputTestRow("BUT_5", L"QUICK ACTION", L"ON", L"OFF", 2);
  AddInputTestRow("START", L"START", L"ON", L"OFF", 2);
  AddInputTestRow("BLANK1", L"", L"", L"", 1);
  AddInputTestRow("SERVICE", L"SERVICE", L"ON", L"OFF", 1);
  AddInputTestRow("TEST", L"TEST", L"ON", L"OFF", 1);
}

TclMenu_InputTest::~TclMenu_InputTest() {
  for (TCL_InputTestDItem_Demo* r : rows_) delete r;
}

void TclMenu_InputTest::AddInputTestRow(const char* key, const wchar_t* label, const wchar_t* on, const wchar_t* off,
                                        int columns) {
  auto* row = new (std::nothrow) TCL_InputTestDItem_Demo(key, label, on, off, columns);
  // A row that could not be allocated is left out of both the page and rows_, so the loops over
  // rows_ need no null check.
  if (!row) return;
  addRow(row);
  rows_.push_back(row);
}

TclMenu_InputTest::TCL_InputTestDItem_Demo* TclMenu_InputTest::row(const std::string& key) const {
  for (TCL_InputTestDItem_Demo* r : rows_) {
    if (r->key() == key) return r;
  }
  return nullptr;
}

void TclMenu_InputTest::onEnter() {
  TclInputTestMenu::onEnter();
  abst_.checkJvsNode();
  titleItem().show();
  if (abst_.nodePresent) {
    messageItem().hide();
    // Both guide lines are set again on each entry, because a visit without a node replaces them.
    guideItem().setText(L"PRESS TEST BUTTON AND", 0);
    guideItem().setText(L"SERVICE BUTTON TO EXIT", 1);
    for (TCL_InputTestDItem_Demo* r : rows_) r->show();
  } else {
    messageItem().setText(L"**** NO JVS NODE ****");
    messageItem().show();
    guideItem().setText(L"PRESS TEST BUTTON TO EXIT", 0);
    guideItem().setText(L"", 1);
  }
}

void TclMenu_InputTest::onTick(uint32_t word) {
  // With a node, the TEST press bit is rebuilt from the held bits: set while SERVICE and TEST are
  // both on, cleared otherwise, so TEST alone does not leave. A word carrying kTclWordExit passes
  // unchanged. This has to happen before the base class sees the word.
  if (abst_.nodePresent && !(word & kTclWordExit)) {
    if ((word & kTclService) && (word & kTclTest)) word |= kTclTestPress;
    else word &= ~kTclTestPress;
  }
  TclInputTestMenu::onTick(word);
  if (!abst_.nodePresent) return;
  abst_.readInputs();
  for (TCL_InputTestDItem_Demo* r : rows_) {
    if (!r->visible()) continue;
    // Both columns are filled even for one-column rows; SERVICE and TEST give the same value for
    // either.
    for (int j = 0; j < TclMenu_InputTest_Abst::kPlayers; ++j) r->setState(j, GetInputTestState(abst_, j, r->key()));
  }
}
