// Which styles a character offers and the random style picks.
#include <gtest/gtest.h>

#include <string>

#include "Dxtools/AppUtil.h"
#include "battle/CharaList.h"
#include "formats/battle_tables_writer.h"
#include "host/files.h"
#include "scenes/PlayerSetup.h"
#include "scenes/StyleRules.h"
#include "support/test_env.h"

namespace {

using testsupport::CharaSelectEntryPlan;

// Builds a data folder in a temporary working directory and loads a matching character list. A
// style counts as available when each file the character names exists for it, such as
// data/solo_0.txt for style 0.
class StyleRules : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    ASSERT_TRUE(host::MakeDirectories("data"));
    // A folder under the name of a style file: style 0 of character 2 must be refused although the
    // path exists.
    ASSERT_TRUE(host::MakeDirectories("data/dirst_0.txt"));
    for (const char* f : {"solo_0.txt", "solo_2.txt", "pairA_0.txt", "pairB_0.txt", "pairA_1.txt", "pairA_2.txt",
                          "pairB_2.txt", "dirst_1.txt"})
      ASSERT_TRUE(testsupport::WriteFile(dir_ / (std::string("data/") + f), "x"));
    testsupport::CharaSelectPlan plan;
    plan.entries.push_back(CharaSelectEntryPlan::Of(0, "solo", "solo"));
    // Has pairA_1.txt but no pairB_1.txt, so style 1 fails on the second file.
    auto pair = CharaSelectEntryPlan::Of(1, "pair", "pairA");
    pair.file2 = "pairB";
    plan.entries.push_back(pair);
    plan.entries.push_back(CharaSelectEntryPlan::Of(2, "dirst", "dirst"));
    plan.entries.push_back(CharaSelectEntryPlan::Of(3, "none", "none"));
    LoadCharaList(testsupport::WriteCharaSelectText(plan).c_str());
    for (auto& s : PlayerSetups) s = PlayerSetup{};
  }
  void TearDown() override {
    FreeCharaList();
    for (auto& s : PlayerSetups) s = PlayerSetup{};
  }
  testsupport::TempDir dir_;
  // Built from dir_.path(), so dir_ has to be declared first.
  testsupport::WorkingDir cwd_{dir_.path()};
};

TEST_F(StyleRules, AvailabilityFollowsBothFiles) {
  const struct {
    int character, style, available;
  } cases[] = {
      {0, 0, 1}, {0, 1, 0}, {0, 2, 1},   // File1 only
      {1, 0, 1}, {1, 1, 0}, {1, 2, 1},   // File2 missing for style 1
      {2, 0, 0}, {2, 1, 1},              // a folder named like the file
      {3, 0, 0}, {9, 0, 0}, {-1, 0, 0},  // no files, no list entry
  };
  for (const auto& c : cases) {
    PlayerSetups[1].character = c.character;
    EXPECT_EQ(IsStyleAvailable(c.style, 1), c.available) << c.character << " style " << c.style;
  }
  EXPECT_EQ(IsStyleAvailable(0, 7), 0);
}

// Character 1 offers styles 0 and 2: an even random number picks 0, an odd one 2. Reseeding gives
// both functions the number used for the expectation.
TEST_F(StyleRules, RandomStylesComeFromTheAvailableOnes) {
  PlayerSetups[0].character = 1;
  for (int seed : {3, 50, 901}) {
    SeedRandomStream(seed, kGlobalRandomStream);
    int expected = (static_cast<unsigned>(NextRandom()) % 2) ? 2 : 0;
    SeedRandomStream(seed, kGlobalRandomStream);
    EXPECT_EQ(PickRandomStyle(0), expected);
    EXPECT_EQ(PlayerSetups[0].style, expected);
    SeedRandomStream(seed, kGlobalRandomStream);
    // Overwrites what PickRandomStyle stored, so the check below proves that AssignRandomStyle
    // stores its own pick.
    PlayerSetups[0].style = -1;
    EXPECT_EQ(AssignRandomStyle(0), expected);
    EXPECT_EQ(PlayerSetups[0].style, expected);
  }
}

// A returned 0 can mean style 0 or no style at all; the functions differ in the setup, where the
// first leaves 9 and the second writes 0.
TEST_F(StyleRules, WithoutStylesPickChangesNothingAndAssignStoresZero) {
  PlayerSetups[0].character = 3;
  PlayerSetups[0].style = 9;
  EXPECT_EQ(PickRandomStyle(0), 0);
  EXPECT_EQ(PlayerSetups[0].style, 9);
  EXPECT_EQ(AssignRandomStyle(0), 0);
  EXPECT_EQ(PlayerSetups[0].style, 0);
}

}  // namespace
