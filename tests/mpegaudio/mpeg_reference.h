#pragma once
// The reference decoder for comparisons: libmpg123's generic decoder, with gapless
// trimming off and information frames decoded as ordinary frames.
#include <cstdint>
#include <vector>

struct ReferencePcm {
  bool ok = false;
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

ReferencePcm DecodeWithReference(const std::vector<uint8_t>& data);
