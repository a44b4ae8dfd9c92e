#pragma once
// What every part of the sample-data generator writes through: a sink taking a
// file's path in the game's form (".\data\x.txt" or "data\x.txt", backslashes, any
// case) and its whole bytes, and the generator's own random stream. Nothing here
// reads the clock or the host: one seed gives one tree.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sampledata {

// Returns false when the file cannot be taken (a path folding onto another file's,
// a write error); the generator then stops with a message.
using FileSink = std::function<bool(const std::string& gamePath, std::vector<uint8_t> bytes)>;

// splitmix64: small, fast, the same on every machine. No std distributions.
class SampleRandom {
 public:
  explicit SampleRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next64() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t Next32() { return static_cast<uint32_t>(Next64() >> 32); }
  // A whole number in [lo, hi]; lo when hi < lo.
  int Range(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return static_cast<int>(lo + static_cast<int64_t>(Next64() % span));
  }
  // A number in [0, 1).
  double Unit() { return static_cast<double>(Next64() >> 11) * (1.0 / 9007199254740992.0); }
  // An independent stream for one part of the tree, so parts do not shift each other.
  SampleRandom Fork(uint64_t salt) const { return SampleRandom(state_ ^ (salt * 0xD1B54A32D192ED03ull)); }

 private:
  uint64_t state_;
};

}  // namespace sampledata
