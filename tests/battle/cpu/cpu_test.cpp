// The computer player: difficulty and chances, the pattern steps as pressed frame
// by frame, the pattern chooser, the guard decisions and the practice dummy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/CpuPlayer.h"
#include "battle/GameMode.h"
#include "battle/VectorTable.h"
#include "formats/battle_tables_writer.h"
#include "formats/cpf_writer.h"
#include "scenes/BattleServices.h"
#include "support/battle_objects.h"
#include "support/test_env.h"
#include "support/test_fighter.h"

namespace {

namespace kvt6 = testsupport::kvt6;
using testsupport::CpfFilePlan;
using testsupport::CpfPatternPlan;
using testsupport::CpfStepPlan;

// The block is zeroed in full before the file's bytes go in, so what a longer earlier plan left
// behind its end cannot be read as patterns. Clearing the running state as well lets a test start
// without cooldowns, wait or a pattern in progress. The written plan has to fit in kCpuBlockSize
// bytes.
void UseBlock(int block, const CpfFilePlan& plan) {
  std::vector<uint8_t> bytes = testsupport::WriteCpfFile(plan);
  std::memset(CpuPatternBlocks[block], 0, kCpuBlockSize);
  std::memcpy(CpuPatternBlocks[block], bytes.data(), bytes.size());
  std::memset(&CpuAiStates[block], 0, sizeof CpuAiStates[block]);
}

// The same, keeping the running state (cooldowns, pattern and step).
void UseBlockKeepState(int block, const CpfFilePlan& plan) {
  // UseBlock zeroes the state, so the copy must be taken before that call and written back after
  // it.
  CpuAiState keep = CpuAiStates[block];
  UseBlock(block, plan);
  CpuAiStates[block] = keep;
}

// Two fighters standing free 40 pixels apart; the computer plays slot 0.
struct CpuWorld {
  testsupport::BattleTestWorld world;
  CommandData commands;
  BattleObject* cpu = nullptr;
  BattleObject* foe = nullptr;

