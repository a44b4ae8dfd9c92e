// Layer III bitstream: bit reservoir, side information, scale factors and the
// Huffman-coded spectrum of each granule and channel.
#include <cstring>

#include "mpegaudio/MpegDecoderState.h"

// Turns the bits of a Layer III frame into quantized spectral lines and passes them on for
// reconstruction. MpegDecodeLayer3Frame reads the side information, appends the rest of the frame
// to the reservoir in MpegL3 and calls MpegDecodeGranule, which reads scale factors, Huffman pairs
// and then quadruples for each channel before it calls MpegReconstructGranule. These steps share
// MpegL3 and the global bit reader MpegBits, so their order is the order of the bitstream.
// MpegInitLayer3Tables has to run before the first decode, and MpegInitLayer3 at the start of a
// stream, since it sets the line limits and clears the history.
MpegLayer3State MpegL3;

namespace {

// Huffman lookup levels. A leaf entry holds (code bits consumed at its level) << 8 | x << 4 | y;
// a link entry has bit 31 set, the next level's width in bits 24-28 and its offset below.
constexpr uint32_t kLink = 0x80000000u;
// One pool for the levels of all trees; BuildLevel takes the next g_lookupUsed entries, so a
// level's offset stays valid while later ones are added.
uint32_t g_lookup[65536];
int g_lookupUsed;
// Offset and width in bits of each table's first level. The offset is -1 for a table without
// codes, which MpegHuffmanPairs handles before it would index the pool.
int g_treeFirst[32];
int g_treeWidth[32];
// Quadruples with their sign bits, by the next 10 (table A) or 8 (table B) bits.
struct QuadEntry {
  int8_t q[4];
  uint8_t bits;     // code and sign bits taken
  uint8_t nonZero;  // 4 when a later pair is non-zero, else 2 when the first is, else 0
};
QuadEntry g_quadA[1024];
QuadEntry g_quadB[256];

// The entries of one code of `length` bits for vwxy: every index that starts with it.
void FillQuad(QuadEntry* table, int indexBits, uint32_t code, int length, int vwxy) {
  // One sign bit follows the code for each non-zero value, so the set bits of vwxy give the number
  // of signs. indexBits has to cover the longest code plus its signs.
  int signs = 0;
  for (int k = 0; k < 4; ++k) signs += (vwxy >> k) & 1;
  const int free = indexBits - length;
  for (uint32_t rest = 0; rest < (1u << free); ++rest) {
    QuadEntry e{};
    // Signs come from the top of `rest`, in the order v, w, x, y. In table B, vwxy 0101 has code
    // 1010; index 10101000 gives q = {0, -1, 0, 1} with bits = 6, and the last two index bits
    // belong to what follows.
    int bit = free - 1;  // next sign bit within `rest`
    for (int k = 0; k < 4; ++k) {
      int v = (vwxy >> (3 - k)) & 1;
      if (v && ((rest >> bit--) & 1)) v = -v;
      e.q[k] = int8_t(v);
    }
    e.bits = uint8_t(length + signs);
    e.nonZero = (e.q[2] | e.q[3]) ? 4 : (e.q[0] | e.q[1]) ? 2 : 0;
    table[(code << free) | rest] = e;
  }
}

// Builds the level for the codes that begin with `prefix`, then recursively the levels below it,
// and returns its offset in the pool. needSub limits the width to 9 bits.
int BuildLevel(const MpegHuffCode* codes, int count, uint32_t prefix, int prefixLen, int width) {
  int offset = g_lookupUsed;
  int size = 1 << width;
  g_lookupUsed += size;
  // An unused code still takes the full width, so reading moves forward on damaged data instead of
  // standing still.
  for (int i = 0; i < size; ++i) g_lookup[offset + i] = uint32_t(width) << 8;  // unused codes: zeros
  uint8_t needSub[512] = {0};
  for (int c = 0; c < count; ++c) {
    int len = codes[c].length;
    if (len <= prefixLen) continue;
    uint32_t code = codes[c].code;
    if ((code >> (len - prefixLen)) != prefix) continue;
    int rem = len - prefixLen;
    uint32_t tail = code & ((1u << rem) - 1u);
    if (rem <= width) {
      // A code shorter than the level fills each index that starts with it. With width 3 and a
      // remaining tail of 01, first is 2 and entries 2 and 3 are written.
      int first = int(tail << (width - rem));
      for (int i = 0; i < (1 << (width - rem)); ++i) g_lookup[offset + first + i] = (uint32_t(rem) << 8) | uint32_t(c);
    } else {
      // Longer codes are grouped by their next `width` bits; each marked group gets one child
      // level after this loop.
      needSub[tail >> (rem - width)] = 1;
    }
  }
  for (int chunk = 0; chunk < size; ++chunk) {
    if (!needSub[chunk]) continue;
    uint32_t subPrefix = (prefix << width) | uint32_t(chunk);
    int subLen = prefixLen + width;
    int maxRem = 0;
    for (int c = 0; c < count; ++c) {
      int len = codes[c].length;
      if (len > subLen && (codes[c].code >> (len - subLen)) == subPrefix && len - subLen > maxRem) maxRem = len - subLen;
    }
    // The child is just wide enough for the longest code left in its group, up to 8 bits. A longer
    // remainder leads to another level below it.
    int subWidth = maxRem < 8 ? maxRem : 8;
    int child = BuildLevel(codes, count, subPrefix, subLen, subWidth);
    g_lookup[offset + chunk] = kLink | (uint32_t(subWidth) << 24) | uint32_t(child);
  }
  return offset;
}

// Converts the leaf values (code index) into x << 4 | y for a table of the given size.
void FinishLevels(int from, int to, int size) {
  for (int i = from; i < to; ++i) {
    uint32_t e = g_lookup[i];
    // Links hold a pool offset in their low bits, which the conversion would destroy. For a leaf
    // with size 3, index 5 becomes x = 1, y = 2, stored as 0x12.
    if (e & kLink) continue;
    uint32_t c = e & 0xFF;
    uint32_t xy = (c / size) << 4 | (c % size);
    g_lookup[i] = (e & 0x1F00u) | xy;
  }
}

const uint8_t kSlen1[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {3, 0}, {1, 1}, {1, 2}, {1, 3},
                               {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 2}, {4, 3}};
// Scale factors per partition [row][long, short, mixed][partition].
const uint8_t kPartitions[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},   {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};

inline int IsShort(const MpegGranuleChannel& g) { return g.window_switching_flag && g.block_type == 2; }

}  // namespace

