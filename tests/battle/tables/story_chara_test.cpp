// Story battle tables and the character list, from generated files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Dxtools/AppUtil.h"
#include "battle/BattleObject.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/StoryBattleTable.h"
#include "formats/battle_tables_writer.h"
#include "formats/ex3_writer.h"
#include "scenes/ArcadeProgress.h"
#include "support/battle_dump.h"
#include "support/test_env.h"
#include "support/test_fighter.h"

namespace {

using testsupport::CharaSelectEntryPlan;
using testsupport::CharaSelectPlan;
using testsupport::DumpStoryTable;
using testsupport::StoryBattleFilePlan;
using testsupport::StoryBattleRowPlan;
using testsupport::StoryBattleTablePlan;

// Writes story battle tables and character lists as text from plan structs, feeds them to the
// parsers and loaders, and compares the results with dump strings. ParseStoryBattleTable is
// checked directly on strings, while LoadStoryBattleTable goes through files in a temporary folder
// and needs the character list loaded first, since the file name comes from the entry's name. The
// loaded tables, the special-run flag and the character list are globals, so the StoryFiles
// fixture prepares them before each test. Row fixes every field but opponent and stage, so those
// two identify a row in a dump.
StoryBattleRowPlan Row(int opponent, int stage) { return {opponent, stage, 5, 4, -1, 8}; }

// The tables hold two, one and two rows with different opponents, so a dump shows at once which
// table was taken. The last row differs in all its fields: {4, 14, 50, 16, 2, 80} must dump as "4
// 255 255 255 14 50 16 2 80", which would expose swapped columns.
StoryBattleFilePlan ThreeTables() {
  StoryBattleFilePlan plan;
  plan.tables = {{std::nullopt, {Row(1, 10), Row(2, 11)}},
                 {std::nullopt, {Row(3, 12)}},
                 {std::nullopt, {Row(32, 13), {4, 14, 50, 16, 2, 80}}}};
  return plan;
}

TEST(StoryTable, ChoosingATable) {
  const std::string text = WriteStoryBattleTableText(ThreeTables());
  struct Case {
    int choice;
    int used;
    std::string dump;
  };
  const Case cases[] = {
      {0, 0, "count 2\n1 255 255 255 10 5 4 -1 8\n2 255 255 255 11 5 4 -1 8\n"},
      {1, 1, "count 1\n3 255 255 255 12 5 4 -1 8\n"},
      {2, 2, "count 2\n32 255 255 255 13 5 4 -1 8\n4 255 255 255 14 50 16 2 80\n"},
      {3, 2, "count 2\n32 255 255 255 13 5 4 -1 8\n4 255 255 255 14 50 16 2 80\n"},  // past the count: the last
      {1000, 2, "count 2\n32 255 255 255 13 5 4 -1 8\n4 255 255 255 14 50 16 2 80\n"},
  };
  for (const Case& c : cases) {
    ArcadeProgress table{};
    table.stageIndex = 3;
    table.storedCharacter = 7;
    // The return value is the index of the table really used, not the one asked for: choice 1000
    // of three tables returns 2.
    EXPECT_EQ(ParseStoryBattleTable(text.c_str(), c.choice, &table), c.used) << c.choice;
    EXPECT_EQ(DumpStoryTable(table), c.dump) << c.choice;
    // Rows past the count are blank, with opponent 255 and stage 0. Index 2 is the first unused
    // row even for the two-row tables, and index 127 checks far beyond them.
    EXPECT_EQ(table.battleTable[2].opponent, 255);
    EXPECT_EQ(table.battleTable[127].stage, 0);
    // Only the table is the loader's; the run's place and pick stay.
    EXPECT_EQ(table.stageIndex, 3);
    EXPECT_EQ(table.storedCharacter, 7);
  }
  // A negative choice takes one of the tables at random.
  bool seen[3] = {};
  // The fixed seed makes the 60 draws repeatable. With an even draw, a given table would be missed
  // with a chance of (2/3)^60, about 3 in 10^11.
  SeedRandomStream(1234, kGlobalRandomStream);
  for (int i = 0; i < 60; ++i) {
    ArcadeProgress table{};
    int used = ParseStoryBattleTable(text.c_str(), -1, &table);
    ASSERT_GE(used, 0);
    ASSERT_LT(used, 3);
    seen[used] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(StoryTable, CountsAndMalformedFiles) {
  StoryBattleFilePlan many;
  StoryBattleTablePlan big;
  // Each opponent equals its row index, and 20 rows are more than kMaxStoryBattles, so the checks
  // below can tell exactly where storing stops.
  for (int i = 0; i < 20; ++i) big.rows.push_back(Row(i, i));
  // A stated count of -3 is not an error: choosing this table returns its index 0 and leaves no
  // battles, rather than returning -1.
  StoryBattleTablePlan negative{-3, {}};
  many.tables = {negative, big};
  const std::string text = WriteStoryBattleTableText(many);
  ArcadeProgress table{};
  EXPECT_EQ(ParseStoryBattleTable(text.c_str(), 0, &table), 0);
  EXPECT_EQ(table.battleCount, 0);
  EXPECT_EQ(ParseStoryBattleTable(text.c_str(), 1, &table), 1);  // a negative count skips no lines
  EXPECT_EQ(table.battleCount, kMaxStoryBattles);
  EXPECT_EQ(table.battleTable[15].opponent, 15);
  EXPECT_EQ(table.battleTable[16].opponent, 255);

  StoryBattleFilePlan zero;
  // Real tables still follow the stated count of zero, so the refusal must come from the count and
  // not from a lack of data.
  zero.statedTables = 0;
  zero.tables = ThreeTables().tables;
  StoryBattleFilePlan minus = zero;
  minus.statedTables = -2;
  StoryBattleFilePlan cut = ThreeTables();
  cut.tables[2].statedCount = 3;  // one row short at the end of the file
  // The last text promises two tables but holds a single row of only five numbers.
  const std::string refused[] = {"", "x\r\n", WriteStoryBattleTableText(zero), WriteStoryBattleTableText(minus),
                                 WriteStoryBattleTableText(cut), "2\r\n1\r\n1 2 3 4 5\r\n"};
  for (const std::string& t : refused) {
    EXPECT_EQ(ParseStoryBattleTable(t.c_str(), 2, &table), -1) << t;
    // The same record is reused for each text, and the first one meets the rows left by the big
    // table above. A refusal must therefore wipe old battles, not just leave the record alone.
    EXPECT_EQ(table.battleCount, 0);
    EXPECT_EQ(table.battleTable[0].opponent, 255);
  }
}

class StoryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    CharaSelectPlan list;
    // Only numbers 0 and 3 exist, which leaves 50 free to serve as an unlisted entry.
    list.entries = {CharaSelectEntryPlan::Of(0, "Wren", "wren"), CharaSelectEntryPlan::Of(3, "Ibis", "ibis")};
    LoadCharaList(WriteCharaSelectText(list).c_str());
    InitArcadeProgress();
  }
  void TearDown() override {
    FreeCharaList();
    SpecialArcade = 0;
  }
  // ASSERT_TRUE returns from this helper only, so after a failed write the calling test is marked
  // failed but still runs on.
  void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(testsupport::WriteGameFile(dir_.path(), path, text));
  }
  testsupport::TempDir dir_;
  // Must stay declared after dir_: it is built from that path, and members are destroyed in
  // reverse order, so it goes first while the folder still exists.
  testsupport::WorkingDir here_{dir_.path()};
};

