/*
 * Turns a project description into ini text. The two Of functions fill a plan from plain name
 * lists, and WriteProjectText writes its sections in a fixed order, handing the plan's line end to
 * each helper. An optional without a value, or a list not marked present, adds nothing to the
 * text.
 */
#include "formats/project_writer.h"

#include <cstdio>

namespace testsupport {

ProjectFileListPlan ProjectFileListPlan::Of(const std::vector<std::string>& names) {
  ProjectFileListPlan list;
  // An empty list still gets fileNum "0", which appears if present is switched on afterwards.
  list.present = !names.empty();
  list.fileNum = std::to_string(names.size());
  for (size_t i = 0; i < names.size(); ++i) list.numbered[static_cast<int>(i)] = names[i];
  return list;
}

ProjectPlan ProjectPlan::Of(const std::string& name, const std::vector<std::string>& dataFiles,
                            const std::vector<std::string>& tarnelFiles, const std::vector<std::string>& paniFiles) {
  ProjectPlan plan;
  plan.projectName = name;
  plan.data = ProjectFileListPlan::Of(dataFiles);
  plan.tarnel = ProjectFileListPlan::Of(tarnelFiles);
  plan.pani = ProjectFileListPlan::Of(paniFiles);
  return plan;
}

namespace {

void Section(std::string& out, const std::string& name, const std::string& end) { out += "[" + name + "]" + end; }

void Key(std::string& out, const std::string& key, const std::string& value, const std::string& end) {
  out += key + "=" + value + end;
}

void List(std::string& out, const char* name, const ProjectFileListPlan& list, const std::string& end) {
  if (!list.present) return;
  Section(out, name, end);
  if (list.fileNum) Key(out, "FileNum", *list.fileNum, end);
  for (const auto& [number, value] : list.numbered) {
    char key[32];
    // Two digits at the least: 7 gives File07 and 120 gives File120.
    std::snprintf(key, sizeof key, "File%02d", number);
    Key(out, key, value, end);
  }
  if (list.file) Key(out, "File", *list.file, end);
  for (const std::string& line : list.extraLines) out += line + end;
  out += end;
}

}  // namespace

// In a default plan the three lists are present but hold no keys, so the text is three bare
// section headers, each followed by a blank line.
std::string WriteProjectText(const ProjectPlan& plan) {
  const std::string& end = plan.lineEnd;
  std::string out;
  if (plan.projectName) {
    Section(out, "System", end);
    Key(out, "ProjectName", *plan.projectName, end);
    out += end;
  }
  if (plan.projectFile) {
    Section(out, "Project", end);
    Key(out, "File", *plan.projectFile, end);
    out += end;
  }
  List(out, "DataFile", plan.data, end);
  List(out, "TarnelFile", plan.tarnel, end);
  List(out, "PAniFile", plan.pani, end);
  return out;
}

}  // namespace testsupport
