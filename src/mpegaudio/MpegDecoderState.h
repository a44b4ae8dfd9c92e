#pragma once
// The decoder's process-wide state and its inner steps, shared by the decoder's
// source files (and reachable by tests). See MpegAudio.h for the interface.
#include <cstdint>

#include "mpegaudio/MpegAudio.h"

// ---------------------------------------------------------------- bit reader
// Reads most significant bit first through a 32-bit accumulator. Positions are byte
// offsets from the start; no byte at or past `limit` is loaded (zero bits come
// instead), so no read leaves the bytes handed over.
struct MpegBitReader {
  const uint8_t* start;
  int pos;       // next byte to load; may run past `limit`
  int limit;     // bytes readable from `start`
  int held;      // unread bits in the accumulator, 0..32
  uint32_t acc;  // the held bits in its low `held` bits
  int partEnd;   // byte offset tested by MpegBitsPastPartEnd
};
extern MpegBitReader MpegBits;

inline void MpegBitsBegin(const uint8_t* bytes, int limit) {
  MpegBits.start = bytes;
  MpegBits.pos = 0;
  MpegBits.limit = limit < 0 ? 0 : limit;
  MpegBits.held = 0;
  MpegBits.acc = 0;
  MpegBits.partEnd = 0;
}

// The readers below work on MpegBits, or on a local copy of it that a hot loop keeps
// in registers and writes back when done.
// Loads (24 - held) / 8 + 1 whole bytes, so that 25 to 32 bits are held.
inline void MpegBitsLoad(MpegBitReader& b = MpegBits) {
  int n = (24 - b.held) / 8 + 1;
  uint32_t acc = b.acc;
  int pos = b.pos;
  if (pos >= 0 && pos + 4 <= b.limit) {
    const uint8_t* p = b.start + pos;
    uint32_t w = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    acc = n == 4 ? w : (acc << (8 * n)) | (w >> (32 - 8 * n));
  } else {
    for (int i = 0; i < n; ++i) {
      int at = pos + i;
      acc = (acc << 8) | ((at >= 0 && at < b.limit) ? b.start[at] : 0u);
    }
  }
  b.acc = acc;
  b.pos = pos + n;
  b.held += 8 * n;
}

inline uint32_t MpegBitsTake(int n, MpegBitReader& b = MpegBits) {
  if (n <= 0) return 0;
  b.held -= n;
  return (b.acc >> b.held) & ((1u << n) - 1u);
}
inline uint32_t MpegBitsTake1(MpegBitReader& b = MpegBits) {
  b.held -= 1;
  return (b.acc >> b.held) & 1u;
}
inline uint32_t MpegBitsPeek(int n, const MpegBitReader& b = MpegBits) {
  if (n <= 0) return 0;
  return (b.acc >> (b.held - n)) & ((1u << n) - 1u);
}
inline void MpegBitsDrop(int n, MpegBitReader& b = MpegBits) { b.held -= n; }
inline uint32_t MpegBitsGet(int n, MpegBitReader& b = MpegBits) {
  if (b.held < n && b.held <= 24) MpegBitsLoad(b);
  return MpegBitsTake(n, b);
}
inline uint32_t MpegBitsGetReserve(int n) {
  if (MpegBits.held < n + 2 && MpegBits.held <= 24) MpegBitsLoad();
  return MpegBitsTake(n);
}
inline void MpegBitsEnsure(int n, MpegBitReader& b = MpegBits) {
  if (b.held < n && b.held <= 24) MpegBitsLoad(b);
}
inline uint32_t MpegBitsPeekLoad(int n) {
  if (MpegBits.held < 11) MpegBitsLoad();
  return MpegBitsPeek(n);
}
// Drops n bits; when fewer are held, moves on by whole bytes and loads one byte.
inline void MpegBitsSkip(int n) {
  MpegBitReader& b = MpegBits;
  if (n <= b.held) {
    b.held -= n;
    return;
  }
  n -= b.held;
  b.held = 0;
  b.acc = 0;
  b.pos += n >> 3;
  int rest = n & 7;
  if (rest) {
    int at = b.pos;
    b.acc = (at >= 0 && at < b.limit) ? b.start[at] : 0u;
    b.pos += 1;
    b.held = 8 - rest;
  }
}
inline int MpegBitsUsed(const MpegBitReader& b = MpegBits) { return b.pos * 8 - b.held; }
inline void MpegBitsSetPartEnd(int offset) { MpegBits.partEnd = offset; }
inline int MpegBitsPastPartEnd(const MpegBitReader& b = MpegBits) { return b.pos > b.partEnd ? 1 : 0; }

