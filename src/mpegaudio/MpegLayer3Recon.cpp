// Layer III reconstruction of a granule: requantization, mid/side and intensity
// stereo, alias reduction, IMDCT with overlap, frequency inversion and the output
// through the synthesis.
#include <cmath>
#include <cstring>

#include "mpegaudio/MpegDecoderState.h"

// Turns the quantized lines of a granule into input for the synthesis. MpegReconstructGranule
// requantizes the channels, undoes joint stereo, reduces aliasing and calls the selected output
// function, which runs the hybrid transform, the frequency inversion and the synthesis. The work
// is done in place in MpegL3.spectrum: after the transform a slot holds the second half of its
// output, which the next granule in the other slot adds as overlap. MpegL3.count follows along and
// tells each step how many lines may be non-zero. MpegInitReconTables has to run first.
float MpegGain[262];
// Signed x^(4/3) for x from -32 to 31, at index x + 32.
float MpegPower[64];
// Indexed by scalefac_scale, the band's preemphasis and the scale factor.
float MpegSfGain[2][4][32];
float MpegSubblockGain[8];
float MpegAliasCs[8], MpegAliasCa[8];
// Left and right factor per intensity position; the second table is for granules that also use
// mid/side.
float MpegIs1[16][2], MpegIs1Ms[16][2];
// Indexed by intensity scale, mid/side, the illegal mark plus the position, and channel.
float MpegIs2[2][2][64][2];
float MpegImdctWin[4][36];
float MpegShortWin[12];

namespace {

constexpr double kPi = 3.14159265358979323846;
float g_dct6[6][6];     // [k][m] = cos(pi / 6 (m + 0.5)(k + 0.5))
float g_pre18[18];      // 2 cos(pi (2n + 1) / 72)
float g_half18[9];      // 1 / (2 cos(pi (2n + 1) / 36))
float g_c9[9][5];       // cos(pi (2n + 1) k / 18), n = 0..4

// The unsigned comparison tests both ends of the table at once, since values below -32 wrap to
// large numbers. Beyond it, a * cbrt(a) is a^(4/3): 64 gives 64 * 4 = 256.
inline float Power(int v) {
  if (static_cast<unsigned>(v + 32) < 64u) return MpegPower[v + 32];
  double a = v < 0 ? -v : v;
  float p = static_cast<float>(a * std::cbrt(a));
  return v < 0 ? -p : p;
}

inline float* SpectrumOf(int ch, int slot) { return &MpegL3.spectrum[ch][slot][0].f; }

}  // namespace

