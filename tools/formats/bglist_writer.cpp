/*
 * Builds the stage list and a stage's info text as strings for the caller to store. Both writers
 * pass their key lines through the Line helpers, which share one line end, and append section
 * headings themselves. Values are written as given, without range checks.
 */
#include "formats/bglist_writer.h"

#include <cstdio>

namespace testsupport {

namespace {
void Line(std::string* out, const std::string& key, const std::string& value) { *out += key + "=" + value + "\r\n"; }
void Line(std::string* out, const std::string& key, int value) { Line(out, key, std::to_string(value)); }
}  // namespace

std::string WriteBgList(const std::vector<BgListEntryPlan>& entries) {
  std::string out;
  for (const BgListEntryPlan& e : entries) {
    char section[32];
    std::snprintf(section, sizeof section, "[Bg_%03d]\r\n", e.number);
    out += section;
    Line(&out, "DataFile", e.dataFile);
    Line(&out, "InfoFile", e.infoFile);
    Line(&out, "IsSelectAble", e.selectable);
    Line(&out, "IsGiantStage", e.giant);
    char value[32];
    // Three decimals are kept: 1.0 becomes 1.000 and 0.12345 becomes 0.123.
    std::snprintf(value, sizeof value, "%.3f", e.colourValue);
    Line(&out, "StageColorVal", value);
    out += "\r\n";
  }
  return out;
}

std::string WriteStageInfo(const StageInfoPlan& info) {
  std::string out = "[Data]\r\n";
  // The count comes from the list itself, so it agrees with the numbered keys below, which start
  // at 00: two lights give Light00 and Light01.
  Line(&out, "LightNum", static_cast<int>(info.lights.size()));
  for (size_t i = 0; i < info.lights.size(); ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "Light%02zuPos", i);
    Line(&out, key, info.lights[i].pos);
    std::snprintf(key, sizeof key, "Light%02zuPower", i);
    Line(&out, key, info.lights[i].power);
  }
  Line(&out, "DropObj", info.dropObj);
  if (info.dropType >= 0) Line(&out, "DropObj_Type", info.dropType);
  // The type decides which keys follow. A negative type matches neither branch, and a type above 1
  // writes only its own number.
  if (info.dropType == 0) {
    Line(&out, "DropObjFile", info.dropFile);
    Line(&out, "DropObj_PatNum", info.patterns);
    Line(&out, "DropObj_FrameNum", info.frames);
    Line(&out, "DropObj_Wait", info.wait);
    Line(&out, "DropObj_W", info.width);
    Line(&out, "DropObj_H", info.height);
  } else if (info.dropType == 1) {
    Line(&out, "DropObj_Max", info.max);
    Line(&out, "DropObj_Alpha", info.alpha);
    Line(&out, "DropObj_H", info.height);
    Line(&out, "DropObj_Wait", info.wait);
  }
  return out;
}

}  // namespace testsupport
