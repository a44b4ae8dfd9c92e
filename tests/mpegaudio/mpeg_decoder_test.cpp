// The decoder's interface: headers, stream information, frame sizes, set-up refusals,
// layer details and the output forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "mpegaudio/MpegAudio.h"
#include "mpegaudio/MpegDecoderState.h"
#include "mpegaudio/mpeg_fixtures.h"

namespace {

// Packs the fields into the four header bytes; version 3 means MPEG 2.5. Layers are coded
// backwards (4 - layer), and the protection bit is 0 when a CRC follows. Header(1, 3, 9, 0) gives
// 0xF8 | 2 | 1 = 0xFB and then 9 << 4 = 0x90. Values are not masked, so one that is too large
// spills into its neighbour.
std::vector<uint8_t> Header(int version, int layer, int bitrateIndex, int rateIndex, int padding = 0, int mode = 0,
                            bool crc = false) {
  uint8_t b1 = version == 1 ? 0xF8 : version == 2 ? 0xF0 : 0xE0;
  b1 |= uint8_t((4 - layer) << 1) | (crc ? 0 : 1);
  return {0xFF, b1, uint8_t(bitrateIndex << 4 | rateIndex << 2 | padding << 1), uint8_t(mode << 6)};
}

// A header followed by zeros is enough for stream information and set-up, which need no real
// audio. The size must be at least 4 for the copy.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& header, size_t size = 2000) {
  std::vector<uint8_t> f(size, 0);
  std::memcpy(f.data(), header.data(), 4);
  return f;
}

// The accepted cases share their last two bytes, so one set of expected values does for all: 0x90
// holds bitrate index 9, and 0x64 is 01 10 0 1 00 in bits, that is mode 1, mode extension 2 and
// the original bit.
TEST(MpegHeader, AcceptsAndRefusesAsTheFieldsSay) {
  struct Case {
    std::vector<uint8_t> bytes;
    int ok, version, layer, crc;
  } cases[] = {
      {{0xFF, 0xFB, 0x90, 0x64}, 1, 1, 3, 0},  // MPEG-1 layer III 128 kbit/s 44.1 kHz
      {{0xFF, 0xFA, 0x90, 0x64}, 1, 1, 3, 1},  // protection bit 0: CRC follows
      {{0xFF, 0xF3, 0x90, 0x64}, 1, 2, 3, 0},  // MPEG-2
      {{0xFF, 0xE3, 0x90, 0x64}, 1, 3, 3, 0},  // MPEG 2.5
      {{0xFF, 0xEB, 0x90, 0x64}, 1, 3, 3, 0},  // MPEG 2.5 with the ID bit set
      {{0xFF, 0xFD, 0x90, 0x64}, 1, 1, 2, 0},  // layer II
      {{0xFF, 0xFF, 0x90, 0x64}, 1, 1, 1, 0},  // layer I
      {{0xFE, 0xFB, 0x90, 0x64}, 0, 0, 0, 0},  // no sync byte
      {{0xFF, 0xDB, 0x90, 0x64}, 0, 0, 0, 0},  // high nibble 0xD
      {{0xFF, 0xF9, 0x90, 0x64}, 0, 0, 0, 0},  // layer bits 0
      {{0xFF, 0xFB, 0x00, 0x64}, 0, 0, 0, 0},  // free format
      {{0xFF, 0xFB, 0xF0, 0x64}, 0, 0, 0, 0},  // bitrate index 15
      {{0xFF, 0xFB, 0x9C, 0x64}, 0, 0, 0, 0},  // sample-rate index 3
  };
  for (const Case& c : cases) {
    MpegFrameInfo info{};
    EXPECT_EQ(MpegParseHeader(c.bytes.data(), &info), c.ok) << std::hex << int(c.bytes[1]) << int(c.bytes[2]);
    // For a refused header only the return value counts; the fields are not looked at.
    if (!c.ok) continue;
    EXPECT_EQ(info.version, c.version);
    EXPECT_EQ(info.layer, c.layer);
    EXPECT_EQ(info.crcPresent, c.crc);
    EXPECT_EQ(info.bitrateIndex, 9);
    EXPECT_EQ(info.mode, 1);
    EXPECT_EQ(info.modeExtension, 2);
    EXPECT_EQ(info.original, 1);
  }
}

