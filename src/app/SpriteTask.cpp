/*
 * Runs sprite tasks in fixed time steps, draws them, and supplies timeline, angle and line
 * helpers. Elapsed time is turned into a total of wanted steps, and RunSpriteTaskTicks ticks the
 * tasks until the steps done catch up, so game speed does not depend on the frame rate. Advancing,
 * drawing and destroying work on PauseTaskList, while the fast-forward works on TitleTaskList. The
 * helpers keep no state.
 */
#include "app/SpriteTask.h"

#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"

#include <cmath>
#include <new>

SpriteTaskList* PauseTaskList = nullptr;
SpriteTaskList* TitleTaskList = nullptr;

SpriteTaskList* CreateSpriteTaskList() {
  SpriteTaskList* list = new (std::nothrow) SpriteTaskList;
  if (!list) return nullptr;
  list->tasks = new (std::nothrow) DynArray;
  list->stopwatch = new (std::nothrow) Timer;
  // Deleting a null pointer does nothing, so one branch serves whichever allocation failed.
  if (!list->tasks || !list->stopwatch) {
    delete list->tasks;
    delete list->stopwatch;
    delete list;
    return nullptr;
  }
  list->tasks->pointerMode = 1;
  list->tasks->elemSize = sizeof(SpriteTask*);
  ResetSpriteTaskClock(list);
  return list;
}

// DestroySpriteTasks later frees a pause-list task with delete unless it has a destroy handler, so
// a task without one must come from new.
int AddSpriteTask(SpriteTaskList* list, SpriteTask* task) {
  if (!list || !list->tasks || !task) return 0;
  return host::Succeeded(list->tasks->Push(task)) ? 1 : 0;
}

void ResetSpriteTaskClock(SpriteTaskList* list) {
  if (!list) return;
  if (list->stopwatch) list->stopwatch->Restart();
  // Both step counts are totals since the reset, so they have to be cleared together with the time
  // they are derived from.
  list->stepsDone = 0;
  list->leadSeconds = 0.0f;
  list->accumulatedSeconds = 0.0f;
  list->wantedSteps = 0;
}

namespace {
SpriteTask* TaskAt(const SpriteTaskList* list, unsigned i) {
  return static_cast<SpriteTask*>(list->tasks->PointerAt(i));
}
}  // namespace

int DestroySpriteTasks() {
  SpriteTaskList* list = PauseTaskList;
  if (!list) return 0;
  if (list->tasks) {
    for (unsigned i = 0; i < list->tasks->count; ++i) {
      SpriteTask* task = TaskAt(list, i);
      if (!task) continue;
      // A destroy handler takes over freeing the task; it is not deleted here as well.
      if (task->destroy) {
        task->destroy(task);
      } else {
        delete task;
      }
    }
    DeleteDynArray(list->tasks);
  }
  delete list->stopwatch;
  delete list;
  return 1;
}

void RunSpriteTaskTicks(SpriteTaskList* list) {
  if (!list) return;
  // stepsDone goes up after the whole list has ticked, so a task added during a tick already runs
  // in that same step.
  while (list->stepsDone < list->wantedSteps) {
    // The count is read again on every pass: a tick may add tasks.
    for (unsigned i = 0; list->tasks && i < list->tasks->count; ++i) {
      SpriteTask* task = TaskAt(list, i);
      if (task && task->tick) task->tick(task);
    }
    ++list->stepsDone;
  }
}

namespace {
// Whole steps in the list's time so far, the sum and quotient taken in double.
int WantedSteps(const SpriteTaskList* list) {
  double seconds = static_cast<double>(list->accumulatedSeconds) + static_cast<double>(list->leadSeconds);
  double steps = seconds / static_cast<double>(kSpriteTaskStepSeconds);
  // Converting a double outside the int range is undefined, hence the limits on both sides.
  if (!(steps < 2147483647.0)) return 2147483647;  // also NaN
  if (steps < -2147483647.0) return -2147483647;
  // The fraction is cut off but stays in the accumulated time: 2.5 steps give 2 now, and the half
  // counts next time.
  return static_cast<int>(steps);
}
}  // namespace

int AdvanceSpriteTasks(float speed) {
  SpriteTaskList* list = PauseTaskList;
  if (!list) return 0;
  // A negative speed adds one step's time whatever the clock says, and zero adds none. A positive
  // one scales real time: 0.5 over 0.1 seconds adds 0.05.
  if (speed < 0.0f) {
    list->accumulatedSeconds += kSpriteTaskStepSeconds;
  } else if (speed > 0.0f) {
    float elapsed = list->stopwatch ? static_cast<float>(list->stopwatch->Elapsed()) : 0.0f;
    list->accumulatedSeconds += speed * elapsed;
  }
  // Restarted at speed 0 too, so time spent standing still is not added once the speed rises
  // again.
  if (list->stopwatch) list->stopwatch->Restart();
  list->wantedSteps = WantedSteps(list);
  RunSpriteTaskTicks(list);
  return 1;
}

