#pragma once
// The game's layer over the sound device: the one SoundDevice, static sound buffers
// made from WAV and Ogg Vorbis images, and streaming buffers refilled from a WAV,
// Ogg Vorbis or MPEG audio source by a thread of their own.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "Dxtools/AppUtil.h"
#include "Dxtools/SoundStreamSource.h"
#include "audio/audio.h"
#include "host/files.h"
#include "host/sync.h"

// ---------------------------------------------------------------- device

struct SoundDevice {
  audio::Device* device = nullptr;
  audio::PrimaryBuffer* primary = nullptr;
  void* window = nullptr;
  // The wanted primary format, overwritten with the one the device took.
  uint16_t channels = 2;
  uint32_t sampleRate = 44100;
  uint16_t bitsPerSample = 16;
};

// The process's sound device (null before InitSound and after DestroySoundDevice).
extern SoundDevice* ActiveSoundDevice;

constexpr HResult kResultNotInitialised = static_cast<HResult>(0x800401F0u);

// Makes the sound device for the main window, clears the sound requests and reads
// the music table. 0 only when the device record cannot be allocated or the device
// started but its primary format failed; no sound device at all still counts as 1
// (every sound call then does nothing).
int InitSound();
// -1 no device could be made, 0 a later step failed, 1 success.
int InitDirectSound(SoundDevice* device, void* window);
int SetPrimaryFormat(SoundDevice* device);
// Releases the primary buffer, the device and the record (ActiveSoundDevice is
// cleared when it is this record).
void DestroySoundDevice(SoundDevice* device);

// Secondary buffers of the active device; null without one.
audio::Buffer* CreateStaticBuffer(const audio::WaveFormat& format, uint32_t bytes);
audio::Buffer* CreateStreamBuffer(const audio::WaveFormat& format, uint32_t bytes);

constexpr uint32_t kStaticBufferFlags =
    audio::kBufferCtrlFrequency | audio::kBufferCtrlPan | audio::kBufferCtrlVolume | audio::kBufferGlobalFocus;
constexpr uint32_t kStreamBufferFlags = kStaticBufferFlags | audio::kBufferSoftware |
                                        audio::kBufferCtrlNotify | audio::kBufferExactCursor;

// ---------------------------------------------------------------- static sounds

// A sound file in memory, read from `position`.
struct SoundImage {
  const uint8_t* bytes = nullptr;
  size_t position = 0;
  size_t size = 0;
};

class CDSoundBuffer {
 public:
  CDSoundBuffer();
  virtual ~CDSoundBuffer();
  CDSoundBuffer(const CDSoundBuffer&) = delete;
  CDSoundBuffer& operator=(const CDSoundBuffer&) = delete;

  virtual HResult Stop();

  // Takes ownership of one device buffer.
  void Init(audio::Buffer* buffer);
  // Restores a lost buffer, stops, rewinds to 0 and plays with the stored volume,
  // pan and flags. kResultNotInitialised without a buffer.
  HResult Play();
  int IsPlaying();
  // Sets every buffer of the object and keeps the value; 1.
  int SetVolume(int32_t volume);

  audio::Buffer** buffers = nullptr;
  int bufferCount = 0;
  // 0 running, 1 pause requested, 2 paused (streams share it with their thread).
  std::atomic<int>* pauseState;
  uint32_t totalSize = 0;
  int32_t pan = 0;
  int32_t volume = 0;
  uint32_t playFlags = 0;

 private:
  std::atomic<int> ownPause_{0};
};

// 1 when the buffer was not lost, 0 when it was (restored or not).
int RestoreBuffer(audio::Buffer* buffer);

CDSoundBuffer* CreateSoundFromWaveImage(SoundImage* image);
CDSoundBuffer* CreateSoundFromOggImage(SoundImage* image);

// What a WAV image holds. The data size is cut to the bytes the image really has.
struct WaveImageInfo {
  audio::WaveFormat format;
  const uint8_t* samples = nullptr;
  uint32_t dataBytes = 0;
};
// 1 when the image is a WAV file with a format and a data chunk inside it.
int ParseWaveImage(const uint8_t* image, size_t size, WaveImageInfo* info);

// The memory callbacks the Ogg Vorbis decoder reads an image through (`source` is a
// SoundImage*). Seeks are clamped to the image.
size_t OggImageRead(void* dst, size_t size, size_t count, void* source);
int OggImageSeek(void* source, int64_t offset, int whence);
int OggImageClose(void* source);
long OggImageTell(void* source);

// ---------------------------------------------------------------- stream sources

// -1 detect from the file, 0 MPEG audio, 1 WAV, 2 Ogg Vorbis. Starts as 2.
extern int SoundFileKind;

