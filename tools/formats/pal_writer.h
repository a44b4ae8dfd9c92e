#pragma once
// Writes palette files (".pal"): a 32-bit count, then that many palettes of 256
// entries x 4 bytes.
#include <cstdint>
#include <vector>

namespace testsupport {

// `statedCount` negative: the number of palettes given; otherwise written as it
// stands (a count that promises more palettes than follow).
std::vector<uint8_t> WritePaletteFile(const std::vector<std::vector<uint8_t>>& palettes, int64_t statedCount = -1);

}  // namespace testsupport