int MpegHuffLookupSize() { return g_lookupUsed; }

void MpegInitLayer3Tables() {
  g_lookupUsed = 0;
  static const int kFirstWidth[32] = {0, 3, 6, 6, 0, 8, 7, 6, 8, 6, 8, 8, 7, 6, 0, 8,
                                      8, 8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9};
  for (int t = 0; t < 32; ++t) {
    g_treeFirst[t] = -1;
    g_treeWidth[t] = 0;
    const MpegHuffCode* codes = kMpegHuffTables[t];
    if (!codes) continue;
    // Tables 17 to 23 use the tree of table 16, and 25 to 31 that of table 24; their own linbits
    // are looked up at decoding time. The shared tree exists by then because t counts upwards.
    if (t > 16 && t < 24) { g_treeFirst[t] = g_treeFirst[16]; g_treeWidth[t] = g_treeWidth[16]; continue; }
    if (t > 24) { g_treeFirst[t] = g_treeFirst[24]; g_treeWidth[t] = g_treeWidth[24]; continue; }
    int size = kMpegHuffSize[t];
    int from = g_lookupUsed;
    g_treeFirst[t] = BuildLevel(codes, size * size, 0, 0, kFirstWidth[t]);
    g_treeWidth[t] = kFirstWidth[t];
    FinishLevels(from, g_lookupUsed, size);
  }
  for (int v = 0; v < 16; ++v) {
    FillQuad(g_quadA, 10, kMpegQuadA[v].code, kMpegQuadA[v].length, v);
    // In table B the code is the complement of the value in 4 bits: four zeros are coded as 1111.
    FillQuad(g_quadB, 8, uint32_t(v ^ 15), 4, v);
  }
}

