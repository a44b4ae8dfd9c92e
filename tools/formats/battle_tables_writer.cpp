/*
 * Turns plan structures into the text of game tables and returns it as strings; nothing here
 * touches the disk, and the path functions only name where each table lies. The sectioned formats
 * collect IniSectionPlan lists and share WriteIniSections, while the vector and story tables write
 * their rows directly. Optional counts and extra lines let a plan produce text that disagrees with
 * its own contents. Each plan supplies its own line ending.
 */
#include "formats/battle_tables_writer.h"

#include <cstdio>

namespace testsupport {

namespace {

std::string Num(long long value) { return std::to_string(value); }

std::string Numbered(const char* format, int number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, number);
  return buffer;
}

// An unset value leaves the key out entirely, while a set but empty one still writes "Name=".
void AddKey(IniSectionPlan& section, const char* key, const std::optional<std::string>& value) {
  if (value) section.keys.push_back({key, *value});
}

void Line(std::string& out, const std::string& text, const std::string& end) { out += text + end; }

}  // namespace

// Keys come first, then the extra lines exactly as given. A blank line closes every section, the
// last one included.
std::string WriteIniSections(const std::vector<IniSectionPlan>& sections, const std::string& lineEnd) {
  std::string out;
  for (const IniSectionPlan& section : sections) {
    Line(out, "[" + section.name + "]", lineEnd);
    for (const IniKeyPlan& key : section.keys) Line(out, key.key + "=" + key.value, lineEnd);
    for (const std::string& extra : section.extraLines) Line(out, extra, lineEnd);
    out += lineEnd;
  }
  return out;
}

CharaSelectEntryPlan CharaSelectEntryPlan::Of(int number, const std::string& name, const std::string& file1) {
  CharaSelectEntryPlan entry;
  entry.number = number;
  entry.name = name;
  entry.file1 = file1;
  entry.file2 = "0";
  return entry;
}

std::string WriteCharaSelectText(const CharaSelectPlan& plan) {
  std::vector<IniSectionPlan> sections;
  for (const CharaSelectEntryPlan& entry : plan.entries) {
    // The number is padded to three digits, so 7 becomes "CharaNo_007"; larger numbers keep all
    // their digits.
    IniSectionPlan section{Numbered("CharaNo_%03d", entry.number), {}, entry.extraLines};
    AddKey(section, "Name", entry.name);
    AddKey(section, "File1", entry.file1);
    AddKey(section, "File2", entry.file2);
    AddKey(section, "CharaNum1", entry.charaNum1);
    AddKey(section, "CharaNum2", entry.charaNum2);
    AddKey(section, "GiantFlag", entry.giantFlag);
    AddKey(section, "TagType", entry.tagType);
    sections.push_back(std::move(section));
  }
  return WriteIniSections(sections, plan.lineEnd);
}

// Writes the low eight bits in binary without leading zeros: 0x0A gives "1010". Zero still yields
// "0", and bits above 7 are ignored, so 0x100 gives "0" too.
std::string ReactionFlagMask(uint32_t flags) {
  std::string digits;
  for (int bit = 7; bit >= 0; --bit) {
    bool set = (flags >> bit) & 1u;
    if (set || !digits.empty()) digits += set ? '1' : '0';
  }
  return digits.empty() ? "0" : digits;
}

// The order is fixed: preamble, vectors, END, reactions with their steps, END, then the optional
// tail.
std::string WriteVectorText(const VectorFilePlan& plan) {
  const std::string& end = plan.lineEnd;
  std::string out;
  for (const std::string& line : plan.preamble) Line(out, line, end);
  for (const VectorLinePlan& vector : plan.vectors) {
    Line(out,
         Num(vector.id) + " " + Num(vector.values[0]) + " " + Num(vector.values[1]) + " " + Num(vector.values[2]) +
             " " + Num(vector.values[3]),
         end);
  }
  Line(out, "END", end);
  for (const ReactionRowPlan& row : plan.reactions) {
    // A stated count wins over the real one, so a row can announce three steps and list two.
    int count = row.statedCount ? *row.statedCount : static_cast<int>(row.steps.size());
    Line(out,
         Num(row.id) + " " + row.name + " " + Num(count) + " " + Num(row.defaultTime) + " " + Num(row.priority) + " " +
             Num(row.downgrade) + " " + Num(row.noKo),
         end);
    for (const ReactionStepPlan& step : row.steps) {
      Line(out,
           "\t" + Num(step.vector) + " " + Num(step.pattern) + " " + Num(step.guardPattern) + " " + Num(step.time) +
               " " + Num(step.param) + " " + step.mask,
           end);
    }
  }
  Line(out, "END", end);
  if (!plan.writeTail) return out;
  std::string stops;
  // The separator goes before every value but the first: 8 and 10 give "8 10". An empty list still
  // writes its line, keeping the two push-back lines in place.
  for (size_t i = 0; i < plan.hitStop.size(); ++i) stops += (i ? " " : "") + Num(plan.hitStop[i]);
  Line(out, stops, end);
  Line(out, Num(plan.airPushBack), end);
  Line(out, Num(plan.pushBack98), end);
  return out;
}

