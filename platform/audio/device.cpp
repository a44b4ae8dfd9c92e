/*
 * Connects a device to SDL output and moves its mixer along, either from SDL's audio callback or
 * from the host's fixed frame clock. Device::Create picks the mode: without the fixed clock SDL's
 * thread asks for samples through SdlCallback, and with it CatchUpLocked mixes what the frame
 * count calls for and queues the result. The device, its primary buffer and its sound buffers
 * share one Mixer by shared_ptr, so it lives until the last of them goes. The mixer's mutex guards
 * mixing, but is not held while the SDL device is opened or closed.
 */
#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <new>

#include "audio/mixer.h"
#include "host/clock.h"

namespace audio {
namespace {
std::mutex g_optionsMutex;
DeviceOptions g_options;

// Every device that follows the fixed clock.
std::mutex g_fixedMutex;
std::vector<std::weak_ptr<Mixer>> g_fixedMixers;

// The most the fixed-clock output queue may hold before new frames are dropped.
constexpr uint32_t kFixedQueueSeconds10 = 3;  // 0.3 s

// Runs on SDL's audio thread. `len` is in bytes and a sample takes two, so 4096 bytes of stereo
// are 1024 frames.
void SdlCallback(void* user, Uint8* stream, int len) {
  Mixer* m = static_cast<Mixer*>(user);
  std::lock_guard<std::mutex> g(m->mutex);
  uint32_t frames = static_cast<uint32_t>(len) / (2u * m->out.channels);
  m->MixLocked(reinterpret_cast<int16_t*>(stream), frames);
}
}  // namespace

void SetDeviceOptions(const DeviceOptions& options) {
  std::lock_guard<std::mutex> g(g_optionsMutex);
  g_options = options;
}

DeviceOptions GetDeviceOptions() {
  std::lock_guard<std::mutex> g(g_optionsMutex);
  return g_options;
}

bool Mixer::OpenOutput() {
  if (!wantOutput || !sdlAudio || sdlDevice) return sdlDevice != 0;
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = static_cast<int>(out.rate);
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(out.channels);
  want.samples = 1024;
  // With no callback set SDL plays from its queue, and SDL_QueueAudio works just on a device
  // opened that way.
  if (!fixed) {
    want.callback = SdlCallback;
    want.userdata = this;
  }
  // Allowing no changes makes SDL convert from the format asked for, so the mixer can keep using
  // `out`.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return false;
  sdlDevice = id;
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void Mixer::CloseOutput() {
  if (sdlDevice) {
    // SDL waits here for a running callback, which may itself be waiting for the mixer's mutex, so
    // a caller holding that mutex would deadlock.
    SDL_CloseAudioDevice(sdlDevice);
    sdlDevice = 0;
  }
}

void Mixer::CatchUpLocked() {
  if (!fixed) return;
  uint64_t frame = host::FixedFrameCount();
  if (frame < fixedBase) {
    // The fixed clock was restarted: count from here.
    fixedBase = frame;
    fixedMixed = 0;
  }
  // Host frames count as 60 a second. Working from the total keeps rounding from adding up: at
  // 22050 Hz frame 1 gives 367 and frame 2 gives 735, not 734.
  uint64_t target = (frame - fixedBase) * out.rate / 60;
  if (target <= fixedMixed) return;
  uint64_t todo = target - fixedMixed;
  const uint32_t ch = out.channels;
  while (todo > 0) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(todo, 4096));
    scratch_.resize(static_cast<size_t>(n) * ch);
    MixLocked(scratch_.data(), n);
    if (sdlDevice) {
      // In bytes, and tested before queueing: 44100 Hz stereo gives 52920. The mixing is done
      // either way, so play positions and notifications keep time even when the sound is dropped.
      uint32_t cap = out.rate * ch * 2 * kFixedQueueSeconds10 / 10;
      if (SDL_GetQueuedAudioSize(sdlDevice) < cap) {
        SDL_QueueAudio(sdlDevice, scratch_.data(), n * ch * 2);
      }
    }
    todo -= n;
  }
  fixedMixed = target;
}

// ---------------------------------------------------------------- device

