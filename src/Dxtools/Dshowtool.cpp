/*
 * Plays one movie at a time through the object in CurrentMovie, on which the functions here work.
 * OpenMovie builds the graph, routes its sound into the mix as a buffer that pulls from it, and
 * allocates a frame buffer from the picture size. PlayMovie, StopMovie and SeekMovie ask the graph
 * for a state and poll, for a limited time, until it reports that state. A picture travels from
 * the graph into the frame buffer and from there row by row into a locked surface, once per new
 * frame index. CloseMovie undoes an open and serves a failed open, a reopen and the destructor
 * alike.
 */
#include "Dxtools/Dshowtool.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "Dxtools/DirectSoundApp.h"
#include "audio/audio.h"
#include "host/clock.h"
#include "movie/movie.h"

// Owned by this module: CreateMovie allocates it and DestroyMovie deletes it and sets it back to
// null.
CDxDShowMovie* CurrentMovie = nullptr;
host::WindowHandle MovieOwnerWindow = nullptr;
int MovieNotifyMessage = 0;
int MoviePlaying = 0;
int MovieLoop = 0;
int MovieComInitialised = 0;

namespace {

// A state change is asked for this often before the player gives up on it.
constexpr int kStateAttempts = 100;
// With 100 attempts this asks for about 100 ms of sleep in total before a state change is given
// up.
constexpr uint32_t kStateRetryMs = 1;

// Stops the movie's graph, waiting (bounded) until it reads stopped.
void StopGraph(CDxDShowMovie* m) {
  // Without a graph the state field keeps its value, so a movie that was never opened stays at
  // kMovieStateNone.
  if (!m->graph) return;
  for (int attempt = 0; attempt < kStateAttempts; ++attempt) {
    m->graph->Stop();
    if (m->graph->GetState() == movie::State::kStopped) break;
    host::SleepMs(kStateRetryMs);
  }
  m->state = kMovieStateStopped;
}

// May be called repeatedly, since the pointers are null after the first call. The picture size,
// pitch and format keep their old values, so graph and grabPath are what tell whether a movie is
// open.
void CloseMovie(CDxDShowMovie* m) {
  StopGraph(m);
  m->state = kMovieStateNone;
  // The sound leaves the mix first: once its buffer is gone the mixer no longer
  // reads the movie.
  delete m->audioRenderer;
  m->audioRenderer = nullptr;
  // The callback is detached before the graph goes, so no further window message is posted for it
  // during deletion.
  if (m->graph) m->graph->SetEventNotify(nullptr);
  delete m->graph;
  m->graph = nullptr;
  delete[] m->frameBuffer;
  m->frameBuffer = nullptr;
  m->grabPath = kMovieGrabClosed;
  // Frame indices start at 0, so -1 makes the first picture of the next movie count as new.
  m->lastFrameIndex = -1;
}

// The movie's sound as a buffer the mix pulls; null without a sound device.
audio::Buffer* CreateMovieSound(movie::Movie* graph) {
  // Null is an ordinary outcome here; the caller keeps it as the mark of a silent movie.
  if (!ActiveSoundDevice || !ActiveSoundDevice->device) return nullptr;
  audio::Buffer* buffer = nullptr;
  const audio::WaveFormat format = audio::MakePcmFormat(movie::kAudioChannels, movie::kAudioRate, 16);
  // The callback holds the bare graph pointer, so this buffer has to be deleted before the graph.
  // The frame count is clamped because it arrives unsigned and ReadAudio takes an int.
  audio::Result r = ActiveSoundDevice->device->CreatePullBuffer(
      format, kStaticBufferFlags,
      [graph](void* dst, uint32_t frames) {
        graph->ReadAudio(static_cast<int16_t*>(dst), static_cast<int>(std::min<uint32_t>(frames, INT_MAX)));
      },
      &buffer);
  if (host::Failed(r) || !buffer) return nullptr;
  // It plays for as long as the movie is open; the movie gives silence while it
  // does not run.
  if (host::Failed(buffer->Play(audio::kPlayLooping))) {
    delete buffer;
    return nullptr;
  }
  return buffer;
}

// Opens the file into the graph; with `withAudio` its sound is routed to the
// sound device, and a file without sound plays silently.
host::Result RenderMovieFile(CDxDShowMovie* m, const char* path, bool withAudio) {
  const bool renderer = withAudio && ActiveSoundDevice && ActiveSoundDevice->device;
  host::Result r = m->graph->Open(path, renderer);
  if (host::Failed(r)) return r;
  // A sound buffer that cannot be made does not fail the open; the pictures still play.
  if (m->graph->HasAudio()) m->audioRenderer = CreateMovieSound(m->graph);
  return host::kResultOk;
}

// Gives 0 both for an empty queue and for no open movie, which is what ends the loop in
// PumpMovieEvents.
int GetMovieEvent() {
  movie::Event event;
  if (!CurrentMovie || !CurrentMovie->graph || !CurrentMovie->graph->GetEvent(&event)) return 0;
  return event.code;
}

// Takes the movie's latest picture into `buffer` (frameBufferSize bytes).
host::Result GetGrabbedFrame(CDxDShowMovie* m, uint8_t* buffer) {
  movie::PictureInfo info;
  host::Result r = m->graph->CopyPicture(buffer, static_cast<size_t>(m->frameBufferSize), &info);
  // Compares with kResultOk rather than testing for failure, so a result such as kResultFalse also
  // goes back to the caller as "no picture".
  if (r != host::kResultOk) return r;
  // Only a picture laid out as the frame buffer is taken.
  if (info.width != m->width || info.height != m->height || info.pitch != m->pitch) return host::kResultFail;
  return host::kResultOk;
}

}  // namespace

