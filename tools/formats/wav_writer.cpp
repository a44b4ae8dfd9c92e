/*
 * Encodes samples as PCM and wraps the bytes in a RIFF container. SineFrames output can go through
 * PcmBytes into MakeWav, with the same bit depth given to both, as MakeWav does not compare them.
 * PcmBytes and Pcm16Scale share Quantise, so expected values round exactly as the written ones do.
 */
#include "formats/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace testsupport {
namespace {
void Put16(std::vector<uint8_t>* v, uint32_t x) {
  v->push_back(static_cast<uint8_t>(x));
  v->push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>* v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
// Copies exactly four characters, so a shorter tag needs its padding space, as "fmt " has.
void PutTag(std::vector<uint8_t>* v, const char* t) {
  for (int i = 0; i < 4; ++i) v->push_back(static_cast<uint8_t>(t[i]));
}

// At 16 bits 0.5 becomes 16384 and -1.0 becomes -32768, but 1.0 would be 32768 and is clamped to
// 32767.
int64_t Quantise(double s, uint16_t bits) {
  s = std::clamp(s, -1.0, 1.0);
  double scale = std::ldexp(1.0, bits - 1);
  int64_t v = static_cast<int64_t>(std::lround(s * scale));
  return std::clamp<int64_t>(v, -static_cast<int64_t>(scale), static_cast<int64_t>(scale) - 1);
}
}  // namespace

std::vector<uint8_t> PcmBytes(const std::vector<double>& samples, uint16_t bits) {
  std::vector<uint8_t> out;
  int bytes = bits / 8;
  out.reserve(samples.size() * bytes);
  for (double s : samples) {
    int64_t v = Quantise(s, bits);
    // 8-bit PCM is unsigned around 128, so -1.0, 0.0 and 1.0 become 0, 128 and 255.
    if (bits == 8) {
      out.push_back(static_cast<uint8_t>(v + 128));
      continue;
    }
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
  }
  return out;
}

// At 8 bits 0.5 is 64, times 256 gives 16384; above 16 bits the result keeps a fraction.
double Pcm16Scale(double sample, uint16_t bits) {
  return static_cast<double>(Quantise(sample, bits)) * std::ldexp(1.0, 16 - bits);
}

std::vector<uint8_t> MakeWav(const WavLayout& l, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> f;
  uint16_t block = static_cast<uint16_t>(l.channels * (l.bits / 8));
  // 40 is the plain 16, the 2-byte extension size and the 22 bytes it announces: 2 of valid bits,
  // 4 of channel mask and a 16-byte format id.
  uint32_t fmtBytes = l.extensible ? 40 : 16;
  PutTag(&f, "RIFF");
  Put32(&f, 0);  // patched below
  PutTag(&f, "WAVE");
  PutTag(&f, "fmt ");
  Put32(&f, fmtBytes);
  Put16(&f, l.extensible ? 0xFFFE : 1);
  Put16(&f, l.channels);
  Put32(&f, l.rate);
  Put32(&f, l.rate * block);
  Put16(&f, block);
  Put16(&f, l.bits);
  if (l.extensible) {
    static const uint8_t kPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                     0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    Put16(&f, 22);
    Put16(&f, l.bits);
    Put32(&f, l.channels == 1 ? 0x4 : 0x3);
    f.insert(f.end(), kPcm, kPcm + 16);
  }
  if (l.extraChunkBytes) {
    PutTag(&f, "LIST");
    Put32(&f, l.extraChunkBytes);
    f.insert(f.end(), l.extraChunkBytes, 0x20);
  }
  PutTag(&f, "data");
  Put32(&f, l.dataSizeField >= 0 ? static_cast<uint32_t>(l.dataSizeField) : static_cast<uint32_t>(data.size()));
  f.insert(f.end(), data.begin(), data.end());
  // Taken from the real length, so a false data size does not alter it; the cut comes later and
  // leaves it describing the whole file.
  uint32_t riff = static_cast<uint32_t>(f.size() - 8);
  std::memcpy(f.data() + 4, &riff, 4);
  if (l.cutTo >= 0 && static_cast<size_t>(l.cutTo) < f.size()) f.resize(static_cast<size_t>(l.cutTo));
  return f;
}

// With hz 100 and rate 400, channel 0 runs 0, amp, 0, -amp. The rate must not be 0.
std::vector<double> SineFrames(int channels, uint32_t rate, uint32_t frames, double hz, double amp) {
  std::vector<double> s(static_cast<size_t>(frames) * channels);
  for (uint32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      s[static_cast<size_t>(i) * channels + c] = amp * std::sin(2.0 * M_PI * hz * (c + 1) * i / rate);
    }
  }
  return s;
}

}  // namespace testsupport
