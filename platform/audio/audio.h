#pragma once
// Sound output: one device mixes any number of sound buffers into its output
// format (2 channels, 44,100 Hz, 16 bits unless the primary buffer is given another)
// and plays the mix through SDL audio.
//
// A buffer holds PCM of its own format: 8-bit unsigned, 16, 24 or 32-bit signed
// (the 24 and 32-bit forms also in the extensible layout), any channel count and
// rate. The mixer resamples it to the output rate (linear interpolation; a buffer
// at the output rate is copied sample for sample), applies its volume in hundredths
// of a decibel (0 full, -10,000 silent) and its pan, plays it once or looping, and
// signals events when the play cursor reaches given offsets or the buffer stops.
//
// Output modes:
// - normal: SDL's audio thread pulls the mix as the hardware needs it;
// - fixed clock (host::IsFixedClock() when the device is made): the mix advances
//   exactly one 1/60 s frame of samples (735 at 44,100 Hz) per frame of the host's
//   fixed clock; AdvanceFixedFrame() mixes the frame and queues it to SDL;
// - no output (DeviceOptions::output = kNone): nothing plays; Device::Render pulls
//   the mix (tests).
//
// Threads: every call may come from any thread. Lock/Unlock of one buffer must come
// from one thread; the region stays locked against the mixer until Unlock.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/result.h"
#include "host/sync.h"

namespace audio {

using Result = host::Result;
constexpr Result kOk = host::kResultOk;
constexpr Result kErrFail = host::kResultFail;
constexpr Result kErrOutOfMemory = host::kResultOutOfMemory;
constexpr Result kErrInvalidParam = host::kResultInvalidArg;
constexpr Result kErrBadFormat = static_cast<Result>(0x88780064u);
constexpr Result kErrInvalidCall = static_cast<Result>(0x88780032u);
constexpr Result kErrBufferLost = static_cast<Result>(0x88780096u);
constexpr Result kErrNoDevice = static_cast<Result>(0x88780078u);

// Sample layouts.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The sub-format that marks integer PCM in the extensible layout.
extern const uint8_t kSubFormatPcm[16];

struct WaveFormat {
  uint16_t tag = kFormatPcm;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint32_t bytesPerSecond = 176400;
  uint16_t blockAlign = 4;
  uint16_t bits = 16;
  uint16_t extraSize = 0;
  // The extensible layout (tag kFormatExtensible, extraSize >= 22).
  uint16_t validBits = 0;
  uint32_t channelMask = 0;
  uint8_t subFormat[16] = {};
};

// Integer PCM with block align and byte rate filled in.
WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);
// The same in the extensible layout (sub-format PCM, valid bits and mask 0).
WaveFormat MakeExtensibleFormat(uint16_t channels, uint32_t rate, uint16_t bits);
// True when a buffer of this format can be mixed: integer PCM of 8, 16, 24 or 32
// bits, 1 to 8 channels, 1,000 to 384,000 Hz, block align = channels x bytes.
bool IsMixableFormat(const WaveFormat& format);

// Buffer capability flags.
constexpr uint32_t kBufferSoftware = 0x8;
constexpr uint32_t kBufferCtrlFrequency = 0x20;
constexpr uint32_t kBufferCtrlPan = 0x40;
constexpr uint32_t kBufferCtrlVolume = 0x80;
constexpr uint32_t kBufferCtrlNotify = 0x100;
constexpr uint32_t kBufferGlobalFocus = 0x8000;
constexpr uint32_t kBufferExactCursor = 0x10000;

// Status bits.
constexpr uint32_t kStatusPlaying = 1;
constexpr uint32_t kStatusLost = 2;
constexpr uint32_t kStatusLooping = 4;

// Play flags.
constexpr uint32_t kPlayLooping = 1;

// Lock flags: from the write cursor (the offset is ignored); the whole buffer
// (the byte count is ignored).
constexpr uint32_t kLockFromCursor = 1;
constexpr uint32_t kLockWholeBuffer = 2;

constexpr int32_t kVolumeFull = 0;
constexpr int32_t kVolumeSilent = -10000;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanCentre = 0;
constexpr int32_t kPanRight = 10000;

// Cooperation levels (kept; all behave alike here).
constexpr int kCooperationNormal = 1;

// A position notification: `event` is set when the play cursor reaches `offset`
// (bytes), or when the buffer stops for kNotifyAtStop.
constexpr uint32_t kNotifyAtStop = 0xFFFFFFFFu;
struct Notification {
  uint32_t offset = 0;
  host::Event* event = nullptr;
};

struct BufferDesc {
  uint32_t flags = 0;
  uint32_t bytes = 0;
  WaveFormat format;
};

class Mixer;

// Writes `frames` sample frames in a pull buffer's format at `dst` (all of them).
using PullCallback = std::function<void(void* dst, uint32_t frames)>;