void MpegInitReconTables() {
  // The index is global_gain + 6, which leaves room for the 2 taken off for mid/side and reaches
  // 261 at most. A global_gain of 210 gives 2^15, so the output is on the scale of 16-bit samples.
  for (int i = 0; i < 262; ++i) MpegGain[i] = static_cast<float>(std::pow(2.0, (i - 156) / 4.0));
  for (int x = -32; x < 32; ++x) {
    double a = std::pow(std::fabs(double(x)), 4.0 / 3.0);
    MpegPower[x + 32] = static_cast<float>(x < 0 ? -a : a);
  }
  static const double kAlias[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
  for (int sc = 0; sc < 2; ++sc)
    for (int pre = 0; pre < 4; ++pre)
      for (int f = 0; f < 32; ++f)
        MpegSfGain[sc][pre][f] = static_cast<float>(std::pow(2.0, -(f + pre) * (sc ? 1.0 : 0.5)));
  for (int s = 0; s < 8; ++s) MpegSubblockGain[s] = static_cast<float>(std::pow(2.0, -2.0 * s));
  for (int i = 0; i < 8; ++i) {
    double c = kAlias[i];
    // Dividing by this root makes cs² + ca² = 1, so each butterfly is a rotation and keeps the
    // energy of its two lines.
    double sq = std::sqrt(1.0 + c * c);
    MpegAliasCs[i] = static_cast<float>(1.0 / sq);
    MpegAliasCa[i] = static_cast<float>(c / sq);
  }
  const double root2 = std::sqrt(2.0);
  for (int p = 0; p < 16; ++p) {
    if (p < 7) {
      double a = p * kPi / 12.0;
      double sn = std::sin(a), cs = std::cos(a);
      double l = sn / (sn + cs), r = cs / (sn + cs);
      // Position 6 is a quarter turn, where the ratio of sine to cosine has no finite value; the
      // exact pair is set instead of a rounded one. Position 3 gives 0.5 to both sides.
      if (p == 6) { l = 1.0; r = 0.0; }
      MpegIs1[p][0] = float(l); MpegIs1[p][1] = float(r);
      // In mid/side granules the gain was already lowered by 1 / sqrt(2), which does not belong to
      // intensity bands, so the factor takes it back.
      MpegIs1Ms[p][0] = float(l * root2); MpegIs1Ms[p][1] = float(r * root2);
    } else {
      MpegIs1[p][0] = 1.0f; MpegIs1[p][1] = 0.0f;
      // Positions from 7 up mean no intensity: the left line stays as it is. With mid/side the
      // right channel gets the same line, which is the result for a side signal of zero.
      MpegIs1Ms[p][0] = 1.0f; MpegIs1Ms[p][1] = 1.0f;
    }
  }
  for (int scale = 0; scale < 2; ++scale) {
    double k = scale ? std::pow(2.0, -0.5) : std::pow(2.0, -0.25);
    for (int ms = 0; ms < 2; ++ms) {
      double m = ms ? root2 : 1.0;
      for (int i = 0; i < 64; ++i) MpegIs2[scale][ms][i][0] = MpegIs2[scale][ms][i][1] = 1.0f;
      for (int s = 0; s <= 5; ++s) {
        // The base is the illegal mark of a position s bits long. Entries base to 2 * base do not
        // collide between lengths: 0, 1 to 2, 3 to 6, 7 to 14, 15 to 30 and 31 to 62.
        int base = (1 << s) - 1;
        for (int p = 0; p <= base; ++p) {
          double l, r;
          if (p == base) {
            l = 1.0; r = ms ? 1.0 : 0.0;
            MpegIs2[scale][ms][base + p][0] = float(l);
            MpegIs2[scale][ms][base + p][1] = float(r);
            continue;
          }
          if (p == 0) { l = 1.0; r = 1.0; }
          else if (p & 1) { l = std::pow(k, (p + 1) / 2); r = 1.0; }
          else { l = 1.0; r = std::pow(k, p / 2); }
          MpegIs2[scale][ms][base + p][0] = float(l * m);
          MpegIs2[scale][ms][base + p][1] = float(r * m);
        }
      }
    }
  }
  for (int i = 0; i < 36; ++i) {
    double w = std::sin(kPi / 36.0 * (i + 0.5));
    MpegImdctWin[0][i] = float(w);
    // Row 1 leads from long to short blocks: it rises like a long window, stays at one, falls like
    // a short window and ends in zeros. Row 3 is its mirror image.
    MpegImdctWin[1][i] = float(i < 18 ? w : i < 24 ? 1.0 : i < 30 ? std::sin(kPi / 12.0 * (i - 18 + 0.5)) : 0.0);
    MpegImdctWin[3][i] = float(i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12.0 * (i - 6 + 0.5)) : i < 18 ? 1.0 : w);
    MpegImdctWin[2][i] = 0.0f;
  }
  for (int i = 0; i < 12; ++i) {
    MpegShortWin[i] = float(std::sin(kPi / 12.0 * (i + 0.5)));
    MpegImdctWin[2][i] = MpegShortWin[i];
  }
  for (int n = 0; n < 18; ++n) g_pre18[n] = float(2.0 * std::cos(kPi * (2 * n + 1) / 72.0));
  for (int n = 0; n < 9; ++n) g_half18[n] = float(0.5 / std::cos(kPi * (2 * n + 1) / 36.0));
  for (int k = 0; k < 9; ++k)
    for (int n = 0; n < 5; ++n) g_c9[k][n] = float(std::cos(kPi * (2 * n + 1) * k / 18.0));
  for (int k = 0; k < 6; ++k)
    for (int m = 0; m < 6; ++m) g_dct6[k][m] = float(std::cos(kPi / 6.0 * (m + 0.5) * (k + 0.5)));
}

