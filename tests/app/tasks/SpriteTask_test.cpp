/*
 * Checks easing curves, timeline lookup, angle and line helpers, and the stepping of sprite task
 * lists against worked values. The maths tests stand alone, while the list tests share the global
 * PauseTaskList, which AdvanceSpriteTasks and DestroySpriteTasks act on without taking a list. An
 * advance turns accumulated time into wantedSteps, and ticks run until stepsDone has caught up;
 * RunSpriteTaskTicks does only the second half, so a test can set wantedSteps by hand. The clock
 * tests replace the counter before the list is created, since its stopwatch reads that counter.
 */
#include "app/SpriteTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/Easing.h"
#include "host/clock.h"

namespace {

// ---- easing ----

TEST(Ease, ModesAtTheirKnownPoints) {
  // Mode 0 is linear, 1 slows down as 1 - (1 - t)^2, and 2 speeds up as t^2. Mode 3 speeds up,
  // then slows down: 2 * 0.25^2 = 0.125 at a quarter. Mode 4 does the reverse, slowing towards the
  // middle and speeding up after it: 0.5 + 0.5 * 0.5^2 = 0.625 at three quarters.
  const struct {
    int mode;
    float t, value;
  } cases[] = {
      {0, 0.3f, 0.3f},    {1, 0.5f, 0.75f},   {1, 0.0f, 0.0f},   {1, 1.0f, 1.0f},     {2, 0.5f, 0.25f},
      {3, 0.25f, 0.125f}, {3, 0.5f, 0.5f},    {3, 0.75f, 0.875f}, {3, 1.0f, 1.0f},    {4, 0.75f, 0.625f},
      {4, 0.25f, 0.375f}, {4, 0.5f, 0.5f},    {4, 1.0f, 1.0f},    {4, 0.0f, 0.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Ease(c.mode, c.t), c.value) << c.mode << " " << c.t;
}

// EaseValue numbers the curves one higher than Ease, so type 1 is mode 0. A type outside 1 to 5
// gives 1, a finished blend, whatever the time.
TEST(Ease, FrameBlendTypesAreTheSameCurvesFromOne) {
  for (int mode = 0; mode <= 4; ++mode) {
    // The step is 1/16, exact in binary, so the loop does reach 1.0.
    for (float t = 0.0f; t <= 1.0f; t += 0.0625f) EXPECT_EQ(EaseValue(mode + 1, t), Ease(mode, t));
  }
  for (int type : {0, 6, -1, 100}) EXPECT_EQ(EaseValue(type, 0.3f), 1.0f) << type;
}

TEST(Ease, CosineEaseIsHalfOneMinusCosine) {
  for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    EXPECT_NEAR(CosineEase(t), (1.0 - std::cos(3.14159265358979 * t)) / 2.0, 1e-6) << t;
  }
}

// ---- timeline ----

TEST(Timeline, SegmentTimeAndProgress) {
  // Two segments of 1 and 2 seconds, closed by the 0. At 2.0 the first segment takes 1 second,
  // leaving 1 of 2, so progress is 0.5. A time exactly on a boundary belongs to the next segment.
  // Times past the end, and times before the start, give the end of the last segment.
  const float durations[] = {1.0f, 2.0f, 0.0f};
  const struct {
    float start, current;
    int segment;
    float time, progress;
  } cases[] = {
      {0.0f, 0.5f, 0, 0.5f, 0.5f},  {0.0f, 1.0f, 1, 0.0f, 0.0f},  {0.0f, 2.0f, 1, 1.0f, 0.5f},
      {0.0f, 5.0f, 1, 2.0f, 1.0f},  {0.0f, 3.0f, 1, 2.0f, 1.0f},  {0.0f, -1.0f, 1, 2.0f, 1.0f},
      {10.0f, 10.5f, 0, 0.5f, 0.5f}, {10.0f, 9.0f, 1, 2.0f, 1.0f},
  };
  for (const auto& c : cases) {
    TimelineState s;
    s.startTime = c.start;
    s.currentTime = c.current;
    s.segment = 7;
    EvaluateTimeline(&s, durations);
    EXPECT_EQ(s.segment, c.segment) << c.start << " " << c.current;
    EXPECT_FLOAT_EQ(s.timeInSegment, c.time) << c.start << " " << c.current;
    EXPECT_FLOAT_EQ(s.progress, c.progress) << c.start << " " << c.current;
  }
}

TEST(Timeline, NegativeEndMarkerAndEmptyList) {
  const float endsNegative[] = {0.5f, -1.0f, 7.0f};
  TimelineState s;
  s.currentTime = 3.0f;
  EvaluateTimeline(&s, endsNegative);
  EXPECT_EQ(s.segment, 0);
  EXPECT_FLOAT_EQ(s.timeInSegment, 0.5f);
  EXPECT_FLOAT_EQ(s.progress, 1.0f);

  const float empty[] = {0.0f};
  TimelineState e;
  // An empty list has no last segment to hold, so the leftover segment 3 and progress 0.7 must
  // both be replaced by 0.
  e.currentTime = 1.0f;
  e.segment = 3;
  e.progress = 0.7f;
  EvaluateTimeline(&e, empty);
  EXPECT_EQ(e.segment, 0);
  EXPECT_EQ(e.timeInSegment, 0.0f);
  EXPECT_EQ(e.progress, 0.0f);
}

// ---- 2D helpers ----

TEST(Angles, VectorToAngle) {
  const struct {
    int x, y;
    float angle;
  } cases[] = {
      {0, 5, 90.0f},   {-3, 0, 180.0f}, {1, -1, 315.0f}, {0, 0, 0.0f},   {7, 0, 0.0f},
      {0, -2, 270.0f}, {1, 1, 45.0f},   {-1, 1, 135.0f}, {-1, -1, 225.0f},
  };
  for (const auto& c : cases) {
    float angle = -1.0f, elevation = -1.0f;
    VectorToAngle(c.x, c.y, &angle, &elevation);
    // Pi is taken as 3.1415 inside, so diagonals are off by a few thousandths.
    EXPECT_NEAR(angle, c.angle, 0.02f) << c.x << "," << c.y;
    EXPECT_EQ(elevation, 0.0f);
  }
  VectorToAngle(3, 4, nullptr, nullptr);  // either out may be null
}

TEST(Angles, VectorToTurns) {
  // Zero turns points along negative y and the value grows towards positive x: (4, 0) is a quarter
  // turn, (0, 2) half a turn. The zero vector has no direction and gives 0.
  const struct {
    float x, y, turns;
  } cases[] = {
      {1, -1, 0.125f}, {1, 1, 0.375f}, {-1, 1, 0.625f}, {-1, -1, 0.875f}, {0, -3, 0.0f},
      {0, 0, 0.0f},    {0, 2, 0.5f},   {4, 0, 0.25f},   {-4, 0, 0.75f},
  };
  for (const auto& c : cases) EXPECT_NEAR(VectorToTurns(c.x, c.y), c.turns, 1e-4f) << c.x << "," << c.y;
  for (float x = -3; x <= 3; x += 0.5f) {
    for (float y = -3; y <= 3; y += 0.5f) {
      float t = VectorToTurns(x, y);
      // The range is half open: a full turn must come out as 0, not 1.
      EXPECT_GE(t, 0.0f);
      EXPECT_LT(t, 1.0f);
    }
  }
}

TEST(Angles, PolarToXYReducesTheAngle) {
  const struct {
    int degrees, same;
  } cases[] = {{450, 90}, {-30, 330}, {360, 0}, {720 + 45, 45}, {-360, 0}};
  for (const auto& c : cases) {
    int x1, y1, x2, y2;
    PolarToXY(100, c.degrees, &x1, &y1);
    PolarToXY(100, c.same, &x2, &y2);
    EXPECT_EQ(x1, x2) << c.degrees;
    EXPECT_EQ(y1, y2) << c.degrees;
  }
  int x, y;
  // x takes the sine and y the cosine, so 90 degrees lies on x and 0 degrees on y.
  PolarToXY(100, 90, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 0);
  PolarToXY(100, 330, &x, &y);  // sin first, truncated
  EXPECT_EQ(x, -50);
  EXPECT_EQ(y, 86);
  PolarToXY(100, 0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 100);
}

TEST(Angles, TurnsToXYPointsUpAtZero) {
  const struct {
    float turns, x, y;
  } cases[] = {{0.0f, 0, -10}, {0.25f, 10, 0}, {0.5f, 0, 10}, {0.75f, -10, 0}};
  for (const auto& c : cases) {
    float x, y;
    TurnsToXY(10.0f, c.turns, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-4f) << c.turns;
    EXPECT_NEAR(y, c.y, 1e-4f) << c.turns;
  }
  // VectorToTurns is its inverse (up to the 3.1415 inside).
  for (float t = 0.05f; t < 1.0f; t += 0.1f) {
    float x, y;
    TurnsToXY(5.0f, t, &x, &y);
    // t stays between 0.05 and about 0.95, because near 0 a small rounding error could come back
    // as a value just under 1.
    EXPECT_NEAR(VectorToTurns(x, y), t, 2e-4f) << t;
  }
}

TEST(Distances, IntegerSquaresWithoutOverflow) {
  EXPECT_FLOAT_EQ(Distance(0, 0, 3, 4), 5.0f);
  EXPECT_FLOAT_EQ(Distance(-3, 2, 0, -2), 5.0f);
  // Two fighters 93440 world units apart: the squares pass 2^31.
  EXPECT_FLOAT_EQ(Distance(-46720, 0, 46720, 0), 93440.0f);
  // Both differences are 131072, or 2^17, and their squares of 2^34 would wrap to 0 in 32 bits.
  // The root of the sum, 2^35, is about 185363.8.
  EXPECT_NEAR(Distance(-65536, -65536, 65536, 65536), 185363.8f, 0.1f);
}

// The line comes back as a * x + b * y + c = 0 with (a, b) of length 1. Two equal points define no
// line, so the call returns -1 and leaves the outputs as they were.
TEST(Lines, LineThroughPoints) {
  float a = 9, b = 9, c = 9;
  EXPECT_EQ(LineThroughPoints(1, 1, 1, 1, &a, &b, &c), -1);
  EXPECT_EQ(a, 9.0f);  // untouched
  ASSERT_EQ(LineThroughPoints(0, 2, 4, 2, &a, &b, &c), 0);  // y = 2
  EXPECT_FLOAT_EQ(a, 0.0f);
  EXPECT_FLOAT_EQ(b, 1.0f);
  EXPECT_FLOAT_EQ(c, -2.0f);
  ASSERT_EQ(LineThroughPoints(1, 0, 4, 3, &a, &b, &c), 0);
  for (float x : {1.0f, 4.0f, -2.0f}) EXPECT_NEAR(a * x + b * (x - 1) + c, 0.0f, 1e-5f);
  EXPECT_NEAR(a * a + b * b, 1.0f, 1e-6f);
}

// The result is the number of points met, 1 for a touching line, or -1 when there are none or the
// two line points coincide. Points are stored as x, y pairs in the direction from the first line
// point to the second, so out needs room for four floats.
TEST(Lines, IntersectLineCircle) {
  float out[4] = {};
  // Horizontal line y = 0 through a circle at (5, 0) of radius 2, walked left to right.
  ASSERT_EQ(IntersectLineCircle(5, 0, 2, 0, 0, 1, 0, out), 2);
  EXPECT_NEAR(out[0], 3.0f, 1e-5f);
  EXPECT_NEAR(out[1], 0.0f, 1e-5f);
  EXPECT_NEAR(out[2], 7.0f, 1e-5f);
  EXPECT_NEAR(out[3], 0.0f, 1e-5f);
  // The same line walked right to left meets the far side first.
  ASSERT_EQ(IntersectLineCircle(5, 0, 2, 1, 0, 0, 0, out), 2);
  EXPECT_NEAR(out[0], 7.0f, 1e-5f);
  EXPECT_NEAR(out[2], 3.0f, 1e-5f);
  // The whole line counts, not only the segment; a line off the origin.
  ASSERT_EQ(IntersectLineCircle(10, 10, 5, 0, 10, 1, 10, out), 2);
  EXPECT_NEAR(out[0], 5.0f, 1e-4f);
  EXPECT_NEAR(out[1], 10.0f, 1e-4f);
  EXPECT_NEAR(out[2], 15.0f, 1e-4f);
  // A vertical line x = 3 touching a circle at (5, 1) of radius 2.
  ASSERT_EQ(IntersectLineCircle(5, 1, 2, 3, 0, 3, 1, out), 1);
  EXPECT_NEAR(out[0], 3.0f, 1e-5f);
  EXPECT_NEAR(out[1], 1.0f, 1e-5f);
  EXPECT_EQ(IntersectLineCircle(5, 5, 1, 0, 0, 1, 0, out), -1);  // misses
  EXPECT_EQ(IntersectLineCircle(5, 5, 1, 2, 2, 2, 2, out), -1);  // degenerate
}

// ---- tasks and lists ----

int CountTick(SpriteTask* t) {
  ++t->frameCount;
  ++t->userWords[0];
  return 0;
}

std::vector<int>* destroyed = nullptr;
// A destroy callback owns the task it is given: it must read what it needs first, then delete the
// task itself.
int RecordDestroy(SpriteTask* t) {
  destroyed->push_back(static_cast<int>(t->userWord0));
  delete t;
  return 0;
}

// Installs a list as PauseTaskList (and optionally TitleTaskList) and destroys it.
class TaskListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list = CreateSpriteTaskList();
    ASSERT_NE(list, nullptr);
    PauseTaskList = list;
  }
  // Destroys whatever PauseTaskList points to, so a test that swaps the list must put it back.
  // TitleTaskList is only cleared, since it points to the same list and destroying it too would
  // free that twice.
  void TearDown() override {
    if (PauseTaskList) DestroySpriteTasks();
    PauseTaskList = nullptr;
    TitleTaskList = nullptr;
  }
  SpriteTask* AddTicking() {
    SpriteTask* t = new SpriteTask;
    t->tick = CountTick;
    EXPECT_EQ(AddSpriteTask(list, t), 1);
    return t;
  }
  SpriteTaskList* list = nullptr;
};

