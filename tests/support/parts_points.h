#pragma once
// Parts data with one placement, for the tests that follow parts points: set `set`
// holds in `slot` a part whose joint is its pivot at (x, y) data units, turned by
// `angle` (ten-thousandths of a turn). No graphics. Header-only: it needs the game
// library the battle tests link. The caller frees it with FreePAniData.
#include <vector>

#include "Dxtools/PAniFiles.h"
#include "formats/pani_writer.h"

namespace testsupport {

inline PAniData* PartsWithOnePlacement(int set, int slot, int x, int y, int angle = 0) {
  PAniPlan plan;
  PAniPartPlan part;
  part.uv[2] = part.uv[3] = part.size[0] = part.size[1] = 8;
  plan.parts = {part};
  PAniSetPlan s;
  s.number = set;
  PAniPlacementPlan at;
  at.slot = slot;
  at.x = x;
  at.y = y;
  at.angle = angle;
  s.placements = {at};
  plan.sets = {s};
  std::vector<uint8_t> file = WritePAniTagged(plan);
  return ReadPAniData(file.data(), file.size(), 0);
}

}  // namespace testsupport