TEST(MpegStreamInfo, FrameSizesAndOutputBytes) {
  MpegInitDecoder();
  struct Case {
    std::vector<uint8_t> header;
    int noPad, pad, outBytes, rate;
  } cases[] = {
      {Header(1, 3, 9, 0, 0, 0), 417, 418, 4608, 44100},  // 128 kbit/s stereo
      {Header(1, 3, 9, 0, 1, 3), 417, 418, 2304, 44100},  // mono, padded
      {Header(2, 3, 8, 0, 0, 0), 208, 209, 2304, 22050},  // MPEG-2 64 kbit/s: 576 samples
      {Header(3, 3, 8, 2, 0, 3), 576, 577, 1152, 8000},   // MPEG 2.5 8 kHz
      {Header(1, 2, 8, 0, 0, 0), 417, 418, 4608, 44100},  // layer II 128 kbit/s
      {Header(1, 1, 12, 1, 0, 0), 384, 388, 1536, 48000}, // layer I 384 kbit/s
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = Frame(c.header);
    MpegFrameInfo info{};
    ASSERT_EQ(MpegGetStreamInfo(f.data(), int(f.size()), &info, 0), 1);
    // Both sizes are reported whatever the frame's own padding bit says; the second case has it
    // set and expects the same pair as the first.
    EXPECT_EQ(info.frameSizeNoPad, c.noPad);
    EXPECT_EQ(info.frameSizePad, c.pad);
    EXPECT_EQ(info.outBytesPerFrame, c.outBytes);
    EXPECT_EQ(info.outSampleRate, c.rate);
    EXPECT_EQ(info.outBits, 16);
    EXPECT_EQ(info.frameCount, 0);
    EXPECT_EQ(info.tagFrameSize, 0);
    EXPECT_GT(info.bitrate, 0);
  }
}

// The tag starts after the 4 header bytes and the side information: 4 + 32 = 36 for MPEG-1 stereo,
// 4 + 17 = 21 for one channel, 4 + 9 = 13 for MPEG-2 with one channel, and 2 more after a CRC. In
// the Xing flags, bit 0 announces the frame count and bit 1 the byte count, so flags 1 leaves the
// byte count at 0.
TEST(MpegStreamInfo, ReadsXingAndVbriHeadersWhereTheSideInformationEnds) {
  MpegInitDecoder();
  struct Case {
    std::vector<uint8_t> header;
    const char* tag;
    uint32_t flags;
    int at;  // byte position of the tag
    int frames, bytes, ok;
  } cases[] = {
      {Header(1, 3, 9, 0, 0, 0), "Xing", 3, 36, 1234, 567890, 1},
      {Header(1, 3, 9, 0, 1, 0), "Xing", 1, 36, 1234, 0, 1},
      {Header(1, 3, 9, 0, 0, 0), "Xing", 0, 36, 0, 0, 0},  // neither count: refused
      {Header(1, 3, 9, 0, 0, 0), "VBRI", 0, 36, 1234, 567890, 1},
      {Header(1, 3, 9, 0, 0, 3), "VBRI", 0, 21, 77, 8888, 1},  // single channel
      {Header(2, 3, 8, 0, 0, 3), "Xing", 3, 13, 42, 4242, 1},  // MPEG-2 single channel
      {Header(1, 3, 9, 0, 0, 0, true), "Xing", 3, 38, 5, 6, 1},  // after the CRC
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = testsupport::MakeInfoFrame(c.header.data(), c.tag, c.flags, c.frames, c.bytes);
    // Checks the helper's frame first, so that a tag in the wrong place is not mistaken for a
    // decoder failure.
    ASSERT_GT(f.size(), size_t(c.at + 18));
    ASSERT_EQ(std::memcmp(&f[c.at], c.tag, 4), 0);
    // MpegGetStreamInfo refuses fewer than 156 bytes, so a shorter tag frame is filled up with
    // zeros.
    f.resize(std::max<size_t>(f.size(), 156));
    MpegFrameInfo info{};
    EXPECT_EQ(MpegGetStreamInfo(f.data(), int(f.size()), &info, 0), c.ok) << c.tag << " at " << c.at;
    if (!c.ok) continue;
    EXPECT_EQ(info.frameCount, c.frames);
    EXPECT_EQ(info.byteCount, c.bytes);
    // A stream with such a tag has no single bitrate, so 0 is reported, while tagFrameSize gives
    // the length of the frame that holds the tag.
    EXPECT_EQ(info.bitrate, 0);
    EXPECT_EQ(info.tagFrameSize, testsupport::MpegFrameBytes(c.header.data()));
  }
  // The smallest and largest frames of the bitrate row bound the sizes.
  std::vector<uint8_t> f = testsupport::MakeInfoFrame(Header(1, 3, 9, 0).data(), "Xing", 3, 1, 1);
  MpegFrameInfo info{};
  ASSERT_EQ(MpegGetStreamInfo(f.data(), int(f.size()), &info, 0), 1);
  // The header says 128 kbit/s, but the sizes span the whole row from 32 to 320 kbit/s: 144 *
  // 32000 / 44100 = 104 at the least, and 1044 + 1 = 1045 with padding at the most.
  EXPECT_EQ(info.frameSizeNoPad, 144 * 32000 / 44100);
  EXPECT_EQ(info.frameSizePad, 144 * 320000 / 44100 + 1);
}