void FastForwardTitleTasks() {
  SpriteTaskList* list = TitleTaskList;
  if (!list) return;
  list->leadSeconds = kTitleFastForwardLead;
  list->accumulatedSeconds = 0.0f;
  if (list->stopwatch) list->stopwatch->Restart();
  // This is a total, not an addition: steps already done count towards it, and a list that is past
  // it does not tick.
  list->wantedSteps = kTitleFastForwardSteps;
  RunSpriteTaskTicks(list);
}

void DrawSpriteTasks() {
  SpriteTaskList* list = PauseTaskList;
  if (!list || !list->tasks) return;
  for (unsigned i = 0; i < list->tasks->count; ++i) {
    SpriteTask* task = TaskAt(list, i);
    if (!task) continue;
    // A task's own draw handler is called even when the task is not visible; only the default
    // drawing checks that.
    if (task->draw) {
      task->draw(task);
    } else {
      DrawSpriteTaskDefault(task);
    }
  }
}

int DrawSpriteTaskDefault(SpriteTask* task) {
  if (!task || !task->visible) return 0;
  CurrentBlendMode = task->blend;
  CurrentTextureFilter = 2;
  int width = static_cast<int>(static_cast<float>(task->width) * task->scaleX);
  int height = static_cast<int>(static_cast<float>(task->height) * task->scaleY);
  // The pivot is scaled along with the picture, so it stays at the task's position: x 100, pivot
  // 32 and scale 2 give left 36.
  int left = task->x - static_cast<int>(static_cast<float>(task->pivotX) * task->scaleX);
  int top = task->y - static_cast<int>(static_cast<float>(task->pivotY) * task->scaleY);
  // A flipped picture starts at source column 256 with a negative width, whatever its own width:
  // 64 wide goes from 256 back to 192.
  int sourceX = task->flip ? 256 : 0;
  int sourceWidth = task->flip ? -task->width : task->width;
  int submitted = SubmitSprite(nullptr, task->texture, left, top, width, height, sourceX, 0, sourceWidth, task->height,
                               task->colour, 0, task->layer);
  // The filter is put back to 1 for later drawing; the blend mode stays as this task set it.
  CurrentTextureFilter = 1;
  return submitted;
}

// frameCount is only compared and cleared here, so the task's own code has to raise it. Clearing
// it lets the new state count from 0.
int SetTaskStateAfter(SpriteTask* task, int newState, int count) {
  if (!task || task->frameCount < count) return 0;
  task->state = newState;
  task->frameCount = 0;
  return 1;
}

// ---- timeline and easing ----

void EvaluateTimeline(TimelineState* state, const float* durations) {
  if (!state) return;
  state->segment = 0;
  state->timeInSegment = 0.0f;
  state->progress = 0.0f;
  if (!durations) return;
  float a = state->startTime;
  float current = state->currentTime;
  int i = 0;
  // The first duration that is not positive ends the list. With start 5, durations 10, 20, 0 and
  // current time 20, the second segment runs from 15 to 35, giving segment 1, time 5 and progress
  // 0.25.
  for (; durations[i] > 0.0f; ++i) {
    float d = durations[i];
    if (current >= a && current < a + d) {
      state->segment = i;
      state->timeInSegment = current - a;
      state->progress = (current - a) / d;
      return;
    }
    a += d;
  }
  // No segment matched: a time past the end, or one before startTime, gives the last segment as
  // complete. An empty list leaves the zeros.
  if (i > 0) {
    state->segment = i - 1;
    state->timeInSegment = durations[i - 1];
    state->progress = 1.0f;
  }
}

// Slow at both ends: 0 gives 0, 0.5 gives 0.5 and 1 gives 1. The input is not clamped, and beyond
// 1 the curve falls again.
float CosineEase(float t) {
  return static_cast<float>((std::cos((180.0 * t + 180.0) * 3.14159265 / 180.0) + 1.0) * 0.5);
}

// ---- 2D helpers ----

void VectorToAngle(int x, int y, float* angle, float* elevation) {
  float result;
  if (y == 0) {
    result = x >= 0 ? 0.0f : 180.0f;
  } else if (x == 0) {
    result = y > 0 ? 90.0f : 270.0f;
  } else {
    double dx = x, dy = y;
    double length = std::sqrt(dx * dx + dy * dy);
    double h = std::atan((dy / length) / (dx / length)) / 3.1415 * 0.5;
    // The arc tangent covers only half a turn, so the signs pick the quadrant. (-1, 1) gives
    // -0.125, plus 0.5 makes about 135 degrees; (1, -1) gives -0.125, plus 1 makes about 315.
    if ((h >= 0 && y < 0) || (h < 0 && y >= 0)) {
      h += 0.5;
    } else if (h < 0 && y < 0) {
      h += 1.0;
    }
    result = static_cast<float>(h * 360.0);
  }
  if (angle) *angle = result;
  // The arc tangent of 0 over the x share: 0 whenever x is not 0, and taken as 0
  // for x = 0 too.
  if (elevation) *elevation = 0.0f;
}

