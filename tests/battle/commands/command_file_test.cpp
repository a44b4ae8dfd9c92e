// The command file read into command data, shown as a canonical dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/BattlePools.h"
#include "battle/CommandInput.h"
#include "formats/command_file_writer.h"
#include "support/test_env.h"
#include "support/test_fighter.h"

namespace {

using testsupport::CommandFilePlan;
using testsupport::CommandMovePlan;
using testsupport::IniSectionPlan;

// Command digits are stored as the numbers 0 to 9 and other symbols as characters, so only the
// digits are shifted back into text. The index limit stops the loop if no end mark is found.
std::string CommandText(const uint8_t* c) {
  std::string s;
  for (int i = 0; i <= kCommandSymbols && c[i] != kCommandEnd; ++i) s += c[i] <= 9 ? char('0' + c[i]) : char(c[i]);
  return s;
}

// Turns the whole result into one text, so that a test compares every printed field at once and a
// stray value cannot go unnoticed. The first line gives the length of the list, gaps included,
// while unused numbers print no line of their own.
std::string Dump(const CommandData* d) {
  if (!d) return "null";
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line, "moves %zu\n", d->moves.size());
  out += line;
  for (const auto& m : d->moves) {
    if (!m) continue;
    std::snprintf(line, sizeof line, "%d '%s' pat %d class %d flags %#x cost %d partner %d use %d air %d\n",
                  m->number, CommandText(m->command).c_str(), m->pattern, m->cancelClass, m->flags, m->meterCost,
                  m->partnerMode, m->useLimit, m->airLimit);
    out += line;
  }
  std::snprintf(line, sizeof line, "status %d %d %d %d %d %d gravity %d %d guard %g %g %g %g\n", d->AirJumpNum,
                d->DestroyNum, d->Flags, d->SPCritical, d->KoRareVoice, d->TagHeart, d->CharaGravity_AddY,
                d->CharaGravity_MaxX, d->Guard[0], d->Guard[1], d->Guard[2], d->Guard[3]);
  out += line;
  std::snprintf(line, sizeof line, "shield %d %d %d cancel %d %d %d %d %d\n", d->ShieldCounterGround,
                d->ShieldCounterAir, d->ShieldCounterCrouch, d->CancelDash_Ground, d->CancelDash_Air,
                d->CancelSparkPat_Ground, d->CancelSparkPat_Air, d->CancelHighJumpPat);
  out += line;
  std::snprintf(line, sizeof line, "throw %d %d %d / %d %d %d\n", d->throwGround.present, d->throwGround.first,
                d->throwGround.second, d->throwAir.present, d->throwAir.first, d->throwAir.second);
  out += line;
  for (const ExComCheckEntry& e : d->exComChecks) {
    std::snprintf(line, sizeof line, "excom %d %d %d %d %d %d %d\n", e.CheckNum, e.Type, e.P0, e.P1, e.P2, e.P3,
                  e.P4);
    out += line;
  }
  return out;
}

// Goes the whole way from plan to file text to parsed data to dump. The dump is a copy, so the
// data can be freed before it is returned.
std::string ParseDump(const CommandFilePlan& plan) {
  std::string text = testsupport::WriteCommandFileText(plan);
  CommandData* d = ParseCommandFile(text.c_str());
  std::string dump = Dump(d);
  FreeCommandData(d);
  return dump;
}

// The two flag numbers are passed as text because the tests also need ones that are too long for
// an integer.
CommandMovePlan Move(int number, const std::string& command, const std::string& f1, const std::string& f2,
                     int pattern, int cost = 0, int partner = 0, int use = 0, int air = 0) {
  CommandMovePlan m = CommandMovePlan::Of(number, command, f1, f2, pattern);
  m.meterCost = cost;
  m.partnerMode = partner;
  m.useLimit = use;
  m.airLimit = air;
  return m;
}

// What the parser leaves when the file has no sections. The gravity and guard values are not zero,
// so a missing key must not be read as 0.
const char* kDefaults =
    "status 0 0 0 0 0 0 gravity 150 1000 guard 1 1 1 1\n"
    "shield 0 0 0 cancel 0 0 0 0 0\n"
    "throw 0 0 0 / 0 0 0\n";

