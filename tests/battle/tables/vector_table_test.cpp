// The hit-reaction vector file, from generated texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "arcade/GameSettings.h"
#include "battle/VectorTable.h"
#include "formats/battle_tables_writer.h"
#include "formats/ex3_writer.h"
#include "support/battle_dump.h"
#include "support/test_env.h"
#include "support/test_fighter.h"

namespace {

using testsupport::DumpVectorTables;
using testsupport::ReactionFlagMask;
using testsupport::ReactionRowPlan;
using testsupport::ReactionStepPlan;
using testsupport::VectorFilePlan;

// Writes the hit-reaction vector file as text, parses it into a VectorTables and compares a dump,
// then repeats the trip through LoadVectorTable and the global look-ups. The text has vector rows
// up to an END, reaction rows with their step lines up to a second END, then one line of seven hit
// stops and two push values. ParseVectorTables fills the caller's struct, while the loader fills
// globals that the VectorFile fixture frees after each test. Step counts up from its base, so a
// shifted column or line shows in the dump.
ReactionStepPlan Step(int32_t base, const std::string& mask) {
  return {base, base + 1, base + 2, base + 3, base + 4, mask};
}

VectorFilePlan Sample() {
  VectorFilePlan plan;
  plan.preamble = {"// hit vectors", ""};
  // The ids are out of order and leave out 1. The highest valid id is 2, so the table gets three
  // rows, with row 1 all zeros.
  plan.vectors = {{2, {100, -200, 3, 4}}, {0, {1, 1, 1, 1}}, {70000, {9, 9, 9, 9}}, {-1, {8, 8, 8, 8}}};
  ReactionRowPlan seven{1, "knockdown", std::nullopt, 30, 2, 5, 1, {}};
  // Bases run from 10 to 70, so the dump shows which steps were kept. The mask is read as binary
  // digits with the lowest bit on the right: "10011" gives 0x13.
  for (int s = 0; s < 7; ++s) seven.steps.push_back(Step(10 * (s + 1), s == 0 ? "10011" : "0"));
  // No row has id 2, so the table must fill that place with an empty name and zeros before this
  // row 3.
  ReactionRowPlan none{3, "nothing", -2, 1, 1, 1, 1, {}};
  ReactionRowPlan far{65536, "far", std::nullopt, 0, 0, 0, 0, {Step(1, "1")}};
  // The name is cut to its first 31 characters. In a mask any digit but 0 sets its bit, so
  // "20000000" gives 0x80, and only the low eight bits stay, so the nine digits of "123456789"
  // give 0xff.
  ReactionRowPlan masks{0, "aVeryLongReactionNameOfMoreThanThirtyOneChars", std::nullopt, 0, 0, 0, 0,
                        {Step(0, "20000000"), Step(0, "123456789"), Step(0, ReactionFlagMask(0x81))}};
  plan.reactions = {seven, none, far, masks};
  // Hit stops are kept in eight bits: 250 fits, but 300 comes back as 300 - 256 = 44.
  plan.hitStop = {0, 2, 4, 6, 8, 250, 300};
  plan.airPushBack = 2048;
  plan.pushBack98 = 0;
  return plan;
}

TEST(VectorTable, AGeneratedFileToItsDump) {
  VectorTables tables;
  ASSERT_TRUE(ParseVectorTables(WriteVectorText(Sample()).c_str(), &tables));
  // Ids outside 0-65535 are skipped and size no table; the seven-step row stores
  // five and reading goes on at the right line; a negative count reads no steps.
  const std::string zeroStep = "  0 0 0 0 0 0x0\n";
  // Rows are dumped by id, not in file order, so the masks row comes first although it was written
  // last. The number after n is the count stated in the file: n7 stays although five steps are
  // stored, and n-2 stays negative.
  std::string want =
      "vectors 3\n"
      "v0 1 1 1 1\n"
      "v1 0 0 0 0\n"
      "v2 100 -200 3 4\n"
      "reactions 4\n"
      "r0 aVeryLongReactionNameOfMoreThan n3 0 0 0 0\n"
      "  0 1 2 3 4 0x80\n"
      "  0 1 2 3 4 0xff\n"
      "  0 1 2 3 4 0x81\n" +
      zeroStep + zeroStep +
      "r1 knockdown n7 30 2 5 1\n"
      "  10 11 12 13 14 0x13\n"
      "  20 21 22 23 24 0x0\n"
      "  30 31 32 33 34 0x0\n"
      "  40 41 42 43 44 0x0\n"
      "  50 51 52 53 54 0x0\n"
      "r2  n0 0 0 0 0\n" +
      zeroStep + zeroStep + zeroStep + zeroStep + zeroStep + "r3 nothing n-2 1 1 1 1\n" + zeroStep + zeroStep +
      zeroStep + zeroStep + zeroStep +
      "hitstop 0 2 4 6 8 250 44\n"
      "push 2048 0\n";
  EXPECT_EQ(DumpVectorTables(tables), want);
}

TEST(VectorTable, MalformedFilesAreRefused) {
  const std::string good = WriteVectorText(Sample());
  VectorFilePlan noTail = Sample();
  noTail.writeTail = false;
  VectorFilePlan shortCount = Sample();
  shortCount.reactions[0].statedCount = 9;  // the next row's header read as a step
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no END", "1 2 3 4 5\r\n"},
      {"vector section only", "1 2 3 4 5\r\nEND\r\n"},
      {"short vector line", "1 2 3 4\r\nEND\r\nEND\r\n0 0 0 0 0 0 0\r\n0\r\n0\r\n"},
      {"a word for a number", "1 2 x 4 5\r\nEND\r\nEND\r\n0 0 0 0 0 0 0\r\n0\r\n0\r\n"},
      {"header without a name", "END\r\n1\r\nEND\r\n0 0 0 0 0 0 0\r\n0\r\n0\r\n"},
      {"bad mask", "END\r\n1 a 1 0 0 0 0\r\n1 2 3 4 5 1x\r\nEND\r\n0 0 0 0 0 0 0\r\n0\r\n0\r\n"},
      {"no tail", WriteVectorText(noTail)},
      {"short hit-stop line", "END\r\nEND\r\n0 0 0 0 0 0\r\n0\r\n0\r\n"},
      {"a count past its step lines", WriteVectorText(shortCount)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorTables tables;
    // A marker value: if it survives, the refused parse wrote nothing to this field of the
    // caller's struct, even where the fault comes late in the text.
    tables.airPushBack = 77;
    EXPECT_FALSE(ParseVectorTables(c.text.c_str(), &tables));
    EXPECT_EQ(tables.airPushBack, 77);
  }
  VectorTables tables;
  EXPECT_TRUE(ParseVectorTables(good.c_str(), &tables));
  // Comments and blanks anywhere, LF after CR, the smallest file.
  EXPECT_TRUE(ParseVectorTables("END // none\r\n\r\n  // rows\r\nEND\r\n1 2 3 4 5 6 7 // stops\r\n9\r\n0", &tables));
  // The struct still held the sample's three vectors, so a size of 0 shows that a successful parse
  // replaces old rows instead of adding to them.
  EXPECT_EQ(tables.vectors.size(), 0u);
  EXPECT_EQ(tables.hitStop[6], 7);
  EXPECT_EQ(tables.airPushBack, 9);
}

class VectorFile : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeVectorTable();
    LoadedSettings = nullptr;
  }
  testsupport::TempDir dir_;
  testsupport::WorkingDir here_{dir_.path()};
};

