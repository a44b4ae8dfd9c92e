/*
 * Builds palette bytes, either a whole file or one single-colour palette; palettes are appended at
 * their own length, unpadded.
 */
#include "formats/palette_writer.h"

namespace testsupport {

std::vector<uint8_t> PaletteFileBytes(uint32_t count, const std::vector<std::vector<uint8_t>>& palettes) {
  std::vector<uint8_t> b(4);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(count >> (8 * i));
  for (const auto& p : palettes) b.insert(b.end(), p.begin(), p.end());
  return b;
}

std::vector<uint8_t> FlatPalette(uint8_t r, uint8_t g, uint8_t b) {
  // The vector starts zeroed, which supplies each fourth byte.
  std::vector<uint8_t> p(1024);
  for (int i = 0; i < 256; ++i) {
    p[4 * i] = r;
    p[4 * i + 1] = g;
    p[4 * i + 2] = b;
  }
  return p;
}

}  // namespace testsupport
