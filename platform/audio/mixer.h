#pragma once
// Inside the audio layer: the mixer shared by a device and its buffers.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/audio.h"

namespace audio {

struct Buffer::State {
  // Guarded by the mixer's mutex.
  bool playing = false;
  bool looping = false;
  bool lost = false;
  uint64_t position = 0;  // sample frames, 32.32 fixed point
  int32_t volume = 0;
  int32_t pan = 0;
  uint32_t frequency = 0;  // 0: the format's rate
  float gainLeft = 1.0f;
  float gainRight = 1.0f;
  struct Note {
    uint32_t frame;
    host::Event* event;
  };
  std::vector<Note> notes;
  std::vector<host::Event*> stopEvents;
  // A pull buffer's source and the frames taken from it not yet passed (position
  // counts from the first of them).
  PullCallback pull;
  std::vector<uint8_t> staged;
  uint64_t stagedFrames = 0;

  // Held from Lock to Unlock, and by the mixer while it reads the samples.
  std::timed_mutex dataMutex;
  std::atomic<std::thread::id> lockOwner{};
};

class Mixer {
 public:
  Mixer();
  ~Mixer();

  std::mutex mutex;  // guards everything below and every buffer's play state

  WaveFormat out;                 // the output format (always 16-bit)
  uint32_t acceptedRate = 0;      // test hook (DeviceOptions)
  std::vector<Buffer*> buffers;   // every live buffer
  bool closed = false;            // the device is gone: no new buffers
  uint64_t framesMixed = 0;

  // Output.
  bool wantOutput = false;
  bool sdlAudio = false;          // the SDL audio subsystem was started
  uint32_t sdlDevice = 0;
  bool fixed = false;
  uint64_t fixedBase = 0;         // host fixed frame at which the count started
  uint64_t fixedMixed = 0;        // frames mixed since then

  Result CreateBuffer(const std::shared_ptr<Mixer>& self, const BufferDesc& desc, Buffer** out);
  Result CreatePullBuffer(const std::shared_ptr<Mixer>& self, const WaveFormat& format, uint32_t flags,
                          PullCallback pull, Buffer** out);
  // Mixes into `dst` (output channels interleaved). Needs `mutex`.
  void MixLocked(int16_t* dst, uint32_t frames);
  // With the fixed clock: mixes up to the host's frame count. Needs `mutex`.
  void CatchUpLocked();
  // Opens / closes the SDL output for `out`. Must not hold `mutex`.
  bool OpenOutput();
  void CloseOutput();

 private:
  void MixBuffer(Buffer* b, float* acc, uint32_t frames);
  void MixPull(Buffer* b, float* acc, uint32_t frames);
  std::vector<float> acc_;
  std::vector<int16_t> scratch_;
};

}  // namespace audio
