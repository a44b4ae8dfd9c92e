// Writes small parts-animation files of both forms into the folder named by
// argv[1], as seeds for the parts-animation reader's fuzz target.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/pani_writer.h"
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
  PAniPlan plan;
  PAniSetPlan set;
  set.number = 2;
  set.name = "seed";
  PAniPlacementPlan a;
  a.slot = 0;
  a.part = 1;
  a.zoomX = 1250;
  a.angle = 5000;
  a.reverse = 1;
  // Copied only after the fields of a are set, so b keeps zoom 1250, angle 5000 and reverse 1 and
  // differs only in slot and part.
  PAniPlacementPlan b = a;
  b.slot = 39;
  // The plan defines only part 1, so this placement names a part that has no record, while a leads
  // to part 1 and through it to graphic 1.
  b.part = 999;
  set.placements = {a, b};
  plan.sets = {set};
  PAniPartPlan part;
  part.number = 1;
  part.name = "part";
  part.graphic = 1;
  // These values equal the page side of 4 set below.
  part.uv[2] = part.uv[3] = 4;
  part.size[0] = part.size[1] = 4;
  plan.parts = {part};
  PAniGraphicPlan g0;
  g0.number = 1;
  g0.name = "page";
  g0.side = 4;
  plan.graphics = {g0};
  // One plan goes through both writers, so the two seeds describe the same content in different
  // forms.
  bool ok = WriteSeed(argv[1], "tagged.pani", WritePAniTagged(plan)) &&
            WriteSeed(argv[1], "legacy.pani", WritePAniLegacy(plan));
  return ok ? 0 : 1;
}