TEST(CommandFile, MoveListAndSections) {
  CommandFilePlan plan;
  plan.preamble = {"// moves", ""};
  // Number 2 appears twice and the first one is kept, so '623C' must not show up in the dump. The
  // moves are also out of order here, while the dump lists them by number.
  plan.moves = {Move(2, "236A", "101", "0", 100, 1000, 0, 21, 0), Move(0, "A+D", "1", "1", 50),
                Move(2, "623C", "1", "0", 999), Move(5, "2+A", "20000111", "100000", 120, 0, 2, 105, 3)};
  // Text after the move's fields must not change how the line is read.
  plan.moves[1].comment = "throw escape";
  plan.sections = {
      {"ThrowParam", {{"Ground", "3,4"}, {"Air", "0,7"}}, {}},
      {"ShieldCounter", {{"Ground", "300"}, {"Air", "301"}, {"Crouch", "302"}}, {}},
      {"Status",
       {{"CancelDash_Ground", "40"}, {"CancelDash_Air", "41"}, {"CancelSparkPat_Ground", "42"},
        {"CancelSparkPat_Air", "43"}, {"CancelHighJumpPat", "44"}, {"AirJumpNum", "2"}, {"DestroyNum", "3"},
        {"CharaGravity_AddY", "160"}, {"CharaGravity_MaxX", "900"}, {"SPCritical", "1"}, {"TagHeart", "5"},
        {"Guard", "0.5,0.75,1.25,2"}, {"Flags", "6"}, {"KoRareVoice", "7"}},
       {}},
      {"ExComCheck",
       {{"Num", "2"}, {"000_CheckNum", "5"}, {"000_Type", "1"}, {"000_P0", "640"}, {"000_P1", "2"},
        {"000_P2", "1"}, {"000_P3", "9"}, {"000_P4", "8"}, {"001_CheckNum", "2"}},
       {}},
  };
  // The length is 6 because the highest number is 5. For move 5, "20000111" gives class 2 and bits
  // 0 to 2, 0x7, and the second number "100000" adds 0x2808, together 0x280f. A throw counts as
  // present only if its first number is not zero, so "0,7" keeps the 7 but stays absent.
  EXPECT_EQ(ParseDump(plan),
            "moves 6\n"
            "0 'A+D' pat 50 class 0 flags 0x101 cost 0 partner 0 use 0 air 0\n"
            "2 '236A' pat 100 class 0 flags 0x5 cost 1000 partner 0 use 21 air 0\n"
            "5 '2+A' pat 120 class 2 flags 0x280f cost 0 partner 2 use 105 air 3\n"
            "status 2 3 6 1 7 5 gravity 160 900 guard 0.5 0.75 1.25 2\n"
            "shield 300 301 302 cancel 40 41 42 43 44\n"
            "throw 1 3 4 / 0 0 7\n"
            "excom 5 1 640 2 1 9 8\n"
            "excom 2 0 0 0 0 0 0\n");
}

// The flag numbers are decimal, but each digit counts as a switch, read from the right: the first
// number fills the bits from 0x1 to 0x40 and the second those from 0x100 to 0x4000. For
// "123456789" the remainder is 23456789, so the class is 2 and the seven digits after it are all
// set.
TEST(CommandFile, FlagNumberDigits) {
  struct Case {
    const char* first;
    const char* second;
    int cancelClass;
    uint32_t flags;
  };
  const std::vector<Case> cases = {
      {"1", "0", 0, 0x1},                  // a short number has no cancel class
      {"7", "0", 0, 0x1},                  // any non-zero digit sets its bit
      {"110", "0", 0, 0x6},
      {"1000000", "0", 0, 0x40},
      {"10000000", "0", 1, 0x0},           // the eighth digit is the class
      {"91111111", "0", 9, 0x7F},
      {"123456789", "0", 2, 0x7F},         // taken modulo 100000000
      {"0", "1", 0, 0x100},
      {"0", "10", 0, 0x200},
      {"0", "100", 0, 0x400},
      {"0", "1000", 0, 0x800},
      {"0", "10000", 0, 0x1000},
      {"0", "100000", 0, 0x2000 | 0x800 | 0x8},  // one digit, three bits
      {"0", "1000000", 0, 0x4000},
      {"0", "11111111", 0, 0x7F08},        // the second number's eighth digit is ignored
      {"0", "0", 0, 0x0},
  };
  for (const Case& c : cases) {
    CommandFilePlan plan;
    plan.moves = {Move(0, "A", c.first, c.second, 1)};
    std::string text = testsupport::WriteCommandFileText(plan);
    CommandData* d = ParseCommandFile(text.c_str());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->moves.size(), 1u);
    ASSERT_TRUE(d->moves[0]);
    EXPECT_EQ(d->moves[0]->cancelClass, c.cancelClass) << c.first << " " << c.second;
    EXPECT_EQ(d->moves[0]->flags, c.flags) << c.first << " " << c.second;
    FreeCommandData(d);
  }
  // The writer's helpers go the other way: class 2 with bits 0 and 6 becomes a 2 followed by
  // 1000001.
  EXPECT_EQ(testsupport::MoveFlagNumber(2, 0x41), "21000001");
  EXPECT_EQ(testsupport::MoveFlagNumber2(0x2000), "100000");
}