// Converts a channel's integers to floats and records in recon which bands hold non-zero values;
// the intensity step starts above these. Short blocks are also put into the order that
// MpegImdctShort reads.
void MpegDequantize(int granule, int ch, int slot) {
  MpegLayer3State& s = MpegL3;
  const MpegGranuleChannel& g = s.side.gr[granule][ch];
  MpegGranuleRecon& r = s.recon[ch];
  MpegLayer3State::Line* line = s.spectrum[ch][slot];
  int count = s.count[ch][slot];
  const float gain = MpegGain[g.global_gain + 6];
  const int sc = g.scalefac_scale ? 1 : 0;
  const bool isShort = g.window_switching_flag && g.block_type == 2;
  r.blockType = g.window_switching_flag ? g.block_type : 0;
  r.mixed = isShort && g.mixed_block_flag;
  r.hasShort = isShort;
  r.lastLongBand = 0;
  // In a mixed block the short bands start at 3, because the long bands cover the lines below.
  r.firstShortBand = isShort ? (r.mixed ? 3 : 0) : -1;
  r.longBands = isShort ? (r.mixed ? s.mixedLongBands : 0) : 22;
  r.lastShortBand[0] = r.lastShortBand[1] = r.lastShortBand[2] = r.firstShortBand < 0 ? 0 : r.firstShortBand;
  const uint8_t* lf = s.scfLong[granule][ch];
  // Long bands.
  for (int b = 0; b < r.longBands && s.longBound[b] < count; ++b) {
    int pre = g.preflag ? kMpegPretab[b] : 0;
    float scale = gain * MpegSfGain[sc][pre][lf[b] & 31];
    int end = s.longBound[b + 1] < count ? s.longBound[b + 1] : count;
    // Collects the bits of all values in the band, so it is non-zero exactly when one of them is.
    int any = 0;
    for (int i = s.longBound[b]; i < end; ++i) {
      int v = line[i].q;
      any |= v;
      // q and f share storage, so the integer has to be read before this store.
      line[i].f = Power(v) * scale;
    }
    if (any) r.lastLongBand = b;
  }
  if (!isShort) return;
  // Short bands, reordered from window order into line order.
  float tmp[576];
  const uint8_t (*sf)[3] = s.scfShort[granule][ch];
  int newCount = count;
  for (int b = r.firstShortBand; b < 13; ++b) {
    int start = s.shortBound3[b];
    if (start >= count) break;
    int width = s.shortWidth[b];
    for (int w = 0; w < 3; ++w) {
      // Each window has its own gain in steps of a factor of 4, on top of the band's scale factor.
      float scale = gain * MpegSubblockGain[g.subblock_gain[w] & 7] * MpegSfGain[sc][0][sf[b][w] & 31];
      bool any = false;
      for (int k = 0; k < width; ++k) {
        int at = start + w * width + k;
        int v = at < count ? line[at].q : 0;
        if (v) any = true;
        tmp[3 * k + w] = v ? Power(v) * scale : 0.0f;
      }
      if (any) r.lastShortBand[w] = b;
    }
    // Copied back after all three windows are done, since writing in place would overwrite lines
    // not yet read.
    for (int i = 0; i < 3 * width; ++i) line[start + i].f = tmp[i];
    // Interleaving can move a value up to the end of its band, so the count grows to that end.
    newCount = s.shortBound3[b + 1];
  }
  s.count[ch][slot] = newCount > count ? newCount : count;
}

// The factor 1 / sqrt(2) is already in the gain through ReadGranuleChannel. `bound` leaves out the
// lines that intensity stereo handles.
void MpegMidSide(int slot, int bound) {
  float* l = SpectrumOf(0, slot);
  float* r = SpectrumOf(1, slot);
  if (bound > 576) bound = 576;
  for (int i = 0; i < bound; ++i) {
    float m = l[i], d = r[i];
    l[i] = m + d;
    r[i] = m - d;
  }
}

