// The ranking table's place and insertion, the run score, and the name entry as
// input sequences to stored initials; the line's cells.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "arcade/Bookkeeping.h"
#include "arcade/CreditServices.h"
#include "arcade/Credits.h"
#include "app/PlayerInput.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/GameMode.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/NameEntry.h"

namespace {

// A table whose row i scores `scores[i]`, initials "R0".."R9".
void FillTable(Bookkeeping* book, const std::vector<int64_t>& scores) {
  // Zeroing the whole record first leaves the bytes after the two initials at 0, so each row's
  // initials read as a finished string.
  std::memset(book, 0, sizeof *book);
  for (int i = 0; i < kRankingRows; ++i) {
    // Indexed without a check, so the list passed in needs at least kRankingRows scores.
    book->ranking.rows[i].score = scores[i];
    book->ranking.rows[i].initials[0] = 'R';
    book->ranking.rows[i].initials[1] = static_cast<char>('0' + i);
    // The row's own number serves as a tag: after an insertion it still tells which original row
    // has moved here.
    book->ranking.rows[i].character = i;
  }
}

// Descending in steps of 100, so a score between two rows has one clear place: 550 is below the
// five rows 1000 to 600 and lands at index 5.
const std::vector<int64_t> kScores = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};

class RankingTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillTable(&book_, kScores);
    // The global points into the fixture, so TearDown has to clear it before book_ goes away.
    LoadedBookkeeping = &book_;
  }
  void TearDown() override { LoadedBookkeeping = nullptr; }
  Bookkeeping book_{};
};

// Places count from 0, and 10 means not ranked. A tie stays behind the row already there: 1000
// gives 1 and not 0, and 100 equals the last row and gets no place. With the one-round flag set,
// even 5000 does not place.
TEST_F(RankingTableTest, APlaceIsTheFirstRowScoringLess) {
  const struct {
    int oneRound;
    int64_t score;
    int place;
  } cases[] = {
      {0, 100, 10}, {0, 101, 9}, {0, 1000, 1}, {0, 1001, 0}, {0, 550, 5},
      {0, -5, 10},  {0, 0, 10},  {1, 5000, 10}, {1, 101, 10},
  };
  for (const auto& c : cases) EXPECT_EQ(FindRankingPlace(c.oneRound, c.score), c.place) << c.score;
  LoadedBookkeeping = nullptr;
  EXPECT_EQ(FindRankingPlace(0, 5000), 10) << "no record: nothing places";
  RankingEntry e{};
  e.score = 5000;
  // Inserting without a record gives the same answer as the search, 10, and must not touch the
  // missing table.
  EXPECT_EQ(InsertRankingEntry(0, e), 10);
}

TEST_F(RankingTableTest, InsertionMovesTheRowsBelowDownAndDropsTheLast) {
  const struct {
    int64_t score;
    int place;
  } cases[] = {{101, 9}, {1001, 0}, {650, 4}};
  for (const auto& c : cases) {
    // Each insertion changes the table, so it is filled again for every case.
    FillTable(&book_, kScores);
    RankingEntry e{};
    e.score = c.score;
    // Four bytes: the three letters and the terminating zero.
    std::memcpy(e.initials, "NEW", 4);
    ASSERT_EQ(InsertRankingEntry(0, e), c.place);
    for (int i = 0; i < kRankingRows; ++i) {
      const RankingEntry& row = book_.ranking.rows[i];
      if (i < c.place) {
        EXPECT_EQ(row.score, kScores[i]);
      } else if (i == c.place) {
        EXPECT_EQ(row.score, c.score);
        EXPECT_STREQ(row.initials, "NEW");
      } else {
        // Rows below the new one hold what was one row higher. With 650 at index 4, row 5 now has
        // the 600 that was in row 4, and the old last score, 100, is gone.
        EXPECT_EQ(row.score, kScores[i - 1]) << "row " << i;
        EXPECT_EQ(row.character, i - 1);
      }
    }
  }
  FillTable(&book_, kScores);
  RankingEntry e{};
  e.score = 5000;
  EXPECT_EQ(InsertRankingEntry(1, e), 10) << "one-round runs are not ranked";
  EXPECT_EQ(book_.ranking.rows[0].score, 1000);
}

