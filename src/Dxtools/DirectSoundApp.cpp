/*
 * Plays sounds from WAV, Ogg and MPEG data, either as whole static buffers or as looping stream
 * buffers refilled by a thread. InitSound must run first, since buffers are made on
 * ActiveSoundDevice. A stream starts in OpenSoundStream, which opens a source, and
 * CreateSourceStream then joins the source, a three-segment buffer and the notification events in
 * one StreamCore. The stream object and its refill thread share that core, so whichever ends last
 * frees it. Loop, pause and quit requests reach the thread through atomics and events.
 */
#include "Dxtools/DirectSoundApp.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "_SrcOld/soundproc.h"
#include "app/AppFrame.h"
#include "host/clock.h"

SoundDevice* ActiveSoundDevice = nullptr;
// Selects the reader in OpenSoundStream: 0 MPEG, 1 WAV, 2 Ogg, and -1 to judge each file by its
// first bytes.
int SoundFileKind = 2;
// Raised before a thread starts and lowered by the thread itself as it ends, so a detached thread
// that is still stuck stays counted.
std::atomic<int> StreamThreadCount{0};
// How long a stream's destructor waits for its thread, in steps of 100 ms. The default of 5000
// allows 50 waits before the thread is detached.
int StreamJoinLimitMs = 5000;

namespace {
// One gibibyte, the limit for a sound held whole in a static buffer. Larger sounds are refused.
constexpr uint32_t kMaxStaticBytes = 0x40000000u;

// Reads byte by byte, so the position need not be aligned: the bytes 44 AC give 0xAC44, or 44100.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The first `tag` at or after `from` that lies wholly inside the image; -1 when none.
long FindTag(const uint8_t* image, size_t size, size_t from, const char* tag) {
  // The bound is written as i + 4 <= size because size - 4 would wrap around for images shorter
  // than a tag. The scan looks at each byte and does not follow chunk sizes.
  for (size_t i = from; i + 4 <= size; ++i) {
    if (std::memcmp(image + i, tag, 4) == 0) return static_cast<long>(i);
  }
  return -1;
}

audio::Buffer* CreateBufferOnActive(const audio::WaveFormat& format, uint32_t bytes, uint32_t flags) {
  if (!ActiveSoundDevice || !ActiveSoundDevice->device) return nullptr;
  audio::BufferDesc desc;
  desc.flags = flags;
  desc.bytes = bytes;
  desc.format = format;
  audio::Buffer* b = nullptr;
  // On success the caller owns the buffer and must delete it or hand it to CDSoundBuffer::Init.
  if (host::Failed(ActiveSoundDevice->device->CreateBuffer(desc, &b))) return nullptr;
  return b;
}

// Copies `bytes` bytes from `src` into the buffer at `offset` (both locked parts).
bool WriteBuffer(audio::Buffer* b, uint32_t offset, const uint8_t* src, uint32_t bytes) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // A locked range that passes the end of the ring comes back in two parts, the second at the
  // start of the buffer. The source is contiguous, so the second copy continues at src + n1.
  if (host::Failed(b->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0))) return false;
  std::memcpy(p1, src, n1);
  if (p2 && n2) std::memcpy(p2, src + n1, n2);
  b->Unlock(p1, n1, p2, n2);
  return true;
}
}  // namespace

// ---------------------------------------------------------------- device

int InitSound() {
  // The old device is destroyed first, so a repeated call starts over instead of leaking it.
  if (ActiveSoundDevice) DestroySoundDevice(ActiveSoundDevice);
  SoundDevice* device = new (std::nothrow) SoundDevice;
  if (!device) return 0;
  device->channels = 2;
  device->sampleRate = 44100;
  device->bitsPerSample = 16;
  // Set before initialisation, so it stays non-null even when that fails. This is why
  // CreateBufferOnActive also tests the inner device.
  ActiveSoundDevice = device;
  int result = InitDirectSound(device, MainWindow);
  ClearSoundRequests();
  LoadBgmTable();
  return result == 0 ? 0 : 1;
}

// Returns -1 when there is no device to work with, 0 when cooperation or the primary buffer fails,
// and 1 on success. The window is recorded only on success.
int InitDirectSound(SoundDevice* device, void* window) {
  if (!device) return -1;
  device->device = audio::Device::Create();
  if (!device->device) return -1;
  if (host::Failed(device->device->SetCooperation(window, audio::kCooperationNormal))) return 0;
  if (!SetPrimaryFormat(device)) return 0;
  device->window = window;
  return 1;
}

int SetPrimaryFormat(SoundDevice* device) {
  if (!device || !device->device) return 0;
  if (!device->primary && host::Failed(device->device->CreatePrimaryBuffer(&device->primary))) return 0;
  audio::WaveFormat want = audio::MakePcmFormat(device->channels, device->sampleRate, device->bitsPerSample);
  // The format is a request and its result is ignored. What the device really took is read back
  // into the SoundDevice, so its fields may differ from the values InitSound asked for.
  device->primary->SetFormat(want);
  audio::WaveFormat took;
  if (host::Succeeded(device->primary->GetFormat(&took))) {
    device->sampleRate = took.rate;
    device->channels = took.channels;
    device->bitsPerSample = took.bits;
  }
  return 1;
}

