#pragma once
// The MPEG-audio source of a streaming sound: an MPEG audio file mapped into memory
// (or a memory image) decoded frame by frame into 16-bit PCM by the MPEG audio decoder.
// The decoder's state is process-wide, so only one source can be open at a time; a
// second Open fails while the first is open. Set-up (Map/Parse) and decoding
// (ReadMpegSource, Fill) may run on different threads, but never at the same time.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/files.h"
#include "mpegaudio/MpegAudio.h"

// The PCM format a source produces (the fields of a wave format record).
struct MpegWaveFormat {
  uint16_t formatTag;  // 1: PCM
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
};

class MpegAudioSource {
 public:
  MpegAudioSource() = default;
  ~MpegAudioSource();
  MpegAudioSource(const MpegAudioSource&) = delete;
  MpegAudioSource& operator=(const MpegAudioSource&) = delete;

  // Maps the file read-only and parses it; false when the file cannot be opened or
  // holds no stream this decoder can play.
  bool MapMpegFile(std::string_view path);
  // Parses a memory image (copied into a block of the source's own).
  bool OpenImage(const void* image, size_t size);
  // Frees the image and gives the decoder up.
  void FreeMpegSource();
  bool IsOpen() const { return image_ != nullptr; }

  // One frame's PCM (BytesPerFrame() bytes) into `destination`. At the end of the data
  // it rewinds to the first frame when `loop` is set, else writes silence. A frame that
  // cannot be decoded gives silence and decoding goes on at the next frame. Always 1.
  int ReadMpegSource(uint8_t* destination, bool loop);
  // The refill of a buffer segment: (bytes / BytesPerFrame()) frames one after the
  // other; returns the bytes written.
  size_t Fill(uint8_t* destination, size_t bytes, bool loop);
  // Back to the first frame (the loop point of an MPEG stream); the decoder's history
  // carries over, so a loop plays on without a click.
  void Rewind();

  const MpegWaveFormat& Format() const { return format_; }
  int Channels() const { return format_.channels; }
  int SampleRate() const { return int(format_.samplesPerSec); }
  int BytesPerFrame() const { return bytesPerFrame_; }
  int EstimatedFrameCount() const { return estimatedFrames_; }
  int EstimatedFrameSize() const { return estimatedFrameSize_; }
  size_t DataLength() const { return dataLength_; }
  size_t FirstFrameOffset() const { return size_t(first_ - image_); }
  int Bitrate() const { return bitrateKbps_; }        // kbit/s of the first frame
  int VersionFlag() const { return versionFlag_; }    // 1 MPEG-2 and 2.5, 0 MPEG-1
  int FramesDecoded() const { return framesDecoded_; }
  size_t Position() const { return position_; }       // bytes from the first MPEG byte
  bool ReachedEnd() const { return ended_; }          // a non-looping read ran out
  const MpegFrameInfo& Info() const { return info_; }
  // Size of a streaming buffer for this source: whole frames of output for about
  // 2 seconds per segment, three segments.
  size_t BufferBytes() const;

 private:
  bool ParseMpegImage(const uint8_t* image, size_t size);
  bool Claim();
  void Release();
  size_t NextFrame(size_t from) const;

  host::MappedFile mapped_;
  std::vector<uint8_t> heapImage_;
  const uint8_t* image_ = nullptr;
  const uint8_t* first_ = nullptr;
  int imageKind_ = 0;  // 1 mapped, 2 heap block
  size_t dataLength_ = 0;
  size_t position_ = 0;
  int framesDecoded_ = 0;
  int estimatedFrames_ = 0;
  int estimatedFrameSize_ = 0;
  int bytesPerFrame_ = 0;
  int versionFlag_ = 0;
  int bitrateKbps_ = 0;
  int samplesPerFrame_ = 0;
  bool ended_ = false;
  MpegFrameInfo info_{};
  MpegHeaderFields firstHeader_{};
  MpegWaveFormat format_{};
};
