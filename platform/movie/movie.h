#pragma once
// One movie file played against the host clock, on FFmpeg.
//
// A Movie opens a file (its best video stream, and its sound when asked for),
// decodes it on a thread of its own and offers what a player needs:
//   - control: Run, Pause and Stop take effect before they return;
//   - time: position and duration in 100-ns units (kUnitsPerSecond per second);
//     the position never passes the duration, it stops exactly on it at the end;
//   - seeking: a seek while paused or stopped makes the picture at the new time
//     the current one before it returns;
//   - pictures: the latest picture due at the position, as 32-bit pixels;
//   - events (complete, error abort) queued for the main thread's poll, with an
//     optional hook that says an event is waiting;
//   - sound: decoded, resampled to 44,100 Hz 16-bit stereo and pulled by the
//     sound layer, with a volume in hundredths of a decibel.
//
// Time comes from host::CounterNow() / host::CounterFrequency(). With the fixed
// clock (host::IsFixedClock) playback is reproducible: a picture is due exactly
// when the clock reaches its time, picture and sound queries wait (bounded) for
// the decoder to catch up with the clock, and the complete event is queued by the
// first query after the clock reaches the duration.
//
// Threads: control, position, pictures and events belong to one thread (the
// main thread); ReadAudio may be called from any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "host/result.h"

namespace movie {

// Media time in 100-ns units.
using MediaTime = int64_t;
constexpr MediaTime kUnitsPerSecond = 10000000;

// Open fails with this when the file does not exist.
constexpr host::Result kResultFileNotFound = static_cast<host::Result>(0x80070002u);

enum class State { kStopped, kPaused, kRunning };

// Event codes, numbered as the player's callers know them.
enum EventCode : int32_t {
  kEventComplete = 1,    // the position reached the duration while running
  kEventUserAbort = 2,   // never raised here; listed for the callers' switch
  kEventErrorAbort = 3,  // reading the file failed; param is the FFmpeg error
};

struct Event {
  int32_t code = 0;
  int32_t param = 0;
};

// Pictures: 4 bytes per pixel in memory order B, G, R, A with A = 255, i.e.
// each pixel is the little-endian 32-bit word 0xFFRRGGBB (X8R8G8B8 / BGRA).
// Rows run top-down (row 0 is the top of the picture), `pitch` bytes apart,
// pitch = width * 4. Every picture of a movie has the size the movie opened with;
// a stream that changes its size or orientation is converted to it.
struct PictureInfo {
  int width = 0;
  int height = 0;
  int pitch = 0;
  MediaTime time = 0;  // presentation time of the picture
  uint64_t serial = 0; // grows by one each time another picture becomes current
};

// Sound handed out: interleaved stereo (left, right) signed 16-bit at 44,100 Hz.
constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;
constexpr int32_t kVolumeFull = 0;        // hundredths of a decibel
constexpr int32_t kVolumeSilent = -10000;

class Movie {
 public:
  Movie();
  ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  // Opens `path` (the host file layer's path form: "\" or "/", any case). With
  // `withAudio` the best sound stream is decoded too; a file without one plays
  // silently. An open movie is closed first. kResultOk, kResultFileNotFound, or
  // kResultFail for a file that holds no playable video (also a corrupt file).
  // The path is always a local file: no protocol prefix or other reference in
  // it is followed, and only movie containers are read.
  host::Result Open(std::string_view path, bool withAudio);
  // Stops the decoder and frees everything; Open may follow.
  void Close();
  bool IsOpen() const;

  // Picture geometry (0 while closed).
  int Width() const;
  int Height() const;
  int Pitch() const;
  size_t PictureBytes() const;  // pitch * height
  // The average time per frame of the video stream; 0 when the file gives none.
  MediaTime AverageFrameTime() const;
  // True when a sound stream is being decoded.
  bool HasAudio() const;

  // State changes, complete on return (kResultFail while closed). Run from any
  // state plays from the position; Pause holds it and makes the picture at it
  // current; Stop holds it too (the current picture stays).
  host::Result Run();
  host::Result Pause();
  host::Result Stop();
  State GetState() const;

  MediaTime Duration() const;
  MediaTime Position() const;
  // Moves the position (clamped to 0..duration). A running movie plays on from
  // there; a paused or stopped one shows the picture at that time on return.
  host::Result Seek(MediaTime position);

  // Copies the latest picture due at the position into `buffer` (PictureBytes()
  // laid out as described above). kResultOk when copied; kResultFalse when no
  // picture has been shown yet (never run, paused or seeked); kResultFail while
  // closed or when `size` is smaller than PictureBytes() (nothing is written).
  // `info` (may be null) receives the picture's description.
  host::Result CopyPicture(void* buffer, size_t size, PictureInfo* info);

  // Takes the oldest waiting event; false when none waits.
  bool GetEvent(Event* event);
  // Called (from the decoder's thread or the calling thread) each time an event
  // is queued. It must not call into this Movie; posting a window message is
  // what it is for. Null removes it; once that call returns the hook is not
  // running and will not be called again.
  void SetEventNotify(std::function<void()> hook);

  // Pulls `frames` stereo frames of sound at the position into `out`
  // (2 * frames values). Always fills all of them: silence where there is no
  // sound (closed, no sound stream, not running, not decoded yet, past the end).
  // Returns how many frames came from the movie's sound.
  int ReadAudio(int16_t* out, int frames);
  // Volume in hundredths of a decibel, kVolumeSilent..kVolumeFull; outside that
  // range kResultInvalidArg and the volume stays.
  host::Result SetVolume(int32_t volume);
  int32_t Volume() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace movie
