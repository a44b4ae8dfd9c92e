/*
 * Draws small side-view fighters out of capsule shapes and supplies the cast list and palettes
 * that go with them. Render picks a body and a pose, Solve turns the joint angles into bone
 * positions, Pieces hangs capsules on those bones from back to front, and Rasterize paints them as
 * palette indices. Render then crops that picture, scales it to the requested size and looks the
 * indices up in a palette. The fighter number ties it together: the order of bodies, names and
 * per-fighter cases must agree. Bodies and cast entries are built once, on first use, and shared
 * afterwards.
 */
#include "Figures.h"

#include <algorithm>
#include <cmath>

#include "FigureRig.h"

namespace sampledata {
namespace rig {
namespace {

constexpr float kPi = 3.14159265358979f;

// Angles start at straight down because y grows downward: 0 gives (0, 1), 90 gives (1, 0) and 180
// gives (0, -1). Solve's spin relies on this sine and cosine order.
Vec Dir(float degrees) {
  float r = degrees * kPi / 180.0f;
  return {std::sin(r), std::cos(r)};
}
Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec Scale(Vec a, float k) { return {a.x * k, a.y * k}; }

Shape Extra(int bone, float t0, float o0, float t1, float o1, float r0, float r1, int material, int layer = 1) {
  Shape s;
  s.bone = bone;
  s.t0 = t0;
  s.o0 = o0;
  s.t1 = t1;
  s.o1 = o1;
  s.r0 = r0;
  s.r1 = r1;
  s.material = material;
  s.layer = layer;
  return s;
}

// The position in the returned list is the fighter number, so the blocks must stay in the same
// order as kStems, kNames and the fighter cases in BasePose.
std::vector<Body> MakeBodies() {
  std::vector<Body> bodies;
  {  // Brakka: a heavy brawler, wide chest, short thick legs, beard.
    Body b;
    b.thigh = 22, b.shin = 22, b.torso = 31, b.neck = 2, b.headR = 9;
    b.upperArm = 20, b.foreArm = 18;
    b.waistR = 11, b.chestR = 15, b.armR = 6.5f, b.foreR = 6, b.legR = 7.5f, b.shinR = 6.5f, b.handR = 6, b.footLen = 10;
    b.materials = {{"skin", 196, 142, 96}, {"trunks", 176, 38, 40}, {"boots", 84, 52, 36},
                   {"hair", 44, 30, 26}, {"bands", 226, 184, 60}};
    // These are positions in the materials list above, so hands = 4 takes the bands colour. The
    // position also fixes the palette ramp: material 4 fills indices 80 to 91. Inserting a
    // material earlier in the list shifts the roles here and the material numbers in the extras.
    b.skin = 0, b.top = 0, b.legs = 1, b.arms = 0, b.hands = 4, b.feet = 2;
    // The Head bone ends at the centre of the head, not at its crown. It is neck + headR = 11
    // pixels long here, so a shape at t 0.8 sits 2.2 pixels short of the centre along the bone.
    b.extras = {Extra(Head, 0.55f, 5, 1.05f, 6, 4.5f, 5.5f, 3),       // beard
                Extra(Head, 1.05f, -1, 1.2f, -4, 6, 5, 3, 1),        // hair
                Extra(Pelvis, 0.0f, 0, 0.9f, 0, 11.5f, 12, 1),        // trunks
                Extra(Pelvis, 0.95f, 0, 1.0f, 0, 11.8f, 11.8f, 4),   // belt
                Extra(Head, 0.8f, 6.5f, 0.8f, 6.5f, 1.1f, 1.1f, -1)};  // eye
    bodies.push_back(b);
  }
  {  // Lioren: a slim duellist in a long coat with a thin blade.
    Body b;
    b.thigh = 25, b.shin = 26, b.torso = 28, b.neck = 4, b.headR = 7.5f;
    b.upperArm = 19, b.foreArm = 18;
    b.waistR = 6.5f, b.chestR = 8.5f, b.armR = 3.6f, b.foreR = 3.2f, b.legR = 4.2f, b.shinR = 3.6f, b.handR = 3.2f, b.footLen = 9;
    b.materials = {{"skin", 232, 198, 172}, {"coat", 40, 56, 112}, {"trousers", 120, 120, 132},
                   {"hair", 214, 214, 226}, {"sash", 170, 30, 56}, {"blade", 200, 214, 228}};
    b.skin = 0, b.top = 1, b.legs = 2, b.arms = 1, b.hands = 0, b.feet = 2;
    // Values of t above 1 run on past the end of the bone. The blade goes from 1.0 to 2.7 of an 18
    // pixel forearm, so it reaches 30.6 pixels beyond the wrist and follows the forearm's angle.
    b.extras = {Extra(Pelvis, 0.2f, -3, 2.6f, -10, 6, 9, 1, 0),   // coat tail behind
                Extra(Head, 0.9f, -3, 0.1f, -9, 6, 3.5f, 3, 0),    // long hair
                Extra(Head, 1.1f, 0, 1.1f, -2, 6.5f, 6.5f, 3),     // hair top
                Extra(Pelvis, 0.8f, 0, 1.0f, 0, 7, 7, 4),          // sash
                Extra(ForeF, 1.0f, 0, 2.7f, 0, 1.2f, 0.8f, 5, 2),  // blade
                Extra(ForeF, 0.95f, 0, 1.05f, 0, 3.5f, 3.5f, 4, 2),  // guard of the blade
                Extra(Head, 0.75f, 5.5f, 0.75f, 5.5f, 1.0f, 1.0f, -1)};
    bodies.push_back(b);
  }
  {  // Tessa: a quick kicker, short, ponytail and headband.
    Body b;
    b.thigh = 21, b.shin = 22, b.torso = 22, b.neck = 3, b.headR = 7.5f;
    b.upperArm = 15, b.foreArm = 14;
    b.waistR = 6, b.chestR = 7.5f, b.armR = 3.4f, b.foreR = 3, b.legR = 4.6f, b.shinR = 3.8f, b.handR = 3.2f, b.footLen = 8;
    b.materials = {{"skin", 222, 170, 130}, {"top", 60, 150, 80}, {"shorts", 222, 120, 40},
                   {"hair", 150, 64, 34}, {"shoes", 236, 236, 230}, {"band", 200, 40, 40}};
    b.skin = 0, b.top = 1, b.legs = 0, b.arms = 0, b.hands = 0, b.feet = 4;
    // The hair, the headband and the second, smaller hair shape share one drawing order, so their
    // place in this list decides what covers what: the band is painted over the first hair and the
    // second hair leaves only part of the band showing.
    b.extras = {Extra(Head, 1.0f, -5, 0.4f, -16, 3.2f, 2.2f, 3, 0),  // ponytail
                Extra(Head, 1.05f, 0, 1.1f, -3, 6.6f, 6.6f, 3),       // hair
                Extra(Head, 0.95f, 0, 0.95f, -1, 7.6f, 7.6f, 5),      // headband
                Extra(Head, 1.05f, 0, 1.1f, -3, 6.2f, 6.2f, 3),
                Extra(Pelvis, 0.0f, 0, 0.7f, 0, 7, 7, 2),             // shorts
                Extra(ThighF, 0.0f, 0, 0.35f, 0, 5.2f, 5, 2), Extra(ThighB, 0.0f, 0, 0.35f, 0, 5.2f, 5, 2),
                Extra(Head, 0.75f, 5.2f, 0.75f, 5.2f, 1.0f, 1.0f, -1)};
    bodies.push_back(b);
  }
  {  // Ombrac: a hooded caster in a wide robe and sleeves.
    Body b;
    b.thigh = 23, b.shin = 23, b.torso = 27, b.neck = 2, b.headR = 7.5f;
    b.upperArm = 18, b.foreArm = 17;
    b.waistR = 8, b.chestR = 10, b.armR = 4.5f, b.foreR = 4, b.legR = 5, b.shinR = 4.5f, b.handR = 3.6f, b.footLen = 8;
    b.materials = {{"skin", 150, 160, 190}, {"robe", 96, 40, 120}, {"hood", 52, 24, 70},
                   {"trim", 220, 180, 70}, {"glow", 90, 230, 240}};
    b.skin = 0, b.top = 1, b.legs = 1, b.arms = 1, b.hands = 4, b.feet = 2;
    // The skirt shapes follow the thighs, not the shins: 1.7 of a 23 pixel thigh reaches about 39
    // pixels, well past the knee. They are drawn after the shin but before the foot, and the trim
    // must be listed after the skirt to land on top of it.
    b.extras = {Extra(Head, 0.3f, -4, 1.2f, -2, 8, 10, 2, 0),       // hood behind
                Extra(Head, 1.15f, -1, 1.15f, -1, 8.5f, 8.5f, 2),    // hood top
                Extra(ThighF, 0.0f, 0, 1.7f, 2, 8, 10, 1), Extra(ThighB, 0.0f, 0, 1.7f, -2, 8, 10, 1),  // robe skirt
                Extra(ThighF, 1.6f, 2, 1.7f, 2, 9.5f, 9.5f, 3), Extra(ThighB, 1.6f, -2, 1.7f, -2, 9.5f, 9.5f, 3),
                Extra(ForeF, 0.2f, 0, 0.95f, 0, 4.5f, 7.5f, 1), Extra(ForeB, 0.2f, 0, 0.95f, 0, 4.5f, 7.5f, 1),  // sleeves
                Extra(Torso, 0.0f, 0, 1.0f, 0, 2, 2, 3),            // trim
                Extra(Head, 0.8f, 4.5f, 0.8f, 4.5f, 1.4f, 1.4f, 4)};  // glowing eye
    bodies.push_back(b);
  }
  {  // Kudrun: an armoured knight, crested helmet, pauldrons, tabard.
    Body b;
    b.thigh = 25, b.shin = 25, b.torso = 30, b.neck = 2, b.headR = 8.5f;
    b.upperArm = 19, b.foreArm = 18;
    b.waistR = 9.5f, b.chestR = 12.5f, b.armR = 5.5f, b.foreR = 5.2f, b.legR = 6.2f, b.shinR = 5.6f, b.handR = 5, b.footLen = 10;
    b.materials = {{"armour", 150, 160, 176}, {"tabard", 40, 110, 70}, {"plume", 200, 40, 36},
                   {"leather", 110, 74, 44}, {"skin", 210, 160, 130}};
    // Material 0 is the armour in this list, so skin = 0 makes the neck and head metal.
    b.skin = 0, b.top = 0, b.legs = 0, b.arms = 0, b.hands = 3, b.feet = 3;
    b.extras = {Extra(Head, 1.0f, 0, 1.5f, -8, 3.5f, 2.5f, 2),   // crest
                Extra(Head, 1.4f, -8, 1.1f, -14, 2.5f, 1.5f, 2, 0),
                Extra(Torso, 0.05f, 0, 0.9f, 0, 8, 9.5f, 1),          // tabard
                Extra(Pelvis, 0.0f, 1, 1.9f, 3, 8, 6, 1, 2),
                Extra(ArmF, 0.0f, 0, 0.25f, 0, 8, 7, 0, 2), Extra(ArmB, 0.0f, 0, 0.25f, 0, 8, 7, 0),  // pauldrons
                Extra(Head, 0.75f, 4, 0.75f, 7.5f, 0.9f, 0.9f, -1)};  // visor slit
    bodies.push_back(b);
  }
  {  // Pim: a small tailed creature with a big head and a scarf.
    Body b;
    b.thigh = 14, b.shin = 15, b.torso = 18, b.neck = 2, b.headR = 12;
    b.upperArm = 12, b.foreArm = 11;
    b.waistR = 8, b.chestR = 8.5f, b.armR = 3.8f, b.foreR = 3.5f, b.legR = 5, b.shinR = 4.4f, b.handR = 4, b.footLen = 9;
    b.materials = {{"fur", 236, 196, 64}, {"belly", 250, 236, 200}, {"stripes", 140, 86, 40},
                   {"scarf", 210, 50, 60}, {"eyes", 40, 120, 210}};
    b.skin = 0, b.top = 0, b.legs = 0, b.arms = 0, b.hands = 0, b.feet = 2;
    // The ears begin behind the head and show only where they pass its edge. With a 14 pixel Head
    // bone, t 2.2 lies 16.8 pixels beyond the head's centre, outside the radius of 12.
    b.extras = {Extra(Pelvis, 0.1f, -6, 0.6f, -20, 4, 3.5f, 0, 0),  // tail
                Extra(Pelvis, 0.6f, -20, 1.4f, -28, 3.5f, 4.5f, 2, 0),
                Extra(Head, 1.6f, -3, 2.2f, -6, 3.5f, 2, 0, 0), Extra(Head, 1.55f, 2, 2.15f, 3, 3.5f, 2, 2, 0),  // ears
                Extra(Torso, 0.1f, 2, 0.8f, 3, 5, 5.5f, 1),            // belly
                Extra(Torso, 0.95f, 0, 1.0f, -3, 7, 6, 3),             // scarf
                Extra(Torso, 0.9f, -5, 0.4f, -14, 3, 2, 3, 0),
                Extra(Head, 0.95f, 7, 0.95f, 7, 2.4f, 2.4f, 4), Extra(Head, 0.95f, 7.6f, 0.95f, 7.6f, 1.0f, 1.0f, -1)};
    bodies.push_back(b);
  }
  return bodies;
}

// One capsule to draw, in figure pixels.
struct Piece {
  Vec a, b;
  float ra = 1, rb = 1;
  // -1 paints the whole piece in the outline colour, without shading.
  int material = 0;
  // Ramp steps taken off the shade, used to push far limbs and rear shapes back.
  int darken = 0;
  // Pieces with a lower order are painted first, so higher ones cover them.
  float order = 0;
};

// Tests the pixels near the capsule against the closest point of its axis and overwrites whatever
// was there. Since the rim is painted too, a later piece gets its own outline against those
// already drawn.
void DrawPiece(const Piece& pc, Indexed& out) {
  const float lx = 0.45f, ly = -0.89f;  // toward the light: up and in front
  float minX = std::min(pc.a.x - pc.ra, pc.b.x - pc.rb), maxX = std::max(pc.a.x + pc.ra, pc.b.x + pc.rb);
  float minY = std::min(pc.a.y - pc.ra, pc.b.y - pc.rb), maxY = std::max(pc.a.y + pc.ra, pc.b.y + pc.rb);
  // The range is clipped to the picture, so the pixel writes below need no bounds check of their
  // own.
  int x0 = std::max(0, static_cast<int>(std::floor(minX + out.originX)) - 1);
  int x1 = std::min(out.width - 1, static_cast<int>(std::ceil(maxX + out.originX)) + 1);
  int y0 = std::max(0, static_cast<int>(std::floor(minY + out.originY)) - 1);
  int y1 = std::min(out.height - 1, static_cast<int>(std::ceil(maxY + out.originY)) + 1);
  float dx = pc.b.x - pc.a.x, dy = pc.b.y - pc.a.y;
  float len2 = dx * dx + dy * dy;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float px = x + 0.5f - out.originX, py = y + 0.5f - out.originY;
      // Heads, hands and eyes have both ends at the same point. Their axis has length 0, and
      // without this test the division would be 0 / 0.
      float t = len2 > 0 ? ((px - pc.a.x) * dx + (py - pc.a.y) * dy) / len2 : 0.0f;
      t = std::clamp(t, 0.0f, 1.0f);
      float qx = pc.a.x + dx * t, qy = pc.a.y + dy * t;
      float r = pc.ra + (pc.rb - pc.ra) * t;
      float ex = px - qx, ey = py - qy;
      float d = std::sqrt(ex * ex + ey * ey);
      if (d > r) continue;
      uint8_t& dst = out.pixels[static_cast<size_t>(y) * out.width + x];
      // The rim is a fixed 1.05 pixels wide whatever the radius, so a piece thinner than that
      // comes out wholly in the outline colour. A blade tapering from 1.2 to 0.8 stops showing its
      // material where the radius drops below 1.05, at t 0.375.
      if (pc.material < 0 || d > r - 1.05f) {
        dst = kOutlineIndex;
        continue;
      }
      // Getting past the rim test means r is at least 1.05, so dividing by it is fine. The pixel
      // is then treated as a point on a rounded surface, with nz as the part of its normal that
      // faces the viewer.
      float nd = d / r;
      float nz = std::sqrt(std::max(0.0f, 1.0f - nd * nd));
      float nx = d > 0 ? ex / r : 0.0f, ny = d > 0 ? ey / r : 0.0f;
      float light = 0.3f + 0.75f * std::max(0.0f, (nx * lx + ny * ly) * 0.75f + nz * 0.6f);
      // An unlit pixel has light 0.3, and 0.3 * 12 truncates to level 3. A far limb with darken 3
      // therefore goes down to level 0, while a near one stops at 3. The brightest spots can
      // exceed the ramp, hence the clamp to 11.
      int level = static_cast<int>(light * kRampLength) - pc.darken;
      level = std::clamp(level, 0, kRampLength - 1);
      dst = static_cast<uint8_t>(RampIndex(pc.material, level));
    }
  }
}

// One full cycle per unit of phase: 0 gives 0, 0.25 gives 1 and 0.75 gives -1.
float Wave(float phase) { return std::sin(phase * 2.0f * kPi); }

}  // namespace