TEST_F(StoryFiles, LoadingIntoTheSide) {
  Write(testsupport::StoryBattleTablePath("Wren"), WriteStoryBattleTableText(ThreeTables()));
  StoryBattleFilePlan ex;
  ex.tables = {{std::nullopt, {Row(9, 9)}}};
  Write(testsupport::StoryBattleTablePath("Wren", true), WriteStoryBattleTableText(ex));
  // The table lands in the record the route map, the loading scene and the battle read.
  const ArcadeProgress& side1 = SideArcadeProgress[1];

  // The arguments are character entry, side and table choice, so this takes Wren's second table
  // for side 1.
  EXPECT_EQ(LoadStoryBattleTable(0, 1, 1), 1);
  EXPECT_EQ(DumpStoryTable(side1), "count 1\n3 255 255 255 12 5 4 -1 8\n");
  SideArcadeProgress[1].exVariant = 1;
  // With exVariant set the other file is read. It has one table, so choice 5 falls back to index
  // 0, and opponent 9 proves the switch.
  EXPECT_EQ(LoadStoryBattleTable(0, 1, 5), 0);
  EXPECT_EQ(DumpStoryTable(side1), "count 1\n9 255 255 255 9 5 4 -1 8\n");
  // A missing file: one battle against character 0.
  EXPECT_EQ(LoadStoryBattleTable(3, 1, 0), 0);
  EXPECT_EQ(DumpStoryTable(side1), "count 1\n0 255 255 255 0 0 0 0 0\n");
  // A negative entry clears the table and ends there; so does an unknown one.
  EXPECT_EQ(LoadStoryBattleTable(-1, 1, 0), 0);
  // The dump prints the first row even when the count is 0, which shows that it was blanked to
  // opponent 255.
  EXPECT_EQ(DumpStoryTable(side1), "count 0\n255 255 255 255 0 0 0 0 0\n");
  EXPECT_EQ(LoadStoryBattleTable(50, 1, 0), 0);
  // An unlisted entry such as 50 leaves one battle in the table, where -1 leaves none.
  EXPECT_EQ(side1.battleCount, 1);
  // A special arcade run has its one fixed battle.
  SpecialArcade = 1;
  // Neither Wren's file nor the choice counts here: choice 2 would otherwise have returned 2 with
  // opponents 32 and 4.
  EXPECT_EQ(LoadStoryBattleTable(0, 0, 2), 0);
  EXPECT_EQ(DumpStoryTable(SideArcadeProgress[0]), "count 1\n27 255 255 255 33 0 0 0 0\n");
  SpecialArcade = 0;
  // 0 is also what a successful load of the first table returns, so callers cannot tell the two
  // apart by the result.
  EXPECT_EQ(LoadStoryBattleTable(0, 2, 0), 0);  // no such side
  // The packed copy is preferred.
  StoryBattleFilePlan packed;
  packed.tables = {{std::nullopt, {Row(7, 7)}}};
  std::vector<uint8_t> image = testsupport::PackEx3(WriteStoryBattleTableText(packed), "Wren_table.txt");
  ASSERT_TRUE(testsupport::WriteGameFile(dir_.path(), ".\\story\\battle\\Wren_table.EX3", image));
  // Side 0 must ask for the ordinary file name, for which both a text and a packed copy now exist.
  // The text would give opponent 1, the packed copy gives 7.
  SideArcadeProgress[0].exVariant = 0;
  EXPECT_EQ(LoadStoryBattleTable(0, 0, 0), 0);
  EXPECT_EQ(SideArcadeProgress[0].battleTable[0].opponent, 7);
}