// The score is the battle score times 100 plus continues and entries, whose sum is held to 0..99.
// So 1234 with 2 and 3 gives 123405, and 60 + 40 stops at 99 and cannot spill into the battle
// part. The sum is clamped, not its terms: -5 + 2 counts as 0 and leaves 700. The largest battle
// score needs the product in 64 bits.
TEST(RankingScore, ContinuesAndEntriesAddUpToNinetyNine) {
  const struct {
    uint32_t battle;
    int32_t continues, entries;
    uint64_t score;
  } cases[] = {
      {0, 0, 0, 0},
      {1234, 2, 3, 123405},
      {10, 60, 39, 1099},
      {10, 60, 40, 1099},
      {10, 99, 99, 1099},
      {0xFFFFFFFFu, 1, 0, 429496729501ull},
      {7, -5, 2, 700},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComputeRankingScore(c.battle, c.continues, c.entries), c.score) << c.battle << " " << c.continues;
  }
}

// ---- the entry driven frame by frame

struct Step {
  int direction;   // numpad digit, 0 none
  uint32_t flags;  // 1 button A, kNameEntryStart start
  // Number of frames the same input is fed. Each frame is a fresh event, so a direction with count
  // 18 moves the letter 18 times.
  int count = 1;
};
constexpr uint32_t A = 1;
constexpr uint32_t START = kNameEntryStart;

class NameEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillTable(&book_, kScores);
    LoadedBookkeeping = &book_;
    // The mode is a global shared with other tests, so it is kept here and put back in TearDown.
    savedMode_ = GameMode;
    GameMode = GameMode::Arcade;
    for (NameEntrySlot& s : NameEntrySlots) {
      s = NameEntrySlot{};
      // Active but idle is the state from which an entry can be started; a slot that is still busy
      // would ignore the start.
      s.active = 1;
      s.state = kNameIdle;
    }
  }
  void TearDown() override {
    LoadedBookkeeping = nullptr;
    GameMode = savedMode_;
    for (NameEntrySlot& s : NameEntrySlots) s = NameEntrySlot{};
    InitArcadeProgress();
    for (SideBattleRecord& r : SideRecords) r = SideBattleRecord{};
  }

  // The search counts from 0 and the entry's place from 1, hence the + 1: 750 is found at index 3
  // and entered as place 4. The last three values are character, style and palette.
  static void Start(int player, int64_t score) { StartNameEntry({FindRankingPlace(0, score) + 1, score, 5, 1, 2}, player); }
  static void Run(int player, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      for (int i = 0; i < s.count; ++i) TickNameEntry(player, s.flags, s.direction);
    }
  }
  // Ticks without input until the entry is done (at most `limit` frames).
  static int UntilDone(int player, int limit = 4000) {
    int frames = 0;
    // The limit keeps a slot that never finishes from hanging the test; the caller then sees the
    // full limit as the frame count.
    while (NameEntrySlots[player].state != kNameDone && frames < limit) {
      TickNameEntry(player, 0, 0);
      ++frames;
    }
    return frames;
  }
  // Finishes and commits the entry, then finds its row by score. This works only with a score that
  // no other row has, which is why the callers use 5000.
  std::string Stored(int player) {
    // The longest wait is the whole clock, 3600 frames, plus the 120 frames for which the
    // confirmed name is shown.
    EXPECT_EQ(UntilDone(player) <= 3600 + 120, true);
    EXPECT_EQ(CommitNameEntry(player), 1);
    int place = -1;
    for (int i = 0; i < kRankingRows; ++i) {
      if (book_.ranking.rows[i].score == NameEntrySlots[player].score) place = i;
    }
    if (place < 0) return "<not stored>";
    // The read is bounded to the four bytes of the field, so it ends even without a terminating
    // zero.
    return std::string(book_.ranking.rows[place].initials, strnlen(book_.ranking.rows[place].initials, 4));
  }

  Bookkeeping book_{};
  uint32_t savedMode_ = 0;
};