// Blends the raw degrees with no wrap-around, so going from 170 to -170 passes through 0. t is not
// clamped. A field added to Pose must be added here as well, or the blended pose keeps its default
// of 0.
Pose Lerp(const Pose& a, const Pose& b, float t) {
  auto l = [t](float x, float y) { return x + (y - x) * t; };
  Pose p;
  p.torso = l(a.torso, b.torso), p.head = l(a.head, b.head);
  p.armB = l(a.armB, b.armB), p.foreB = l(a.foreB, b.foreB), p.armF = l(a.armF, b.armF), p.foreF = l(a.foreF, b.foreF);
  p.thighB = l(a.thighB, b.thighB), p.shinB = l(a.shinB, b.shinB), p.thighF = l(a.thighF, b.thighF);
  p.shinF = l(a.shinF, b.shinF);
  p.spin = l(a.spin, b.spin), p.lift = l(a.lift, b.lift), p.reach = l(a.reach, b.reach);
  return p;
}

// Works from the hip at (0, 0) outward, so the legs of a standing figure have positive y and the
// torso negative y. Parents must be placed before children, because each child starts at the
// stored end of its parent.
Posed Solve(const Body& body, const Pose& pose) {
  Posed p;
  Vec hip{0, 0};
  auto bone = [&](int b, Vec start, float angle, float length) {
    p.start[b] = start;
    p.angle[b] = angle;
    p.end[b] = Add(start, Scale(Dir(angle), length));
  };
  // Upright is 180 in Dir's terms, and a forward lean is taken off it: torso 6 gives 174, which
  // points up and slightly forward.
  float up = 180.0f - pose.torso;
  bone(Pelvis, hip, up, body.torso * 0.3f);
  bone(Torso, hip, up, body.torso);
  // The length is the neck plus the head's radius, so the bone ends at the head's centre and the
  // head disc leaves a gap of exactly neck pixels above the torso.
  bone(Head, p.end[Torso], up - pose.head, body.neck + body.headR);
  // The arms hang from a point a little below the top of the torso: with chestR 10 it lies 3.5
  // pixels back along the bone.
  Vec shoulder = Add(p.end[Torso], Scale(Dir(up), -body.chestR * 0.35f));
  bone(ArmB, shoulder, pose.armB + pose.torso, body.upperArm);
  bone(ForeB, p.end[ArmB], pose.armB + pose.torso + pose.foreB, body.foreArm);
  bone(ArmF, shoulder, pose.armF + pose.torso, body.upperArm);
  bone(ForeF, p.end[ArmF], pose.armF + pose.torso + pose.foreF, body.foreArm);
  bone(ThighB, hip, pose.thighB, body.thigh);
  bone(ShinB, p.end[ThighB], pose.thighB + pose.shinB, body.shin);
  bone(ThighF, hip, pose.thighF, body.thigh);
  bone(ShinF, p.end[ThighF], pose.thighF + pose.shinF, body.shin);
  if (pose.spin != 0.0f) {
    float s = pose.spin * kPi / 180.0f, c = std::cos(s), n = std::sin(s);
    // This rotation matches adding the spin to a Dir angle, which keeps the points and the stored
    // angles in step. A head straight above the hip at (0, -1) goes to about (-1, 0) for a spin of
    // 88, so the figure lies on its back.
    auto turn = [&](Vec v) { return Vec{v.x * c + v.y * n, -v.x * n + v.y * c}; };
    for (int b = 0; b < BoneCount; ++b) {
      p.start[b] = turn(p.start[b]);
      p.end[b] = turn(p.end[b]);
      p.angle[b] += pose.spin;
    }
  }
  // The shift comes after the spin so that it stays horizontal whatever the figure's rotation.
  for (int b = 0; b < BoneCount; ++b) {
    p.start[b].x += pose.reach;
    p.end[b].x += pose.reach;
  }
  return p;
}