void DestroySoundDevice(SoundDevice* device) {
  if (!device) return;
  // The primary buffer came from the device and has to go before it.
  delete device->primary;
  device->primary = nullptr;
  delete device->device;
  device->device = nullptr;
  if (ActiveSoundDevice == device) ActiveSoundDevice = nullptr;
  delete device;
}

audio::Buffer* CreateStaticBuffer(const audio::WaveFormat& format, uint32_t bytes) {
  return CreateBufferOnActive(format, bytes, kStaticBufferFlags);
}

audio::Buffer* CreateStreamBuffer(const audio::WaveFormat& format, uint32_t bytes) {
  return CreateBufferOnActive(format, bytes, kStreamBufferFlags);
}

// ---------------------------------------------------------------- CDSoundBuffer

CDSoundBuffer::CDSoundBuffer() : pauseState(&ownPause_) {}

// Deletes the buffers it holds. A stream that left its buffer to a stuck thread has put null in
// the slot by now, so nothing is deleted twice.
CDSoundBuffer::~CDSoundBuffer() {
  Stop();
  for (int i = 0; i < bufferCount; ++i) delete buffers[i];
  delete[] buffers;
  buffers = nullptr;
  bufferCount = 0;
}

// Takes ownership of the buffer in every case, deleting it even when the array cannot be
// allocated. Earlier buffers are deleted, and pan, volume, flags and pause state start again from
// zero.
void CDSoundBuffer::Init(audio::Buffer* buffer) {
  for (int i = 0; i < bufferCount; ++i) delete buffers[i];
  delete[] buffers;
  buffers = new (std::nothrow) audio::Buffer*[1];
  bufferCount = buffers ? 1 : 0;
  if (!buffers) {
    delete buffer;
    return;
  }
  buffers[0] = buffer;
  totalSize = buffer ? buffer->Size() : 0;
  pan = 0;
  volume = 0;
  if (buffer) {
    buffer->SetPan(0);
    buffer->SetVolume(0);
  }
  playFlags = 0;
  pauseState->store(0);
}

// Starts from the beginning and clears a pause. Volume and pan are applied again from the stored
// values. For a stream this moves only the cursor; filling the first segment is the job of
// StartStream.
HResult CDSoundBuffer::Play() {
  if (bufferCount < 1 || !buffers[0]) return kResultNotInitialised;
  audio::Buffer* b = buffers[0];
  RestoreBuffer(b);
  Stop();
  pauseState->store(0);
  b->SetPosition(0);
  b->SetVolume(volume);
  b->SetPan(pan);
  return b->Play(playFlags);
}

HResult CDSoundBuffer::Stop() {
  if (bufferCount < 1 || !buffers[0]) return kResultNotInitialised;
  HResult r = host::kResultOk;
  for (int i = 0; i < bufferCount; ++i) {
    if (buffers[i]) r = buffers[i]->Stop();
  }
  // With several buffers this is the result of the last one; earlier failures are not reported.
  return r;
}

int CDSoundBuffer::IsPlaying() {
  for (int i = 0; i < bufferCount; ++i) {
    uint32_t status = 0;
    if (buffers[i] && host::Succeeded(buffers[i]->GetStatus(&status)) && (status & audio::kStatusPlaying)) return 1;
  }
  return 0;
}

int CDSoundBuffer::SetVolume(int32_t v) {
  for (int i = 0; i < bufferCount; ++i) {
    if (buffers[i]) buffers[i]->SetVolume(v);
  }
  // Kept even when a buffer refuses it, because the next Play applies this value.
  volume = v;
  return 1;
}

// Returns 1 only when the buffer was not lost. After a loss it returns 0 even if Restore
// succeeded, since restoring brings back the memory but not the samples. It tries up to 22 times
// with 10 ms between tries, about 210 ms in all.
int RestoreBuffer(audio::Buffer* buffer) {
  if (!buffer) return 0;
  uint32_t status = 0;
  buffer->GetStatus(&status);
  if (!(status & audio::kStatusLost)) return 1;
  HResult r = buffer->Restore();
  for (int tries = 0; r == audio::kErrBufferLost && tries < 21; ++tries) {
    host::SleepMs(10);
    r = buffer->Restore();
  }
  return 0;
}

// ---------------------------------------------------------------- WAV images

