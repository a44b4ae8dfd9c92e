// The character select screen's flow over frames of scripted pad input: grid moves,
// the confirm lock, RANDOM, the select timer, the colour rules, the modes and the
// commit of the match set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpManager.h"
#include "_SrcOld/soundproc.h"
#include "app/AppFrame.h"
#include "app/InputDevices.h"
#include "app/PlayerInput.h"
#include "arcade/ArcadeLink.h"
#include "arcade/Bookkeeping.h"
#include "arcade/Credits.h"
#include "arcade/GameSettings.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/CharaList.h"
#include "battle/GameMode.h"
#include "formats/battle_tables_writer.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleResets.h"
#include "scenes/CharaSelect.h"
#include "scenes/CharaSelectLayers.h"
#include "scenes/CharaSelectLoader.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/SelectCursor.h"
#include "scenes/StageSelect.h"
#include "scenes/StoryPlayer.h"
#include "support/test_env.h"

namespace {

// A challenger that joins once when the test sets it.
int32_t PendingNewChallenger = 0;
// Reading the flag also clears it. The frame that asks first sees the challenger and later frames
// see none, as with a real join.
int FakeChallengerCheck() {
  const int joined = PendingNewChallenger != 0;
  PendingNewChallenger = 0;
  return joined;
}

using testsupport::CharaSelectEntryPlan;

// Cells of the grid by row and column.
constexpr int Cell(int row, int column) { return row * kGridColumns + column; }
constexpr int kRandomCell = Cell(2, 4);

// A test writes pad input into the global records, lets ReadPadSelectInputs and
// UpdateSelectCursors run for one frame and looks at the cursors. The update's result tells how
// the screen goes on: 1 means still choosing, 254 done without a stage list, 255 open the stage
// list and -1 give up.
class SelectFlow : public ::testing::Test {
 protected:
  // Several tests call this again inside a loop to get a fresh screen for each case. Whatever a
  // case can change must therefore be assigned here and not left to the constructor.
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    NewChallengerCheck = &FakeChallengerCheck;
    settings_ = DefaultGameSettings;
    settings_.HiddenChara = 1;
    settings_.CharaFilter = 0;
    settings_.StageLimit = 0;
    settings_.VsModeType = 0;
    // The pointer leads to the fixture's own copy, so a test can change settings_ directly.
    // TearDown has to clear it, since the copy dies with the fixture.
    LoadedSettings = &settings_;
    GameMode = GameMode::VsPlayer;
    HumanSide = 0;
    TwoPlayerEntry = 0;
    TestMode = 0;
    InitArcadeProgress();
    for (auto& s : PlayerSetups) s = PlayerSetup{};
    for (auto& r : SideRecords) r.challengeCount = 0;
    for (auto& p : PlayerCredits) p.creditMode = 0;
    Clear();
    // The grid is filled from the settings and the cursors are then placed on it, so both calls
    // must follow the settings and the mode set above.
    FillSelectGrid();
    SetupSelectCursors(0);
    GridVisible = 1;
    // A negative timer means no time limit. Tests that need the limit set their own value.
    SelectTimer = -1.0f;
    for (PadSelectInput& in : PadSelectInputs) in = PadSelectInput{-1, 0, 0};
    ClearSoundRequests();
    // A fixed seed makes the random choices the same on every run. Tests that predict a draw seed
    // the stream again themselves.
    SeedRandomStream(77, kGlobalRandomStream);
  }
  void TearDown() override {
    // The screen is released first, while the settings and the character list it works with still
    // exist.
    ReleaseCharaSelect();
    Clear();
    LoadedSettings = nullptr;
    LoadedBookkeeping = nullptr;
    Arcade = nullptr;
    GameMode = 0;
    TwoPlayerEntry = 0;
    GridVisible = 0;
    PendingNewChallenger = 0;
    NewChallengerCheck = &CheckNewChallenger;
    FreeCharaList();
    ResetStoryPlayer();
    CurrentScene = SceneId::Boot;
    SceneEnterFlag = 0;
    ClearSoundRequests();
  }
  static void Clear() {
    std::memset(InputRecords, 0, sizeof InputRecords);
    std::memset(PadRecords, 0, sizeof PadRecords);
  }
  // One frame of the cursors with pad p pointing `direction` and pressing button 0.
  static int Step(int direction0, bool press0, int direction1 = 0, bool press1 = false) {
    // Both pads are written on every step, so a pad that is not mentioned is idle. The records are
    // cleared after the update, which makes a press last exactly one frame.
    Set(0, direction0, press0);
    Set(1, direction1, press1);
    ReadPadSelectInputs();
    int r = UpdateSelectCursors();
    Clear();
    return r;
  }
  static void Set(int p, int direction, bool press) {
    // The changed flag marks a direction as newly pressed. It is added only to a real direction,
    // so an idle pad gives a plain 0 and not a change to nothing.
    InputRecords[p].menuDirection = direction ? static_cast<uint8_t>(direction | kInputChanged) : 0;
    InputRecords[p].buttons[0] = press ? kInputPressed : 0;
  }
  static void Put(int side, int cell) {
    // Moving the cell alone would leave the old character showing. The refresh flag lets the next
    // update take the character from the new cell, which is why tests run an idle step after this
    // call.
    SelectCursors[side].cell = cell;
    SelectCursors[side].refresh = 1;
  }
  // Presses button 0 on pad p, then lets the lock run out.
  static int Confirm(int p) {
    // The lock ignores presses for the frames after a confirm, so idle steps follow until it has
    // passed. The loop ends early once the result is no longer 1, and that result is returned for
    // the caller to check.
    int r = p == 0 ? Step(0, true) : Step(0, false, 0, true);
    for (int i = 0; i < 16 && r == 1; ++i) r = Step(0, false);
    return r;
  }
  void LoadCharacters() {
    testsupport::CharaSelectPlan plan;
    for (int n = 0; n < 36; ++n) {
      std::string name = "chara" + std::to_string(n);
      plan.entries.push_back(CharaSelectEntryPlan::Of(n, name, name));
    }
    LoadCharaList(testsupport::WriteCharaSelectText(plan).c_str());
  }
  GameSettings settings_{};
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

TEST_F(SelectFlow, GridMovesWrapOverEmptyCellsAndDiagonalsDoNothing) {
  const struct {
    int hidden, cell, direction, character;
  } cases[] = {
      {1, Cell(0, 2), 8, 35},  // up from the column's top goes through rows 6 and 5
      {0, Cell(0, 2), 8, 17},  // without hidden characters row 4 is empty there
      {1, Cell(4, 2), 2, 22},  // down from the lowest comes back to the top
      {1, Cell(1, 7), 6, 8},   // right from the row's last comes back to its first
      {1, Cell(1, 1), 4, 31},
      {0, Cell(4, 5), 6, 5},
      {1, Cell(1, 3), 2, 1},
      {1, Cell(1, 3), 1, 0},   // diagonals
      {1, Cell(1, 3), 3, 0},
      {1, Cell(1, 3), 7, 0},
      {1, Cell(1, 3), 9, 0},
  };
  for (const auto& c : cases) {
    settings_.HiddenChara = c.hidden;
    // The grid has to be filled again after HiddenChara changes, because which cells are empty
    // depends on it and the moves skip empty cells.
    FillSelectGrid();
    Put(0, c.cell);
    Step(0, false);
    Step(c.direction, false);
    EXPECT_EQ(SelectCursors[0].shownCharacter, c.character) << c.cell << " dir " << c.direction;
    EXPECT_EQ(SelectGrid[SelectCursors[0].cell].character, c.character);
  }
}

TEST_F(SelectFlow, AMoveSoundsAndStartOnThePadRecordBlocksIt) {
  Put(0, Cell(1, 3));
  Step(0, false);
  ClearSoundRequests();
  // Start is held in the pad record while the direction arrives through the input record. The move
  // to the right must then be dropped together with its sound, and the same move succeeds once
  // both records are cleared.
  PadRecords[0].pressed = 1u << kPadStart;
  Set(0, 6, false);
  ReadPadSelectInputs();
  UpdateSelectCursors();
  EXPECT_EQ(SelectCursors[0].cell, Cell(1, 3));
  EXPECT_EQ(SoundRequests[152], 0);
  Clear();
  Step(6, false);
  EXPECT_EQ(SelectCursors[0].cell, Cell(1, 4));
  EXPECT_EQ(SoundRequests[152], 1);
}

TEST_F(SelectFlow, AnEmptyRowOrColumnLeavesTheCursorInPlace) {
  // Column 0 and rows 5 and 6 hold no character: a move there finds none and stops.
  const struct {
    int cell, direction;
  } cases[] = {{Cell(0, 0), 2}, {Cell(0, 0), 8}, {Cell(5, 3), 6}, {Cell(6, 0), 4}};
  for (const auto& c : cases) {
    SelectCursors[0].cell = c.cell;
    // No refresh is asked for, as these starting cells can be empty and would have no character to
    // show.
    SelectCursors[0].refresh = 0;
    Step(c.direction, false);
    EXPECT_EQ(SelectCursors[0].cell, c.cell);
  }
}

TEST_F(SelectFlow, ASecondConfirmWithinSixteenFramesIsIgnored) {
  for (int later : {1, 8, 15, 16, 17}) {
    SetUp();
    Step(0, true);
    ASSERT_EQ(SelectCursors[0].state, kCursorStyle);
    // For a value of 16 there are 15 idle frames between the presses, so the second one falls on
    // the 16th frame after the first and is accepted. With 15 it comes one frame too early and is
    // ignored.
    for (int i = 1; i < later; ++i) Step(0, false);
    Step(0, true);
    EXPECT_EQ(SelectCursors[0].state, later < 16 ? kCursorStyle : kCursorColour) << later;
  }
}

TEST_F(SelectFlow, AConfirmedRandomCellGivesARealCharacter) {
  std::set<int> table;
  for (int8_t c : SelectGridTables[0]) {
    // Negative entries are empty cells and kGridRandom is the RANDOM cell itself. What remains are
    // the characters that a random pick may return.
    if (c >= 0 && c != kGridRandom) table.insert(c);
  }
  for (int seed : {1, 2, 3, 40}) {
    // The seed is used twice: once to learn what the pick will be, and again right before the
    // confirm. SetUp lies between the two and seeds the stream with 77, so the second seeding
    // cannot be left out.
    SeedRandomStream(seed, kGlobalRandomStream);
    int expected = PickRandomCharacter();
    EXPECT_EQ(table.count(expected), 1u);
    SetUp();
    Put(0, kRandomCell);
    Step(0, false);
    EXPECT_EQ(SelectCursors[0].shownCharacter, kGridRandom);
    SeedRandomStream(seed, kGlobalRandomStream);
    Step(0, true);
    EXPECT_EQ(SelectCursors[0].shownCharacter, expected) << seed;
    // The cursor stays on the RANDOM cell after the pick; only the shown character is replaced.
    EXPECT_EQ(SelectCursors[0].cell, kRandomCell);
  }
}

TEST_F(SelectFlow, CharacterAndStyleConfirmsLeaveEightSecondsColourDoesNot) {
  // Nothing counts the timer down in this test, since Step does not tick the background. The
  // values can therefore be compared exactly.
  SelectTimer = 3.0f;
  Confirm(0);
  EXPECT_EQ(SelectTimer, 8.0f);
  SelectTimer = 3.0f;
  Confirm(0);
  EXPECT_EQ(SelectCursors[0].state, kCursorColour);
  EXPECT_EQ(SelectTimer, 8.0f);
  SelectTimer = 3.0f;
  Confirm(0);
  EXPECT_EQ(SelectCursors[0].state, kCursorReady);
  EXPECT_EQ(SelectTimer, 3.0f);
  // More than 8 seconds left are kept; no limit stays no limit.
  SetUp();
  SelectTimer = 12.0f;
  Confirm(0);
  EXPECT_EQ(SelectTimer, 12.0f);
  SetUp();
  Confirm(0);
  EXPECT_EQ(SelectTimer, -1.0f);
}

TEST_F(SelectFlow, AtZeroAnIdlePlayerIsWalkedThroughWithGraceAfterTheFirstTwo) {
  GameMode = GameMode::Arcade;
  SetupSelectCursors(0);
  LoadCselBackground(0);  // its tick runs the timer
  SelectTimer = 0.0f;
  int frame = 0, changes[3] = {};
  int seen = 0, state = SelectCursors[0].state;
  // The expected walk takes 1 + 480 + 480 = 961 frames. The bound of 1200 ends the loop if a state
  // never changes.
  while (seen < 3 && frame < 1200) {
    Step(0, false);
    TickCselBackground();
    ++frame;
    if (SelectCursors[0].state != state) {
      state = SelectCursors[0].state;
      changes[seen++] = frame;
    }
  }
  ASSERT_EQ(seen, 3);
  EXPECT_EQ(changes[0], 1);
  // Each of the first two forced confirms grants 8 seconds, which at 60 frames a second is 480
  // frames. One frame of tolerance covers the rounding of the float timer.
  EXPECT_NEAR(changes[1] - changes[0], 480, 1);
  EXPECT_NEAR(changes[2] - changes[1], 480, 1);
  EXPECT_EQ(SelectCursors[0].state, kCursorHandover);
  EXPECT_EQ(Step(0, false), 254);
}

TEST_F(SelectFlow, ColourRulesCompareWithTheOtherSidesLockedColour) {
  // Characters 4 and 5 clash, as do 4 and 6, but 5 and 6 do not, so the rule is not carried over
  // from pair to pair. Among 14, 34 and 35 each pair clashes in any tested colour. The last two
  // rows of pairs share only colour 0: with 4 against 35, colour 0 is blocked and colour 1 is
  // free.
  const struct {
    int mine, other, colour, locked, free;
  } cases[] = {
      {3, 3, 7, 1, 0},   // the same character
      {3, 3, 7, 0, 1},   // not locked: no block
      {3, 8, 7, 1, 1},
      {4, 5, 9, 1, 0},  {6, 4, 2, 1, 0},  {14, 34, 1, 1, 0}, {35, 14, 5, 1, 0}, {34, 35, 3, 1, 0},
      {5, 6, 0, 1, 1},   // never clash
      {4, 35, 0, 1, 0},  {4, 35, 1, 1, 1},   // colour 0 only
      {35, 6, 0, 1, 0},  {6, 35, 4, 1, 1},  {20, 34, 0, 1, 0}, {34, 20, 12, 1, 1},
  };
  for (const auto& c : cases) {
    SelectCursors[0].shownCharacter = c.mine;
    SelectCursors[1].shownCharacter = c.other;
    SelectCursors[1].colour = c.colour;
    PlayerSetups[1].colourLocked = c.locked;
    EXPECT_EQ(IsColourFree(c.colour, 0), c.free) << c.mine << " " << c.other << " colour " << c.colour;
    // A block covers exactly the other side's colour. The next of the 36 colours is free in every
    // row, and the remainder keeps that neighbour in range.
    EXPECT_EQ(IsColourFree((c.colour + 1) % 36, 0), 1);
  }
  SelectCursors[0].shownCharacter = 3;
  SelectCursors[1].shownCharacter = 3;
  SelectCursors[1].colour = 0;
  PlayerSetups[1].colourLocked = 1;
  EXPECT_EQ(FindFreeColour(0, 0), 1);
  EXPECT_EQ(FindFreeColour(5, 0), 5);
  // 40 is outside the 36 colours, so the search starts from 0. That one is taken by side 1, which
  // leaves 1.
  EXPECT_EQ(FindFreeColour(40, 0), 1);
  for (int seed : {5, 6, 7, 8, 9}) {
    SeedRandomStream(seed, kGlobalRandomStream);
    // Repeats the draw that PickRandomColour makes from the same seed. The cast to unsigned keeps
    // the remainder from being negative. A draw of 0 hits the locked colour and moves on to 1.
    int draw = static_cast<int>(static_cast<unsigned>(NextRandom()) % 36u);
    SeedRandomStream(seed, kGlobalRandomStream);
    EXPECT_EQ(PickRandomColour(0), draw == 0 ? 1 : draw);
  }
}

TEST_F(SelectFlow, TheSecondPlayerCannotConfirmTheFirstOnesColour) {
  Put(1, Cell(1, 3));  // both on character 0
  Step(0, false);
  Confirm(0);
  Confirm(0);
  Confirm(0);  // side 0 locks colour 0
  ASSERT_EQ(PlayerSetups[0].colourLocked, 1);
  Confirm(1);
  Confirm(1);
  Confirm(1);
  EXPECT_EQ(SelectCursors[1].shownCharacter, 0);
  // Side 1 gave no direction in the colour grid, so the step from 0 to 1 comes from the clash with
  // the locked colour alone.
  EXPECT_EQ(SelectCursors[1].colour, 1);
}

TEST_F(SelectFlow, ColourGridMovesWithinTheColumnAcrossColumnsAndOntoRandom) {
  SelectCursors[0].state = kCursorColour;
  SelectCursors[1].state = kCursorColour;
  // The 36 colours stand in columns of six, so sideways moves add or take 6 and wrap: from 2 to
  // the left gives 2 - 6 + 36 = 32, and 32 to the right leads back to 2. Up and down change by 1
  // and stop at the column's ends: 5 is the last of the first column and 6 the first of the
  // second.
  const struct {
    int side, from, direction, to;
  } cases[] = {
      {0, 8, 2, 9},  {0, 8, 8, 7},  {0, 8, 6, 14}, {0, 8, 4, 2}, {0, 2, 4, 32}, {0, 32, 6, 2},
      {1, 8, 6, 2},  {1, 8, 4, 14},  // side 1 swaps left and right
      {0, 5, 2, 5},  {0, 6, 8, 6},   // past either end: colour unchanged
  };
  for (const auto& c : cases) {
    SelectCursors[c.side].colour = c.from;
    EXPECT_EQ(UpdateColourChoice(c.direction, c.side, 0), 0);
    EXPECT_EQ(SelectCursors[c.side].colour, c.to) << c.from << " dir " << c.direction;
  }
}

TEST_F(SelectFlow, VsCpuHandsThePadToTheComputerSideAfterTheColour) {
  GameMode = GameMode::VsCpu;
  SetupSelectCursors(0);
  EXPECT_EQ(SelectCursors[1].pad, -1);
  EXPECT_EQ(PlayerSetups[1].controller, 1);
  EXPECT_EQ(SelectInputEnabled[1], 0);
  Confirm(0);
  Confirm(0);
  // The third confirm is spelled out because Confirm would also run the idle frames after it. The
  // hand-over state lasts for a single frame and would be gone by then.
  Set(0, 0, true);
  ReadPadSelectInputs();
  UpdateSelectCursors();
  Clear();
  EXPECT_EQ(SelectCursors[0].state, kCursorHandover);
  EXPECT_EQ(SelectCursors[1].pad, -1);
  EXPECT_EQ(Step(0, false), 1);
  EXPECT_EQ(SelectCursors[0].state, kCursorReady);
  EXPECT_EQ(SelectCursors[1].pad, 0);
  // The link holds the side whose pad now steers this cursor. Side 0 is ready and its pad 0 goes
  // on to choose the computer's character.
  EXPECT_EQ(SelectCursors[1].link, 0);
  EXPECT_EQ(SelectCursors[1].state, kCursorCharacter);
  // The lock from the colour confirm still applies to the same pad after it has changed sides, so
  // a move made at once would be dropped.
  for (int i = 0; i < 16; ++i) Step(0, false);  // the colour's lock
  Step(4, false);
  EXPECT_EQ(SelectCursors[1].shownCharacter, 30);  // from 11 at (1, 5) to (1, 4)
}

TEST_F(SelectFlow, ArcadesComputerSideIsReadyAtOnceAndNoStageListOpens) {
  GameMode = GameMode::Arcade;
  // The human sits on side 1 here, which shows that the computer's side follows HumanSide and is
  // not fixed to the second one.
  HumanSide = 1;
  SetupSelectCursors(0);
  EXPECT_EQ(SelectCursors[0].pad, kArcadeComputerPad);
  EXPECT_EQ(PlayerSetups[0].controller, 1);
  EXPECT_EQ(SelectCursors[1].pad, 1);
  Confirm(1);
  Confirm(1);
  Confirm(1);
  // The computer's side needs no confirms of its own, so the three of side 1 finish the screen.
  // The result is 254 and not the 255 that two versus players get.
  EXPECT_EQ(Step(0, false), 254);
  for (const PlayerCreditState& c : PlayerCredits) EXPECT_EQ(c.creditMode, 1);
}

TEST_F(SelectFlow, TwoVersusPlayersOpenTheStageList) {
  for (int i = 0; i < 3; ++i) {
    Confirm(0);
    Confirm(1);
  }
  EXPECT_EQ(Step(0, false), 255);
}

TEST_F(SelectFlow, TheTestSwitchOrAnArcadeErrorGivesUp) {
  // The context lives on the stack, so TearDown must clear the Arcade pointer before the next
  // test. All zero means no test switch and no error, and the screen runs on.
  ArcadeContext context{};
  Arcade = &context;
  EXPECT_EQ(Step(0, false), 1);
  context.testMode = 1;
  EXPECT_EQ(Step(0, false), -1);
  TestMode = 1;  // the operator's test menus run the game themselves
  EXPECT_EQ(Step(0, false), 1);
  TestMode = 0;
  context.testMode = 0;
  context.errorFlag = 1;
  EXPECT_EQ(Step(0, false), -1);
}

// ---- commit ----

struct CommitCase {
  const char* name;
  uint32_t mode;
  uint8_t entry;
  int stored[2];      // stored character of each side before
  int stageIndex;     // of side 0 (the human side)
  bool kept[2];       // progress kept (stage index unchanged)
  int storedAfter[2];
  int challenges;
  int chosen[2];      // play counts added for the characters of side 0 and 1
  SceneId next;
};

TEST_F(SelectFlow, CommitWritesTheSetUpTheRunsAndTheCountsPerMode) {
  LoadCharacters();
  static Bookkeeping book;
  // The chosen characters are 2 and 9. A run is kept when the stored character equals the chosen
  // one in arcade or challenge mode: in the last row side 0 stored 2 and keeps stage index 3,
  // while side 1 stored 1 and starts again at 0. Plain versus and CPU matches reset both sides
  // even when the characters agree, as the second row shows.
  const CommitCase cases[] = {
      {"versus", GameMode::VsPlayer, 0, {-1, -1}, 0, {false, false}, {2, 9}, 0, {1, 0}, SceneId::VsLoading},
      {"vs cpu", GameMode::VsCpu, 0, {2, 9}, 3, {false, false}, {2, 9}, 0, {1, 0}, SceneId::VsLoading},
      {"arcade on", GameMode::Arcade, 0, {2, 5}, 3, {true, true}, {2, -1}, 0, {1, 0}, SceneId::NextStage},
      {"arcade new", GameMode::Arcade, 0, {4, 5}, 3, {false, true}, {2, -1}, 0, {1, 0}, SceneId::NextStage},
      {"challenge", GameMode::VsPlayer, 255, {2, 1}, 3, {true, false}, {2, 9}, 1, {1, 1}, SceneId::VsLoading},
  };
  for (const CommitCase& c : cases) {
    SetUp();
    // SetUp does not load the character list, so it has to be read again for each case.
    LoadCharacters();
    book = Bookkeeping{};
    LoadedBookkeeping = &book;
    GameMode = c.mode;
    TwoPlayerEntry = c.entry;
    for (int s = 0; s < 2; ++s) {
      SideArcadeProgress[s].storedCharacter = c.stored[s];
      // Side 1 starts at stage index 4 and not at 0, so that a reset can be told from a kept run.
      SideArcadeProgress[s].stageIndex = s == 0 ? c.stageIndex : 4;
    }
    // Of these values the commit takes the character 2, the style 8 and the colour 7. The second
    // cursor carries a negative style to test how that is stored.
    SelectCursors[0] = SelectCursor{0, kCursorReady, 0, -1, Cell(1, 2), 2, 8, 7, 0};
    SelectCursors[1] = SelectCursor{0, kCursorReady, 1, -1, Cell(1, 6), 9, -1, 30, 0};
    CommitCharaSelect();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlayerSetups[0].character, 2);
    EXPECT_EQ(PlayerSetups[0].palette, 7);
    EXPECT_EQ(PlayerSetups[0].style, 8);
    EXPECT_EQ(PlayerSetups[1].character, 9);
    EXPECT_EQ(PlayerSetups[1].style, 0);  // a negative style becomes 0
    EXPECT_EQ(PlayerSetups[1].playerIndex, 1);
    EXPECT_EQ(PlayerSetups[1].sizePercent, 100);
    for (int s = 0; s < 2; ++s) {
      int before = s == 0 ? c.stageIndex : 4;
      EXPECT_EQ(SideArcadeProgress[s].stageIndex, c.kept[s] ? before : 0) << s;
      EXPECT_EQ(SideArcadeProgress[s].storedCharacter, c.storedAfter[s]) << s;
      // The challenge count rises for both sides when a challenger joined, which is what an entry
      // value of 255 stands for. Other modes leave it at 0.
      EXPECT_EQ(SideRecords[s].challengeCount, c.challenges);
    }
    EXPECT_EQ(SideArcadeProgress[0].storedPalette, 7);
    EXPECT_EQ(SideArcadeProgress[0].storedStyle, 8);
    ASSERT_NE(GetCharaPlayCounts(2), nullptr);
    ASSERT_NE(GetCharaPlayCounts(9), nullptr);
    EXPECT_EQ(GetCharaPlayCounts(2)->chosen, c.chosen[0]);
    EXPECT_EQ(GetCharaPlayCounts(9)->chosen, c.chosen[1]);
    EXPECT_EQ(CurrentScene, c.next);
    EXPECT_EQ(SceneEnterFlag, 1);
  }
}

