/*
 * Draws six stage designs as palette-indexed pictures, packs each into a stage data file with its
 * layer definitions, and writes the settings, list and pictures that go with them. In MakeStageDat
 * an image's position in the list is also its slot number and, plus 10000, the graphic that layers
 * refer to, so pictures and layers must keep the same order. StageDesignOf folds every stage
 * number onto one of the six designs, and names, list entries and route map pictures all go
 * through it. WriteStages must build the designs first, because the rest views filled then are
 * cropped for the route map later.
 */
#include "screens/Stages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "formats/bglist_writer.h"
#include "formats/image_writer.h"
#include "formats/tarnel_writer.h"
#include "screens/SheetKit.h"

namespace sampledata::screens {

namespace {
// Edge of a square cell in pixels. A page holds 2 x 2 cells, which the divisions by 4 in TileImage
// and MakeStageDat rely on.
constexpr int kTile = 128;

// A picture of palette indices; 0 is clear. Eight ramps of 32 shades: ramp r holds
// indices 1 + 32r (darkest) to 32 + 32r (ramp 7 stops at 255).
struct IndexCanvas {
  int width, height;
  std::vector<uint8_t> px;
  IndexCanvas(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h, 0) {}
  // Points outside the canvas are dropped, so the fill helpers may run over an edge. Get has no
  // such check and needs coordinates inside.
  void Set(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y) * width + x] = v;
  }
  uint8_t Get(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};
// Rounds t (0 dark, 1 light) to one of the ramp's shades: Shade(5, 0.9) gives s = 28 and index 1 +
// 160 + 28 = 189. Ramp 7 stops at s = 30, since 31 would make 256, which wraps to 0, the clear
// index.
uint8_t Shade(int ramp, float t) {
  int s = std::clamp(static_cast<int>(t * 31.0f + 0.5f), 0, ramp == 7 ? 30 : 31);
  return static_cast<uint8_t>(1 + 32 * ramp + s);
}
// Shades run linearly from top on the first row to bottom on the last; a single row takes top,
// which avoids dividing by zero.
void RampFill(IndexCanvas* c, int x0, int y0, int w, int h, int ramp, float top, float bottom) {
  for (int y = 0; y < h; ++y) {
    float t = top + (bottom - top) * (h > 1 ? static_cast<float>(y) / (h - 1) : 0.0f);
    for (int x = 0; x < w; ++x) c->Set(x0 + x, y0 + y, Shade(ramp, t));
  }
}
void DiscFill(IndexCanvas* c, int cx, int cy, int r, int ramp, float light) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r) {
        // Lit from the upper left: x + y is negative there and raises the shade. At the rim the
        // change reaches about 0.21 either way, hence the clamp.
        float shade = light - 0.3f * static_cast<float>(x + y) / (2.0f * r);
        c->Set(cx + x, cy + y, Shade(ramp, std::clamp(shade, 0.0f, 1.0f)));
      }
}
// A ridge line across the canvas: filled below, from a height profile.
void Ridge(IndexCanvas* c, int ramp, SampleRandom* rng, int base, int amplitude, int period) {
  std::vector<float> phases = {static_cast<float>(rng->Unit() * 6.28), static_cast<float>(rng->Unit() * 6.28)};
  for (int x = 0; x < c->width; ++x) {
    // Whole periods across the width, so copies placed side by side join up.
    float a = 6.2831853f * x / c->width;
    // The weights add up to 1, so the height stays within the amplitude: base 120 with amplitude
    // 60 keeps the crest between rows 60 and 180. The second wave has three times the period
    // count, still whole, so the edges keep meeting.
    float h = amplitude * (0.6f * std::sin(a * period + phases[0]) + 0.4f * std::sin(a * period * 3 + phases[1]));
    int top = base - static_cast<int>(h);
    for (int y = std::max(top, 0); y < c->height; ++y)
      c->Set(x, y, Shade(ramp, 0.25f + 0.6f * static_cast<float>(y - top) / std::max(1, c->height - top)));
  }
}