int ParseWaveImage(const uint8_t* image, size_t size, WaveImageInfo* info) {
  if (!image || !info || size < 12 || std::memcmp(image, "RIFF", 4) != 0) return 0;
  long wave = FindTag(image, size, 4, "WAVE");
  if (wave < 0) return 0;
  long fmt = FindTag(image, size, static_cast<size_t>(wave) + 4, "fmt ");
  if (fmt < 0) return 0;
  // Skips the 4-byte tag and the 4-byte chunk size, so `f` is where the format fields begin.
  size_t f = static_cast<size_t>(fmt) + 8;
  // The format record must lie inside the image: 16 bytes, 18 with its extra size,
  // 40 in the extensible layout.
  if (f + 16 > size) return 0;
  audio::WaveFormat w;
  w.tag = Le16(image + f);
  w.channels = Le16(image + f + 2);
  w.rate = Le32(image + f + 4);
  w.bytesPerSecond = Le32(image + f + 8);
  w.blockAlign = Le16(image + f + 12);
  w.bits = Le16(image + f + 14);
  w.extraSize = 0;
  uint32_t chunk = Le32(image + fmt + 4);
  // A plain 16-byte record has no extra size, and the bytes after it belong to the next chunk. The
  // chunk size has to allow for the field before it is read.
  if (chunk >= 18 && f + 18 <= size) w.extraSize = Le16(image + f + 16);
  if (w.tag == audio::kFormatExtensible) {
    // The extensible part adds 22 bytes after the extra size field: 16 + 2 + 22 = 40. A shorter
    // record is rejected.
    if (w.extraSize < 22 || f + 40 > size) return 0;
    w.validBits = Le16(image + f + 18);
    w.channelMask = Le32(image + f + 20);
    std::memcpy(w.subFormat, image + f + 24, 16);
  }
  long data = FindTag(image, size, static_cast<size_t>(fmt) + 4, "data");
  if (data < 0 || static_cast<size_t>(data) + 8 > size) return 0;
  size_t start = static_cast<size_t>(data) + 8;
  uint64_t declared = Le32(image + data + 4);
  // A size that runs past the image is cut to the bytes that are there.
  uint64_t there = size - start;
  info->format = w;
  // Points into the caller's image and copies nothing, so the image must outlive every use of the
  // samples.
  info->samples = image + start;
  info->dataBytes = static_cast<uint32_t>(std::min<uint64_t>({declared, there, 0xFFFFFFFFu}));
  return 1;
}

// The samples are copied into the audio buffer, so the image is no longer needed afterwards. Until
// Init takes the buffer, each failure path has to delete it.
CDSoundBuffer* CreateSoundFromWaveImage(SoundImage* image) {
  if (!image || !image->bytes) return nullptr;
  WaveImageInfo info;
  if (!ParseWaveImage(image->bytes, image->size, &info)) return nullptr;
  if (info.dataBytes == 0 || info.dataBytes > kMaxStaticBytes) return nullptr;
  audio::Buffer* b = CreateStaticBuffer(info.format, info.dataBytes);
  if (!b) return nullptr;
  if (!WriteBuffer(b, 0, info.samples, info.dataBytes)) {
    delete b;
    return nullptr;
  }
  CDSoundBuffer* sound = new (std::nothrow) CDSoundBuffer;
  if (!sound) {
    delete b;
    return nullptr;
  }
  sound->Init(b);
  return sound;
}

// ---------------------------------------------------------------- Ogg Vorbis

struct OggDecoder {
  OggVorbis_File vf;
};

// Follows fread: the result counts whole items, and 0 means the end. The position test comes
// before the subtraction, which could otherwise wrap around.
size_t OggImageRead(void* dst, size_t size, size_t count, void* source) {
  auto* img = static_cast<SoundImage*>(source);
  if (!img || size == 0 || img->position >= img->size) return 0;
  size_t want = size * count;
  size_t left = img->size - img->position;
  size_t n = std::min(want, left);
  std::memcpy(dst, img->bytes + img->position, n);
  img->position += n;
  return n / size;
}

int OggImageSeek(void* source, int64_t offset, int whence) {
  auto* img = static_cast<SoundImage*>(source);
  if (!img) return -1;
  int64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(img->position); break;
    case SEEK_END: base = static_cast<int64_t>(img->size); break;
    default: return -1;
  }
  int64_t size = static_cast<int64_t>(img->size);
  int64_t pos;
  // Positions are clamped to the image instead of failing. The offset is compared with the room on
  // each side, so base + offset cannot overflow. With size 1000 and position 900, moving by +200
  // exceeds the 100 left and lands on 1000.
  if (offset < -base) pos = 0;
  else if (offset > size - base) pos = size;
  else pos = base + offset;
  img->position = static_cast<size_t>(pos);
  return 0;
}

// The image belongs to the caller, so there is nothing to close.
int OggImageClose(void*) { return 0; }

long OggImageTell(void* source) {
  auto* img = static_cast<SoundImage*>(source);
  return img ? static_cast<long>(img->position) : -1;
}

namespace {
size_t OggFileRead(void* dst, size_t size, size_t count, void* source) {
  return std::fread(dst, size, count, static_cast<FILE*>(source));
}
int OggFileSeek(void* source, ogg_int64_t offset, int whence) {
  return fseeko(static_cast<FILE*>(source), static_cast<off_t>(offset), whence);
}
// The source closes its file itself.
int OggFileClose(void*) { return 0; }
long OggFileTell(void* source) { return static_cast<long>(ftello(static_cast<FILE*>(source))); }

// A thin wrapper for the type alone: ogg_int64_t and int64_t may be distinct types of equal width,
// and a callback's signature must match exactly.
int OggMemSeek(void* source, ogg_int64_t offset, int whence) { return OggImageSeek(source, offset, whence); }

const ov_callbacks kFileCallbacks = {OggFileRead, OggFileSeek, OggFileClose, OggFileTell};
const ov_callbacks kImageCallbacks = {OggImageRead, OggMemSeek, OggImageClose, OggImageTell};

// PCM bytes of an open stream: total time x rate x channels x 2, cut to whole frames.
uint32_t PcmBytes(OggVorbis_File* vf, int channels, long rate) {
  double total = ov_time_total(vf, -1);
  // Written as a negated comparison so that NaN is refused too. vorbisfile reports an unknown
  // length as a negative value, which also gives 0.
  if (!(total > 0.0) || channels <= 0 || rate <= 0) return 0;
  // Two bytes per sample: 2.5 seconds of stereo at 44100 gives 2.5 x 44100 x 2 x 2 = 441000 bytes.
  // The product is limited to 32 bits before the conversion, because converting a larger double is
  // undefined.
  double bytes = total * static_cast<double>(rate) * channels * 2.0;
  if (bytes >= 4294967295.0) bytes = 4294967295.0;
  uint32_t n = static_cast<uint32_t>(bytes);
  return n - n % static_cast<uint32_t>(channels * 2);
}

// These bounds also keep the later casts to 16-bit channels and a 32-bit rate from losing
// anything.
bool UsableStream(int channels, long rate) { return channels >= 1 && channels <= 8 && rate >= 1000 && rate <= 384000; }
}  // namespace

