#pragma once
// Pattern playback: one thread steps the current pattern's frames every 16 ms
// tick, following each frame's wait, anime flag, jumps and loop counts,
// optionally blending a frame toward the next, and draws each tick into the
// preview. It changes no record. At most one playback thread runs.
//
// The thread reads the records and the view under PlaybackLock(), which the
// dialog takes while it changes them. Its last pass asks the dialog for a repaint
// through the installed callback, which must only post (never wait for the dialog).
#include <atomic>
#include <cstdint>
#include <mutex>

#include "editor/CharacterStore.h"

namespace editor {

struct PlaybackState {
  std::atomic<bool> active;
  std::atomic<int32_t> frame;   // the frame being shown
  std::atomic<uint32_t> wait;   // ticks it has been shown
  std::atomic<uint32_t> loopCounter;
};
PlaybackState& Playback();
std::mutex& PlaybackLock();

// The millisecond clock and the sleep of the ticks (default: the host's).
struct PlaybackClock {
  uint32_t (*now)();
  void (*sleep)(uint32_t ms);
};
void SetPlaybackClock(const PlaybackClock* clock);  // null: the host's
using RepaintRequest = void (*)(void* context);
void SetPlaybackRepaint(RepaintRequest request, void* context);

// "Anime": starts playing from CurrentFrame, or jumps back to it while playing.
void StartPlayback(CharacterStore& store);
// Clears PlaybackActive; with `join` waits until the thread has ended (never
// call it so while holding PlaybackLock).
void StopPlayback(bool join);
bool PlaybackThreadRunning();

// One tick of the thread, without the wait: step the frame, then draw it.
void PlaybackTick(CharacterStore& store);
// The loop counter of a fresh thread from PlaybackFrame.
void BeginPlaybackLoop(const CharacterStore& store);
// Stored display transform -> the draw transform of the playback.
int PlaybackDrawTransform(int32_t stored);

}  // namespace editor