// Above the last non-zero band of the right channel, the left channel holds one shared signal. It
// is split by factors that the right channel's scale factors select.
void MpegIntensity1(int granule, int slot) {
  MpegLayer3State& s = MpegL3;
  float* L = SpectrumOf(0, slot);
  float* R = SpectrumOf(1, slot);
  const int leftCount = s.count[0][slot];
  const float (*tab)[2] = s.msOn ? MpegIs1Ms : MpegIs1;
  const MpegGranuleRecon& left = s.recon[0];
  const MpegGranuleRecon& right = s.recon[1];
  if (!left.hasShort) {
    const uint8_t* pos = s.scfLong[granule][1];
    for (int b = right.lastLongBand + 1; b <= 20; ++b) {
      const float rl = tab[pos[b] & 15][0], rr = tab[pos[b] & 15][1];
      // The left lines are zero from leftCount on, so there is nothing to split beyond it.
      int end = s.longBound[b + 1] < leftCount ? s.longBound[b + 1] : leftCount;
      for (int i = s.longBound[b]; i < end; ++i) {
        float x = L[i];
        L[i] = x * rl;
        R[i] = x * rr;
      }
    }
    return;
  }
  // One start for the three windows: the highest band in which the right channel has a value in
  // any of them.
  int start = right.lastShortBand[0];
  if (right.lastShortBand[1] > start) start = right.lastShortBand[1];
  if (right.lastShortBand[2] > start) start = right.lastShortBand[2];
  const uint8_t (*pos)[3] = s.scfShort[granule][1];
  for (int b = start + 1; b <= 11; ++b) {
    int base = s.shortBound3[b];
    for (int w = 0; w < 3; ++w) {
      const float rl = tab[pos[b][w] & 15][0], rr = tab[pos[b][w] & 15][1];
      for (int k = 0; k < s.shortWidth[b]; ++k) {
        int i = base + 3 * k + w;
        if (i >= leftCount) break;
        float x = L[i];
        L[i] = x * rl;
        R[i] = x * rr;
      }
    }
  }
}

// The lsf form of MpegIntensity1. The range of positions changes with their bit length, and in
// short blocks each window has its own start.
void MpegIntensity2(int granule, int slot) {
  MpegLayer3State& s = MpegL3;
  float* L = SpectrumOf(0, slot);
  float* R = SpectrumOf(1, slot);
  const int leftCount = s.count[0][slot];
  const float (*tab)[2] = MpegIs2[s.intensityScale & 1][s.msOn ? 1 : 0];
  const MpegGranuleRecon& left = s.recon[0];
  const MpegGranuleRecon& right = s.recon[1];
  if (!left.hasShort) {
    const uint8_t* pos = s.scfLong[granule][1];
    for (int b = right.lastLongBand + 1; b <= 20; ++b) {
      int base = s.isIllegalLong[b];
      // The mark is both the start of the table section and the highest valid index in it. With
      // mark 7 and position 4 the entry is 11, which gives the left 1 and the right k², before the
      // mid/side factor.
      int p = pos[b] < base ? pos[b] : base;
      const float rl = tab[base + p][0], rr = tab[base + p][1];
      int end = s.longBound[b + 1] < leftCount ? s.longBound[b + 1] : leftCount;
      for (int i = s.longBound[b]; i < end; ++i) {
        float x = L[i];
        L[i] = x * rl;
        R[i] = x * rr;
      }
    }
    return;
  }
  const uint8_t (*pos)[3] = s.scfShort[granule][1];
  for (int w = 0; w < 3; ++w) {
    // Stops at the left channel's last non-zero band of this window, as there is no signal to
    // split above it.
    for (int b = right.lastShortBand[w] + 1; b <= left.lastShortBand[w] && b <= 12; ++b) {
      int base = s.isIllegalShort[b];
      int p = pos[b][w] < base ? pos[b][w] : base;
      const float rl = tab[base + p][0], rr = tab[base + p][1];
      int first = s.shortBound3[b];
      for (int k = 0; k < s.shortWidth[b]; ++k) {
        int i = first + 3 * k + w;
        float x = L[i];
        L[i] = x * rl;
        R[i] = x * rr;
      }
    }
  }
}

// Has to run after the stereo steps and before the transform. Pure short blocks are left alone; a
// mixed block has one boundary, between its two long subbands.
void MpegAntialias(int ch, int slot) {
  MpegLayer3State& s = MpegL3;
  const MpegGranuleRecon& r = s.recon[ch];
  if (r.hasShort && !r.mixed) return;
  int count = s.count[ch][slot];
  int n = r.mixed ? 1 : (count + 7) / 18;
  if (n > 31) n = 31;
  if (n <= 0) return;
  float* x = SpectrumOf(ch, slot);
  for (int k = 1; k <= n; ++k) {
    float* lo = x + 18 * k - 1;
    float* hi = x + 18 * k;
    for (int i = 0; i < 8; ++i) {
      // Both inputs are read before either output is stored, because each output needs both.
      float a = lo[-i], b = hi[i];
      lo[-i] = a * MpegAliasCs[i] - b * MpegAliasCa[i];
      hi[i] = b * MpegAliasCs[i] + a * MpegAliasCa[i];
    }
  }
  // The last butterfly can fill eight lines above its boundary, and the transform has to see them.
  if (count < 18 * n + 8) s.count[ch][slot] = 18 * n + 8;
}

