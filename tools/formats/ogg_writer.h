#pragma once
// Ogg Vorbis fixtures, encoded at test time, and the reference decode the tests
// compare the sound layer's output with.
#include <cstdint>
#include <vector>

namespace testsupport {

// Encodes interleaved 16-bit samples as an Ogg Vorbis file (variable bit rate).
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, long rate, float quality = 0.4f);

// The whole decoded stream as 16-bit little-endian samples; from `seekSeconds` on
// when it is not negative (positioned with the decoder's own time seek).
struct DecodedOgg {
  int channels = 0;
  long rate = 0;
  std::vector<int16_t> samples;  // interleaved
  bool ok = false;
};
DecodedOgg DecodeOgg(const std::vector<uint8_t>& file, double seekSeconds = -1.0);

// Interleaved 16-bit sine frames (channel c at hz x (c + 1)).
std::vector<int16_t> SineSamples(int channels, long rate, uint32_t frames, double hz, double amp);

}  // namespace testsupport