// The 41 symbols run from 0 (A) to 40 (end), with 39 as back, and wrap both ways. The next
// position starts on the symbol last chosen: after S (18), 14 to the left is E (4), and 19 to the
// right is X (23). Likewise 66 steps right from A are 66 - 41 = 25, Z. Start keeps only the
// letters fixed with A, and an empty or banned name becomes CVO.
TEST_F(NameEntryTest, InputSequencesGiveTheStoredInitials) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    const char* stored;
  } cases[] = {
      {"start at once", {{0, START}}, "CVO"},
      {"S E X is banned", {{6, 0, 18}, {0, A}, {4, 0, 14}, {0, A}, {6, 0, 19}, {0, A}}, "CVO"},
      {"A A A is banned", {{0, A}, {0, A}, {0, A}}, "CVO"},
      {"A B and the end symbol", {{0, A}, {6, 0}, {0, A}, {4, 0, 2}, {0, A}}, "AB"},
      {"A B C finishes by itself", {{0, A}, {6, 0}, {0, A}, {6, 0}, {0, A}}, "ABC"},
      {"start after two letters", {{0, A}, {6, 0, 2}, {0, A}, {6, 0}, {0, START}}, "AC"},
      {"left wraps to the end symbol", {{4, 0}, {0, A}}, "CVO"},
      {"right wraps over 41", {{6, 0, 41 + 25}, {0, A}, {0, START}}, "Z"},
      {"the back symbol removes a letter",
       {{0, A}, {4, 0, 2}, {0, A}, {6, 0, 3}, {0, A}, {6, 0}, {0, A}, {0, START}},
       "BC"},
      {"B to D and up and down do nothing", {{8, 2}, {2, 4}, {0, 8}, {0, START}}, "CVO"},
  };
  for (const auto& c : cases) {
    // Run again for each case to get a table without the previous 5000 and an idle slot for the
    // start.
    SetUp();
    Start(0, 5000);
    Run(0, c.steps);
    EXPECT_EQ(Stored(0), c.stored) << c.what;
  }
}

TEST_F(NameEntryTest, TheThirdLetterFinishesOnTheNextFrame) {
  Start(0, 5000);
  Run(0, {{0, A}, {6, 0}, {0, A}, {6, 0}, {0, A}});
  EXPECT_EQ(NameEntrySlots[0].cursor, 3);
  // The third letter moves the cursor past the last position and puts the end symbol there; the
  // state changes only when the next tick finds it.
  EXPECT_EQ(NameEntrySlots[0].letters[3], kNameEntryEnd);
  EXPECT_EQ(NameEntrySlots[0].state, kNameEntering);
  TickNameEntry(0, 0, 0);
  EXPECT_EQ(NameEntrySlots[0].state, kNameConfirmed);
  // The confirmed state lasts 120 ticks: after 119 it still holds, and the next one ends it.
  for (int i = 0; i < 119; ++i) TickNameEntry(0, 0, 0);
  EXPECT_EQ(NameEntrySlots[0].state, kNameConfirmed);
  TickNameEntry(0, 0, 0);
  EXPECT_EQ(NameEntrySlots[0].state, kNameDone);
}

// Unlike start, the clock running out also keeps the letter being chosen: A fixed and ten steps
// right on the second position give AK. An untouched entry still becomes CVO.
TEST_F(NameEntryTest, TheTimeOutKeepsTheLettersReached) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    const char* stored;
  } cases[] = {
      {"K on the second letter", {{0, A}, {6, 0, 10}}, "AK"},
      {"nothing entered", {}, "CVO"},
      {"three letters on the clock", {{0, A}, {0, A}, {6, 0, 2}}, "AAC"},
  };
  for (const auto& c : cases) {
    SetUp();
    Start(0, 5000);
    Run(0, c.steps);
    EXPECT_EQ(NameEntrySlots[0].state, kNameEntering) << c.what;
    int frames = UntilDone(0);
    // The steps have already used up to 11 frames of the clock, so slightly fewer than 3600 may be
    // left; the margin of 20 covers that.
    EXPECT_GE(frames, 3600 - 20) << c.what;
    EXPECT_EQ(Stored(0), c.stored) << c.what;
  }
}