namespace {

// The long-block IMDCT of four subbands at once, one vector lane per subband.
using Float4 = float __attribute__((vector_size(16)));

inline Float4 Load4(const float* p) {
  Float4 v;
  // A copy instead of a pointer cast, so the address need not be aligned to 16 bytes.
  std::memcpy(&v, p, sizeof(v));
  return v;
}
inline void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof(v)); }

// Four rows of 18 floats (stride apart) as 18 vectors of four, and back.
inline void RowsToLanes(const float* rows, int stride, Float4* lanes) {
  for (int t = 0; t < 16; t += 4) {
    Float4 r0 = Load4(rows + t), r1 = Load4(rows + stride + t);
    Float4 r2 = Load4(rows + 2 * stride + t), r3 = Load4(rows + 3 * stride + t);
    // Pairs are interleaved first and then joined, which transposes a 4 x 4 block: lane vector t
    // ends up with value t of each of the four rows.
    Float4 lo01 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5), hi01 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
    Float4 lo23 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5), hi23 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    lanes[t] = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
    lanes[t + 1] = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
    lanes[t + 2] = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
    lanes[t + 3] = __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7);
  }
  // 18 is not a multiple of four; the last two columns are gathered one by one.
  for (int t = 16; t < 18; ++t) lanes[t] = Float4{rows[t], rows[stride + t], rows[2 * stride + t], rows[3 * stride + t]};
}
inline void LanesToRows(const Float4* lanes, float* rows, int stride) {
  for (int t = 0; t < 16; t += 4) {
    Float4 lo01 = __builtin_shufflevector(lanes[t], lanes[t + 1], 0, 4, 1, 5);
    Float4 hi01 = __builtin_shufflevector(lanes[t], lanes[t + 1], 2, 6, 3, 7);
    Float4 lo23 = __builtin_shufflevector(lanes[t + 2], lanes[t + 3], 0, 4, 1, 5);
    Float4 hi23 = __builtin_shufflevector(lanes[t + 2], lanes[t + 3], 2, 6, 3, 7);
    Store4(rows + t, __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5));
    Store4(rows + stride + t, __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7));
    Store4(rows + 2 * stride + t, __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5));
    Store4(rows + 3 * stride + t, __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7));
  }
  for (int t = 16; t < 18; ++t)
    for (int l = 0; l < 4; ++l) rows[l * stride + t] = lanes[t][l];
}

// A 9-point DCT-II. Even outputs depend on the sums of mirrored inputs and odd ones on the
// differences, which halves the products. The middle input is missing from the odd ones because
// cos(pi k / 2) is zero there.
inline void Dct9x4(const Float4* a, Float4* X) {
  Float4 sum[4], dif[4];
  for (int n = 0; n < 4; ++n) {
    sum[n] = a[n] + a[8 - n];
    dif[n] = a[n] - a[8 - n];
  }
  for (int k = 0; k < 9; k += 2)
    X[k] = sum[0] * g_c9[k][0] + sum[1] * g_c9[k][1] + sum[2] * g_c9[k][2] + sum[3] * g_c9[k][3] + a[4] * g_c9[k][4];
  for (int k = 1; k < 9; k += 2)
    X[k] = dif[0] * g_c9[k][0] + dif[1] * g_c9[k][1] + dif[2] * g_c9[k][2] + dif[3] * g_c9[k][3];
}

// The 36 outputs of the four subbands whose lines are `in` (one vector per line).
inline void ImdctLong4(const Float4* in, Float4* out36) {
  Float4 u[18], a[9], b[9], A[9], B[9], y[18];
  for (int n = 0; n < 18; ++n) u[n] = in[n] * g_pre18[n];
  for (int n = 0; n < 9; ++n) {
    // The halving step: sums give the even outputs of the 18-point DCT, and scaled differences
    // lead to the odd ones.
    a[n] = u[n] + u[17 - n];
    b[n] = (u[n] - u[17 - n]) * g_half18[n];
  }
  Dct9x4(a, A);
  Dct9x4(b, B);
  // U[2k] = A[k], U[2k + 1] = B[k] + B[k + 1]; y[0] = U[0] / 2, y[k] = U[k] - y[k - 1].
  y[0] = 0.5f * A[0];
  for (int k = 0; k < 9; ++k) {
    // B[9] would be zero, so the last odd output is B[8] alone.
    Float4 odd = B[k] + (k < 8 ? B[k + 1] : Float4{0.0f, 0.0f, 0.0f, 0.0f});
    if (k > 0) y[2 * k] = A[k] - y[2 * k - 1];
    // Uses the y[2 * k] set just before, so the loop cannot be reordered.
    y[2 * k + 1] = odd - y[2 * k];
  }
  // Unfolds 18 values into 36 by symmetry: y[9] to y[17], then y[17] down to y[0] negated, then
  // y[0] to y[8] negated.
  for (int i = 0; i < 9; ++i) out36[i] = y[9 + i];
  for (int i = 9; i < 27; ++i) out36[i] = -y[26 - i];
  for (int i = 27; i < 36; ++i) out36[i] = -y[i - 27];
}