// The limit is 156 bytes and not a whole frame, which here takes 208. With a last argument of 1
// the call also fills MpegCur, which the checks below read.
TEST(MpegStreamInfo, NeedsTheVouchedBytesAndSetsCurrentValues) {
  MpegInitDecoder();
  std::vector<uint8_t> f = Frame(Header(2, 3, 8, 0));
  MpegFrameInfo info{};
  EXPECT_EQ(MpegGetStreamInfo(f.data(), 155, &info, 1), 0);
  EXPECT_EQ(MpegGetStreamInfo(f.data(), 156, &info, 1), 1);
  EXPECT_EQ(MpegCur.sampleRate, 22050);
  EXPECT_EQ(MpegCur.outBytesPerFrame, 2304);
}

// job.size goes in as the bytes available and comes back as the length of the frame decoded. One
// byte too few, or the bare header, is refused before anything is written to the output.
TEST(MpegDecodeFrame, RefusesFramesShorterThanTheirSizeAndLeavesTheOutput) {
  std::vector<uint8_t> data = MakeLayer3(44100, 2, 128000, 0.2);
  ASSERT_GT(data.size(), 2000u);
  MpegInitDecoder();
  ASSERT_EQ(MpegDecodeInit(data.data(), int(data.size())), 1);
  // The pattern shows any byte that a refused call writes.
  std::vector<uint8_t> out(4608, 0xAB);
  MpegFrameJob job{};
  job.frame = data.data();
  job.size = testsupport::MpegFrameBytes(data.data()) - 1;
  job.output = out.data();
  EXPECT_EQ(MpegDecodeFrame(&job), 0);
  job.size = 4;
  EXPECT_EQ(MpegDecodeFrame(&job), 0);
  for (uint8_t b : out) ASSERT_EQ(b, 0xAB);
  // The size has to be set again before each new attempt with the same job.
  job.size = int(data.size());
  EXPECT_EQ(MpegDecodeFrame(&job), 1);
  EXPECT_EQ(job.size, testsupport::MpegFrameBytes(data.data()));
  EXPECT_EQ(job.outBytes, 4608);
  EXPECT_EQ(job.bitrate, 128000);
  // A frame of another layer or channel layout than the stream's is refused.
  std::vector<uint8_t> other = Frame(Header(1, 2, 9, 0), 600);
  // 600 bytes are more than either refused frame needs (522 for this one, 417 for the
  // single-channel one), so a lack of data is not the reason for the refusal.
  job.frame = other.data();
  job.size = int(other.size());
  EXPECT_EQ(MpegDecodeFrame(&job), 0);
  // Version, layer and both rates match the stream; only the channel mode differs.
  std::vector<uint8_t> mono = Frame(Header(1, 3, 9, 0, 0, 3), 600);
  job.frame = mono.data();
  EXPECT_EQ(MpegDecodeFrame(&job), 0);
}