// t scales with the bone's length and may lie outside 0 to 1, while o is in plain pixels. The
// stored angle gives the sideways direction, so that works even for a bone of no length.
Vec BonePoint(const Posed& posed, int bone, float t, float o) {
  Vec along{posed.end[bone].x - posed.start[bone].x, posed.end[bone].y - posed.start[bone].y};
  Vec across = Dir(posed.angle[bone] + 90.0f);  // the front side of a hanging bone
  return Add(Add(posed.start[bone], Scale(along, t)), Scale(across, o));
}

namespace {

// Gives each body part a slot in the drawing order: rear arm 10, rear leg 20, pelvis 30, torso 31,
// neck and head 32, front leg 40, front arm 50. The gaps between them leave room for the extras.
std::vector<Piece> Pieces(const Body& body, const Posed& posed) {
  std::vector<Piece> pieces;
  auto add = [&](Vec a, Vec b, float ra, float rb, int material, int darken, float order) {
    pieces.push_back({a, b, ra, rb, material, darken, order});
  };
  // Adds upper bone, lower bone, then foot or hand, each a little later in the order. The upper
  // piece narrows to the mean of both radii, which softens the step at the joint.
  auto limb = [&](int upper, int lower, float ru, float rl, int material, float order, int darken, bool leg) {
    add(posed.start[upper], posed.end[upper], ru, (ru + rl) * 0.5f, material, darken, order);
    add(posed.start[lower], posed.end[lower], rl, rl * 0.9f, leg ? body.legs : body.arms, darken, order + 0.1f);
    if (leg) {
      Vec toe = Add(posed.end[lower], Scale(Dir(posed.angle[lower] + 90.0f), body.footLen));
      add(posed.end[lower], toe, rl * 0.85f, rl * 0.7f, body.feet, darken, order + 0.2f);
    } else {
      add(posed.end[lower], posed.end[lower], body.handR, body.handR, body.hands, darken, order + 0.2f);
    }
  };
  limb(ArmB, ForeB, body.armR, body.foreR, body.arms, 10, 3, false);
  limb(ThighB, ShinB, body.legR, body.shinR, body.legs, 20, 3, true);
  add(posed.start[Pelvis], posed.end[Pelvis], body.waistR, body.waistR, body.legs, 0, 30);
  // The chest stops at 0.85 of the torso because its round end adds a whole chestR beyond that
  // point and would otherwise swallow the neck.
  add(posed.start[Torso], BonePoint(posed, Torso, 0.85f, 0), body.waistR, body.chestR, body.top, 0, 31);
  Vec neck0 = posed.end[Torso], headC = posed.end[Head];
  add(neck0, headC, body.headR * 0.45f, body.headR * 0.45f, body.skin, 0, 32);
  add(headC, headC, body.headR, body.headR, body.skin, 0, 32.1f);
  limb(ThighF, ShinF, body.legR, body.shinR, body.legs, 40, 0, true);
  limb(ArmF, ForeF, body.armR, body.foreR, body.arms, 50, 0, false);
  // The 0.15 puts a limb's extras above its lower bone (0.1) but below its hand or foot (0.2), so
  // a sleeve covers the forearm and leaves the hand visible.
  auto boneOrder = [](int bone) -> std::pair<float, int> {
    switch (bone) {
      case ArmB: case ForeB: return {10.15f, 3};
      case ThighB: case ShinB: return {20.15f, 3};
      case Pelvis: return {30.5f, 0};
      case Torso: return {31.5f, 0};
      case Head: return {32.5f, 0};
      case ThighF: case ShinF: return {40.15f, 0};
      default: return {50.15f, 0};
    }
  };
  for (const Shape& s : body.extras) {
    Vec a = BonePoint(posed, s.bone, s.t0, s.o0), b = BonePoint(posed, s.bone, s.t1, s.o1);
    auto [order, darken] = boneOrder(s.bone);
    // Order 1 is below the rear arm's 10, so these shapes go behind the whole body whichever bone
    // carries them.
    if (s.layer == 0) order = 1, darken = 2;
    // Keeps the bones' relative order among the front shapes: one on the pelvis gets 60.305 and
    // one on the front forearm 60.5015, so the forearm's is painted later.
    if (s.layer == 2) order = 60 + order * 0.01f;
    add(a, b, s.r0, s.r1, s.material, darken, order);
  }
  // The sort must be stable. Extras on the same bone and layer have equal order, and their listed
  // sequence decides which one ends on top.
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.order < b.order; });
  return pieces;
}

}  // namespace

