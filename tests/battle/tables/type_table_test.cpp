// The battle type table and the special-finish list, from generated files.
#include <gtest/gtest.h>

#include <string>

#include "arcade/GameSettings.h"
#include "battle/BattleTables.h"
#include "formats/battle_tables_writer.h"
#include "support/battle_dump.h"
#include "support/test_env.h"
#include "support/test_fighter.h"

namespace {

using testsupport::DumpTypeRow;
using testsupport::FinishListPlan;
using testsupport::TypeFilePlan;

// Writes type and finish-list files into a temporary folder, loads them and checks what the
// look-up functions return. LoadBattleTables fills the type rows, the value table, loose globals
// such as FloatLimit and the finish list, while LoadFinishList reads the last one alone. All of it
// is global state, so the fixture frees it before and after each test. Expected rows are made by
// patching this string, so its field order and number format must match DumpTypeRow exactly.
const std::string kDefaults =
    "SparkType=0 MagicCircuitMax=30000 CircuitSpark=0 ReverseBeat=0 IsReduce=0 IsExGuard=0 IsExReduce=0 "
    "ShieldType=0 ExShieldTime_Stand=0 ExShieldTime_Crouch=0 ExShieldTime_Air=0 ShieldKeepTime=0 ShieldCost=0 "
    "AdvancingCount=0 AdvancingVec=0 AttackRatio_BloodHeat=1 DefenceRatio_BloodHeat=1 AttackRatio_Heat=1 "
    "DefenceRatio_Heat=1 AttackRatio_Max=1 DefenceRatio_Max=1 BloodHeat_HpPlus=20 Heat_HpPlus=12 MC_PlusVal=1 "
    "MC_GuardPlus=1 VSDamageVal=1 DamageVal_Ground=1 DamageVal_Air=0.88 DamageVal_Crouch=1.08 GuardVal_Ground=1 "
    "GuardVal_Air=1 GuardVal_Crouch=1 GQ_StopVal=180 GQ_RecoverVal=0.002 GQ_MaxVal=2 GG_MaxVal=10000 GG_HealVal=0 "
    "GG_HealPlusVal=0.02 GG_RecoverVal=180 GG_StopVal=360 GG_CorrectVal=1";

// Changes the first plain substring match only, and returns the text unchanged if there is none,
// so a mistyped key shows up as a dump mismatch. The search text must be unambiguous:
// "Heat_HpPlus=" would hit BloodHeat_HpPlus first.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class Tables : public ::testing::Test {
 protected:
  void SetUp() override { FreeBattleTables(); }
  void TearDown() override {
    FreeBattleTables();
    // A test may have pointed this at a local variable, which is gone by now, so the pointer must
    // not outlive the test.
    LoadedSettings = nullptr;
  }
  void Write(const std::string& gamePath, const std::string& text) {
    ASSERT_TRUE(testsupport::WriteGameFile(dir_.path(), gamePath, text));
  }
  testsupport::TempDir dir_;
  testsupport::WorkingDir here_{dir_.path()};
};

TypeFilePlan SampleTypes() {
  TypeFilePlan plan;
  // UkemiTime_LimitVal and MC_PlusHoseiMax are left out on purpose of this list, so the test can
  // see their defaults, 4 and 2.0.
  plan.system = {{"FloatLimit", "0.75"}, {"UkemiTime_MinusVal", "20"}, {"MC_ChargePlusMax", "-4"}};
  // Indices 0 and 99 are the two ends of the value table. "+17abc" must read as 17: a plus sign is
  // accepted and the number ends at the first character that is not a digit.
  plan.values = {{0, "5"}, {42, "+17abc"}, {99, "-3"}};
  // Keys in the file's own order; only where they are stored matters.
  plan.types[0] = {{"SparkType", "1"},        {"MagicCircuitMax", "20000"}, {"GG_MaxVal", "9000.5"},
                   {"IsReduce", "1"},         {"GQ_StopVal", "200"},        {"DamageVal_Air", "0.5"},
                   {"AdvancingVec", "-12"},   {"GG_CorrectVal", "2"}};
  plan.types[3] = {{"SparkType", "2"}};
  // Assigning an empty list still writes a section for type 9, which is what separates it from the
  // types never mentioned.
  plan.types[9] = {};
  return plan;
}