CDxDShowMovie::CDxDShowMovie(host::WindowHandle owner) : ownerWindow(owner) {}

// Deleting the object is enough to release the graph, the sound and the frame buffer.
CDxDShowMovie::~CDxDShowMovie() { CloseMovie(this); }

int CreateMovie(host::WindowHandle window) {
  // The old movie is torn down before the new object exists, so two are never held at once.
  DestroyMovie();
  MovieComInitialised = 0;
  CurrentMovie = new (std::nothrow) CDxDShowMovie(window);
  MovieOwnerWindow = window;
  if (CurrentMovie) MovieNotifyMessage = static_cast<int>(kMovieEventMessage);
  return 1;
}

// Works without a movie too. MovieLoop, MovieOwnerWindow and MovieNotifyMessage keep their values.
void DestroyMovie() {
  if (CurrentMovie) StopMovie();
  MoviePlaying = 0;
  if (CurrentMovie && MovieNotifyMessage && CurrentMovie->graph) CurrentMovie->graph->SetEventNotify(nullptr);
  delete CurrentMovie;
  CurrentMovie = nullptr;
  MovieComInitialised = 0;
}

host::Result OpenMovie(const char* path, int withAudio) {
  CDxDShowMovie* m = CurrentMovie;
  if (!path) return kResultPointer;
  if (!m) return host::kResultFail;
  // Opening over an open movie closes the old one first, which also frees its sound and frame
  // buffer.
  if (m->state != kMovieStateNone) CloseMovie(m);
  m->graph = new (std::nothrow) movie::Movie;
  if (!m->graph) return host::kResultOutOfMemory;
  m->state = kMovieStateBuilt;
  host::Result r = RenderMovieFile(m, path, withAudio != 0);
  if (host::Failed(r)) {
    CloseMovie(m);
    return r;
  }
  const size_t bytes = m->graph->PictureBytes();
  // The size is later held in an int together with the slack, so the sum must fit: a picture may
  // have at most INT_MAX - 54 bytes.
  if (bytes == 0 || bytes > static_cast<size_t>(INT_MAX - kMovieFrameBufferSlack)) {
    CloseMovie(m);
    return host::kResultFail;
  }
  m->width = m->graph->Width();
  m->height = m->graph->Height();
  m->format = kMovieFormatX8R8G8B8;
  m->pitch = m->graph->Pitch();
  // A picture of 1228800 bytes, for example, gets a buffer of 1228854 bytes.
  m->frameBufferSize = static_cast<int>(bytes) + kMovieFrameBufferSlack;
  delete[] m->frameBuffer;
  // Running out of memory here does not fail the open. The pointer stays null and
  // CopyMovieFrameToSurface answers kResultFalse for a new frame.
  m->frameBuffer = new (std::nothrow) uint8_t[static_cast<size_t>(m->frameBufferSize)];
  m->grabPath = kMovieGrabOpen;
  return host::kResultOk;
}