// Sizes the picture to fit the pieces before painting them, and replaces anything out held before.
void Rasterize(const Body& body, const Posed& posed, Indexed& out) {
  std::vector<Piece> pieces = Pieces(body, posed);
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool first = true;
  for (const Piece& p : pieces) {
    for (auto [v, r] : {std::pair{p.a, p.ra}, std::pair{p.b, p.rb}}) {
      // The first point seeds the box, so that the starting zeros do not drag the hip position
      // into it.
      if (first) minX = v.x - r, maxX = v.x + r, minY = v.y - r, maxY = v.y + r, first = false;
      minX = std::min(minX, v.x - r), maxX = std::max(maxX, v.x + r);
      minY = std::min(minY, v.y - r), maxY = std::max(maxY, v.y + r);
    }
  }
  // With minX -20.4 and maxX 30.2, originX is 21 + 2 = 23 and the width 23 + 31 + 3 = 57, which
  // leaves a clear border on both sides.
  out.originX = static_cast<int>(std::ceil(-minX)) + 2;
  out.originY = static_cast<int>(std::ceil(-minY)) + 2;
  out.width = out.originX + static_cast<int>(std::ceil(maxX)) + 3;
  out.height = out.originY + static_cast<int>(std::ceil(maxY)) + 3;
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (const Piece& p : pieces) DrawPiece(p, out);
}

