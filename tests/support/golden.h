#pragma once
// Reviewed golden pictures under tests/golden: a test compares its pixels with one,
// or, with CVOS_WRITE_GOLDEN=1, writes it (and skips) so it can be looked at.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Adds failures (the first few differing pixels) when `argb` (width x height, rows
// top to bottom) differs from tests/golden/`name` by more than `tolerance` in any
// colour channel; alpha is not compared. Returns false when the test should stop:
// the golden was written, or is missing.
bool MatchGolden(const std::string& name, int width, int height, const std::vector<uint32_t>& argb,
                 int tolerance = 3);
// True when CVOS_WRITE_GOLDEN=1.
bool WritingGoldens();

}  // namespace testsupport