// ---------------------------------------------------------------- shared tables
struct MpegHuffCode {
  uint8_t length;
  uint32_t code;
};
extern const int32_t kMpegWindowD[257];
extern const MpegHuffCode* const kMpegHuffTables[32];  // by table_select (null: none)
extern const int kMpegHuffSize[32];                    // x and y range of each table
extern const int kMpegLinbits[32];
extern const MpegHuffCode kMpegQuadA[16];
extern const int kMpegBitrates[9][16];  // kbit/s by row (layer + 3 * version - 4) and index
extern const int kMpegSampleRates[3][3];
extern const int kMpegLongBounds[9][23];  // by rate (44.1, 48, 32, 22.05, 24, 16, 11.025, 12, 8 kHz)
extern const int kMpegShortBounds[9][14];
extern const uint8_t kMpegPretab[22];

// Index 0..8 of the band tables for a stream's version and sample-rate index.
inline int MpegRateIndex(int version, int sampleRateIndex) {
  return (version - 1) * 3 + sampleRateIndex;
}

// ---------------------------------------------------------------- decoder current values
struct MpegCurrent {
  int sampleRate;       // before reduction
  int outBytesPerFrame;
  int frameSize;
  void (*layerRoutine)(MpegFrameJob* job, const uint8_t* frame, uint8_t* output);
  // The stream the layer was set up for: frames of another version, layer or channel
  // layout are refused, since their output would not fit the stream's frame of PCM.
  int version;
  int layer;
  int singleChannel;
};
extern MpegCurrent MpegCur;

// Band limit in subbands for a stream's sample rate (full rate at most 31).
int MpegBandLimit(int sampleRate);

// ---------------------------------------------------------------- synthesis
struct MpegSynthState {
  float ring[2][512];
  int pos[2];
};
extern MpegSynthState MpegSynth;
extern float MpegSynthCoef[31];   // transform coefficients, n = 16, 8, 4, 2, 1
extern float MpegSynthWindow[264];

using MpegSynthL12Fn = void (*)(const float* blocks, uint8_t* out, int count);
using MpegSynthL3Fn = void (*)(const float* blocks, uint8_t* out, int channel);

