// The command matcher over recorded per-frame input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/BattlePools.h"
#include "battle/CommandInput.h"

namespace {

constexpr uint32_t A = 1, B = 2, C = 4, D = 8;

// One frame of input, with 0 as neutral. Held buttons are a state, not a press: the history finds
// a press by comparing with the frame before, which is why many sequences open with an empty
// frame.
struct FrameInput {
  int direction;
  uint32_t held;  // buttons held (bit 0 A ... bit 5 F)
};

// The slot is static and keeps its history between tests, so SetUp clears it. The table tests also
// call SetUp for each row; otherwise a motion from one row could complete a command in the next.
class Matching : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(&slot_, 0, sizeof slot_); }
  void Feed(const std::vector<FrameInput>& frames) {
    for (const FrameInput& f : frames) PushInputHistory(slot_.inputHistory, f.direction, f.held);
  }
  int Match(const char* text) {
    uint8_t command[kCommandSymbols + 1];
    BuildCommandString(text, command);
    return MatchCommand(&slot_, command);
  }
  static PlayerSlot slot_;
};
PlayerSlot Matching::slot_;

struct MatchCase {
  const char* name;
  std::vector<FrameInput> frames;
  const char* command;
  int expected;
};

// Builds the waiting frames of the window cases: seven frames of 6 between the 3 and the frame
// with A put the 3 eight frames before the press, the last distance that matches.
std::vector<FrameInput> Repeat(FrameInput f, int n) { return std::vector<FrameInput>(n, f); }
std::vector<FrameInput> Join(std::vector<std::vector<FrameInput>> parts) {
  std::vector<FrameInput> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The rows fix the windows from both sides. A lone A counts on its press frame and the next one,
// and must still be down. The A that ends 236A counts up to two frames after its press, even when
// released. Neighbouring directions may lie eight frames apart but not nine, and the buttons of
// A+B one frame apart but not two.
TEST_F(Matching, CommandsAgainstFrameSequences) {
  const std::vector<MatchCase> cases = {
      {"A the frame it went down", {{0, 0}, {0, A}}, "A", 1},
      {"A the next frame", {{0, 0}, {0, A}, {0, A}}, "A", 1},
      {"A held three frames", {{0, 0}, {0, A}, {0, A}, {0, A}}, "A", 0},
      {"A released", {{0, A}, {0, 0}}, "A", 0},
      {"no input", {{0, 0}}, "A", 0},
      {"236A in order", {{0, 0}, {2, 0}, {3, 0}, {6, 0}, {6, A}}, "236A", 1},
      {"236A, 6 and A together", {{0, 0}, {2, 0}, {3, 0}, {6, A}}, "236A", 1},
      {"236A, A two frames after its press", {{2, 0}, {3, 0}, {6, A}, {6, 0}, {6, 0}}, "236A", 1},
      {"236A, A three frames after its press", {{2, 0}, {3, 0}, {6, A}, {6, 0}, {6, 0}, {6, 0}}, "236A", 0},
      {"236A, 3 eight frames before", Join({{{2, 0}, {3, 0}}, Repeat({6, 0}, 7), {{6, A}}}), "236A", 1},
      {"236A, 3 nine frames before", Join({{{2, 0}, {3, 0}}, Repeat({6, 0}, 8), {{6, A}}}), "236A", 0},
      {"236A, 2 eight frames before 3", Join({{{2, 0}}, Repeat({0, 0}, 7), {{3, 0}, {6, A}}}), "236A", 1},
      {"236A, 2 nine frames before 3", Join({{{2, 0}}, Repeat({0, 0}, 8), {{3, 0}, {6, A}}}), "236A", 0},
      {"236A out of order", {{3, 0}, {2, 0}, {6, 0}, {6, A}}, "236A", 0},
      {"6A in one frame", {{0, 0}, {6, A}}, "6A", 1},
      {"2+A together", {{0, 0}, {2, A}}, "2+A", 1},
      {"2+A, 2 held before", {{2, 0}, {2, A}}, "2+A", 1},
      {"2+A, A on neutral after 2", {{2, 0}, {0, A}}, "2+A", 0},
      {"A+B together", {{0, 0}, {0, A | B}}, "A+B", 1},
      {"A+B, A a frame earlier", {{0, 0}, {0, A}, {0, A | B}}, "A+B", 1},
      {"A+B, A two frames earlier", {{0, 0}, {0, A}, {0, A}, {0, A | B}}, "A+B", 0},
      {"A+D", {{0, 0}, {0, A | D}}, "A+D", 1},
      {"C+B+A any order", {{0, 0}, {0, A | B | C}}, "C+B+A", 1},
      {"leftmost direction of an element wins", {{0, 0}, {2, A}}, "2+6+A", 1},
      {"leftmost direction of an element wins (other)", {{0, 0}, {6, A}}, "2+6+A", 0},
      {"buttons E and F", {{0, 0}, {0, 0x30}}, "E+F", 1},
      {"neutral is 0", {{0, 0}}, "0", 1},
      {"8 then tap 8 (up tap)", {{0, 0}, {8, 0}}, "08", 1},
      {"a single direction must be now", {{6, 0}, {0, 0}}, "6", 0},
  };
  for (const MatchCase& c : cases) {
    SetUp();
    Feed(c.frames);
    EXPECT_EQ(Match(c.command), c.expected) << c.name;
  }
}

TEST_F(Matching, DirectionSetsAcceptTheirDirections) {
  struct SetCase {
    const char* symbol;
    std::vector<int> members;
  };
  const std::vector<SetCase> sets = {
      {"-", {4, 6}}, {"|", {2, 8}}, {">", {3, 6, 9}}, {"<", {1, 4, 7}}, {"V", {1, 2, 3}}, {"^", {7, 8, 9}},
      {"6", {6}},    {"0", {0}},
  };
  for (const SetCase& s : sets) {
    for (int d = 0; d <= 9; ++d) {
      // Neutral is stored as 0, so 5 does not occur as a direction.
      if (d == 5) continue;
      SetUp();
      Feed({{d, 0}});
      bool member = std::find(s.members.begin(), s.members.end(), d) != s.members.end();
      EXPECT_EQ(Match(s.symbol), member ? 1 : 0) << s.symbol << " direction " << d;
    }
  }
}

// The last frame holds 6 with A and B, so a builder that merely dropped the stray sign or space
// would let "+A", "A+" and "6 A" match.
TEST_F(Matching, InvalidStringsNeverMatch) {
  const char* invalid[] = {"2+", "+A", "A+", "2G", "a", "6 A", "6++A", "", "12345678901234567890A"};
  for (const char* text : invalid) {
    SetUp();
    Feed({{0, 0}, {2, 0}, {6, A | B}});
    EXPECT_EQ(Match(text), 0) << "'" << text << "'";
  }
  // Nineteen symbols is the longest command stored.
  SetUp();
  Feed({{0, 0}, {6, A}});
  // A single held 6 satisfies all the repeated sixes, so only the length separates this command
  // from the next one.
  EXPECT_EQ(Match("666666666666666666A"), 1);
  EXPECT_EQ(Match("6666666666666666666A"), 0);
}

TEST_F(Matching, AgedHistoryMatchesNothingUntilNewInput) {
  Feed({{0, 0}, {2, 0}, {3, 0}, {6, A}});
  ASSERT_EQ(Match("236A"), 1);
  AgeInputHistory(slot_.inputHistory);
  EXPECT_EQ(Match("236A"), 0);
  EXPECT_EQ(Match("A"), 0);
  EXPECT_EQ(Match("6"), 1);  // a held direction still reads as held
  Feed({{6, A}});
  EXPECT_EQ(Match("A"), 0);  // A kept down is no new press
  EXPECT_EQ(Match("236A"), 0);
  // Letting go of A for one frame is what makes the following A a new press.
  Feed({{6, 0}, {6, A}});
  EXPECT_EQ(Match("A"), 1);
  EXPECT_EQ(Match("6A"), 1);
  EXPECT_EQ(Match("236A"), 0);  // the old motion lies beyond the window
}

TEST_F(Matching, HistoryRingKeepsSixtyFourChangesAndCapsFrames) {
  // Even steps push 4 and odd steps 6, so each push is a change and opens a new entry. The last, i
  // = 69, leaves 6 as the newest; with 64 entries its index is 70 - 64 = 6.
  for (int i = 0; i < 70; ++i) Feed({{i % 2 ? 6 : 4, 0}});
  int newest = GetHistoryNewest(slot_.inputHistory[0]);
  EXPECT_EQ(newest, 70 % kHistoryEntries);
  EXPECT_EQ(GetHistoryEntry(slot_.inputHistory[0], newest).value, 6);
  EXPECT_EQ(GetHistoryEntry(slot_.inputHistory[0], newest).frames, 1);
  // Repeating the newest direction lengthens its entry instead of opening another, so the index
  // found above stays valid. Without the cap the count would reach 60011.
  for (int i = 0; i < 60010; ++i) PushInputHistory(slot_.inputHistory, 6, 0);
  EXPECT_EQ(GetHistoryEntry(slot_.inputHistory[0], newest).frames, kHistoryFramesMax);
}

}  // namespace