TEST_F(NameEntryTest, InputKeepsTheEntryOpenAfterTheClockRanOut) {
  Start(0, 5000);
  // Set straight to the last frame to avoid ticking through the whole clock.
  NameEntrySlots[0].framesLeft = 1;
  TickNameEntry(0, 0, 6);  // the clock reaches 0, the input changed a letter
  EXPECT_EQ(NameEntrySlots[0].framesLeft, 0);
  EXPECT_EQ(NameEntrySlots[0].state, kNameEntering);
  TickNameEntry(0, 0, 0);
  EXPECT_EQ(NameEntrySlots[0].state, kNameConfirmed);
}

// Both places are worked out at the start against the same table, but the commit searches again.
// Player 0 starts with place 4, index 3, and once 950 goes in above, 750 ends at index 4.
TEST_F(NameEntryTest, TwoPlayersCommitInOneRunEachAtItsPlaceThen) {
  Start(0, 750);
  Start(1, 950);
  EXPECT_EQ(NameEntrySlots[0].place, 4);
  EXPECT_EQ(NameEntrySlots[1].place, 2);
  Run(0, {{6, 0, 15}, {0, A}, {0, START}});  // "P"
  Run(1, {{6, 0, 16}, {0, A}, {0, START}});  // "Q"
  UntilDone(0);
  UntilDone(1);
  ASSERT_EQ(CommitNameEntry(0), 1);
  ASSERT_EQ(CommitNameEntry(1), 1);
  const RankingEntry* rows = book_.ranking.rows;
  EXPECT_EQ(rows[1].score, 950);
  EXPECT_STREQ(rows[1].initials, "Q");
  EXPECT_EQ(rows[4].score, 750);
  EXPECT_STREQ(rows[4].initials, "P");
  EXPECT_EQ(rows[4].character, 5);
  EXPECT_EQ(rows[4].style, 1);
  EXPECT_EQ(rows[4].palette, 2);
  EXPECT_EQ(rows[9].score, 300) << "the two lowest rows dropped out";
}

TEST_F(NameEntryTest, ABusySlotIgnoresAStartAndIdleSlotsReportIdle) {
  EXPECT_EQ(IsNameEntryIdle(0), 1);
  EXPECT_EQ(AreAllNameEntriesIdle(), 1);
  Start(0, 5000);
  EXPECT_EQ(IsNameEntryIdle(0), 0);
  EXPECT_EQ(IsNameEntryIdle(1), 1);
  EXPECT_EQ(AreAllNameEntriesIdle(), 0);
  // Moves the first letter from 0 to 1, which would show if the second start reset the slot.
  TickNameEntry(0, 0, 6);
  Start(0, 120);
  EXPECT_EQ(NameEntrySlots[0].score, 5000);
  EXPECT_EQ(NameEntrySlots[0].letters[0], 1) << "the running entry goes on";
  // An inactive slot counts as idle whatever its state, so it cannot hold up the check over all
  // entries.
  NameEntrySlots[0].active = 0;
  EXPECT_EQ(IsNameEntryIdle(0), 1);
  EXPECT_EQ(AreAllNameEntriesIdle(), 1);
}

