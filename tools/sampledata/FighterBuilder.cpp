/*
 * Turns frame descriptions into a fighter's patterns, hit boxes and sprite images. Add converts
 * its frames through Frame, which gets an image number from ImageOf for a posed frame or takes the
 * number of a picture registered with AddImage. That number is the position in pictures_ and later
 * the slot in the sprite plan, so pictures must not be reordered or removed. Sprites cuts up the
 * pictures present when it is called, so it belongs after the last Add.
 */
#include "FighterBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sampledata {
namespace k6 = testsupport::kvt6;

namespace {

constexpr int kCell = 16;

// Colour index 0 is clear. A blank picture gives the row above the origin, which makes ImageOf put
// the feet at the origin.
int LowestOpaqueRow(const rig::Indexed& img) {
  for (int y = img.height - 1; y >= 0; --y) {
    for (int x = 0; x < img.width; ++x) {
      if (img.at(x, y)) return y;
    }
  }
  return img.originY - 1;
}

// The raw bytes serve as the key, so poses share an image only when they match bit for bit. A mere
// difference in representation costs a second image, never a wrong one.
std::string PoseKey(const rig::Pose& p) {
  std::string k(sizeof p, '\0');
  std::memcpy(k.data(), &p, sizeof p);
  return k;
}

// Starts inside out, so the first Add sets all four sides and an untouched Rect is recognised by
// x1 < x0.
struct Rect {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void Add(rig::Vec v, float r) {
    x0 = std::min(x0, v.x - r), y0 = std::min(y0, v.y - r), x1 = std::max(x1, v.x + r), y1 = std::max(y1, v.y + r);
  }
  // Rounds outwards, so the box never loses part of the shape: x from -3.2 to 3.2 becomes -4 to 4.
  // An untouched Rect must not come here, since its limits do not fit 16 bits.
  k6::Box Box(int dy) const {
    return k6::Box{static_cast<int16_t>(std::floor(x0)), static_cast<int16_t>(std::floor(y0) + dy),
                   static_cast<int16_t>(std::ceil(x1)), static_cast<int16_t>(std::ceil(y1) + dy)};
  }
};

}  // namespace

FighterBuilder::FighterBuilder(int fighter) : fighter_(fighter), body_(rig::BodyOf(fighter)) {}

// The three vectors grow together and share one index. A picture added directly has an empty pose
// and no shift.
int FighterBuilder::AddImage(const rig::Indexed& img, int footY, const std::string& name) {
  pictures_.push_back({img, footY, name});
  posedOf_.emplace_back();
  shiftOf_.push_back(0);
  return static_cast<int>(pictures_.size()) - 1;
}

int FighterBuilder::ImageOf(const rig::Pose& pose) {
  std::string key = PoseKey(pose);
  auto it = poseImages_.find(key);
  if (it != poseImages_.end()) return it->second;
  rig::Posed posed = rig::Solve(body_, pose);
  rig::Indexed img;
  rig::Rasterize(body_, posed, img);
  // The ground line lies just under the lowest drawn row, lowered by the lift. With lowest row 199
  // and lift 10, footY is 210, which leaves the feet 10 rows above the ground.
  int footY = LowestOpaqueRow(img) + 1 + static_cast<int>(pose.lift);
  int n = AddImage(img, footY, "pose" + std::to_string(pictures_.size()));
  posedOf_[static_cast<size_t>(n)] = posed;
  // Moves pose coordinates from the picture's origin to the ground line: with originY 150 and
  // footY 210 the shift is -60, so a point at y 50 ends up at -10.
  shiftOf_[static_cast<size_t>(n)] = img.originY - footY;
  poseImages_[key] = n;
  return n;
}

