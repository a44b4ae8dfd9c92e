// Layer III details the fixtures do not reach: intensity stereo, mixed blocks and the
// reservoir's compaction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mpegaudio/MpegAudio.h"
#include "mpegaudio/MpegDecoderState.h"
#include "mpegaudio/mpeg_fixtures.h"

namespace {

// Sets the decoder up for a stream with the given header and fills slot 0's spectrum.
void SetUpStream(uint8_t b1, uint8_t b2, uint8_t b3) {
  // The callers run single reconstruction steps by hand and never decode this buffer, so only its
  // header matters. Left starts at 1 and right at 0, so after an intensity step each channel's
  // value is the gain it was given.
  MpegInitDecoder();
  std::vector<uint8_t> f(600, 0);
  f[0] = 0xFF; f[1] = b1; f[2] = b2; f[3] = b3;
  ASSERT_EQ(MpegDecodeInit(f.data(), int(f.size())), 1);
  for (int i = 0; i < 576; ++i) {
    MpegL3.spectrum[0][0][i].f = 1.0f;
    MpegL3.spectrum[1][0][i].f = 0.0f;
  }
  MpegL3.count[0][0] = 576;
  MpegL3.count[1][0] = 0;
  for (int ch = 0; ch < 2; ++ch) {
    MpegGranuleRecon& r = MpegL3.recon[ch];
    r = MpegGranuleRecon{};
    r.longBands = 22;
    r.firstShortBand = -1;
  }
}

TEST(MpegIntensity, Mpeg1LongBandsOneToTwenty) {
  SetUpStream(0xFB, 0x90, 0x50);  // 44.1 kHz joint stereo, intensity on
  MpegL3.isOn = 1;
  MpegL3.msOn = 0;
  // Position p gives t = tan(p * pi / 12); left takes t / (1 + t) of the value and right 1 / (1 +
  // t).
  for (int b = 0; b < 22; ++b) MpegL3.scfLong[0][1][b] = 3;  // tan(pi / 4): half each
  MpegL3.scfLong[0][1][5] = 7;                               // illegal: left as coded
  MpegIntensity1(0, 0);
  const int* lb = MpegL3.longBound;
  for (int i = 0; i < 576; ++i) {
    float l = MpegL3.spectrum[0][0][i].f, r = MpegL3.spectrum[1][0][i].f;
    bool processed = i >= lb[1] && i < lb[21] && !(i >= lb[5] && i < lb[6]);
    EXPECT_FLOAT_EQ(l, processed ? 0.5f : 1.0f) << i;
    EXPECT_FLOAT_EQ(r, processed ? 0.5f : 0.0f) << i;
  }
  // Under mid/side the ratios carry sqrt(2), and an illegal position gives both channels x.
  SetUpStream(0xFB, 0x90, 0x70);
  MpegL3.isOn = MpegL3.msOn = 1;
  for (int b = 0; b < 22; ++b) MpegL3.scfLong[0][1][b] = 7;
  // Here t is 0, so left gets 0 and right 1, times sqrt(2).
  MpegL3.scfLong[0][1][2] = 0;  // all to the right channel
  MpegIntensity1(0, 0);
  EXPECT_FLOAT_EQ(MpegL3.spectrum[0][0][lb[2]].f, 0.0f);
  EXPECT_NEAR(MpegL3.spectrum[1][0][lb[2]].f, std::sqrt(2.0f), 1e-6);
  EXPECT_FLOAT_EQ(MpegL3.spectrum[0][0][lb[3]].f, 1.0f);
  EXPECT_FLOAT_EQ(MpegL3.spectrum[1][0][lb[3]].f, 1.0f);
}

TEST(MpegIntensity, Mpeg2PositionsAndIllegalOnes) {
  SetUpStream(0xF3, 0x80, 0x50);  // 22.05 kHz joint stereo
  MpegL3.isOn = 1;
  MpegL3.msOn = 0;
  MpegL3.intensityScale = 0;
  for (int b = 0; b < 22; ++b) {
    // The largest value a length can hold marks an illegal position: 2 bits give 3, which b % 4
    // reaches in every fourth band.
    MpegL3.isIllegalLong[b] = 3;  // scale-factor length 2
    MpegL3.scfLong[0][1][b] = uint8_t(b % 4);
  }
  MpegIntensity2(0, 0);
  const double k = std::pow(2.0, -0.25);
  const int* lb = MpegL3.longBound;
  for (int b = 1; b <= 20; ++b) {
    int p = b % 4;
    // k is about 0.841. Position 1 gives left 0.841 and right 1, position 2 the reverse, and 0
    // gives both 1. The illegal 3 keeps the coded 1 and 0.
    double l = p == 3 ? 1.0 : (p & 1) ? std::pow(k, (p + 1) / 2) : 1.0;
    double r = p == 3 ? 0.0 : (p & 1) ? 1.0 : std::pow(k, p / 2);
    EXPECT_NEAR(MpegL3.spectrum[0][0][lb[b]].f, l, 1e-6) << b;
    EXPECT_NEAR(MpegL3.spectrum[1][0][lb[b]].f, r, 1e-6) << b;
  }
  EXPECT_FLOAT_EQ(MpegL3.spectrum[1][0][0].f, 0.0f);      // band 0 untouched
  EXPECT_FLOAT_EQ(MpegL3.spectrum[1][0][lb[21]].f, 0.0f); // band 21 untouched
}

TEST(MpegAntialias, MixedBlockOnlyBetweenTheFirstTwoSubbands) {
  SetUpStream(0xFB, 0x90, 0x00);
  MpegGranuleRecon& r = MpegL3.recon[0];
  r.hasShort = 1;
  r.mixed = 1;
  r.blockType = 2;
  MpegL3.count[0][0] = 576;
  MpegAntialias(0, 0);
  for (int i = 0; i < 576; ++i) {
    // Eight butterflies cross the boundary at 18, pairing 17 - n with 18 + n, so they reach from
    // 10 to 25. Later boundaries touch short-block subbands and get none.
    bool touched = i >= 10 && i < 26;
    if (!touched) {
      EXPECT_FLOAT_EQ(MpegL3.spectrum[0][0][i].f, 1.0f) << i;
    }
  }
  EXPECT_NE(MpegL3.spectrum[0][0][17].f, 1.0f);
  EXPECT_NE(MpegL3.spectrum[0][0][18].f, 1.0f);
}

TEST(MpegReservoir, CompactsAboveItsThresholdWithTheSameOutput) {
  std::vector<uint8_t> data = MakeLayer3(44100, 2, 128000, 0.4, true);
  DecodedStream plain = DecodeAll(data);
  // Frame 10 is the one disturbed, so at least two more must follow to show that later output
  // still matches.
  ASSERT_GT(plain.frames, 12);
  MpegInitDecoder();
  ASSERT_EQ(MpegDecodeInit(data.data(), int(data.size())), 1);
  std::vector<uint8_t> out(4608);
  size_t pos = 0;
  bool compacted = false;
  for (int f = 0; f < plain.frames; ++f) {
    if (f == 10) {
      // Push the reservoir's content to end at 6693 bytes, as after many frames.
      int fill = MpegL3.fill;
      // The bytes must still end at fill, because main_data_begin counts back from there. The two
      // ranges can overlap, hence memmove.
      std::memmove(MpegL3.reservoir + (6693 - fill), MpegL3.reservoir, size_t(fill));
      MpegL3.fill = 6693;
      compacted = true;
    }
    MpegFrameJob job{};
    job.frame = data.data() + pos;
    job.size = int(data.size() - pos);
    job.output = out.data();
    ASSERT_EQ(MpegDecodeFrame(&job), 1);
    if (f == 10) {
      // What is left is the part this frame points back to plus its own main data, the size less 4
      // header and 32 side-information bytes. A 417-byte frame adds 381; without compaction fill
      // would be 7074.
      EXPECT_EQ(MpegL3.fill, MpegL3.side.main_data_begin + job.size - 4 - 32);
    }
    ASSERT_EQ(std::memcmp(out.data(), plain.pcm.data() + size_t(f) * 4608, 4608), 0) << "frame " << f;
    pos += size_t(job.size);
  }
  EXPECT_TRUE(compacted);
}

TEST(MpegLayer3, Mpeg2AlternatesItsSlotsFromFrameToFrame) {
  std::vector<uint8_t> data = MakeLayer3(22050, 1, 32000, 0.2);
  MpegInitDecoder();
  ASSERT_EQ(MpegDecodeInit(data.data(), int(data.size())), 1);
  std::vector<uint8_t> out(1152);
  size_t pos = 0;
  for (int f = 0; f < 4; ++f) {
    // An MPEG-2 frame holds one granule, 576 samples or 1152 bytes in mono, so the slot flips once
    // per frame: 0, 1, 0, 1. The check comes before the decode call, which flips it.
    EXPECT_EQ(MpegL3.toggle, f & 1);
    MpegFrameJob job{};
    job.frame = data.data() + pos;
    job.size = int(data.size() - pos);
    job.output = out.data();
    ASSERT_EQ(MpegDecodeFrame(&job), 1);
    EXPECT_EQ(job.outBytes, 1152);
    pos += size_t(job.size);
  }
}

}  // namespace