// Valid numbers run from 0 to 1023. A number beyond that must be dropped before the list grows, as
// 2,000,000,000 would ask for a huge one. Move 3 comes after 1023 and must not shorten the list
// again.
TEST(CommandFile, NumbersOutsideTheListAreNotStored) {
  CommandFilePlan plan;
  plan.moves = {Move(-1, "A", "1", "0", 1), Move(1024, "B", "1", "0", 2), Move(2000000000, "C", "1", "0", 3),
                Move(1023, "C", "1", "0", 4), Move(3, "B", "1", "0", 5)};
  EXPECT_EQ(ParseDump(plan), std::string("moves 1024\n"
                                         "3 'B' pat 5 class 0 flags 0x1 cost 0 partner 0 use 0 air 0\n"
                                         "1023 'C' pat 4 class 0 flags 0x1 cost 0 partner 0 use 0 air 0\n") +
                                 kDefaults);
}

TEST(CommandFile, ShortLinesLongCommandsAndTheEnd) {
  CommandFilePlan plan;
  // The preamble is used here to slip raw lines in front of the moves, in forms that a move plan
  // would not write.
  plan.preamble = {"1 236B", "4", "6 12345678901234567890A 1 0 7", "7 66 1 0 8 // note"};
  plan.moves = {Move(9, "A", "1", "0", 9)};
  std::string text = testsupport::WriteCommandFileText(plan) + "10 A 1 0 10\r\n";  // after END: not a move
  CommandData* d = ParseCommandFile(text.c_str());
  // Fields missing at the end of a line are 0. The command of 21 symbols is too long and stored as
  // empty, but the rest of its line still counts. The length of 10 shows that move 10 after the
  // end was not read. A flag value of zero prints without 0x.
  EXPECT_EQ(Dump(d), std::string("moves 10\n"
                                 "1 '236B' pat 0 class 0 flags 0 cost 0 partner 0 use 0 air 0\n"
                                 "4 '' pat 0 class 0 flags 0 cost 0 partner 0 use 0 air 0\n"
                                 "6 '' pat 7 class 0 flags 0x1 cost 0 partner 0 use 0 air 0\n"
                                 "7 '66' pat 8 class 0 flags 0x1 cost 0 partner 0 use 0 air 0\n"
                                 "9 'A' pat 9 class 0 flags 0x1 cost 0 partner 0 use 0 air 0\n") +
                         kDefaults);
  FreeCommandData(d);
}

// A flag number too large for 64 bits is read as its saturated magnitude, never
// negated past the range.
TEST(CommandFile, HugeFlagNumbersAreReadWithoutOverflow) {
  CommandFilePlan plan;
  plan.moves = {Move(9, "A", "-33333333333333333333333333333333", "99999999999999999999999", 9)};
  CommandData* d = ParseCommandFile(testsupport::WriteCommandFileText(plan).c_str());
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->moves.size(), 10u);
  ASSERT_TRUE(d->moves[9]);
  // The pattern stands after both flag numbers, so a 9 here shows that each was read as one whole
  // field. What the flags themselves become is left open.
  EXPECT_EQ(d->moves[9]->pattern, 9);
  FreeCommandData(d);
}

