// The MPEG-audio source as a streaming buffer sees it.
#include <memory>
#include <new>

#include "Dxtools/SoundStreamSource.h"
#include "mpegaudio/MpegAudioSource.h"

namespace {

// Adapts a MpegAudioSource to SoundStreamSource. Open() must succeed before the other calls are of
// use, because only it maps the file and fills format_.
class MpegStreamSource final : public SoundStreamSource {
 public:
  bool Open(const char* path) {
    if (!source_.MapMpegFile(path)) return false;
    const MpegWaveFormat& f = source_.Format();
    format_.tag = audio::kFormatPcm;
    format_.channels = f.channels;
    format_.rate = f.samplesPerSec;
    format_.bytesPerSecond = f.avgBytesPerSec;
    format_.blockAlign = f.blockAlign;
    format_.bits = f.bitsPerSample;
    // A frame size of 0 counts as a failed open, since SegmentUnit() would otherwise report 0.
    return source_.BytesPerFrame() > 0;
  }
  ~MpegStreamSource() override { source_.FreeMpegSource(); }

  int Kind() const override { return 0; }
  const audio::WaveFormat& Format() const override { return format_; }
  uint32_t BufferBytes() const override { return static_cast<uint32_t>(source_.BufferBytes()); }
  uint32_t SegmentUnit() const override { return static_cast<uint32_t>(source_.BytesPerFrame()); }
  uint32_t Read(uint8_t* dst, uint32_t bytes, int loop) override {
    // Past a non-looping end the source writes silence, which is not counted.
    bool endedBefore = source_.ReachedEnd();
    // Fill() runs even after the end so that dst still gets its silence. The end was tested before
    // this call, so the read that reaches it still reports its bytes and only the next one returns
    // 0.
    size_t written = source_.Fill(dst, bytes, loop != 0);
    if (endedBefore) return 0;
    return static_cast<uint32_t>(written);
  }

 private:
  MpegAudioSource source_;
  audio::WaveFormat format_;
};

}  // namespace

SoundStreamSource* OpenMpegSource(const char* path) {
  auto source = std::unique_ptr<MpegStreamSource>(new (std::nothrow) MpegStreamSource);
  // On failure the unique_ptr deletes the object; on success the caller owns it.
  if (!source || !source->Open(path)) return nullptr;
  return source.release();
}