host::Result SetMovieNotifyWindow(host::WindowHandle window) {
  CDxDShowMovie* m = CurrentMovie;
  if (!m || !m->graph) return host::kResultFail;
  if (!window) {
    m->graph->SetEventNotify(nullptr);
    return host::kResultOk;
  }
  const uint32_t message = static_cast<uint32_t>(MovieNotifyMessage);
  // Window and message are captured by value, so later changes to the globals do not reach a
  // callback already set.
  m->graph->SetEventNotify([window, message] { host::PostMessage(window, message, 0, 0); });
  return host::kResultOk;
}

int PlayMovie() {
  CDxDShowMovie* m = CurrentMovie;
  if (!m || !m->graph) return 0;
  // A movie at its end starts again from the beginning.
  if (std::fabs(GetMoviePosition() - GetMovieDuration()) < 1.0) SeekMovie(0.0, 0);
  host::Result r = host::kResultFail;
  bool running = false;
  for (int attempt = 0; attempt < kStateAttempts && !running; ++attempt) {
    if (attempt > 0) host::SleepMs(kStateRetryMs);
    r = m->graph->Run();
    running = m->graph->GetState() == movie::State::kRunning;
  }
  // The state field changes only once the graph has reported that it runs; IsMovieAtEnd depends on
  // that field.
  if (!running) return 0;
  m->state = kMovieStateRunning;
  return host::Succeeded(r) ? 1 : 0;
}

int StopMovie() {
  if (CurrentMovie) StopGraph(CurrentMovie);
  return 1;
}

int SeekMovie(double seconds, int showFrame) {
  CDxDShowMovie* m = CurrentMovie;
  double units = seconds * static_cast<double>(movie::kUnitsPerSecond);
  // NaN and times beyond any movie clamp to its ends.
  if (!(units > 0.0)) units = 0.0;
  // 9.0e18 lies just under the largest signed 64-bit integer, about 9.22e18, which keeps the cast
  // below defined.
  if (units > 9.0e18) units = 9.0e18;
  const movie::MediaTime target = static_cast<movie::MediaTime>(units);
  if (!m || !m->graph) return 0;
  // Read before the seek, because the pause further down is meant for a movie that was stopped
  // beforehand.
  const bool stopped = m->graph->GetState() == movie::State::kStopped;
  host::Result r = m->graph->Seek(target);
  if (stopped && showFrame) {
    // Pausing puts the picture at the new position up; then the movie stops again.
    for (int attempt = 0; attempt < kStateAttempts; ++attempt) {
      m->graph->Pause();
      if (m->graph->GetState() == movie::State::kPaused) break;
      host::SleepMs(kStateRetryMs);
    }
    host::Result s = m->graph->Stop();
    m->state = kMovieStateStopped;
    return host::Succeeded(s) ? 1 : 0;
  }
  return host::Succeeded(r) ? 1 : 0;
}

// Gives 0.0 without a movie or graph but -1.0 for a graph that is not open, so the two cases can
// be told apart.
double GetMoviePosition() {
  CDxDShowMovie* m = CurrentMovie;
  if (!m || !m->graph) return 0.0;
  if (!m->graph->IsOpen()) return -1.0;
  return static_cast<double>(m->graph->Position()) / static_cast<double>(movie::kUnitsPerSecond);
}

double GetMovieDuration() {
  CDxDShowMovie* m = CurrentMovie;
  if (!m || !m->graph || !m->graph->IsOpen()) return 0.0;
  return static_cast<double>(m->graph->Duration()) / static_cast<double>(movie::kUnitsPerSecond);
}

int GetMovieFrameIndex() {
  CDxDShowMovie* m = CurrentMovie;
  if (!m || !m->graph || !m->graph->IsOpen()) return 0;
  // In media units, so that a position on a frame boundary counts that frame.
  movie::MediaTime frame = m->graph->AverageFrameTime();
  if (frame <= 0) frame = movie::kUnitsPerSecond / 60;
  // Whole-number division: with a frame time of 333333 units, position 999999 gives frame 3 and
  // 999998 gives 2.
  const movie::MediaTime index = m->graph->Position() / frame;
  return static_cast<int>(std::min<movie::MediaTime>(index, INT_MAX));
}

