/*
 * Plays the current pattern on a background thread. StartPlayback sets the state and launches Run,
 * which sets up the loop counter and then calls PlaybackTick once per tick under PlaybackLock. A
 * tick steps the shared PlaybackState, draws the frame into the preview slot and copies that slot
 * to the dialog. StopPlayback only clears the active flag; the thread sees it on its next pass,
 * asks for a repaint and ends.
 */
#include "editor/Playback.h"

#include <thread>

#include "editor/EditorGraphics.h"
#include "editor/FramePreview.h"
#include "editor/SurfaceSlots.h"
#include "host/clock.h"

namespace editor {

namespace {

constexpr uint32_t kTickMs = 16;

// The lock covers starting, joining and moving the thread; callbackLock covers the repaint pair.
// Both are separate from PlaybackLock, which is held while a tick draws.
struct Runner {
  std::mutex lock;  // the thread object
  std::thread thread;
  std::mutex callbackLock;
  std::atomic<bool> running{false};
  PlaybackClock clock{host::MilliClock, host::SleepMs};
  RepaintRequest repaint = nullptr;
  void* repaintContext = nullptr;
};
Runner& R() {
  // Never deleted, so no destructor runs at exit; destroying a std::thread that is still joinable
  // would end the process.
  static auto* runner = new Runner;
  return *runner;
}

// The frame a pattern plays at: outside its frames it is frame 0.
int32_t Inside(const Kvt4Pattern& p, int32_t frame) {
  // The kMaxFrames test keeps the index inside the array even if the record claims more frames. An
  // empty pattern gives 0, which is still a valid index.
  return frame >= 0 && frame < p.frameCount && frame < kMaxFrames ? frame : 0;
}

// The frame the anime flag leads to from `frame`, lowering the loop counter as
// the flags say.
int32_t NextFrame(const Kvt4Anim& a, int32_t frame, uint32_t* loop) {
  switch (a.animeFlag) {
    case 0: return 0;
    case 1:
    case 3: return frame + 1;
    case 2:
    case 4:
      // The counter is unsigned, so lowering it from 0 would wrap to a huge count.
      if (*loop) --*loop;
      return a.jumpFrame;
    case 5:
      if (*loop == 0) return a.loopEndJumpFrame;
      // With a counter of 3 the frame jumps back at 3 and 2 and leaves by loopEndJumpFrame at 1,
      // so the section plays three times.
      return --*loop == 0 ? a.loopEndJumpFrame : a.jumpFrame;
    default: return frame;
  }
}

// The frame a blend moves toward (the counter is only looked at).
int32_t BlendTarget(const Kvt4Anim& a, int32_t frame, uint32_t loop) {
  switch (a.animeFlag) {
    case 0: return 0;
    case 1:
    case 3: return frame + 1;
    case 2:
    case 4:
    case 5: return loop ? a.jumpFrame : a.loopEndJumpFrame;
    default: return frame;
  }
}

void CopyToDialog() {
  // Asked for on every tick, so the picture follows a dialog that is moved. Both rectangles are
  // 640 x 480, so nothing is scaled.
  edgfx::Point o = GetClientOrigin();
  const edgfx::Rect screen{o.x + kPreviewClientX, o.y + kPreviewClientY, o.x + kPreviewClientX + 640,
                           o.y + kPreviewClientY + 480};
  const edgfx::Rect whole{0, 0, 640, 480};
  BlitSurfaceSlot(kPrimarySlot, &screen, kPreviewSlot, &whole, 0, 0);
}

void Run(CharacterStore* store) {
  PlaybackState& st = Playback();
  Runner& r = R();
  {
    std::lock_guard<std::mutex> g(PlaybackLock());
    BeginPlaybackLoop(*store);
  }
  // Zero lets the first pass run without waiting. Later, with tick at 1000 and the clock at 1010,
  // 994 is below 1000 and the thread sleeps 6 ms.
  uint32_t tick = 0;
  for (;;) {
    if (!st.active) {
      RepaintRequest repaint;
      void* context;
      {
        // The pair is copied under the lock and called after it is released, so the callback may
        // itself install another one.
        std::lock_guard<std::mutex> g(r.callbackLock);
        repaint = r.repaint;
        context = r.repaintContext;
      }
      if (repaint) repaint(context);
      break;
    }
    // Sleep until 16 ms have passed since the last tick.
    for (uint32_t now = r.clock.now(); now - kTickMs < tick; now = r.clock.now())
      r.clock.sleep(tick + kTickMs - now);
    // Read again after the sleep instead of adding 16, so a late tick delays the following ones
    // and is not made up by a burst.
    tick = r.clock.now();
    // Held for the whole tick, so an edit cannot fall between stepping and drawing; released
    // before the next wait.
    std::lock_guard<std::mutex> g(PlaybackLock());
    PlaybackTick(*store);
  }
  r.running = false;
}

}  // namespace

PlaybackState& Playback() {
  static auto* state = new PlaybackState();
  return *state;
}

std::mutex& PlaybackLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void SetPlaybackClock(const PlaybackClock* clock) {
  R().clock = clock ? *clock : PlaybackClock{host::MilliClock, host::SleepMs};
}

void SetPlaybackRepaint(RepaintRequest request, void* context) {
  Runner& r = R();
  std::lock_guard<std::mutex> g(r.callbackLock);
  r.repaint = request;
  r.repaintContext = context;
}

int PlaybackDrawTransform(int32_t stored) {
  // Swaps 3 with 4 and 6 with 7; the other values stay as they are.
  static const int kMap[10] = {0, 1, 2, 4, 3, 5, 7, 6, 8, 9};
  return stored >= 0 && stored <= 9 ? kMap[stored] : 0;
}

void BeginPlaybackLoop(const CharacterStore& store) {
  PlaybackState& st = Playback();
  const Kvt4Pattern& p = store.patterns[store.currentPattern];
  st.loopCounter = 0;
  // StartPlayback must have stored the frame before the thread gets here.
  int32_t f = st.frame;
  if (f >= 0 && f < kMaxFrames && p.anims[f].loopCount) st.loopCounter = p.anims[f].loopCount;
}

void PlaybackTick(CharacterStore& store) {
  PlaybackState& st = Playback();
  const Kvt4Pattern& p = store.patterns[store.currentPattern];
  int32_t frame = Inside(p, st.frame);
  uint32_t wait = st.wait + 1;
  uint32_t loop = st.loopCounter;
  // A frame with wait 3 is drawn at counts 0, 1 and 2 and left at 3. Waits of 0 and 1 both last
  // one tick.
  if (wait >= p.anims[frame].wait) {
    // Frame numbers at or past the frame count (jump targets reach 255) become 0.
    frame = Inside(p, NextFrame(p.anims[frame], frame, &loop));
    wait = 0;
    // Entering a frame with a loop count reloads the counter; other frames carry the running count
    // on.
    if (p.anims[frame].loopCount) loop = p.anims[frame].loopCount;
  }
  st.frame = frame;
  st.wait = wait;
  st.loopCounter = loop;
  if (p.frameCount == 0) {
    ClearPreviewTarget();
  } else {
    const Kvt4Anim& a = p.anims[frame];
    const int dt = PlaybackDrawTransform(a.transform);
    const bool transparent = View().showTransparent;
    if (a.interpolate == 0) {
      ClearPreviewTarget();
      DrawPreviewFrame(store, store.currentPattern, frame, dt, transparent, kSpriteCutOriginX, kSpriteCutOriginY,
                       false);
    } else {
      // With a wait of 4, t goes 1, 0.75, 0.5, 0.25. A wait of 0 is kept out of the division.
      double t = a.wait == 0 ? 1.0 : 1.0 - static_cast<double>(wait) / a.wait;
      int32_t next = BlendTarget(a, frame, loop);
      if (a.cell < kCgCellBase) {
        // The last frame's frame + 1 equals the frame count and blends toward frame 0, where
        // stepping also leads.
        if (next >= p.frameCount) next = 0;
        DrawPartsFrameBlend(store, frame, next, dt, transparent, t);
      } else {
        ClearPreviewTarget();
        DrawCgFrameBlend(store, store.currentPattern, frame, dt, transparent, kSpriteCutOriginX, kSpriteCutOriginY,
                         false, next, t);
      }
    }
  }
  DrawOriginCross(store);
  CopyToDialog();
}

void StartPlayback(CharacterStore& store) {
  PlaybackState& st = Playback();
  Runner& r = R();
  std::lock_guard<std::mutex> g(r.lock);
  if (st.active) {
    st.frame = store.currentFrame;
    st.wait = 0;
    return;
  }
  // A stopped thread ends within a tick: wait for it so that one runs at most.
  if (r.thread.joinable()) r.thread.join();
  st.frame = store.currentFrame;
  // Set before the thread exists; Run would otherwise find it false and end at once.
  st.active = true;
  r.running = true;
  r.thread = std::thread(Run, &store);
}

void StopPlayback(bool join) {
  Runner& r = R();
  Playback().active = false;
  if (!join) return;
  std::thread t;
  {
    std::lock_guard<std::mutex> g(r.lock);
    // Moved out under the lock but joined after it, so a second caller finds nothing to join.
    // Without join the ended thread stays here until the next StartPlayback joins it.
    t = std::move(r.thread);
  }
  if (t.joinable()) t.join();
}

bool PlaybackThreadRunning() { return R().running; }

}  // namespace editor