Device* Device::Create() {
  DeviceOptions opts = GetDeviceOptions();
  auto mixer = std::make_shared<Mixer>();
  mixer->acceptedRate = opts.acceptedRate;
  if (opts.acceptedRate) mixer->out = MakePcmFormat(2, opts.acceptedRate, 16);
  if (opts.output == Output::kAuto) {
    mixer->wantOutput = true;
    mixer->fixed = host::IsFixedClock();
    // Counting starts at the present host frame, so a new device does not mix the time before it
    // existed.
    mixer->fixedBase = host::FixedFrameCount();
    mixer->sdlAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    bool open = mixer->OpenOutput();
    // Without the fixed clock a device is only worth having when it plays.
    if (!open && !mixer->fixed) {
      if (mixer->sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
  }
  Device* d = new (std::nothrow) Device;
  if (!d) {
    mixer->CloseOutput();
    if (mixer->sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  d->mixer_ = mixer;
  if (mixer->fixed) {
    std::lock_guard<std::mutex> g(g_fixedMutex);
    g_fixedMixers.push_back(mixer);
    host::AddFixedFrameListener(AdvanceFixedFrame);
  }
  return d;
}

Device::~Device() {
  // The output goes first so SDL's thread no longer mixes; buffers that outlive the
  // device keep their mixer but play nowhere.
  mixer_->CloseOutput();
  {
    // Surviving buffers still call CatchUpLocked, which does nothing once `fixed` is false, and
    // `closed` makes the create calls fail with kErrNoDevice.
    std::lock_guard<std::mutex> g(mixer_->mutex);
    mixer_->closed = true;
    mixer_->fixed = false;
    mixer_->wantOutput = false;
  }
  if (mixer_->sdlAudio) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixer_->sdlAudio = false;
  }
  std::lock_guard<std::mutex> g(g_fixedMutex);
  g_fixedMixers.erase(std::remove_if(g_fixedMixers.begin(), g_fixedMixers.end(),
                                     [&](const std::weak_ptr<Mixer>& w) {
                                       auto p = w.lock();
                                       return !p || p == mixer_;
                                     }),
                      g_fixedMixers.end());
}

Result Device::SetCooperation(void* window, int level) { return kOk; }

Result Device::CreatePrimaryBuffer(PrimaryBuffer** out) {
  if (!out) return kErrInvalidParam;
  *out = nullptr;
  PrimaryBuffer* p = new (std::nothrow) PrimaryBuffer;
  if (!p) return kErrOutOfMemory;
  p->mixer_ = mixer_;
  *out = p;
  return kOk;
}

Result Device::CreateBuffer(const BufferDesc& desc, Buffer** out) {
  return mixer_->CreateBuffer(mixer_, desc, out);
}

Result Device::CreatePullBuffer(const WaveFormat& format, uint32_t flags, PullCallback pull, Buffer** out) {
  return mixer_->CreatePullBuffer(mixer_, format, flags, std::move(pull), out);
}

void Device::Render(int16_t* out, uint32_t frames) {
  if (!out) return;
  std::lock_guard<std::mutex> g(mixer_->mutex);
  mixer_->MixLocked(out, frames);
}

WaveFormat Device::OutputFormat() const {
  std::lock_guard<std::mutex> g(mixer_->mutex);
  return mixer_->out;
}

bool Device::HasOutput() const {
  std::lock_guard<std::mutex> g(mixer_->mutex);
  return mixer_->sdlDevice != 0;
}

bool Device::IsFixedClock() const {
  std::lock_guard<std::mutex> g(mixer_->mutex);
  return mixer_->fixed;
}

uint64_t Device::FramesMixed() const {
  std::lock_guard<std::mutex> g(mixer_->mutex);
  mixer_->CatchUpLocked();
  return mixer_->framesMixed;
}

// ---------------------------------------------------------------- primary buffer

PrimaryBuffer::~PrimaryBuffer() = default;

Result PrimaryBuffer::SetFormat(const WaveFormat& format) {
  if (format.tag != kFormatPcm && format.tag != kFormatExtensible) return kErrBadFormat;
  if (format.channels < 1 || format.channels > 2) return kErrBadFormat;
  if (format.rate < 8000 || format.rate > 192000) return kErrBadFormat;
  if (format.bits != 8 && format.bits != 16) return kErrBadFormat;
  uint32_t rate;
  bool reopen;
  {
    std::lock_guard<std::mutex> g(mixer_->mutex);
    if (mixer_->closed) return kErrNoDevice;
    // A set acceptedRate overrides the caller: asking for 22050 with 48000 set gives 48000.
    rate = mixer_->acceptedRate ? mixer_->acceptedRate : format.rate;
    reopen = rate != mixer_->out.rate || format.channels != mixer_->out.channels;
    if (!reopen) return kOk;
    // The frames still owed are mixed at the old rate now, since the count restarts below.
    mixer_->CatchUpLocked();
  }
  // The output is reopened in the new format; the mix itself is always 16-bit.
  mixer_->CloseOutput();
  {
    std::lock_guard<std::mutex> g(mixer_->mutex);
    mixer_->out = MakePcmFormat(format.channels, rate, 16);
    // Without a restart, a drop from 44100 to 22050 Hz would leave fixedMixed ahead of the target
    // and stall mixing until the clock caught up.
    mixer_->fixedBase = host::FixedFrameCount();
    mixer_->fixedMixed = 0;
  }
  mixer_->OpenOutput();
  return kOk;
}

Result PrimaryBuffer::GetFormat(WaveFormat* format) {
  if (!format) return kErrInvalidParam;
  std::lock_guard<std::mutex> g(mixer_->mutex);
  *format = mixer_->out;
  return kOk;
}

// ---------------------------------------------------------------- fixed clock

void AdvanceFixedFrame() {
  // Strong references are taken under the list lock and mixing follows after it is released, so
  // the mixers stay alive meanwhile and the list is not blocked. A second call for the same host
  // frame mixes nothing more.
  std::vector<std::shared_ptr<Mixer>> mixers;
  {
    std::lock_guard<std::mutex> g(g_fixedMutex);
    for (auto& w : g_fixedMixers) {
      if (auto p = w.lock()) mixers.push_back(p);
    }
  }
  for (auto& m : mixers) {
    std::lock_guard<std::mutex> g(m->mutex);
    m->CatchUpLocked();
  }
}

}  // namespace audio
