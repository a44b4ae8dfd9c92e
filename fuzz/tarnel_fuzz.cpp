// Fuzz target of the sprite-cut reader: any bytes parse or are refused cleanly;
// a parsed set builds its pages (the first 16, by a page mask) and cell textures of
// its images, and gives every block and texture back when freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/TarnelFiles.h"
#include "fuzz_cpu_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InstallCpuDevice();
  int blocks = LiveBlockCount, textures = LiveTextureCount;

  if (TarnelImageSet* bare = ParseTarnelImageSet(data, size, 0)) FreeTarnelImageSet(bare);

  TarnelImageSet* set = ParseTarnelImageSet(data, size, 1);
  if (set) {
    uint8_t mask[16];
    for (int i = 0; i < 16; ++i) mask[i] = 1;
    BuildTarnelPages(nullptr, set, mask, 16, 1);
    // Another palette, taken from the bytes themselves when there are enough.
    if (size >= 1024 + kTarnelHeaderSize) BuildTarnelPages(data + size - 1024, set, mask, 16, 1);
    InitCellTextureCache();
    int built = 0;
    for (int n = 0; n < kTarnelSlotCount && built < 8; ++n) {
      const TarnelImage* img = GetTarnelImage(set, n);
      if (!img) continue;
      int64_t w = static_cast<int64_t>(img->head.right) - img->head.left + 1;
      int64_t h = static_cast<int64_t>(img->head.bottom) - img->head.top + 1;
      if (w * h > (1 << 20)) continue;  // keeps each run small
      CellTextureRequest r{set, n, n, built & 1, (built & 2) ? kCellTextureDxt5 : 0u};
      GetCellTexture(&r);
      ++built;
    }
    FlushCellTextureCache();
    FreeTarnelImageSet(set);
  }
  if (LiveBlockCount != blocks || LiveTextureCount != textures) std::abort();
  return 0;
}