// The long subbands from sb to nLong, four at a time; the last one to three go through
// zero-padded copies. Returns nLong.
inline int HybridLong4(float* spectrum, const float* overlap, const float* win, float (*out)[32], int add, int sb,
                       int nLong) {
  for (; sb + 4 <= nLong; sb += 4) {
    Float4 in[18], x[36], ov[18], next[18];
    RowsToLanes(spectrum + 18 * sb, 18, in);
    RowsToLanes(overlap + 18 * sb, 18, ov);
    ImdctLong4(in, x);
    for (int t = 0; t < 18; ++t) {
      // The windowed first half plus the second half kept from the previous granule gives the
      // finished samples of this one.
      Float4 v = x[t] * win[t] + ov[t];
      Store4(&out[t][sb], add ? Load4(&out[t][sb]) + v : v);
    }
    for (int t = 0; t < 18; ++t) next[t] = x[18 + t] * win[18 + t];
    // The lines are already in `in`, so their place can take the second half, the overlap for the
    // next granule.
    LanesToRows(next, spectrum + 18 * sb, 18);
  }
  const int n = nLong - sb;
  if (n > 0) {
    // The spare rows are zero and transform to zero; just the n real subbands are written back, so
    // neighbouring ones stay untouched.
    float lines[4][18] = {}, old[4][18] = {};
    std::memcpy(lines, spectrum + 18 * sb, sizeof(float) * 18 * n);
    std::memcpy(old, overlap + 18 * sb, sizeof(float) * 18 * n);
    Float4 in[18], x[36], ov[18], next[18];
    RowsToLanes(lines[0], 18, in);
    RowsToLanes(old[0], 18, ov);
    ImdctLong4(in, x);
    for (int t = 0; t < 18; ++t) {
      Float4 v = x[t] * win[t] + ov[t];
      for (int l = 0; l < n; ++l) out[t][sb + l] = add ? out[t][sb + l] + v[l] : v[l];
    }
    for (int t = 0; t < 18; ++t) next[t] = x[18 + t] * win[18 + t];
    LanesToRows(next, lines[0], 18);
    std::memcpy(spectrum + 18 * sb, lines, sizeof(float) * 18 * n);
  }
  return nLong;
}

}  // namespace

// 36-point IMDCT of 18 lines: an 18-point DCT-IV (through an 18-point DCT-II, which one
// halving step turns into two 9-point ones) unfolded into 36 values; here one lane of
// the four-subband form.
void MpegImdctLong(const float* in, float* out36) {
  Float4 lanes[18], x[36];
  for (int n = 0; n < 18; ++n) lanes[n] = Float4{in[n], 0.0f, 0.0f, 0.0f};
  ImdctLong4(lanes, x);
  for (int i = 0; i < 36; ++i) out36[i] = x[i][0];
}

// Adds up the three short transforms of a subband. Unlike MpegImdctLong it applies the window
// itself, so the caller just adds the overlap.
void MpegImdctShort(const float* in, float* out36) {
  for (int i = 0; i < 36; ++i) out36[i] = 0.0f;
  for (int w = 0; w < 3; ++w) {
    float y[6] = {0};
    for (int k = 0; k < 6; ++k) {
      // The three windows are interleaved line by line, as MpegDequantize left them.
      float v = in[3 * k + w];
      if (v == 0.0f) continue;
      for (int m = 0; m < 6; ++m) y[m] += v * g_dct6[k][m];
    }
    float x[12];
    for (int i = 0; i < 3; ++i) x[i] = y[3 + i];
    for (int i = 3; i < 9; ++i) x[i] = -y[8 - i];
    for (int i = 9; i < 12; ++i) x[i] = -y[i - 9];
    // The 12-value windows start at 6, 12 and 18 and overlap by half; values 0 to 5 and 30 to 35
    // stay zero.
    float* o = out36 + 6 + 6 * w;
    for (int i = 0; i < 12; ++i) o[i] += x[i] * MpegShortWin[i];
  }
}