// Numbers outside the list are clamped, so -1 gives the first body and 9 the last. The reference
// stays valid for the rest of the program.
const Body& BodyOf(int fighter) {
  static const std::vector<Body> bodies = MakeBodies();
  return bodies[static_cast<size_t>(std::clamp(fighter, 0, static_cast<int>(bodies.size()) - 1))];
}

// Starts from the fighter's own stance and overwrites only the joints a pose cares about, so the
// others keep that stance. Poses that do not use phase are still pictures.
Pose BasePose(int fighter, FigurePose which, float phase) {
  Pose stand;
  stand.torso = 6, stand.head = -4;
  stand.armB = 30, stand.foreB = 85, stand.armF = 40, stand.foreF = 80;
  stand.thighB = -14, stand.shinB = -8, stand.thighF = 16, stand.shinF = -22;
  if (fighter == 0) stand.thighB = -20, stand.thighF = 22, stand.armF = 30, stand.foreF = 100;  // wide, low guard
  if (fighter == 1) stand.armF = 60, stand.foreF = 20, stand.armB = -30, stand.foreB = 60, stand.torso = 0;  // blade out
  if (fighter == 3) stand.armF = 20, stand.foreF = 40, stand.armB = 10, stand.foreB = 30;  // hands low
  if (fighter == 5) stand.torso = 14, stand.head = -14;
  float breath = Wave(phase);
  Pose p = stand;
  switch (which) {
    case FigurePose::Stand:
    case FigurePose::Portrait:
      p.torso += breath * 2, p.foreF += breath * 4, p.foreB -= breath * 4;
      break;
    case FigurePose::Walk: {
      float s = Wave(phase), c = std::cos(phase * 2 * kPi);
      // The thighs swing in opposite directions around 4 degrees: at phase 0.25 the front one is
      // at 28 and the rear one at -20. The arms swing against the thigh on their own side.
      p.thighF = 4 + 24 * s, p.thighB = 4 - 24 * s;
      // Only one knee takes the extra bend at a time. At phase 0 the rear shin is at -38 and the
      // front at -12, and at phase 0.5 they swap.
      p.shinF = -12 - 26 * std::max(0.0f, -c), p.shinB = -12 - 26 * std::max(0.0f, c);
      p.armF += -10 * s, p.armB += 10 * s, p.torso += 4;
      break;
    }
    case FigurePose::Crouch:
      p.torso = 22, p.head = -18, p.thighF = 80, p.shinF = -125, p.thighB = 30, p.shinB = -120;
      break;
    case FigurePose::Jump:
      p.torso = 10, p.thighF = 75, p.shinF = -105, p.thighB = 25, p.shinB = -95;
      p.armF = 110 + 20 * breath, p.foreF = 30, p.armB = 70, p.foreB = 50;
      break;
    case FigurePose::Attack: {
      // Phase 0 and 1 both give the stance and 0.5 the full strike. The clamp holds the stance
      // outside that range instead of starting another strike.
      float k = std::sin(std::clamp(phase, 0.0f, 1.0f) * kPi);  // 0 wind-up/recover, 1 struck out
      Pose hit = stand;
      switch (fighter) {
        case 0: hit.armF = 90, hit.foreF = 0, hit.torso = 20, hit.reach = 4; break;
        case 1: hit.armF = 88, hit.foreF = -2, hit.torso = 14, hit.thighF = 45, hit.shinF = -40, hit.reach = 8; break;
        case 2: hit.thighF = 110, hit.shinF = -5, hit.torso = -20, hit.armB = -40, hit.armF = 30; break;
        case 3: hit.armF = 90, hit.foreF = 0, hit.armB = 85, hit.foreB = 5, hit.torso = 10; break;
        case 4: hit.armF = 80, hit.foreF = -10, hit.torso = 26, hit.thighF = 40, hit.shinF = -40, hit.reach = 6; break;
        default: hit.armF = 95, hit.foreF = 0, hit.torso = 35, hit.head = -30, hit.reach = 6; break;
      }
      p = Lerp(stand, hit, k);
      break;
    }
    case FigurePose::Low:
      // Only the crouch's head tilt and the stance's arms survive from this call, since the next
      // line replaces the torso and both legs.
      p = BasePose(fighter, FigurePose::Crouch, 0);
      p.thighF = 88, p.shinF = -8, p.torso = 30, p.thighB = 40, p.shinB = -128;
      break;
    case FigurePose::Hit:
      p.torso = -22, p.head = -20, p.armF = 50, p.foreF = 40, p.armB = 60, p.foreB = 30;
      p.thighF = 24, p.shinF = -20, p.thighB = -20, p.shinB = -10;
      break;
    case FigurePose::Down:
      p.spin = 88, p.torso = 0, p.head = 10, p.armF = 150, p.foreF = 10, p.armB = 120, p.foreB = 20;
      p.thighF = 10, p.shinF = -10, p.thighB = 25, p.shinB = -40;
      break;
    case FigurePose::Win:
      p.torso = -4, p.head = -12, p.armF = 165, p.foreF = 10, p.armB = 20, p.foreB = 100;
      p.thighF = 10, p.shinF = -4, p.thighB = -10, p.shinB = -4;
      break;
    case FigurePose::Guard:
      p.torso = -6, p.armF = 55, p.foreF = 115, p.armB = 45, p.foreB = 120;
      break;
    case FigurePose::Throw:
      p.torso = 24, p.armF = 80, p.foreF = 25, p.armB = 70, p.foreB = 35, p.thighF = 40, p.shinF = -40;
      break;
    case FigurePose::Cast:
      p.torso = 8, p.armF = 90, p.foreF = 0, p.armB = 80, p.foreB = 10, p.thighF = 38, p.shinF = -30, p.thighB = -24;
      break;
  }
  return p;
}

}  // namespace rig

