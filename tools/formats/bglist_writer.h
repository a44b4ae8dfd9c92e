#pragma once
// Writers of the stage list (BgList.ini: sections "Bg_%03d" with DataFile, InfoFile,
// IsSelectAble, IsGiantStage, StageColorVal) and of a stage's info file (section
// Data: lights and falling objects). Lines end in CR LF, as the ini reader wants.
#include <string>
#include <vector>

namespace testsupport {

struct BgListEntryPlan {
  int number = 1;  // 1-99
  std::string dataFile;
  int infoFile = 0;
  int selectable = 1;
  int giant = 0;
  float colourValue = 1.0f;
};
std::string WriteBgList(const std::vector<BgListEntryPlan>& entries);

struct StageLightPlan {
  int pos = 512;
  int power = 256;
};
struct StageInfoPlan {
  std::vector<StageLightPlan> lights;
  int dropObj = 0;
  int dropType = -1;  // -1: the key is left out
  // Type 0 (a sprite sheet in .\bg)
  std::string dropFile;
  int patterns = 0, frames = 0, wait = 0, width = 0, height = 0;
  // Type 1 (generated)
  int max = 100, alpha = 100;
};
std::string WriteStageInfo(const StageInfoPlan& info);

}  // namespace testsupport