void MpegInitSynthTables();
void MpegSynthClear();
void MpegSynthL12Mono16(const float* blocks, uint8_t* out, int count);
void MpegSynthL12Stereo16(const float* blocks, uint8_t* out, int count);
void MpegSynthL12HalfMono16(const float* blocks, uint8_t* out, int count);
void MpegSynthL12HalfStereo16(const float* blocks, uint8_t* out, int count);
void MpegSynthL12QuarterMono16(const float* blocks, uint8_t* out, int count);
void MpegSynthL12QuarterStereo16(const float* blocks, uint8_t* out, int count);
void MpegSynthL3Mono16(const float* blocks, uint8_t* out, int channel);
void MpegSynthL3Stereo16(const float* blocks, uint8_t* out, int channel);
void MpegSynthL3HalfMono16(const float* blocks, uint8_t* out, int channel);
void MpegSynthL3HalfStereo16(const float* blocks, uint8_t* out, int channel);
void MpegSynthL3QuarterMono16(const float* blocks, uint8_t* out, int channel);
void MpegSynthL3QuarterStereo16(const float* blocks, uint8_t* out, int channel);
void MpegSynthL12Mono8(const float* blocks, uint8_t* out, int count);
void MpegSynthL12Stereo8(const float* blocks, uint8_t* out, int count);
void MpegSynthL12HalfMono8(const float* blocks, uint8_t* out, int count);
void MpegSynthL12HalfStereo8(const float* blocks, uint8_t* out, int count);
void MpegSynthL12QuarterMono8(const float* blocks, uint8_t* out, int count);
void MpegSynthL12QuarterStereo8(const float* blocks, uint8_t* out, int count);
void MpegSynthL3Mono8(const float* blocks, uint8_t* out, int channel);
void MpegSynthL3Stereo8(const float* blocks, uint8_t* out, int channel);
void MpegSynthL3HalfMono8(const float* blocks, uint8_t* out, int channel);
void MpegSynthL3HalfStereo8(const float* blocks, uint8_t* out, int channel);
void MpegSynthL3QuarterMono8(const float* blocks, uint8_t* out, int channel);
void MpegSynthL3QuarterStereo8(const float* blocks, uint8_t* out, int channel);
// The routine of a layer family for a reduction, channel layout and sample width.
MpegSynthL12Fn MpegSelectSynthL12(int reduction, int twoChannels, int eightBit);
MpegSynthL3Fn MpegSelectSynthL3(int reduction, int twoChannels, int eightBit);

// ---------------------------------------------------------------- layers I and II
struct MpegLayer12State {
  int entryCount;     // 32 single channel, 64 two channels (entry 2s + c)
  int bandLimit;      // in subbands
  int tableSubbands;  // layer II: subbands of the allocation table
  int groupSize[4];   // layer II: subbands per allocation group (widths 4, 4, 3, 2)
  const uint8_t* classMap[4];
  int convert;        // channel conversion of a two-channel stream (0 none)
  MpegSynthL12Fn synth;
  uint8_t alloc[64];
  uint8_t scfsi[64];
  float step[64];
  float mult[3][64];
  float blocks[36][64];
  float mono[36][64];  // converted blocks when a conversion is asked for
};
extern MpegLayer12State MpegL12;
extern float MpegScaleFactors[64];
extern float MpegLayer1Step[15];
extern float MpegLayer2Step[18];
extern int8_t MpegDegroup3[27][3];
extern int8_t MpegDegroup5[125][3];
extern int16_t MpegDegroup9[729][3];

void MpegInitLayer12Tables();
int MpegInitLayer1(const MpegFrameInfo* info);
int MpegInitLayer2(const MpegFrameInfo* info);
void MpegDecodeLayer1Frame(MpegFrameJob* job, const uint8_t* frame, uint8_t* output);
void MpegDecodeLayer2Frame(MpegFrameJob* job, const uint8_t* frame, uint8_t* output);
// Layer II allocation table for an MPEG-1 stream: 0..3 for B.2a..B.2d, -1 refused.
int MpegLayer2Table(int sampleRateIndex, int bitrateIndex, int singleChannel);

// ---------------------------------------------------------------- layer III
struct MpegGranuleChannel {
  int32_t part2_3_length;
  int32_t big_values;
  int32_t global_gain;
  int32_t scalefac_compress;
  int32_t window_switching_flag;
  int32_t block_type;
  int32_t mixed_block_flag;
  int32_t table_select[3];
  int32_t subblock_gain[3];
  int32_t region0_count;
  int32_t region1_count;
  int32_t preflag;
  int32_t scalefac_scale;
  int32_t count1table_select;
};

struct MpegSideInfo {
  int32_t main_data_begin;
  int32_t private_bits;
  int32_t scfsi[2];
  MpegGranuleChannel gr[2][2];  // [granule][channel]
};

