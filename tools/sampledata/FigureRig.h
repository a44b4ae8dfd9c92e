#pragma once
// The insides of the sample figures: bodies (bone lengths, widths, the shapes
// their bones carry), poses (joint angles), the posed skeleton and its
// rasterising into an 8-bit picture on the fighters' palette layout.
#include <array>
#include <cstdint>
#include <vector>

#include "Figures.h"

namespace sampledata::rig {

enum Bone { Pelvis, Torso, Head, ArmB, ForeB, ArmF, ForeF, ThighB, ShinB, ThighF, ShinF, BoneCount };

// Palette layout of every fighter: 0 clear, 1 outline, material m's ramp of
// kRampLength shades (dark to light) from 16 + 16 m.
constexpr int kOutlineIndex = 1;
constexpr int kRampLength = 12;
constexpr int kMaxMaterials = 8;
constexpr int RampIndex(int material, int level) { return 16 + 16 * material + level; }

struct Vec {
  float x = 0, y = 0;
};

// A shape carried by a bone, in the bone's frame: t along the bone (0 its start,
// 1 its end), o across it (pixels, + toward the front when the bone hangs down).
struct Shape {
  int bone = Pelvis;
  float t0 = 0, o0 = 0, t1 = 1, o1 = 0;  // the axis of a tapered capsule
  float r0 = 1, r1 = 1;                  // radii at its two ends
  int material = 0;                      // -1: the outline colour (eyes, marks)
  int layer = 1;                         // 0 behind the body, 1 with its bone, 2 in front of all
  bool lengthInPixels = false;           // t0, t1 are pixels along the bone, not fractions
};

struct Body {
  float thigh = 24, shin = 24, torso = 28, neck = 3, headR = 8;
  float upperArm = 18, foreArm = 17;
  float waistR = 8, chestR = 10, armR = 4, foreR = 3.5f, legR = 5, shinR = 4.5f, handR = 4, footLen = 9;
  int skin = 0, top = 1, legs = 2, arms = 1, hands = 0, feet = 3;
  std::vector<Shape> extras;
  std::vector<FigureMaterial> materials;  // palette 0
};

// Joint angles in degrees. Limbs: 0 hangs straight down, 90 points forward, -90
// back; forearms and shins are bent relative to their upper bone. Torso: lean
// forward from upright; head: tilt. `spin` turns the whole figure about the hip
// (positive: falling backward). The figure is always put on the ground line by its
// lowest point; `lift` raises it above that (pixels).
struct Pose {
  float torso = 0, head = 0;
  float armB = 0, foreB = 0, armF = 0, foreF = 0;
  float thighB = 0, shinB = 0, thighF = 0, shinF = 0;
  float spin = 0, lift = 0;
  float reach = 0;  // extra forward shift of the whole figure (pixels)
};

Pose Lerp(const Pose& a, const Pose& b, float t);

// Bone start and end points, in pixels from the figure's origin (x forward, y down,
// the ground line at y 0).
struct Posed {
  std::array<Vec, BoneCount> start{}, end{};
  std::array<float, BoneCount> angle{};  // absolute direction of each bone
};

Posed Solve(const Body& body, const Pose& pose);
// Where a point of a bone lies (t along it, o across it).
Vec BonePoint(const Posed& posed, int bone, float t, float o);

// An 8-bit picture: `origin` is the figure's foot point.
struct Indexed {
  int width = 0, height = 0;
  int originX = 0, originY = 0;
  std::vector<uint8_t> pixels;
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

void Rasterize(const Body& body, const Posed& posed, Indexed& out);

const Body& BodyOf(int fighter);
// The pose of a figure for one of the public poses.
Pose BasePose(int fighter, FigurePose pose, float phase);

}  // namespace sampledata::rig