int MpegInitLayer3(const MpegFrameInfo* info) {
  MpegLayer3State& s = MpegL3;
  s.fill = 0;
  s.readPos = 0;
  s.mainBitPos = 0;
  s.toggle = 0;
  s.lsf = info->version != 1;
  s.rateIndex = MpegRateIndex(info->version, info->sampleRateIndex);
  s.channels = info->mode == 3 ? 1 : 2;
  s.mixedLongBands = s.lsf ? 6 : 8;
  int rate = kMpegSampleRates[info->version - 1][info->sampleRateIndex];
  s.bandLimit = MpegBandLimit(rate);
  const int* lb = kMpegLongBounds[s.rateIndex];
  const int* sbnd = kMpegShortBounds[s.rateIndex];
  int longEnd = s.lsf ? lb[21] : 576;
  // Leaves eight lines above the last coded band, because alias reduction spreads a boundary by
  // eight lines, but does not go past the subbands that the output rate needs.
  s.lineLimit = longEnd + 8 < 18 * s.bandLimit ? longEnd + 8 : 18 * s.bandLimit;
  s.longLimit = longEnd < s.lineLimit ? longEnd : s.lineLimit;
  int shortEnd = 3 * (s.lsf ? sbnd[12] : sbnd[13]);
  s.shortLimit = shortEnd < s.lineLimit ? shortEnd : s.lineLimit;
  // Rounded up to whole subbands of 18 lines: a limit of 470 lines gives 27 subbands.
  s.hybridSubbands = (s.lineLimit + 17) / 18;
  for (int i = 0; i < 23; ++i) s.longBound[i] = lb[i];
  for (int i = 0; i < 14; ++i) {
    s.shortBound[i] = sbnd[i];
    s.shortBound3[i] = 3 * sbnd[i];
  }
  for (int i = 0; i < 22; ++i) s.longWidth[i] = lb[i + 1] - lb[i];
  for (int i = 0; i < 13; ++i) s.shortWidth[i] = sbnd[i + 1] - sbnd[i];
  // The channel conversion applies to two-channel streams: 1 mixes both, 2 takes the first channel
  // through the mono path and 3 takes the second.
  int convert = s.channels == 2 ? (MpegConfig.convertCode & 3) : 0;
  s.synthChannels = (s.channels == 1 || convert) ? 1 : 2;
  s.synth = MpegSelectSynthL3(MpegConfig.reduction, s.synthChannels == 2, (MpegConfig.convertCode & 8) != 0);
  if (s.channels == 1 || convert == 2) s.output = MpegOutputMono;
  else if (convert == 3) s.output = MpegOutputRight;
  else if (convert == 1) s.output = MpegOutputMix;
  else s.output = MpegOutputStereo;
  std::memset(s.synthIn, 0, sizeof(s.synthIn));
  // The slot not being decoded serves as the overlap of the current granule, so old content would
  // be heard at the start of a new stream.
  std::memset(s.spectrum, 0, sizeof(s.spectrum));
  std::memset(&s.side, 0, sizeof(s.side));
  std::memset(s.scfLong, 0, sizeof(s.scfLong));
  std::memset(s.scfShort, 0, sizeof(s.scfShort));
  return 1;
}