k6::Frame FighterBuilder::Frame(const FrameDef& d) {
  k6::Frame f;
  int image = d.image >= 0 ? d.image : ImageOf(d.pose);
  f.AFGP_kind = 0;
  f.AFGP_number = static_cast<int16_t>(image);
  // A duration of 0 or less becomes 1.
  f.AFDL = static_cast<uint16_t>(std::max(d.duration, 1));
  f.AFFL = static_cast<uint8_t>(d.endMode);
  f.AFFE = d.frameFlags;
  f.AFJP = static_cast<int16_t>(d.jump);
  f.AFJC = static_cast<int16_t>(d.landing);
  f.AFAL_blend = d.blend;
  f.AFAL_alpha = d.alpha;
  k6::Status s;
  s.ASSS = static_cast<uint8_t>(d.stance);
  s.ASMV = static_cast<uint8_t>(d.free);
  s.ASCN = static_cast<uint8_t>(d.cancel);
  s.ASCS = static_cast<uint8_t>(d.cancelSpecial);
  s.ASAA = static_cast<uint8_t>(d.hits);
  s.ASCT = static_cast<uint8_t>(d.counter);
  s.ASMX = d.maxX;
  s.ASF0 = d.flags0;
  s.ASF1 = d.flags1;
  s.vector = d.motion;
  f.status = s;
  f.attack = d.attack;
  for (size_t i = 0; i < d.conditions.size(); ++i) f.conditions[static_cast<unsigned>(i)] = d.conditions[i];
  for (size_t i = 0; i < d.effects.size(); ++i) f.effects[static_cast<unsigned>(i)] = d.effects[i];
  // A supplied picture has no solved pose to measure, so it gets no body boxes; an explicit attack
  // box still applies.
  bool posedFrame = d.image < 0;
  if (posedFrame && d.bodyBoxes) {
    const rig::Posed& p = posedOf_[static_cast<size_t>(image)];
    int dy = shiftOf_[static_cast<size_t>(image)];
    const rig::Body& b = body_;
    Rect head, torso, legs, limb;
    head.Add(p.end[rig::Head], b.headR);
    torso.Add(p.start[rig::Torso], b.waistR);
    torso.Add(rig::BonePoint(p, rig::Torso, 0.85f, 0), b.chestR);
    for (int bone : {rig::ThighB, rig::ShinB, rig::ThighF, rig::ShinF}) {
      legs.Add(p.start[bone], b.legR);
      legs.Add(p.end[bone], b.shinR);
    }
    // The foot stands at a right angle to the shin: at shin angle 0 the sine is 1 and the cosine
    // 0, so the toe lies footLen ahead at ankle height.
    for (int bone : {rig::ShinB, rig::ShinF}) {
      rig::Vec ankle = p.end[bone];
      float a = p.angle[bone] + 90.0f;
      rig::Vec toe{ankle.x + std::sin(a * 3.14159265f / 180) * b.footLen, ankle.y + std::cos(a * 3.14159265f / 180) * b.footLen};
      legs.Add(toe, b.shinR * 0.7f);
    }
    // What the bones carry (hair, robes, armour) belongs to their box; shapes
    // behind the body (tails, coat tails) and blades do not.
    Rect front, backArm;
    for (const rig::Shape& e : b.extras) {
      if (e.layer == 0) continue;
      if (e.material >= 0 && b.materials[static_cast<size_t>(e.material)].name == "blade") continue;
      rig::Vec a = rig::BonePoint(p, e.bone, e.t0, e.o0), c = rig::BonePoint(p, e.bone, e.t1, e.o1);
      // Front-arm shapes wait in their own Rect, because limb is only settled after the switch
      // below.
      Rect* r = e.bone == rig::Head ? &head
                : e.bone == rig::Torso || e.bone == rig::Pelvis ? &torso
                : e.bone == rig::ArmF || e.bone == rig::ForeF ? &front
                : e.bone == rig::ArmB || e.bone == rig::ForeB ? &backArm
                                                              : &legs;
      r->Add(a, e.r0);
      r->Add(c, e.r1);
    }
    // Push box: the body's width, from the chest down to the ground line.
    Rect push;
    // Centred on x 0 and not on the torso, so a leaning pose does not shift the push box.
    float half = b.chestR + 1;
    push.x0 = -half, push.x1 = half, push.y0 = std::min(torso.y0, head.y1) , push.y1 = std::max(legs.y1, torso.y1);
    f.hrnm[0] = push.Box(dy);
    f.hrnm[1] = head.Box(dy);
    f.hrnm[2] = torso.Box(dy);
    f.hrnm[3] = legs.Box(dy);
    // The attack box runs along the striking limb from the middle of the upper arm
    // or the thigh out to the fist, blade tip or foot: at close range, where the fist
    // passes behind a small body, the forearm or shin still strikes it.
    rig::Vec tip{}, joint{};
    float tipR = 0, jointR = 0;
    switch (d.limb) {
      case Limb::Arm:
      case Limb::Blade:
        limb.Add(p.start[rig::ArmF], b.armR);
        limb.Add(p.end[rig::ArmF], b.foreR);
        limb.Add(p.end[rig::ForeF], b.handR);
        tip = p.end[rig::ForeF], tipR = b.handR + 3;
        joint = rig::BonePoint(p, rig::ArmF, 0.5f, 0), jointR = b.armR;
        // A position of 1 is the fist, so 2.6 lies well beyond it along the forearm. The attack
        // gets radius 5 there and the hurt box only 2, so the blade reaches further than it can be
        // hit.
        if (d.limb == Limb::Blade) tip = rig::BonePoint(p, rig::ForeF, 2.6f, 0), tipR = 5, limb.Add(tip, 2);
        break;
      case Limb::Leg: {
        limb.Add(p.start[rig::ThighF], b.legR);
        limb.Add(p.end[rig::ThighF], b.shinR);
        rig::Vec ankle = p.end[rig::ShinF];
        float a = (p.angle[rig::ShinF] + 90.0f) * 3.14159265f / 180;
        tip = {ankle.x + std::sin(a) * b.footLen * 0.6f, ankle.y + std::cos(a) * b.footLen * 0.6f};
        tipR = b.shinR + 3;
        joint = rig::BonePoint(p, rig::ThighF, 0.5f, 0), jointR = b.legR;
        limb.Add(tip, b.shinR);
        break;
      }
      case Limb::Head:
        // Tip and joint coincide, so the attack box is a square around the head, 2 larger than its
        // radius on each side.
        tip = p.end[rig::Head], tipR = b.headR + 2;
        joint = tip, jointR = tipR;
        break;
      case Limb::None:
        break;
    }
    // Both arms are hurt boxes of their own (the front one with its blade when it
    // strikes with it); a kicking leg lies in the legs' box.
    if (d.limb != Limb::Arm && d.limb != Limb::Blade) {
      // Starts afresh, because a kick has filled limb with leg points.
      limb = Rect();
      limb.Add(p.start[rig::ArmF], b.armR);
      limb.Add(p.end[rig::ArmF], b.foreR);
      limb.Add(p.end[rig::ForeF], b.handR);
    }
    // Skipped when no shape was added, as the limits of an untouched Rect would blow the arm box
    // up to about 1e9. The radius is 0 because the corners already include it.
    if (front.x1 > front.x0) {  // sleeves and pauldrons
      limb.Add({front.x0, front.y0}, 0), limb.Add({front.x1, front.y1}, 0);
    }
    f.hrnm[4] = limb.Box(dy);
    Rect back = backArm;
    back.Add(p.start[rig::ArmB], b.armR);
    back.Add(p.end[rig::ArmB], b.foreR);
    back.Add(p.end[rig::ForeB], b.handR);
    f.hrnm[5] = back.Box(dy);
    if (d.attack && d.limb != Limb::None) {
      Rect hit;
      hit.Add(joint, jointR);
      hit.Add(tip, tipR);
      f.hrat[0] = hit.Box(dy);
    }
  }
  // Comes last, so a box given by hand replaces the computed one.
  if (d.attackBox) f.hrat[0] = *d.attackBox;
  return f;
}

