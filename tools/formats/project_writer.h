#pragma once
// Writes character project files (ini text, CR LF line ends by default) from a
// description: the name keys and the three file-list sections, any key left out.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One of the DataFile, TarnelFile and PAniFile sections.
struct ProjectFileListPlan {
  bool present = true;                  // false: no section at all
  std::optional<std::string> fileNum;   // value of FileNum; none: the key is left out
  std::map<int, std::string> numbered;  // File%02d keys, written in number order
  std::optional<std::string> file;      // the single File key
  std::vector<std::string> extraLines;  // written after the keys, as they stand

  // FileNum = names.size() and File00.. = names.
  static ProjectFileListPlan Of(const std::vector<std::string>& names);
};

struct ProjectPlan {
  std::optional<std::string> projectName;  // [System] ProjectName
  std::optional<std::string> projectFile;  // [Project] File
  ProjectFileListPlan data;
  ProjectFileListPlan tarnel;
  ProjectFileListPlan pani;
  std::string lineEnd = "\r\n";

  // A named project listing these files (an empty list leaves its section out).
  static ProjectPlan Of(const std::string& name, const std::vector<std::string>& dataFiles,
                        const std::vector<std::string>& tarnelFiles = {},
                        const std::vector<std::string>& paniFiles = {});
};

std::string WriteProjectText(const ProjectPlan& plan);

}  // namespace testsupport