namespace {

// Reads the fields in stream order. Both forms of the window switching part take 22 bits, so a
// channel takes 59 bits, or 63 with lsf, whatever its block type.
void ReadGranuleChannel(MpegGranuleChannel& g, int lsf, int ms) {
  g.part2_3_length = MpegBitsGet(12);
  g.big_values = MpegBitsGet(9);
  g.global_gain = MpegBitsGet(8);
  // Two gain steps are a factor of 2^(-2/4), or 1 / sqrt(2). This is the scaling of mid/side
  // stereo, which lets MpegMidSide add and subtract without multiplying.
  if (ms) g.global_gain -= 2;
  g.scalefac_compress = MpegBitsGet(lsf ? 9 : 4);
  g.window_switching_flag = MpegBitsGet(1);
  if (g.window_switching_flag) {
    g.block_type = MpegBitsGet(2);
    g.mixed_block_flag = MpegBitsGet(1);
    g.table_select[0] = MpegBitsGet(5);
    g.table_select[1] = MpegBitsGet(5);
    // Window switching sends two tables. The fixed region counts add up to 20, so the second
    // region ends at long bound 22 and the third one is empty.
    g.table_select[2] = 0;
    for (int w = 0; w < 3; ++w) g.subblock_gain[w] = MpegBitsGet(3);
    if (!lsf) {
      g.region0_count = 7;
      g.region1_count = 13;
    } else if (g.block_type == 2) {
      g.region0_count = 5;
      g.region1_count = 15;
    } else {
      g.region0_count = 7;
      g.region1_count = 13;
    }
  } else {
    g.block_type = 0;
    g.mixed_block_flag = 0;
    for (int r = 0; r < 3; ++r) g.table_select[r] = MpegBitsGet(5);
    for (int w = 0; w < 3; ++w) g.subblock_gain[w] = 0;
    g.region0_count = MpegBitsGet(4);
    g.region1_count = MpegBitsGet(3);
  }
  // With lsf there is no such bit in the stream; MpegReadScaleFactors2 derives preflag from
  // scalefac_compress.
  g.preflag = lsf ? 0 : MpegBitsGet(1);
  g.scalefac_scale = MpegBitsGet(1);
  g.count1table_select = MpegBitsGet(1);
}

}  // namespace

// Needs channels and msOn to be set already. Returns the size in bytes: mono is 9 + 5 + 4 + 2 * 59
// = 136 bits, or 17 bytes, and stereo 256 bits, or 32 bytes.
int MpegReadSideInfo1(const MpegHeaderFields* h) {
  MpegSideInfo& si = MpegL3.side;
  const int nch = MpegL3.channels;
  si.main_data_begin = MpegBitsGet(9);
  si.private_bits = MpegBitsGet(nch == 1 ? 5 : 3);
  for (int ch = 0; ch < nch; ++ch) si.scfsi[ch] = MpegBitsGet(4);
  for (int gr = 0; gr < 2; ++gr)
    for (int ch = 0; ch < nch; ++ch) ReadGranuleChannel(si.gr[gr][ch], 0, MpegL3.msOn);
  return nch == 1 ? 17 : 32;
}

// An lsf frame carries one granule, stored under the index the caller alternates. The size follows
// as before: 8 + 1 + 63 = 72 bits, or 9 bytes, for mono and 17 bytes for stereo.
int MpegReadSideInfo2(const MpegHeaderFields* h, int granule) {
  MpegSideInfo& si = MpegL3.side;
  const int nch = MpegL3.channels;
  si.main_data_begin = MpegBitsGet(8);
  si.private_bits = MpegBitsGet(nch == 1 ? 1 : 2);
  for (int ch = 0; ch < nch; ++ch) ReadGranuleChannel(si.gr[granule][ch], 1, MpegL3.msOn);
  return nch == 1 ? 9 : 17;
}

