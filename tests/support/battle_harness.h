#pragma once
// A headless battle: two test fighters written to a folder of their own and loaded
// the way the loading scene loads them, the battle tables, a fixed random seed, any
// game mode and match rules, scripted input records in place of the pads, the
// recording graphics device and no sound device. Each step runs one frame of the
// battle scene and keeps its trace line; the battle is released once left.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/GameMode.h"
#include "formats/cpf_writer.h"
#include "formats/kvt6_writer.h"

namespace testsupport {

// The harness fighter's standing A (pattern 1): its hit and the reaction it gives.
struct HarnessAttackPlan {
  int16_t power = 1000;    // ATAT
  bool critical = false;   // false: never a critical hit
  int reactionTime = 14;   // frames of the hit reaction (row 10, pattern 100)
  int32_t pushBack = 0;    // the reaction's horizontal push (0: no knock-back)
  int startup = 3, active = 3, recovery = 8;
  uint8_t level = 2;       // hit-stop level
};

// The harness fighter: stand (0, free), standing A (1), hit reaction (100), the
// knock-out fall (116, free). Poses 50, 52 and 248 only where asked.
struct HarnessFighterPlan {
  HarnessAttackPlan attack;
  bool intro = false;     // pattern 50
  bool winPose = false;   // pattern 52
  bool losePose = false;  // pattern 248
  int poseFrames = 30;
  bool loopPoses = false;  // the poses loop instead of returning to pattern 0
  // The computer-player file; with it the fighter gets an empty command file too
  // (the computer player acts only with command data).
  std::optional<CpfFilePlan> cpu;
};
kvt6::File HarnessFighterData(const HarnessFighterPlan& plan);

// One held input: from `frame` for `frames` frames, player `player`'s button
// (0-4 A-E, kHarnessStart for start) and/or numpad direction (0 none).
constexpr int kHarnessStart = -1;
constexpr int kHarnessNoButton = -2;
struct HarnessInput {
  int frame = 0;
  int player = 0;
  int button = kHarnessNoButton;
  int direction = 0;
  int frames = 1;
};
// Presses of `button` by `player` every `every` frames from `first` up to `last`.
std::vector<HarnessInput> PressEvery(int player, int button, int every, int first, int last);

struct BattleHarnessPlan {
  int32_t mode = GameMode::VsPlayer;
  int seed = 1;
  int32_t humanSide = 0;
  // The operator's settings the match rules start from.
  int32_t damageLevel = 2;
  int32_t winCount = 1;
  int32_t winCountVS = 1;
  int32_t timeSpeed = 1;
  int32_t difficulty = 1;
  int32_t controllers[2] = {0, 0};  // 1: the computer
  bool secondMembers = false;       // slots 2 and 3 as the sides' partners
  HarnessFighterPlan fighters[2];
  std::vector<HarnessInput> inputs;
};

class BattleHarness {
 public:
  explicit BattleHarness(const BattleHarnessPlan& plan);
  ~BattleHarness();
  BattleHarness(const BattleHarness&) = delete;
  BattleHarness& operator=(const BattleHarness&) = delete;

  // Both fighters loaded with their data.
  bool loaded() const;
  // One frame: the scripted input records, then the scene manager's battle step
  // (the battle scene while it is the scene; its release the frame after it was left).
  void Step();
  // Steps until the battle scene was left and released, at most `maxFrames`; the
  // frames run.
  int RunUntilLeft(int maxFrames);
  // Frames run so far (the input script's clock).
  int frame() const { return frame_; }
  // The battle's trace line of every battle frame.
  const std::vector<std::string>& trace() const { return trace_; }
  // The first trace line holding `text`, or -1.
  int FindTrace(const std::string& text) const;
  // Fills the effect-object pool with up to `effects` objects running the shared
  // effect data (owned by the fighters in turn) and the particle pool with up to
  // `particles` long-lived particles; the numbers placed.
  int FillEffectObjects(int effects);
  int FillParticles(int particles);
  // The scene the battle left for (0 while it runs).
  int32_t nextScene() const { return nextScene_; }

 private:
  void WriteData(const BattleHarnessPlan& plan);
  void ApplyInputs();

  struct Env;
  std::unique_ptr<Env> env_;
  BattleHarnessPlan plan_;
  std::vector<std::string> trace_;
  int frame_ = 0;
  int32_t nextScene_ = 0;
  bool released_ = false;
  bool loaded_ = false;
};

}  // namespace testsupport