  // The distance is in 256ths of a pixel, so 40 * 256 puts the opponent 40 pixels away. The stance
  // and freedom bytes go into the single frame of the opponent's pattern 0, the one it stands in.
  explicit CpuWorld(int32_t distance = 40 * 256, uint8_t foeStance = 0, uint8_t foeFree = 1) {
    // These globals outlive a test, so each world sets them back before building its fighters.
    // GameMode is not among them: a test that changes it has to return it to 0 itself.
    Difficulty = 0;
    JudgeState = 0;
    std::memset(&TrainingSettings, 0, sizeof TrainingSettings);
    CpuPracticeCounter = 0;
    kvt6::Frame flagged = testsupport::StatusFrame(1000, 0, 0, 0);
    flagged.status->ASF0 = 0x100;
    // Pattern 6 is two frames of wind-up followed by a frame that carries attack data. Both
    // fighters' files hold it, and the prediction tests show it on the opponent to have an attack
    // a known number of frames ahead.
    kvt6::Frame soon = testsupport::StatusFrame(2, 1, 0, 0), strike = testsupport::StatusFrame(5, 0, 0, 0);
    strike.attack = kvt6::Attack{};
    // Pattern 0 is the free stance and 5, 17 and 18 are busy ones. Only 18 carries status flag
    // 0x100, which lets the auto guard test tell a busy pattern that may guard from one that may
    // not.
    kvt6::File own = testsupport::FileOf({testsupport::MakePattern(0, {testsupport::StatusFrame(1000, 0)}),
                                          testsupport::MakePattern(5, {testsupport::StatusFrame(1000, 0, 0, 0)}),
                                          testsupport::MakePattern(6, {soon, strike}),
                                          testsupport::MakePattern(17, {testsupport::StatusFrame(1000, 0, 0, 0)}),
                                          testsupport::MakePattern(18, {flagged})});
    kvt6::File other =
        testsupport::FileOf({testsupport::MakePattern(0, {testsupport::StatusFrame(1000, 0, foeStance, foeFree)}),
                             testsupport::MakePattern(6, {soon, strike})});
    cpu = world.AddFighter(0, own, 0, 0, 0);
    foe = world.AddFighter(1, other, 1, distance, 1);
    // The slot is global but the command data belongs to this world, so the destructor takes the
    // pointer out again before the member goes away.
    PlayerSlots[0].commandData = &commands;
    cpu->controller = 1;
    // Taking the maximum from the starting life makes both fighters begin at full life, which the
    // tests on quarters, thirds and eighths of life build on.
    cpu->lifeMax = static_cast<uint16_t>(cpu->life);
    foe->lifeMax = static_cast<uint16_t>(foe->life);
    // With a fixed seed each world starts from the same draws. A test that wants other draws must
    // seed after constructing its world, or this line overrides its seed.
    SeedRandomStream(7, kGlobalRandomStream);
  }
  ~CpuWorld() {
    PlayerSlots[0].commandData = nullptr;
    // Emptying the blocks here keeps one test's patterns from being chosen in the next test's
    // world, because the constructor does not load any block.
    for (int b = 0; b < kCpuBlocks; ++b) UseBlock(b, {});
  }
  // One battle frame in the input pass's order: the input step, then the control step.
  void Frame() {
    CpuInputStep(cpu);
    CpuControlStep(&PlayerSlots[0], 0);
  }
};

// Works out the level with all the inputs set by hand: the human is on side 0, so the stage goes
// into that side's progress. Mode and stage are put back before returning, while Difficulty stays
// changed until the next test or world sets it.
int Level(int difficulty, int mode, int stage) {
  Difficulty = difficulty;
  GameMode = mode;
  HumanSide = 0;
  SideArcadeProgress[0].stageIndex = stage;
  int level = GetCpuLevel();
  GameMode = 0;
  SideArcadeProgress[0].stageIndex = 0;
  return level;
}

// In arcade, stage 0 takes 2 off the difficulty, stages 1 and 2 take 1, and stage 3 takes nothing.
// Difficulty 0 at stage 0 gives exactly -2, and -1 would give -3 but stops at -2. Versus the
// computer the stage has no effect, yet the lower limit still holds: -5 becomes -2, while 7 stays
// 7.
TEST(CpuLevel, ArcadeStagesLowerTheDifficultyNeverBelowMinusTwo) {
  struct Case {
    int difficulty, mode, stage, level;
  } cases[] = {
      {3, GameMode::Arcade, 0, 1}, {3, GameMode::Arcade, 1, 2}, {3, GameMode::Arcade, 2, 2},
      {3, GameMode::Arcade, 3, 3}, {0, GameMode::Arcade, 0, -2}, {-1, GameMode::Arcade, 0, -2},
      {3, GameMode::VsCpu, 0, 3},  {-5, GameMode::VsCpu, 0, -2}, {7, GameMode::VsCpu, 4, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Level(c.difficulty, c.mode, c.stage), c.level) << c.difficulty << " " << c.mode << " " << c.stage;
}

// The delay falls from 125 frames at level -2 to none at level 4 in uneven steps, so the table
// pins each level instead of a formula.
TEST(CpuLevel, ReactionFramesByLevel) {
  const int frames[][2] = {{-2, 125}, {-1, 90}, {0, 60}, {1, 40}, {2, 15}, {3, 8}, {4, 0}};
  GameMode = 0;
  for (auto [level, expected] : frames) {
    Difficulty = level;
    EXPECT_EQ(GetCpuReactionFrames(), expected) << level;
  }
  Difficulty = 0;
}

// The chance tests against the global stream's next draw, read from a copy.
int NextDrawMod100() {
  // Drawing from a copy leaves the global stream where it was, so the call under test gets this
  // very draw. The mask clears the sign bit, which keeps the remainder in 0 to 99.
  RandomStream copy = RandomStreams[kGlobalRandomStream];
  return (DrawRandom(&copy) & 0x7fffffff) % 100;
}

// The expected values fit a shift of 8 for each level away from 2, held between 8 and 80. At level
// 0, 50 becomes 50 - 16 = 34 and 10 would be -6 but becomes 8; at level 3, 90 would be 98 but
// becomes 80. The percentages 0 and 100 skip the adjustment and give a fixed answer.
TEST(CpuChance, AdjustedValueAgainstTheNextDraw) {
  GameMode = 0;
  struct Case {
    int percent, level, value;  // value -1: never, 101: always
  } cases[] = {
      {0, 3, -1}, {100, -2, 101}, {50, 0, 34}, {10, 0, 8}, {24, 0, 8}, {30, 2, 30}, {90, 3, 80}, {40, -2, 8},
  };
  for (const Case& c : cases) {
    Difficulty = c.level;
    SeedRandomStream(11, kGlobalRandomStream);
    int successes = 0;
    for (int i = 0; i < 300; ++i) {
      // The peek has to come before the call, since CpuChance moves the stream on and a later peek
      // would show the following draw.
      int r = NextDrawMod100();
      int got = CpuChance(c.percent);
      bool want = c.value == 101 || (c.value >= 0 && c.value >= r);
      ASSERT_EQ(got != 0, want) << c.percent << " at level " << c.level << " with draw " << r;
      successes += got;
    }
    if (c.value == -1) EXPECT_EQ(successes, 0);
    if (c.value == 101) EXPECT_EQ(successes, 300);
  }
  Difficulty = 0;
}

// The comparison includes equality, so an adjusted value of 8 succeeds on the draws 0 to 8, which
// are nine and not eight. Ten percent at level 0 is what gives the value 8.
TEST(CpuChance, ValueEightSucceedsOnNineOfAHundredDraws) {
  GameMode = 0;
  Difficulty = 0;
  // Each remainder is marked once however often it comes up, so the sum counts distinct succeeding
  // draws. The 3000 rounds are there to let all hundred remainders turn up.
  int succeedingDraws[100] = {};
  SeedRandomStream(3, kGlobalRandomStream);
  for (int i = 0; i < 3000; ++i) {
    int r = NextDrawMod100();
    if (CpuChance(10)) succeedingDraws[r] = 1;
  }
  int count = 0;
  for (int v : succeedingDraws) count += v;
  EXPECT_EQ(count, 9);
}

// With the flag set, guarding starts at level 2 with 35 and grows by 5 a level; without it, it
// starts at level 1 with 10. A level with no chance must not draw at all, because an extra draw
// would shift the later results of the shared stream.
TEST(CpuChance, GuardChancePerLevelAndFlag) {
  GameMode = 0;
  struct Case {
    int level, flag, value;  // value 0: never drawn
  } cases[] = {
      {-2, 1, 0}, {1, 1, 0}, {2, 1, 35}, {3, 1, 40}, {5, 1, 50}, {0, 0, 0}, {1, 0, 10}, {2, 0, 15}, {3, 0, 30},
      {4, 0, 40},
  };
  for (const Case& c : cases) {
    Difficulty = c.level;
    SeedRandomStream(5, kGlobalRandomStream);
    for (int i = 0; i < 200; ++i) {
      // The count is read before the peek, so the check below also relies on a draw from a copied
      // stream not being counted.
      int before = RandomDrawCount;
      int r = NextDrawMod100();
      int got = CpuGuardChance(c.flag);
      ASSERT_EQ(got != 0, c.value > 0 && c.value >= r) << c.level << "/" << c.flag;
      if (c.value == 0) ASSERT_EQ(RandomDrawCount, before) << "no draw at level " << c.level;
    }
  }
  Difficulty = 0;
}

// A fresh press shows up in both ranges for one frame, and a button kept down afterwards shows
// only in the held range. Direction 0 means that no direction is pressed.
struct Pressed {
  uint8_t direction;
  uint32_t buttons;  // pressed bits 0-5 and held bits 12-17
  bool operator==(const Pressed& o) const { return direction == o.direction && buttons == o.buttons; }
};

// The hook runs ahead of the frame with its index, which lets a test plant an event such as a
// contact that both steps of that frame will see. What is recorded is the state after the control
// step, so a press chosen there counts for the same frame.
std::vector<Pressed> RunFrames(CpuWorld& w, int frames, const std::function<void(int)>& before = {}) {
  std::vector<Pressed> out;
  for (int i = 0; i < frames; ++i) {
    if (before) before(i);
    w.Frame();
    out.push_back({w.cpu->lastDirection, w.cpu->buttonState});
  }
  return out;
}

// The test library would print this struct as raw bytes, so failures show direction/buttons pairs.
// A fresh A reads 0/4097, which is 1 + 4096, and a fresh B reads 0/8194.
std::string Show(const std::vector<Pressed>& v) {
  std::string s;
  for (const Pressed& p : v) s += std::to_string(p.direction) + "/" + std::to_string(p.buttons) + " ";
  return s;
}

constexpr uint32_t A = 1 | (1 << 12), B = 2 | (2 << 12);
constexpr uint32_t Held(uint32_t bit) { return bit << 12; }

// The cooldown of 1000 is longer than the runs of these step tests, so a pattern that has ended is
// not picked again and the trailing idle frames stay empty. Tests that question the chooser
// directly set the cooldown to 0.
CpfPatternPlan Pattern(int index, std::vector<CpfStepPlan> steps) {
  CpfPatternPlan p;
  p.index = index;
  p.steps = std::move(steps);
  p.weight = 10;
  p.cooldown = 1000;
  return p;
}

// A step presses on its first frame only, and the rest of its duration passes with nothing
// pressed. Flag value 0x10 changes that: the button stays held and the held direction is added.
// Values 1 and 2 end the pattern after the step, so the A step behind it is not reached.
TEST(CpuSteps, PressesAtTheFramesTheStepsGive) {
  struct Case {
    const char* what;
    std::vector<CpfStepPlan> steps;
    std::vector<Pressed> expected;
  };
  // The values are action, duration, four arguments, flags and held direction. Action 7 is A, 8 is
  // B, 12 and 13 are down with B and C, and 1 comes out as direction 6. The held direction is a
  // code too: 4 comes out as direction 2.
  CpfStepPlan a{7, 3}, forward{1, 2, 0, 0, 0, 0, 1};
  CpfStepPlan heldA{7, 3, 0, 0, 0, 0, 0x10, 4}, downB{12, 1, 0, 0, 0, 0, 1};
  const std::vector<Case> cases = {
      {"A for three frames, then 6 for two and the end",
       {a, forward},
       {{0, A}, {0, 0}, {0, 0}, {6, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {"flag 4 keeps the button held with the held direction",
       {heldA, downB},
       {{0, A}, {2, Held(1)}, {2, Held(1)}, {2, B}, {0, 0}, {0, 0}}},
      {"flag 1 ends at the step's end", {CpfStepPlan{8, 2, 0, 0, 0, 0, 1}, a}, {{0, B}, {0, 0}, {0, 0}, {0, 0}}},
      {"flag 2 ends when the time runs out", {CpfStepPlan{8, 1, 0, 0, 0, 0, 2}, a}, {{0, B}, {0, 0}, {0, 0}}},
      {"codes 11-14 press down with the button", {CpfStepPlan{13, 1, 0, 0, 0, 0, 1}}, {{2, 4 | (4 << 12)}, {0, 0}}},
      {"a pattern of zero steps presses nothing", {CpfStepPlan{}}, {{0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    CpuWorld w;
    UseBlock(0, {0, {Pattern(1, c.steps)}});
    std::vector<Pressed> got = RunFrames(w, static_cast<int>(c.expected.size()));
    EXPECT_EQ(got, c.expected) << c.what << ": " << Show(got);
  }
}

// Flag value 4 makes a step wait for contact and 8 narrows that to a hit, which is attack result
// 2. The waiting step covers frames 1 to 4. A contact on frame 2 therefore brings B on frame 2
// itself, while a result of 1 under flag 8 is ignored and B comes on frame 5, when the time is up.
// With flag 1 the contact ends the pattern and B does not come.
TEST(CpuSteps, WaitForContactPressesNothingUntilTheAttackConnects) {
  struct Case {
    const char* what;
    uint32_t flags;
    int contactFrame;
    uint16_t result;
    std::vector<Pressed> expected;
  };
  const std::vector<Case> cases = {
      {"any contact starts the next step", 4, 2, 1, {{0, A}, {0, 0}, {0, B}, {0, 0}}},
      {"a hit is awaited with flag 3", 4 | 8, 2, 1, {{0, A}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, B}}},
      {"a hit with flag 3", 4 | 8, 3, 2, {{0, A}, {0, 0}, {0, 0}, {0, B}}},
      {"flag 0 ends on the contact", 4 | 1, 2, 2, {{0, A}, {0, 0}, {0, 0}, {0, 0}}},
      {"no contact: the time runs out", 4, -1, 0, {{0, A}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, B}}},
  };
  for (const Case& c : cases) {
    CpuWorld w;
    UseBlock(0, {0, {Pattern(1, {CpfStepPlan{7, 1}, CpfStepPlan{0, 4, 0, 0, 0, 0, c.flags},
                                    CpfStepPlan{8, 1, 0, 0, 0, 0, 1}})}});
    std::vector<Pressed> got = RunFrames(w, static_cast<int>(c.expected.size()), [&](int frame) {
      if (frame == c.contactFrame) {
        w.cpu->hitThisFrame = 1;
        w.cpu->attackResult = c.result;
      }
    });
    EXPECT_EQ(got, c.expected) << c.what << ": " << Show(got);
  }
}

// The limit is 11776, which is 46 * 256, so 45 pixels ends the pattern and 47 leaves it running.
// The first frame starts the pattern and the second tests the distance, well inside the step's
// four frames, so running out of time cannot be what ended it.
TEST(CpuSteps, NearOpponentEndsAFlagFivePattern) {
  for (int32_t distance : {45 * 256, 47 * 256}) {
    CpuWorld w(distance);
    UseBlock(0, {0, {Pattern(1, {CpfStepPlan{7, 4, 0, 0, 0, 0, 0x20}, CpfStepPlan{8, 1}})}});
    w.Frame();
    w.Frame();
    EXPECT_EQ(w.cpu->cpuPattern, distance < 11776 ? 0 : 1) << distance;
  }
}

// Codes 17 and 18 and the random moves leave marks on the fighter. The spark mark is checked as
// still unset after the first frame because code 18 sits in the second step.
TEST(CpuSteps, MarksOfThrowSparkAndRandomMoves) {
  CpuWorld w;
  CpfStepPlan moves{17, 1};
  moves.flags = 0x80000000u;
  moves.randomMoves = 5;
  UseBlock(0, {0, {Pattern(1, {moves, CpfStepPlan{18, 1, 0, 0, 0, 0, 1}})}});
  w.Frame();
  EXPECT_EQ(w.cpu->cpuWantsThrow, 1);
  EXPECT_EQ(w.cpu->cpuWantsMove, 3);
  EXPECT_EQ(w.cpu->cpuWantsSpark, 0);
  w.Frame();
  EXPECT_EQ(w.cpu->cpuWantsSpark, 1);
}

// For code 19 the values after the action are target patterns, the first of them in the place
// where other steps keep the duration. Running 29 seeds and collecting the distinct results shows
// that each valid target can be reached and nothing else.
TEST(CpuSteps, CodeNineteenJumpsToOneOfItsValidPatterns) {
  struct Case {
    const char* what;
    CpfStepPlan jump;
    std::vector<int> reached;  // empty: the pattern ends
  };
  const std::vector<Case> cases = {
      {"one of three", CpfStepPlan{19, 2, 3, 4, 0, 0}, {2, 3, 4}},
      {"outside 1-99 is never chosen", CpfStepPlan{19, 0, 100, -3, 2, 0}, {2}},
      {"none valid ends the pattern", CpfStepPlan{19, 0, 0, 150, 0, 0}, {}},
      {"a pattern jumping to itself stops", CpfStepPlan{19, 1, 0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> seen;
    for (int seed = 1; seed < 30; ++seed) {
      CpuWorld w;
      SeedRandomStream(seed, kGlobalRandomStream);
      CpfFilePlan plan{0, {Pattern(1, {c.jump})}};
      for (int p = 2; p <= 4; ++p) {
        // Weight 0 keeps the chooser from starting a target by itself, so the jump is the only way
        // in. Each target presses its own button: pattern 2 uses action 7 for A, 3 uses 8 for B,
        // and 4 uses 9 for C.
        CpfPatternPlan target = Pattern(p, {CpfStepPlan{static_cast<uint8_t>(5 + p), 5}});
        target.weight = 0;
        plan.patterns.push_back(target);
      }
      UseBlock(0, plan);
      w.Frame();
      int p = w.cpu->cpuPattern;
      if (p != 0 && std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
      // The button is already down on the frame of the jump, so the target's first step has to run
      // at once and not a frame later.
      if (p != 0) EXPECT_EQ(w.cpu->buttonState & 0x3f, 1u << (p - 2)) << c.what;
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.reached) << c.what;
  }
}

// A pattern holds the step indexes 0 to 39. Forty steps of one frame without an end flag reach
// index 39 on frame 40, and the next frame must end the pattern without reading a step 40.
TEST(CpuSteps, StepIndexFortyEndsThePattern) {
  CpuWorld w;
  std::vector<CpfStepPlan> steps(40, CpfStepPlan{7, 1});
  UseBlock(0, {0, {Pattern(1, steps)}});
  RunFrames(w, 40);
  EXPECT_EQ(w.cpu->cpuStep, 39);
  w.Frame();
  EXPECT_EQ(w.cpu->cpuPattern, 0);
}

TEST(CpuSteps, InterruptiblePatternYieldsWhileBusy) {
  for (int interruptible : {0, 1}) {
    CpuWorld w;
    // Twenty frames keep this pattern in its first step when the second one appears, so only the
    // interruptible mark can explain a change. The state has to survive the reload below, or the
    // running pattern's cooldown would be lost.
    CpfPatternPlan slow = Pattern(1, {CpfStepPlan{7, 20}});
    slow.interruptible = interruptible;
    slow.weight = 30;
    CpfPatternPlan quick = Pattern(2, {CpfStepPlan{8, 1, 0, 0, 0, 0, 1}});
    UseBlock(0, {0, {slow}});
    w.Frame();
    ASSERT_EQ(w.cpu->cpuPattern, 1);
    // Another pattern becomes choosable: an interruptible one running lets it in.
    UseBlockKeepState(0, {0, {slow, quick}});
    w.Frame();
    EXPECT_EQ(w.cpu->cpuPattern, interruptible ? 2 : 1) << interruptible;
  }
}


// Asks the chooser alone, without the input or control step around it. The answer is the pattern's
// index, or -1 when nothing qualifies or the picked pattern is refused.
int Choose(CpuWorld& w) { return ChooseCpuPattern(0, w.cpu, 0, w.cpu->cpuStepTimer); }

// Each row adds one requirement to a pattern that is otherwise choosable, or changes the world
// around it, so the answer depends on that one thing. The opponent's stance is compared only when
// a distance window is set, which is why the opponent rows carry distanceMax 50.
TEST(CpuChooser, RequirementsOfTheSituation) {
  struct Case {
    const char* what;
    std::function<void(CpfPatternPlan&)> set;
    int chosen;  // 1 or -1
    std::function<void(CpuWorld&)> situation = {};
  };
  const std::vector<Case> cases = {
      {"no window, no requirement", [](CpfPatternPlan&) {}, 1},
      {"inside the distance window", [](CpfPatternPlan& p) { p.distanceMin = 30, p.distanceMax = 50; }, 1},
      {"outside the distance window", [](CpfPatternPlan& p) { p.distanceMin = 41, p.distanceMax = 50; }, -1},
      {"max alone", [](CpfPatternPlan& p) { p.distanceMax = 39; }, -1},
      {"height window missed",
       [](CpfPatternPlan& p) { p.distanceMax = 50, p.heightTest = 1, p.heightMin = 1, p.heightMax = 5; }, -1},
      {"height window met",
       [](CpfPatternPlan& p) { p.distanceMax = 50, p.heightTest = 1, p.heightMin = -1, p.heightMax = 1; }, 1},
      {"height ignored without the test", [](CpfPatternPlan& p) { p.distanceMax = 50, p.heightMin = 1, p.heightMax = 5; },
       1},
      {"opponent airborne wanted", [](CpfPatternPlan& p) { p.distanceMax = 50, p.opponentStance = 2; }, -1},
      {"opponent standing", [](CpfPatternPlan& p) { p.distanceMax = 50, p.opponentStance = 3; }, 1},
      {"opponent crouching wanted", [](CpfPatternPlan& p) { p.distanceMax = 50, p.opponentStance = 4; }, -1},
      {"opponent stance untested without a window", [](CpfPatternPlan& p) { p.opponentStance = 2; }, 1},
      {"opponent free", [](CpfPatternPlan& p) { p.distanceMax = 50, p.opponentFreedom = 1; }, 1},
      {"opponent busy wanted", [](CpfPatternPlan& p) { p.distanceMax = 50, p.opponentFreedom = 2; }, -1},
      {"hittable opponent", [](CpfPatternPlan& p) { p.distanceMax = 50, p.hittable = 1; }, 1},
      {"opponent in an airborne reaction", [](CpfPatternPlan& p) { p.distanceMax = 50, p.hittable = 1; }, -1,
       [](CpuWorld& w) { w.foe->reactionTimer = -1; }},
      {"opponent immune", [](CpfPatternPlan& p) { p.distanceMax = 50, p.hittable = 1; }, -1,
       [](CpuWorld& w) { w.foe->hitImmunity = 3; }},
      {"own stance airborne wanted", [](CpfPatternPlan& p) { p.ownStance = 2; }, -1},
      {"own stance not airborne", [](CpfPatternPlan& p) { p.ownStance = 1; }, 1},
      {"own life full", [](CpfPatternPlan& p) { p.ownLife = 5; }, 1},
      {"own life at most a half wanted", [](CpfPatternPlan& p) { p.ownLife = 1; }, -1},
      {"own life at a quarter", [](CpfPatternPlan& p) { p.ownLife = 2; }, 1,
       [](CpuWorld& w) { w.cpu->life = w.cpu->lifeMax / 4; }},
      {"own pattern any frame", [](CpfPatternPlan& p) { p.ownPatternTest = 1, p.ownPattern = 0; }, 1},
      {"own pattern missed", [](CpfPatternPlan& p) { p.ownPatternTest = 1, p.ownPattern = 3; }, -1},
      {"own frame missed", [](CpfPatternPlan& p) { p.ownPatternTest = 1, p.ownFrame = 2; }, -1},
      {"any mode but the small fighter's", [](CpfPatternPlan& p) { p.meter = 5; }, 1,
       [](CpuWorld& w) { w.cpu->circuitMode = 0; }},
      {"small fighter", [](CpfPatternPlan& p) { p.meter = 5; }, -1,
       [](CpuWorld& w) { w.cpu->circuitMode = kCircuitModeSmall; }},
      {"circuit mode wanted", [](CpfPatternPlan& p) { p.meter = 4; }, -1, [](CpuWorld& w) { w.cpu->circuitMode = 0; }},
      {"circuit mode running", [](CpfPatternPlan& p) { p.meter = 4; }, 1, [](CpuWorld& w) { w.cpu->circuitMode = 1; }},
      {"threat wanted, none near", [](CpfPatternPlan& p) { p.threat = 1; }, -1},
      {"minimum difficulty above the level", [](CpfPatternPlan& p) { p.minLevel = 1; }, -1},
      {"minimum difficulty met", [](CpfPatternPlan& p) { p.minLevel = 0; }, 1},
      {"weight 0", [](CpfPatternPlan& p) { p.weight = 0; }, -1},
      {"negative weight", [](CpfPatternPlan& p) { p.weight = -5; }, -1},
      {"chance 0 even alone", [](CpfPatternPlan& p) { p.chance = 0; }, -1},
      {"negative chance", [](CpfPatternPlan& p) { p.chance = -20; }, -1},
      {"cooldown running", [](CpfPatternPlan&) {}, -1, [](CpuWorld&) { CpuAiStates[0].cooldowns[1] = 3; }},
  };
  for (const Case& c : cases) {
    CpuWorld w;
    // The window rows are written for 40 pixels: 30 to 50 takes it in, while 41 to 50 and a
    // maximum of 39 just miss it. This stops the test if the default distance is ever changed.
    ASSERT_EQ(w.foe->x - w.cpu->x, 40 * 256);
    CpfPatternPlan p = Pattern(1, {CpfStepPlan{7, 1}});
    p.cooldown = 0;
    c.set(p);
    UseBlock(0, {0, {p}});
    // The situation must come after the block is loaded, because UseBlock clears the running state
    // and would wipe the cooldown that the last row sets.
    if (c.situation) c.situation(w);
    EXPECT_EQ(Choose(w), c.chosen) << c.what;
  }
}

// Two draws are spent even with a single candidate: one to pick it and one to hold against its
// chance. Equality passes, so chance 60 lets the draws 0 to 60 through. The seen flags make sure
// the seeds covered both outcomes.
TEST(CpuChooser, ChanceSixtyAgainstTheLastDraw) {
  bool seen[2] = {};
  for (int seed = 1; seed < 200; ++seed) {
    CpuWorld w;
    CpfPatternPlan p = Pattern(1, {CpfStepPlan{7, 1}});
    p.chance = 60;
    p.cooldown = 0;
    UseBlock(0, {0, {p}});
    SeedRandomStream(seed, kGlobalRandomStream);
    RandomStream copy = RandomStreams[kGlobalRandomStream];
    DrawRandom(&copy);  // the draw that picks the only candidate
    int last = DrawRandom(&copy) % 100;
    int got = Choose(w);
    ASSERT_EQ(got, last <= 60 ? 1 : -1) << "last draw " << last;
    seen[got == 1] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

// Each draw picks one of the two candidates and adds its weight, and the first to reach 30 wins.
// The heavy one gets there with a single pick and the light one needs three. Remainders 0, 0, 1
// therefore choose pattern 2, and only 0, 0, 0 chooses pattern 1.
TEST(CpuChooser, WeightTenNeedsThreeDrawsBeforeThirtyIsDrawnOnce) {
  bool seen[2] = {};
  for (int seed = 1; seed < 200; ++seed) {
    CpuWorld w;
    CpfPatternPlan light = Pattern(1, {CpfStepPlan{7, 1}}), heavy = Pattern(2, {CpfStepPlan{8, 1}});
    light.cooldown = heavy.cooldown = 0;
    heavy.weight = 30;
    UseBlock(0, {0, {light, heavy}});
    SeedRandomStream(seed, kGlobalRandomStream);
    RandomStream copy = RandomStreams[kGlobalRandomStream];
    int lightDraws = 0, expected = 0;
    // The model repeats the chooser's picking on a copied stream and ends after three draws at
    // most, since the third light pick decides as well.
    while (!expected) {
      if (DrawRandom(&copy) % 2 == 1) {
        expected = 2;
      } else if (++lightDraws == 3) {
        expected = 1;
      }
    }
    int got = Choose(w);
    ASSERT_EQ(got, expected) << seed;
    seen[got - 1] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

// With weight 30 the refused pattern would win on its first pick if it were let in among the
// candidates. Getting 2 for each seed shows that it is left out beforehand and does not cost the
// other pattern its turn.
TEST(CpuChooser, CandidateWithChanceZeroIsNeverChosen) {
  for (int seed = 1; seed < 60; ++seed) {
    CpuWorld w;
    CpfPatternPlan never = Pattern(1, {CpfStepPlan{7, 1}}), other = Pattern(2, {CpfStepPlan{8, 1}});
    never.chance = 0;
    never.weight = 30;
    never.cooldown = other.cooldown = 0;
    UseBlock(0, {0, {never, other}});
    SeedRandomStream(seed, kGlobalRandomStream);
    ASSERT_EQ(Choose(w), 2) << seed;
  }
}

// A refusal still sets the pattern's cooldown, so it is not tried again straight away, and a
// cooldown above 0 also starts a wait of 60 frames. One further frame takes both down together:
// the wait to 59 and the cooldown of 25 to 24.
TEST(CpuChooser, RefusedPatternKeepsItsCooldownAndStartsTheWait) {
  struct Case {
    int cooldown, wait;
  } cases[] = {{0, 0}, {25, 60}};
  for (const Case& c : cases) {
    CpuWorld w;
    CpfPatternPlan p = Pattern(1, {CpfStepPlan{7, 1}});
    p.chance = 1;
    p.cooldown = c.cooldown;
    UseBlock(0, {0, {p}});
    int seed = 1;
    for (;; ++seed) {  // a seed whose last draw refuses chance 1
      SeedRandomStream(seed, kGlobalRandomStream);
      RandomStream copy = RandomStreams[kGlobalRandomStream];
      DrawRandom(&copy);
      if (DrawRandom(&copy) % 100 > 1) break;
    }
    SeedRandomStream(seed, kGlobalRandomStream);
    EXPECT_EQ(Choose(w), -1);
    EXPECT_EQ(CpuAiStates[0].cooldowns[1], c.cooldown);
    EXPECT_EQ(CpuAiStates[0].wait, c.wait);
    // The wait counts down in the control step before another choice.
    if (c.wait) {
      w.Frame();
      EXPECT_EQ(CpuAiStates[0].wait, c.wait - 1);
      EXPECT_EQ(CpuAiStates[0].cooldowns[1], c.cooldown - 1);
    }
  }
}


// From the judged round to the held fighter, the rows set the guarding mark too, so the one added
// condition is what forbids the guard. A fighter that is busy in pattern 5 does not guard even
// with the decision already made.
TEST(CpuGuard, AutoGuardByStateAndFrame) {
  struct Case {
    const char* what;
    std::function<void(CpuWorld&)> situation;
    bool guards;
  };
  const std::vector<Case> cases = {
      {"free, decided to guard", [](CpuWorld& w) { w.cpu->cpuGuardState = 1; }, true},
      {"free, may shield", [](CpuWorld& w) { w.cpu->cpuGuardState = 2; }, false},
      {"guarding", [](CpuWorld& w) { w.cpu->guarding = 1; }, true},
      {"round judged", [](CpuWorld& w) { w.cpu->guarding = 1, JudgeState = 1; }, false},
      {"action locked", [](CpuWorld& w) { w.cpu->guarding = 1, w.cpu->actionLocked = 1; }, false},
      {"knocked out", [](CpuWorld& w) { w.cpu->guarding = 1, w.cpu->life = 0; }, false},
      {"held", [](CpuWorld& w) { w.cpu->guarding = 1, w.cpu->heldByThrow = 1; }, false},
      {"busy in pattern 17", [](CpuWorld& w) { testsupport::BattleTestWorld::Show(w.cpu, 17); }, true},
      {"busy in pattern 18 with frame flag bit 8",
       [](CpuWorld& w) { testsupport::BattleTestWorld::Show(w.cpu, 18); }, false},
      {"busy in another pattern",
       [](CpuWorld& w) { testsupport::BattleTestWorld::Show(w.cpu, 5), w.cpu->cpuGuardState = 1; }, false},
  };
  for (const Case& c : cases) {
    CpuWorld w;
    c.situation(w);
    EXPECT_EQ(CanAutoGuard(w.cpu), c.guards) << c.what;
    JudgeState = 0;
  }
}

// The result counts the frames left before the attack frame, and -1 means none was found. Pattern
// 6 starts with a frame of length 2, so timer 0 gives 1 and timer 1 gives 0. Hit-stop is added on
// top, 0 + 2 = 2, but 4 frames of it lie beyond the look-ahead.
TEST(CpuGuard, PredictAttackStartOverTheNextFrames) {
  struct Case {
    const char* what;
    int pattern, frame, timer, hitStop;
    int expected;
  };
  const std::vector<Case> cases = {
      {"two frames before the attack frame", 6, 0, 0, 0, 1},
      {"one frame before", 6, 0, 1, 0, 0},
      {"hit-stop delays the start", 6, 0, 1, 2, 2},
      {"more than 3 frames of hit-stop", 6, 0, 1, 4, -1},
      {"no attack ahead", 0, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    CpuWorld w;
    testsupport::BattleTestWorld::Show(w.foe, c.pattern);
    w.foe->frameTimer = c.timer;
    w.foe->hitStop = static_cast<uint8_t>(c.hitStop);
    EXPECT_EQ(PredictAttackStart(w.foe), c.expected) << c.what;
  }
}

TEST(CpuGuard, ShieldAndEvadeAgainstAnImminentAttack) {
  for (bool attack : {false, true}) {
    CpuWorld w;
    GameMode = 0;
    testsupport::BattleTestWorld::Show(w.foe, attack ? 6 : 0);
    w.foe->frameTimer = 1;
    EXPECT_EQ(FindImminentAttack(w.cpu), attack ? w.foe : nullptr);
    w.cpu->buttonState = 1 | (1 << 12);
    EXPECT_EQ(CpuShield(w.cpu), attack ? 1 : 0);
    if (attack) {
      // Only A's press bit is cleared while its held bit stays, so 1 + 4096 turns into 8 + 32768 +
      // 4096.
      EXPECT_EQ(w.cpu->buttonState, 8u | (1u << 15) | (1u << 12)) << "A released, D pressed";
      EXPECT_EQ(w.cpu->lastDirection, 0);
    }
    w.cpu->buttonState = 4;
    EXPECT_EQ(CpuEvade(w.cpu), attack ? 1 : 0);
    if (attack) {
      EXPECT_EQ(w.cpu->buttonState & 0x3f, 3u) << "A and B, C released";
      EXPECT_EQ(w.cpu->lastDirection, 2);
    }
    // A computer fighter that decided to shield does so in its input step.
    w.cpu->cpuGuardState = 11;
    // State 11 stands for a shield already decided. It is used up and returns to 0 once an attack
    // is imminent, and until then it stays at 11.
    CpuInputStep(w.cpu);
    EXPECT_EQ(w.cpu->cpuGuardState, attack ? 0 : 11);
  }
}

// Setting 0 does not escape, setting 1 escapes on exactly the first held frame and 2 on exactly
// the sixth, while 7 does so early and late alike. Each row is asked again outside practice, where
// the same hold must not escape.
TEST(CpuPractice, ThrowEscapeTimings) {
  struct Case {
    int setting, held;
    int escapes;
  } cases[] = {{0, 1, 0}, {0, 9, 0}, {1, 1, 1}, {1, 2, 0}, {2, 5, 0}, {2, 6, 1}, {7, 1, 1}, {7, 30, 1}};
  for (const Case& c : cases) {
    CpuWorld w;
    GameMode = GameMode::Practice;
    TrainingSettings.throwEscapeTiming = c.setting;
    w.cpu->heldFrames = static_cast<int16_t>(c.held);
    EXPECT_EQ(CpuThrowEscape(w.cpu), c.escapes) << c.setting << " after " << c.held;
    GameMode = 0;
    EXPECT_EQ(CpuThrowEscape(w.cpu), 0) << "only in practice";
  }
}

TEST(CpuPractice, RandomThrowEscapeFrameIsChosenWhenTheHoldStarts) {
  for (int seed = 1; seed < 20; ++seed) {
    CpuWorld w;
    GameMode = GameMode::Practice;
    TrainingSettings.throwEscapeTiming = 3;
    SeedRandomStream(seed, kGlobalRandomStream);
    int first = -1;
    // The held frames have to count up from 1, since the random frame is picked at the start of
    // the hold. The loop goes one past the last allowed frame, so an escape on frame 8 is caught
    // by the upper bound and none at all by the lower one.
    for (int h = 1; h <= 8 && first < 0; ++h) {
      w.cpu->heldFrames = static_cast<int16_t>(h);
      if (CpuThrowEscape(w.cpu)) first = h;
    }
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 7);
    GameMode = 0;
  }
}

// Guard settings 1 and 2 decide for state 1, a plain guard, and 3 to 5 for state 2, which may
// shield. A decision already made is kept unless guard mode 1 clears it first: a 2 then becomes 1
// under setting 1. Stance 3 decides only in system state 5, and stances 4 and 5 leave the state at
// 0.
TEST(CpuPractice, GuardDecisionBySettings) {
  struct Case {
    int stance, mode, type, flag, sysState;
    uint8_t before, after;
  } cases[] = {
      {0, 0, 1, 1, 0, 0, 1}, {0, 0, 2, 0, 0, 0, 1}, {0, 0, 3, 1, 0, 0, 2}, {0, 0, 5, 0, 0, 0, 2},
      {0, 0, 3, 1, 0, 1, 1},  // decided already
      {0, 1, 1, 1, 0, 2, 1},  // guard mode 1 clears the decision first
      {0, 1, 1, 0, 0, 0, 0},  // mode 1 decides with flag 1 only
      {2, 2, 4, 0, 0, 0, 2}, {3, 0, 1, 0, 5, 0, 1}, {3, 0, 1, 0, 0, 0, 0}, {4, 0, 1, 1, 0, 0, 0},
      {5, 0, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CpuWorld w;
    GameMode = GameMode::Practice;
    TrainingSettings.dummyStance = c.stance;
    TrainingSettings.guardMode = c.mode;
    TrainingSettings.guardSetting = c.type;
    w.cpu->sysStateKind = c.sysState;
    w.cpu->cpuGuardState = c.before;
    PracticeGuardDecision(0, c.flag, w.cpu);
    EXPECT_EQ(w.cpu->cpuGuardState, c.after)
        << "stance " << c.stance << " mode " << c.mode << " type " << c.type << " flag " << c.flag;
    GameMode = 0;
  }
}

// Under stance 4 each call outside system state 5 adds one, and a call inside it sets the counter
// to 0. The count of 3 is exact because the world zeroes the counter when it is built.
TEST(CpuPractice, PracticeCounterResetsWhileGuarding) {
  CpuWorld w;
  GameMode = GameMode::Practice;
  TrainingSettings.dummyStance = 4;
  for (int i = 0; i < 3; ++i) PracticeGuardDecision(0, 0, w.cpu);
  EXPECT_EQ(CpuPracticeCounter, 3);
  w.cpu->sysStateKind = 5;
  PracticeGuardDecision(0, 0, w.cpu);
  EXPECT_EQ(CpuPracticeCounter, 0);
  GameMode = 0;
}

TEST(CpuPractice, DummyStancesAndActions) {
  struct Case {
    int stance;
    uint8_t direction;
  } cases[] = {{0, 0}, {1, 8}, {2, 2}};
  for (const Case& c : cases) {
    CpuWorld w;
    GameMode = GameMode::Practice;
    TrainingSettings.dummyStance = c.stance;
    CpuInputStep(w.cpu);
    EXPECT_EQ(w.cpu->lastDirection, c.direction) << c.stance;
    GameMode = 0;
  }
  {
    CpuWorld w;
    GameMode = GameMode::Practice;
    TrainingSettings.dummyAction = 2;
    std::vector<int> pressed;
    for (int f = 0; f < 500; ++f) {
      // No battle loop runs here, so the frame number is moved by hand. The button comes back
      // every 241 frames, and 500 frames are enough to see it three times. The counter is global
      // and returns to 0 afterwards.
      BattleFrame = f;
      CpuInputStep(w.cpu);
      if (w.cpu->buttonState & 2) pressed.push_back(f);
    }
    EXPECT_EQ(pressed, (std::vector<int>{0, 241, 482}));
    GameMode = 0;
    BattleFrame = 0;
  }
  {
    CpuWorld w;
    GameMode = GameMode::Practice;
    TrainingSettings.dummyAction = 8;  // D on becoming free, once per busy spell
    std::vector<int> pressed;
    for (int f = 0; f < 12; ++f) {
      // The fighter is busy from frame 3 to 5 and free again on 6, the only frame with a press.
      // Being free from the start, on frames 0 to 2, does not count as becoming free.
      if (f == 3) testsupport::BattleTestWorld::Show(w.cpu, 5);
      if (f == 6) testsupport::BattleTestWorld::Show(w.cpu, 0);
      CpuInputStep(w.cpu);
      if (w.cpu->buttonState & 8) pressed.push_back(f);
    }
    EXPECT_EQ(pressed, (std::vector<int>{6}));
    GameMode = 0;
  }
}

// A file shorter than the block leaves zeros behind its bytes, and a longer one is cut at the
// block's size. A missing file is reported with 0 but still empties the block and resets the
// running state, so an earlier fighter's patterns do not stay in use.
TEST(CpuFile, LoadReadsTheBlockAndNoFurther) {
  std::string dir = ::testing::TempDir();
  struct Case {
    const char* what;
    size_t bytes;
    int loaded;
  } cases[] = {{"short", 200, 1}, {"whole", kCpuBlockSize, 1}, {"longer", kCpuBlockSize + 300, 1}, {"missing", 0, 0}};
  for (const Case& c : cases) {
    std::string path = dir + "/cpu_" + c.what + ".cpf";
    // A file left over from an earlier run would make the missing case load something.
    std::remove(path.c_str());
    if (c.bytes) {
      std::vector<uint8_t> bytes(c.bytes, 0x5a);
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    // The filler differs from both the file's bytes and zero, so a byte the loader did not touch
    // shows up in the comparison.
    std::memset(CpuPatternBlocks[1], 0x11, kCpuBlockSize);
    CpuAiStates[1].pattern = 7;
    EXPECT_EQ(LoadCpuPatternFile(1, path.c_str()), c.loaded) << c.what;
    size_t kept = std::min(c.bytes, kCpuBlockSize);
    for (size_t i = 0; i < kCpuBlockSize; ++i)
      ASSERT_EQ(CpuPatternBlocks[1][i], i < kept ? 0x5a : 0) << c.what << " at " << i;
    EXPECT_EQ(CpuAiStates[1].pattern, 0);
    std::remove(path.c_str());
  }
  EXPECT_EQ(LoadCpuPatternFile(4, "x"), 0);
}


// The world's command data is empty, so the check for move 3 fails and ends the pattern on its
// first frame. The A step behind it must not press either.
TEST(CpuSteps, MoveCheckEndsThePatternWhenTheMoveIsUnavailable) {
  CpuWorld w;
  UseBlock(0, {0, {Pattern(1, {CpfStepPlan{16, 2, 0, 3}, CpfStepPlan{7, 1}})}});
  w.Frame();
  EXPECT_EQ(w.cpu->cpuPattern, 0) << "no move 3 in the command data";
  EXPECT_EQ(w.cpu->buttonState, 0u);
}

// Each threshold has a bit in vars[9]: 1 for three quarters, 2 for a half and 4 for a quarter.
// Passing them one at a time ends at 1 + 2 + 4 = 7. A drop from 8 eighths straight to 1 uses only
// the quarter's bit, and the two thresholds above it give no spark afterwards.
TEST(CpuGiant, SparkMarksAtThreeQuartersHalfAndQuarterOnce) {
  LoadCharaList("[CharaNo_000]\r\nName=Big\r\nGiantFlag=2\r\n");
  struct Case {
    const char* what;
    std::vector<int> lifeEighths;  // life before each input step
    std::vector<int> sparks;       // cpuWantsSpark after each (cleared between)
    int16_t marks;
  };
  const std::vector<Case> cases = {
      {"each threshold once", {8, 5, 5, 3, 3, 1, 1}, {0, 1, 0, 1, 0, 1, 0}, 7},
      {"a threshold passed over in one hit is not used later", {8, 1, 1}, {0, 1, 0}, 4},
  };
  for (const Case& c : cases) {
    CpuWorld w;
    w.cpu->chara = 0;
    // The marks are given only during a reaction, and the last block of this test leaves this row
    // unset to show it.
    w.cpu->reactionRow = 1;
    std::vector<int> sparks;
    for (int eighths : c.lifeEighths) {
      w.cpu->life = w.cpu->lifeMax * eighths / 8;
      w.cpu->cpuWantsSpark = 0;
      CpuInputStep(w.cpu);
      sparks.push_back(w.cpu->cpuWantsSpark);
    }
    EXPECT_EQ(sparks, c.sparks) << c.what;
    EXPECT_EQ(w.cpu->vars[9], c.marks) << c.what;
  }
  {
    CpuWorld w;  // outside a reaction: nothing
    w.cpu->chara = 0;
    w.cpu->life = w.cpu->lifeMax / 8;
    CpuInputStep(w.cpu);
    EXPECT_EQ(w.cpu->cpuWantsSpark, 0);
  }
  LoadCharaList(nullptr);
}

}  // namespace

namespace {

// The block holds a choosable pattern in each row, so only the stance can explain whether A is
// pressed. The control step must also leave the direction that the input step set for stance 1.
TEST(CpuPractice, OnlyDummyStanceThreePlaysThePatterns) {
  struct Case {
    int stance;
    std::vector<Pressed> expected;
  };
  const std::vector<Case> cases = {
      {3, {{0, A}, {0, 0}, {0, 0}}},  // the computer plays the dummy
      {0, {{0, 0}, {0, 0}, {0, 0}}},
      {1, {{8, 0}, {8, 0}, {8, 0}}},  // the stance's direction stays
      {4, {{0, 0}, {0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    CpuWorld w;
    GameMode = GameMode::Practice;
    TrainingSettings.dummyStance = c.stance;
    UseBlock(0, {0, {Pattern(1, {CpfStepPlan{7, 3}})}});
    std::vector<Pressed> got = RunFrames(w, static_cast<int>(c.expected.size()));
    EXPECT_EQ(got, c.expected) << c.stance << ": " << Show(got);
    GameMode = 0;
  }
}

// The chance needs max mode, life under a third and command flag 0x40 unset, and each failing row
// breaks just one of these. At one in 128, 2000 frames give about 16 marks, so the bounds of 4 and
// 40 leave wide room.
TEST(CpuControl, SparkChanceAtMaxModeBelowAThirdOfLife) {
  struct Case {
    const char* what;
    uint8_t mode;
    int lifeThirds;  // life in thirds of the maximum, less one
    uint32_t flags;
    bool sparks;
  };
  const Case cases[] = {
      {"max mode, low life", CircuitMode::Max, 1, 0, true},
      {"a third or more left", CircuitMode::Max, 2, 0, false},
      {"not in max mode", CircuitMode::Normal, 1, 0, false},
      {"the command file's flag 0x40", CircuitMode::Max, 1, 0x40, false},
  };
  for (const Case& c : cases) {
    CpuWorld w;
    w.commands.Flags = c.flags;
    w.cpu->circuitMode = c.mode;
    // The subtraction puts the life just under the limit: one part gives a point below a third,
    // two parts a point below two thirds, which is too much.
    w.cpu->life = w.cpu->lifeMax / 3 * c.lifeThirds - 1;
    int marks = 0;
    for (int f = 0; f < 2000; ++f) {
      w.cpu->cpuWantsSpark = 0;
      CpuControlStep(&PlayerSlots[0], 0);
      marks += w.cpu->cpuWantsSpark;
    }
    // About one frame in 128.
    if (c.sparks) {
      EXPECT_GT(marks, 4) << c.what;
      EXPECT_LT(marks, 40) << c.what;
    } else {
      EXPECT_EQ(marks, 0) << c.what;
    }
  }
}

}  // namespace

namespace {

// The battle's air-recovery word decides; the practice row reaches it only through
// the dummy settings (a practice value of 2 under a word of 5 does nothing).
TEST(CpuPractice, AirRecoveryByTheBattlesRecoveryWord) {
  struct Case {
    int setting;
    int kind;  // -1 none
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{5, -1}}) {
    CpuWorld w;
    LoadedVectorTables = {};
    // Rows 90 to 95 get one step each, with the pattern numbers 190 to 195, so the requested
    // pattern tells which recovery was started: word 1 must lead to 191.
    LoadedVectorTables.reactions.assign(100, ReactionRow{});
    for (int k = 0; k < 6; ++k) {
      LoadedVectorTables.reactions[90 + k].stepCount = 1;
      LoadedVectorTables.reactions[90 + k].steps[0] = {0, 190 + k, 0, -1, 0, 0};
    }
    GameMode = GameMode::Practice;
    AirRecoveryMode = c.setting;
    TrainingSettings.airRecovery = 2;
    // A timer of -1 marks an airborne reaction. The second half of the loop sets it to 3 with
    // everything else still allowing a recovery, and then not even the attempt is marked.
    w.cpu->reactionTimer = -1;
    w.cpu->reactionStep = 1;
    w.cpu->reactionRow = 7;
    w.cpu->airRecoveryOk = 1;
    w.cpu->requestPriority = -1;
    w.cpu->requestedPattern = -1;
    CpuRecovery(&PlayerSlots[0]);
    // The attempt is marked; a recovery that starts clears the mark again.
    EXPECT_EQ(w.cpu->recoveryTried, c.kind < 0 ? 1 : 0) << c.setting;
    EXPECT_EQ(w.cpu->requestedPattern, c.kind < 0 ? -1 : 190 + c.kind) << c.setting;
    EXPECT_EQ(w.cpu->unhittable, c.kind < 0 ? 0 : 1) << c.setting;
    // Not airborne in a reaction: nothing is tried.
    w.cpu->recoveryTried = 0;
    w.cpu->reactionTimer = 3;
    w.cpu->requestedPattern = -1;
    w.cpu->requestPriority = -1;
    CpuRecovery(&PlayerSlots[0]);
    EXPECT_EQ(w.cpu->recoveryTried, 0);
    EXPECT_EQ(w.cpu->requestedPattern, -1);
    GameMode = 0;
    AirRecoveryMode = 0;
    TrainingSettings.airRecovery = 0;
    LoadedVectorTables = {};
  }
}

}  // namespace

namespace {

// Runs the whole way from written file to pressed button: the character list names the fighter,
// the loader finds its files from the working directory, and the steps play as usual. The guard
// chance of 77 shows that the file's own value arrived along with its patterns.
TEST(CpuFile, TheTestFightersFilePlaysThroughTheLoader) {
  testsupport::TempDir dir;
  testsupport::WorkingDir here(dir.path());
  ASSERT_TRUE(here.entered());
  testsupport::TestFighterPlan fighter;
  CpfFilePlan cpu;
  cpu.autoGuard = 77;
  cpu.patterns = {Pattern(1, {CpfStepPlan{8, 2}})};
  fighter.cpu = cpu;
  testsupport::WriteTestFighter(dir.path(), fighter);
  LoadCharaList("[CharaNo_000]\r\nName=Kestrel\r\nFile1=kestrel\r\nFile2=0\r\n");
  {
    // The world lives in an inner block so that it is gone, with its blocks emptied, before the
    // character list is freed.
    CpuWorld w;
    w.cpu->chara = 0;
    ASSERT_EQ(LoadCpuPatterns(0), 1);
    EXPECT_EQ(CpuAutoGuardChance(0), 77);
    std::vector<Pressed> got = RunFrames(w, 3);
    EXPECT_EQ(got, (std::vector<Pressed>{{0, B}, {0, 0}, {0, 0}})) << Show(got);
  }
  FreeCharaList();
}

}  // namespace

namespace {

// Outside tag battles the switch is a rare draw, so the loop allows 2000 frames, about eight times
// the average wait of 256. In a tag battle a fighter below a third of its life with a healthier
// partner must switch on the first control step, to state 200 instead of 1.
TEST(CpuControl, TagSwitchChances) {
  struct Case {
    const char* what;
    const char* tagType;
    uint32_t mode;
    bool lowLife;
    int32_t state;  // the side's member-change state once switched, 0 never
    int withinFrames;
  };
  const Case cases[] = {
      {"outside tag battles, about one frame in 256", "1", 0, false, 1, 2000},
      {"not a tag character", "0", 0, false, 0, 2000},
      {"tag battle, below a third with a healthier partner", "1", GameMode::TagBattle, true, 200, 1},
  };
  for (const Case& c : cases) {
    testsupport::CharaSelectPlan list;
    testsupport::CharaSelectEntryPlan e = testsupport::CharaSelectEntryPlan::Of(0, "Kestrel", "kestrel");
    e.tagType = c.tagType;
    list.entries = {e};
    LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
    CpuWorld w;
    GameMode = c.mode;
    w.cpu->chara = 0;
    BattleObject partner = {};
    partner.life = w.cpu->lifeMax;
    w.cpu->partner = &partner;
    SideRecords[0].hasSecondMember = 1;
    SideRecords[0].memberChangeState = 0;
    if (c.lowLife) w.cpu->life = w.cpu->lifeMax / 3 - 1;
    int frames = 0;
    // Stopping at the first switch makes the frame count the number of control steps it took. For
    // the character that cannot tag, the loop runs to its limit with the state still at 0.
    while (frames < c.withinFrames && SideRecords[0].memberChangeState == 0) {
      CpuControlStep(&PlayerSlots[0], 0);
      ++frames;
    }
    EXPECT_EQ(SideRecords[0].memberChangeState, c.state) << c.what;
    if (c.state == 1) {
      EXPECT_EQ(w.cpu->requestedPattern, 53) << c.what;
      EXPECT_GT(frames, 1) << c.what;
    }
    // The partner is a local that is destroyed before the world, so the pointer is taken out
    // first. The side record is global and has to be reset for the tests that follow.
    w.cpu->partner = nullptr;
    SideRecords[0].hasSecondMember = 0;
    SideRecords[0].memberChangeState = 0;
    GameMode = 0;
    FreeCharaList();
  }
}

}  // namespace