void MpegReadScaleFactors1(int granule, int ch) {
  MpegLayer3State& s = MpegL3;
  const MpegGranuleChannel& g = s.side.gr[granule][ch];
  uint8_t* lf = s.scfLong[granule][ch];
  uint8_t (*sf)[3] = s.scfShort[granule][ch];
  const int slen1 = kSlen1[g.scalefac_compress & 15][0];
  const int slen2 = kSlen1[g.scalefac_compress & 15][1];
  if (IsShort(g)) {
    int band = 0;
    if (g.mixed_block_flag) {
      for (int b = 0; b < 8; ++b) lf[b] = uint8_t(MpegBitsGet(slen1));
      // The eight long bands stand for the lines below short band 3, so the short factors continue
      // from there.
      band = 3;
    }
    for (; band < 12; ++band) {
      int len = band < 6 ? slen1 : slen2;
      for (int w = 0; w < 3; ++w) sf[band][w] = uint8_t(MpegBitsGet(len));
    }
    // The last short band has no factor in the stream; zero keeps MpegDequantize from using one
    // left by an earlier granule.
    sf[12][0] = sf[12][1] = sf[12][2] = 0;
  } else {
    static const int kGroupStart[5] = {0, 6, 11, 16, 21};
    const uint8_t* prev = s.scfLong[0][ch];
    for (int grp = 0; grp < 4; ++grp) {
      int len = grp < 2 ? slen1 : slen2;
      // The top bit of scfsi belongs to the first group: with 1000, granule 1 takes bands 0 to 5
      // from granule 0 and reads no bits for them.
      bool copy = granule == 1 && (s.side.scfsi[ch] >> (3 - grp)) & 1;
      for (int b = kGroupStart[grp]; b < kGroupStart[grp + 1]; ++b) lf[b] = copy ? prev[b] : uint8_t(MpegBitsGet(len));
    }
  }
  lf[21] = 0;
}

// Splits scalefac_compress into four bit lengths and a row of kPartitions, then reads the factors
// partition by partition. It also sets preflag and, for the second channel under intensity stereo,
// the values that MpegIntensity2 needs.
void MpegReadScaleFactors2(int granule, int ch) {
  MpegLayer3State& s = MpegL3;
  MpegGranuleChannel& g = s.side.gr[granule][ch];
  uint8_t* lf = s.scfLong[granule][ch];
  uint8_t (*sf)[3] = s.scfShort[granule][ch];
  int sfc = g.scalefac_compress;
  int slen[4];
  int row;
  const bool intensityChannel = ch == 1 && s.isOn;
  g.preflag = 0;
  if (!intensityChannel) {
    if (sfc < 400) {
      // For example, 250 gives 250 >> 4 = 15, hence lengths 3 and 0, and its low four bits, 10,
      // give 2 and 2.
      slen[0] = (sfc >> 4) / 5; slen[1] = (sfc >> 4) % 5; slen[2] = (sfc & 15) >> 2; slen[3] = sfc & 3; row = 0;
    } else if (sfc < 500) {
      int v = sfc - 400;
      slen[0] = (v >> 2) / 5; slen[1] = (v >> 2) % 5; slen[2] = v & 3; slen[3] = 0; row = 1;
    } else {
      int v = sfc - 500;
      slen[0] = v / 3; slen[1] = v % 3; slen[2] = 0; slen[3] = 0; row = 2;
      g.preflag = 1;
    }
  } else {
    // The lowest bit selects the intensity step for MpegIntensity2; the other eight bits give the
    // lengths. For v = 100 these are 2, 4 and 4.
    s.intensityScale = sfc & 1;
    int v = sfc >> 1;
    if (v < 180) {
      slen[0] = v / 36; slen[1] = (v % 36) / 6; slen[2] = (v % 36) % 6; slen[3] = 0; row = 3;
    } else if (v < 244) {
      v -= 180;
      slen[0] = (v & 63) >> 4; slen[1] = (v & 15) >> 2; slen[2] = v & 3; slen[3] = 0; row = 4;
    } else {
      v -= 244;
      slen[0] = v / 3; slen[1] = v % 3; slen[2] = 0; slen[3] = 0; row = 5;
    }
  }
  const int kind = IsShort(g) ? (g.mixed_block_flag ? 2 : 1) : 0;
  const uint8_t* parts = kPartitions[row][kind];
  // The partitions do not reach the last band, so it keeps the zero set here.
  std::memset(lf, 0, 22);
  std::memset(sf, 0, 13 * 3);
  if (intensityChannel) {
    for (int b = 0; b < 22; ++b) s.isIllegalLong[b] = 0;
    for (int b = 0; b < 13; ++b) s.isIllegalShort[b] = 0;
  }
  int k = 0;  // value index within the granule's scale factors
  for (int p = 0; p < 4; ++p) {
    const int len = slen[p];
    // The largest value of this length marks an illegal intensity position. Lengths go up to 5
    // here, so the mark is at most 31 and twice the mark still fits the 64 entries of MpegIs2.
    const int illegal = (1 << len) - 1;
    for (int i = 0; i < parts[p]; ++i, ++k) {
      uint8_t v = uint8_t(MpegBitsGet(len));
      if (kind == 0) {
        if (k < 22) { lf[k] = v; if (intensityChannel) s.isIllegalLong[k] = illegal; }
      } else {
        // Short factors are stored band by band with the three windows together: index 17 is band
        // 5, window 2.
        int shortIndex = k;
        if (kind == 2) {
          if (k < 6) { lf[k] = v; if (intensityChannel) s.isIllegalLong[k] = illegal; continue; }
          shortIndex = k - 6 + 9;  // from short band 3
        }
        int band = shortIndex / 3;
        if (band < 13) { sf[band][shortIndex % 3] = v; if (intensityChannel) s.isIllegalShort[band] = illegal; }
      }
    }
  }
}