TEST_F(VectorFile, LoadingAndLookUps) {
  ASSERT_TRUE(testsupport::WriteGameFile(dir_.path(), testsupport::VectorTablePath(), WriteVectorText(Sample())));
  ASSERT_EQ(LoadVectorTable(), 1);
  EXPECT_EQ(GetVectorRecord(2).values[1], -200);
  EXPECT_EQ(HitStopTable[5], 250);
  EXPECT_STREQ(GetReactionRow(1).name, "knockdown");
  // Look-ups outside the tables read zeros.
  for (int id : {-1, 3, 65535, 70000}) EXPECT_EQ(GetVectorRecord(id).values[0], 0) << id;
  // 65536 would become 0 if it were cut to 16 bits, and row 0 has three steps, so a count of 0
  // rules that out.
  for (int id : {-1, 4, 65536}) EXPECT_EQ(GetReactionRow(id).stepCount, 0) << id;
  struct Flag {
    int row, step;
    uint32_t mask;
    bool set;
  };
  // Row 1, step 0 holds 0x13, so 0x10 and 0x03 match and 0x04 does not. Step 5 is false even
  // though the row states seven steps, because the look-up stops at the five stored ones.
  for (Flag f : {Flag{1, 0, 0x10, true}, Flag{1, 0, 0x04, false}, Flag{1, 0, 0x03, true}, Flag{0, 2, 0x80, true},
                 Flag{1, 5, 0xFF, false}, Flag{1, -1, 0xFF, false}, Flag{4, 0, 0xFF, false},
                 Flag{-1, 0, 0xFF, false}}) {
    EXPECT_EQ(HasVectorFlag(f.row, f.step, f.mask), f.set) << f.row << " " << f.step;
  }

  // A refused file keeps the tables (and says so); a missing one keeps them too.
  ASSERT_TRUE(testsupport::WriteGameFile(dir_.path(), testsupport::VectorTablePath(), std::string("1 2 3\r\n")));
  // A refused file returns 0 while a missing one returns 1, so a result of 1 does not prove that
  // anything was read.
  EXPECT_EQ(LoadVectorTable(), 0);
  EXPECT_EQ(GetVectorRecord(2).values[1], -200);
  std::remove((dir_.path() + "/data/vector.txt").c_str());
  EXPECT_EQ(LoadVectorTable(), 1);
  EXPECT_EQ(GetVectorRecord(2).values[1], -200);
  FreeVectorTable();
  EXPECT_EQ(GetVectorRecord(2).values[1], 0);
  // The hit stops are a separate global table, and freeing must clear them along with the vectors.
  EXPECT_EQ(HitStopTable[5], 0);
}

TEST_F(VectorFile, TheOldDataSetIsReadPlain) {
  VectorFilePlan old;
  // The two copies differ only in this first value, 5 in the text and 6 in the packed file, so the
  // final check shows which one was read.
  old.vectors = {{0, {5, 0, 0, 0}}};
  VectorFilePlan packed;
  packed.vectors = {{0, {6, 0, 0, 0}}};
  ASSERT_TRUE(testsupport::WriteGameFile(dir_.path(), testsupport::VectorTablePath(true), WriteVectorText(old)));
  ASSERT_TRUE(testsupport::WriteGameFile(dir_.path(), ".\\data\\old\\vector.EX3",
                                         testsupport::PackEx3(WriteVectorText(packed), "vector.txt")));
  GameSettings settings = DefaultGameSettings;
  settings.CharaDataType = 1;
  LoadedSettings = &settings;
  // The file is read as it stands; a packed copy beside it is not used.
  ASSERT_EQ(LoadVectorTable(), 1);
  EXPECT_EQ(GetVectorRecord(0).values[0], 5);
}

}  // namespace
