// Writes a few small Kelvot4 containers into the folder named by argv[1], as
// seeds for the container reader's fuzz target.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "editor/CharacterFile.h"
#include "editor/CharacterStore.h"
#include "support/test_env.h"

namespace {

bool WriteSeed(const std::string& folder, const char* name, const editor::HeapBlock& image) {
  return testsupport::WriteFile(folder + "/" + name, std::vector<uint8_t>(image.data(), image.data() + image.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  auto store = std::make_unique<editor::CharacterStore>();
  // Only the leading bytes are given; the rest of the 16 are zero.
  const uint8_t parts[16] = {2, 0, 0, 0, 0x67, 0x45, 0x23, 0x01};
  const uint8_t cg[16] = {'T', 'a', 'r', 'n', 'e', 'l', ' ', 'K', 'i', 't', '3'};
  store->partsImage.Assign(parts, sizeof parts);
  store->cgImage.Assign(cg, sizeof cg);
  editor::HeapBlock image;
  // This build must come before the pattern edits below, since all three images are made from the
  // same store.
  bool ok = editor::BuildCharacterImage(*store, false, false, &image) &&
            WriteSeed(argv[1], "empty.dat", image);

  editor::Kvt4Pattern& p = store->patterns[1];
  p.frameCount = 2;
  p.moveClass = 3;
  // The loop bound matches frameCount, so both frames that pattern 1 declares are filled; their
  // cells are kCgCellBase and kCgCellBase + 1.
  for (int f = 0; f < 2; ++f) {
    p.anims[f].cell = static_cast<uint16_t>(editor::kCgCellBase + f);
    p.anims[f].wait = 3;
    p.boxes[f][0] = {-20, -80, 20, 0};
    p.boxes[f][1] = {-15, -75, 15, 0};
    // Slot 40 leaves a gap after slots 0 and 1, so the boxes of a frame are not one unbroken run.
    p.boxes[f][40] = {10, -60, 50, -40};
    p.attacks[f].power = 120;
    p.conditions[f].conditions[0].type = 3;
    p.conditions[f].effects[0].type = 9;
  }
  // Patterns 2 to 6 stay untouched, which leaves a gap between the two used ones.
  store->patterns[7].frameCount = 1;
  editor::SetPatternName(*store, 1, "seed");
  ok = ok && editor::BuildCharacterImage(*store, false, false, &image) &&
       WriteSeed(argv[1], "two_patterns.dat", image);
  // The same store again with only the last flag changed. The image variable is reused, so each
  // result is written out before the next build.
  ok = ok && editor::BuildCharacterImage(*store, false, true, &image) &&
       WriteSeed(argv[1], "two_patterns.dof", image);
  return ok ? 0 : 1;
}