namespace {

// Negates v when the sign bit s (0 or 1) is set.
inline int Signed(int v, uint32_t s) { return (v ^ -int(s)) + int(s); }

}  // namespace

// Decodes the lines from begin up to end two at a time, so the distance has to be even. A table
// without codes sets its lines to zero and takes no bits.
void MpegHuffmanPairs(int table, int32_t* lines, int begin, int end) {
  if (begin >= end) return;
  if (!kMpegHuffTables[table]) {
    for (int i = begin; i < end; ++i) lines[i] = 0;
    return;
  }
  const int linbits = kMpegLinbits[table];
  const int first = g_treeFirst[table];
  const int width0 = g_treeWidth[table];
  MpegBitReader b = MpegBits;  // kept in registers; the stores to `lines` cannot touch it
  for (int i = begin; i < end; i += 2) {
    MpegBitsEnsure(21, b);
    int w = width0;
    uint32_t e = g_lookup[first + MpegBitsPeek(w, b)];
    while (e & kLink) {
      // The bits of this level are dropped before the next level is read, so a leaf counts the
      // bits of its own level alone.
      MpegBitsDrop(w, b);
      w = int((e >> 24) & 0x1F);
      e = g_lookup[(e & 0xFFFFFF) + MpegBitsPeek(w, b)];
    }
    MpegBitsDrop(int((e >> 8) & 0x1F), b);
    int x = int((e >> 4) & 15);
    int y = int(e & 15);
    // Each non-zero value is followed by its sign bit (after its linbits); the signs are
    // taken without branching on them.
    if (linbits) {
      // A sign bit loads when none is held, as a one-bit read would.
      if (x == 15) x += int(MpegBitsGet(linbits, b));
      uint32_t nx = x != 0;
      if (b.held < int(nx)) MpegBitsLoad(b);
      x = Signed(x, nx & uint32_t(uint64_t(b.acc) >> (b.held - int(nx))));
      MpegBitsDrop(int(nx), b);
      if (y == 15) y += int(MpegBitsGet(linbits, b));
      uint32_t ny = y != 0;
      if (b.held < int(ny)) MpegBitsLoad(b);
      y = Signed(y, ny & uint32_t(uint64_t(b.acc) >> (b.held - int(ny))));
      MpegBitsDrop(int(ny), b);
    } else {
      // At most 19 code bits were taken of the 21 held: both sign bits are there.
      uint32_t nx = x != 0, ny = y != 0;
      uint32_t t = MpegBitsPeek(2, b);
      x = Signed(x, nx & (t >> 1));
      // The sign of y is the second bit if x has one, else the first. With x = 0, y = 3 and next
      // bits 10, y becomes -3 and one bit is dropped.
      y = Signed(y, ny & (t >> (1 - nx)));
      MpegBitsDrop(int(nx + ny), b);
    }
    lines[i] = x;
    lines[i + 1] = y;
  }
  // Hands the position back, so that the next region goes on where this one ended.
  MpegBits = b;
}