// The table depends on the bitrate per channel and on the sample rate. 192 kbit/s stereo is 96 per
// channel and gives 30 subbands at 44.1 kHz but 27 at 48 kHz; 64 kbit/s stereo is 32 per channel
// and gives 8, or 12 at 32 kHz.
TEST(MpegDecodeInit, LayerTwoRefusesForbiddenBitrateAndModePairs) {
  struct Case {
    int bitrateIndex, mode, rateIndex, ok, subbands;
  } cases[] = {
      {8, 0, 0, 1, 27},   // 128 kbit/s stereo 44.1 kHz: B.2a
      {10, 0, 0, 1, 30},  // 192 kbit/s stereo: B.2b
      {10, 0, 1, 1, 27},  // 192 kbit/s stereo 48 kHz: B.2a
      {4, 0, 0, 1, 8},    // 64 kbit/s stereo: B.2c
      {4, 0, 2, 1, 12},   // 64 kbit/s stereo 32 kHz: B.2d
      {1, 0, 0, 0, 0},    // 32 kbit/s stereo: refused
      {5, 0, 0, 0, 0},    // 80 kbit/s stereo: refused
      {12, 3, 0, 0, 0},   // 256 kbit/s single channel: refused
      {1, 3, 0, 1, 8},    // 32 kbit/s single channel: B.2c
      {6, 3, 1, 1, 27},   // 96 kbit/s single channel 48 kHz: B.2a
  };
  for (const Case& c : cases) {
    // Starts each case afresh, so that a refused one cannot go on with the set-up of the case
    // before it.
    MpegInitDecoder();
    std::vector<uint8_t> f = Frame(Header(1, 2, c.bitrateIndex, c.rateIndex, 0, c.mode));
    EXPECT_EQ(MpegDecodeInit(f.data(), int(f.size())), c.ok) << c.bitrateIndex << " " << c.mode;
    if (c.ok) {
      EXPECT_EQ(MpegL12.tableSubbands, c.subbands);
      EXPECT_EQ(MpegL12.bandLimit, std::min(c.subbands, 31));
    } else {
      // After a refused set-up, decoding must refuse too, even though the frame itself is given in
      // full.
      MpegFrameJob job{};
      std::vector<uint8_t> out(4608);
      job.frame = f.data();
      job.size = int(f.size());
      job.output = out.data();
      EXPECT_EQ(MpegDecodeFrame(&job), 0);
    }
  }
  // MPEG-2 layer II always takes the table of the lower rates.
  MpegInitDecoder();
  // Bitrate index 14 with a single channel is a pair that MPEG-1 layer II forbids; under MPEG-2
  // set-up has to accept it.
  std::vector<uint8_t> f = Frame(Header(2, 2, 14, 0, 0, 3));
  ASSERT_EQ(MpegDecodeInit(f.data(), int(f.size())), 1);
  EXPECT_EQ(MpegL12.tableSubbands, 30);
}

TEST(MpegDecodeInit, BandAndLineLimits) {
  MpegInitDecoder();
  std::vector<uint8_t> f = Frame(Header(1, 1, 12, 1));
  ASSERT_EQ(MpegDecodeInit(f.data(), int(f.size())), 1);
  EXPECT_EQ(MpegL12.bandLimit, 31);  // 48 kHz layer I: subband 31 is skipped
  // The line limit is the long limit + 8, at most 558: 522 + 8 = 530 and 540 + 8 = 548, while 558
  // stays as it is. The hybrid count is that limit in subbands of 18 lines, rounded up: 530 / 18
  // gives 30 and 548 / 18 gives 31.
  struct Case {
    int version, rateIndex, line, longLimit, shortLimit, hybrid;
  } cases[] = {
      {1, 0, 558, 558, 558, 31}, {2, 0, 530, 522, 522, 30}, {2, 1, 548, 540, 540, 31}, {3, 2, 558, 558, 498, 31}};
  for (const Case& c : cases) {
    std::vector<uint8_t> g = Frame(Header(c.version, 3, 8, c.rateIndex));
    ASSERT_EQ(MpegDecodeInit(g.data(), int(g.size())), 1);
    EXPECT_EQ(MpegL3.lineLimit, c.line);
    EXPECT_EQ(MpegL3.longLimit, c.longLimit);
    EXPECT_EQ(MpegL3.shortLimit, c.shortLimit);
    EXPECT_EQ(MpegL3.hybridSubbands, c.hybrid);
  }
}

