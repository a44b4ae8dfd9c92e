/*
 * Opens an MPEG audio stream from a file or from memory and hands out its PCM one frame at a time.
 * Opening claims the process-wide decoder, finds the first frame behind an optional RIFF wrapper,
 * derives format and sizes from its header and prepares the decoder. Reads then move position_
 * through the data that starts at first_, with silence in place of what cannot be decoded.
 * g_decoderOwner keeps a second source out until the first is freed, and a failed open leaves the
 * source closed.
 */
#include "mpegaudio/MpegAudioSource.h"

#include <atomic>
#include <cstring>

#include "mpegaudio/MpegDecoderState.h"

namespace {

std::atomic<MpegAudioSource*> g_decoderOwner{nullptr};

bool Has(const uint8_t* image, size_t size, size_t at, const char* tag) {
  size_t n = std::strlen(tag);
  return at + n <= size && std::memcmp(image + at, tag, n) == 0;
}

}  // namespace

MpegAudioSource::~MpegAudioSource() { FreeMpegSource(); }

bool MpegAudioSource::Claim() {
  MpegAudioSource* expected = nullptr;
  // A failed exchange writes the current owner into expected, so a source that already holds the
  // decoder succeeds as well.
  return g_decoderOwner.compare_exchange_strong(expected, this) || expected == this;
}

void MpegAudioSource::Release() {
  MpegAudioSource* expected = this;
  // Clears the owner only if it is this source, so freeing one that never got the decoder does not
  // take it from another.
  g_decoderOwner.compare_exchange_strong(expected, nullptr);
}

bool MpegAudioSource::MapMpegFile(std::string_view path) {
  FreeMpegSource();
  if (!Claim()) return false;
  if (!mapped_.Open(path) || !mapped_.data()) {
    FreeMpegSource();
    return false;
  }
  image_ = mapped_.data();
  imageKind_ = 1;
  if (!ParseMpegImage(image_, mapped_.size())) {
    FreeMpegSource();
    return false;
  }
  return true;
}

bool MpegAudioSource::OpenImage(const void* image, size_t size) {
  FreeMpegSource();
  if (!image || !size || !Claim()) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(image);
  // The bytes are copied, so the caller's block need not outlive this call.
  heapImage_.assign(bytes, bytes + size);
  image_ = heapImage_.data();
  imageKind_ = 2;
  if (!ParseMpegImage(image_, size)) {
    FreeMpegSource();
    return false;
  }
  return true;
}

void MpegAudioSource::FreeMpegSource() {
  mapped_.Close();
  heapImage_.clear();
  heapImage_.shrink_to_fit();
  image_ = first_ = nullptr;
  imageKind_ = 0;
  dataLength_ = position_ = 0;
  framesDecoded_ = estimatedFrames_ = estimatedFrameSize_ = bytesPerFrame_ = 0;
  versionFlag_ = bitrateKbps_ = samplesPerFrame_ = 0;
  ended_ = false;
  info_ = MpegFrameInfo{};
  format_ = MpegWaveFormat{};
  Release();
}

bool MpegAudioSource::ParseMpegImage(const uint8_t* image, size_t size) {
  // Where the MPEG data starts.
  size_t offset = 0;
  if (Has(image, size, 0, "RIFF")) {
    bool found = false;
    if (Has(image, size, 8, "WAVE") && Has(image, size, 12, "fmt")) {
      // With the next chunk at 50, a "fact" chunk of 12 bytes and the 8-byte "data" header put the
      // audio at 70. At 52 everything moves by 2, and a "data" chunk directly at 50 gives 58.
      if (Has(image, size, 50, "fact")) { offset = 70; found = true; }
      if (Has(image, size, 52, "fact")) { offset = 72; found = true; }
      if (Has(image, size, 50, "data")) { offset = 58; found = true; }
    }
    // "data" at 12 is the chunk's tag; its size follows, the MPEG bytes start at 20.
    if (!found && Has(image, size, 8, "RMP3") && Has(image, size, 12, "data")) {
      offset = 20;
      found = true;
    }
    if (!found) return false;
  }
  if (offset + 4 > size) return false;
  first_ = image + offset;
  dataLength_ = size - offset;
  // An ID3v1 tag fills the last 128 bytes and is no audio, so it is cut off.
  if (dataLength_ >= 128 && std::memcmp(image + size - 128, "TAG", 3) == 0) dataLength_ -= 128;
  if (dataLength_ < 4) return false;

  // The first frame's header; free format and reserved values give no stream.
  if (!MpegParseHeader(first_, &firstHeader_)) return false;
  const MpegHeaderFields& h = firstHeader_;
  versionFlag_ = h.version != 1;
  bitrateKbps_ = kMpegBitrates[h.layer + 3 * h.version - 4][h.bitrateIndex];
  const int rate = kMpegSampleRates[h.version - 1][h.sampleRateIndex];
  const int channels = h.mode == 3 ? 1 : 2;
  samplesPerFrame_ = h.layer == 1 ? 384 : (h.layer == 3 && h.version != 1) ? 576 : 1152;
  // Frame size without padding, and the frame count the data length suggests.
  const int bps = bitrateKbps_ * 1000;
  estimatedFrameSize_ = h.layer == 1 ? (12 * bps / rate) * 4 : samplesPerFrame_ / 8 * bps / rate;
  if (estimatedFrameSize_ > 0) estimatedFrames_ = int(dataLength_ / size_t(estimatedFrameSize_));

  format_.formatTag = 1;
  format_.channels = uint16_t(channels);
  format_.samplesPerSec = uint32_t(rate);
  format_.bitsPerSample = 16;
  format_.blockAlign = uint16_t(channels * 2);
  format_.avgBytesPerSec = uint32_t(rate) * format_.blockAlign;

  MpegInitDecoder();
  // The decoder takes sizes as int, so longer data is reported as the largest int.
  const int vouched = dataLength_ > 0x7FFFFFFF ? 0x7FFFFFFF : int(dataLength_);
  if (!MpegGetStreamInfo(first_, vouched, &info_, 1)) return false;
  if (!MpegDecodeInit(first_, vouched)) return false;
  bytesPerFrame_ = info_.outBytesPerFrame;
  position_ = 0;
  framesDecoded_ = 0;
  ended_ = false;
  return bytesPerFrame_ > 0;
}

