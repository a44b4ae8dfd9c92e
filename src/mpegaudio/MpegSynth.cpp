// Subband synthesis: a fast 32-point (16-, 8-point at reduced rates) transform of each
// block of subband samples into a history ring, the 512-tap window over the last 16
// blocks, and conversion to 16-bit or 8-bit samples.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mpegaudio/MpegDecoderState.h"

MpegSynthState MpegSynth;
float MpegSynthCoef[31];
// Rows 0..15 (by block age t) of 16 window values D[32 t + m] / 65536, m = 0..15, then
// the 8 values D[32 t + 16] / 65536 of the odd ages, which the middle output uses.
float MpegSynthWindow[264];

namespace {

constexpr double kPi = 3.14159265358979323846;

// The full-rate window laid out for contiguous sums: for even block ages the rows of
// MpegSynthWindow for outputs j and 32 - j, for odd ages the same rows reversed.
struct FullRateWindow {
  float evenA[16][16];  // [t][j]: D[32 t + j]
  float evenB[16][16];  // [t][j]: D[32 (15 - t) + j]
  float oddA[16][16];   // [t][k]: D[32 t + 15 - k]
  float oddB[16][16];   // [t][k]: D[32 (15 - t) + 15 - k]
};
FullRateWindow g_full;

// The full-rate path is inlined whole into the routines that are also built for AVX
// (below), so that those copies hold all of it (GCC only, as the copies are).
#if defined(__GNUC__) && !defined(__clang__)
#define MPEG_INLINE inline __attribute__((always_inline))
#else
#define MPEG_INLINE inline
#endif

template <int N>
constexpr int CoefOffset() {
  return N == 32 ? 0 : N == 16 ? 16 : N == 8 ? 24 : N == 4 ? 28 : 30;
}

// X[i] = sum over k of in[k] cos((2k + 1) i pi / 2N), by halving recursion.
template <int N>
MPEG_INLINE void Transform(const float* in, int stride, float* out) {
  if constexpr (N == 1) {
    out[0] = in[0];
  } else {
    constexpr int H = N / 2;
    const float* c = MpegSynthCoef + CoefOffset<N>();
    float a[H], b[H], ta[H], tb[H];
    for (int k = 0; k < H; ++k) {
      float x0 = in[k * stride];
      float x1 = in[(N - 1 - k) * stride];
      a[k] = x0 + x1;
      b[k] = (x0 - x1) * c[k];
    }
    Transform<H>(a, 1, ta);
    Transform<H>(b, 1, tb);
    for (int i = 0; i < H - 1; ++i) {
      out[2 * i] = ta[i];
      out[2 * i + 1] = tb[i] + tb[i + 1];
    }
    out[N - 2] = ta[H - 1];
    out[N - 1] = tb[H - 1];
  }
}

// Truncates toward zero and clips to 16 bits (a NaN, which no valid data gives, to -32768).
inline int ToSample(float x) {
  float c = std::max(-32768.0f, x);
  c = std::min(32767.0f, c);
  return static_cast<int>(c);
}

template <bool Eight>
inline void Store(uint8_t* out, int index, float x) {
  int v = ToSample(x);
  if constexpr (Eight) {
    out[index] = static_cast<uint8_t>((v >> 8) ^ 0x80);
  } else {
    int16_t s = static_cast<int16_t>(v);
    std::memcpy(out + 2 * index, &s, 2);
  }
}

// One block of N subband samples (in[k * stride]) of channel `ring` into N output
// samples at out sample index first, first + step, ...
template <bool Eight>
MPEG_INLINE void SynthBlock32(int ring, const float* in, int stride, uint8_t* out, int first, int step);

template <int N, bool Eight>
MPEG_INLINE void SynthBlock(int ring, const float* in, int stride, uint8_t* out, int first, int step) {
  if constexpr (N == 32) {
    SynthBlock32<Eight>(ring, in, stride, out, first, step);
    return;
  }
  constexpr int R = 16 * N;  // ring size
  constexpr int H = N / 2;
  constexpr int r = 32 / N;  // window row step
  float* ringBase = MpegSynth.ring[ring];
  int p = MpegSynth.pos[ring] & (R - 1);
  Transform<N>(in, stride, ringBase + p);

  float e1[H], o1[H], e2[H], o2[H];
  for (int j = 0; j < H; ++j) e1[j] = o1[j] = e2[j] = o2[j] = 0.0f;
  float mid = 0.0f;
  for (int t = 0; t < 16; ++t) {
    const float* x = ringBase + ((p + N * t) & (R - 1));
    const float* w = MpegSynthWindow + 16 * t;
    const float* wb = MpegSynthWindow + 16 * (15 - t);
    if ((t & 1) == 0) {
      for (int j = 0; j < H; ++j) {
        float a = x[H + j];
        e1[j] += w[r * j] * a;
        e2[j] += wb[r * j] * a;
      }
    } else {
      for (int j = 0; j < H; ++j) {
        float b = x[H - j];
        o1[j] += w[r * j] * b;
        o2[j] += wb[r * j] * b;
      }
      mid += MpegSynthWindow[256 + (t >> 1)] * x[0];
    }
  }
  // Output 0 uses X[H] for every age; the pairs above read X[H - 0] and X[H + 0].
  Store<Eight>(out, first, e1[0] - o1[0]);
  for (int j = 1; j < H; ++j) {
    Store<Eight>(out, first + step * j, e1[j] - o1[j]);
    Store<Eight>(out, first + step * (N - j), e2[j] + o2[j]);
  }
  Store<Eight>(out, first + step * H, -mid);
  MpegSynth.pos[ring] = (p - N) & (R - 1);
}

// The full-rate window over the ring whose newest block (already transformed) lies at
// the ring position: the same sums as SynthBlock<32>, in an order that vectorizes.
template <bool Eight>
MPEG_INLINE void Window32(int ring, uint8_t* out, int first, int step) {
  float* ringBase = MpegSynth.ring[ring];
  const int p = MpegSynth.pos[ring] & 511;
  const float* xe[8];
  const float* xo[8];
  for (int i = 0; i < 8; ++i) {
    xe[i] = ringBase + ((p + 64 * i) & 511) + 16;
    xo[i] = ringBase + ((p + 64 * i + 32) & 511) + 1;
  }
  float e1[16] = {0}, e2[16] = {0}, o1[16] = {0}, o2[16] = {0};
  // All 64 running sums at once: under AVX they fill eight registers, so the additions
  // of one age do not wait for those of the age before.
  for (int i = 0; i < 8; ++i) {
    const float* wa = g_full.evenA[2 * i];
    const float* wb = g_full.evenB[2 * i];
    const float* va = g_full.oddA[2 * i + 1];
    const float* vb = g_full.oddB[2 * i + 1];
    const float* x0 = xe[i];
    const float* x1 = xo[i];
    for (int k = 0; k < 16; ++k) {
      e1[k] += wa[k] * x0[k];
      e2[k] += wb[k] * x0[k];
      o1[k] += va[k] * x1[k];
      o2[k] += vb[k] * x1[k];
    }
  }
  float mid = 0.0f;
  for (int i = 0; i < 8; ++i) mid += MpegSynthWindow[256 + i] * xo[i][-1];
  float y[32];
  y[0] = e1[0] - o1[15];
  for (int j = 1; j < 16; ++j) {
    y[j] = e1[j] - o1[15 - j];
    y[32 - j] = e2[j] + o2[15 - j];
  }
  y[16] = -mid;
  int v[32];
  for (int j = 0; j < 32; ++j) v[j] = static_cast<int>(std::min(32767.0f, std::max(-32768.0f, y[j])));
  if constexpr (Eight) {
    for (int j = 0; j < 32; ++j) out[first + step * j] = static_cast<uint8_t>((v[j] >> 8) ^ 0x80);
  } else {
    int16_t s16[32];
    for (int j = 0; j < 32; ++j) s16[j] = static_cast<int16_t>(v[j]);
    if (step == 1) {
      std::memcpy(out + 2 * first, s16, sizeof(s16));
    } else if (step == 2) {
      // Every other sample: each (little-endian) pair of samples is one 32-bit word whose
      // other half, the other channel's sample, is written back as it was.
      const int c = first & 1;
      uint8_t* pairs = out + 2 * (first - c);
      const uint32_t keep = c ? 0x0000FFFFu : 0xFFFF0000u;
      const int shift = 16 * c;
      for (int j = 0; j < 32; ++j) {
        uint32_t w;
        std::memcpy(&w, pairs + 4 * j, 4);
        w = (w & keep) | (uint32_t(uint16_t(s16[j])) << shift);
        std::memcpy(pairs + 4 * j, &w, 4);
      }
    } else {
      for (int j = 0; j < 32; ++j) std::memcpy(out + 2 * (first + step * j), &s16[j], 2);
    }
  }
  MpegSynth.pos[ring] = (p - 32) & 511;
}

template <bool Eight>
MPEG_INLINE void SynthBlock32(int ring, const float* in, int stride, uint8_t* out, int first, int step) {
  Transform<32>(in, stride, MpegSynth.ring[ring] + (MpegSynth.pos[ring] & 511));
  Window32<Eight>(ring, out, first, step);
}

// Transform<N> of L blocks at once: lane l of in[k] is input k of block l. Each lane
// takes the same operations in the same order as Transform<N> (so the same values),
// laid out so that the lanes vectorize.
template <int N, int L>
MPEG_INLINE void TransformLanes(const float (*in)[L], float (*out)[L]) {
  constexpr int H = N / 2;
  const float* c = MpegSynthCoef + CoefOffset<N>();
  float a[H][L], b[H][L];
  for (int k = 0; k < H; ++k)
    for (int l = 0; l < L; ++l) {
      float x0 = in[k][l];
      float x1 = in[N - 1 - k][l];
      a[k][l] = x0 + x1;
      b[k][l] = (x0 - x1) * c[k];
    }
  if constexpr (H == 1) {
    for (int l = 0; l < L; ++l) {
      out[0][l] = a[0][l];
      out[1][l] = b[0][l];
    }
  } else {
    float ta[H][L], tb[H][L];
    TransformLanes<H, L>(a, ta);
    TransformLanes<H, L>(b, tb);
    for (int i = 0; i < H - 1; ++i)
      for (int l = 0; l < L; ++l) {
        out[2 * i][l] = ta[i][l];
        out[2 * i + 1][l] = tb[i][l] + tb[i + 1][l];
      }
    for (int l = 0; l < L; ++l) {
      out[N - 2][l] = ta[H - 1][l];
      out[N - 1][l] = tb[H - 1][l];
    }
  }
}

// Eight rows of eight floats (src + r * srcStride) into eight columns (dst + c * dstStride).
using Float8 = float __attribute__((vector_size(32)));
MPEG_INLINE void Transpose8(const float* src, int srcStride, float* dst, int dstStride) {
  Float8 r[8], t[8], u[8];
  for (int i = 0; i < 8; ++i) std::memcpy(&r[i], src + i * srcStride, sizeof(Float8));
  for (int i = 0; i < 8; i += 2) {
    t[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    t[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
  for (int i = 0; i < 8; i += 4)
    for (int h = 0; h < 2; ++h) {
      u[i + h] = __builtin_shufflevector(t[i + h], t[i + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[i + h + 2] = __builtin_shufflevector(t[i + h], t[i + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
  // u[0..3] hold rows 0-3 of columns 0, 2, 1, 3 (low halves) and 4, 6, 5, 7 (high).
  static constexpr int kColumn[4] = {0, 2, 1, 3};
  for (int i = 0; i < 4; ++i) {
    Float8 lo = __builtin_shufflevector(u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    Float8 hi = __builtin_shufflevector(u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    std::memcpy(dst + kColumn[i] * dstStride, &lo, sizeof(Float8));
    std::memcpy(dst + (kColumn[i] + 4) * dstStride, &hi, sizeof(Float8));
  }
}

// A layer III granule of one channel at full rate: the 18 blocks are transformed
// eight at a time (the last eight overlap the ones before), then each goes into the
// ring and through the window.
template <bool Eight>
MPEG_INLINE void SynthL3Full(int ring, const float* blocks, uint8_t* out, int first, int step) {
  constexpr int L = 8;
  float done[18][32];
  for (int g0 = 0; g0 < 18; g0 += L) {
    const int g = g0 + L <= 18 ? g0 : 18 - L;
    float in[32][L], x[32][L];
    for (int k = 0; k < 32; k += 8) Transpose8(blocks + 32 * g + k, 32, in[k], L);
    TransformLanes<32, L>(in, x);
    for (int k = 0; k < 32; k += 8) Transpose8(x[k], L, done[g] + k, 32);
  }
  for (int t = 0; t < 18; ++t) {
    std::memcpy(MpegSynth.ring[ring] + (MpegSynth.pos[ring] & 511), done[t], sizeof(done[t]));
    Window32<Eight>(ring, out, first + 32 * step * t, step);
  }
}

template <int N, bool Eight>
MPEG_INLINE void SynthL12Mono(const float* blocks, uint8_t* out, int count) {
  for (int b = 0; b < count; ++b) SynthBlock<N, Eight>(0, blocks + 64 * b, 1, out, b * N, 1);
}

template <int N, bool Eight>
MPEG_INLINE void SynthL12Stereo(const float* blocks, uint8_t* out, int count) {
  for (int b = 0; b < count; ++b) {
    SynthBlock<N, Eight>(0, blocks + 64 * b, 2, out, 2 * N * b, 2);
    SynthBlock<N, Eight>(1, blocks + 64 * b + 1, 2, out, 2 * N * b + 1, 2);
  }
}

template <int N, bool Eight>
MPEG_INLINE void SynthL3Mono(const float* blocks, uint8_t* out, int channel) {
  if constexpr (N == 32) {
    SynthL3Full<Eight>(0, blocks, out, 0, 1);
  } else {
    for (int t = 0; t < 18; ++t) SynthBlock<N, Eight>(0, blocks + 32 * t, 1, out, t * N, 1);
  }
}

template <int N, bool Eight>
MPEG_INLINE void SynthL3Stereo(const float* blocks, uint8_t* out, int channel) {
  int c = channel & 1;
  if constexpr (N == 32) {
    SynthL3Full<Eight>(c, blocks, out, c, 2);
  } else {
    for (int t = 0; t < 18; ++t) SynthBlock<N, Eight>(c, blocks + 32 * t, 1, out, 2 * N * t + c, 2);
  }
}

// The standard's window coefficient D[n], n = 0..511, in units of 1/65536.
int WindowD(int n) {
  if (n <= 256) return kMpegWindowD[n];
  return (n & 63) ? -kMpegWindowD[512 - n] : kMpegWindowD[512 - n];
}

}  // namespace

// The 16-bit full-rate routines, where the time goes, are also built for AVX and the
// best one is picked when the program loads; without fused multiply-add every lane
// rounds as the scalar code does, so the output is the same. Not under
// ThreadSanitizer, whose instrumented resolvers run before it is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define MPEG_SYNTH_CLONES __attribute__((target_clones("avx", "default")))
#else
#define MPEG_SYNTH_CLONES
#endif

void MpegInitSynthTables() {
  int k = 0;
  for (int n = 16; n >= 1; n /= 2)
    for (int i = 0; i < n; ++i)
      MpegSynthCoef[k++] = static_cast<float>(0.5 / std::cos((2 * i + 1) * kPi / (4.0 * n)));
  for (int t = 0; t < 16; ++t)
    for (int m = 0; m < 16; ++m) MpegSynthWindow[16 * t + m] = static_cast<float>(WindowD(32 * t + m) / 65536.0);
  for (int i = 0; i < 8; ++i)
    MpegSynthWindow[256 + i] = static_cast<float>(WindowD(32 * (2 * i + 1) + 16) / 65536.0);
  for (int t = 0; t < 16; ++t)
    for (int k = 0; k < 16; ++k) {
      g_full.evenA[t][k] = MpegSynthWindow[16 * t + k];
      g_full.evenB[t][k] = MpegSynthWindow[16 * (15 - t) + k];
      g_full.oddA[t][k] = MpegSynthWindow[16 * t + 15 - k];
      g_full.oddB[t][k] = MpegSynthWindow[16 * (15 - t) + 15 - k];
    }
}

void MpegSynthClear() { std::memset(&MpegSynth, 0, sizeof(MpegSynth)); }

MPEG_SYNTH_CLONES void MpegSynthL12Mono16(const float* b, uint8_t* o, int n) { SynthL12Mono<32, false>(b, o, n); }
MPEG_SYNTH_CLONES void MpegSynthL12Stereo16(const float* b, uint8_t* o, int n) { SynthL12Stereo<32, false>(b, o, n); }
void MpegSynthL12HalfMono16(const float* b, uint8_t* o, int n) { SynthL12Mono<16, false>(b, o, n); }
void MpegSynthL12HalfStereo16(const float* b, uint8_t* o, int n) { SynthL12Stereo<16, false>(b, o, n); }
void MpegSynthL12QuarterMono16(const float* b, uint8_t* o, int n) { SynthL12Mono<8, false>(b, o, n); }
void MpegSynthL12QuarterStereo16(const float* b, uint8_t* o, int n) { SynthL12Stereo<8, false>(b, o, n); }
MPEG_SYNTH_CLONES void MpegSynthL3Mono16(const float* b, uint8_t* o, int c) { SynthL3Mono<32, false>(b, o, c); }
MPEG_SYNTH_CLONES void MpegSynthL3Stereo16(const float* b, uint8_t* o, int c) { SynthL3Stereo<32, false>(b, o, c); }
void MpegSynthL3HalfMono16(const float* b, uint8_t* o, int c) { SynthL3Mono<16, false>(b, o, c); }
void MpegSynthL3HalfStereo16(const float* b, uint8_t* o, int c) { SynthL3Stereo<16, false>(b, o, c); }
void MpegSynthL3QuarterMono16(const float* b, uint8_t* o, int c) { SynthL3Mono<8, false>(b, o, c); }
void MpegSynthL3QuarterStereo16(const float* b, uint8_t* o, int c) { SynthL3Stereo<8, false>(b, o, c); }
void MpegSynthL12Mono8(const float* b, uint8_t* o, int n) { SynthL12Mono<32, true>(b, o, n); }
void MpegSynthL12Stereo8(const float* b, uint8_t* o, int n) { SynthL12Stereo<32, true>(b, o, n); }
void MpegSynthL12HalfMono8(const float* b, uint8_t* o, int n) { SynthL12Mono<16, true>(b, o, n); }
void MpegSynthL12HalfStereo8(const float* b, uint8_t* o, int n) { SynthL12Stereo<16, true>(b, o, n); }
void MpegSynthL12QuarterMono8(const float* b, uint8_t* o, int n) { SynthL12Mono<8, true>(b, o, n); }
void MpegSynthL12QuarterStereo8(const float* b, uint8_t* o, int n) { SynthL12Stereo<8, true>(b, o, n); }
void MpegSynthL3Mono8(const float* b, uint8_t* o, int c) { SynthL3Mono<32, true>(b, o, c); }
void MpegSynthL3Stereo8(const float* b, uint8_t* o, int c) { SynthL3Stereo<32, true>(b, o, c); }
void MpegSynthL3HalfMono8(const float* b, uint8_t* o, int c) { SynthL3Mono<16, true>(b, o, c); }
void MpegSynthL3HalfStereo8(const float* b, uint8_t* o, int c) { SynthL3Stereo<16, true>(b, o, c); }
void MpegSynthL3QuarterMono8(const float* b, uint8_t* o, int c) { SynthL3Mono<8, true>(b, o, c); }
void MpegSynthL3QuarterStereo8(const float* b, uint8_t* o, int c) { SynthL3Stereo<8, true>(b, o, c); }

MpegSynthL12Fn MpegSelectSynthL12(int reduction, int twoChannels, int eightBit) {
  static const MpegSynthL12Fn table[2][3][2] = {
      {{MpegSynthL12Mono16, MpegSynthL12Stereo16},
       {MpegSynthL12HalfMono16, MpegSynthL12HalfStereo16},
       {MpegSynthL12QuarterMono16, MpegSynthL12QuarterStereo16}},
      {{MpegSynthL12Mono8, MpegSynthL12Stereo8},
       {MpegSynthL12HalfMono8, MpegSynthL12HalfStereo8},
       {MpegSynthL12QuarterMono8, MpegSynthL12QuarterStereo8}}};
  int r = reduction < 0 ? 0 : reduction > 2 ? 2 : reduction;
  return table[eightBit ? 1 : 0][r][twoChannels ? 1 : 0];
}

MpegSynthL3Fn MpegSelectSynthL3(int reduction, int twoChannels, int eightBit) {
  static const MpegSynthL3Fn table[2][3][2] = {
      {{MpegSynthL3Mono16, MpegSynthL3Stereo16},
       {MpegSynthL3HalfMono16, MpegSynthL3HalfStereo16},
       {MpegSynthL3QuarterMono16, MpegSynthL3QuarterStereo16}},
      {{MpegSynthL3Mono8, MpegSynthL3Stereo8},
       {MpegSynthL3HalfMono8, MpegSynthL3HalfStereo8},
       {MpegSynthL3QuarterMono8, MpegSynthL3QuarterStereo8}}};
  int r = reduction < 0 ? 0 : reduction > 2 ? 2 : reduction;
  return table[eightBit ? 1 : 0][r][twoChannels ? 1 : 0];
}