namespace {

struct Hsv {
  float h, s, v;
};

// The hue is in turns, not degrees, and its whole part is dropped. Hue 0.5 with full saturation
// and value lands in sector 3 with f 0, giving red 0 and green and blue 255.
void HsvToRgb(Hsv c, uint8_t& r, uint8_t& g, uint8_t& b) {
  float h = std::fmod(c.h, 1.0f) * 6.0f;
  int i = static_cast<int>(h);
  float f = h - i, p = c.v * (1 - c.s), q = c.v * (1 - c.s * f), t = c.v * (1 - c.s * (1 - f));
  float rr, gg, bb;
  switch (i % 6) {
    case 0: rr = c.v, gg = t, bb = p; break;
    case 1: rr = q, gg = c.v, bb = p; break;
    case 2: rr = p, gg = c.v, bb = t; break;
    case 3: rr = p, gg = q, bb = c.v; break;
    case 4: rr = t, gg = p, bb = c.v; break;
    default: rr = c.v, gg = p, bb = q; break;
  }
  r = static_cast<uint8_t>(std::clamp(rr * 255.0f, 0.0f, 255.0f));
  g = static_cast<uint8_t>(std::clamp(gg * 255.0f, 0.0f, 255.0f));
  b = static_cast<uint8_t>(std::clamp(bb * 255.0f, 0.0f, 255.0f));
}

// Listed in fighter order, like the bodies. FighterCount takes its value from this list.
const std::vector<std::string> kStems = {"brakka", "lioren", "tessa", "ombrac", "kudrun", "pim"};
const std::vector<std::string> kNames = {"Brakka", "Lioren", "Tessa", "Ombrac", "Kudrun", "Pim"};

}  // namespace