size_t MpegAudioSource::NextFrame(size_t from) const {
  MpegHeaderFields h;
  for (size_t p = from; p + 4 <= dataLength_; ++p) {
    if (first_[p] != 0xFF) continue;
    // Audio bytes can look like a header, so version, layer and sample rate must match the first
    // frame. The bitrate may differ from frame to frame.
    if (MpegParseHeader(first_ + p, &h) && h.version == firstHeader_.version && h.layer == firstHeader_.layer &&
        h.sampleRateIndex == firstHeader_.sampleRateIndex)
      return p;
  }
  return dataLength_;
}

int MpegAudioSource::ReadMpegSource(uint8_t* destination, bool loop) {
  if (!image_ || bytesPerFrame_ <= 0) return 1;
  // Silence first: a frame the decoder skips (its reservoir data is missing) or
  // refuses must not replay what the buffer held.
  std::memset(destination, 0, size_t(bytesPerFrame_));
  // Fewer than 4 bytes cannot hold a header and count as the end. When looping, the first frame is
  // decoded in this same call, so no silent frame comes between.
  if (position_ + 4 > dataLength_) {
    if (!loop) {
      ended_ = true;
      return 1;
    }
    Rewind();
  }
  MpegFrameJob job{};
  job.frame = first_ + position_;
  size_t left = dataLength_ - position_;
  job.size = left > 0x7FFFFFFF ? 0x7FFFFFFF : int(left);
  job.output = destination;
  if (MpegDecodeFrame(&job)) {
    // The decoder has replaced the available bytes in job.size by the frame's own size.
    position_ += size_t(job.size);
    ++framesDecoded_;
  } else {
    // Damaged or truncated: silence, then on at the next frame header (or the end).
    std::memset(destination, 0, size_t(bytesPerFrame_));
    // Starting one byte further keeps the search from finding the refused header again. With no
    // match the position becomes the data's end, which the next read handles.
    position_ = NextFrame(position_ + 1);
  }
  return 1;
}

size_t MpegAudioSource::Fill(uint8_t* destination, size_t bytes, bool loop) {
  if (bytesPerFrame_ <= 0) return 0;
  // Only whole frames are written: 10000 bytes at 4608 per frame give 2 frames and return 9216,
  // with the last 784 bytes left untouched.
  size_t frames = bytes / size_t(bytesPerFrame_);
  for (size_t i = 0; i < frames; ++i) ReadMpegSource(destination + i * size_t(bytesPerFrame_), loop);
  return frames * size_t(bytesPerFrame_);
}

void MpegAudioSource::Rewind() {
  position_ = 0;
  framesDecoded_ = 0;
  ended_ = false;
}

size_t MpegAudioSource::BufferBytes() const {
  if (bytesPerFrame_ <= 0 || format_.samplesPerSec == 0) return 0;
  // Frames in 2000 ms, at least one.
  size_t frames = size_t(2 * format_.samplesPerSec) / size_t(samplesPerFrame_);
  if (frames == 0) frames = 1;
  // For 44100 Hz stereo with 1152 samples a frame, 88200 / 1152 gives 76 frames, and 76 * 4608 * 3
  // = 1050624 bytes.
  size_t bySegments = frames * size_t(bytesPerFrame_) * 3;
  // The other bound of the rule, in whole frames per segment.
  size_t byEstimate = size_t(format_.samplesPerSec) * size_t(estimatedFrameSize_);
  byEstimate -= byEstimate % (3 * size_t(bytesPerFrame_));
  // The smaller bound wins, but an estimate rounded down to 0 is ignored, so the buffer is not
  // empty.
  return byEstimate && byEstimate < bySegments ? byEstimate : bySegments;
}