// Transforms long subbands, then short ones, then those with nothing but overlap left. `spectrum`
// is overwritten with the overlap for the next granule, and `add` mixes into `out` instead of
// replacing it. Returns the lines covered, in whole subbands.
int MpegHybrid(float* spectrum, float* overlap, int blockType, int longLines, int totalLines,
               int overlapLines, float (*out)[32], int add) {
  MpegLayer3State& s = MpegL3;
  const int limit = s.hybridSubbands;
  int nLong = (longLines + 17) / 18;
  int nTotal = (totalLines + 17) / 18;
  int nOver = (overlapLines + 17) / 18;
  if (nLong > limit) nLong = limit;
  // In a mixed block the long part can reach beyond the last non-zero line and is still
  // transformed as long.
  if (nTotal < nLong) nTotal = nLong;
  if (nTotal > limit) nTotal = limit;
  if (nOver > limit) nOver = limit;
  // Type 2 takes the normal window, which is meant for the long subbands of a mixed block.
  const float* win = MpegImdctWin[blockType == 2 ? 0 : (blockType & 3)];
  float x[36];
  int sb = HybridLong4(spectrum, overlap, win, out, add, 0, nLong);
  for (; sb < nTotal; ++sb) {
    float* line = spectrum + 18 * sb;
    const float* ov = overlap + 18 * sb;
    MpegImdctShort(line, x);
    for (int t = 0; t < 18; ++t) {
      float v = x[t] + ov[t];
      out[t][sb] = add ? out[t][sb] + v : v;
    }
    for (int t = 0; t < 18; ++t) line[t] = x[18 + t];
  }
  for (; sb < nOver; ++sb) {
    float* line = spectrum + 18 * sb;
    const float* ov = overlap + 18 * sb;
    for (int t = 0; t < 18; ++t) {
      // These subbands have no new lines, but the end of the previous granule still has to come
      // out. Their store is then cleared, so it is not heard again.
      out[t][sb] = add ? out[t][sb] + ov[t] : ov[t];
      line[t] = 0.0f;
    }
  }
  int result = sb;
  if (!add)
    for (; sb < limit; ++sb)
      for (int t = 0; t < 18; ++t) out[t][sb] = 0.0f;
  return 18 * result;
}

static int MpegHybridAdd(float* spectrum, float* overlap, int blockType, int longLines, int totalLines,
                         int overlapLines, float (*out)[32]) {
  return MpegHybrid(spectrum, overlap, blockType, longLines, totalLines, overlapLines, out, 1);
}

// The transform is linear, so channels with the same block type can be summed before it and need
// just one transform. The larger count covers the lines of both.
void MpegAddSpectrum(int slot) {
  MpegLayer3State& s = MpegL3;
  float* l = SpectrumOf(0, slot);
  const float* r = SpectrumOf(1, slot);
  int n = s.count[0][slot] > s.count[1][slot] ? s.count[0][slot] : s.count[1][slot];
  for (int i = 0; i < n; ++i) l[i] += r[i];
  s.count[0][slot] = n;
}

// Negates the odd time samples of the odd subbands, which the filter bank delivers with their
// frequencies reversed. Subbands beyond `lines` are zero and can be left out.
void MpegFreqInvert(float (*out)[32], int lines) {
  int n = (lines + 17) / 18;
  if (n > 32) n = 32;
  for (int sb = 1; sb < n; sb += 2)
    for (int t = 1; t < 18; t += 2) out[t][sb] = -out[t][sb];
}

namespace {

// The hybrid stage of one channel into the synthesis input; returns its line count.
int HybridChannel(int ch, int slot, int add) {
  MpegLayer3State& s = MpegL3;
  const MpegGranuleRecon& r = s.recon[ch];
  // With two slots, the one not being decoded holds the second half of the previous granule.
  const int other = slot ^ 1;
  int count = s.count[ch][slot];
  int total = count < s.lineLimit ? count : s.lineLimit;
  int longLines;
  if (!r.hasShort) longLines = total;
  else if (!r.mixed) longLines = 0;
  else longLines = s.longBound[s.mixedLongBands] < s.lineLimit ? s.longBound[s.mixedLongBands] : s.lineLimit;
  // The long subbands of a mixed block use the normal window, and in a pure short block there are
  // none.
  int bt = r.blockType == 2 ? 0 : r.blockType;
  int result = add ? MpegHybridAdd(SpectrumOf(ch, slot), SpectrumOf(ch, other), bt, longLines, total, s.count[ch][other], s.synthIn)
                   : MpegHybrid(SpectrumOf(ch, slot), SpectrumOf(ch, other), bt, longLines, total, s.count[ch][other], s.synthIn, 0);
  // Pure short blocks take the short transform for every subband.
  s.count[ch][slot] = result;
  return result;
}

}  // namespace

