#pragma once
// Movie player: one MPEG movie at a time, its pictures copied into a texture once
// per new movie frame and its sound mixed by the sound device.
//
// The scenes, the frame loop and the window procedure use it on the main thread:
//   DestroyMovie(); CreateMovie(DeviceWindow);
//   if (CurrentMovie && OpenMovie(path, withAudio) == kResultOk && MovieNotifyMessage)
//     SetMovieNotifyWindow(MovieOwnerWindow);
//   texture := CreateTexture(CurrentMovie->width, CurrentMovie->height, CurrentMovie->format);
//   MovieLoop = 0; PlayMovie(); MoviePlaying = 1; SetMovieVolume(volume);
//   each frame: while IsMoviePlaying(), CopyMovieFrameToTexture(texture) and draw it;
//   leaving: DestroyMovie().
// The movie's events arrive as window message MovieNotifyMessage (1026), for which
// the window procedure calls PumpMovieEvents(0.0).
#include <cstdint>

#include "Dxtools/D3D_Tools.h"
#include "host/result.h"
#include "host/window.h"

namespace movie {
class Movie;
}
namespace audio {
class Buffer;
}

constexpr uint32_t kMovieEventMessage = host::kMsgUser + 2;  // 1026
constexpr int kMovieGrabOpen = 1;
constexpr int kMovieGrabClosed = 2;
constexpr int kMovieStateNone = 0;
constexpr int kMovieStateBuilt = 1;
constexpr int kMovieStateRunning = 2;
constexpr int kMovieStateStopped = 3;
constexpr int kMovieOutputTexture = 4;
constexpr int kMovieFormatX8R8G8B8 = 22;
// Slack the frame buffer keeps beyond one picture.
constexpr int kMovieFrameBufferSlack = 54;

constexpr host::Result kResultPointer = static_cast<host::Result>(0x80004003u);

class CDxDShowMovie {
 public:
  explicit CDxDShowMovie(host::WindowHandle owner);
  // Closes the movie.
  virtual ~CDxDShowMovie();
  CDxDShowMovie(const CDxDShowMovie&) = delete;
  CDxDShowMovie& operator=(const CDxDShowMovie&) = delete;

  host::WindowHandle ownerWindow = nullptr;
  int grabPath = kMovieGrabClosed;
  int state = kMovieStateNone;
  int outputMode = kMovieOutputTexture;
  // The opened file: control, seeking, events, pictures and sound volume. Null
  // while no file is open.
  movie::Movie* graph = nullptr;
  // The movie's sound in the mix; null when the movie plays silently.
  audio::Buffer* audioRenderer = nullptr;
  int width = 0;
  int height = 0;
  int format = 0;  // kMovieFormatX8R8G8B8 once open
  int frameBufferSize = 0;
  int pitch = 0;
  // The latest picture taken from the movie: rows top-down, `pitch` bytes apart.
  uint8_t* frameBuffer = nullptr;
  int lastFrameIndex = -1;
};

// Main thread only.
extern CDxDShowMovie* CurrentMovie;
extern host::WindowHandle MovieOwnerWindow;
extern int MovieNotifyMessage;  // 0 until a movie object was made, then 1026
extern int MoviePlaying;        // set by a scene after PlayMovie; cleared here
extern int MovieLoop;           // a completed movie restarts
// There is no component apartment to enter here; stays 0.
extern int MovieComInitialised;

// Replaces the movie object by a new one for `window`; 1 (callers test CurrentMovie).
int CreateMovie(host::WindowHandle window);
// Stops and deletes the movie object.
void DestroyMovie();
// Opens a movie file (the game's path form); kResultOk when it is ready to play.
// With `withAudio` its sound (when it has one) plays through the sound device.
host::Result OpenMovie(const char* path, int withAudio);
// The movie's events are posted to `window` as MovieNotifyMessage (null: to none).
host::Result SetMovieNotifyWindow(host::WindowHandle window);
// 1 when the movie was started (from the start when within 1 s of its end).
int PlayMovie();
int StopMovie();
// Moves to `seconds`; with `showFrame` a stopped movie shows the picture there.
int SeekMovie(double seconds, int showFrame);
double GetMoviePosition();
double GetMovieDuration();
// The position divided by the average frame time (1/60 s when unknown).
int GetMovieFrameIndex();
int IsMovieAtEnd();
int IsMoviePlaying();
// Drains the movie's events; 0 when a movie that does not loop completed in this
// call, else 1.
int PumpMovieEvents(double restartTime);
// kResultOk when the surface was written with a new picture; otherwise a failing
// result or kResultFalse and the surface unchanged.
host::Result CopyMovieFrameToSurface(gfx::Surface* surface);
// The same into a texture's level 0; 1 when a new picture was copied.
int CopyMovieFrameToTexture(TextureHandle handle);
// Hundredths of a decibel, 0 full, -10000 silent.
void SetMovieVolume(int volume);