// A negative speed adds one fixed step a call without needing the clock to move. The fifth sum
// falls just short of five steps, so nothing runs; the eighth call catches up and runs two.
TEST_F(TaskListTest, NegativeSpeedStepsFromFloatAccumulatedTime) {
  SpriteTask* t = AddTicking();
  const int wanted[] = {1, 2, 3, 4, 4, 5, 6, 8};  // the float sum lags, then catches up
  for (int w : wanted) {
    EXPECT_EQ(AdvanceSpriteTasks(-1.0f), 1);
    EXPECT_EQ(list->wantedSteps, w);
    EXPECT_EQ(list->stepsDone, w);
    EXPECT_EQ(t->userWords[0], w);
  }
}

TEST_F(TaskListTest, ListsWithoutTicksStillCountSteps) {
  list->tasks->Push(new SpriteTask);  // no tick callback
  list->wantedSteps = 5;
  RunSpriteTaskTicks(list);
  EXPECT_EQ(list->stepsDone, 5);
  SpriteTaskList* empty = CreateSpriteTaskList();
  empty->wantedSteps = 3;
  RunSpriteTaskTicks(empty);
  EXPECT_EQ(empty->stepsDone, 3);
  // DestroySpriteTasks only reaches the list in PauseTaskList, so the second list is swapped in to
  // be destroyed.
  PauseTaskList = empty;
  EXPECT_EQ(DestroySpriteTasks(), 1);
  PauseTaskList = list;
}