// 256 entries of four bytes: red, green, blue, alpha. No ramp writes entry 0, so it stays all zero
// as the clear colour.
struct Palette {
  std::array<uint8_t, 1024> bytes{};
  void Ramp(int ramp, Rgba dark, Rgba light) {
    for (int s = 0; s < 32; ++s) {
      int i = 1 + 32 * ramp + s;
      // Ramp 7 would end at entry 256, one past the table.
      if (i > 255) break;
      float t = s / 31.0f;
      bytes[4 * i + 0] = static_cast<uint8_t>(dark.r + (light.r - dark.r) * t);
      bytes[4 * i + 1] = static_cast<uint8_t>(dark.g + (light.g - dark.g) * t);
      bytes[4 * i + 2] = static_cast<uint8_t>(dark.b + (light.b - dark.b) * t);
      bytes[4 * i + 3] = 255;
    }
  }
};

// Ramps: 0 sky, 1 far ridge, 2 middle ground, 3 floor, 4 accent, 5 lights, 6 cloud, 7 props.
struct Look {
  Rgba sky0, sky1, far0, far1, mid0, mid1, floor0, floor1, accent0, accent1, light0, light1;
};
// Rows are in the order of StageDesigns() and are picked by design number, so both lists must
// change together.
const Look kLooks[6] = {
    {{20, 30, 70}, {250, 150, 110}, {40, 40, 80}, {110, 90, 140}, {30, 40, 50}, {90, 110, 120}, {50, 40, 40}, {150, 120, 90}, {60, 20, 20}, {230, 120, 60}, {80, 60, 0}, {255, 240, 170}},
    {{5, 5, 20}, {50, 20, 80}, {20, 20, 40}, {70, 60, 120}, {20, 20, 30}, {80, 80, 110}, {20, 20, 30}, {90, 90, 120}, {0, 40, 60}, {60, 240, 255}, {80, 0, 60}, {255, 120, 230}},
    {{120, 150, 190}, {235, 240, 250}, {110, 120, 150}, {240, 245, 255}, {60, 70, 90}, {190, 200, 220}, {150, 160, 180}, {250, 250, 255}, {40, 60, 40}, {120, 170, 120}, {90, 70, 20}, {255, 230, 160}},
    {{60, 30, 20}, {250, 200, 120}, {70, 50, 40}, {160, 120, 90}, {60, 30, 20}, {190, 90, 60}, {70, 60, 50}, {200, 180, 150}, {90, 10, 10}, {240, 60, 40}, {90, 60, 0}, {255, 220, 120}},
    {{20, 25, 30}, {90, 100, 110}, {30, 35, 40}, {80, 90, 100}, {25, 25, 25}, {100, 90, 80}, {30, 30, 30}, {110, 100, 90}, {50, 30, 10}, {200, 120, 40}, {60, 60, 80}, {220, 230, 255}},
    {{60, 120, 200}, {200, 230, 255}, {50, 100, 60}, {140, 200, 120}, {40, 80, 40}, {120, 180, 90}, {80, 60, 40}, {200, 170, 120}, {120, 40, 80}, {255, 170, 210}, {100, 70, 0}, {255, 245, 180}},
};

struct Image {
  IndexCanvas canvas;
};

