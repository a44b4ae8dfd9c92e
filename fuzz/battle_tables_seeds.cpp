// Writes generated battle tables into the folder given, each behind the two bytes
// the fuzz target reads first (reader, story table choice).
#include <string>

#include "formats/battle_tables_writer.h"
#include "support/test_env.h"

namespace {

using namespace testsupport;

// The braces build a two-character string, so a zero reader or choice is kept as a byte and does
// not end the prefix early.
bool Save(const std::string& dir, const char* name, char reader, char choice, const std::string& text) {
  return WriteFile(dir + "/" + name, std::string{reader, choice} + text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];

  VectorFilePlan vectors;
  vectors.preamble = {"// vectors"};
  vectors.vectors = {{0, {1, 2, 3, 4}}, {5, {-1, 0, 7, 9}}};
  ReactionRowPlan row{2, "launch", std::nullopt, 20, 1, 3, 0, {}};
  // The mask argument cycles through 0x11, 0x22 and 0x44 as s runs from 0 to 5, so step 2 is {2,
  // 3, 4, 10, 0, mask of 0x44}.
  for (int s = 0; s < 6; ++s) row.steps.push_back({s, s + 1, s + 2, 10, 0, ReactionFlagMask(0x11u << (s % 3))});
  vectors.reactions = {row, {98, "air", -1, 0, 0, 0, 0, {}}};
  vectors.hitStop = {0, 3, 6, 9, 12, 15, 18};
  vectors.airPushBack = 1024;

  StoryBattleFilePlan story;
  // The two tables differ in length, two battles against one, and only the second fills in the
  // optional first field.
  story.tables = {{std::nullopt, {{1, 2, 3, 4, -1, 5}, {32, 3, 0, 16, 2, 0}}}, {20, {{7, 7, 7, 7, 7, 7}}}};

  CharaSelectPlan list;
  CharaSelectEntryPlan a = CharaSelectEntryPlan::Of(0, "Wren", "wren");
  a.charaNum1 = "Ibis";
  a.giantFlag = "2";
  list.entries = {a, CharaSelectEntryPlan::Of(3, "Ibis", "ibis")};

  TypeFilePlan types;
  types.system = {{"FloatLimit", "0.5"}};
  types.values = {{0, "7"}};
  types.types[3] = {{"SparkType", "1"}, {"GG_MaxVal", "8000"}};
  FinishListPlan finish;
  finish.entries = {{0, "120,0,-5,121", "40"}};

  // The story text is saved twice because the choice is part of the input: 1 asks for a table by
  // number, while -1 is stored as byte 0xFF and read back as -1 through int8_t. Reader 3 hands one
  // text to both the type and the finish reader, so those two texts are joined in type.txt.
  bool ok = Save(dir, "vector.txt", 0, 0, WriteVectorText(vectors)) &&
            Save(dir, "story.txt", 1, 1, WriteStoryBattleTableText(story)) &&
            Save(dir, "story_random.txt", 1, -1, WriteStoryBattleTableText(story)) &&
            Save(dir, "charaselect.txt", 2, 0, WriteCharaSelectText(list)) &&
            Save(dir, "type.txt", 3, 0, WriteTypeText(types) + WriteFinishListText(finish));
  return ok ? 0 : 1;
}
