// Writes a few small stage data files into the folder named by argv[1], as seeds
// for the stage build's fuzz target.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/pani_writer.h"
#include "formats/stage_dat_writer.h"
#include "formats/tarnel_writer.h"
#include "support/test_env.h"

namespace {

using namespace testsupport;

std::vector<uint8_t> SpriteCut() {
  TarnelFilePlan plan;
  plan.cellSize = 8;
  TarnelImagePlan image;
  image.pixelType = 1;
  image.left = 128;
  image.top = 224;
  // The edges are inclusive: 135 - 128 + 1 gives a width of 8, so the single 8 x 8 cell fills the
  // image.
  image.right = 128 + 7;
  image.bottom = 224 + 7;
  image.cells = {{0, 0, 8, 8, 0, 0, 0, false}};
  plan.images.push_back(image);
  return WriteTarnelFile(plan);
}

std::vector<uint8_t> Parts() {
  PAniPlan plan;
  PAniGraphicPlan page;
  page.side = 8;
  plan.graphics.push_back(page);
  PAniPartPlan part;
  // All four values match the page side of 8, so a change to one needs the others changed too.
  part.uv[2] = part.uv[3] = part.size[0] = part.size[1] = 8;
  plan.parts.push_back(part);
  PAniSetPlan set;
  set.placements = {{}, {}};
  // The first placement keeps its default values; only the second is given another slot and a
  // priority.
  set.placements[1].slot = 1;
  set.placements[1].priority = 3;
  plan.sets.push_back(set);
  return WritePAniLegacy(plan);
}

// A layer that moves, spawns, picks, randomises and tests its position.
StageDatPlan Busy() {
  StageFramePlan f;
  f.duration = 2;
  f.endMode = 5;
  f.jump = 0;
  f.loopExit = 1;
  f.loopCount = 2;
  f.setX = 1;
  f.vx = 300;
  // The entries 0, 1 and 2 match the three records in layer.actions below, and the single 0 in
  // conditions matches the one record there; -1 fills the remaining places. Adding or removing a
  // record means adjusting these lists as well.
  f.actions = {0, 1, 2, -1, -1, -1, -1, -1};
  f.conditions = {0, -1, -1, -1, -1, -1, -1, -1};
  // The copy carries over the duration, movement, actions and conditions of f, so the second frame
  // differs only in its graphic and end mode.
  StageFramePlan g = f;
  g.graphic = 0;
  g.endMode = 0;
  StageLayerPlan layer;
  layer.frames = {f, g};
  layer.actions = {{1, 1, 3, 4, 0, 0, 0}, {2, 0, -5, -5, 5, 5, 2}, {100, 0, -3, 3, -2, 2, 0}};
  layer.conditions = {{1, 1, 1000, 0, 0}};
  StageLayerPlan child;
  child.parallax = 0;
  child.drawSlot = 255;
  child.foreground = true;
  StageFramePlan c;
  c.duration = 3;
  c.endMode = 0;
  child.frames = {c};
  StageDatPlan plan;
  // The order counts: layer becomes entry 0 and child entry 1.
  plan.layers = {layer, child};
  return plan;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  // Each call to Busy returns a separate plan, so the sprite cut and parts added to one do not
  // reach the others. The four files then cover both blocks, each one alone, and neither.
  StageDatPlan both = Busy();
  both.spriteCut = SpriteCut();
  both.parts = Parts();
  StageDatPlan cutOnly = Busy();
  cutOnly.spriteCut = SpriteCut();
  StageDatPlan partsOnly = Busy();
  partsOnly.parts = Parts();
  bool ok = WriteFile(folder + "/both.dat", WriteStageDat(both)) &&
            WriteFile(folder + "/cut.dat", WriteStageDat(cutOnly)) &&
            WriteFile(folder + "/parts.dat", WriteStageDat(partsOnly)) &&
            WriteFile(folder + "/neither.dat", WriteStageDat(Busy()));
  return ok ? 0 : 1;
}
