#pragma once
// Writes the battle's text tables from descriptions: the character list
// (charaselect.txt), the hit-reaction vector table (vector.txt), the battle type
// table (_Type.txt), the special-finish list (_FinishList.txt), story battle tables
// and per-character sound lists. Texts are bytes as given (ASCII or Shift-JIS) with
// CR LF line ends unless a plan says otherwise. Values kept as strings may be written
// malformed on purpose; anything optional and unset leaves its key or line out.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// ---- ini texts ----

struct IniKeyPlan {
  std::string key;
  std::string value;
};

struct IniSectionPlan {
  std::string name;
  std::vector<IniKeyPlan> keys;         // "key=value" lines in this order
  std::vector<std::string> extraLines;  // written after the keys, as they stand
};

// "[name]" then its key lines and an empty line, section by section.
std::string WriteIniSections(const std::vector<IniSectionPlan>& sections, const std::string& lineEnd = "\r\n");

// ---- charaselect.txt: sections "CharaNo_%03d" ----

struct CharaSelectEntryPlan {
  int number = 0;
  std::optional<std::string> name;
  std::optional<std::string> file1;
  std::optional<std::string> file2;      // "0" = no second style
  std::optional<std::string> charaNum1;  // a character's Name
  std::optional<std::string> charaNum2;
  std::optional<std::string> giantFlag;  // integers as text
  std::optional<std::string> tagType;
  std::vector<std::string> extraLines;

  // An entry with Name and File1 set, File2 "0".
  static CharaSelectEntryPlan Of(int number, const std::string& name, const std::string& file1);
};

struct CharaSelectPlan {
  std::vector<CharaSelectEntryPlan> entries;  // written in this order
  std::string lineEnd = "\r\n";
};

std::string WriteCharaSelectText(const CharaSelectPlan& plan);

// ---- vector.txt ----

struct VectorLinePlan {
  int id = 0;
  std::array<int32_t, 4> values{};
};

struct ReactionStepPlan {
  int32_t vector = 0;
  int32_t pattern = 0;
  int32_t guardPattern = 0;
  int32_t time = 0;
  int32_t param = 0;
  std::string mask = "0";  // decimal digit mask: digit k from the right sets flag bit k
};

struct ReactionRowPlan {
  int id = 0;
  std::string name = "row";
  std::optional<int> statedCount;  // the header's count; unset: steps.size()
  int32_t defaultTime = 0;
  int32_t priority = 0;
  int32_t downgrade = 0;
  int32_t noKo = 0;
  std::vector<ReactionStepPlan> steps;
};

struct VectorFilePlan {
  std::vector<std::string> preamble;  // lines before the vector section (comments)
  std::vector<VectorLinePlan> vectors;
  std::vector<ReactionRowPlan> reactions;
  std::array<int, 7> hitStop{};  // hit-stop frames by attack level
  int airPushBack = 0;
  int pushBack98 = 0;
  bool writeTail = true;  // false: the file ends after the reaction section's END
  std::string lineEnd = "\r\n";
};

// The digit mask of flag bits 0..7 ("10011" for 0x13; "0" for none).
std::string ReactionFlagMask(uint32_t flags);
std::string WriteVectorText(const VectorFilePlan& plan);

// ---- _Type.txt ----

struct TypeFilePlan {
  std::vector<IniKeyPlan> system;               // [System] keys (FloatLimit=...)
  std::map<int, std::string> values;            // Value_%03d keys, after the System keys
  std::map<int, std::vector<IniKeyPlan>> types;  // [Type_%d] sections, in type order
  std::string lineEnd = "\r\n";
};

std::string WriteTypeText(const TypeFilePlan& plan);

// ---- _FinishList.txt ----

struct FinishListEntryPlan {
  int number = 0;
  std::optional<std::string> ad;  // comma-separated pattern numbers
  std::optional<std::string> la;
};

struct FinishListPlan {
  bool finishListSection = true;  // the [FinishList] marker section
  std::vector<FinishListEntryPlan> entries;
  std::string lineEnd = "\r\n";
};

// "1,2,3".
std::string JoinValues(const std::vector<int>& values);
std::string WriteFinishListText(const FinishListPlan& plan);

// ---- story battle tables ----

struct StoryBattleRowPlan {
  int32_t opponent = 0;
  int32_t stage = 0;
  int32_t value5 = 0;
  int32_t flags = 0;
  int32_t talkScript = -1;
  int32_t value8 = 0;
};

struct StoryBattleTablePlan {
  std::optional<int> statedCount;  // the table's battle count line; unset: rows.size()
  std::vector<StoryBattleRowPlan> rows;
};

struct StoryBattleFilePlan {
  std::optional<int> statedTables;  // the first line; unset: tables.size()
  std::vector<StoryBattleTablePlan> tables;
  std::string lineEnd = "\r\n";
};

std::string WriteStoryBattleTableText(const StoryBattleFilePlan& plan);
// A short course of one table: opponent 1 on stage 1, marked on the route map and on
// to it after a win, with talk `firstTalk` (-1 none); then opponent 2, whose win
// leads to the ending.
std::string ShortStoryBattleTableText(int firstTalk);

// ---- sound lists: section "SeList", key = sound number, value = file name ----

struct SeListPlan {
  bool seListSection = true;
  std::vector<IniKeyPlan> sounds;
  std::string lineEnd = "\r\n";

  SeListPlan& Add(int number, const std::string& file);
};

std::string WriteSeListText(const SeListPlan& plan);

// ---- where the game looks for them (game-form paths, backslashes) ----

std::string CharaSelectPath();                                     // ".\charaselect.txt"
std::string VectorTablePath(bool oldData = false);                 // ".\data\vector.txt"
std::string TypeTablePath(bool oldData = false);                   // ".\data\_Type.txt"
std::string FinishListPath();                                      // ".\_FinishList.txt"
std::string StoryBattleTablePath(const std::string& name, bool ex = false);  // ".\story\battle\%s_table.txt"
std::string SeListPath(const std::string& fileStem);               // ".\data\%s_SeList.txt"

}  // namespace testsupport