TEST_F(Tables, TypeRowsFromAGeneratedFile) {
  Write(".\\data\\_Type.txt", WriteTypeText(SampleTypes()));
  ASSERT_EQ(LoadBattleTables(), 1);
  std::string row0 = kDefaults;
  for (auto [from, to] : {std::pair<std::string, std::string>{"SparkType=0", "SparkType=1"},
                          {"MagicCircuitMax=30000", "MagicCircuitMax=20000"},
                          {"IsReduce=0", "IsReduce=1"},
                          {"AdvancingVec=0", "AdvancingVec=-12"},
                          {"DamageVal_Air=0.88", "DamageVal_Air=0.5"},
                          {"GQ_StopVal=180", "GQ_StopVal=200"},
                          {"GG_MaxVal=10000", "GG_MaxVal=9000.5"},
                          {"GG_CorrectVal=1", "GG_CorrectVal=2"}}) {
    row0 = Replace(row0, from, to);
  }
  EXPECT_EQ(DumpTypeRow(GetTypeRow(0)), row0);
  // Type 3 holds only SparkType: the defaults for the rest. Types without a
  // section are all zeros; an empty section still takes the defaults.
  EXPECT_EQ(DumpTypeRow(GetTypeRow(3)), Replace(kDefaults, "SparkType=0", "SparkType=2"));
  const std::string zeros = DumpTypeRow(TypeRow{});
  for (int t : {1, 2, 4, 8}) EXPECT_EQ(DumpTypeRow(GetTypeRow(t)), zeros) << t;
  EXPECT_EQ(DumpTypeRow(GetTypeRow(9)), kDefaults);
  // Types outside the ten read a zero row.
  for (int t : {-1, 10, 255, 32767}) EXPECT_EQ(DumpTypeRow(GetTypeRow(t)), zeros) << t;

  EXPECT_FLOAT_EQ(FloatLimit, 0.75f);
  EXPECT_EQ(UkemiTime_MinusVal, 20);
  EXPECT_EQ(UkemiTime_LimitVal, 4);
  EXPECT_EQ(MC_ChargePlusMax, -4);
  EXPECT_FLOAT_EQ(MC_PlusHoseiMax, 2.0f);
  struct Value {
    int index;
    int32_t value;
  };
  // Index 1 is inside the table but not in the file; 100, -1 and -100 lie outside it. All four
  // read as 0.
  for (Value v : {Value{0, 5}, Value{1, 0}, Value{42, 17}, Value{99, -3}, Value{100, 0}, Value{-1, 0},
                  Value{-100, 0}}) {
    EXPECT_EQ(GetTableValue(v.index), v.value) << v.index;
  }
}

TEST_F(Tables, AMissingTypeFileKeepsTheSystemValuesAndStillReadsTheFinishList) {
  Write(".\\data\\_Type.txt", WriteTypeText(SampleTypes()));
  ASSERT_EQ(LoadBattleTables(), 1);
  FinishListPlan finish;
  finish.entries = {{7, "30", std::nullopt}};
  // Written after the first load, so the finish kind checked at the end can only come from the
  // second one.
  Write(".\\_FinishList.txt", WriteFinishListText(finish));
  std::remove((dir_.path() + "/data/_Type.txt").c_str());
  // The failed load returns 0 and empties the value table and type rows: value 0 was 5 before.
  // FloatLimit keeps the 0.75 of the first load instead of going back to a default.
  EXPECT_EQ(LoadBattleTables(), 0);
  EXPECT_EQ(GetTableValue(0), 0);
  EXPECT_EQ(DumpTypeRow(GetTypeRow(0)), DumpTypeRow(TypeRow{}));
  EXPECT_FLOAT_EQ(FloatLimit, 0.75f);
  EXPECT_EQ(GetFinishKind(7, 30), kFinishAd);
}

