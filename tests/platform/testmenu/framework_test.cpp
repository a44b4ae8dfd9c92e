// The test-menu framework: grid rules, marked texts, the menu word over scripted
// ticks, hook order, the cursor, leaving and opening pages, choice items and layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testmenu/tcl_draw.h"
#include "testmenu/tcl_locale.h"
#include "testmenu/tcl_menu.h"
#include "testmenu/tcl_test.h"

namespace {

// Cells come from the smaller side, rounded to nearest: for 640x480, 480 / 36 is 13.3 and gives
// 13, 480 / 27 is 17.8 and gives 18. The grid starts where a centred square of that side would,
// here at (640 - 480) / 2 = 80.
TEST(TclDrawGrid, CellsAndGridStartFollowTheSmallerSide) {
  struct Case {
    int width, height, columns, rows;
    int cellW, cellH, x0, y0;
  } cases[] = {
      {640, 480, 36, 27, 13, 18, 80, 0},     {1024, 768, 36, 27, 21, 28, 128, 0},
      {480, 640, 36, 27, 13, 18, 0, 80},     {800, 600, 36, 27, 17, 22, 100, 0},
      {640, 480, 0, 0, 9, 15, 80, 0},  // defaults 55 x 31
  };
  for (const Case& c : cases) {
    TclDraw d;
    d.setColumns(c.columns);
    d.setRows(c.rows);
    d.setSize(c.width, c.height);
    EXPECT_EQ(d.getCellWidth(), c.cellW) << c.width << "x" << c.height;
    EXPECT_EQ(d.getCellHeight(), c.cellH) << c.width << "x" << c.height;
    EXPECT_EQ(d.columnX(0), c.x0);
    EXPECT_EQ(d.rowY(0), c.y0);
    EXPECT_EQ(d.columnX(3), c.x0 + 3 * c.cellW);
    EXPECT_EQ(d.rowY(2), c.y0 + 2 * c.cellH);
  }
}

// With 27 columns and 36 rows on a side of 480, a column is 18 wide and a row 13 high. Vertical
// layout exchanges width and height in the getters, so the cell reads as 13 by 18.
TEST(TclDrawGrid, VerticalLayoutSwapsTheGetters) {
  TclDraw d;
  d.setColumns(27);
  d.setRows(36);
  d.setSize(480, 640);
  d.setVertical(1);
  EXPECT_EQ(d.getWidth(), 640);
  EXPECT_EQ(d.getHeight(), 480);
  EXPECT_EQ(d.getCellWidth(), 13);
  EXPECT_EQ(d.getCellHeight(), 18);
}

// Markers work in pairs and are never copied to the result. When hidden, a marked part becomes as
// many blanks as it had characters, or the replacement once if that is not empty: the two letters
// of "BC" give two blanks or a single "*".
TEST(TclDrawText, MarkedPartsKeptOrBlanked) {
  struct Case {
    const wchar_t* text;
    int hide;
    const wchar_t* replacement;
    const wchar_t* want;
  } cases[] = {
      {L"ABC", 0, L"", L"ABC"},
      {L"A\tBC\tD", 0, L"", L"ABCD"},
      {L"A\tBC\tD", 1, L"", L"A  D"},
      {L"A\tBC\tD", 1, L"*", L"A*D"},
      {L"\tX\t\tYZ\t", 1, L"", L"   "},
      {L"A\tB", 1, L"", L"AB"},  // a marker without a partner is dropped
      {L"", 1, L"", L""},
  };
  for (const Case& c : cases) {
    TclDraw d;
    d.setHideMarked(c.hide);
    EXPECT_EQ(d.getTextString(c.text, L'\t', c.replacement), c.want) << c.text;
  }
  TclDraw d;
  d.setHideMarked(1);
  EXPECT_EQ(d.getTextString(std::string_view("ab|cd|e"), '|', std::string_view("")), "ab  e");
}

// ---- menus under a root ----

// A menu that records its hooks and the words it is given.
class RecordingMenu : public TclMenu {
 public:
  // Records the word first and then passes it on, since the base class does the actual work of
  // moving the cursor and calling the hooks.
  void onTick(uint32_t word) override {
    words.push_back(word);
    TclMenu::onTick(word);
  }
  void onEnter() override { hooks.push_back("enter"); }
  void onExit() override { hooks.push_back("exit"); }
  void onCoExit() override { hooks.push_back("coexit"); }
  std::vector<uint32_t> words;
  std::vector<std::string> hooks;
};

// An item that records the words it sees.
class RecordingItem : public TclItem {
 public:
  explicit RecordingItem(std::string key, bool selectable) : TclItem(std::move(key)), selectable_(selectable) {}
  bool selectable() const override { return selectable_; }
  // Passing the word on keeps the normal item behaviour, so a test press can still lead to
  // onDecide.
  void onTick(uint32_t word) override {
    words.push_back(word);
    TclItem::onTick(word);
  }
  void onDecide() override { ++decided; }
  std::vector<uint32_t> words;
  int decided = 0;