CDSoundBuffer* CreateSoundFromOggImage(SoundImage* image) {
  if (!image || !image->bytes || image->size < 4 || std::memcmp(image->bytes, "OggS", 4) != 0) return nullptr;
  // The decoder moves a cursor of its own, so the caller's position is left unchanged and the
  // sample bytes are shared.
  SoundImage img{image->bytes, 0, image->size};
  auto dec = std::unique_ptr<OggDecoder>(new (std::nothrow) OggDecoder);
  if (!dec) return nullptr;
  if (ov_open_callbacks(&img, &dec->vf, nullptr, 0, kImageCallbacks) < 0) return nullptr;
  CDSoundBuffer* sound = nullptr;
  vorbis_info* vi = ov_info(&dec->vf, -1);
  int channels = vi ? vi->channels : 0;
  long rate = vi ? vi->rate : 0;
  uint32_t bytes = UsableStream(channels, rate) ? PcmBytes(&dec->vf, channels, rate) : 0;
  if (bytes > 0 && bytes <= kMaxStaticBytes) {
    audio::WaveFormat format = audio::MakePcmFormat(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16);
    audio::Buffer* b = CreateStaticBuffer(format, bytes);
    // Zeroed memory is silence in 16-bit PCM. If the stream decodes to less than its stated
    // length, the tail needs no further work.
    uint8_t* block = b ? static_cast<uint8_t*>(std::calloc(bytes, 1)) : nullptr;
    if (block) {
      uint32_t done = 0;
      int section = 0;
      while (done < bytes) {
        // Requests are limited to 1 MiB, which fits the int that ov_read takes. It usually returns
        // less than asked, hence the loop.
        int ask = static_cast<int>(std::min<uint32_t>(bytes - done, 1u << 20));
        long r = ov_read(&dec->vf, reinterpret_cast<char*>(block + done), ask, 0, 2, 1, &section);
        if (r <= 0) break;  // the end (the rest stays silence) or an error
        done += static_cast<uint32_t>(r);
      }
      if (WriteBuffer(b, 0, block, bytes)) {
        sound = new (std::nothrow) CDSoundBuffer;
        if (sound) {
          sound->Init(b);
          // The sound owns the buffer now. Clearing the pointer turns the delete below into a
          // no-op, while on the failure paths it frees the buffer.
          b = nullptr;
        }
      }
      std::free(block);
    }
    delete b;
  }
  ov_clear(&dec->vf);
  return sound;
}

OggSource::OggSource() = default;

OggSource::~OggSource() { CloseOggSource(this); }

// The mode says what is open: -1 nothing, 0 a file, 1 an image in memory. An earlier stream is
// closed before the lock is taken, because CloseOggSource takes the same lock.
int OpenOggFile(OggSource* source, const char* path) {
  if (!source || !path) return 0;
  if (source->mode != -1) CloseOggSource(source);
  host::Lock guard(source->lock);
  FILE* f = host::OpenFile(path, "rb");
  if (!f) return 0;
  if (!source->decoder) source->decoder.reset(new (std::nothrow) OggDecoder);
  if (!source->decoder || ov_open_callbacks(f, &source->decoder->vf, nullptr, 0, kFileCallbacks) < 0) {
    // vorbisfile does not close the file here: the close callback does nothing, and `file` is set
    // only on success. Each failure path therefore closes it once.
    std::fclose(f);
    source->mode = -1;
    return 0;
  }
  vorbis_info* vi = ov_info(&source->decoder->vf, -1);
  int channels = vi ? vi->channels : 0;
  long rate = vi ? vi->rate : 0;
  uint32_t bytes = UsableStream(channels, rate) ? PcmBytes(&source->decoder->vf, channels, rate) : 0;
  if (bytes == 0) {
    ov_clear(&source->decoder->vf);
    std::fclose(f);
    source->mode = -1;
    return 0;
  }
  source->file = f;
  source->channels = channels;
  source->rate = rate;
  source->pcmLength = bytes;
  source->decodedTotal = 0;
  source->format = audio::MakePcmFormat(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16);
  source->mode = 0;
  return 1;
}