// Allocation 1 means 2-bit samples with three levels: code 0 is -1, code 1 is 0 and code 2 is +1,
// each times a step of 2/3. Scale factor 0 stands for 2.0 and full scale is 32768, so code 2
// becomes 2/3 * 65536.
TEST(MpegLayer1, RequantizesWithTheStepAndScaleFactor) {
  // 32 kHz 32 kbit/s single channel: 48 bytes. Subband 0 allocation 1, scale factor 0,
  // samples 2 (block 0), 0 (block 1), 1 (the others).
  std::vector<uint8_t> f(48, 0);
  std::vector<uint8_t> h = Header(1, 1, 1, 2, 0, 3);
  std::memcpy(f.data(), h.data(), 4);
  std::vector<int> bits;
  // Adds the lowest n bits of v, highest bit first, which is the bit order of the stream.
  auto put = [&](int v, int n) { for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1); };
  put(1, 4);
  // A subband with allocation 0 has neither scale factor nor samples in the frame, so what follows
  // belongs to subband 0 alone.
  for (int sb = 1; sb < 32; ++sb) put(0, 4);
  put(0, 6);
  put(2, 2);
  put(0, 2);
  for (int b = 2; b < 12; ++b) put(1, 2);
  // Packs the bits in behind the 4 header bytes. There are 128 + 6 + 24 = 158 of them, well inside
  // the 44 bytes left; the rest stays zero.
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) f[4 + i / 8] |= uint8_t(0x80 >> (i % 8));
  std::vector<uint8_t> big(f);
  // Set-up wants at least 156 bytes and the frame has 48, so set-up gets a lengthened copy while
  // decoding runs on the exact frame.
  big.resize(200, 0);
  MpegInitDecoder();
  ASSERT_EQ(MpegDecodeInit(big.data(), int(big.size())), 1);
  std::vector<uint8_t> out(768);
  MpegFrameJob job{};
  job.frame = f.data();
  job.size = int(f.size());
  job.output = out.data();
  ASSERT_EQ(MpegDecodeFrame(&job), 1);
  EXPECT_EQ(job.size, 48);
  EXPECT_FLOAT_EQ(MpegL12.blocks[0][0], 2.0f / 3.0f * 65536.0f);
  EXPECT_FLOAT_EQ(MpegL12.blocks[1][0], -2.0f / 3.0f * 65536.0f);
  EXPECT_FLOAT_EQ(MpegL12.blocks[2][0], 0.0f);
  EXPECT_FLOAT_EQ(MpegL12.blocks[0][1], 0.0f);
}

// Bits past the end read as zero, and reading or skipping there does no harm to later calls. The
// 24 bits asked for after the third byte therefore give 0.
TEST(MpegBitReader, LoadsNothingPastTheEndOfItsBytes) {
  // An exact-size heap block, so that a read past it is caught.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[3]{0xAB, 0xCD, 0xEF});
  MpegBitsBegin(bytes.get(), 3);
  EXPECT_EQ(MpegBitsGet(8), 0xABu);
  EXPECT_EQ(MpegBitsGet(16), 0xCDEFu);
  EXPECT_EQ(MpegBitsGet(24), 0u);
  MpegBitsSkip(1000);
  EXPECT_EQ(MpegBitsGet(24), 0u);
  EXPECT_EQ(MpegBitsPeekLoad(11), 0u);
  MpegBitsBegin(bytes.get(), 3);
  // Skips into the middle of a byte: 0xABCDEF without its first 12 bits leaves 0xDEF, and 12 + 12
  // bits make the 24 reported as used.
  MpegBitsSkip(12);
  EXPECT_EQ(MpegBitsGet(12), 0xDEFu);
  EXPECT_EQ(MpegBitsUsed(), 24);
}

// A frame whose main data begins before what the reservoir holds is not an error: the call returns
// 1 and consumes the frame, but writes no samples. Its own main data is still stored, since later
// frames may refer to it.
TEST(MpegLayer3, MainDataBeforeTheReservoirSkipsTheFrame) {
  std::vector<uint8_t> data = MakeLayer3(44100, 1, 64000, 0.2);
  ASSERT_GT(data.size(), 1000u);
  // main_data_begin = 300 in the first frame: nothing in the reservoir yet.
  data[4] = uint8_t(300 >> 1);
  // main_data_begin has 9 bits, the upper 8 in byte 4 and the lowest in the top bit of byte 5. 300
  // is even, so byte 4 gets 150 and that top bit is cleared.
  data[5] = uint8_t(data[5] & 0x7F);
  MpegInitDecoder();
  ASSERT_EQ(MpegDecodeInit(data.data(), int(data.size())), 1);
  std::vector<uint8_t> out(2304, 0xAB);
  MpegFrameJob job{};
  job.frame = data.data();
  job.size = int(data.size());
  job.output = out.data();
  ASSERT_EQ(MpegDecodeFrame(&job), 1);
  for (uint8_t b : out) ASSERT_EQ(b, 0xAB);
  // By now job.size is the length of this frame; 4 bytes of header and 17 of single-channel side
  // information come off it.
  EXPECT_EQ(MpegL3.fill, job.size - 4 - 17);  // its main data stays for the next frames
}