// Cuts a canvas into cells and pixel blocks. nextTile runs on across calls, so the cells of all
// images share one sequence of pages.
testsupport::TarnelImagePlan TileImage(int slot, const IndexCanvas& c, int* nextTile) {
  testsupport::TarnelImagePlan img;
  img.slot = slot;
  img.name = "bg" + std::to_string(slot);
  img.pixelType = 0;
  // Image coordinates put the layer's position at (128, 224), the same place the
  // cells are stored from; the rectangle spans whole tiles so every cell's block
  // fits in the image's texture (the part beyond the picture is clear).
  const int across = (c.width + kTile - 1) / kTile, down = (c.height + kTile - 1) / kTile;
  img.left = 128;
  img.top = 224;
  // The edges are inclusive. The 320 x 480 sky takes 3 x 4 tiles, giving right = 128 + 384 - 1 =
  // 511 and bottom = 224 + 512 - 1 = 735.
  img.right = 128 + across * kTile - 1;
  img.bottom = 224 + down * kTile - 1;
  for (int ty = 0; ty * kTile < c.height; ++ty) {
    for (int tx = 0; tx * kTile < c.width; ++tx) {
      std::vector<uint8_t> block(static_cast<size_t>(kTile) * kTile, 0);
      bool any = false;
      for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
          int sx = tx * kTile + x, sy = ty * kTile + y;
          if (sx < c.width && sy < c.height) {
            uint8_t v = c.Get(sx, sy);
            block[static_cast<size_t>(y) * kTile + x] = v;
            any = any || v != 0;
          }
        }
      // Wholly clear tiles are left out and use up no tile number. The first tile is kept even
      // when clear, so an image has at least one cell.
      if (!any && !(tx == 0 && ty == 0)) continue;
      int t = (*nextTile)++;
      testsupport::TarnelCellPlan cell;
      cell.x = img.left + tx * kTile;
      cell.y = img.top + ty * kTile;
      cell.width = kTile;
      cell.height = kTile;
      // Tiles fill a page left to right, then down: tile 6 lands on page 1 at (0, 128).
      cell.pageX = (t % 2) * kTile;
      cell.pageY = ((t / 2) % 2) * kTile;
      cell.page = t / 4;
      // Cell and block are added together, so equal indices in the two lists belong together.
      img.cells.push_back(cell);
      img.blocks.push_back(std::move(block));
    }
  }
  return img;
}

// Builds a layer with a single frame showing the given image. The animated, spawning and drifting
// layers start from it too and then change frames[0].
testsupport::StageLayerPlan StillLayer(int16_t parallax, int32_t slot, int image, int16_t x, int16_t y) {
  testsupport::StageLayerPlan l;
  l.parallax = parallax;
  l.drawSlot = slot;
  testsupport::StageFramePlan f;
  f.graphic = static_cast<int16_t>(10000 + image);
  f.x = x;
  f.y = y;
  f.duration = 60;
  f.endMode = 6;
  l.frames.push_back(f);
  return l;
}
}  // namespace

// The position in this list is the design number, which kLooks and the design tests in
// MakeStageDat and WriteStages depend on.
const std::vector<StageDesign>& StageDesigns() {
  static const std::vector<StageDesign> designs = {
      {"st_harbor", "HARBOR AT DUSK"},   {"st_neon", "NEON WARD"},      {"st_snow", "SNOWBOUND PASS"},
      {"st_temple", "EMBER TEMPLE"},     {"st_rail", "RAIL YARD STORM"}, {"st_orchard", "ORCHARD FESTIVAL"},
  };
  return designs;
}

const std::vector<int>& ListedStageNumbers() {
  static const std::vector<int> numbers = [] {
    std::vector<int> n;
    for (int i = 1; i <= 58; ++i) n.push_back(i);
    n.push_back(99);
    return n;
  }();
  return numbers;
}

// Designs repeat every six numbers: 1 gives 0, 6 gives 5, 7 gives 0 again and 99 gives 2. Zero and
// below give 0, which keeps the result usable as an index.
int StageDesignOf(int number) { return number <= 0 ? 0 : (number - 1) % 6; }