// Frames are converted at once, so new poses receive their image numbers in the order they first
// appear.
void FighterBuilder::Add(int number, const std::string& title, const std::vector<FrameDef>& frames, int psts, int plvl,
                         uint32_t pflg) {
  k6::Pattern p;
  p.number = number;
  p.title = title;
  p.PSTS = psts;
  p.PLVL = plvl;
  p.PFLG = pflg;
  for (const FrameDef& d : frames) p.frames.push_back(Frame(d));
  file_.patterns.push_back(std::move(p));
}

// Cuts each picture into 16 x 16 cells and packs them onto 256 x 256 pages. With `only` given, the
// other pictures are left out, but the kept ones retain their slot, so frame image numbers still
// fit.
testsupport::TarnelFilePlan FighterBuilder::Sprites(const std::vector<uint8_t>& palette, const std::vector<int>* only) const {
  testsupport::TarnelFilePlan plan;
  std::copy_n(palette.begin(), std::min<size_t>(palette.size(), 1024), plan.palette.begin());
  plan.cellSize = kCell;
  // Both run on across images, so one page can hold cells of several.
  int page = 0, slot = 0;  // next free cell of the pages
  const int perRow = 256 / kCell, perPage = perRow * perRow;
  for (size_t n = 0; n < pictures_.size(); ++n) {
    if (only && std::find(only->begin(), only->end(), static_cast<int>(n)) == only->end()) continue;
    const Picture& pic = pictures_[n];
    const rig::Indexed& img = pic.pixels;
    // Bounds of the drawn pixels, last row and column included; x1 stays -1 for a blank picture.
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        if (img.at(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    testsupport::TarnelImagePlan im;
    im.slot = static_cast<int>(n);
    im.name = pic.name;
    im.pixelType = 0;
    im.bitDepth = 8;
    if (x1 < 0) {  // nothing drawn: an image of one clear pixel
      x0 = x1 = img.originX, y0 = y1 = pic.footY - 1;
    }
    // Image coordinates put the frame origin at (128, 224).
    int dx = 128 - img.originX, dy = 224 - pic.footY;
    im.left = x0 + dx, im.top = y0 + dy, im.right = x1 + dx, im.bottom = y1 + dy;
    // The grid starts at the first drawn column and row, not at multiples of 16. Ink 40 wide takes
    // three columns, the last with 8 used pixels and the rest clear.
    for (int cy = y0; cy <= y1; cy += kCell) {
      for (int cx = x0; cx <= x1; cx += kCell) {
        std::vector<uint8_t> block(kCell * kCell, 0);
        bool any = false;
        for (int y = 0; y < kCell; ++y) {
          for (int x = 0; x < kCell; ++x) {
            int sx = cx + x, sy = cy + y;
            if (sx > x1 || sy > y1 || sx >= img.width || sy >= img.height) continue;
            uint8_t v = img.at(sx, sy);
            block[static_cast<size_t>(y) * kCell + x] = v;
            any |= v != 0;
          }
        }
        // Cells without ink are dropped. The exception keeps the one cell of a blank picture, so
        // every image has at least one.
        if (!any && !(im.cells.empty() && cy + kCell > y1 && cx + kCell > x1)) continue;
        // The page turns only when another cell needs room, so exactly 256 cells still give one
        // page and the last page is never an empty extra.
        if (slot == perPage) ++page, slot = 0;
        testsupport::TarnelCellPlan cell;
        cell.x = cx + dx, cell.y = cy + dy;
        cell.width = kCell, cell.height = kCell;
        cell.page = page;
        // Slot 35 is column 3 of row 2, so its corner is at (48, 32).
        cell.pageX = (slot % perRow) * kCell, cell.pageY = (slot / perRow) * kCell;
        ++slot;
        im.cells.push_back(cell);
        im.blocks.push_back(std::move(block));
      }
    }
    plan.images.push_back(std::move(im));
  }
  plan.pageCount = page + 1;
  return plan;
}

}  // namespace sampledata