FigureCast::FigureCast(SampleRandom root) : random_(root.Fork(0xF16E)) {}

int FigureCast::FighterCount() { return static_cast<int>(kStems.size()); }
// Keep this at 64 or below, because Materials builds its random key from fighter * 64 + palette.
int FigureCast::PaletteCount() { return 36; }
// The number must be 0 to 5; unlike BodyOf, this does not clamp it.
std::string FigureCast::FighterStem(int fighter) { return kStems[static_cast<size_t>(fighter)]; }
std::string FigureCast::FighterName(int fighter) { return kNames[static_cast<size_t>(fighter)]; }

const std::vector<CastEntry>& FigureCast::Entries() {
  static const std::vector<CastEntry> entries = [] {
    // Grid characters, the two hidden ones (34, 35), the boss (51) and the
    // numbers other screens and stories name (16, 19, 21, 24, 26, 27, 32).
    const int numbers[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                           19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 51};
    const char* first[] = {"Ar", "Bel", "Cor", "Dan", "Ev", "Fen", "Gar", "Hal", "Ir", "Jor", "Kel", "Lum", "Mor"};
    const char* last[] = {"an", "ek", "ia", "os", "un", "ith", "ar"};
    std::vector<CastEntry> list;
    for (int n : numbers) {
      CastEntry e;
      e.number = n;
      e.fighter = n % 6;
      if (n < 6) {
        e.name = kNames[static_cast<size_t>(n)];
      } else if (n == 51) {
        e.name = "Vaskar";
        // 51 % 6 would give fighter 3, so the boss's body is set by hand.
        e.fighter = 4;
      } else {
        // 13 and 7 share no factor, so a pair of syllables comes back only after 91 numbers. For
        // example, 6 takes first[6] and last[4], which makes Garun.
        e.name = std::string(first[n % 13]) + last[(n * 5 + 2) % 7];
      }
      list.push_back(e);
    }
    // Names must be unique: a clash gets the body's initial appended.
    for (size_t i = 0; i < list.size(); ++i) {
      // Compares only with earlier entries, so the first holder of a name keeps it and the later
      // one is changed.
      for (size_t j = 0; j < i; ++j) {
        if (list[j].name == list[i].name) list[i].name += kNames[static_cast<size_t>(list[i].fighter)].substr(0, 1);
      }
    }
    return list;
  }();
  return entries;
}

std::vector<FigureMaterial> FigureCast::Materials(int fighter, int palette) const {
  // This is a copy, so recolouring leaves the shared body untouched. Palette 0 and negative
  // numbers return it as it is.
  std::vector<FigureMaterial> m = rig::BodyOf(fighter).materials;
  if (palette <= 0) return m;
  // The key is distinct for each fighter as long as palettes stay below 64: fighter 2 with palette
  // 5 uses 133.
  SampleRandom r = random_.Fork(static_cast<uint64_t>(fighter) * 64 + static_cast<uint64_t>(palette));
  static const uint8_t skins[][3] = {{232, 198, 172}, {222, 170, 130}, {196, 142, 96}, {150, 100, 70}, {110, 74, 52}, {240, 214, 190}};
  for (FigureMaterial& mat : m) {
    // Skin is found by its name, not its position, and gets one of six set tones instead of a free
    // hue. Renaming that material would turn it into an ordinary random colour.
    if (mat.name == "skin") {
      const uint8_t* s = skins[r.Range(0, 5)];
      mat.r = s[0], mat.g = s[1], mat.b = s[2];
      continue;
    }
    // Braces evaluate from left to right, so the draws go to hue, saturation and value in that
    // order. The offsets keep colours from being fully grey or nearly black.
    Hsv c{static_cast<float>(r.Unit()), 0.3f + 0.6f * static_cast<float>(r.Unit()), 0.35f + 0.6f * static_cast<float>(r.Unit())};
    HsvToRgb(c, mat.r, mat.g, mat.b);
  }
  return m;
}