TEST_F(TaskListTest, ZeroSpeedAddsNoTime) {
  AddTicking();
  AdvanceSpriteTasks(-1.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AdvanceSpriteTasks(0.0f), 1);
  EXPECT_EQ(list->stepsDone, 1);
  EXPECT_FLOAT_EQ(list->accumulatedSeconds, kSpriteTaskStepSeconds);
}

TEST_F(TaskListTest, TicksRunInListOrder) {
  // Static, because a lambda that captures nothing can still use it, and only such a lambda
  // converts to a plain function pointer.
  static std::vector<int> order;
  order.clear();
  auto tick = [](SpriteTask* t) {
    order.push_back(static_cast<int>(t->userWord1));
    return 0;
  };
  for (int i = 0; i < 3; ++i) {
    SpriteTask* t = new SpriteTask;
    t->userWord1 = i;
    t->tick = tick;
    AddSpriteTask(list, t);
  }
  list->wantedSteps = 2;
  RunSpriteTaskTicks(list);
  // One step runs through all the tasks before the next begins; finishing a task's steps first
  // would give 0, 0, 1, 1, 2, 2.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

// A counter the test moves by hand: 6000 counts a second, 100 a 1/60 s frame.
int64_t fakeCounter = 0;
int64_t FakeCounter() { return fakeCounter; }

class TaskClockTest : public TaskListTest {
 protected:
  void SetUp() override {
    fakeCounter = 1000;
    host::SetCounterSource(FakeCounter, 6000);
    TaskListTest::SetUp();  // the list's stopwatch reads the fake counter
  }
  void TearDown() override {
    TaskListTest::TearDown();
    host::SetCounterSource(nullptr, 0);
  }
};

TEST_F(TaskClockTest, PositiveSpeedSteps60TimesASecondWhateverTheFrameRate) {
  SpriteTask* t = AddTicking();
  // A screen at 30 frames a second: two steps a frame.
  for (int frame = 1; frame <= 30; ++frame) {
    // 200 counts at 6000 a second are 1/30 s, or two steps. The later loops add 50 counts, half a
    // step, and 100 counts doubled by the speed, two steps.
    fakeCounter += 200;
    AdvanceSpriteTasks(1.0f);
  }
  EXPECT_EQ(t->userWords[0], 60);
  // At 120 frames a second: one step every second frame.
  int before = list->stepsDone;
  for (int frame = 0; frame < 120; ++frame) {
    fakeCounter += 50;
    AdvanceSpriteTasks(1.0f);
  }
  EXPECT_NEAR(list->stepsDone - before, 60, 1);
  // Speed scales the time.
  before = list->stepsDone;
  for (int frame = 0; frame < 60; ++frame) {
    fakeCounter += 100;
    AdvanceSpriteTasks(2.0f);
  }
  EXPECT_NEAR(list->stepsDone - before, 120, 1);
}

TEST_F(TaskClockTest, ResetClockZeroesTheCounts) {
  AddTicking();
  // 650 counts make 6.5 steps, of which 6 run. The reset must drop the remaining half as well as
  // the 600 counts added next.
  fakeCounter += 650;
  AdvanceSpriteTasks(1.0f);
  EXPECT_EQ(list->stepsDone, 6);
  list->leadSeconds = 3.0f;
  fakeCounter += 600;
  ResetSpriteTaskClock(list);
  EXPECT_EQ(list->stepsDone, 0);
  EXPECT_EQ(list->wantedSteps, 0);
  EXPECT_EQ(list->accumulatedSeconds, 0.0f);
  EXPECT_EQ(list->leadSeconds, 0.0f);
  AdvanceSpriteTasks(1.0f);  // the time before the reset is gone
  EXPECT_EQ(list->stepsDone, 0);
}

TEST_F(TaskListTest, FastForwardRunsTheTitleToStep2200) {
  SpriteTask* t = AddTicking();
  TitleTaskList = list;
  list->wantedSteps = 7;
  RunSpriteTaskTicks(list);
  // Seven steps are already done, so only the missing 2193 run, giving 2200 ticks in total.
  FastForwardTitleTasks();
  EXPECT_EQ(t->userWords[0], 2200);
  EXPECT_EQ(list->stepsDone, 2200);
  EXPECT_EQ(list->wantedSteps, 2200);
  EXPECT_FLOAT_EQ(list->leadSeconds, kTitleFastForwardLead);
  EXPECT_EQ(list->accumulatedSeconds, 0.0f);
  // Later advances count on from the lead: the first adds up to 2200 again, the
  // next reaches 2201.
  AdvanceSpriteTasks(-1.0f);
  EXPECT_EQ(t->userWords[0], 2200);
  AdvanceSpriteTasks(-1.0f);
  EXPECT_EQ(t->userWords[0], 2201);
}

TEST_F(TaskListTest, FastForwardPastTheEndRunsNothing) {
  SpriteTask* t = AddTicking();
  TitleTaskList = list;
  list->wantedSteps = 2500;
  RunSpriteTaskTicks(list);
  FastForwardTitleTasks();
  EXPECT_EQ(t->userWords[0], 2500);
  EXPECT_EQ(list->stepsDone, 2500);
}

TEST(TaskListNull, CallsOnMissingListsDoNothing) {
  PauseTaskList = nullptr;
  TitleTaskList = nullptr;
  EXPECT_EQ(AdvanceSpriteTasks(-1.0f), 0);
  EXPECT_EQ(DestroySpriteTasks(), 0);
  FastForwardTitleTasks();
  DrawSpriteTasks();
  RunSpriteTaskTicks(nullptr);
  EXPECT_EQ(AddSpriteTask(nullptr, nullptr), 0);
}

TEST_F(TaskListTest, DestroyUsesEachTasksDestroyCallbackElseDeletes) {
  std::vector<int> seen;
  destroyed = &seen;
  for (int i = 0; i < 4; ++i) {
    SpriteTask* t = new SpriteTask;
    t->userWord0 = i;
    if (i % 2 == 0) t->destroy = RecordDestroy;  // the others are deleted by the list
    AddSpriteTask(list, t);
  }
  EXPECT_EQ(DestroySpriteTasks(), 1);
  // Left set, the pointer would make TearDown destroy the same list again.
  PauseTaskList = nullptr;  // the caller clears the pointer
  EXPECT_EQ(seen, (std::vector<int>{0, 2}));
  destroyed = nullptr;
}

// The limit is a minimum: 10 and 12 frames both pass a limit of 10. A change restarts frameCount
// at 0, while a refused one leaves state and count alone, so the call can be repeated.
TEST(TaskState, SetTaskStateAfter) {
  SpriteTask t;
  t.state = 3;
  t.frameCount = 9;
  EXPECT_EQ(SetTaskStateAfter(&t, 4, 10), 0);
  EXPECT_EQ(t.state, 3);
  EXPECT_EQ(t.frameCount, 9);
  t.frameCount = 10;
  EXPECT_EQ(SetTaskStateAfter(&t, 4, 10), 1);
  EXPECT_EQ(t.state, 4);
  EXPECT_EQ(t.frameCount, 0);
  t.frameCount = 12;
  EXPECT_EQ(SetTaskStateAfter(&t, 5, 10), 1);
  EXPECT_EQ(t.state, 5);
}

}  // namespace
