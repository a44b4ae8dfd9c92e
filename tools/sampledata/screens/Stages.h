#pragma once
// The stages: six designs of parallax layers (sky to floor) with animated and
// spawned layers, lights and falling objects, listed under every stage number the
// game's tables and the battle tables use.
#include <string>
#include <utility>
#include <vector>

#include "formats/stage_dat_writer.h"
#include "screens/Painter.h"

namespace sampledata::screens {

struct StageDesign {
  std::string dataFile;  // base name in .\Bg
  std::string name;      // shown on the round call
};
const std::vector<StageDesign>& StageDesigns();
// The stage numbers the list holds, in rising order, and the design of each.
const std::vector<int>& ListedStageNumbers();
int StageDesignOf(int number);
// The name picture's words for a stage number (every number 0-99 has one).
std::string StageNameOf(int number);

// The data file of design d, and (when asked) its still layers composed at the
// camera's rest, 640 x 480.
std::vector<uint8_t> MakeStageDat(int design, SampleRandom* rng, Picture* view = nullptr);

// Screen order of still layers given as (draw slot, definition): the game draws low
// slots first (behind) and, within a slot, the later definition first.
inline bool FarLayerFirst(const std::pair<int, int>& a, const std::pair<int, int>& b) {
  return a.first != b.first ? a.first < b.first : a.second > b.second;
}

bool WriteStages(const FileSink& sink, Faces* faces, SampleRandom rng);

}  // namespace sampledata::screens