// Degree 0 points along positive y and 90 along positive x, whereas VectorToAngle measures from
// positive x, so the two are not inverses. Results are cut towards zero.
void PolarToXY(int length, int degrees, int* outX, int* outY) {
  if (degrees >= 360) degrees %= 360;
  if (degrees < 0) degrees += 360;
  float r = static_cast<float>(degrees) * 0.017453292f;
  float fx = std::sin(r) * static_cast<float>(length);
  float fy = static_cast<float>(length) * std::cos(r);
  if (outX) *outX = static_cast<int>(fx);
  if (outY) *outY = static_cast<int>(fy);
}

// Turn 0 points to negative y and 0.25 to positive x, the same convention as VectorToTurns.
void TurnsToXY(float length, float turns, float* x, float* y) {
  float r = 2.0f * 3.14159265f * turns;
  if (x) *x = length * std::sin(r);
  if (y) *y = -length * std::cos(r);
}

float VectorToTurns(float x, float y) {
  if (x == 0.0f) return y <= 0.0f ? 0.0f : 0.5f;
  if (y == 0.0f) return x >= 0.0f ? 0.25f : 0.75f;
  double dx = x, dy = y;
  // The arc cosine gives 0 to half a turn from the x axis, and the sign of y chooses the side. For
  // (1, -1), 0.125 becomes 0.875, plus 0.25 is 1.125, which wraps to about 0.125.
  double d = std::acos(dx / std::sqrt(dx * dx + dy * dy)) / 3.1415 * 0.5;
  double turns = (y < 0.0f ? 1.0 - d : d) + 0.25;
  if (turns >= 1.0) turns -= 1.0;
  return static_cast<float>(turns);
}

float Distance(int x1, int y1, int x2, int y2) {
  // 64-bit sums: battle distances square past 32 bits.
  int64_t dx = static_cast<int64_t>(x1) - x2;
  int64_t dy = static_cast<int64_t>(y1) - y2;
  return static_cast<float>(std::sqrt(static_cast<double>(dy * dy + dx * dx)));
}

// Gives a x + b y + c = 0 with a unit normal, so putting in a point yields its signed distance.
// Through (0, 5) and (10, 5) b is 1 and c is -5. Points that almost coincide return -1 and leave
// the outputs alone.
int LineThroughPoints(float x1, float y1, float x2, float y2, float* a, float* b, float* c) {
  double dx = static_cast<double>(x2) - x1;
  double dy = static_cast<double>(y2) - y1;
  double square = dx * dx + dy * dy;
  if (square < 1e-15) return -1;
  double length = std::sqrt(square);
  if (a) *a = static_cast<float>(-dy / length);
  if (b) *b = static_cast<float>(dx / length);
  if (c) *c = static_cast<float>((static_cast<double>(x1) * y2 - static_cast<double>(x2) * y1) / length);
  return 0;
}

// Treats the line as endless, so hits may lie outside the two points. Returns 2 for a crossing, 1
// for a touch, which fills only the first pair of `out`, and -1 for a miss or for points that
// almost coincide.
int IntersectLineCircle(float cx, float cy, float radius, float x1, float y1, float x2, float y2, float out[4]) {
  double dx = static_cast<double>(x2) - x1;
  double dy = static_cast<double>(y2) - y1;
  double square = dx * dx + dy * dy;
  if (square < 1e-15) return -1;
  double length = std::sqrt(square);
  // The line A x + B y + C = 0 with unit normal (A, B); direction D = (B, -A).
  double a = -dy / length, b = dx / length;
  double c = (static_cast<double>(x1) * y2 - static_cast<double>(x2) * y1) / length;
  double ux = dx / length, uy = dy / length;
  double fx = -a * c, fy = -b * c;  // the foot point nearest the origin
  double distance = a * cx + b * cy + c;
  // The square of half the chord. Radius 5 around the origin and the line y = 3 give 25 - 9 = 16,
  // so the hits lie 4 either side, at (-4, 3) and (4, 3).
  double disc = static_cast<double>(radius) * radius - distance * distance;
  if (disc < -1e-15) return -1;
  // How far the point nearest the circle's centre lies along the line from the foot point.
  double p = (cx - fx) * ux + (cy - fy) * uy;
  if (disc < 1e-15) {
    if (out) {
      out[0] = static_cast<float>(fx + p * ux);
      out[1] = static_cast<float>(fy + p * uy);
    }
    return 1;
  }
  double s = std::sqrt(disc);
  if (out) {
    // The hit nearer the first point's end of the line comes first, as s is subtracted along the
    // direction from point 1 to point 2.
    out[0] = static_cast<float>(fx + (p - s) * ux);
    out[1] = static_cast<float>(fy + (p - s) * uy);
    out[2] = static_cast<float>(fx + (p + s) * ux);
    out[3] = static_cast<float>(fy + (p + s) * uy);
  }
  return 2;
}