void MpegOutputStereo(int slot, uint8_t* out) {
  MpegLayer3State& s = MpegL3;
  for (int ch = 0; ch < 2; ++ch) {
    // The channels share synthIn, so the first one has to go through the synthesis before the
    // second is transformed.
    int lines = HybridChannel(ch, slot, 0);
    MpegFreqInvert(s.synthIn, lines);
    s.synth(&s.synthIn[0][0], out, ch);
  }
}

void MpegOutputMono(int slot, uint8_t* out) {
  MpegLayer3State& s = MpegL3;
  int lines = HybridChannel(0, slot, 0);
  MpegFreqInvert(s.synthIn, lines);
  s.synth(&s.synthIn[0][0], out, 0);
}

// The second channel is picked after joint stereo is undone, so it is the real right channel and
// not the side signal. It goes to synthesis channel 0, as there is one output channel.
void MpegOutputRight(int slot, uint8_t* out) {
  MpegLayer3State& s = MpegL3;
  int lines = HybridChannel(1, slot, 0);
  MpegFreqInvert(s.synthIn, lines);
  s.synth(&s.synthIn[0][0], out, 0);
}

void MpegOutputMix(int slot, uint8_t* out) {
  MpegLayer3State& s = MpegL3;
  const MpegGranuleRecon& l = s.recon[0];
  const MpegGranuleRecon& r = s.recon[1];
  int lines;
  if (l.blockType == r.blockType && !l.mixed && !r.mixed) {
    MpegAddSpectrum(slot);
    lines = HybridChannel(0, slot, 0);
  } else {
    int a = HybridChannel(0, slot, 0);
    // Different windows rule out a common transform, so both channels are transformed and summed
    // as subband samples. The first call replaces the buffer and this one adds to it, so their
    // order matters.
    int b = HybridChannel(1, slot, 1);
    lines = a > b ? a : b;
  }
  MpegFreqInvert(s.synthIn, lines);
  s.synth(&s.synthIn[0][0], out, 0);
}

void MpegReconstructGranule(int granule, int slot, uint8_t* output) {
  MpegLayer3State& s = MpegL3;
  // Both channels come first, because the stereo steps need both spectra and the last non-zero
  // band of the right one.
  for (int ch = 0; ch < s.channels; ++ch) MpegDequantize(granule, ch, slot);
  if (s.channels == 2) {
    int c0 = s.count[0][slot], c1 = s.count[1][slot];
    int maxCount = c0 > c1 ? c0 : c1;
    if (s.msOn) {
      int bound = maxCount;
      if (s.isOn) {
        const MpegGranuleRecon& right = s.recon[1];
        if (!right.hasShort) {
          // With intensity stereo, mid/side ends where the right channel's values end: if its last
          // non-zero band is 9, the bound is the start of band 10.
          bound = s.longBound[right.lastLongBand + 1];
        } else {
          int b = right.lastShortBand[0];
          if (right.lastShortBand[1] > b) b = right.lastShortBand[1];
          if (right.lastShortBand[2] > b) b = right.lastShortBand[2];
          bound = s.shortBound3[b + 1 < 13 ? b + 1 : 13];
        }
        if (bound > maxCount) bound = maxCount;
      }
      MpegMidSide(slot, bound);
    }
    if (s.isOn) {
      if (s.lsf) MpegIntensity2(granule, slot);
      else MpegIntensity1(granule, slot);
    }
    // Stereo processing can fill lines in a channel that had none: counts of 300 and 120 both
    // become 300.
    if (s.msOn || s.isOn) s.count[0][slot] = s.count[1][slot] = maxCount;
  }
  for (int ch = 0; ch < s.channels; ++ch) MpegAntialias(ch, slot);
  // Comes last, because the transform replaces the spectrum of this slot with overlap data.
  s.output(slot, output);
}