std::vector<uint8_t> FigureCast::Palette(int fighter, int palette) const {
  // 256 entries of four bytes. The fourth byte is left at 0, so Render sets the alpha itself.
  std::vector<uint8_t> pal(1024, 0);
  auto set = [&](int i, int r, int g, int b) {
    // Channels are held at 1 or more, so a colour that was set never equals the all-zero unused
    // entries.
    pal[static_cast<size_t>(i) * 4 + 0] = static_cast<uint8_t>(std::clamp(r, 1, 255));
    pal[static_cast<size_t>(i) * 4 + 1] = static_cast<uint8_t>(std::clamp(g, 1, 255));
    pal[static_cast<size_t>(i) * 4 + 2] = static_cast<uint8_t>(std::clamp(b, 1, 255));
  };
  set(rig::kOutlineIndex, 22, 16, 28);
  std::vector<FigureMaterial> mats = Materials(fighter, palette);
  for (size_t m = 0; m < mats.size() && m < static_cast<size_t>(rig::kMaxMaterials); ++m) {
    for (int l = 0; l < rig::kRampLength; ++l) {
      float k = static_cast<float>(l) / (rig::kRampLength - 1);
      // The shade runs from 0.3 to 1.15 times the base colour and passes the plain colour near
      // level 9.
      float f = 0.3f + 0.85f * k;
      // Only the top three levels blend toward white. For a channel of 200, level 0 gives 60, and
      // level 11 gives 230 * 0.7 + 255 * 0.3, which truncates to 237.
      float w = std::max(0.0f, k - 0.8f) * 1.5f;
      auto ch = [&](uint8_t c) { return static_cast<int>((c * f) * (1 - w) + 255 * w); };
      set(rig::RampIndex(static_cast<int>(m), l), ch(mats[m].r), ch(mats[m].g), ch(mats[m].b));
    }
  }
  return pal;
}

RgbaPicture FigureCast::Render(int fighter, FigurePose pose, int palette, int width, int height, float phase) const {
  RgbaPicture out;
  out.width = std::max(width, 0), out.height = std::max(height, 0);
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  // Stops here for an empty picture, before the size is used to work out a scale.
  if (out.width == 0 || out.height == 0) return out;
  const rig::Body& body = rig::BodyOf(fighter);
  rig::Indexed img;
  rig::Rasterize(body, rig::Solve(body, rig::BasePose(fighter, pose, phase)), img);
  int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      if (img.at(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  // x1 is still -1 only if no pixel was painted, and the box would then be meaningless.
  if (x1 < 0) return out;
  if (pose == FigurePose::Portrait) {
    // Head and shoulders: from the top down to a little below the shoulders.
    rig::Posed posed = rig::Solve(body, rig::BasePose(fighter, pose, phase));
    int shoulders = static_cast<int>(posed.end[rig::Torso].y + body.chestR * 2.2f) + img.originY;
    // The margin also keeps the clamp below valid, since its lower bound y0 + 1 then stays under
    // y1 even for a one-row figure. The box may leave the picture; the copy loop skips such
    // pixels.
    y0 -= 2;
    y1 = std::clamp(shoulders, y0 + 1, y1);
    int cx = static_cast<int>(posed.end[rig::Head].x) + img.originX;
    // Makes the crop as wide as the output's proportions ask: 80 rows for a square output give a
    // half width of 40 around the head.
    int half = std::max((y1 - y0 + 1) * width / std::max(height, 1) / 2, 1);
    x0 = cx - half, x1 = cx + half;
  }
  int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
  // The smaller ratio fits the whole box without stretching. It comes from this pose's own box, so
  // one fighter can appear at different sizes in different poses.
  float scale = std::min(static_cast<float>(out.width) / bw, static_cast<float>(out.height) / bh);
  int dw = std::max(1, static_cast<int>(bw * scale)), dh = std::max(1, static_cast<int>(bh * scale));
  int ox = (out.width - dw) / 2;
  // Portraits are centred, while other poses rest their lowest painted row on the bottom edge.
  int oy = pose == FigurePose::Portrait ? (out.height - dh) / 2 : out.height - dh;
  std::vector<uint8_t> pal = Palette(fighter, palette);
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      // Takes the source pixel under the centre of the output pixel. At scale 2, columns 0 and 1
      // both read source column 0 of the box and column 2 reads column 1.
      int sx = x0 + static_cast<int>((x + 0.5f) / scale), sy = y0 + static_cast<int>((y + 0.5f) / scale);
      if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) continue;
      uint8_t i = img.at(sx, sy);
      // Index 0 is background, so the output pixel keeps its zero alpha.
      if (!i) continue;
      uint8_t* d = &out.rgba[(static_cast<size_t>(oy + y) * out.width + (ox + x)) * 4];
      d[0] = pal[i * 4u], d[1] = pal[i * 4u + 1], d[2] = pal[i * 4u + 2], d[3] = 255;
    }
  }
  return out;
}

}  // namespace sampledata
