#pragma once
// Character palette files (".pal"): a 32-bit little-endian count, then palettes of
// 256 entries {red, green, blue, fourth byte}, 1024 bytes each.
#include <cstdint>
#include <vector>

namespace testsupport {

// A palette file stating `count` and holding the palettes as given (the count may
// differ from the palettes written).
std::vector<uint8_t> PaletteFileBytes(uint32_t count, const std::vector<std::vector<uint8_t>>& palettes);
// A palette whose every entry is (r, g, b, 0).
std::vector<uint8_t> FlatPalette(uint8_t r, uint8_t g, uint8_t b);

}  // namespace testsupport
