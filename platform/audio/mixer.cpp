/*
 * Mixes the playing buffers of one device into 16-bit output and implements the buffers' own
 * controls. MixLocked adds a block from each playing buffer into a float accumulator, through
 * MixBuffer for sound held in memory or MixPull for sound fetched from a callback, then rounds and
 * clips it. Both resample with a 32.32 fixed-point position and linear interpolation. The control
 * methods change that same state under the mixer's mutex, most of them after CatchUpLocked has
 * mixed the time already due. Sample memory has a lock of its own, held from Lock to Unlock, so a
 * caller can fill it without holding the mixer's mutex.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include "host/clock.h"

namespace audio {

const uint8_t kSubFormatPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

namespace {
constexpr uint32_t kMaxBufferBytes = 0x40000000u;  // 1 GiB
constexpr uint32_t kMaxNotifications = 64;
constexpr uint32_t kMixChunk = 1024;
constexpr uint64_t kFrameOne = 1ull << 32;

// Takes hundredths of a decibel and does not amplify: -600 gives about 0.5 and -2000 gives 0.1.
float GainOf(int32_t centibels) {
  if (centibels <= kVolumeSilent) return 0.0f;
  if (centibels >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, centibels / 2000.0));
}

// Pan lowers the far side and leaves the near one alone: pan 1000 at volume 0 gives left 0.316 and
// right 1. Needed after a change to volume or pan, as mixing reads just the gains.
void UpdateGains(Buffer::State& s) {
  float g = GainOf(s.volume);
  s.gainLeft = g;
  s.gainRight = g;
  if (s.pan > 0) s.gainLeft = g * GainOf(-s.pan);
  if (s.pan < 0) s.gainRight = g * GainOf(s.pan);
}

// Notifications whose frame lies in (after, upTo].
void FireRange(Buffer::State& s, int64_t after, int64_t upTo) {
  for (const auto& n : s.notes) {
    if (static_cast<int64_t>(n.frame) > after && static_cast<int64_t>(n.frame) <= upTo) n.event->Set();
  }
}

void FireStop(Buffer::State& s) {
  for (host::Event* e : s.stopEvents) e->Set();
}

// Brings a little-endian sample to the 16-bit scale. Eight-bit data is unsigned around 128, so 255
// becomes 32512; 24-bit data goes into the top three bytes to keep its sign, so 00 00 80 becomes
// -32768.
inline float Sample(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1:
      return (static_cast<int>(p[0]) - 128) * 256.0f;
    case 2:
      return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8)));
    case 3: {
      int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                       (static_cast<uint32_t>(p[2]) << 24));
      return static_cast<float>(v) / 65536.0f;
    }
    default: {
      int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
      return static_cast<float>(v) / 65536.0f;
    }
  }
}

// Left and right of one sample frame on the 16-bit scale; mono gives both sides.
inline void ReadFrame(const uint8_t* data, const WaveFormat& f, uint32_t frame, float* l, float* r) {
  const uint8_t* p = data + static_cast<size_t>(frame) * f.blockAlign;
  int bytes = f.bits / 8;
  *l = Sample(p, bytes);
  *r = f.channels > 1 ? Sample(p + bytes, bytes) : *l;
}
}  // namespace

WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveFormat f;
  f.tag = kFormatPcm;
  f.channels = channels;
  f.rate = rate;
  f.bits = bits;
  f.blockAlign = static_cast<uint16_t>(channels * (bits / 8));
  f.bytesPerSecond = rate * f.blockAlign;
  f.extraSize = 0;
  return f;
}

WaveFormat MakeExtensibleFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveFormat f = MakePcmFormat(channels, rate, bits);
  f.tag = kFormatExtensible;
  f.extraSize = 22;
  f.validBits = 0;
  f.channelMask = 0;
  std::memcpy(f.subFormat, kSubFormatPcm, 16);
  return f;
}

bool IsMixableFormat(const WaveFormat& f) {
  if (f.tag == kFormatExtensible) {
    if (f.extraSize < 22 || std::memcmp(f.subFormat, kSubFormatPcm, 16) != 0) return false;
  } else if (f.tag != kFormatPcm) {
    return false;
  }
  if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) return false;
  if (f.channels < 1 || f.channels > 8) return false;
  if (f.rate < 1000 || f.rate > 384000) return false;
  // Later code divides by blockAlign and steps through the samples with it, so a wrong or zero
  // value must stop here.
  return f.blockAlign == f.channels * (f.bits / 8);
}

// ---------------------------------------------------------------- mixer

Mixer::Mixer() { out = MakePcmFormat(2, 44100, 16); }
Mixer::~Mixer() = default;

Result Mixer::CreateBuffer(const std::shared_ptr<Mixer>& self, const BufferDesc& desc, Buffer** result) {
  if (!result) return kErrInvalidParam;
  *result = nullptr;
  if (!IsMixableFormat(desc.format)) return kErrBadFormat;
  // Room for at least one frame keeps `frames_` above zero, which MixBuffer needs for its modulus.
  if (desc.bytes < desc.format.blockAlign || desc.bytes > kMaxBufferBytes) return kErrInvalidParam;
  Buffer* b = new (std::nothrow) Buffer;
  if (!b) return kErrOutOfMemory;
  b->data_.reset(new (std::nothrow) uint8_t[desc.bytes]());
  b->state_.reset(new (std::nothrow) Buffer::State);
  if (!b->data_ || !b->state_) {
    delete b;
    return kErrOutOfMemory;
  }
  b->format_ = desc.format;
  b->flags_ = desc.flags;
  b->size_ = desc.bytes;
  b->frames_ = desc.bytes / desc.format.blockAlign;
  {
    std::lock_guard<std::mutex> g(mutex);
    // `mixer_` is still unset at this point, so deleting `b` here does not make its destructor
    // lock the mutex already held.
    if (closed) {
      delete b;
      return kErrNoDevice;
    }
    b->mixer_ = self;
    buffers.push_back(b);
  }
  *result = b;
  return kOk;
}

Result Mixer::CreatePullBuffer(const std::shared_ptr<Mixer>& self, const WaveFormat& format, uint32_t flags,
                               PullCallback pull, Buffer** result) {
  if (!result) return kErrInvalidParam;
  *result = nullptr;
  if (!pull) return kErrInvalidParam;
  if (!IsMixableFormat(format)) return kErrBadFormat;
  Buffer* b = new (std::nothrow) Buffer;
  if (!b) return kErrOutOfMemory;
  b->state_.reset(new (std::nothrow) Buffer::State);
  if (!b->state_) {
    delete b;
    return kErrOutOfMemory;
  }
  b->state_->pull = std::move(pull);
  b->format_ = format;
  b->flags_ = flags;
  {
    std::lock_guard<std::mutex> g(mutex);
    if (closed) {
      delete b;
      return kErrNoDevice;
    }
    b->mixer_ = self;
    buffers.push_back(b);
  }
  *result = b;
  return kOk;
}

void Mixer::MixPull(Buffer* b, float* acc, uint32_t frames) {
  if (frames == 0) return;
  Buffer::State& s = *b->state_;
  const WaveFormat& f = b->format_;
  const size_t align = f.blockAlign;
  uint32_t rate = s.frequency ? s.frequency : f.rate;
  // Source frames per output frame, in 32.32: 22050 Hz into 44100 gives one half, 0x80000000.
  uint64_t step = (static_cast<uint64_t>(rate) << 32) / out.rate;
  if (step == 0) step = 1;
  // The block reads up to the source frame of its last output frame, and the one
  // after that when the last output frame falls between two.
  const uint64_t last = s.position + static_cast<uint64_t>(frames - 1) * step;
  // From position 0 at half speed, four output frames end at 1.5, so need is 1 + 1 + 1 = 3.
  const uint64_t need = (last >> 32) + 1 + ((last & 0xFFFFFFFFu) ? 1 : 0);
  if (need > s.stagedFrames) {
    s.staged.resize(static_cast<size_t>(need) * align);
    // New frames go after the staged ones. The source runs with the mixer's mutex held, so it must
    // not call buffer or device methods that take it.
    s.pull(s.staged.data() + static_cast<size_t>(s.stagedFrames) * align,
           static_cast<uint32_t>(need - s.stagedFrames));
    s.stagedFrames = need;
  }
  // A muted source is still pulled and moved along, so it keeps its place in time.
  const bool audible = s.gainLeft != 0.0f || s.gainRight != 0.0f;
  const uint8_t* data = s.staged.data();
  const float gl = s.gainLeft, gr = s.gainRight;
  const int outChannels = out.channels;
  for (uint32_t i = 0; i < frames; ++i) {
    if (audible) {
      const uint32_t idx = static_cast<uint32_t>(s.position >> 32);
      const uint32_t frac = static_cast<uint32_t>(s.position);
      float l, r;
      ReadFrame(data, f, idx, &l, &r);
      if (frac) {
        float l1, r1;
        ReadFrame(data, f, idx + 1, &l1, &r1);
        float t = static_cast<float>(frac * (1.0 / 4294967296.0));
        l += (l1 - l) * t;
        r += (r1 - r) * t;
      }
      if (outChannels == 1) {
        acc[i] += (l * gl + r * gr) * 0.5f;
      } else {
        acc[2 * i] += l * gl;
        acc[2 * i + 1] += r * gr;
      }
    }
    s.position += step;
  }
  // Frames passed leave the stage; a position beyond it skips frames of the next pull.
  const uint64_t passed = std::min<uint64_t>(s.position >> 32, s.stagedFrames);
  // In the half-speed example the position reaches 2.0, so two frames leave and the third moves to
  // the front at position 0. At triple speed, two output frames stage four and reach 6.0, which
  // leaves position 2, and the next block passes over two pulled frames.
  if (passed > 0) {
    std::memmove(s.staged.data(), s.staged.data() + static_cast<size_t>(passed) * align,
                 static_cast<size_t>(s.stagedFrames - passed) * align);
    s.stagedFrames -= passed;
    s.position -= passed << 32;
  }
}

void Mixer::MixBuffer(Buffer* b, float* acc, uint32_t frames) {
  Buffer::State& s = *b->state_;
  const WaveFormat& f = b->format_;
  const uint32_t total = b->frames_;
  uint32_t rate = s.frequency ? s.frequency : f.rate;
  uint64_t step = (static_cast<uint64_t>(rate) << 32) / out.rate;
  if (step == 0) step = 1;
  const int outChannels = out.channels;
  const bool audible = s.gainLeft != 0.0f || s.gainRight != 0.0f;
  // A buffer held locked for long is skipped for this block rather than waited for.
  bool haveData = audible && s.dataMutex.try_lock_for(std::chrono::milliseconds(5));
  const uint8_t* data = b->data_.get();
  const float gl = s.gainLeft, gr = s.gainRight;
  for (uint32_t i = 0; i < frames; ++i) {
    uint32_t idx = static_cast<uint32_t>(s.position >> 32);
    // Without the data the loop still runs, so position, notifications and the end of the buffer
    // come on time.
    if (haveData) {
      float l, r;
      ReadFrame(data, f, idx, &l, &r);
      uint32_t frac = static_cast<uint32_t>(s.position);
      if (frac) {
        uint32_t next = idx + 1;
        // Past the last frame a looping buffer blends into its first frame, and a one-shot holds
        // the last.
        if (next >= total) next = s.looping ? 0 : idx;
        float l1, r1;
        ReadFrame(data, f, next, &l1, &r1);
        float t = static_cast<float>(frac * (1.0 / 4294967296.0));
        l += (l1 - l) * t;
        r += (r1 - r) * t;
      }
      if (outChannels == 1) {
        acc[i] += (l * gl + r * gr) * 0.5f;
      } else {
        acc[2 * i] += l * gl;
        acc[2 * i + 1] += r * gr;
      }
    }
    uint64_t np = s.position + step;
    uint64_t nidx = np >> 32;
    if (nidx >= total) {
      FireRange(s, idx, static_cast<int64_t>(total) - 1);
      if (!s.looping) {
        s.playing = false;
        // A finished buffer goes back to the start, so the next Play begins there, and the rest of
        // the block gets nothing from it.
        s.position = 0;
        FireStop(s);
        break;
      }
      // A step may exceed the whole buffer, so a remainder is needed rather than one subtraction.
      // With 100 frames, 100.5 becomes 0.5, and the -1 below lets a notification on frame 0 fire.
      np %= static_cast<uint64_t>(total) * kFrameOne;
      FireRange(s, -1, static_cast<int64_t>(np >> 32));
    } else if (nidx != idx) {
      // Going from frame 10 to 12 fires notes on 11 and 12, and staying within a frame fires none.
      FireRange(s, idx, static_cast<int64_t>(nidx));
    }
    s.position = np;
  }
  if (haveData) s.dataMutex.unlock();
}

void Mixer::MixLocked(int16_t* dst, uint32_t frames) {
  const int ch = out.channels;
  acc_.resize(static_cast<size_t>(kMixChunk) * ch);
  while (frames > 0) {
    uint32_t n = std::min(frames, kMixChunk);
    std::fill(acc_.begin(), acc_.begin() + static_cast<size_t>(n) * ch, 0.0f);
    for (Buffer* b : buffers) {
      if (!b->state_->playing || b->state_->lost) continue;
      if (b->state_->pull) {
        MixPull(b, acc_.data(), n);
      } else {
        MixBuffer(b, acc_.data(), n);
      }
    }
    for (size_t i = 0; i < static_cast<size_t>(n) * ch; ++i) {
      float v = std::nearbyint(acc_[i]);
      // Clipping waits for the full sum: 30000 + 30000 - 40000 comes out as 20000, while 30000 +
      // 30000 becomes 32767.
      dst[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
    dst += static_cast<size_t>(n) * ch;
    frames -= n;
    framesMixed += n;
  }
}

// ---------------------------------------------------------------- buffer

#define AUDIO_LOCKED                                   \
  if (!mixer_) return kErrNoDevice;                    \
  std::lock_guard<std::mutex> guard(mixer_->mutex);    \
  mixer_->CatchUpLocked();                             \
  State& s = *state_;

bool Buffer::IsPull() const { return state_ && state_->pull; }

Buffer::~Buffer() {
  if (mixer_) {
    // Removal waits for a running mix to end. The guard is released before `mixer_` is dropped,
    // which matters because that may destroy the mixer and its mutex.
    std::lock_guard<std::mutex> g(mixer_->mutex);
    auto& list = mixer_->buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

Result Buffer::Play(uint32_t flags) {
  // The macro holds the mixer's mutex until the method returns, mixes the time due under the old
  // state and names that state `s`. With the fixed clock, a change made here therefore counts from
  // the present host frame on.
  AUDIO_LOCKED
  if (s.lost) return kErrBufferLost;
  s.looping = (flags & kPlayLooping) != 0;
  if (!s.playing) {
    s.playing = true;
    int64_t frame = static_cast<int64_t>(s.position >> 32);
    // MixBuffer fires on entering a frame, so a note on the starting frame must be fired here:
    // from frame 0 the range is (-1, 0].
    FireRange(s, frame - 1, frame);
  }
  return kOk;
}

Result Buffer::Stop() {
  AUDIO_LOCKED
  if (s.playing) {
    s.playing = false;
    FireStop(s);
  }
  return kOk;
}

Result Buffer::GetStatus(uint32_t* status) {
  if (!status) return kErrInvalidParam;
  AUDIO_LOCKED
  uint32_t v = 0;
  if (s.playing) v |= kStatusPlaying | (s.looping ? kStatusLooping : 0);
  if (s.lost) v |= kStatusLost;
  *status = v;
  return kOk;
}

// Gives bytes, with both cursors at the same place: frame 100 of four-byte frames is 400. For a
// pull buffer the position counts from the staged frames and says nothing about the source, so the
// call is refused.
Result Buffer::GetPosition(uint32_t* play, uint32_t* write) {
  AUDIO_LOCKED
  if (s.pull) return kErrInvalidCall;
  uint32_t p = static_cast<uint32_t>(s.position >> 32) * format_.blockAlign;
  if (play) *play = p;
  if (write) *write = p;
  return kOk;
}

Result Buffer::SetPosition(uint32_t offset) {
  AUDIO_LOCKED
  if (s.pull) return kErrInvalidCall;
  if (offset >= size_) return kErrInvalidParam;
  s.position = static_cast<uint64_t>(offset / format_.blockAlign) << 32;
  return kOk;
}

Result Buffer::SetVolume(int32_t volume) {
  AUDIO_LOCKED
  if (volume < kVolumeSilent || volume > kVolumeFull) return kErrInvalidParam;
  s.volume = volume;
  UpdateGains(s);
  return kOk;
}

Result Buffer::GetVolume(int32_t* volume) {
  if (!volume) return kErrInvalidParam;
  AUDIO_LOCKED
  *volume = s.volume;
  return kOk;
}

Result Buffer::SetPan(int32_t pan) {
  AUDIO_LOCKED
  if (pan < kPanLeft || pan > kPanRight) return kErrInvalidParam;
  s.pan = pan;
  UpdateGains(s);
  return kOk;
}

Result Buffer::GetPan(int32_t* pan) {
  if (!pan) return kErrInvalidParam;
  AUDIO_LOCKED
  *pan = s.pan;
  return kOk;
}

Result Buffer::SetFrequency(uint32_t hz) {
  AUDIO_LOCKED
  if (hz != 0 && (hz < 100 || hz > 384000)) return kErrInvalidParam;
  s.frequency = hz;
  return kOk;
}

Result Buffer::GetFrequency(uint32_t* hz) {
  if (!hz) return kErrInvalidParam;
  AUDIO_LOCKED
  *hz = s.frequency ? s.frequency : format_.rate;
  return kOk;
}

Result Buffer::SetNotifications(const Notification* list, uint32_t count) {
  if (IsPull()) return kErrInvalidCall;
  if (count > kMaxNotifications || (count > 0 && !list)) return kErrInvalidParam;
  // The whole list is checked first, so a bad entry leaves the old notifications in place.
  for (uint32_t i = 0; i < count; ++i) {
    if (!list[i].event) return kErrInvalidParam;
    if (list[i].offset != kNotifyAtStop && list[i].offset >= size_) return kErrInvalidParam;
  }
  AUDIO_LOCKED
  s.notes.clear();
  s.stopEvents.clear();
  for (uint32_t i = 0; i < count; ++i) {
    if (list[i].offset == kNotifyAtStop) {
      // Events are kept as plain pointers, so they must stay alive until they are replaced or the
      // buffer is gone.
      s.stopEvents.push_back(list[i].event);
    } else {
      s.notes.push_back({list[i].offset / format_.blockAlign, list[i].event});
    }
  }
  return kOk;
}

// Hands out the buffer as a ring: with 1000 bytes, offset 900 and 300 wanted, part 1 is 100 bytes
// at 900 and part 2 is 200 at the start.
Result Buffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                    uint32_t* bytes2, uint32_t flags) {
  if (!part1 || !bytes1) return kErrInvalidParam;
  *part1 = nullptr;
  *bytes1 = 0;
  if (part2) *part2 = nullptr;
  if (bytes2) *bytes2 = 0;
  if (!mixer_) return kErrNoDevice;
  if (IsPull()) return kErrInvalidCall;
  {
    std::lock_guard<std::mutex> g(mixer_->mutex);
    if (state_->lost) return kErrBufferLost;
    if (flags & kLockFromCursor) offset = static_cast<uint32_t>(state_->position >> 32) * format_.blockAlign;
  }
  if (flags & kLockWholeBuffer) bytes = size_;
  if (offset >= size_ || bytes == 0 || bytes > size_) return kErrInvalidParam;
  uint32_t first = std::min(bytes, size_ - offset);
  if (first < bytes && (!part2 || !bytes2)) return kErrInvalidParam;
  // A std::timed_mutex must not be locked twice by one thread, so the owner is checked first.
  if (state_->lockOwner.load() == std::this_thread::get_id()) return kErrInvalidCall;
  if (!state_->dataMutex.try_lock_for(std::chrono::seconds(2))) return kErrInvalidCall;
  state_->lockOwner.store(std::this_thread::get_id());
  *part1 = data_.get() + offset;
  *bytes1 = first;
  if (first < bytes) {
    *part2 = data_.get();
    *bytes2 = bytes - first;
  }
  return kOk;
}

Result Buffer::Unlock(void*, uint32_t, void*, uint32_t) {
  if (state_->lockOwner.load() != std::this_thread::get_id()) return kErrInvalidCall;
  // Cleared before the mutex is released; done after, it could wipe the id of the next owner.
  state_->lockOwner.store(std::thread::id());
  state_->dataMutex.unlock();
  return kOk;
}

Result Buffer::Restore() {
  AUDIO_LOCKED
  if (!s.lost) return kOk;
  std::lock_guard<std::timed_mutex> d(s.dataMutex);
  if (data_) std::memset(data_.get(), 0, size_);
  if (s.pull) {  // what was taken from the source is gone with the memory
    s.staged.clear();
    s.stagedFrames = 0;
    s.position = 0;
  }
  s.lost = false;
  return kOk;
}

// Until Restore, Play and Lock fail and the mixer passes over the buffer. Stop events do not fire
// here.
void Buffer::MarkLost() {
  if (!mixer_) return;
  std::lock_guard<std::mutex> g(mixer_->mutex);
  state_->lost = true;
  state_->playing = false;
}

#undef AUDIO_LOCKED

}  // namespace audio
