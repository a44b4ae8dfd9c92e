/*
 * Lays out a palette file in memory: a little-endian count, then one 1024-byte block for each
 * palette given, whatever the count says.
 */
#include "formats/pal_writer.h"

namespace testsupport {

std::vector<uint8_t> WritePaletteFile(const std::vector<std::vector<uint8_t>>& palettes, int64_t statedCount) {
  uint32_t count = statedCount < 0 ? static_cast<uint32_t>(palettes.size()) : static_cast<uint32_t>(statedCount);
  std::vector<uint8_t> out = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                              static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
  for (const std::vector<uint8_t>& p : palettes) {
    std::vector<uint8_t> entries = p;
    // Short palettes gain zero bytes and longer ones are cut.
    entries.resize(1024, 0);
    out.insert(out.end(), entries.begin(), entries.end());
  }
  return out;
}

}  // namespace testsupport