// What the requantization leaves for the later steps, per channel of a granule.
struct MpegGranuleRecon {
  int hasShort;
  int lastLongBand;       // last long band holding a non-zero value (from the first band)
  int lastShortBand[3];   // per window
  int blockType;
  int mixed;
  int firstShortBand;     // 0 pure short, 3 mixed, -1 long
  int longBands;          // 22 long, 0 pure short, 8 or 6 mixed
};

struct MpegLayer3State {
  uint8_t reservoir[8192];
  int fill;
  int readPos;
  int mainBitPos;
  MpegSideInfo side;
  int toggle;
  // per stream
  int lsf;                // MPEG-2 or MPEG 2.5
  int rateIndex;
  int channels;           // 1 for a single-channel stream, else 2
  int mixedLongBands;     // 8 MPEG-1, 6 otherwise
  int bandLimit, lineLimit, longLimit, shortLimit, hybridSubbands;
  int longBound[23];
  int shortBound[14];
  int shortBound3[14];
  int longWidth[22];
  int shortWidth[13];
  int msOn, isOn;         // of the current frame
  int intensityScale;
  // scale factors [granule][channel]
  uint8_t scfLong[2][2][22];
  uint8_t scfShort[2][2][13][3];
  // MPEG-2 intensity: illegal position of each band (2^slen - 1)
  int isIllegalLong[22];
  int isIllegalShort[13];
  union Line {
    int32_t q;
    float f;
  } spectrum[2][2][576];  // [channel][slot]
  int count[2][2];        // non-zero line count [channel][slot]
  MpegGranuleRecon recon[2];
  float synthIn[18][32];
  int synthChannels;
  MpegSynthL3Fn synth;
  void (*output)(int slot, uint8_t* out);
};
extern MpegLayer3State MpegL3;

void MpegInitLayer3Tables();
int MpegInitLayer3(const MpegFrameInfo* info);
void MpegDecodeLayer3Frame(MpegFrameJob* job, const uint8_t* frame, uint8_t* output);
int MpegReadSideInfo1(const MpegHeaderFields* h);
int MpegReadSideInfo2(const MpegHeaderFields* h, int granule);
void MpegDecodeGranule(int granule, int slot, uint8_t* output);
void MpegReadScaleFactors1(int granule, int ch);
void MpegReadScaleFactors2(int granule, int ch);
void MpegHuffmanPairs(int table, int32_t* lines, int begin, int end);
int MpegHuffmanQuads(int tableB, int32_t* lines, int begin, int end, int bitsLeftBase);

// Reconstruction (requantization to synthesis) of one granule.
extern float MpegGain[262];
extern float MpegPower[64];  // sign(x) |x|^(4/3) for x = -32..31 at index x + 32
extern float MpegSfGain[2][4][32];
extern float MpegSubblockGain[8];
extern float MpegAliasCs[8], MpegAliasCa[8];
extern float MpegIs1[16][2], MpegIs1Ms[16][2];
extern float MpegIs2[2][2][64][2];
extern float MpegImdctWin[4][36];
extern float MpegShortWin[12];

void MpegInitReconTables();
void MpegReconstructGranule(int granule, int slot, uint8_t* output);
void MpegDequantize(int granule, int ch, int slot);
void MpegMidSide(int slot, int bound);
void MpegIntensity1(int granule, int slot);
void MpegIntensity2(int granule, int slot);
void MpegAntialias(int ch, int slot);
int MpegHybrid(float* spectrum, float* overlap, int blockType, int longLines, int totalLines,
               int overlapLines, float (*out)[32], int add);
void MpegAddSpectrum(int slot);
void MpegFreqInvert(float (*out)[32], int lines);
void MpegImdctLong(const float* in, float* out36);
void MpegImdctShort(const float* in, float* out36);
void MpegOutputMono(int slot, uint8_t* out);
void MpegOutputRight(int slot, uint8_t* out);
void MpegOutputStereo(int slot, uint8_t* out);
void MpegOutputMix(int slot, uint8_t* out);