int IsMovieAtEnd() {
  CDxDShowMovie* m = CurrentMovie;
  // Tests the player's own state field, so a stopped movie is not at its end even when its
  // position equals the duration.
  if (!m || !m->graph || m->state != kMovieStateRunning) return 0;
  return m->graph->Position() == m->graph->Duration() ? 1 : 0;
}

int IsMoviePlaying() {
  CDxDShowMovie* m = CurrentMovie;
  if (!m) {
    MoviePlaying = 0;
    return 0;
  }
  if (!MoviePlaying) return 0;
  // The flag must already be set by the scene. This call can keep it or clear it, but does not
  // raise it from 0.
  MoviePlaying = 1 - IsMovieAtEnd();
  if (m->graph && m->graph->GetState() == movie::State::kRunning) return MoviePlaying;
  MoviePlaying = 0;
  return 0;
}

int PumpMovieEvents(double restartTime) {
  if (!CurrentMovie) return 1;
  int result = 1;
  // One call handles whatever has queued up, and a 0 in result survives later events in the same
  // loop.
  for (int code = GetMovieEvent(); code != 0; code = GetMovieEvent()) {
    switch (code) {
      case movie::kEventComplete:
        if (MovieLoop) {
          // A successful seek lets the movie carry on from restartTime; a failed one falls back to
          // a stop and a fresh PlayMovie.
          if (!SeekMovie(restartTime, 1)) {
            StopMovie();
            MoviePlaying = 0;
            PlayMovie();
            MoviePlaying = 1;
          }
        } else {
          StopMovie();
          MoviePlaying = 0;
          result = 0;
        }
        break;
      case movie::kEventErrorAbort:
        // An abort ends playback but leaves result at 1, so the caller sees 0 for a completed
        // movie alone.
        StopMovie();
        MoviePlaying = 0;
        break;
      default:
        break;
    }
  }
  return result;
}

host::Result CopyMovieFrameToSurface(gfx::Surface* surface) {
  CDxDShowMovie* m = CurrentMovie;
  if (!m || m->outputMode != kMovieOutputTexture || !surface || m->format == 0 || m->grabPath != kMovieGrabOpen ||
      !m->graph)
    return host::kResultFail;
  const int index = GetMovieFrameIndex();
  if (index == m->lastFrameIndex) return host::kResultFail;  // no new picture
  // Recorded before the copy, so after a failure below the next attempt comes with the next frame
  // index.
  m->lastFrameIndex = index;
  if (!m->frameBuffer) return host::kResultFalse;
  host::Result r = GetGrabbedFrame(m, m->frameBuffer);
  if (r != host::kResultOk) return r;
  const gfx::SurfaceDesc desc = surface->desc();
  // A surface of another kind of pixel takes nothing.
  if (desc.format != static_cast<gfx::Format>(m->format)) return host::kResultFail;
  gfx::Rect rect{0, 0, m->width, m->height};
  gfx::LockedRect locked;
  r = surface->lockRect(&locked, &rect, 0);
  if (host::Failed(r)) return r;
  if (!locked.bits) {
    surface->unlockRect();
    return host::kResultFail;
  }
  // The smaller pitch bounds each row: with 2048 bytes in the surface and 1440 in the movie, 1440
  // are copied, and neither row is overrun.
  const size_t rowBytes = static_cast<size_t>(std::min(locked.pitch, m->pitch));
  auto* dst = static_cast<uint8_t*>(locked.bits);
  for (int row = 0; row < m->height; ++row) {
    std::memcpy(dst + static_cast<size_t>(row) * locked.pitch, m->frameBuffer + static_cast<size_t>(row) * m->pitch,
                rowBytes);
  }
  surface->unlockRect();
  return host::kResultOk;
}

int CopyMovieFrameToTexture(TextureHandle handle) {
  if (!CurrentMovie) return 0;
  TextureWrapper* w = HandleWrapper(handle);
  if (!w) return 0;
  return CopyMovieFrameToSurface(w->surface) == host::kResultOk ? 1 : 0;
}

void SetMovieVolume(int volume) {
  // The volume is not remembered here, so it has to be set after OpenMovie has made the graph.
  if (CurrentMovie && CurrentMovie->graph) CurrentMovie->graph->SetVolume(volume);
}