 private:
  bool selectable_;
};

// A word packs several sets of switch bits: the held ones lowest, then new presses and repeat
// pulses, each moved up by its own shift. These two helpers bring a set back down so it can be
// compared with the plain switch constants.
uint32_t Presses(uint32_t word) { return (word >> kTclPressShift) & kTclSwitchMask; }
uint32_t Pulses(uint32_t word) { return (word >> kTclRepeatShift) & kTclSwitchMask; }

// A press is reported on the tick a switch goes down. A pulse comes with the press, again on the
// 60th held tick and then every sixth. Held from tick 4, down pulses at 4, at 4 + 59 = 63 and at
// 69; the next would be tick 75, but the switch is up from 74.
TEST(TclMenuWord, HeldPressesAndRepeatPulsesOverScriptedTicks) {
  TclTest root(nullptr);
  RecordingMenu menu;
  root.addMenu(&menu);
  // Tick k holds `script[k]`.
  std::vector<uint32_t> script(80, 0);
  script[0] = kTclTest;                                      // held on the very first tick: no press
  script[2] = kTclService;                                   // a press of one tick
  for (int k = 4; k < 74; ++k) script[k] = kTclDown;         // held 70 ticks
  // A second switch must get its own press and must not restart the count of the one already held:
  // down still pulses at tick 63.
  for (int k = 10; k < 12; ++k) script[k] |= kTclRight;      // pressed while down is held
  for (uint32_t s : script) root.onTick(s);
  // The menu gets exactly one word per tick, which is what allows the tick number to serve as an
  // index below.
  ASSERT_EQ(menu.words.size(), script.size());
  struct Expect {
    int tick;
    uint32_t held, presses, pulses;
  } expect[] = {
      {0, kTclTest, 0, 0},
      {1, 0, 0, 0},
      {2, kTclService, kTclService, kTclService},
      {3, 0, 0, 0},
      {4, kTclDown, kTclDown, kTclDown},
      {5, kTclDown, 0, 0},
      {10, kTclDown | kTclRight, kTclRight, kTclRight},
      {11, kTclDown | kTclRight, 0, 0},
      {62, kTclDown, 0, 0},       // 59th held tick
      {63, kTclDown, 0, kTclDown},  // 60th
      {64, kTclDown, 0, 0},
      {68, kTclDown, 0, 0},
      {69, kTclDown, 0, kTclDown},  // 66th
      {73, kTclDown, 0, 0},
      {74, 0, 0, 0},
  };
  for (const Expect& e : expect) {
    uint32_t w = menu.words[static_cast<size_t>(e.tick)];
    EXPECT_EQ(w & kTclSwitchMask, e.held) << "tick " << e.tick;
    EXPECT_EQ(Presses(w), e.presses) << "tick " << e.tick;
    EXPECT_EQ(Pulses(w), e.pulses) << "tick " << e.tick;
  }
  // Pulses of down: the press and every 6th tick from the 60th held tick on.
  std::vector<int> pulseTicks;
  for (size_t k = 0; k < menu.words.size(); ++k) {
    if (Pulses(menu.words[k]) & kTclDown) pulseTicks.push_back(static_cast<int>(k));
  }
  EXPECT_EQ(pulseTicks, (std::vector<int>{4, 63, 69}));
}

TEST(TclMenuWord, CursorBitsAndTheEnterBit) {
  TclTest root(nullptr);
  RecordingMenu menu;
  root.addMenu(&menu);
  // The zeros release the switches in between, as cursor bits come from new presses and not from
  // held ones. Service moves the cursor forward just as down does, and right does not move it.
  const uint32_t script[] = {0, kTclUp, 0, kTclDown, 0, kTclService, kTclService | kTclDown, 0, kTclRight};
  for (uint32_t s : script) root.onTick(s);
  struct Expect {
    int tick;
    uint32_t bits;  // of 28, 29, 30
  } expect[] = {{0, kTclWordEnter}, {1, kTclWordCursorPrev}, {2, 0}, {3, kTclWordCursorNext}, {4, 0},
                {5, kTclWordCursorNext}, {6, kTclWordCursorNext},  // down newly pressed while service is held
                {7, 0},                   {8, 0}};
  const uint32_t mask = kTclWordEnter | kTclWordCursorPrev | kTclWordCursorNext;
  for (const Expect& e : expect) {
    uint32_t w = menu.words[static_cast<size_t>(e.tick)];
    EXPECT_EQ(w & mask, e.bits) << "tick " << e.tick;
  }
}

TEST(TclMenuHooks, RunInTheOrderCoExitExitEnter) {
  RecordingMenu menu;
  // All three bits arrive in one word, so the order of the hooks is decided by the menu itself and
  // not by the order of ticks.
  menu.onTick(kTclWordEnter | kTclWordExit | kTclWordCoExit);
  EXPECT_EQ(menu.hooks, (std::vector<std::string>{"coexit", "exit", "enter"}));
}

// Title, info and guide cannot be selected and the hidden item is passed over, which leaves a, b
// and c as stops. Entering puts the cursor on c; a step forward from there wraps to a, and a step
// back from a wraps to c.
TEST(TclMenuCursor, StartsOnTheLastSelectableSkipsRowsAndWraps) {
  RecordingMenu menu;
  TclTitleItem title("T", L"TITLE");
  RecordingItem a("A", true), info("INFO", false), b("B", true), hidden("H", true), c("C", true);
  TclGuideItem guide("G", L"GUIDE");
  for (TclItem* i : std::initializer_list<TclItem*>{&title, &a, &info, &b, &hidden, &c, &guide}) menu.addItem(i);
  hidden.hide();
  menu.onTick(kTclWordEnter);
  EXPECT_EQ(menu.cursorItem(), &c);
  struct Step {
    uint32_t bit;
    TclItem* want;
  } steps[] = {{kTclWordCursorNext, &a}, {kTclWordCursorNext, &b}, {kTclWordCursorNext, &c},
               {kTclWordCursorPrev, &b}, {kTclWordCursorPrev, &a}, {kTclWordCursorPrev, &c}};
  for (const Step& s : steps) {
    menu.onTick(s.bit);
    EXPECT_EQ(menu.cursorItem(), s.want) << s.want->key();
  }
  // Bit 31 only for the item under the cursor.
  a.words.clear();
  c.words.clear();
  menu.onTick(0);
  ASSERT_EQ(a.words.size(), 1u);
  ASSERT_EQ(c.words.size(), 1u);
  EXPECT_EQ(a.words[0] & kTclWordCursorItem, 0u);
  EXPECT_EQ(c.words[0] & kTclWordCursorItem, kTclWordCursorItem);
  // A test press decides only the cursor item, and not while the menu is left.
  menu.onTick(kTclTestPress);
  EXPECT_EQ(c.decided, 1);
  EXPECT_EQ(a.decided, 0);
  // The exit bit wins over the press: the count stays at 1, so an item cannot be decided twice
  // while its menu is closing.
  menu.onTick(kTclTestPress | kTclWordExit);
  EXPECT_EQ(c.decided, 1);
  // No cursor moves while leaving either.
  menu.onTick(kTclWordCursorNext | kTclWordExit);
  EXPECT_EQ(menu.cursorItem(), &c);
}

class TclRootFlow : public ::testing::Test {
 protected:
  // EXIT is added last and is therefore where the cursor of each page starts. Only main is given
  // to the root; page can be reached only through the link.
  TclRootFlow() : root(nullptr), title("T", L"MAIN"), link("L", L"PAGE", &page), exit("X", L"EXIT") {
    main.addItem(&title);
    main.addItem(&link);
    main.addItem(&exit);
    pageExit.setText(L"EXIT");
    page.addItem(&pageTitle);
    page.addItem(&pageExit);
    root.addMenu(&main);
  }
  // The result is the number of menus open after the tick: 1 for main alone, 2 with the page on
  // top and 0 once everything is closed.
  int Tick(uint32_t s) { return root.onTick(s); }
  TclTest root;
  RecordingMenu main, page;
  TclTitleItem title, pageTitle{"PT", L"PAGE"};
  TclLinkItem link;
  TclExitItem exit, pageExit{"PX", L"EXIT"};
};

// Closing takes one tick per stage: the decision, the exit word that runs onExit, and the removal.
// The menu still counts as open during the first two.
TEST_F(TclRootFlow, ExitOnTheStartCursorEndsTwoTicksAfterTheDecide) {
  EXPECT_EQ(Tick(0), 1);  // main pushed, cursor on EXIT
  EXPECT_EQ(main.cursorItem(), &exit);
  EXPECT_EQ(Tick(kTclTest), 1);  // decided
  EXPECT_TRUE(main.hooks == std::vector<std::string>{"enter"});
  // Test is still held from the tick before, so this is no new press and nothing is decided again.
  EXPECT_EQ(Tick(kTclTest), 1);  // told it is left
  EXPECT_EQ(main.hooks.back(), "exit");
  EXPECT_NE(main.words.back() & kTclWordExit, 0u);
  EXPECT_EQ(Tick(0), 0);  // removed
  EXPECT_EQ(root.openMenus(), 0);
  EXPECT_EQ(Tick(0), 0);
}

TEST_F(TclRootFlow, ALinkOpensItsPageOnTheNextTickAndTheParentIsToldWhenItCloses) {
  Tick(0);
  // One step back from EXIT, the last item, lands on the link.
  Tick(kTclUp);  // EXIT -> PAGE link
  EXPECT_EQ(main.cursorItem(), &link);
  EXPECT_EQ(Tick(kTclTest), 1);  // decided
  // The decision does not open the page at once; main stays the open menu until the next tick.
  EXPECT_EQ(root.openMenu(), &main);
  EXPECT_EQ(Tick(0), 2);  // page entered
  EXPECT_EQ(root.openMenu(), &page);
  EXPECT_EQ(page.hooks, (std::vector<std::string>{"enter"}));
  EXPECT_EQ(page.cursorItem(), &pageExit);
  EXPECT_EQ(Tick(kTclTest), 2);  // EXIT of the page decided
  EXPECT_EQ(Tick(0), 2);         // page told
  EXPECT_EQ(page.hooks.back(), "exit");
  // Taken just before the page is removed, to show that main receives exactly one word in that
  // tick and that it carries the co-exit bit.
  size_t mainTicks = main.words.size();
  EXPECT_EQ(Tick(0), 1);  // page removed, main told
  ASSERT_EQ(main.words.size(), mainTicks + 1);
  EXPECT_NE(main.words.back() & kTclWordCoExit, 0u);
  EXPECT_EQ(main.hooks.back(), "coexit");
  // The cursor of the main page stays where it was; the page can be opened again.
  EXPECT_EQ(main.cursorItem(), &link);
  // Test was released in the ticks between, so this counts as a new press. The page must be
  // entered again with its hook, not merely shown.
  Tick(kTclTest);
  EXPECT_EQ(Tick(0), 2);
  EXPECT_EQ(page.hooks.back(), "enter");
}

// Stepping and setting treat the ends differently: onDecide wraps from 2 to 0, while setIndex
// clamps 7 to 2 and -3 to 0. Only a step by the user marks the item as changed; setting the index
// from code does not.
TEST(TclItems, ToggleStepsWrapsAndMarksChanged) {
  TclToggleItem t("K", L"LABEL", {L"A", L"B", L"C"});
  EXPECT_TRUE(t.selectable());
  t.setIndex(7);
  EXPECT_EQ(t.index(), 2);
  EXPECT_FALSE(t.changed());
  t.onDecide();
  EXPECT_EQ(t.index(), 0);
  EXPECT_TRUE(t.changed());
  t.onDecide();
  EXPECT_EQ(t.index(), 1);
  t.clearChanged();
  t.setIndex(-3);
  EXPECT_EQ(t.index(), 0);
  EXPECT_FALSE(t.changed());
}

TEST(TclItems, TextsFromUtf8AndResourcesNeedAConverter) {
  // Overrides the resource lookup alone; the UTF-8 conversion used below is the one from the base
  // class.
  class Converter : public TclLocale::textConverter {
   public:
    void convertResource(std::wstring* out, int id) override { *out = id == 5 ? L"FIVE" : L""; }
  } converter;
  TclMessageItem m("M", L"X");
  // The locale object is shared by the whole process, so the test sets its starting state itself.
  // Without a converter a text is replaced by an empty one, not kept: the "X" is gone.
  TclLocale::instance().setConverter(nullptr);
  m.setTextUtf8("PRESS");
  EXPECT_EQ(m.text(), L"");
  TclLocale::instance().setConverter(&converter);
  m.setTextUtf8("PRESS \xE2\x86\x92");
  // The three bytes E2 86 92 carry the bits 2, 06 and 12 in hex, which join to the single
  // character 2192.
  EXPECT_EQ(m.text(), L"PRESS \x2192");
  m.setTextResource(5);
  EXPECT_EQ(m.text(), L"FIVE");
  // The converter is local to this test, so the shared locale must not keep a pointer to it.
  TclLocale::instance().setConverter(nullptr);
}

// ---- layout ----

struct DrawnItem {
  TclPos pos;
  std::wstring text;
  uint32_t colour;
  int alignment;
};

// Collects the text calls instead of drawing them, on the 640x480 grid of 36 by 27 cells.
class RecordingDraw : public TclDraw {
 public:
  RecordingDraw() {
    setColumns(36);
    setRows(27);
    setSize(640, 480);
  }
  void drawItemText(TclPos pos, std::wstring_view text, uint32_t colour, int alignment, int) override {
    // The text is copied into a string because the view may refer to characters that are gone
    // after the call.
    drawn.push_back({pos, std::wstring(text), colour, alignment});
  }
  std::vector<DrawnItem> drawn;
};

// Rendering starts at row 2. The title fills rows 2 and 3, row 4 stays free and items begin at 5.
// A hidden item uses no row, while a blank one uses row 6 without drawing. The guide does not
// follow the last item on row 9 but stands apart at 23 and 24.
TEST(TclLayout, TitleItemsAndGuideOnTheirRows) {
  RecordingDraw draw;
  TclMenu menu;
  TclTitleItem title("T", L"LINE ONE", L"LINE TWO");
  TclExitItem a("A", L"FIRST"), hidden("H", L"HIDDEN"), b("B", L"SECOND");
  TclBlankItem blank("BL");
  TclMessageItem msg("MSG", L"NOTE");
  TclToggleItem toggle("TG", L"CHOICE", {L"OFF", L"ON"});
  TclGuideItem guide("G", L"GUIDE ONE", L"GUIDE TWO");
  for (TclItem* i : std::initializer_list<TclItem*>{&title, &a, &hidden, &blank, &msg, &toggle, &b, &guide})
    menu.addItem(i);
  hidden.hide();
  toggle.setIndex(1);
  // The cursor item gets "->" where the others have two spaces, so the labels stay in line, and it
  // is drawn in the cursor colour.
  menu.setCursor(&b);
  menu.onRender(&draw, {0, 2});
  struct Want {
    int column, row;
    const wchar_t* text;
    uint32_t colour;
    int alignment;
  } want[] = {
      {0, 2, L"LINE ONE", kTclTitleColour, 1},
      {0, 3, L"LINE TWO", kTclTitleColour, 1},
      {4, 5, L"  FIRST", kTclItemColour, 0},
      {0, 7, L"NOTE", kTclMessageColour, 1},   // row 6 is the blank row
      {4, 8, L"  CHOICE", kTclItemColour, 0},
      {24, 8, L"ON", kTclItemColour, 0},
      {4, 9, L"->SECOND", kTclCursorColour, 0},
      {0, 23, L"GUIDE ONE", kTclGuideColour, 1},
      {0, 24, L"GUIDE TWO", kTclGuideColour, 1},
  };
  // The count is asserted first, because the loop below indexes the calls. It also catches text
  // drawn for the hidden or the blank item.
  ASSERT_EQ(draw.drawn.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const DrawnItem& d = draw.drawn[i];
    EXPECT_EQ(d.text, want[i].text) << i;
    EXPECT_EQ(d.pos.column, want[i].column) << i;
    EXPECT_EQ(d.pos.row, want[i].row) << i;
    EXPECT_EQ(d.colour, want[i].colour) << i;
    EXPECT_EQ(d.alignment, want[i].alignment) << i;
  }
}

}  // namespace