TEST(MpegLayer3, DamagedLengthsStayInsideTheReservoir) {
  std::vector<uint8_t> data = MakeLayer3(22050, 2, 32000, 0.3, true);
  ASSERT_GT(data.size(), 500u);
  // part2_3_length of every channel set to 4095, big_values to 511 in every frame.
  for (size_t pos = 0; pos + 4 <= data.size();) {
    // The walk relies on each header's own length and stops at a bad one or at a last frame that
    // is cut off.
    int size = testsupport::MpegFrameBytes(&data[pos]);
    if (size <= 0 || pos + size_t(size) > data.size()) break;
    for (int ch = 0; ch < 2; ++ch) {
      int bit = 8 + 2 + ch * 63;  // main_data_begin 8, private 2, then 63 bits per channel
      // 12 bits of part2_3_length and 9 of big_values lie next to each other, so 21 ones in a row
      // set both to their highest value.
      for (int i = 0; i < 21; ++i) {
        int at = int(pos) * 8 + 32 + bit + i;
        data[size_t(at / 8)] |= uint8_t(0x80 >> (at % 8));
      }
    }
    pos += size_t(size);
  }
  DecodedStream d = DecodeAll(data);
  EXPECT_TRUE(d.ok);
  // The stream has to keep decoding past the first damaged frames, not merely survive one.
  EXPECT_GT(d.frames, 5);
}

// Each block is 64 floats apart and yields 32 samples. Silence is 0 in 16-bit form but 128, the
// middle of the unsigned range, in 8-bit form; the buffers start with other values so that
// unwritten output shows.
TEST(MpegSynthesis, SilenceAfterClearInBothSampleForms) {
  MpegInitDecoder();
  MpegSynthClear();
  std::vector<float> blocks(64 * 12, 0.0f);
  std::vector<uint8_t> out16(2 * 32 * 12, 0xAB), out8(32 * 12, 0);
  MpegSynthL12Mono16(blocks.data(), out16.data(), 12);
  MpegSynthL12Mono8(blocks.data(), out8.data(), 12);
  for (uint8_t b : out16) ASSERT_EQ(b, 0);
  for (uint8_t b : out8) ASSERT_EQ(b, 128);
  // A large subband-0 value clips to full scale.
  MpegSynthClear();
  // Sets subband 0 of each of the 12 blocks; the other subbands stay silent.
  for (int b = 0; b < 12; ++b) blocks[64 * b] = 1e7f;
  MpegSynthL12Mono16(blocks.data(), out16.data(), 12);
  const int16_t* s = reinterpret_cast<const int16_t*>(out16.data());
  bool sawTop = false;
  // Either end of the range will do, since the filter's output can swing both ways.
  for (int i = 0; i < 32 * 12; ++i) sawTop |= s[i] == 32767 || s[i] == -32768;
  EXPECT_TRUE(sawTop);
}

// The output forms: channel conversions, 8-bit samples and reduced rates.
void Left() { MpegConfig.convertCode = 2; }
// These functions are handed to DecodeAll, and each changes a single field of MpegConfig, so one
// output form is tried at a time.
void Right() { MpegConfig.convertCode = 3; }
void Mix() { MpegConfig.convertCode = 1; }
// Changes only the sample form: both channels stay, and the output takes half the bytes.
void Eight() { MpegConfig.convertCode = 8; }
// Each step halves the output rate: 44100 becomes 22050 with 1 and 11025 with 2.
void Half() { MpegConfig.reduction = 1; }
void Quarter() { MpegConfig.reduction = 2; }