// The bytes are not copied and must stay valid until the source is closed. The decoder keeps a
// pointer to the source's own `image` member, so the source must not move in memory while open.
int OpenOggImage(OggSource* source, SoundImage* image) {
  if (!source || !image || !image->bytes || image->size < 4 || std::memcmp(image->bytes, "OggS", 4) != 0) return 0;
  if (source->mode != -1) CloseOggSource(source);
  host::Lock guard(source->lock);
  source->image = *image;
  source->image.position = 0;
  if (!source->decoder) source->decoder.reset(new (std::nothrow) OggDecoder);
  if (!source->decoder ||
      ov_open_callbacks(&source->image, &source->decoder->vf, nullptr, 0, kImageCallbacks) < 0) {
    source->image = SoundImage{};
    source->mode = -1;
    return 0;
  }
  vorbis_info* vi = ov_info(&source->decoder->vf, -1);
  int channels = vi ? vi->channels : 0;
  long rate = vi ? vi->rate : 0;
  uint32_t bytes = UsableStream(channels, rate) ? PcmBytes(&source->decoder->vf, channels, rate) : 0;
  if (bytes == 0) {
    ov_clear(&source->decoder->vf);
    source->image = SoundImage{};
    source->mode = -1;
    return 0;
  }
  source->channels = channels;
  source->rate = rate;
  source->pcmLength = bytes;
  source->decodedTotal = 0;
  source->format = audio::MakePcmFormat(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16);
  source->mode = 1;
  return 1;
}

int CloseOggSource(OggSource* source) {
  if (!source) return 1;
  host::Lock guard(source->lock);
  // The decoder is cleared before the file it reads from is closed, and only when a stream is
  // open, since otherwise `vf` holds nothing to clear.
  if (source->mode != -1 && source->decoder) ov_clear(&source->decoder->vf);
  if (source->file) std::fclose(source->file);
  source->file = nullptr;
  source->image = SoundImage{};
  source->mode = -1;
  // The loop point is reset as well, so it has to be set again after opening another stream.
  source->loopTime = 0.0;
  source->channels = 0;
  source->rate = 0;
  source->pcmLength = 0;
  source->decodedTotal = 0;
  return 1;
}

uint32_t OggLength(OggSource* source) { return source ? source->pcmLength : 0; }

// Fills all n bytes and returns how many came from the stream. If 6000 of 10000 are left and
// looping is off, it returns 6000 and zeroes the other 4000. A closed source gives silence and 0.
// The lock keeps a close or a new loop point from arriving in the middle of decoding.
uint32_t ReadOggSource(uint32_t n, OggSource* source, uint8_t* dst, int loop) {
  if (!source || !dst) return 0;
  host::Lock guard(source->lock);
  uint32_t produced = 0;
  if (source->mode != -1) {
    // Guards against an endless loop: a seek that is followed by no data ends the read, and a
    // second seek needs data in between.
    bool dataSinceSeek = true;
    int section = 0;
    while (produced < n) {
      int ask = static_cast<int>(std::min<uint32_t>(n - produced, 1u << 20));
      long r = ov_read(&source->decoder->vf, reinterpret_cast<char*>(dst + produced), ask, 0, 2, 1, &section);
      if (r > 0) {
        produced += static_cast<uint32_t>(r);
        dataSinceSeek = true;
        continue;
      }
      // The end of the stream: loop to the loop point, unless that gave nothing
      // either (a loop point at the very end).
      if (r == 0 && loop && dataSinceSeek && ov_time_seek(&source->decoder->vf, source->loopTime) == 0) {
        dataSinceSeek = false;
        continue;
      }
      break;  // the end without loop, a failed seek, or a decoding error
    }
  }
  std::memset(dst + produced, 0, n - produced);
  source->decodedTotal += produced;
  return produced;
}

uint32_t OggSource::BufferBytes() const {
  // At most six seconds of 16-bit sound, or the whole stream if shorter. Stereo at 44100 gives
  // 44100 x 2 x 2 x 6 = 1058400 bytes.
  uint64_t six = static_cast<uint64_t>(rate) * channels * 2 * 6;
  return static_cast<uint32_t>(std::min<uint64_t>(pcmLength, six));
}

uint32_t OggSource::Read(uint8_t* dst, uint32_t bytes, int loop) { return ReadOggSource(bytes, this, dst, loop); }

void OggSource::SetLoopTime(double seconds) {
  // ReadOggSource uses the loop time under this lock, often on the refill thread.
  host::Lock guard(lock);
  loopTime = seconds;
}

// ---------------------------------------------------------------- WAV source

WavSource::~WavSource() { FreeWavSource(this); }

uint32_t WavSource::BufferBytes() const {
  // Computed in 64 bits because rate and block size come from the file, and their product could
  // overflow 32.
  uint64_t six = static_cast<uint64_t>(format.rate) * format.blockAlign * 6;
  return static_cast<uint32_t>(std::min<uint64_t>(dataBytes, six));
}

// True for sounds of up to six seconds, which CreateSourceStream then copies in once instead of
// refilling.
bool WavSource::HoldsWholeSound() const { return dataBytes > 0 && BufferBytes() == dataBytes; }

// The result does not reveal the end of the sound: past it, without looping, the block is silence
// and still counts in full. Only a source without samples gives 0.
uint32_t WavSource::Read(uint8_t* dst, uint32_t bytes, int loop) {
  if (!ReadWavSource(bytes, this, dst, loop)) {
    std::memset(dst, 0, bytes);
    return 0;
  }
  return bytes;
}