TEST_F(SelectFlow, ANewArcadeRunOpensWithItsStartTextOrTheRouteMap) {
  // The case without the text has to come first. The file is written into a directory that lasts
  // for the whole test, so afterwards it would be found in every round.
  for (bool text : {false, true}) {
    SetUp();
    LoadCharacters();
    if (text) {
      ASSERT_TRUE(testsupport::WriteFile(dir_ / "story/battle/chara2_start.txt", "#start\r\n"));
    }
    GameMode = GameMode::Arcade;
    SelectCursors[0] = SelectCursor{0, kCursorReady, 0, -1, Cell(1, 2), 2, 0, 0, 0};
    SelectCursors[1] = SelectCursor{0, kCursorReady, kArcadeComputerPad, -1, Cell(1, 6), 9, 0, 0, 0};
    CommitCharaSelect();
    EXPECT_EQ(CurrentScene, text ? SceneId::Story : SceneId::NextStage);
  }
}

TEST_F(SelectFlow, ATableMenuResultChoosesTheOpeningTheEndingOrTheRouteMap) {
  // Side 0 starts a new character at stage index 2 of its run: without a table-menu
  // result the run is reset (and opens with its start text); with one it is kept.
  const struct {
    const char* name;
    int result;
    bool startText, endingText;
    SceneId next;
    int32_t storyKind;
    int stageIndex;
  } cases[] = {
      {"no result, a new run", 0, true, true, SceneId::Story, kStoryOpening, 0},
      {"opening", 1, true, true, SceneId::Story, kStoryOpening, 2},
      {"opening without its text", 1, false, true, SceneId::NextStage, kStoryNone, 2},
      {"ending", 2, true, true, SceneId::Story, kStoryEnding, 2},
      {"ending without its text", 2, true, false, SceneId::VsLoading, kStoryNone, 2},
      {"a battle of the table", 3, true, true, SceneId::NextStage, kStoryNone, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    LoadCharacters();
    // Texts written for an earlier case would still be found, so the folder is emptied before each
    // one writes its own.
    std::filesystem::remove_all(dir_ / "story");
    if (c.startText) {
      ASSERT_TRUE(testsupport::WriteFile(dir_ / "story/battle/chara2_start.txt", "#start\r\n"));
    }
    if (c.endingText) {
      ASSERT_TRUE(testsupport::WriteFile(dir_ / "story/battle/chara2_ending.txt", "#end\r\n"));
    }
    GameMode = GameMode::Arcade;
    StoryKind = kStoryNone;
    // Character 4 is stored but 2 is chosen, which would normally reset the run. Stage index 2
    // survives only when a table-menu result is set, while the stored character becomes 2 in every
    // case.
    SideArcadeProgress[0].storedCharacter = 4;
    SideArcadeProgress[0].stageIndex = 2;
    SelectCursors[0] = SelectCursor{0, kCursorReady, 0, -1, Cell(1, 2), 2, 0, 0, 0};
    SelectCursors[1] = SelectCursor{0, kCursorReady, kArcadeComputerPad, -1, Cell(1, 6), 9, 0, 0, 0};
    TableMenuResult = c.result;
    CommitCharaSelect();
    EXPECT_EQ(CurrentScene, c.next);
    EXPECT_EQ(SceneEnterFlag, 1);
    EXPECT_EQ(StoryKind, c.storyKind);
    EXPECT_EQ(SideArcadeProgress[0].stageIndex, c.stageIndex);
    EXPECT_EQ(SideArcadeProgress[0].storedCharacter, 2);
    ResetStoryPlayer();
  }
  // The result is a global that SetUp does not reset, and a value left in it would change the
  // commits of later tests.
  TableMenuResult = 0;
}

// ---- the whole screen, frame by frame ----

class SelectScreen : public SelectFlow {
 protected:
  // The enter flag makes the first frame set the screen up, which hides the grid that SetUp had
  // switched on. The loop then runs the opening until the grid is back, since the cursors can be
  // used only from there. 200 frames are a bound, not the expected length.
  void Enter() {
    CurrentScene = SceneId::CharaSelect;
    SceneEnterFlag = 1;
    Frame();
    for (int i = 0; i < 200 && !GridVisible; ++i) Frame();
    ASSERT_EQ(GridVisible, 1);
  }
  static void Frame() {
    CharaSelectFrame();
    ClearDrawList(&DefaultDrawList);
  }
  static void Press(int p, int button) {
    // Sets one button for one frame and then waits 16 idle frames, so that the next press is not
    // lost to the confirm lock.
    InputRecords[p].buttons[button] = kInputPressed;
    Frame();
    Clear();
    for (int i = 0; i < 16; ++i) Frame();
  }
};

TEST_F(SelectScreen, TheEntrySetsTheTimerByMode) {
  const struct {
    uint32_t mode;
    uint8_t entry;
    float timer;
  } cases[] = {{GameMode::Arcade, 0, 20.0f},
               {GameMode::VsPlayer, 255, 20.0f},
               {GameMode::VsPlayer, 0, -1.0f},
               {GameMode::VsCpu, 0, -1.0f}};
  for (const auto& c : cases) {
    GameMode = c.mode;
    TwoPlayerEntry = c.entry;
    CurrentScene = SceneId::CharaSelect;
    SceneEnterFlag = 1;
    Frame();
    // Arcade play and a challenge, marked by entry 255, get 20 seconds. Free versus and CPU
    // matches have no limit.
    EXPECT_EQ(SelectTimer, c.timer);
    EXPECT_EQ(GridVisible, 0);
    EXPECT_EQ(CharaSelectState, kSelectChoosing);
    EXPECT_EQ(CharaSelectLoaderRunning(), 1);
    // Each case enters the screen anew, so the loader and the resources of the last entry have to
    // go first.
    ReleaseCharaSelect();
  }
}

TEST_F(SelectScreen, AChallengerRestartsOnlyTheOtherSideWithTwentySeconds) {
  GameMode = GameMode::Arcade;
  Enter();
  Press(0, 0);
  ASSERT_EQ(SelectCursors[0].state, kCursorStyle);
  // The character is noted before the join, because the player who was there first must keep both
  // the choice and the progress made so far.
  int shown = SelectCursors[0].shownCharacter;
  SelectTimer = 4.0f;
  PendingNewChallenger = 1;
  Frame();
  EXPECT_EQ(GameMode, GameMode::VsPlayer);
  EXPECT_EQ(TwoPlayerEntry, 255);
  // The timer may already run in the frame that resets it. One frame is about 0.017 seconds, which
  // the tolerance of 0.02 covers.
  EXPECT_NEAR(SelectTimer, 20.0f, 0.02f);
  EXPECT_EQ(SelectCursors[0].state, kCursorStyle);
  EXPECT_EQ(SelectCursors[0].shownCharacter, shown);
  EXPECT_EQ(SelectCursors[1].pad, 1);
  EXPECT_EQ(SelectCursors[1].state, kCursorCharacter);
  EXPECT_EQ(SelectCursors[1].shownCharacter, 11);
  EXPECT_EQ(PlayerSetups[1].controller, 0);
}

TEST_F(SelectScreen, LeavingTheStageListReopensItWithRandom) {
  Enter();
  for (int i = 0; i < 3; ++i) {
    Press(0, 0);
    Press(1, 0);
  }
  Frame();
  ASSERT_EQ(CharaSelectState, kSelectStageList);
  // A value other than 0 is put in by hand, so that the 0 found later proves that reopening the
  // list selects RANDOM again.
  SelectedStage = 5;
  InputRecords[0].buttons[1] = kInputPressed;
  Frame();
  Clear();
  EXPECT_EQ(CharaSelectState, kSelectChoosing);
  // Leaving the list does not undo the players' confirms. Both are still ready, so the very next
  // frame opens it again.
  Frame();
  EXPECT_EQ(CharaSelectState, kSelectStageList);
  EXPECT_EQ(SelectedStage, 0);
}

TEST_F(SelectScreen, ATestRequestGoesToTheTitleWithoutCommitting) {
  GameMode = GameMode::Arcade;
  Enter();
  ArcadeContext context{};
  context.testMode = 1;
  Arcade = &context;
  Frame();
  EXPECT_EQ(CurrentScene, SceneId::Title);
  EXPECT_EQ(PlayerSetups[0].character, 0);  // only the style disk's copy, no commit
  // A commit writes 100 here, so the 0 shows that none took place.
  EXPECT_EQ(PlayerSetups[0].sizePercent, 0);
  EXPECT_EQ(CharaSelectLoaderRunning(), 0);
}

TEST_F(SelectScreen, TheBattleTableMenuCommitsWithItsResult) {
  // Nothing opens the menu; put there, its first confirm on a message item commits.
  // The items are the table, the start and the ending message (no battles), and the
  // selection is the menu's own: confirm, and step down while on the table item.
  LoadCharacters();
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "story/battle/chara0_start.txt", "#start\r\n"));
  GameMode = GameMode::Arcade;
  Enter();
  SideArcadeProgress[0].stageIndex = 5;
  CharaSelectState = kSelectTableMenu;
  Frame();
  EXPECT_EQ(CurrentScene, SceneId::CharaSelect);
  // The selection may start on the table item, where a confirm does not commit. Each round
  // therefore confirms, and if the scene is still the same, steps down once. Three rounds are
  // enough for three items.
  for (int i = 0; i < 3 && CurrentScene == SceneId::CharaSelect; ++i) {
    InputRecords[0].buttons[0] = kInputPressed;
    Frame();
    Clear();
    if (CurrentScene != SceneId::CharaSelect) break;
    InputRecords[0].menuDirection = static_cast<uint8_t>(2 | kInputChanged);
    Frame();
    Clear();
  }
  ASSERT_TRUE(TableMenuResult == 1 || TableMenuResult == 2) << TableMenuResult;
  // The opening's text is there; the ending's is not, so the loading scene stands.
  EXPECT_EQ(CurrentScene, TableMenuResult == 1 ? SceneId::Story : SceneId::VsLoading);
  // The opening leads to a run that starts at stage index 0. The ending sets the index to the
  // number of battles, as if the whole run had been played. The 5 from above fits the first in
  // neither case.
  EXPECT_EQ(SideArcadeProgress[0].stageIndex, TableMenuResult == 1 ? 0 : SideArcadeProgress[0].battleCount);
  EXPECT_EQ(PlayerSetups[0].sizePercent, 100);
  EXPECT_EQ(CharaSelectLoaderRunning(), 0);
  TableMenuResult = 0;
}

TEST_F(SelectScreen, AnArcadePlayerConfirmingThreeTimesFadesAndCommits) {
  GameMode = GameMode::Arcade;
  Enter();
  for (int i = 0; i < 3; ++i) Press(0, 0);
  // The scene changes only after the screen has faded out, so frames run until then, at most 40.
  for (int i = 0; i < 40 && CurrentScene == SceneId::CharaSelect; ++i) Frame();
  EXPECT_EQ(CurrentScene, SceneId::NextStage);
  EXPECT_EQ(PlayerSetups[0].sizePercent, 100);
  EXPECT_EQ(CharaSelectLoaderRunning(), 0);
  // At level 1 the fade is complete, which shows that the commit waited for its end.
  EXPECT_EQ(CharaSelectFadeLevel, 1.0f);
}

}  // namespace