// Reads 16-bit samples only and sums in double, where the squares cannot overflow. Empty input
// gives 0, which must not become the divisor in the level check below.
double Rms(const std::vector<uint8_t>& pcm) {
  const int16_t* s = reinterpret_cast<const int16_t*>(pcm.data());
  double sum = 0;
  size_t n = pcm.size() / 2;
  for (size_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
  return n ? std::sqrt(sum / n) : 0.0;
}

TEST(MpegOutputForms, ConversionsEightBitAndReducedRates) {
  testsupport::Layer1Options l1;
  std::vector<int16_t> pcm = testsupport::MakeMpegTestSignal(44100, 2, 0.3, false, 8000);
  struct Stream {
    const char* name;
    std::vector<uint8_t> data;
  } streams[] = {
      {"layer III", MakeLayer3(44100, 2, 128000, 0.3)},
      {"layer III joint", MakeLayer3(44100, 2, 96000, 0.3, true)},
      {"layer II", testsupport::EncodeMpegAudio({"mp2", 44100, 2, 192000}, pcm)},
      {"layer I", testsupport::EncodeLayer1(l1, pcm, kMpegWindowD)},
  };
  for (const Stream& st : streams) {
    SCOPED_TRACE(st.name);
    ASSERT_GT(st.data.size(), 1000u);
    DecodedStream full = DecodeAll(st.data);
    ASSERT_TRUE(full.ok);
    const int16_t* fs = reinterpret_cast<const int16_t*>(full.pcm.data());
    // A stereo pair of 16-bit samples is 4 bytes; left lies at 2 * i and right at 2 * i + 1.
    const size_t pairs = full.pcm.size() / 4;

    DecodedStream left = DecodeAll(st.data, Left), right = DecodeAll(st.data, Right), mix = DecodeAll(st.data, Mix);
    // The sizes are asserted first because the loop below indexes all three buffers by the pair
    // count of the full output.
    ASSERT_EQ(left.pcm.size(), full.pcm.size() / 2);
    ASSERT_EQ(right.pcm.size(), full.pcm.size() / 2);
    ASSERT_EQ(mix.pcm.size(), full.pcm.size() / 2);
    EXPECT_EQ(left.info.outChannels, 1);
    const int16_t* ls = reinterpret_cast<const int16_t*>(left.pcm.data());
    const int16_t* rs = reinterpret_cast<const int16_t*>(right.pcm.data());
    const int16_t* ms = reinterpret_cast<const int16_t*>(mix.pcm.data());
    int worstMix = 0;
    for (size_t i = 0; i < pairs; ++i) {
      ASSERT_EQ(ls[i], fs[2 * i]) << i;
      ASSERT_EQ(rs[i], fs[2 * i + 1]) << i;
      // Mixing adds the channels and clips, it does not average: 20000 + 20000 gives 32767.
      int sum = std::clamp(int(fs[2 * i]) + int(fs[2 * i + 1]), -32768, 32767);
      worstMix = std::max(worstMix, std::abs(int(ms[i]) - sum));
    }
    // The sum here is made of two samples already cut to whole steps, while the mix is cut once,
    // so a small difference is allowed.
    EXPECT_LE(worstMix, 3);

    DecodedStream eight = DecodeAll(st.data, Eight);
    ASSERT_EQ(eight.pcm.size(), full.pcm.size() / 2);
    EXPECT_EQ(eight.info.outBits, 8);
    // The 8-bit form is the high byte with its sign bit flipped: -32768 gives 0, 0 gives 128 and
    // 32767 gives 255.
    for (size_t i = 0; i < eight.pcm.size(); ++i) ASSERT_EQ(eight.pcm[i], uint8_t((fs[i] >> 8) ^ 0x80)) << i;

    DecodedStream half = DecodeAll(st.data, Half), quarter = DecodeAll(st.data, Quarter);
    EXPECT_EQ(half.info.outSampleRate, 22050);
    EXPECT_EQ(quarter.info.outSampleRate, 11025);
    ASSERT_EQ(half.pcm.size(), full.pcm.size() / 2);
    ASSERT_EQ(quarter.pcm.size(), full.pcm.size() / 4);
    // The signal lies below 8 kHz, inside the half-rate band: about the same level.
    EXPECT_NEAR(Rms(half.pcm) / Rms(full.pcm), 1.0, 0.15);
  }
}

}  // namespace