// One buffer of sound in the mix. Deleting it takes it out of the mix.
class Buffer {
 public:
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // Starts playing from the current position (once, or looping with kPlayLooping).
  // Reaching the start position counts for the notifications at it.
  Result Play(uint32_t flags);
  // Stops at the current position (the stop notifications fire when it was playing).
  Result Stop();
  Result GetStatus(uint32_t* status);
  // Play and write cursor in bytes (the write cursor is the play cursor here).
  Result GetPosition(uint32_t* play, uint32_t* write);
  Result SetPosition(uint32_t offset);
  // -10,000 .. 0 hundredths of a decibel.
  Result SetVolume(int32_t volume);
  Result GetVolume(int32_t* volume);
  // -10,000 (left only) .. 10,000 (right only): the other side is attenuated by
  // that many hundredths of a decibel.
  Result SetPan(int32_t pan);
  Result GetPan(int32_t* pan);
  // Playback rate in Hz; 0 restores the format's rate.
  Result SetFrequency(uint32_t hz);
  Result GetFrequency(uint32_t* hz);
  // Replaces the notifications (at most 64 offsets; offsets must lie in the buffer).
  Result SetNotifications(const Notification* list, uint32_t count);
  // Gives the bytes at `offset` as up to two parts (the second wraps to the start).
  Result Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
              uint32_t* bytes2, uint32_t flags);
  Result Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
  // Makes a lost buffer usable again; its samples are silence afterwards.
  Result Restore();

  uint32_t Size() const { return size_; }  // 0 for a pull buffer
  uint32_t Flags() const { return flags_; }
  const WaveFormat& Format() const { return format_; }
  bool IsPull() const;

  // Test hook: the buffer behaves as if its memory was lost (it stops).
  void MarkLost();

  struct State;  // the mixer's part (inside the layer)

 private:
  friend class Mixer;
  Buffer() = default;

  std::shared_ptr<Mixer> mixer_;
  WaveFormat format_;
  uint32_t flags_ = 0;
  uint32_t size_ = 0;
  uint32_t frames_ = 0;
  std::unique_ptr<uint8_t[]> data_;
  std::unique_ptr<State> state_;
};

// The output format, as the device took it.
class PrimaryBuffer {
 public:
  ~PrimaryBuffer();
  PrimaryBuffer(const PrimaryBuffer&) = delete;
  PrimaryBuffer& operator=(const PrimaryBuffer&) = delete;
  // Asks for an output format (integer PCM, 1 or 2 channels; the mix is 16-bit).
  Result SetFormat(const WaveFormat& format);
  Result GetFormat(WaveFormat* format);

 private:
  friend class Device;
  PrimaryBuffer() = default;
  std::shared_ptr<Mixer> mixer_;
};

enum class Output { kAuto, kNone };

struct DeviceOptions {
  // kNone: the device plays nothing; its mix is pulled with Render.
  Output output = Output::kAuto;
  // Test hook: when not 0 the output takes this rate whatever rate is asked.
  uint32_t acceptedRate = 0;
};
// Options for the devices made afterwards.
void SetDeviceOptions(const DeviceOptions& options);
DeviceOptions GetDeviceOptions();

class Device {
 public:
  // A device with the default output format, or null when no output can be opened
  // (with the fixed clock, or without output, a device is always made).
  static Device* Create();
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  Result SetCooperation(void* window, int level);
  Result CreatePrimaryBuffer(PrimaryBuffer** out);
  Result CreateBuffer(const BufferDesc& desc, Buffer** out);
  // A buffer with no bytes of its own: while it plays, the mix asks `pull` for
  // the samples it needs next, in `format` (resampled to the output like any
  // buffer), so the sound is never fetched ahead of the mix. Play, Stop, status,
  // volume, pan and frequency work as for any buffer; a pull buffer never ends on
  // its own. It has no cursor, bytes or notifications: GetPosition, SetPosition,
  // Lock and SetNotifications give kErrInvalidCall.
  // `pull` runs on the mixing thread (SDL's, the fixed-clock step's, or Render's
  // caller) while the mixer is busy: it must not call into this layer. Once the
  // buffer is deleted it is not running and is never called again.
  Result CreatePullBuffer(const WaveFormat& format, uint32_t flags, PullCallback pull, Buffer** out);
  // Mixes `frames` sample frames in the output format into `out` (interleaved
  // 16-bit, output channels per frame). Meant for devices without output.
  void Render(int16_t* out, uint32_t frames);
  WaveFormat OutputFormat() const;
  bool HasOutput() const;
  bool IsFixedClock() const;
  // Sample frames mixed so far.
  uint64_t FramesMixed() const;

 private:
  Device() = default;
  std::shared_ptr<Mixer> mixer_;
};

// With the fixed clock: brings every fixed-clock device up to the host's frame count
// (one 1/60 s frame of samples per frame) and queues the new samples to the output.
// A fixed-clock device registers it as a listener of host::AdvanceFixedFrame, so
// it runs once per presented frame.
void AdvanceFixedFrame();

}  // namespace audio
