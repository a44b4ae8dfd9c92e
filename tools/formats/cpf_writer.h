#pragma once
// Writes computer-player files (".cpf"): the auto-guard chance, then up to 100
// patterns of 40 timed input steps and their selection values, little-endian.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

constexpr size_t kCpfFileSize = 189388;
constexpr size_t kCpfPatternOffset = 188;
constexpr size_t kCpfPatternSize = 1892;
constexpr size_t kCpfStepSize = 44;
constexpr int kCpfSteps = 40;

struct CpfStepPlan {
  uint8_t action = 0;        // 1-6 directions 6 4 2 8 9 7, 7-10 A-D, 11-14 2+A..D, 16 move check, 17 throw, 18 spark, 19 branch
  int16_t duration = 0;      // code 19: first pattern
  int16_t randomExtra = 0;   // code 19: second pattern
  int16_t move = 0;          // code 16: the move number; code 19: third pattern
  int16_t pattern4 = 0;      // code 19: fourth pattern
  int16_t word10 = 0;        // code 19: fifth pattern; other codes: bit 0 ends the pattern when free
  uint32_t flags = 0;
  uint8_t heldDirection = 0;  // 0 neutral, 1 = 6, 2 = 4, 3 = 8, 4 = 2, 5 = 3, 6 = 1, 7 = 9, 8 = 7
  uint8_t randomMoves = 0;
};

struct CpfPatternPlan {
  int index = 1;  // 0 to 99
  std::vector<CpfStepPlan> steps;  // at most 40
  int32_t distanceMin = 0, distanceMax = 0;
  int32_t heightTest = 0, heightMin = 0, heightMax = 0;
  int32_t chance = 100;
  int32_t ownStance = 0, opponentStance = 0, opponentFreedom = 0, threat = 0;
  int32_t ownPatternTest = 0, ownPattern = 0, ownFrame = 255;
  int32_t ownLife = 0, hittable = 0, interruptible = 0, cooldown = 0, minLevel = -2, meter = 0;
  int32_t weight = 0;
};

struct CpfFilePlan {
  int32_t autoGuard = 0;
  std::vector<CpfPatternPlan> patterns;
  bool fullSize = false;  // pad to the whole block; otherwise end after the last pattern
};

std::vector<uint8_t> WriteCpfFile(const CpfFilePlan& plan);

}  // namespace testsupport