std::string WriteTypeText(const TypeFilePlan& plan) {
  std::vector<IniSectionPlan> sections;
  // The System section leads and is written even when empty; numbered values follow the plan's own
  // keys.
  IniSectionPlan system{"System", plan.system, {}};
  for (const auto& [index, value] : plan.values) system.keys.push_back({Numbered("Value_%03d", index), value});
  sections.push_back(std::move(system));
  for (const auto& [type, keys] : plan.types) sections.push_back({Numbered("Type_%d", type), keys, {}});
  return WriteIniSections(sections, plan.lineEnd);
}

std::string JoinValues(const std::vector<int>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + Num(values[i]);
  return out;
}

std::string WriteFinishListText(const FinishListPlan& plan) {
  std::vector<IniSectionPlan> sections;
  // A bare heading without keys. An entry below with neither AD nor LA likewise still writes its
  // section heading.
  if (plan.finishListSection) sections.push_back({"FinishList", {}, {}});
  for (const FinishListEntryPlan& entry : plan.entries) {
    IniSectionPlan section{Numbered("CharaNo_%03d", entry.number), {}, {}};
    AddKey(section, "AD", entry.ad);
    AddKey(section, "LA", entry.la);
    sections.push_back(std::move(section));
  }
  return WriteIniSections(sections, plan.lineEnd);
}

// The first line counts the tables and each table starts with its row count; either can be
// overridden by a stated number.
std::string WriteStoryBattleTableText(const StoryBattleFilePlan& plan) {
  const std::string& end = plan.lineEnd;
  std::string out;
  Line(out, Num(plan.statedTables ? *plan.statedTables : static_cast<int>(plan.tables.size())), end);
  for (const StoryBattleTablePlan& table : plan.tables) {
    Line(out, Num(table.statedCount ? *table.statedCount : static_cast<int>(table.rows.size())), end);
    for (const StoryBattleRowPlan& row : table.rows) {
      Line(out,
           Num(row.opponent) + " " + Num(row.stage) + " " + Num(row.value5) + " " + Num(row.flags) + " " +
               Num(row.talkScript) + " " + Num(row.value8),
           end);
    }
  }
  return out;
}

// One table of two rows. The second is a copy of the first, differing only in opponent, flags (17
// instead of 5) and a talk script of -1.
std::string ShortStoryBattleTableText(int firstTalk) {
  StoryBattleRowPlan first;
  first.opponent = 1;
  first.stage = 1;
  first.flags = 1 | 4;
  first.talkScript = firstTalk;
  StoryBattleRowPlan last = first;
  last.opponent = 2;
  last.flags = 1 | 16;
  last.talkScript = -1;
  StoryBattleFilePlan file;
  StoryBattleTablePlan table;
  table.rows = {first, last};
  file.tables = {table};
  return WriteStoryBattleTableText(file);
}

// Returns the plan itself so calls can be chained. Entries keep their call order, and a repeated
// number stays as a second line.
SeListPlan& SeListPlan::Add(int number, const std::string& file) {
  sounds.push_back({Num(number), file});
  return *this;
}

std::string WriteSeListText(const SeListPlan& plan) {
  // The same sounds are written under another heading, giving a text that has entries but no
  // SeList section.
  if (!plan.seListSection) return WriteIniSections({{"Other", plan.sounds, {}}}, plan.lineEnd);
  return WriteIniSections({{"SeList", plan.sounds, {}}}, plan.lineEnd);
}

std::string CharaSelectPath() { return ".\\charaselect.txt"; }
std::string VectorTablePath(bool oldData) { return oldData ? ".\\data\\old\\vector.txt" : ".\\data\\vector.txt"; }
std::string TypeTablePath(bool oldData) { return oldData ? ".\\data\\old\\_Type.txt" : ".\\data\\_Type.txt"; }
std::string FinishListPath() { return ".\\_FinishList.txt"; }
// The suffix goes between the name and "_table", so "a" with `ex` set ends in "aEx_table.txt".
std::string StoryBattleTablePath(const std::string& name, bool ex) {
  return ".\\story\\battle\\" + name + (ex ? "Ex" : "") + "_table.txt";
}
std::string SeListPath(const std::string& fileStem) { return ".\\data\\" + fileStem + "_SeList.txt"; }

}  // namespace testsupport