std::string StageNameOf(int number) {
  const std::vector<int>& listed = ListedStageNumbers();
  if (std::find(listed.begin(), listed.end(), number) == listed.end()) return "OPEN ARENA";
  const char* parts[] = {"", " EAST", " WEST", " NORTH", " SOUTH", " HEIGHTS", " DEPTHS", " GATE", " YARD", " RIM"};
  // The suffix changes with each group of six: 8 is design 1 with suffix 1, "NEON WARD EAST", and
  // 58 is "EMBER TEMPLE RIM". Listed numbers start at 1, so the index can't be negative.
  return StageDesigns()[static_cast<size_t>(StageDesignOf(number))].name + parts[((number - 1) / 6) % 10];
}

// design must be 0 to 5, as it indexes kLooks directly. The pictures draw from rng in turn, so an
// added or moved draw changes everything random after it.
std::vector<uint8_t> MakeStageDat(int design, SampleRandom* rng, Picture* view) {
  const Look& look = kLooks[design];
  Palette pal;
  pal.Ramp(0, look.sky0, look.sky1);
  pal.Ramp(1, look.far0, look.far1);
  pal.Ramp(2, look.mid0, look.mid1);
  pal.Ramp(3, look.floor0, look.floor1);
  pal.Ramp(4, look.accent0, look.accent1);
  pal.Ramp(5, look.light0, look.light1);
  // The last two ramps are derived: clouds go from the sky's light end to white, props from the
  // floor's dark end to the accent's light end.
  pal.Ramp(6, {look.sky1.r, look.sky1.g, look.sky1.b, 255}, {255, 255, 255, 255});
  pal.Ramp(7, look.floor0, look.accent1);

  std::vector<IndexCanvas> images;
  // 0: sky, half the screen wide (placed twice).
  IndexCanvas sky(320, 480);
  RampFill(&sky, 0, 0, 320, 480, 0, 0.0f, 1.0f);
  for (int i = 0; i < 40; ++i) sky.Set(rng->Range(0, 319), rng->Range(0, 240), Shade(6, 0.9f));
  if (design == 0 || design == 3) DiscFill(&sky, 200, 300, 40, 5, 0.9f);
  images.push_back(sky);
  // 1: far ridge.
  IndexCanvas far(512, 220);
  Ridge(&far, 1, rng, 120, 60, 2);
  images.push_back(far);
  // 2: middle ground: blocks (buildings, trees or rocks by design) over a ridge.
  IndexCanvas mid(512, 260);
  Ridge(&mid, 2, rng, 200, 20, 3);
  for (int b = 0; b < 8; ++b) {
    // Each block starts in its own 64-pixel strip. The last can reach 448 + 8 + 60 = 516, and Set
    // cuts off what passes column 511.
    int w = rng->Range(30, 60), h = rng->Range(60, 170), x = b * 64 + rng->Range(0, 8);
    if (design == 5 || design == 2) {
      // The crown comes first so that the trunk, starting at the crown's centre, shows in front of
      // it.
      DiscFill(&mid, x + w / 2, 260 - h, w / 2 + 6, 2, 0.7f);
      RampFill(&mid, x + w / 2 - 4, 260 - h, 8, h, 7, 0.2f, 0.4f);
    } else {
      RampFill(&mid, x, 260 - h, w, h, 2, 0.55f, 0.3f);
      for (int wy = 260 - h + 8; wy < 250; wy += 16)
        for (int wx = x + 5; wx + 6 < x + w; wx += 12) RampFill(&mid, wx, wy, 5, 7, 5, 0.6f, 0.8f);
    }
  }
  images.push_back(mid);
  // 3: floor.
  IndexCanvas floor(512, 130);
  RampFill(&floor, 0, 0, 512, 130, 3, 0.75f, 0.2f);
  // Joints every 64 pixels divide 512 evenly, so the pattern carries on across neighbouring
  // copies.
  for (int x = 0; x < 512; x += 64) RampFill(&floor, x, 0, 2, 130, 3, 0.4f, 0.1f);
  // Drawn last, so the edge strip also covers the tops of the joints.
  RampFill(&floor, 0, 0, 512, 3, 4, 0.9f, 0.9f);
  images.push_back(floor);
  // 4 and 5: the animated accent (a beacon, lamps or banners) in two phases.
  for (int phase = 0; phase < 2; ++phase) {
    // Both phases use the same canvas size and disc centre, so switching frames makes the light
    // swell from radius 18 to 30 without moving.
    IndexCanvas a(128, 128);
    RampFill(&a, 60, 40, 8, 88, 7, 0.3f, 0.5f);
    DiscFill(&a, 64, 36, phase ? 30 : 18, 5, phase ? 1.0f : 0.6f);
    images.push_back(a);
  }
  // 6: a cloud that drifts across.
  IndexCanvas cloud(192, 64);
  // Centres 33 apart with radius 24 overlap into one shape, spanning columns 6 to 186 and rows 4
  // to 60, inside the canvas.
  for (int k = 0; k < 5; ++k) DiscFill(&cloud, 30 + 33 * k, 36 - (k % 2) * 8, 24, 6, 0.8f);
  images.push_back(cloud);
  // 7: a marker the spawner layer shows (a small pennant).
  IndexCanvas marker(32, 32);
  RampFill(&marker, 4, 0, 3, 32, 7, 0.4f, 0.4f);
  RampFill(&marker, 7, 2, 20, 10, 4, 0.8f, 0.5f);
  images.push_back(marker);

  testsupport::TarnelFilePlan file;
  file.palette = pal.bytes;
  file.cellSize = kTile;
  int tiles = 0;
  for (size_t i = 0; i < images.size(); ++i) file.images.push_back(TileImage(static_cast<int>(i), images[i], &tiles));
  // Rounds up to whole pages of four tiles.
  file.pageCount = std::max(1, (tiles + 3) / 4);

  testsupport::StageDatPlan plan;
  plan.spriteCut = testsupport::WriteTarnelFile(file);
  auto& L = plan.layers;
  // In the rest view a layer's x and y are offset by 320 and 432, so the two skies land at columns
  // 0 and 320 and fill the screen.
  L.push_back(StillLayer(0, 10, 0, -320, -432));  // 0, 1: sky
  L.push_back(StillLayer(0, 10, 0, 0, -432));
  // Three copies 512 apart span -768 to 767, well beyond the 640 pixels of the rest view. Parallax
  // and draw slot both rise from sky to floor.
  for (int k = 0; k < 3; ++k) L.push_back(StillLayer(64, 50, 1, static_cast<int16_t>(-768 + 512 * k), -312));   // 2-4
  for (int k = 0; k < 3; ++k) L.push_back(StillLayer(160, 100, 2, static_cast<int16_t>(-768 + 512 * k), -262));  // 5-7
  for (int k = 0; k < 3; ++k) L.push_back(StillLayer(256, 200, 3, static_cast<int16_t>(-768 + 512 * k), -82));   // 8-10
  {
    // 11: the accent, two phases in a loop.
    testsupport::StageLayerPlan a = StillLayer(192, 150, 4, -300, -200);
    a.frames[0].duration = 24;
    a.frames[0].endMode = 1;
    // Copied after the duration and position are set, so both phases share them; only the picture,
    // the ending and the blending differ.
    testsupport::StageFramePlan second = a.frames[0];
    second.graphic = 10005;
    second.endMode = 2;
    second.jump = 0;
    second.blending = 2;
    second.alpha = 220;
    a.frames.push_back(second);
    L.push_back(a);
  }
  {
    // 12: every four seconds it spawns a cloud (13) at the left edge.
    testsupport::StageLayerPlan s = StillLayer(128, 60, 7, 200, -260);
    s.frames[0].duration = 240;
    s.frames[0].endMode = 2;
    // Index into this layer's own actions list, whose only entry is added next.
    s.frames[0].actions[0] = 0;
    // 13 is the cloud's position in plan.layers; inserting a layer before it means changing this
    // number.
    s.actions.push_back({1, 13, -700, -300, 0, 0, 0});
    L.push_back(s);
  }
  {
    // 13: the cloud drifts right and switches off past the right edge.
    testsupport::StageLayerPlan c = StillLayer(128, 55, 6, 0, 0);
    // Also keeps the cloud out of the rest view, which skips layers that start switched off.
    c.switchedOff = true;
    c.frames[0].setX = 1;
    // Later designs drift faster: 48 for design 0, 128 for design 5.
    c.frames[0].vx = static_cast<int16_t>(48 + 16 * design);
    c.frames[0].conditions[0] = 0;
    c.conditions.push_back({1, -1, 1400 * 128, 0, 0});
    L.push_back(c);
  }
  if (view) {
    // Low (far) slots first; within a slot the later definition first.
    *view = Picture(640, 480, {0, 0, 0, 255});
    // Pairs of draw slot and definition number, the form FarLayerFirst compares.
    std::vector<std::pair<int, int>> order;
    for (size_t d = 0; d < L.size(); ++d)
      if (!L[d].switchedOff) order.push_back({L[d].drawSlot, static_cast<int>(d)});
    std::sort(order.begin(), order.end(), FarLayerFirst);
    for (const auto& [slot, d] : order) {
      // Only the first frame is composed, so the accent appears in its dim phase.
      const testsupport::StageFramePlan& f = L[static_cast<size_t>(d)].frames[0];
      const IndexCanvas& img = images[static_cast<size_t>(f.graphic - 10000)];
      for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
          uint8_t v = img.Get(x, y);
          if (v == 0) continue;
          // The floor's y of -82 becomes row 350, and its 130 rows end exactly at the bottom of
          // the screen.
          int sx = 320 + f.x + x, sy = 432 + f.y + y;
          if (sx < 0 || sy < 0 || sx >= 640 || sy >= 480) continue;
          view->at(sx, sy) = {pal.bytes[4 * v], pal.bytes[4 * v + 1], pal.bytes[4 * v + 2], 255};
        }
    }
  }
  return testsupport::WriteStageDat(plan);
}