// Decodes quadruples until `end` or until the part's bits are used up, and returns the line after
// the last non-zero pair, or begin if there is none. partEndBits counts from where the reader was
// started, not from the first quadruple.
int MpegHuffmanQuads(int tableB, int32_t* lines, int begin, int end, int partEndBits) {
  int nonZero = begin;
  const QuadEntry* table = tableB ? g_quadB : g_quadA;
  const int indexBits = tableB ? 8 : 10;
  const int minLeft = tableB ? 4 : 1;
  MpegBitReader b = MpegBits;  // as in MpegHuffmanPairs
  for (int i = begin; i < end; i += 4) {
    if (partEndBits - MpegBitsUsed(b) < minLeft) break;
    if (MpegBitsPastPartEnd(b)) break;
    MpegBitsEnsure(10, b);
    const QuadEntry& e = table[MpegBitsPeek(indexBits, b)];
    MpegBitsDrop(e.bits, b);
    // A quadruple that needed bits beyond the part is not real data, so it is cleared and does not
    // count.
    if (partEndBits - MpegBitsUsed(b) < 0) {
      lines[i] = lines[i + 1] = lines[i + 2] = lines[i + 3] = 0;
      break;
    }
    lines[i] = e.q[0];
    lines[i + 1] = e.q[1];
    lines[i + 2] = e.q[2];
    lines[i + 3] = e.q[3];
    if (e.nonZero) nonZero = i + e.nonZero;
  }
  MpegBits = b;
  return nonZero;
}