// A result of 1 means that the file was read, not that it is a valid WAV. After a failed parse
// there are no samples and dataBytes is 0, so CreateSourceStream finds no room for a segment and
// returns null.
int MapWavFile(const char* path, WavSource* source) {
  if (!path || !source) return 0;
  FreeWavSource(source);
  // Mapping is tried first (kind 1). If it fails, the file is read into a counted heap block (kind
  // 2), which FreeWavSource gives back.
  if (source->map.Open(path)) {
    source->imageKind = 1;
    source->image = source->map.data();
    source->imageSize = source->map.size();
  } else {
    std::vector<uint8_t> bytes;
    if (!host::ReadWholeFile(path, &bytes)) return 0;
    if (!bytes.empty()) {
      source->heapImage = static_cast<uint8_t*>(HeapAllocCounted(bytes.size()));
      if (!source->heapImage) return 0;
      std::memcpy(source->heapImage, bytes.data(), bytes.size());
    }
    source->imageKind = 2;
    source->image = source->heapImage;
    source->imageSize = bytes.size();
  }
  WaveImageInfo info;
  if (ParseWaveImage(source->image, source->imageSize, &info)) {
    audio::WaveFormat f = info.format;
    if (f.bits != 8 && f.bits != 16) {
      // Deeper samples go to the device in the extensible layout.
      f.tag = audio::kFormatExtensible;
      f.extraSize = 40;
      std::memcpy(f.subFormat, audio::kSubFormatPcm, 16);
      f.validBits = 0;
      f.channelMask = 0;
    }
    source->format = f;
    source->samples = info.samples;
    // Whole sample frames only, so a loop never lands inside a frame.
    uint32_t block = f.blockAlign ? f.blockAlign : 1;
    // With 4-byte frames, 1003 bytes become 1000.
    source->dataBytes = info.dataBytes - info.dataBytes % block;
    source->position = 0;
  }
  return 1;
}

int ReadWavSource(uint32_t n, WavSource* source, uint8_t* dst, int loop) {
  if (!source || !source->samples || source->dataBytes == 0) return 0;
  uint32_t done = 0;
  while (done < n) {
    if (source->position >= source->dataBytes) {
      if (!loop) {
        std::memset(dst + done, 0, n - done);
        return 1;
      }
      source->position = 0;
    }
    // Copies up to the end of the data and goes round again when looping. With 1000 bytes,
    // position 900 and 300 wanted, it takes 100, wraps, takes 200 and leaves the position at 200.
    uint32_t take = std::min(n - done, source->dataBytes - source->position);
    std::memcpy(dst + done, source->samples + source->position, take);
    source->position += take;
    done += take;
  }
  return 1;
}

void FreeWavSource(WavSource* source) {
  if (!source) return;
  source->map.Close();
  HeapFreeCounted(source->heapImage);
  source->heapImage = nullptr;
  source->imageKind = 0;
  source->image = nullptr;
  source->imageSize = 0;
  // `samples` points into the image released above, so it has to be cleared along with it.
  source->samples = nullptr;
  source->dataBytes = 0;
  source->position = 0;
}

// ---------------------------------------------------------------- streams

struct StreamCore {
  audio::Buffer* buffer = nullptr;  // owned by the stream object (see orphan)
  std::unique_ptr<SoundStreamSource> source;
  std::atomic<bool> quit{false};
  int next = 0;  // the segment to refill next (refill thread only once it runs)
  uint32_t segmentBytes = 0;
  uint32_t bufferBytes = 0;
  int kind = 0;
  bool whole = false;
  // -1 while the source still delivers; afterwards the byte offset of the first segment filled
  // with silence.
  std::atomic<int32_t> endOffset{-1};
  host::Event events[5];        // 0-2 segment starts, 3 stop, 4 sync request
  host::Event synced;
  host::Event ended{true};
  std::atomic<int> loop{1};
  // 0 runs, 1 asks for a pause, and 2 is the thread's confirmation. CDSoundBuffer::Play puts it
  // back to 0 through pauseState.
  std::atomic<int> pause{0};
  std::vector<uint8_t> decode;  // one segment
  std::atomic<uint32_t> refills{0};
  // The buffer, once the stream let go of it before its thread ended. Last, so it
  // leaves the mix before the events go.
  std::unique_ptr<audio::Buffer> orphan;
};

namespace {
void FillSegment(StreamCore* c, int segment) {
  int requested = 1;
  // A pending request is confirmed here in place of the refill. The exchange changes 1 to 2 only,
  // so a Play that has just stored 0 is not overwritten.
  if (c->pause.compare_exchange_strong(requested, 2)) return;
  if (c->pause.load() != 0 || c->whole) return;
  SoundStreamSource* src = c->source.get();
  uint32_t got = src->Read(c->decode.data(), c->segmentBytes, c->loop.load());
  uint32_t offset = static_cast<uint32_t>(segment) * c->segmentBytes;
  if (got == 0 && src->EndsWhenDry()) {
    // The first dry read marks the end, and the second stops playback. If segment 2 is the first
    // to come up empty, endOffset becomes 2 x segmentBytes, and the dry fill of segment 0 that
    // follows stops the buffer.
    if (c->endOffset.load() < 0) {
      // The sound ran out: this segment plays silence (Read gave nothing else) until
      // the stream stops when the cursor reaches it.
      c->endOffset.store(static_cast<int32_t>(offset));
      WriteBuffer(c->buffer, offset, c->decode.data(), c->segmentBytes);
    } else {
      c->buffer->Stop();
    }
    return;
  }
  if (WriteBuffer(c->buffer, offset, c->decode.data(), c->segmentBytes)) c->refills.fetch_add(1);
}

// The shared pointer is taken by value, so the core outlives the stream object for as long as this
// thread runs.
void RefillThread(std::shared_ptr<StreamCore> c) {
  host::Event* events[5] = {&c->events[0], &c->events[1], &c->events[2], &c->events[3], &c->events[4]};
  while (!c->quit.load()) {
    // The wait is short so a lost wake-up can never keep the thread from ending.
    int i = host::WaitAny(events, 5, 100);
    // Checked again after the wait because the destructor sets events[0] just to wake the thread.
    // Without this it would refill once more on the way out.
    if (c->quit.load()) break;
    if (i >= 0 && i <= 2) {
      // The segment comes from `next`, not from which event fired, so the order of the sound is
      // kept.
      FillSegment(c.get(), c->next);
      // Advances even when FillSegment skipped the work for a pause, so the count keeps step with
      // the notifications.
      c->next = (c->next + 1) % 3;
    } else if (i == 3) {
      // The buffer has stopped, so a requested pause is now complete.
      int requested = 1;
      c->pause.compare_exchange_strong(requested, 2);
    } else if (i == 4) {
      c->synced.Set();
    }
  }
  c->buffer->Stop();
  // The count is lowered before `ended` is set, so whoever waits for the end already sees the new
  // value.
  StreamThreadCount.fetch_sub(1);
  c->ended.Set();
}
}  // namespace

