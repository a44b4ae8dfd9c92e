// Writes a few small sprite-cut files into the folder named by argv[1], as seeds
// for the sprite-cut reader's fuzz target.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/tarnel_writer.h"
#include "support/test_env.h"

namespace {

bool WriteSeed(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes) {
  return testsupport::WriteFile(folder + "/" + name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  using namespace testsupport;
  // One image of each pixel type with cells down and across the pages.
  TarnelFilePlan all;
  all.pageCount = 3;
  all.cellSize = 8;
  for (int i = 0; i < 256; ++i) all.palette[4 * i] = static_cast<uint8_t>(i);
  for (int type = 0; type <= 5; ++type) {
    TarnelImagePlan img;
    img.slot = type * 7;
    img.pixelType = type;
    img.left = 120;
    img.top = 220;
    img.right = 120 + 23;
    img.bottom = 220 + 15;
    img.cells = {{120, 220, 8, 16, 8 * type, 0, type % 3, type == 2},
                 {128, 228, 16, 8, 8 * type, 64, (type + 1) % 3, false}};
    all.images.push_back(img);
  }
  // A single 1 x 1 cell on a one-page file.
  TarnelFilePlan tiny;
  tiny.cellSize = 1;
  TarnelImagePlan dot;
  dot.slot = 2999;
  dot.pixelType = 1;
  dot.cells = {{0, 0, 1, 1, 255, 255, 0, false}};
  tiny.images = {dot};
  bool ok = WriteSeed(argv[1], "all_types.tarnel", WriteTarnelFile(all)) &&
            WriteSeed(argv[1], "tiny.tarnel", WriteTarnelFile(tiny));
  return ok ? 0 : 1;
}
