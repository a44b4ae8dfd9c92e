#pragma once
// Sprite tasks: small animated sprite records with their own tick, draw and destroy
// callbacks, kept in a list that is stepped in fixed 1/60 s steps of accumulated
// time however fast the screen's own frames run. Also the timeline cursor, the
// cosine ease and the small 2D helpers of the screens and the battle.
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
#include "app/Easing.h"

struct SpriteTask;
// Tick, draw and destroy callbacks; the result is not used by the list.
using SpriteTaskCallback = int (*)(SpriteTask* task);

// Made with new by the screen that owns it; the list calls into it and, for a task
// without a destroy callback, deletes it when the list is destroyed.
struct SpriteTask {
  intptr_t userWord0 = 0;  // owned by the screen
  int state = 0;
  int frameCount = 0;
  intptr_t userWord1 = 0;  // owned by the screen
  uint8_t visible = 0;
  int x = 0, y = 0;  // where the pivot is drawn
  int pivotX = 0, pivotY = 0;
  int width = 0, height = 0;  // source size in texels
  float scaleX = 1.0f, scaleY = 1.0f;
  uint32_t colour = 0xFFFFFFFFu;
  int layer = 0;
  uint8_t blend = 1;  // BlendMode
  uint8_t flip = 0;   // mirrored from source x 256
  TextureHandle texture = nullptr;
  intptr_t userWords[10] = {};  // owned by the screen
  SpriteTaskCallback tick = nullptr;
  SpriteTaskCallback draw = nullptr;
  SpriteTaskCallback destroy = nullptr;
};

struct SpriteTaskList {
  int stepsDone = 0;
  float leadSeconds = 0.0f;  // counted before the list's own clock (fast-forward)
  float accumulatedSeconds = 0.0f;
  int wantedSteps = 0;
  DynArray* tasks = nullptr;  // SpriteTask pointers, run-time family
  Timer* stopwatch = nullptr;
};

// One step of the lists, in seconds.
constexpr float kSpriteTaskStepSeconds = 0.016666668f;
// The title's fast-forward: its animation's end state.
constexpr float kTitleFastForwardLead = 36.666668f;
constexpr int kTitleFastForwardSteps = 2200;

// The pause menu's list (null while no pause menu is open) and the title's list,
// which nothing sets.
extern SpriteTaskList* PauseTaskList;
extern SpriteTaskList* TitleTaskList;

// An empty list with a new stopwatch and a reset clock; null when out of memory.
SpriteTaskList* CreateSpriteTaskList();
// Appends a task (stepped and drawn in the order added); 1 on success, 0 for a null
// list or task or when the array cannot grow.
int AddSpriteTask(SpriteTaskList* list, SpriteTask* task);
void ResetSpriteTaskClock(SpriteTaskList* list);
// Destroys PauseTaskList with its tasks (destroy callback, else delete); the caller
// clears the pointer. 0 when there is no list, else 1.
int DestroySpriteTasks();
// Runs the steps still wanted: each calls every task's tick once in list order.
void RunSpriteTaskTicks(SpriteTaskList* list);
// Advances PauseTaskList: speed < 0 one step exactly, speed > 0 that many times the
// seconds since the last advance, 0 no time. 0 when there is no list, else 1.
int AdvanceSpriteTasks(float speed);
// Runs TitleTaskList's tasks up to step 2200 at once; nothing without the list.
void FastForwardTitleTasks();
// Draws PauseTaskList's tasks in list order (draw callback, else the default).
void DrawSpriteTasks();
// One sprite of the task on the DefaultDrawList; 0 for an invisible task.
int DrawSpriteTaskDefault(SpriteTask* task);
// When the task's frame counter has reached `count`: the state becomes `newState`,
// the counter 0 and the result 1; otherwise 0.
int SetTaskStateAfter(SpriteTask* task, int newState, int count);

// A cursor over segment durations (ended by a value of 0 or less).
struct TimelineState {
  float startTime = 0.0f;
  float currentTime = 0.0f;
  int segment = 0;
  float timeInSegment = 0.0f;
  float progress = 0.0f;  // 0 to 1 within the segment
};
// Fills the results for the state's current time; past the end (or before the
// start) the last segment, at its full duration, progress 1.
void EvaluateTimeline(TimelineState* state, const float* durations);
// (1 - cos(pi t)) / 2.
float CosineEase(float t);

// Heading of (x, y) in degrees, 0 along +x growing towards +y (screen y down), in
// [0, 360); the elevation is 0. Either out may be null.
void VectorToAngle(int x, int y, float* angle, float* elevation);
// outX = trunc(sin r x length), outY = trunc(length x cos r) of the angle in degrees
// (360 and more reduced, negative once raised by 360).
void PolarToXY(int length, int degrees, int* outX, int* outY);
// x = length sin(2 pi turns), y = -length cos(2 pi turns): 0 turns up, 0.25 right.
void TurnsToXY(float length, float turns, float* x, float* y);
// Turns in [0, 1), clockwise from up.
float VectorToTurns(float x, float y);
float Distance(int x1, int y1, int x2, int y2);
// The line A x + B y + C = 0 through the two points with (A, B) of unit length; -1
// for a degenerate segment, else 0.
int LineThroughPoints(float x1, float y1, float x2, float y2, float* a, float* b, float* c);
// Intersections of the whole line through the segment with the circle: -1 for a
// degenerate segment or no intersection, 1 touching (point in out[0], out[1]), 2
// crossing (the point earlier along the direction from the first point first).
int IntersectLineCircle(float cx, float cy, float radius, float x1, float y1, float x2, float y2, float out[4]);
