#pragma once
// Writer of stage data files (.dat): a header with the offsets of the parts-animation
// and sprite-cut blocks, a table of 256 layer-definition offsets, the definitions
// (frames of 132 bytes, condition and action records of 52 bytes) and the two blocks.
// Definitions come first, then the sprite-cut block, then the parts block, so the
// layer-data part (the file up to the first block) holds every definition.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

struct StageFramePlan {
  int16_t graphic = 10000;  // below 10000 a parts set, else a sprite-cut image + 10000
  int16_t x = 0, y = 0;
  uint16_t duration = 1;
  uint8_t blending = 0;  // 0 none, 1 alpha, 2 additive, 3 blend mode 4
  uint8_t alpha = 255;
  uint8_t endMode = 6;   // 0 stop, 1/3 next, 2/4 jump, 5 loop, other values hold
  uint8_t jump = 0;
  uint8_t blendNext = 0;
  uint8_t loopExit = 0;
  uint8_t loopCount = 0;
  uint8_t clearX = 0, clearY = 0, setX = 0, setY = 0;
  int16_t vx = 0, vy = 0, ax = 0, ay = 0;
  std::array<int16_t, 8> conditions{-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int16_t, 8> actions{-1, -1, -1, -1, -1, -1, -1, -1};
};

struct StageConditionPlan {
  int16_t kind = 1;  // 1: position test
  int32_t target = -1;
  int32_t value = 0;
  int32_t axis = 0;  // 0 x, 1 y
  int32_t test = 0;  // 0 greater than, 1 less than
};

// Kind 1 spawn (definition, x = a, y = b), kind 2 spawn one of several (first
// definition; x range a..c, y range b..d; count e), kind 100 random motion (flag in
// definition; lows and highs a, b, c, d; target e).
struct StageActionPlan {
  int16_t kind = 1;
  int16_t definition = 0;
  int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
};

struct StageLayerPlan {
  bool present = true;
  int16_t parallax = 256;
  int32_t drawSlot = 100;
  bool switchedOff = false;
  bool foreground = false;
  bool linearFilter = false;
  std::vector<StageFramePlan> frames;
  std::vector<StageConditionPlan> conditions;
  std::vector<StageActionPlan> actions;
};

struct StageDatPlan {
  std::vector<StageLayerPlan> layers;  // definition n at index n (at most 256)
  std::vector<uint8_t> spriteCut;      // a whole sprite-cut file, or empty
  std::vector<uint8_t> parts;          // a whole parts-animation file, or empty
};

struct StageDatLayout {
  std::array<int32_t, 256> layerOffsets{};
  size_t spriteCutOffset = 0;
  size_t partsOffset = 0;
};

constexpr size_t kStageDatHeaderSize = 84 + 256 * 4;
constexpr size_t kStageLayerHeadSize = 60;
constexpr size_t kStageFrameSize = 132;
constexpr size_t kStageRecordSize = 52;

std::vector<uint8_t> WriteStageDat(const StageDatPlan& plan, StageDatLayout* layout = nullptr);

}  // namespace testsupport
