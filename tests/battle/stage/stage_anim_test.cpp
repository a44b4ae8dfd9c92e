// The per-frame stage passes: frames and end modes, loops, motion, spawns, random
// motion, position conditions, the stops, falling objects and the heat blur.
#include <vector>

#include "stage_fixture.h"

namespace stagetest {
namespace {

// Drives the stage through its per-frame passes and compares the global layers, falling objects
// and blur values after each step. Most tests describe a stage as a plan, load it with Build, then
// call Step and read StageLayers; falling objects and the heat blur have update calls of their
// own. A built layer waits in state 1, runs in state 2 after its first step, and is off in state
// 0. Random draws come from seeded streams, so tests reseed them to predict what a step will use.
struct Expect {
  int state, frame;
};

// A frame with loop data: jump is the frame to go back to, loopExit the one taken when no loops
// are left, and loopCount the number loaded on entry, where 0 loads nothing.
StageFramePlan Looping(uint16_t duration, uint8_t endMode, uint8_t jump, uint8_t exit, uint8_t count = 0) {
  StageFramePlan f = Frame(duration, endMode);
  f.jump = jump;
  f.loopExit = exit;
  f.loopCount = count;
  return f;
}

TEST_F(StageTest, FramesFollowTheirEndModes) {
  // In the loop of three, frame 0 loads the count and frame 2 jumps back to 1 while loops remain.
  // Frame 2 is reached at steps 2, 4 and 6: the first two times it jumps back, the third time it
  // leaves for frame 3. In the reload case the jump goes to the frame that carries the count, so
  // the count is set to 2 again on every round and the exit is never reached.
  struct Case {
    const char* name;
    std::vector<StageFramePlan> frames;
    std::vector<Expect> steps;  // state and frame after each step
  } cases[] = {
      {"end mode 0 stops after the duration", {Frame(3, 0)}, {{2, 0}, {2, 0}, {0, 0}}},
      {"next and jump", {Frame(1, 1), Looping(2, 2, 0, 0)}, {{2, 1}, {2, 1}, {2, 0}, {2, 1}}},
      {"mode 3 and 4 as 1 and 2", {Frame(1, 3), Looping(1, 4, 0, 0)}, {{2, 1}, {2, 0}, {2, 1}}},
      {"a count of 3 ahead of a loop plays it three times",
       {Looping(1, 1, 0, 0, 3), Frame(1, 1), Looping(1, 5, 1, 3), Frame(1, 6)},
       {{2, 1}, {2, 2}, {2, 1}, {2, 2}, {2, 1}, {2, 2}, {2, 3}, {2, 3}}},
      {"a count on a frame entered again is reloaded",
       {Looping(1, 1, 0, 0, 2), Looping(1, 5, 0, 2), Frame(1, 6)},
       {{2, 1}, {2, 0}, {2, 1}, {2, 0}, {2, 1}, {2, 0}}},
      {"a jump beyond the frames stops", {Looping(1, 2, 5, 0)}, {{0, 5}}},
      {"next beyond the last frame stops", {Frame(2, 1)}, {{2, 0}, {0, 0}}},
      {"mode 6 holds", {Frame(1, 6)}, {{2, 0}, {2, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageDatPlan plan;
    plan.layers = {Layer(c.frames)};
    plan.spriteCut = SpriteCut();
    Build(plan);
    EXPECT_EQ(StageLayers[0].state, 1);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      Step();
      EXPECT_EQ(StageLayers[0].state, c.steps[i].state) << "step " << i + 1;
      // The frame has no meaning once the layer is off, so rows ending in state 0 aren't held to
      // it.
      if (StageLayers[0].state != 0) EXPECT_EQ(StageLayers[0].frame, c.steps[i].frame) << "step " << i + 1;
    }
  }
}

TEST_F(StageTest, NextFrameOfTheBlend) {
  StageDatPlan plan;
  plan.layers = {Layer({Looping(1, 5, 1, 2), Frame(5, 6), Frame(1, 6)})};
  plan.spriteCut = SpriteCut();
  Build(plan);
  EXPECT_EQ(StageLayers[0].nextFrame, 2) << "no loops left: the exit";
  StageLayers[0].loopsLeft = 2;
  // The next frame is worked out on entry, so the frame has to be entered again for the new count
  // to matter. Its own loop count is 0, which leaves the 2 in place.
  EnterStageFrame(&StageLayers[0]);
  EXPECT_EQ(StageLayers[0].nextFrame, 1) << "two loops left: the jump target";
}

TEST_F(StageTest, MotionRecordsApplyOnEntryAndMoveFromTheNextFrame) {
  StageFramePlan first = Frame(4, 1);
  first.setX = first.setY = 1;
  first.vx = 5;
  first.ax = 1;
  first.vy = -3;
  StageFramePlan second = Frame(5, 6);
  second.clearX = 1;
  StageDatPlan plan;
  plan.layers = {Layer({first, second})};
  plan.spriteCut = SpriteCut();
  Build(plan);
  const StageLayer& o = StageLayers[0];
  // The first step only enters the frame. After that x moves by 5 and then by 6, as the
  // acceleration of 1 adds up, which gives 5 and 11. The second frame clears the x motion but says
  // nothing about y, so y goes on by -3.
  const struct {
    int32_t x, y;
  } after[] = {{0, 0}, {5, -3}, {11, -6}, {11, -6} /* the entry of the second frame */, {11, -9}};
  for (size_t i = 0; i < std::size(after); ++i) {
    Step();
    EXPECT_EQ(o.x, after[i].x) << "step " << i + 1;
    EXPECT_EQ(o.y, after[i].y) << "step " << i + 1;
  }
}

// Builds a stage whose layer 0 runs the given action when its only frame is entered. Three equal
// child layers follow, so definitions 1 to 3 all have data and a random pick among them can
// succeed.
StageDatPlan Spawner(StageActionPlan action, int16_t childParallax) {
  StageFramePlan f = Frame(100, 6);
  // Entry 0 of the layer's action list; the frame refers to actions by index.
  f.actions[0] = 0;
  StageLayerPlan spawner = Layer({f});
  spawner.actions = {action};
  StageLayerPlan child = Layer({Frame(100, 6, 10001)}, 50);
  child.parallax = childParallax;
  StageDatPlan plan;
  plan.layers = {spawner, child, child, child};
  plan.spriteCut = SpriteCut();
  return plan;
}

TEST_F(StageTest, SpawnsArePlacedByParallax) {
  StageActionPlan spawn;
  spawn.kind = 1;
  spawn.definition = 1;
  spawn.a = 10;
  spawn.b = -20;
  // Offsets count 128 units each, so 10 and -20 give 1280 and -2560. Parallax then adds a share of
  // (256 - parallax) / 256 of 24576 - CameraX to x and of -CameraY to y. For parallax 128 that is
  // half of 23296 and half of 640, giving 12928 and -2240; at 256 nothing is added.
  struct Case {
    int16_t parallax;
    int32_t x, y;
  } cases[] = {
      {256, 1280, -2560},
      {0, 24576, -1920},
      {128, 12928, -2240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parallax);
    Build(Spawner(spawn, c.parallax));
    CameraX = 1280;
    CameraY = -640;
    Step();
    // Objects 1 to 3 are the definitions' own; the spawn takes the first free one.
    const StageLayer& child = StageLayers[4];
    ASSERT_EQ(child.state, 1);
    EXPECT_EQ(child.definition, 1);
    EXPECT_EQ(child.parallax, c.parallax);
    EXPECT_EQ(child.x, c.x);
    EXPECT_EQ(child.y, c.y);
    Step();
    EXPECT_EQ(StageLayers[5].state, 0) << "actions run once per frame entry";
    // The later builds in this test expect a camera at 0, where the full share for x is 24576.
    CameraX = CameraY = 0;
  }
  // Offsets far outside the stage wrap in the 32-bit position words.
  spawn.a = 0x7FFFFFF0;
  spawn.b = -0x7FFFFFF0;
  Build(Spawner(spawn, 0));
  Step();
  ASSERT_EQ(StageLayers[4].state, 1);
  // The sum is made in 64 bits and then cut to 32. The product is 2048 short of a multiple of
  // 2^32, so it counts as -2048 and x becomes 22528.
  EXPECT_EQ(StageLayers[4].x, static_cast<int32_t>(static_cast<uint32_t>(24576 + 0x7FFFFFF0ll * 128)));
  spawn.a = 10;
  spawn.b = -20;
  // A definition outside 0-255 or without data spawns nothing.
  for (int16_t d : {-1, 256, 9}) {
    spawn.definition = d;
    Build(Spawner(spawn, 0));
    Step();
    EXPECT_EQ(StageLayers[4].state, 0) << d;
  }
}

TEST_F(StageTest, RandomSpawnsAndRandomMotionDrawTheirStreams) {
  StageActionPlan pick;
  pick.kind = 2;
  pick.definition = 1;
  pick.a = 5;   // x 5..5
  pick.c = 5;
  pick.b = 10;  // y 10..9: empty, the low value
  pick.d = 9;
  // The number of definitions to choose from, counted from definition 1.
  pick.e = 3;
  Build(Spawner(pick, 0));
  SeedRandomStreams();
  // Draws ahead to learn what the step will get: the global stream picks the definition and stream
  // 0 the position. Seeding again rewinds both. If the step uses exactly two values of stream 0,
  // the next one must equal the third.
  const int global = NextRandom();
  NextStreamRandom(0);
  NextStreamRandom(0);
  const int third = NextStreamRandom(0);
  SeedRandomStreams();
  Step();
  const StageLayer& child = StageLayers[4];
  ASSERT_EQ(child.state, 1);
  EXPECT_EQ(child.definition, 1 + global % 3);
  EXPECT_EQ(child.x, 24576 + 5 * 128);
  EXPECT_EQ(child.y, 10 * 128);
  EXPECT_EQ(NextStreamRandom(0), third) << "two draws of stream 0, also for the empty range";

  struct Case {
    int32_t target;
    int32_t low1, high1, low2, high2;
  } cases[] = {{0, 3, 3, -10, 10}, {1, 7, 7, 0, 4}};
  for (const Case& c : cases) {
    StageActionPlan motion;
    motion.kind = 100;
    motion.a = c.low1;
    motion.b = c.high1;
    motion.c = c.low2;
    motion.d = c.high2;
    motion.e = c.target;
    Build(Spawner(motion, 0));
    SeedRandomStreams();
    Step();
    const StageLayer& o = StageLayers[0];
    // Target 0 puts the two values into the speeds and target 1 into the accelerations.
    const int32_t first = c.target == 0 ? o.vx : o.ax;
    const int32_t second = c.target == 0 ? o.vy : o.ay;
    EXPECT_EQ(first, c.low1) << "equal bounds give the low value";
    EXPECT_GE(second, c.low2);
    // The upper bound is exclusive, as long as the range isn't empty.
    EXPECT_LT(second, c.high2);
    EXPECT_EQ(NextStreamRandom(0), third) << "two draws of stream 0";
    EXPECT_EQ(c.target == 0 ? o.ax : o.vx, 0);
  }
  // The off flag does nothing and draws nothing.
  StageActionPlan off;
  off.kind = 100;
  off.definition = 1;
  off.a = off.b = 9;
  Build(Spawner(off, 0));
  SeedRandomStreams();
  const int firstDraw = NextStreamRandom(0);
  SeedRandomStreams();
  Step();
  EXPECT_EQ(StageLayers[0].vx, 0);
  // The stream still gives its first value, so the switched-off action has used none.
  EXPECT_EQ(NextStreamRandom(0), firstDraw);
}

TEST_F(StageTest, PositionConditions) {
  StageFramePlan moving = Frame(100, 6);
  moving.setX = moving.setY = 1;
  moving.vx = 40;
  moving.vy = -30;
  moving.conditions[0] = 0;
  moving.conditions[1] = 1;
  StageDatPlan plan;
  StageLayerPlan layer = Layer({moving, Frame(100, 6)});
  StageConditionPlan offAtX;  // x > 100: switched off
  offAtX.value = 100;
  // The frame refers to conditions 0 and 1, so the list needs a second entry; kind 0 never
  // triggers.
  StageConditionPlan inert;
  inert.kind = 0;
  StageConditionPlan jumpAtY;  // y < -50: frame 1
  jumpAtY.target = 1;
  jumpAtY.axis = 1;
  jumpAtY.test = 1;
  jumpAtY.value = -50;
  // The first step enters the frame without moving. From then on x is 40, 80 and 120, so it passes
  // 100 at step 4 and not at step 3. At step 3 y is -60, below -50, while x is still 80, so the
  // jump comes before the switch-off.
  struct Case {
    const char* name;
    std::vector<StageConditionPlan> conditions;
    int steps;
    Expect after;
  } cases[] = {
      {"x past the value switches off", {offAtX, inert}, 4, {0, 0}},
      {"x not yet past", {offAtX, inert}, 3, {2, 0}},
      {"y below the value jumps", {jumpAtY, offAtX}, 3, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer.conditions = c.conditions;
    plan.layers = {layer};
    plan.spriteCut = SpriteCut();
    Build(plan);
    for (int i = 0; i < c.steps; ++i) Step();
    EXPECT_EQ(StageLayers[0].state, c.after.state);
    if (c.after.state) EXPECT_EQ(StageLayers[0].frame, c.after.frame);
  }
}

TEST_F(StageTest, PassesStandStillWhileStopped) {
  StageDatPlan plan;
  plan.layers = {Layer({Frame(10, 6)})};
  plan.spriteCut = SpriteCut();
  const testsupport::StageInfoPlan rain = Rain();
  // Layers and falling objects share the pause, the freeze and the slow-motion skip, but the stage
  // freeze timer holds only the layers. Under slow motion the passes run on frames divisible by 3,
  // so frame 1 is skipped and frame 3 runs.
  struct Case {
    const char* name;
    uint8_t paused;
    int32_t freeze, stageFreeze;
    int16_t slow;
    int32_t frame;
    bool layersMove, dropsMove;
  } cases[] = {
      {"running", 0, 0, 0, 0, 0, true, true},
      {"paused", 1, 0, 0, 0, 0, false, false},
      {"frozen", 0, 1, 0, 0, 0, false, false},
      {"stage freeze timer", 0, 0, 180, 0, 0, false, true},
      {"slow-motion skip frame", 0, 0, 0, 5, 1, false, false},
      {"slow-motion frame that runs", 0, 0, 0, 5, 3, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(plan, rain);
    Paused = c.paused;
    Freeze = c.freeze;
    StageFreezeTimer = c.stageFreeze;
    SlowMotion = c.slow;
    BattleFrame = c.frame;
    const float y = DropObjs[0].y;
    Step();
    UpdateDropObjects();
    EXPECT_EQ(StageLayers[0].frameTimer, c.layersMove ? 1 : 0);
    EXPECT_EQ(StageLayers[0].state, c.layersMove ? 2 : 1);
    EXPECT_EQ(DropObjs[0].y != y, c.dropsMove);
    // Cleared inside the loop, since a stop left over from one row would also hold the next.
    Paused = 0;
    Freeze = StageFreezeTimer = 0;
    SlowMotion = 0;
    BattleFrame = 0;
  }
}

TEST_F(StageTest, FallingObjectsRecycle) {
  StageDatPlan plan;
  plan.layers = {Layer({Frame(10, 6)})};
  plan.spriteCut = SpriteCut();
  testsupport::StageInfoPlan petals = Petals(4, 3, 2);
  Build(plan, petals);
  for (int i = 0; i < DropObjCount; ++i) {
    EXPECT_GE(DropObjs[i].x, -512);
    EXPECT_LE(DropObjs[i].x, 512);
    EXPECT_LE(DropObjs[i].y, 0);
    EXPECT_GE(DropObjs[i].vy, 1);
    EXPECT_LT(DropObjs[i].pattern, 4);
    EXPECT_EQ(DropObjs[i].alpha, 255);
  }
  // Object 0 is put below the ground without any speed, so only the fade and the frame count can
  // change it. Alpha 20 drops to 4, and the next 16 would take it under 0, which brings the object
  // back at the top with full alpha.
  DropObj& d = DropObjs[0];
  d.y = 10;
  d.vx = d.vy = 0;
  d.alpha = 20;
  UpdateDropObjects();
  EXPECT_EQ(d.alpha, 4) << "below y 0 it fades by 16";
  EXPECT_EQ(d.frame, 0);
  UpdateDropObjects();
  EXPECT_EQ(d.alpha, 255) << "faded out: it comes back";
  EXPECT_FLOAT_EQ(d.y, -1024);
  EXPECT_EQ(d.frame, 1) << "a frame every 2 updates";
  for (int i = 0; i < 4; ++i) UpdateDropObjects();
  EXPECT_EQ(d.frame, 0) << "three frames, then the first again";

  Build(plan, Rain(20));
  EXPECT_EQ(DropObjCount, 20);
  DropObj& r = DropObjs[3];
  EXPECT_GT(r.vy, 0) << "heading down";
  // Rain has no fade: one update from here sends the drop straight back to the top.
  r.y = 60;
  r.vy = 5;
  UpdateDropObjects();
  EXPECT_FLOAT_EQ(r.y, -1024);
  EXPECT_GE(r.x, -512);
  EXPECT_LE(r.x, 612);

  // Pattern count 0: the low value, the draw still made.
  petals.patterns = 0;
  Build(plan, petals);
  for (int i = 0; i < DropObjCount; ++i) EXPECT_EQ(DropObjs[i].pattern, 0);
}

class HeatBlur : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // The blur follows the circuit mode of a fighter, and an empty slot wouldn't count, so slot 0
    // is marked as in use.
    PlayerSlots[0].active = 1;
    JudgeState = 0;
  }
  void TearDown() override {
    PlayerSlots[0].active = 0;
    PlayerSlots[0].object.circuitMode = CircuitMode::Normal;
    StageTest::TearDown();
  }
  static void Heat(bool on) { PlayerSlots[0].object.circuitMode = on ? CircuitMode::Heat : CircuitMode::Normal; }
};

TEST_F(HeatBlur, FadesInWobblesFadesOutAndRestarts) {
  StageDatPlan plan;
  plan.layers = {Layer({Frame(10, 6)})};
  plan.spriteCut = SpriteCut();
  Build(plan);
  EXPECT_EQ(StageBlurState, 0);
  EXPECT_EQ(DrawStageBlur(), 0.0f);
  Heat(true);
  // This update only switches to the fade in. The steps counted below start with the next one.
  UpdateStageBlur();
  EXPECT_EQ(StageBlurState, 1);
  int frames = 0;
  // The limit of 100 ends the loop if the state never changes, so a broken fade fails the count
  // instead of hanging.
  while (StageBlurState == 1 && frames < 100) {
    UpdateStageBlur();
    ++frames;
    if (StageBlurState == 1) EXPECT_NEAR(DrawStageBlur(), StageBlurProgress, 1e-6);
  }
  EXPECT_EQ(frames, 16) << "15 steps of 1/15, then the hold";
  EXPECT_EQ(StageBlurState, 100);
  float low = 1, high = 0;
  // Enough updates for the wobble to reach both ends, 0.005 either side of 0.02. The blur drawn
  // stays at full strength meanwhile.
  for (int i = 0; i < 300; ++i) {
    UpdateStageBlur();
    EXPECT_EQ(DrawStageBlur(), 1.0f);
    low = std::min(low, StageBlurWobble);
    high = std::max(high, StageBlurWobble);
  }
  EXPECT_NEAR(low, 0.015f, 1e-3);
  EXPECT_NEAR(high, 0.025f, 1e-3);
  Heat(false);
  UpdateStageBlur();
  EXPECT_EQ(StageBlurState, 255);
  frames = 0;
  while (StageBlurState == 255 && frames < 100) {
    UpdateStageBlur();
    ++frames;
  }
  EXPECT_EQ(frames, 31) << "30 steps of 1/30, then idle";
  EXPECT_EQ(StageBlurState, 0);

  // Heat again during the fade out starts the fade in again.
  Heat(true);
  UpdateStageBlur();
  // Twenty updates are more than the 16 the fade in needs, so the blur is in its hold when the
  // heat ends.
  for (int i = 0; i < 20; ++i) UpdateStageBlur();
  Heat(false);
  UpdateStageBlur();
  // The first update enters the fade out and this one moves it. The restart below must therefore
  // drop a partly faded value and begin at 0.
  UpdateStageBlur();
  ASSERT_EQ(StageBlurState, 255);
  Heat(true);
  UpdateStageBlur();
  EXPECT_EQ(StageBlurState, 1);
  EXPECT_EQ(StageBlurProgress, 0.0f);
  // Paused: nothing moves.
  Paused = 1;
  // The phase is compared exactly, because a paused update must leave it untouched.
  const float phase = StageBlurPhase;
  UpdateStageBlur();
  EXPECT_EQ(StageBlurPhase, phase);
}

}  // namespace
}  // namespace stagetest