CDSoundStreamBuffer::CDSoundStreamBuffer() = default;

CDSoundStreamBuffer::~CDSoundStreamBuffer() {
  audio::Buffer* b = bufferCount > 0 ? buffers[0] : nullptr;
  if (b) b->Stop();
  if (core) {
    // Set before the wake-up below, so the thread finds it when it returns from its wait.
    core->quit.store(true);
    if (thread.joinable()) {
      bool ended = false;
      for (int waited = 0;;) {
        core->events[0].Set();
        if (core->ended.Wait(100)) {
          ended = true;
          break;
        }
        waited += 100;
        if (waited >= StreamJoinLimitMs) break;
      }
      if (ended) {
        thread.join();
      } else {
        // The thread is stuck (in its source); it keeps the core, and the buffer goes
        // with the core, so nothing it uses is freed under it.
        if (b) {
          b->SetNotifications(nullptr, 0);
          core->orphan.reset(b);
          // With the slot empty the base class destructor leaves the buffer alone. It now belongs
          // to the core and is freed when the stuck thread drops its reference.
          buffers[0] = nullptr;
        }
        thread.detach();
      }
    }
    // The notifications point at events inside the core, so they are removed before the core can
    // go.
    if (b && bufferCount > 0 && buffers[0]) b->SetNotifications(nullptr, 0);
  }
  pauseState = nullptr;
  core.reset();
}

void CDSoundStreamBuffer::SetLoop(int loop) {
  if (core) core->loop.store(loop);
}

int CDSoundStreamBuffer::Loop() const { return core ? core->loop.load() : 0; }

void CDSoundStreamBuffer::SetLoopPoint(double seconds) {
  // Kept in the stream and also passed to the source, which does the actual looping.
  loopPoint = seconds;
  if (core && core->source) core->source->SetLoopTime(seconds);
}

int CDSoundStreamBuffer::Kind() const { return core ? core->kind : -1; }
uint32_t CDSoundStreamBuffer::SegmentSize() const { return core ? core->segmentBytes : 0; }
SoundStreamSource* CDSoundStreamBuffer::Source() const { return core ? core->source.get() : nullptr; }
int32_t CDSoundStreamBuffer::EndOffset() const { return core ? core->endOffset.load() : -1; }
uint32_t CDSoundStreamBuffer::RefillCount() const { return core ? core->refills.load() : 0; }

// Returns 1 once the thread has answered, which also means a refill in progress at the time of the
// request has finished. It returns 0 on a timeout or when there is no thread.
int CDSoundStreamBuffer::SyncRefill(uint32_t timeoutMs) {
  if (!core || !thread.joinable()) return 0;
  // Reset before asking, otherwise a late answer to an earlier request could count for this one.
  core->synced.Reset();
  core->events[4].Set();
  return core->synced.Wait(timeoutMs) ? 1 : 0;
}

// Prepares the buffer but does not play it. The source is not rewound; reading goes on from where
// it stands.
int StartStream(CDSoundStreamBuffer* stream) {
  if (!stream || stream->bufferCount < 1 || !stream->buffers[0] || !stream->core) return 0;
  StreamCore* c = stream->core.get();
  c->next = 0;
  audio::Buffer* b = stream->buffers[0];
  b->Stop();
  b->SetPosition(0);
  if (c->whole) {
    // The whole sound fits: it is copied in once and never refilled.
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (host::Succeeded(b->Lock(0, c->bufferBytes, &p1, &n1, &p2, &n2, 0))) {
      // Only the first part is filled, as a lock of the whole buffer from offset 0 does not wrap.
      c->source->Read(static_cast<uint8_t*>(p1), n1, c->loop.load());
      b->Unlock(p1, n1, p2, n2);
    }
  } else {
    FillSegment(c, 0);
  }
  // Segment 0 has just been filled, so the first notification must refill segment 1.
  c->next = 1;
  return 1;
}