TEST(CharaList, EntriesAndReferences) {
  CharaSelectPlan plan;
  CharaSelectEntryPlan a = CharaSelectEntryPlan::Of(0, "Wren", "wren_a");
  a.file2 = "wren_b";
  // Ibis comes later in the list than Wren, so the name has to resolve to 3 even when it refers
  // forward.
  a.charaNum1 = "Ibis";
  a.charaNum2 = "Nobody";  // unknown: the entry's own number
  a.giantFlag = "2";
  a.tagType = "1";
  // A 32-character file name is kept whole, while the 40-character names of the next entry are cut
  // to 32.
  CharaSelectEntryPlan b = CharaSelectEntryPlan::Of(3, "Ibis", std::string(32, 'f'));
  b.charaNum1 = "";  // empty: none
  b.extraLines = {"// a comment"};
  // 199 is the highest number the list accepts; entry 200 below is dropped and appears in no dump
  // line.
  CharaSelectEntryPlan c = CharaSelectEntryPlan::Of(199, std::string(40, 'N'), std::string(40, 'g'));
  c.file2 = "0second";
  c.charaNum2 = "wren";  // names compare exactly
  CharaSelectEntryPlan d = CharaSelectEntryPlan::Of(200, "Past", "past");
  plan.entries = {a, b, c, d};
  LoadCharaList(WriteCharaSelectText(plan).c_str());
  // Each line reads number, name|File1|File2, the two resolved character numbers, the giant flag
  // and the tag type. An empty reference gives -1, and one that matches no name gives the entry's
  // own number, as 199 does for "wren".
  EXPECT_EQ(testsupport::DumpCharaList(),
            "0 Wren|wren_a|wren_b 3 0 2 1\n"
            "3 Ibis|" + std::string(32, 'f') + "|0 -1 -1 0 0\n"
            "199 " + std::string(32, 'N') + "|" + std::string(32, 'g') + "|0second -1 199 0 0\n");
  EXPECT_EQ(FindCharaByName("Ibis"), 3);
  EXPECT_EQ(FindCharaByName("ibis"), -1);
  EXPECT_EQ(FindCharaByName(""), -1);
  EXPECT_EQ(FindCharaByName(nullptr), -1);
  EXPECT_EQ(GetCharaListEntry(1), nullptr);
  EXPECT_EQ(GetCharaListEntry(200), nullptr);
  EXPECT_EQ(GetCharaListEntry(-1), nullptr);
  EXPECT_TRUE(CharaHasFile2(GetCharaListEntry(0)));
  EXPECT_FALSE(CharaHasFile2(GetCharaListEntry(3)));
  // "0second" counts as no second file although it is more than a bare "0", so a leading zero is
  // enough.
  EXPECT_FALSE(CharaHasFile2(GetCharaListEntry(199)));

  BattleObject object = {};
  struct Case {
    uint8_t chara;
    int giant, tag;
  };
  // Number 1 is a gap inside the list and 255 is the largest value the byte can hold; both must
  // read as 0 without an entry behind them.
  for (Case k : {Case{0, 2, 1}, Case{3, 0, 0}, Case{1, 0, 0}, Case{255, 0, 0}}) {
    object.chara = k.chara;
    EXPECT_EQ(GetCharaGiantFlag(&object), k.giant) << int(k.chara);
    EXPECT_EQ(GetCharaTagType(k.chara), k.tag) << int(k.chara);
  }
  EXPECT_EQ(GetCharaGiantFlag(nullptr), 0);
  // A new list replaces the old one; without a list everything is missing.
  LoadCharaList("[CharaNo_005]\r\nName=Solo\r\n");
  EXPECT_EQ(GetCharaListEntry(0), nullptr);
  // A key that is absent leaves an empty string, not a null pointer, and an absent character
  // reference leaves -1.
  EXPECT_STREQ(GetCharaListEntry(5)->File1, "");
  EXPECT_EQ(GetCharaListEntry(5)->CharaNum1, -1);
  FreeCharaList();
  object.chara = 0;
  EXPECT_EQ(GetCharaGiantFlag(&object), 0);
  EXPECT_EQ(GetCharaTagType(0), 0);
  EXPECT_EQ(FindCharaByName("Solo"), -1);
  LoadCharaList(nullptr);
  EXPECT_EQ(GetCharaListEntry(5), nullptr);
  FreeCharaList();
}

}  // namespace
