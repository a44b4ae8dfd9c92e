// The shared effect data (".\data\effect.txt"): one short animation for every
// system effect number the battle spawns, each ending itself when its last frame
// jumps; pattern 0 shows nothing.
#include <algorithm>
#include <cmath>

#include "FigureRig.h"
#include "SampleParts.h"
#include "formats/kvt6_writer.h"
#include "formats/project_writer.h"
#include "formats/tarnel_writer.h"

namespace sampledata {
namespace k6 = testsupport::kvt6;

// Every number here becomes the number of one pattern in WriteSharedEffects, so a duplicate would
// write two patterns under one number. 0 stays out because the empty pattern takes it.
const std::vector<int>& SystemEffectNumbers() {
  static const std::vector<int> numbers = {4,   5,   18,  50,  53,  67,  85,  90,  92,  93,  94,  100, 101,
                                           102, 104, 105, 106, 107, 108, 110, 111, 112, 113, 115, 116, 117,
                                           118, 130, 135, 137, 140, 141, 151, 170, 172, 179, 196};
  return numbers;
}

namespace {

// 5 * 5 * 3 gives 75 pictures in slots 0 to 74. kKinds goes with the cases of EffectPicture, whose
// default draws kind 4, and kColours with the rows of `base`; raise either one together with its
// counterpart.
constexpr int kKinds = 5, kColours = 5, kSteps = 3;
// Lies beyond the last picture slot, 74, so no picture is ever written here and pattern 0 has
// nothing to show.
constexpr int kEmptyImage = 2999;

std::vector<uint8_t> EffectPalette() {
  std::vector<uint8_t> pal(1024, 0);
  const uint8_t base[kColours][3] = {{255, 210, 90}, {90, 170, 255}, {255, 90, 70}, {120, 240, 140}, {200, 190, 180}};
  // Clamping from 1 keeps each channel of a set entry apart from the zeros of unset ones. The
  // fourth byte of each entry stays 0.
  auto set = [&](int i, int r, int g, int b) {
    pal[static_cast<size_t>(i) * 4] = static_cast<uint8_t>(std::clamp(r, 1, 255));
    pal[static_cast<size_t>(i) * 4 + 1] = static_cast<uint8_t>(std::clamp(g, 1, 255));
    pal[static_cast<size_t>(i) * 4 + 2] = static_cast<uint8_t>(std::clamp(b, 1, 255));
  };
  set(rig::kOutlineIndex, 255, 255, 255);
  for (int c = 0; c < kColours; ++c) {
    for (int l = 0; l < rig::kRampLength; ++l) {
      float k = static_cast<float>(l) / (rig::kRampLength - 1);
      // Darkens towards the start of the ramp and mixes in white towards its end. For v = 90, k =
      // 0 gives 40 and k = 1 about 90 + 165 * 0.8 = 222; 255 runs from 114 to 255 and cannot
      // overshoot.
      auto ch = [&](uint8_t v) { return static_cast<int>(v * (0.45f + 0.55f * k) + (255 - v) * k * k * 0.8f); };
      set(rig::RampIndex(c, l), ch(base[c][0]), ch(base[c][1]), ch(base[c][2]));
    }
  }
  return pal;
}

// Picture `step` (0 to 2) of an effect kind in a colour; its centre is the origin.
rig::Indexed EffectPicture(int kind, int colour, int step) {
  rig::Indexed img;
  const int size = 64;
  img.width = img.height = size;
  img.originX = img.originY = size / 2;
  img.pixels.assign(static_cast<size_t>(size) * size, 0);
  // Gives 0.5, 0.85 and 1.2. At 1.2 the longest ray ends 31.2 from the centre, just inside the 32
  // that half the square offers, so faster growth needs a larger `size`.
  float g = 0.5f + 0.35f * step;  // grows as it plays
  const float pi = 3.14159265f;
  switch (kind) {
    case 0:  // a burst of rays
      for (int r = 0; r < 8; ++r) {
        float a = r * pi / 4 + step * 0.2f;
        rig::DrawCapsule(img, {std::cos(a) * 4 * g, std::sin(a) * 4 * g}, {std::cos(a) * 26 * g, std::sin(a) * 26 * g},
                         3.0f, 0.8f, colour);
      }
      break;
    case 1:  // a ring
      for (int r = 0; r < 16; ++r) {
        // Each chord starts where the previous one ended, and the last ends at 2 * pi, which
        // closes the ring.
        float a = r * pi / 8, b = (r + 1) * pi / 8;
        rig::DrawCapsule(img, {std::cos(a) * 24 * g, std::sin(a) * 24 * g}, {std::cos(b) * 24 * g, std::sin(b) * 24 * g},
                         2.5f, 2.5f, colour);
      }
      break;
    case 2:  // a puff of dust
      for (int r = 0; r < 5; ++r) {
        // Equal end points make each capsule a disc. The centres lie 8 * g apart with radius 7 *
        // g, so neighbours overlap into one cloud.
        float x = (r - 2) * 8 * g, y = -std::abs(r - 2) * 2.0f * g;
        rig::DrawCapsule(img, {x, y}, {x, y}, 7 * g, 7 * g, colour);
      }
      break;
    case 3:  // a flash
      rig::DrawCapsule(img, {0, 0}, {0, 0}, 22 * g, 22 * g, colour);
      rig::DrawCapsule(img, {0, 0}, {0, 0}, 10 * g, 10 * g, -1);
      break;
    default:  // sparkles
      for (int r = 0; r < 6; ++r) {
        float a = r * 1.7f + step, d = (8 + r * 3) * g;
        rig::Vec c{std::cos(a) * d, std::sin(a) * d};
        rig::DrawCapsule(img, {c.x - 4, c.y}, {c.x + 4, c.y}, 1.5f, 1.5f, colour);
        rig::DrawCapsule(img, {c.x, c.y - 4}, {c.x, c.y + 4}, 1.5f, 1.5f, colour);
      }
      break;
  }
  return img;
}

}  // namespace

// Cuts the pictures into cells, builds the patterns that refer to them by slot, then hands over
// both files and the project text naming them. False as soon as the sink refuses one.
bool WriteSharedEffects(const FileSink& sink, SampleRandom /*root*/) {
  // Pictures: kind x colour x step, slot (kind * kColours + colour) * kSteps + step.
  testsupport::TarnelFilePlan plan;
  std::vector<uint8_t> pal = EffectPalette();
  std::copy_n(pal.begin(), 1024, plan.palette.begin());
  plan.cellSize = 16;
  // Both run on across all pictures, so cells of different pictures share a page.
  int page = 0, used = 0;
  for (int kind = 0; kind < kKinds; ++kind) {
    for (int colour = 0; colour < kColours; ++colour) {
      for (int step = 0; step < kSteps; ++step) {
        rig::Indexed img = EffectPicture(kind, colour, step);
        testsupport::TarnelImagePlan im;
        im.slot = (kind * kColours + colour) * kSteps + step;
        im.name = "effect";
        im.pixelType = 0;
        im.bitDepth = 8;
        // Moves the picture so that its origin falls on (128, 224). With origin 32 the offsets are
        // 96 and 192, and the inclusive box runs from 96 to 159 and from 192 to 255.
        int dx = 128 - img.originX, dy = 224 - img.originY;
        im.left = dx, im.top = dy, im.right = img.width - 1 + dx, im.bottom = img.height - 1 + dy;
        // 64 divides evenly by 16, so img.at stays inside the picture; another size must remain a
        // multiple of 16.
        for (int cy = 0; cy < img.height; cy += 16) {
          for (int cx = 0; cx < img.width; cx += 16) {
            std::vector<uint8_t> block(256, 0);
            bool any = false;
            for (int y = 0; y < 16; ++y) {
              for (int x = 0; x < 16; ++x) {
                block[static_cast<size_t>(y) * 16 + x] = img.at(cx + x, cy + y);
                any |= block[static_cast<size_t>(y) * 16 + x] != 0;
              }
            }
            if (!any) continue;
            // A page holds 16 x 16 cells. The next one opens only when a further cell arrives, so
            // a last page that is exactly full adds no empty page to pageCount. Cell 17 lands at
            // (16, 16).
            if (used == 256) ++page, used = 0;
            testsupport::TarnelCellPlan cell;
            cell.x = cx + dx, cell.y = cy + dy, cell.width = cell.height = 16;
            cell.page = page, cell.pageX = (used % 16) * 16, cell.pageY = (used / 16) * 16;
            ++used;
            // A cell and its pixel block are added together, so they share one index.
            im.cells.push_back(cell);
            im.blocks.push_back(block);
          }
        }
        plan.images.push_back(std::move(im));
      }
    }
  }
  plan.pageCount = page + 1;

  k6::File file;
  auto status = [] {
    k6::Status s;
    s.ASSS = 1;
    return s;
  };
  {
    k6::Pattern empty;
    empty.number = 0;
    empty.title = "empty";
    k6::Frame f;
    f.AFGP_number = kEmptyImage;
    f.AFDL = 60;
    f.AFFL = 2;
    f.status = status();
    empty.frames.push_back(f);
    file.patterns.push_back(empty);
  }
  for (int n : SystemEffectNumbers()) {
    // Both depend only on n modulo 5, so 100 and 105 look alike: kind 3, colour 0, slots 45 to 47.
    // The two lines below override this for chosen numbers, the first changing the colour alone.
    int kind = (n * 7 + 3) % kKinds, colour = n % kColours;
    if (n == 92 || n == 93 || n == 94 || n == 135) colour = 1;  // guards: blue
    if (n == 4 || n == 18 || n == 50) kind = 2, colour = 4;      // landing dust
    k6::Pattern p;
    p.number = n;
    p.title = "system effect " + std::to_string(n);
    for (int step = 0; step < kSteps; ++step) {
      k6::Frame f;
      // Must stay the same formula as im.slot above, or the patterns show other pictures.
      f.AFGP_number = static_cast<int16_t>((kind * kColours + colour) * kSteps + step);
      f.AFDL = 3;
      f.AFFL = step + 1 < kSteps ? 1 : 0;  // next, then a jump that ends the object
      f.AFAL_blend = 2;
      // Fades over the three frames: 255, 185, 115.
      f.AFAL_alpha = static_cast<uint8_t>(255 - step * 70);
      f.status = status();
      k6::Condition end;
      end.type = 2;
      end.params[2] = 1;  // end when the pattern jumps
      f.conditions[0] = end;
      p.frames.push_back(f);
    }
    file.patterns.push_back(p);
  }
  bool ok = sink(".\\data\\effect.kv6", k6::WriteKvt6File(file, k6::Form::Pooled));
  ok = ok && sink(".\\data\\effect.tnl", testsupport::WriteTarnelFile(plan));
  std::string project =
      testsupport::WriteProjectText(testsupport::ProjectPlan::Of("effect", {"effect.kv6"}, {"effect.tnl"}));
  ok = ok && sink(".\\data\\effect.txt", std::vector<uint8_t>(project.begin(), project.end()));
  return ok;
}

}  // namespace sampledata