void MpegDecodeGranule(int granule, int slot, uint8_t* output) {
  MpegLayer3State& s = MpegL3;
  for (int ch = 0; ch < s.channels; ++ch) {
    MpegGranuleChannel& g = s.side.gr[granule][ch];
    // The integers lie in the same storage as the later float lines; MpegDequantize replaces them
    // in place.
    int32_t* lines = &s.spectrum[ch][slot][0].q;
    const int bitPos = s.mainBitPos;
    const int startByte = bitPos >> 3;
    const int offset = bitPos & 7;
    // The next part starts after the stated length, however many bits the Huffman decoding really
    // takes.
    s.mainBitPos = bitPos + g.part2_3_length;
    s.count[ch][slot] = 0;
    if (startByte >= s.fill) {  // the part lies past the reservoir's content: silent
      MpegBitsBegin(s.reservoir, 0);
      // The scale factor step still runs here, because the reconstruction of this granule reads
      // the state it sets.
      if (s.lsf) MpegReadScaleFactors2(granule, ch);
      else MpegReadScaleFactors1(granule, ch);
      for (int i = 0; i < 576; ++i) lines[i] = 0;
      continue;
    }
    MpegBitsBegin(s.reservoir + startByte, s.fill - startByte);
    // The bound is the part's end rounded up to a byte, plus four bytes: bit position 100 gives
    // byte 17 before startByte is subtracted.
    MpegBitsSetPartEnd((s.mainBitPos + 39) / 8 - startByte);
    // Skips the bits of the first byte that belong to the part before. They count as used, which
    // is why the quadruples get part2_3_length + offset as their end.
    MpegBitsGet(offset);
    if (s.lsf) MpegReadScaleFactors2(granule, ch);
    else MpegReadScaleFactors1(granule, ch);

    int big = 2 * g.big_values;
    // big_values can ask for up to 1022 lines, more than the spectrum holds.
    if (big > s.lineLimit) big = s.lineLimit;
    int r0 = g.region0_count + 1;
    int r1 = g.region0_count + g.region1_count + 2;
    // The counts can add up to 24, while longBound ends at index 22.
    if (r0 > 22) r0 = 22;
    if (r1 > 22) r1 = 22;
    int region1 = s.longBound[r0] < big ? s.longBound[r0] : big;
    int region2 = s.longBound[r1] < big ? s.longBound[r1] : big;
    MpegHuffmanPairs(g.table_select[0], lines, 0, region1);
    MpegHuffmanPairs(g.table_select[1], lines, region1, region2);
    MpegHuffmanPairs(g.table_select[2], lines, region2, big);
    int count = MpegHuffmanQuads(g.count1table_select, lines, big, s.lineLimit, g.part2_3_length + offset);
    if (count < big) count = big;
    const int limit = (g.window_switching_flag && g.block_type == 2) ? s.shortLimit : s.longLimit;
    if (count > limit) count = limit;
    // The slot still holds floats from an earlier granule. Later steps rely on zeros above count,
    // and integer zero has the same bits as 0.0f.
    for (int i = count; i < 576; ++i) lines[i] = 0;
    if (MpegBitsPastPartEnd()) {  // damaged or truncated: the channel is silent
      for (int i = 0; i < 576; ++i) lines[i] = 0;
      count = 0;
    }
    s.count[ch][slot] = count;
  }
  MpegReconstructGranule(granule, slot, output);
}

void MpegDecodeLayer3Frame(MpegFrameJob* job, const uint8_t* frame, uint8_t* output) {
  MpegLayer3State& s = MpegL3;
  // Both flags are set before the side information is read, because the gain correction there
  // depends on msOn.
  s.msOn = job->mode == 1 && (job->modeExtension & 2);
  s.isOn = job->mode == 1 && (job->modeExtension & 1);
  const int head = 4 + (job->crcPresent ? 2 : 0);
  const int frameSize = MpegCur.frameSize;
  MpegBitsBegin(frame + head, frameSize - head);
  const int sideLen = s.lsf ? MpegReadSideInfo2(job, s.toggle) : MpegReadSideInfo1(job);
  // The main data begins this many bytes before the bytes of the current frame. The result is
  // negative when the reservoir does not reach back that far, as can happen at the start of a
  // stream.
  s.readPos = s.fill - s.side.main_data_begin;
  if (s.fill > 6692) {
    // Only the bytes this frame refers back to are still needed. main_data_begin has at most 9
    // bits, so with more than 6692 bytes held readPos is positive here.
    int keep = s.side.main_data_begin;
    std::memmove(s.reservoir, s.reservoir + s.readPos, keep);
    s.readPos = 0;
    s.fill = keep;
  }
  const int mainLen = frameSize - head - sideLen;
  if (mainLen < 0 || s.fill + mainLen > int(sizeof(s.reservoir))) return;
  std::memcpy(s.reservoir + s.fill, frame + head + sideLen, mainLen);
  s.fill += mainLen;
  // The bytes were appended first, so later frames can refer to them although this frame gives no
  // output.
  if (s.readPos < 0) return;
  s.mainBitPos = s.readPos * 8;
  if (!s.lsf) {
    MpegDecodeGranule(0, 0, output);
    MpegDecodeGranule(1, 1, output + MpegCur.outBytesPerFrame / 2);
  } else {
    // One granule per frame: alternating the slot keeps the previous granule's half as the overlap
    // of this one.
    MpegDecodeGranule(s.toggle, s.toggle, output);
    s.toggle ^= 1;
  }
}