TEST(CommandFile, MissingKeysAndOddValues) {
  struct Case {
    const char* name;
    std::vector<IniSectionPlan> sections;
    std::string expected;
  };
  // Too long a text ends differently by key: a single number saturates at 2147483647, while a pair
  // of throw numbers gives -1 and 0. As -1 is not zero, that throw counts as present.
  const std::string longText(300, '9');
  const std::vector<Case> cases = {
      {"no sections", {}, std::string("moves 1\n") + kDefaults},
      {"empty sections",
       {{"ThrowParam", {}, {}}, {"Status", {}, {}}, {"ExComCheck", {}, {}}},
       std::string("moves 1\n") + kDefaults},
      {"one guard value",
       {{"Status", {{"Guard", "0.5"}}, {}}},
       "moves 1\nstatus 0 0 0 0 0 0 gravity 150 1000 guard 0.5 1 1 1\n"
       "shield 0 0 0 cancel 0 0 0 0 0\nthrow 0 0 0 / 0 0 0\n"},
      {"throw params with one number and too long texts",
       {{"ThrowParam", {{"Ground", "5"}, {"Air", longText}}, {}}, {"ShieldCounter", {{"Ground", longText}}, {}}},
       "moves 1\nstatus 0 0 0 0 0 0 gravity 150 1000 guard 1 1 1 1\n"
       "shield 2147483647 0 0 cancel 0 0 0 0 0\nthrow 1 5 0 / 1 -1 0\n"},
      {"negative ExComCheck count", {{"ExComCheck", {{"Num", "-3"}}, {}}}, std::string("moves 1\n") + kDefaults},
      {"ExComCheck keys missing",
       {{"ExComCheck", {{"Num", "1"}, {"000_Type", "1"}}, {}}},
       std::string("moves 1\n") + kDefaults + "excom 0 1 0 0 0 0 0\n"},
  };
  for (const Case& c : cases) {
    CommandFilePlan plan;
    // The plan sets no moves, yet the list has one empty entry, which is why the expected texts
    // start with "moves 1" and show no move below it.
    plan.sections = c.sections;
    EXPECT_EQ(ParseDump(plan), c.expected) << c.name;
  }
}

// The count comes from the file, so it has to be cut before memory is set aside for it. Key 4095
// ends up in the last entry, which puts the limit at 4,096 entries numbered from 0.
TEST(CommandFile, ExComCheckCountIsBounded) {
  CommandFilePlan plan;
  plan.sections = {{"ExComCheck", {{"Num", "2000000000"}, {"4095_CheckNum", "7"}}, {}}};
  std::string text = testsupport::WriteCommandFileText(plan);
  CommandData* d = ParseCommandFile(text.c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->exComChecks.size(), static_cast<size_t>(kExComCheckLimit));
  EXPECT_EQ(d->exComChecks.back().CheckNum, 7);
  FreeCommandData(d);
}

TEST(CommandFile, LoadReplacesTheSlotsDataAndKeepsItOnFailure) {
  testsupport::TempDir dir;
  // The paths given to LoadCommandFile are relative, so the test has to run inside the temporary
  // folder.
  testsupport::WorkingDir here(dir.path());
  ASSERT_TRUE(here.entered());
  testsupport::TestFighterPlan fighter;
  CommandFilePlan commands;
  commands.moves = {Move(3, "236A", "1", "0", 100)};
  commands.sections = {{"Status", {{"AirJumpNum", "1"}}, {}}};
  fighter.commands = commands;
  testsupport::WriteTestFighter(dir.path(), fighter);

  static PlayerSlot slot;
  // The slot must start with a null pointer, because loading replaces whatever data the slot
  // already holds.
  std::memset(&slot, 0, sizeof slot);
  EXPECT_EQ(LoadCommandFile(".\\data\\missing_0_c.txt", &slot), 0);
  EXPECT_EQ(slot.commandData, nullptr);
  ASSERT_EQ(LoadCommandFile(".\\data\\kestrel_0_c.txt", &slot), 1);
  ASSERT_NE(slot.commandData, nullptr);
  CommandData* first = slot.commandData;
  EXPECT_EQ(first->AirJumpNum, 1);
  // The only move has number 3, so the list is 4 long with three empty places in front.
  ASSERT_EQ(first->moves.size(), 4u);
  EXPECT_EQ(first->moves[3]->pattern, 100);
  EXPECT_EQ(LoadCommandFile(".\\data\\missing_0_c.txt", &slot), 0);
  // A failed load must leave the very same data in place, so that the slot never points at
  // something half read or freed.
  EXPECT_EQ(slot.commandData, first);
  ASSERT_EQ(LoadCommandFile(".\\data\\kestrel_0_c.txt", &slot), 1);
  // Only non-null is asked for, since the new data may lie at the same address as the old. The
  // pointer kept in first is not used again after the replacement.
  EXPECT_NE(slot.commandData, nullptr);
  FreeCommandData(slot.commandData);
  // Freeing takes only the data pointer and cannot clear the slot, so that is done by hand.
  // Freeing null is allowed and does nothing.
  slot.commandData = nullptr;
  FreeCommandData(nullptr);
}

}  // namespace
