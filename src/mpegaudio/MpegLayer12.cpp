// Layers I and II: bit allocation, scale factors and requantized subband samples.
#include <cmath>
#include <cstring>

#include "mpegaudio/MpegDecoderState.h"

MpegLayer12State MpegL12;
float MpegScaleFactors[64];
float MpegLayer1Step[15];
float MpegLayer2Step[18];
int8_t MpegDegroup3[27][3];
int8_t MpegDegroup5[125][3];
int16_t MpegDegroup9[729][3];

namespace {

const int kClassLevels[18] = {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
// Bits for three consecutive samples of a class. Classes 1, 2 and 4 pack the three into one code
// (27 combinations of 3 levels fit in 5 bits); the others use three separate codes, such as 3 * 4
// = 12 bits for 15 levels.
const int kClassTripleBits[18] = {0, 5, 7, 9, 10, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45, 48};

// Allocation value -> quantization class, per group of each table.
const uint8_t kMapA0[16] = {0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
const uint8_t kMapA1[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17};
// Groups read with 3 or 2 bits can reach only the first 8 or 4 entries; the rest are zero filler.
const uint8_t kMapA2[16] = {0, 1, 2, 3, 4, 5, 6, 17};
const uint8_t kMapA3[16] = {0, 1, 2, 17};
const uint8_t kMapC0[16] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint8_t kMapC2[16] = {0, 1, 2, 4, 5, 6, 7, 8};
const uint8_t kMapL0[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t kMapL2[16] = {0, 1, 2, 4, 5, 6, 7, 8};
const uint8_t kMapL3[16] = {0, 1, 2, 4};
const uint8_t kMapNone[16] = {0};

// Group sizes add up to the subbands a table covers: 27, 30, 8, 12 and 30. An empty group uses
// kMapNone, which is then not indexed.
struct AllocTable {
  int groupSize[4];
  const uint8_t* map[4];
};
// B.2a, B.2b, B.2c, B.2d and the table of the lower sample rates.
const AllocTable kAllocTables[5] = {
    {{3, 8, 12, 4}, {kMapA0, kMapA1, kMapA2, kMapA3}},
    {{3, 8, 12, 7}, {kMapA0, kMapA1, kMapA2, kMapA3}},
    {{2, 0, 6, 0}, {kMapC0, kMapNone, kMapC2, kMapNone}},
    {{2, 0, 10, 0}, {kMapC0, kMapNone, kMapC2, kMapNone}},
    {{4, 0, 7, 19}, {kMapL0, kMapNone, kMapL2, kMapL3}},
};
const int kGroupWidth[4] = {4, 4, 3, 2};

// First subband whose samples both channels share. Joint stereo gives 4, 8, 12 or 16; other modes
// give 32, so nothing is shared.
int Bound(const MpegHeaderFields* h) {
  return h->mode == 1 ? 4 * (h->modeExtension + 1) : 32;
}

// Mixes or picks the channels of a two-channel frame's blocks into single-channel blocks.
const float* Convert(int blockCount) {
  MpegLayer12State& s = MpegL12;
  for (int b = 0; b < blockCount; ++b) {
    const float* in = s.blocks[b];
    float* out = s.mono[b];
    for (int sb = 0; sb < 32; ++sb) {
      float l = in[2 * sb], r = in[2 * sb + 1];
      // Conversion code 1 adds the channels, 2 takes the left and 3 the right. The result fills
      // the first 32 places of each 64-wide row, as in a single-channel stream.
      out[sb] = s.convert == 1 ? l + r : s.convert == 2 ? l : r;
    }
  }
  return &s.mono[0][0];
}

// The effective band limit is the smaller of the frequency limit and what the allocation table
// covers. A converted stream gets a single-channel synthesis routine, because Convert has already
// merged its channels.
void SetUpCommon(const MpegFrameInfo* info, int tableSubbands) {
  MpegLayer12State& s = MpegL12;
  int single = info->mode == 3;
  s.entryCount = single ? 32 : 64;
  int rate = kMpegSampleRates[info->version - 1][info->sampleRateIndex];
  int limit = MpegBandLimit(rate);
  if (limit > tableSubbands) limit = tableSubbands;
  s.bandLimit = limit;
  s.convert = single ? 0 : (MpegConfig.convertCode & 3);
  s.synth = MpegSelectSynthL12(MpegConfig.reduction, !single && s.convert == 0, (MpegConfig.convertCode & 8) != 0);
  // The frame decoders write only subbands below the band limit, so the zeros set here are what
  // synthesis sees above it.
  std::memset(s.blocks, 0, sizeof(s.blocks));
  std::memset(s.mono, 0, sizeof(s.mono));
  std::memset(s.alloc, 0, sizeof(s.alloc));
}

}  // namespace

void MpegInitLayer12Tables() {
  // The factor halves every three indices: 65536 at 0, 32768 at 3.
  for (int i = 0; i < 64; ++i) MpegScaleFactors[i] = static_cast<float>(65536.0 * std::pow(2.0, -i / 3.0));
  // An allocation of n means n + 1 bits and 2^(n+1) - 1 levels, so n = 1 gives a step of 2/3.
  for (int n = 1; n <= 15; ++n) MpegLayer1Step[n - 1] = static_cast<float>(2.0 / ((1 << (n + 1)) - 1));
  MpegLayer2Step[0] = 0.0f;
  for (int c = 1; c <= 17; ++c) MpegLayer2Step[c] = static_cast<float>(2.0 / kClassLevels[c]);
  // The code's base-3 digits, lowest first, are the three samples, centred on zero: 5 = 2 + 1 * 3
  // gives 1, 0, -1. The 5- and 9-level tables work alike with offsets 2 and 4.
  for (int c = 0; c < 27; ++c)
    for (int k = 0, v = c; k < 3; ++k, v /= 3) MpegDegroup3[c][k] = static_cast<int8_t>(v % 3 - 1);
  for (int c = 0; c < 125; ++c)
    for (int k = 0, v = c; k < 3; ++k, v /= 5) MpegDegroup5[c][k] = static_cast<int8_t>(v % 5 - 2);
  for (int c = 0; c < 729; ++c)
    for (int k = 0, v = c; k < 3; ++k, v /= 9) MpegDegroup9[c][k] = static_cast<int16_t>(v % 9 - 4);
}

int MpegLayer2Table(int sampleRateIndex, int bitrateIndex, int singleChannel) {
  // By MPEG-1 layer II bitrate index 1..14 (32 .. 384 kbit/s): 0 B.2a, 1 B.2b, 2 B.2c, -1 refused;
  // B.2c becomes B.2d at 32 kHz and B.2b becomes B.2a at 48 kHz.
  static const int kTwoChannels[15] = {-1, -1, -1, -1, 2, -1, 2, 0, 0, 0, 1, 1, 1, 1, 1};
  static const int kSingle[15] = {-1, 2, 2, 0, 0, 0, 1, 1, 1, 1, 1, -1, -1, -1, -1};
  if (bitrateIndex < 1 || bitrateIndex > 14) return -1;
  // For example, two channels at 192 kbit/s (index 10) select 1, which stays 1 at 44.1 kHz but
  // becomes 0 at 48 kHz.
  int t = singleChannel ? kSingle[bitrateIndex] : kTwoChannels[bitrateIndex];
  if (t == 2 && sampleRateIndex == 2) t = 3;
  if (t == 1 && sampleRateIndex == 1) t = 0;
  return t;
}

int MpegInitLayer1(const MpegFrameInfo* info) {
  SetUpCommon(info, 32);
  return 1;
}

int MpegInitLayer2(const MpegFrameInfo* info) {
  int table = 4;
  if (info->version == 1) {
    table = MpegLayer2Table(info->sampleRateIndex, info->bitrateIndex, info->mode == 3);
    // Refused before MpegL12 is touched; MpegDecodeInit then leaves no layer routine installed.
    if (table < 0) return 0;
  }
  MpegLayer12State& s = MpegL12;
  int subbands = 0;
  for (int g = 0; g < 4; ++g) {
    s.groupSize[g] = kAllocTables[table].groupSize[g];
    s.classMap[g] = kAllocTables[table].map[g];
    subbands += s.groupSize[g];
  }
  s.tableSubbands = subbands;
  SetUpCommon(info, subbands);
  return 1;
}

void MpegDecodeLayer1Frame(MpegFrameJob* job, const uint8_t* frame, uint8_t* output) {
  MpegLayer12State& s = MpegL12;
  int head = 4 + (job->crcPresent ? 2 : 0);
  MpegBitsBegin(frame + head, MpegCur.frameSize - head);
  const int stereo = s.entryCount == 64;
  const int bound = stereo ? Bound(job) : 32;
  const int limit = s.bandLimit;
  // Sample bits per block that belong to subbands at or above the band limit. They lie at the end
  // of each block, so one skip replaces decoding them. A shared subband counts once, as it is
  // stored once.
  int skip = 0;
  uint8_t shared[32] = {0};
  for (int sb = 0; sb < 32; ++sb) {
    if (!stereo) {
      int a = MpegBitsGet(4);
      s.alloc[sb] = a;
      if (sb >= limit && a) skip += a + 1;
    } else if (sb < bound) {
      for (int c = 0; c < 2; ++c) {
        int a = MpegBitsGet(4);
        s.alloc[2 * sb + c] = a;
        if (sb >= limit && a) skip += a + 1;
      }
    } else {
      int a = MpegBitsGet(4);
      s.alloc[2 * sb] = s.alloc[2 * sb + 1] = a;
      shared[sb] = 1;
      if (sb >= limit && a) skip += a + 1;
    }
  }
  for (int e = 0; e < s.entryCount; ++e) {
    int a = s.alloc[e];
    // Scale factors are read above the band limit too, to keep the bit position. Folding the step
    // in here leaves one multiplication per sample.
    if (a) s.mult[0][e] = MpegScaleFactors[MpegBitsGet(6)] * MpegLayer1Step[a - 1];
  }
  for (int b = 0; b < 12; ++b) {
    float* block = s.blocks[b];
    for (int sb = 0; sb < limit; ++sb) {
      if (!stereo) {
        int a = s.alloc[sb];
        if (!a) { block[sb] = 0.0f; continue; }
        int r = MpegBitsGet(a + 1);
        // Codes are offset by half their range: a = 3 reads 4 bits, and code 7 becomes 0. An
        // allocation of 15 is not valid, so its 16 bits are consumed but give silence.
        block[sb] = a == 15 ? 0.0f : (r - ((1 << a) - 1)) * s.mult[0][sb];
      } else if (!shared[sb]) {
        for (int c = 0; c < 2; ++c) {
          int e = 2 * sb + c;
          int a = s.alloc[e];
          if (!a) { block[e] = 0.0f; continue; }
          int r = MpegBitsGet(a + 1);
          block[e] = a == 15 ? 0.0f : (r - ((1 << a) - 1)) * s.mult[0][e];
        }
      } else {
        int e = 2 * sb;
        int a = s.alloc[e];
        if (!a) { block[e] = block[e + 1] = 0.0f; continue; }
        int r = MpegBitsGet(a + 1);
        // Joint subbands carry one sample for both channels, yet each channel scales it by its own
        // factor.
        float v = a == 15 ? 0.0f : static_cast<float>(r - ((1 << a) - 1));
        block[e] = v * s.mult[0][e];
        block[e + 1] = v * s.mult[0][e + 1];
      }
    }
    MpegBitsSkip(skip);
  }
  const float* blocks = s.convert ? Convert(12) : &s.blocks[0][0];
  s.synth(blocks, output, 12);
}

namespace {

// Yields three unscaled, zero-centred samples. Grouped codes beyond the table, such as 27..31 in 5
// bits, give zeros instead of indexing past its end.
inline void ReadTriple(int cls, float* v) {
  switch (cls) {
    case 0:
      v[0] = v[1] = v[2] = 0.0f;
      return;
    case 1: {
      int c = MpegBitsGet(5);
      if (c >= 27) { v[0] = v[1] = v[2] = 0.0f; return; }
      v[0] = MpegDegroup3[c][0]; v[1] = MpegDegroup3[c][1]; v[2] = MpegDegroup3[c][2];
      return;
    }
    case 2: {
      int c = MpegBitsGet(7);
      if (c >= 125) { v[0] = v[1] = v[2] = 0.0f; return; }
      v[0] = MpegDegroup5[c][0]; v[1] = MpegDegroup5[c][1]; v[2] = MpegDegroup5[c][2];
      return;
    }
    case 4: {
      int c = MpegBitsGet(10);
      if (c >= 729) { v[0] = v[1] = v[2] = 0.0f; return; }
      v[0] = MpegDegroup9[c][0]; v[1] = MpegDegroup9[c][1]; v[2] = MpegDegroup9[c][2];
      return;
    }
    default: {
      // From class 5 up the width is class - 1. Class 3 (7 levels, 3 bits) breaks that pattern
      // because the 9-level class 4 follows it.
      int bits = cls == 3 ? 3 : cls - 1;
      int half = (kClassLevels[cls] - 1) / 2;
      MpegBitsEnsure(bits);
      for (int k = 0; k < 3; ++k) v[k] = static_cast<float>(static_cast<int>(MpegBitsGet(bits)) - half);
      return;
    }
  }
}

}  // namespace

void MpegDecodeLayer2Frame(MpegFrameJob* job, const uint8_t* frame, uint8_t* output) {
  MpegLayer12State& s = MpegL12;
  int head = 4 + (job->crcPresent ? 2 : 0);
  MpegBitsBegin(frame + head, MpegCur.frameSize - head);
  const int stereo = s.entryCount == 64;
  const int bound = stereo ? Bound(job) : 32;
  const int limit = s.bandLimit;
  const int subbands = s.tableSubbands;
  int skip = 0;
  uint8_t shared[32] = {0};
  uint8_t cls[64] = {0};
  int sb = 0;
  for (int g = 0; g < 4; ++g) {
    const int width = kGroupWidth[g];
    const uint8_t* map = s.classMap[g];
    for (int i = 0; i < s.groupSize[g]; ++i, ++sb) {
      if (!stereo) {
        cls[sb] = map[MpegBitsGet(width)];
        // Class 0 has a bit count of 0, so unallocated subbands add nothing.
        if (sb >= limit) skip += kClassTripleBits[cls[sb]];
      } else if (sb < bound) {
        for (int c = 0; c < 2; ++c) {
          cls[2 * sb + c] = map[MpegBitsGet(width)];
          if (sb >= limit) skip += kClassTripleBits[cls[2 * sb + c]];
        }
      } else {
        cls[2 * sb] = cls[2 * sb + 1] = map[MpegBitsGet(width)];
        shared[sb] = 1;
        if (sb >= limit) skip += kClassTripleBits[cls[2 * sb]];
      }
    }
  }
  const int entries = stereo ? 2 * subbands : subbands;
  // All selectors precede the first scale factor in the stream, so this needs its own pass.
  // Entries without samples have no selector.
  for (int e = 0; e < entries; ++e) s.scfsi[e] = cls[e] ? MpegBitsGet(2) : 0;
  for (int e = 0; e < entries; ++e) {
    // Multipliers of an unallocated entry stay stale, but ReadTriple returns zeros for it, so its
    // products are zero.
    if (!cls[e]) continue;
    float step = MpegLayer2Step[cls[e]];
    int i0, i1, i2;
    // The selector says which thirds of the frame share a scale factor: 0 sends three, 1 joins the
    // first two, 2 joins all and 3 joins the last two. Selector 3 therefore reads 12 bits instead
    // of 18.
    switch (s.scfsi[e]) {
      case 0: i0 = MpegBitsGet(6); i1 = MpegBitsGet(6); i2 = MpegBitsGet(6); break;
      case 1: i0 = i1 = MpegBitsGet(6); i2 = MpegBitsGet(6); break;
      case 2: i0 = i1 = i2 = MpegBitsGet(6); break;
      default: i0 = MpegBitsGet(6); i1 = i2 = MpegBitsGet(6); break;
    }
    s.mult[0][e] = MpegScaleFactors[i0] * step;
    s.mult[1][e] = MpegScaleFactors[i1] * step;
    s.mult[2][e] = MpegScaleFactors[i2] * step;
  }
  for (int gr = 0; gr < 12; ++gr) {
    // Each pass yields three rows, 36 in all. Passes 0..3, 4..7 and 8..11 use the first, second
    // and third multiplier set.
    const int third = gr >> 2;
    float* b0 = s.blocks[3 * gr];
    float* b1 = s.blocks[3 * gr + 1];
    float* b2 = s.blocks[3 * gr + 2];
    float v[3];
    for (int k = 0; k < limit; ++k) {
      if (!stereo) {
        ReadTriple(cls[k], v);
        float m = s.mult[third][k];
        b0[k] = v[0] * m; b1[k] = v[1] * m; b2[k] = v[2] * m;
      } else if (!shared[k]) {
        for (int c = 0; c < 2; ++c) {
          int e = 2 * k + c;
          ReadTriple(cls[e], v);
          float m = s.mult[third][e];
          b0[e] = v[0] * m; b1[e] = v[1] * m; b2[e] = v[2] * m;
        }
      } else {
        int e = 2 * k;
        ReadTriple(cls[e], v);
        float m0 = s.mult[third][e], m1 = s.mult[third][e + 1];
        b0[e] = v[0] * m0; b1[e] = v[1] * m0; b2[e] = v[2] * m0;
        b0[e + 1] = v[0] * m1; b1[e + 1] = v[1] * m1; b2[e + 1] = v[2] * m1;
      }
    }
    // Must follow every pass, or the next one would start inside the codes of the dropped
    // subbands.
    MpegBitsSkip(skip);
  }
  const float* blocks = s.convert ? Convert(36) : &s.blocks[0][0];
  s.synth(blocks, output, 36);
}