TEST_F(Tables, TheOldDataSetReadsItsOwnTypeFile) {
  TypeFilePlan current;
  current.types[0] = {{"SparkType", "1"}};
  TypeFilePlan old;
  old.types[0] = {{"SparkType", "6"}};
  Write(".\\data\\_Type.txt", WriteTypeText(current));
  Write(".\\data\\old\\_Type.txt", WriteTypeText(old));
  GameSettings settings = DefaultGameSettings;
  settings.CharaDataType = 1;
  // The global holds a pointer to this local, so the later change of CharaDataType takes effect at
  // the next load without setting it again.
  LoadedSettings = &settings;
  ASSERT_EQ(LoadBattleTables(), 1);
  EXPECT_EQ(GetTypeRow(0).SparkType, 6);
  settings.CharaDataType = 0;
  ASSERT_EQ(LoadBattleTables(), 1);
  EXPECT_EQ(GetTypeRow(0).SparkType, 1);
}

TEST_F(Tables, FinishList) {
  FinishListPlan plan;
  // Zero and negative patterns are dropped, so "120,0,-5,121" keeps 120 and 121. In " 7, x9,8" the
  // spaces are skipped and x9 is dropped as a whole, not read as 9.
  plan.entries = {{0, "120,0,-5,121", "300"},
                  {5, "40,41", "41,42"},
                  {6, std::nullopt, " 7, x9,8"},
                  {199, "1", std::nullopt},
                  {200, "1", "1"}};  // past the list: not read
  Write(".\\_FinishList.txt", WriteFinishListText(plan));
  LoadFinishList();
  EXPECT_EQ(testsupport::DumpFinishList(), "0 AD=120,121 LA=300\n5 AD=40,41 LA=41,42\n6 AD= LA=7,8\n199 AD=1 LA=\n");
  struct Case {
    int chara, pattern, kind;
  };
  // Kind 20 means the pattern is in the AD list, 21 in the LA list and 3 in neither. Pattern 41 of
  // character 5 is in both and gives 20, so AD is looked at first. Characters outside the list get
  // 3.
  const Case cases[] = {{0, 120, 20}, {0, 121, 20}, {0, 0, 3},   {0, -5, 3},  {0, 300, 21}, {5, 41, 20},
                        {5, 42, 21},  {6, 8, 21},   {6, 9, 3},   {1, 120, 3}, {199, 1, 20}, {200, 1, 3},
                        {-1, 1, 3},   {1000, 1, 3}};
  for (const Case& c : cases) EXPECT_EQ(GetFinishKind(c.chara, c.pattern), c.kind) << c.chara << " " << c.pattern;

  // A file without the [FinishList] section, or none at all, keeps the list.
  FinishListPlan unmarked;
  unmarked.finishListSection = false;
  unmarked.entries = {{0, "9", std::nullopt}};
  Write(".\\_FinishList.txt", WriteFinishListText(unmarked));
  LoadFinishList();
  EXPECT_EQ(GetFinishKind(0, 120), 20);
  // Pattern 9 stands in the file without its section header, so a result of 3 shows that nothing
  // was taken from it.
  EXPECT_EQ(GetFinishKind(0, 9), 3);
  std::remove((dir_.path() + "/_FinishList.txt").c_str());
  LoadFinishList();
  EXPECT_EQ(GetFinishKind(0, 120), 20);
  // Since a missing file keeps the list, an explicit free is what empties it.
  FreeFinishList();
  EXPECT_EQ(GetFinishKind(0, 120), 3);
}

TEST_F(Tables, ParseValueList) {
  struct Case {
    const char* text;
    std::string values;
  };
  // Empty items, words and non-positive numbers leave no gap in the result. A number too large for
  // 32 bits is held at 2147483647 and does not stop the items after it.
  const Case cases[] = {{"120,0,-5,121", "120,121"}, {"", ""}, {"7", "7"}, {",,3,", "3"},
                        {"1, 2 ,3", "1,2,3"},        {"a,4", "4"}, {"99999999999,2", "2147483647,2"}};
  for (const Case& c : cases) {
    // A fresh list for each case keeps earlier results out of the comparison.
    std::vector<int32_t> list;
    ParseValueList(c.text, list);
    EXPECT_EQ(testsupport::DumpValues(list), c.values) << c.text;
  }
}

}  // namespace
