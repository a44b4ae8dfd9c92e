// Fuzz target of the MPEG audio decoder and its stream source: arbitrary bytes as an
// MPEG stream, decoded frame by frame in every output form; no crash and no read
// outside the input may come of it. The work of one input is bounded (a capped stream
// length, a few frames per output form) so the run covers many inputs a second.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mpegaudio/MpegAudio.h"
#include "mpegaudio/MpegAudioSource.h"

namespace {

// Longer inputs are cut: a few frames reach every decoding path, and the time of one
// input stays small.
constexpr size_t kMaxStreamBytes = 4096;
constexpr int kRawFrames = 4;    // frames decoded from the buffer directly
constexpr int kSourceReads = 2;  // reads through the stream source

void DecodeRaw(const uint8_t* data, size_t size, int reduction, int convert) {
  MpegInitDecoder();
  MpegConfig.reduction = reduction;
  MpegConfig.convertCode = convert;
  if (size < 156 || size > 0x7FFFFFFF) return;
  if (!MpegDecodeInit(data, int(size))) return;
  MpegFrameInfo info;
  if (!MpegGetStreamInfo(data, int(size), &info, 0)) return;
  // Exactly one frame of output, so a write past it is caught too.
  std::vector<uint8_t> out(size_t(info.outBytesPerFrame));
  size_t pos = 0;
  for (int frames = 0; pos + 4 <= size && frames < kRawFrames; ++frames) {
    MpegFrameJob job{};
    job.frame = data + pos;
    job.size = int(size - pos);
    job.output = out.data();
    if (MpegDecodeFrame(&job)) {
      if (job.outBytes != info.outBytesPerFrame || job.size <= 0) __builtin_trap();
      pos += size_t(job.size);
    } else {
      ++pos;
    }
  }
}

void DecodeSource(const uint8_t* data, size_t size, bool loop) {
  MpegAudioSource src;
  if (!src.OpenImage(data, size)) return;
  std::vector<uint8_t> out(size_t(src.BytesPerFrame()));
  for (int i = 0; i < kSourceReads; ++i) {
    src.ReadMpegSource(out.data(), loop);
    if (src.ReachedEnd()) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the output form; the rest is the stream.
  const uint8_t form = data[0];
  const size_t length = size - 1 < kMaxStreamBytes ? size - 1 : kMaxStreamBytes;
  std::vector<uint8_t> stream(data + 1, data + 1 + length);
  const uint8_t* bytes = stream.empty() ? nullptr : stream.data();
  static const int kConvert[4] = {0, 1, 2, 3};
  DecodeRaw(bytes, stream.size(), form % 3, kConvert[(form >> 2) & 3] | ((form & 0x10) ? 8 : 0));
  if (bytes) DecodeSource(bytes, stream.size(), (form & 0x20) != 0);
  return 0;
}
