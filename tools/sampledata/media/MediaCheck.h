#pragma once
// The checks of a written set's music, sounds and story texts: every file the
// texts and tables name is there, every script keeps to the command table, every
// character shown has a glyph. Parts of the set that are not written yet (the
// pictures, the stages, the fonts, the battle tables) are checked when present and
// otherwise listed as skipped.
#include <string>
#include <vector>

namespace sampledata::media {

struct TreeReport {
  std::vector<std::string> problems;
  std::vector<std::string> skipped;  // checks not made, and why
};
TreeReport CheckMediaTree(const std::string& dir);

}  // namespace sampledata::media
