#pragma once
// WAV fixtures: PCM of any depth in the plain or the extensible layout, with hooks
// to write chunk sizes that lie about the data.
#include <cstdint>
#include <vector>

namespace testsupport {

struct WavLayout {
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  bool extensible = false;
  // When not -1: the value written as the data chunk's size (the bytes stay as given).
  int64_t dataSizeField = -1;
  // When not -1: the file is cut to this many bytes.
  int64_t cutTo = -1;
  // Bytes of an extra chunk ("LIST") between the format and the data chunk.
  uint32_t extraChunkBytes = 0;
};

// Interleaved samples in [-1, 1] as PCM bytes of `bits` (8-bit unsigned, 16/24/32
// signed little-endian).
std::vector<uint8_t> PcmBytes(const std::vector<double>& samples, uint16_t bits);
// The value one sample of `bits` holds, on the 16-bit scale (what the mixer reads).
double Pcm16Scale(double sample, uint16_t bits);

// A whole WAV file around `data`.
std::vector<uint8_t> MakeWav(const WavLayout& layout, const std::vector<uint8_t>& data);

// `frames` frames of a sine per channel: channel c at `hz` x (c + 1), amplitude `amp`.
std::vector<double> SineFrames(int channels, uint32_t rate, uint32_t frames, double hz, double amp);

}  // namespace testsupport