TEST_F(NameEntryTest, ARunStartsAnEntryOnlyWhenItPlacesWithACharacter) {
  // An empty run scores 0, which no row of this table is below.
  SideArcadeProgress[0].storedCharacter = 7;
  EXPECT_EQ(StartRankingNameEntry(0), 0) << "scores 0";
  // Its side's battle record gives the score: 8 x 100 + 3 continues + 1 challenger.
  SideRecords[0].score = 8;
  SideRecords[0].continues = 3;
  SideRecords[0].challengeCount = 1;
  SideRecords[1].score = 9;  // the other side's record is not this run's
  SideArcadeProgress[0].storedCharacter = -1;
  EXPECT_EQ(StartRankingNameEntry(0), 0) << "no character";
  SideArcadeProgress[0].storedCharacter = 7;
  SideArcadeProgress[0].storedStyle = 2;
  SideArcadeProgress[0].storedPalette = 3;
  GameMode = GameMode::OneRoundArcade;
  EXPECT_EQ(StartRankingNameEntry(0), 0) << "one-round runs are not ranked";
  GameMode = GameMode::Arcade;
  EXPECT_EQ(StartRankingNameEntry(0), 1);
  EXPECT_EQ(NameEntrySlots[0].score, 804);
  // 804 is the first score above the 800 at index 2, which is place 3 counted from 1.
  EXPECT_EQ(NameEntrySlots[0].place, 3);  // below 900, above 800
  EXPECT_EQ(NameEntrySlots[0].character, 7);
  EXPECT_EQ(NameEntrySlots[0].style, 2);
  EXPECT_EQ(NameEntrySlots[0].palette, 3);
  EXPECT_EQ(NameEntrySlots[0].framesLeft, kNameEntryFrames);
  EXPECT_EQ(StartRankingNameEntry(0), 1) << "a busy slot still answers 1";
  LoadedBookkeeping = nullptr;
  EXPECT_EQ(StartRankingNameEntry(1), 0) << "no record: not ranked";
}

TEST_F(NameEntryTest, TheHandOffStoresADoneEntryAndClearsTheRun) {
  Start(0, 5000);
  // Set to non-zero values so that the clearing checked after the hand-off can be seen.
  PlayerCredits[0].playing = 1;
  SideArcadeProgress[0].stageIndex = 4;
  // With the active flag 0 the entry still ticks, without input, and is stored.
  int frames = 0;
  while (ProcessNameEntry(0, 0) == 0 && frames < 4000) ++frames;
  EXPECT_GE(frames, 3600);
  EXPECT_EQ(NameEntrySlots[0].state, kNameIdle);
  EXPECT_STREQ(book_.ranking.rows[0].initials, "CVO");
  EXPECT_EQ(PlayerCredits[0].playing, 0);
  EXPECT_EQ(SideArcadeProgress[0].stageIndex, 0);
  // The slot is idle again after the hand-off, so another call reports nothing finished.
  EXPECT_EQ(ProcessNameEntry(0, 1), 0);

  // Active: the player's start press finishes at once.
  Start(1, 4000);
  InputRecords[1] = InputRecord{};
  InputRecords[1].start = kInputHeld | kInputPressed;
  EXPECT_EQ(ProcessNameEntry(1, 1), 0);
  EXPECT_EQ(NameEntrySlots[1].state, kNameConfirmed);
  InputRecords[1] = InputRecord{};
  frames = 0;
  while (ProcessNameEntry(1, 1) == 0 && frames < 200) ++frames;
  // Only calls that return 0 are counted: the 120 frames of the confirmed state. The call after
  // them stores the entry and reports it.
  EXPECT_EQ(frames, 120);
  EXPECT_EQ(book_.ranking.rows[1].score, 4000);
}

