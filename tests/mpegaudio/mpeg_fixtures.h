#pragma once
// Small helpers the MPEG audio tests share.
#include <cstdint>
#include <vector>

#include "mpegaudio/MpegAudio.h"
#include "support/mpeg_encode.h"

// A short layer III stream of the given rate, channels and bitrate (bit/s).
std::vector<uint8_t> MakeLayer3(int rate, int channels, int bitrate, double seconds = 0.3, bool joint = false,
                                int vbrQuality = -1);

struct DecodedStream {
  bool ok = false;
  int frames = 0;
  MpegFrameInfo info{};
  std::vector<uint8_t> pcm;  // all frames' output bytes
};
// MpegInitDecoder (then `configure`, when given), MpegDecodeInit and every frame.
DecodedStream DecodeAll(const std::vector<uint8_t>& data, void (*configure)() = nullptr);