using kit::Bytes;
using kit::Put;

// Stops at the first write that fails and returns false; files already handed to the sink are not
// taken back.
bool WriteStages(const FileSink& sink, Faces* faces, SampleRandom rng) {
  const std::vector<StageDesign>& designs = StageDesigns();
  std::vector<Picture> views(designs.size());
  for (size_t d = 0; d < designs.size(); ++d) {
    // Each design draws from its own numbered fork, so extra draws within one design don't come
    // out of another's.
    SampleRandom local = rng.Fork(d + 1);
    if (!Put(sink, ".\\Bg\\" + designs[d].dataFile + ".dat", MakeStageDat(static_cast<int>(d), &local, &views[d]))) return false;
    testsupport::StageInfoPlan info;
    if (d == 1 || d == 3) info.lights = {{300, 220}, {724, 220}};  // lamps on both sides
    if (d == 4) {  // rain
      info.dropObj = 1;
      info.dropType = 1;
      info.max = 80;
      info.alpha = 90;
      info.height = 40;
      info.wait = 12;
    } else if (d == 5) {  // petals from a sheet
      info.dropObj = 1;
      info.dropType = 0;
      // Names the sheet written below; the 4 patterns, 4 frames and 32 x 32 size must match its
      // layout.
      info.dropFile = "petal00";
      info.patterns = 4;
      info.frames = 4;
      info.wait = 6;
      info.width = 32;
      info.height = 32;
    }
    if (!Put(sink, ".\\Bg\\" + designs[d].dataFile + "Info.txt", Bytes(testsupport::WriteStageInfo(info)))) return false;
  }
  {
    // Falling petals: 4 rows of patterns, 4 frames of a turn each.
    Picture sheet(128, 128, {0, 0, 0, 255});
    for (int row = 0; row < 4; ++row)
      for (int f = 0; f < 4; ++f) {
        // The turn is shown by width alone: 18, 24, 18 and 12 pixels over the four frames, each
        // centred in its 32-pixel cell.
        int w = 24 - 6 * std::abs(f - 1);
        Disc(&sheet, {32 * f + 16 - std::max(w, 4) / 2, 32 * row + 6, std::max(w, 4), 20},
             {255, static_cast<uint8_t>(150 + 20 * row), 200, 255});
      }
    if (!Put(sink, ".\\bg\\petal00.bmp", testsupport::WriteBmp(sheet))) return false;
  }
  std::vector<testsupport::BgListEntryPlan> list;
  for (int n : ListedStageNumbers()) {
    testsupport::BgListEntryPlan e;
    e.number = n;
    e.dataFile = designs[static_cast<size_t>(StageDesignOf(n))].dataFile;
    e.infoFile = n;
    // 99 is listed but can't be selected, and is the only giant entry.
    e.selectable = n == 99 ? 0 : 1;
    e.giant = n == 99 ? 1 : 0;
    // Runs from 0.8 for design 0 to 1.05 for design 5.
    e.colourValue = 0.8f + 0.05f * static_cast<float>(StageDesignOf(n));
    list.push_back(e);
  }
  if (!Put(sink, ".\\Bg\\BgList.ini", Bytes(testsupport::WriteBgList(list)))) return false;
  // The route map's stage pictures (the stage's rest view, 256 x 128) and name plates.
  for (int n : ListedStageNumbers()) {
    const Picture& v = views[static_cast<size_t>(StageDesignOf(n))];
    // Takes every 2.5th pixel of a 640 x 320 area starting at row 96. The last sample is column
    // 637, row 413, inside the 640 x 480 view.
    Picture thumb(256, 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) thumb.at(x, y) = v.at(x * 5 / 2, 96 + y * 5 / 2);
    FrameBox(&thumb, {0, 0, 256, 128}, {255, 255, 255, 255}, 2);
    char path[96];
    std::snprintf(path, sizeof path, ".\\grp\\nextstage_OS\\info_bg\\map_infoBG%02d.png", n);
    if (!Put(sink, path, testsupport::WritePng(thumb, testsupport::PngKind::Rgb))) return false;
    const int sizes[3][2] = {{512, 32}, {256, 32}, {128, 16}};
    char stage[32];
    std::snprintf(stage, sizeof stage, "STAGE %02d", n);
    // In step with sizes: the full name on the widest plate, the design's name on the middle one
    // and the number on the smallest.
    const std::string words[3] = {StageNameOf(n), StageDesigns()[static_cast<size_t>(StageDesignOf(n))].name, stage};
    for (int plate = 0; plate < 3; ++plate) {
      Picture p(sizes[plate][0], sizes[plate][1], {0, 0, 0, 0});
      FitText(&p, faces, {0, 0, sizes[plate][0], sizes[plate][1]}, words[plate], {255, 255, 255, 255});
      std::snprintf(path, sizeof path, ".\\grp\\nextstage_OS\\bg_name\\map_bg%02d%02d.png", plate, n);
      if (!Put(sink, path, testsupport::WritePng(p, testsupport::PngKind::Rgba))) return false;
    }
  }
  // Round-call stage names for every stage number.
  for (int n = 0; n < 100; ++n) {
    // Numbers missing from the list get a picture too: 0 and 59 to 98 read "OPEN ARENA".
    Picture name(256, 16, {0, 0, 0, 0});
    FitText(&name, faces, {0, 0, 256, 16}, StageNameOf(n), {255, 255, 255, 255}, false);
    char path[96];
    std::snprintf(path, sizeof path, ".\\grp\\RoundCall_OS\\round\\rd_stage\\rd_st%02d.png", n);
    if (!Put(sink, path, testsupport::WritePng(name, testsupport::PngKind::Rgba))) return false;
  }
  return true;
}

}  // namespace sampledata::screens