// A digit's column is its value, and each position is 10 further right. Without leading zeros the
// positions stay but the cells are left out, so 7 in two places sits alone at offset 10 and 0
// gives no cells at all. A number too long for its places keeps its lowest digits: 9876543210 in
// nine places starts at 8.
TEST(NameEntryLine, CellsOfPlaceSuffixDigitsAndLetters) {
  const struct {
    uint64_t value;
    int n, leading;
    std::vector<int> digits, offsets;
  } digitCases[] = {
      {7, 2, 0, {7}, {10}},
      {10, 2, 0, {1, 0}, {0, 10}},
      {0, 2, 0, {}, {}},
      {0, 2, 1, {0, 0}, {0, 10}},
      {1234, 9, 1, {0, 0, 0, 0, 0, 1, 2, 3, 4}, {0, 10, 20, 30, 40, 50, 60, 70, 80}},
      {9876543210ull, 9, 1, {8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 10, 20, 30, 40, 50, 60, 70, 80}},
      {59, 2, 1, {5, 9}, {0, 10}},
  };
  for (const auto& c : digitCases) {
    GlyphCell cells[20];
    int offsets[20];
    int n = NameEntryDigitCells(c.value, c.n, c.leading, cells, offsets);
    ASSERT_EQ(n, static_cast<int>(c.digits.size())) << c.value;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(cells[i].column, c.digits[i]) << c.value;
      EXPECT_EQ(cells[i].row, 1);
      EXPECT_EQ(offsets[i], c.offsets[i]) << c.value;
    }
  }
  const struct {
    // Only 1, 2 and 3 have a suffix of their own; every other place tried here, 0 and 10 included,
    // takes column 3.
    int place, column;
  } suffixes[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {10, 3}, {0, 3}};
  for (const auto& s : suffixes) {
    EXPECT_EQ(NameEntrySuffixCell(s.place).column, s.column) << s.place;
    EXPECT_EQ(NameEntrySuffixCell(s.place).row, 6);
  }
  const struct {
    // Symbols 26 to 35 are the digits and use the same row 1 as the score. Values just outside the
    // range, -1 and 41, fall back to cell 0, 0.
    int letter, column, row;
  } letters[] = {{0, 1, 2},   {25, 10, 3}, {26, 0, 1},  {35, 9, 1}, {36, 14, 0},
                 {37, 15, 3}, {38, 6, 0},  {39, 5, 6},  {40, 4, 6}, {-1, 0, 0}, {41, 0, 0}};
  for (const auto& l : letters) {
    GlyphCell cell = NameEntryLetterCell(l.letter);
    EXPECT_EQ(cell.column, l.column) << l.letter;
    EXPECT_EQ(cell.row, l.row) << l.letter;
  }
}

// While entering, only the letter at the cursor blinks, 20 frames shown and 20 hidden. Once
// confirmed, the letters blink together in steps of 8 frames, so 7 is shown, 8 hidden and 16 shown
// again. When done they stay on.
TEST(NameEntryLine, BlinkPhases) {
  const struct {
    int state, blink, index, cursor, shown;
  } cases[] = {
      {kNameEntering, 0, 1, 1, 1},   {kNameEntering, 19, 1, 1, 1}, {kNameEntering, 20, 1, 1, 0},
      {kNameEntering, 39, 1, 1, 0},  {kNameEntering, 40, 1, 1, 1}, {kNameEntering, 20, 0, 1, 1},
      {kNameConfirmed, 7, 0, 3, 1},  {kNameConfirmed, 8, 0, 3, 0}, {kNameConfirmed, 8, 2, 3, 0},
      {kNameConfirmed, 16, 3, 3, 1}, {kNameDone, 8, 0, 3, 1},
  };
  for (const auto& c : cases) {
    NameEntrySlot s{};
    s.state = c.state;
    s.blink = c.blink;
    s.cursor = c.cursor;
    EXPECT_EQ(NameEntryLetterShown(s, c.index), c.shown) << c.state << " " << c.blink << " " << c.index;
  }
}

// The comparison is by exact case and exact characters: XX followed by a blank is refused, while
// XX alone and X with two blanks pass. Empty, all-blank and four-letter texts are refused too.
TEST(NameEntryLine, BannedInitials) {
  for (const char* banned : {"", " ", "  ", "   ", "AAA", "XXX", "XX ", "XX.", "XX_", "X X", "X.X", "X_X", "SEX",
                             "DQN", "DOQ", "ABCD"}) {
    EXPECT_EQ(IsBannedInitials(banned), 1) << '"' << banned << '"';
  }
  for (const char* allowed : {"A", "AB", "ABC", "sex", "AA", "XX", "X  ", "CVO"}) {
    EXPECT_EQ(IsBannedInitials(allowed), 0) << '"' << allowed << '"';
  }
}

}  // namespace