class WavSource : public SoundStreamSource {
 public:
  ~WavSource() override;
  int Kind() const override { return 1; }
  const audio::WaveFormat& Format() const override { return format; }
  uint32_t BufferBytes() const override;
  bool HoldsWholeSound() const override;
  uint32_t Read(uint8_t* dst, uint32_t bytes, int loop) override;

  host::MappedFile map;            // imageKind 1
  uint8_t* heapImage = nullptr;    // imageKind 2 (counted heap)
  int imageKind = 0;
  const uint8_t* image = nullptr;
  size_t imageSize = 0;
  audio::WaveFormat format;        // the buffer format (extensible beyond 16 bits)
  const uint8_t* samples = nullptr;
  uint32_t dataBytes = 0;          // whole sample frames only
  uint32_t position = 0;
};

// 1 when the file was read (also when it does not parse: the source then holds no
// data); 0 when it cannot be opened.
int MapWavFile(const char* path, WavSource* source);
// Fills n bytes from the data, looping or padding with silence; 0 without data.
int ReadWavSource(uint32_t n, WavSource* source, uint8_t* dst, int loop);
void FreeWavSource(WavSource* source);

struct OggDecoder;

class OggSource : public SoundStreamSource {
 public:
  OggSource();
  ~OggSource() override;
  int Kind() const override { return 2; }
  const audio::WaveFormat& Format() const override { return format; }
  uint32_t BufferBytes() const override;
  uint32_t Read(uint8_t* dst, uint32_t bytes, int loop) override;
  bool EndsWhenDry() const override { return true; }
  void SetLoopTime(double seconds) override;

  host::CriticalSection lock;
  int mode = -1;  // -1 closed, 0 file, 1 memory image
  FILE* file = nullptr;
  SoundImage image;
  std::unique_ptr<OggDecoder> decoder;
  int channels = 0;
  long rate = 0;
  audio::WaveFormat format;
  double loopTime = 0.0;
  uint32_t pcmLength = 0;  // bytes
  uint64_t decodedTotal = 0;
};

int OpenOggFile(OggSource* source, const char* path);
// The image's bytes must outlive the source.
int OpenOggImage(OggSource* source, SoundImage* image);
int CloseOggSource(OggSource* source);
uint32_t OggLength(OggSource* source);
// Decodes up to n bytes (16-bit little-endian) into dst; returns the bytes decoded.
// The rest of dst is silence.
uint32_t ReadOggSource(uint32_t n, OggSource* source, uint8_t* dst, int loop);

// ---------------------------------------------------------------- streams

struct StreamCore;

class CDSoundStreamBuffer : public CDSoundBuffer {
 public:
  CDSoundStreamBuffer();
  ~CDSoundStreamBuffer() override;

  // The loop flag (1 at construction) and the loop point in seconds, which the
  // source also gets.
  void SetLoop(int loop);
  int Loop() const;
  void SetLoopPoint(double seconds);
  double LoopPoint() const { return loopPoint; }

  int Kind() const;
  uint32_t SegmentSize() const;
  SoundStreamSource* Source() const;
  // -1, or the offset of the segment at which a stream that ends when dry ran out.
  int32_t EndOffset() const;
  // Segments refilled by the refill thread so far.
  uint32_t RefillCount() const;
  // Waits until the refill thread has handled every notification signalled so far;
  // 1 when it did within the time.
  int SyncRefill(uint32_t timeoutMs);

  double loopPoint = 0.0;
  std::shared_ptr<StreamCore> core;
  std::thread thread;
};

// Running refill threads.
extern std::atomic<int> StreamThreadCount;
// How long destroying a stream waits for its refill thread, in milliseconds.
// A thread that has not ended by then is left to end on its own (it keeps what it
// uses alive).
extern int StreamJoinLimitMs;

// 2 Ogg, 1 WAV, 0 other, -1 when the file cannot be opened or is under 64 bytes.
int DetectSoundFileKind(const char* path);
// A stream for the file by SoundFileKind, with segment 0 filled and its thread
// waiting; null on any failure.
CDSoundStreamBuffer* OpenSoundStream(const char* path);

// A stream over any source; takes the source (freed on failure too).
CDSoundStreamBuffer* CreateSourceStream(SoundDevice* device, SoundStreamSource* source);
CDSoundStreamBuffer* CreateWavStream(SoundDevice* device, WavSource* source);
CDSoundStreamBuffer* CreateMpegStream(SoundDevice* device, SoundStreamSource* source);
CDSoundStreamBuffer* CreateOggStream(SoundDevice* device, OggSource* source);

// Stops and rewinds the buffer and fills segment 0 (the whole sound when it fits).
// Runs before the refill thread starts. 0 without a buffer.
int StartStream(CDSoundStreamBuffer* stream);