// Owns the source from the first line on, so it is destroyed on every failure and the caller must
// not delete it.
CDSoundStreamBuffer* CreateSourceStream(SoundDevice* device, SoundStreamSource* source) {
  std::unique_ptr<SoundStreamSource> owned(source);
  if (!device || !device->device || !source) return nullptr;
  const audio::WaveFormat& format = source->Format();
  uint32_t block = format.blockAlign;
  uint32_t unit = source->SegmentUnit();
  // A unit that is not a multiple of the frame size would let a segment start inside a frame.
  if (block == 0 || unit == 0 || unit % block != 0) return nullptr;
  bool whole = source->HoldsWholeSound();
  uint32_t want = source->BufferBytes();
  uint32_t size, segment;
  if (whole) {
    size = want - want % block;
    // Nothing is refilled in this case; the segment size only places the notifications.
    segment = size / 3 / block * block;
  } else {
    // Three equal segments of whole units, so every segment starts on a sample frame.
    segment = want / 3 / unit * unit;
    // With 1000000 bytes wanted and a unit of 4096, a segment is 81 units or 331776 bytes, and the
    // buffer is 995328.
    size = segment * 3;
  }
  // Too little data for three segments, an empty source included.
  if (segment == 0) return nullptr;

  audio::BufferDesc desc;
  desc.flags = kStreamBufferFlags;
  desc.bytes = size;
  desc.format = format;
  audio::Buffer* b = nullptr;
  if (host::Failed(device->device->CreateBuffer(desc, &b))) return nullptr;

  CDSoundStreamBuffer* stream = new (std::nothrow) CDSoundStreamBuffer;
  auto core = std::shared_ptr<StreamCore>(new (std::nothrow) StreamCore);
  if (!stream || !core) {
    delete b;
    delete stream;
    return nullptr;
  }
  // A whole sound needs no decode block, because FillSegment returns before using it.
  core->decode.resize(whole ? 0 : segment);
  stream->core = core;
  stream->Init(b);
  // Must follow Init, which clears whatever pauseState points at. From here on Play and the refill
  // thread share one pause value.
  stream->pauseState = &core->pause;
  // The buffer is a ring, so it loops even when the sound does not; the end is made by stopping
  // it.
  stream->playFlags = audio::kPlayLooping;
  core->buffer = b;
  core->kind = source->Kind();
  core->whole = whole;
  core->segmentBytes = segment;
  core->bufferBytes = size;
  core->source = std::move(owned);
  audio::Notification notes[4] = {{0, &core->events[0]},
                                  {segment, &core->events[1]},
                                  {segment * 2, &core->events[2]},
                                  {audio::kNotifyAtStop, &core->events[3]}};
  if (host::Failed(b->SetNotifications(notes, 4))) {
    // The stream owns the buffer and the core by now, so deleting it is the whole cleanup.
    delete stream;
    return nullptr;
  }
  // Runs before the thread exists, so nothing else uses the source or `next` meanwhile.
  StartStream(stream);
  // Counted before the start, since the thread may end and count itself down before the
  // constructor returns. The handler below takes it back when no thread could be made.
  StreamThreadCount.fetch_add(1);
  try {
    stream->thread = std::thread(RefillThread, core);
  } catch (...) {
    StreamThreadCount.fetch_sub(1);
    delete stream;
    return nullptr;
  }
  return stream;
}

CDSoundStreamBuffer* CreateWavStream(SoundDevice* device, WavSource* source) {
  return CreateSourceStream(device, source);
}

CDSoundStreamBuffer* CreateMpegStream(SoundDevice* device, SoundStreamSource* source) {
  return CreateSourceStream(device, source);
}

CDSoundStreamBuffer* CreateOggStream(SoundDevice* device, OggSource* source) {
  return CreateSourceStream(device, source);
}

// Returns 2 for Ogg, 1 for WAV with its format chunk directly after the header, and 0 for anything
// else, which OpenSoundStream hands to the MPEG reader. Files that cannot be opened or are shorter
// than 64 bytes give -1.
int DetectSoundFileKind(const char* path) {
  if (!path) return -1;
  FILE* f = host::OpenFile(path, "rb");
  if (!f) return -1;
  uint8_t head[64];
  size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (got < sizeof head) return -1;
  if (std::memcmp(head, "OggS", 4) == 0) return 2;
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0 &&
      std::memcmp(head + 12, "fmt", 3) == 0) {
    return 1;
  }
  return 0;
}

// Returns a stream that is primed but silent until Play, and that the caller must delete. Without
// an active device the result is null, and the source is destroyed on the way.
CDSoundStreamBuffer* OpenSoundStream(const char* path) {
  if (!path) return nullptr;
  int kind = SoundFileKind;
  if (kind == -1) kind = DetectSoundFileKind(path);
  switch (kind) {
    case 0: {
      SoundStreamSource* src = OpenMpegSource(path);
      return src ? CreateMpegStream(ActiveSoundDevice, src) : nullptr;
    }
    case 1: {
      WavSource* src = new (std::nothrow) WavSource;
      if (!src) return nullptr;
      if (!MapWavFile(path, src)) {
        // Before the hand-over the source still has to be deleted by hand; once passed on, it
        // belongs to CreateSourceStream.
        delete src;
        return nullptr;
      }
      return CreateWavStream(ActiveSoundDevice, src);
    }
    case 2: {
      OggSource* src = new (std::nothrow) OggSource;
      if (!src) return nullptr;
      if (!OpenOggFile(src, path)) {
        delete src;
        return nullptr;
      }
      return CreateOggStream(ActiveSoundDevice, src);
    }
    default:
      return nullptr;
  }
}
