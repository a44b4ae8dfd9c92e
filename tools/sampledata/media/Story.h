#pragma once
// The story texts of the set: per character the arcade course's opening and ending
// scripts, the battle talks its story tables call for, the win quotes (with the
// Ex forms of character 20), and the staff roll's line table.
#include <string>
#include <vector>

#include "sampledata/SampleOutput.h"

namespace sampledata::media {

constexpr int kExCharacter = 20;
constexpr int kBossCharacter = 51;
// Battles of a story run whose talk script is 0 in the plain tables (1-based
// numbers as the talk file names them); the Ex tables talk before every battle.
const std::vector<int>& TalkBattles(bool ex);
constexpr int kExBattles = 8;

// ".\story\battle\" paths.
std::string StartScriptPath(const std::string& name, bool ex);
std::string EndingScriptPath(const std::string& name, bool ex);
std::string TalkScriptPath(const std::string& name, bool ex, int battle);
std::string QuotePath(const std::string& name, bool ex);

// The staff roll: credit strips cut from 512 x 512 pages, one line a strip.
constexpr int kStaffPageHeight = 512;
struct StaffLine {
  int page = 0, texV = 0, texH = 0, nextY = 0;
  std::string text;  // what the strip shows (ASCII)
};
const std::vector<StaffLine>& StaffRollLines();
constexpr double kStaffRollSpeed = 40.0;
std::string StaffRollText();

bool WriteStory(const FileSink& sink);

}  // namespace sampledata::media
